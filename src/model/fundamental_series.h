// The samples of fundamentals series and their lookups: the value and step of a continuous
// series at a time (linear interpolation in the bracketing interval), the value and change of a
// discrete series in a window, and the loaded series found by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "events/fundamental_lookups.h"
#include "model/fundamental_files.h"

namespace zora {

// The samples and the name of one series.
class TOneFundamentalSeries {
 public:
  virtual ~TOneFundamentalSeries() = default;
  std::string SeriesName;  // at most 255 characters
  virtual bool Continuous() const = 0;

  const std::vector<TFundamentalSample>& Items() const { return items_; }
  void SetItems(const std::vector<TFundamentalSample>& items);
  void Add(double x, double y) { AddSample({x, y, 0}); }

 protected:
  void AddSample(const TFundamentalSample& s);
  // True when every x is a number and none is below the one before: the lookups then find the
  // sample or interval they look for by bisection instead of walking the samples (same result).
  bool sorted_ = true;
  std::vector<TFundamentalSample> items_;
};

// A continuous series read from a .fnd file (a missing file gives an empty series; a file that
// cannot be read whole throws FundamentalsIoError).
class TOneFundamentalContinue : public TOneFundamentalSeries {
 public:
  TOneFundamentalContinue() = default;
  explicit TOneFundamentalContinue(const std::string& file_name);
  bool Continuous() const override { return true; }
  // The index i of the first interval [x_i, x_i+1] that holds T (ends included), searched from
  // a proportional start in series of more than 200 samples; -1 for none.
  int Bracket(double T) const;
  double ValueAt(double T) const;  // linear interpolation; 1e10 without a bracketing interval
  double StepAt(double T) const;   // y_i+1 - y_i; 1e10 likewise
};

// A discrete series read from a .fnd_d file (a missing file gives an empty series).
class TOneFundamentalDisckret : public TOneFundamentalSeries {
 public:
  TOneFundamentalDisckret() = default;
  explicit TOneFundamentalDisckret(const std::string& file_name);
  bool Continuous() const override { return false; }
  double ValueIn(double& sample_time, double window, double T) const;
  double ChangeIn(int direction, double& sample_time, double window, double T) const;
};

// The loaded series in order: the continuous series first, then the discrete ones.
class TFundamentalsList : public TFundamentalLookups {
 public:
  std::vector<std::unique_ptr<TOneFundamentalSeries>> Series;

  // The first series of the class whose name, upper-cased, equals the upper-cased name.
  const TOneFundamentalContinue* FindContinuous(std::string_view name) const;
  const TOneFundamentalDisckret* FindDiscrete(std::string_view name) const;

  double FundamentalValue(std::string_view name, double T) const override;
  double FundamentalStep(std::string_view name, double T) const override;
  double DiscreteValueIn(std::string_view name, double& sample_time, double window, double T) const override;
  double DiscreteChangeIn(std::string_view name, int direction, double& sample_time, double window,
                          double T) const override;
};

}  // namespace zora

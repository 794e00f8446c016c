// Fundamentals series: external data series (an economic indicator, ...) that kind-48 objects
// test by name. They live as files in the folder "Fundamentals" of the start folder:
//   NAME.fnd    binary, continuous: 16-byte records (x double, y double, little-endian), x the
//               century time of a sample, y its value, x increasing;
//   NAME.fnd_d  text, discrete: dated values, one per line (see ReadDiscreteSeriesText).
// The series name is the file name up to its first "."; names compare without letter case.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "events/fundamental_lookups.h"

namespace zora {

inline constexpr const char* kFundamentalsFolder = "Fundamentals";
inline constexpr std::size_t kFundamentalRecordBytes = 16;

// One sample of a series: x the century time, y the value, the tag 0.
struct TFundamentalSample {
  double x = 0;
  double y = 0;
  std::int32_t tag = 0;
};

// A .fnd file that cannot be read whole (it cannot be opened, or its last record is cut short).
class FundamentalsIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The samples and the name of one series.
class TOneFundamentalSeries {
 public:
  virtual ~TOneFundamentalSeries() = default;
  std::string SeriesName;  // at most 255 characters
  virtual bool Continuous() const = 0;

  const std::vector<TFundamentalSample>& Items() const { return items_; }
  void SetItems(std::vector<TFundamentalSample> items);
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

// The series name of a file: its name without folder up to the first ".".
std::string SeriesNameOfFile(std::string_view file_name);

// The samples of a .fnd file's bytes; FundamentalsIoError when the length is not a whole number
// of records.
std::vector<TFundamentalSample> ReadContinuousSeriesBytes(std::string_view bytes);
// The bytes of a .fnd file holding the samples.
std::string ContinuousSeriesBytes(const std::vector<std::pair<double, double>>& samples);

// The samples of a .fnd_d text. Lines are read up to 255 characters; a line beginning with "/"
// is a comment; "COL=n" (any case) chooses word n of the data lines as the value; "TIME=h" (any
// case) sets the time of day in hours (12.0 when not a number); any other non-blank line is a
// data line: month/day/year (or with "."), an optional hh:mm clock time (which also becomes the
// time of day), then the value word: "%" removed, the first "," a decimal point, 1.0 when not a
// number. Parts of a date that are not integers count as -1. The time of day starts at 12.0.
std::vector<TFundamentalSample> ReadDiscreteSeriesText(std::string_view text);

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

// Builds a list from a folder: every "*.fnd" file (in name order), then every "*.fnd_d" file,
// opened by full path. A missing folder gives an empty list; a file that cannot be read ends
// that file kind's part of the load, and the series read before it stay.
std::unique_ptr<TFundamentalsList> LoadFundamentalsFolder(const std::string& folder);

// The module-wide list. The start step names the start folder; the list is built from its
// "Fundamentals" folder once, by the first LoadFundamentals (callers that arrive meanwhile wait),
// and read without a lock afterwards. FreeFundamentals at shutdown frees it.
void StartFundamentals(const std::string& start_folder);
void LoadFundamentals();
void FreeFundamentals();
// The list once built; nullptr before (the lookups then give 1e10 and kind 48 never hits).
const TFundamentalsList* ModuleFundamentals();

// The four lookups on the module-wide list.
double FundamentalValue(std::string_view name, double T);
double FundamentalStep(std::string_view name, double T);
double DiscreteValueIn(std::string_view name, double& sample_time, double window, double T);
double DiscreteChangeIn(std::string_view name, int direction, double& sample_time, double window, double T);

}  // namespace zora

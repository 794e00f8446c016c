// What the fundamental-series event asks of the loaded fundamentals: the four lookups by series
// name. The model layer owns the series and hands the engine an implementation of this.
#pragma once

#include <string_view>

namespace zora {

class TFundamentalLookups {
 public:
  virtual ~TFundamentalLookups() = default;
  // All times and the window in centuries; every lookup gives 1e10 when no series of its class
  // has the name (compared without regard to letter case) or when no sample qualifies.

  // The named continuous series at T by linear interpolation.
  virtual double FundamentalValue(std::string_view name, double T) const = 0;
  // The change of the named continuous series across the sample interval that holds T.
  virtual double FundamentalStep(std::string_view name, double T) const = 0;
  // The value of the first sample of the named discrete series in [T, T + window); its time in
  // sample_time.
  virtual double DiscreteValueIn(std::string_view name, double& sample_time, double window,
                                 double T) const = 0;
  // The size of the first rise (direction 1) or fall (direction 2) of the named discrete series
  // within the window; sample_time the time of that sample, 1e10 when there is none.
  virtual double DiscreteChangeIn(std::string_view name, int direction, double& sample_time, double window,
                                  double T) const = 0;
};

}  // namespace zora

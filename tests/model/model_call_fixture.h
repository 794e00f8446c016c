// The model's call record for tests that evaluate a model at one moment.
#pragma once

#include "model/model_call.h"

namespace zora::testing {

// One snapshot for all four sample moments and one chart fixed for all four chart moments (as
// the forecast run's first tests had them); no local clock, no observer.
inline ModelCall FixedChartCall(const TPositionSnapshot& snap, const EventChart& chart, double step_days,
                                double sample_century_time_ut) {
  return ModelCall{.snaps = {&snap, &snap, &snap, &snap},
                   .chart_cur = &chart,
                   .chart_next = &chart,
                   .step_days = step_days,
                   .sample_century_time_ut = sample_century_time_ut};
}

}  // namespace zora::testing

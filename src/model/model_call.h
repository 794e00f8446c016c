// What one evaluation of a model at a sample moment reads: the snapshots of four sample moments,
// the chart and the chart one step on, and the options passed on to the event engine. The
// forecast run builds one per sample; the evaluation turns it into the engine's EventCall.
#pragma once

#include <vector>

#include "events/chart_access.h"
#include "events/position_snapshot.h"
#include "model/object_contribution.h"

namespace zora {

// Built with designated initializers; a field left out is 0, false or none.
struct ModelCall {
  // Indexed by Moment (event_call.h): the previous, current, next and after-next sample moment,
  // step_days apart.
  const TPositionSnapshot* snaps[4] = {};
  // The chart at its moment T0 and at T0 + dT; the previous and after-next charts are
  // extrapolated along the line through them. One chart given for both is a fixed chart: it
  // stands for all four moments (the forecast run gives the natal chart so).
  const EventChart* chart_cur = nullptr;
  const EventChart* chart_next = nullptr;
  double step_days = 0;               // days between the sample moments
  double sample_century_time_ut = 0;  // century time (UT) of the current sample moment
  double zone_hours = 0;              // hours added to universal time for the local clock
  // A body read from the charts moves with the charts even when paired with one from the
  // snapshots.
  bool chart_motion = false;
  double observer_lat_deg = 0;  // the observer's geographic latitude
  double observer_lon_deg = 0;  // the observer's geographic longitude, east positive
  // When given, emptied and then receives, in the objects' order, the share of every object that
  // hit or added anything, taken from the very terms the value is summed from: adding their
  // Contribution in this order, as long double, gives the value before its rounding to double.
  std::vector<TObjectContribution>* contributions = nullptr;
};

}  // namespace zora

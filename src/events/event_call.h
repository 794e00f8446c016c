#pragma once
// What one engine call works with, gathered for the event families, and the
// reading of body quantities from snapshots and charts.

#include <cmath>

#include "astro/angles.h"
#include "astro/time_scales.h"  // kOneDay
#include "base/number_helpers.h"
#include "events/chart_access.h"
#include "events/event_params.h"
#include "events/position_snapshot.h"

namespace zora {

class TBarSeries;
class TFundamentalLookups;

enum Moment : int { kPrev = 0, kCur = 1, kNext = 2, kNext2 = 3 };

struct EventCall {
  const TPositionSnapshot* snaps[4];
  const EventChart* charts[4];
  double step_days;
  double chart_step_days;
  double sample_time;
  double chart_time;
  double zone_hours;
  bool want_time;
  bool chart_motion;
  double observer_lat;
  double observer_lon;
  const TBarSeries* bars;
  // The loaded fundamentals series, for the fundamental-series kind; none unless the caller
  // gathered them (the model's evaluation does).
  const TFundamentalLookups* fundamentals = nullptr;
};

// Results a family writes besides the boolean.
struct EventResult {
  TEventParams& out;
  double strength = 0;
  double measure = 0;
};

using EventKindFn = bool (*)(const TEventParams& params, const EventCall& call,
                             EventResult& result);

// The engine with the positions and options already gathered, for callers that make many calls
// with the same ones. Returns what EvaluateEvent returns; result.strength and result.measure are 0
// unless the event is present. result.out is not first made a copy of Params: the kinds only write
// their outputs into it and never read it, so a caller that keeps the output record copies Params
// into it beforehand and one that does not keep it can skip the copy.
bool DispatchEvent(const TEventParams& Params, const EventCall& call, EventResult& result);

// Where one body of an event is read from. A body read from the charts is
// held at the current chart when the other body of its pair comes from the
// snapshots, unless the caller asked for chart motion.
struct BodySource {
  bool from_snapshot;
  bool hold_chart;
};
inline BodySource SourceOf(std::uint8_t from_transit, std::uint8_t other_from_transit,
                           const EventCall& call) {
  const bool snap = from_transit == 1;
  const bool other_snap = other_from_transit == 1;
  return {snap, !snap && other_snap && !call.chart_motion};
}
// A body that is not paired with one from the other source.
inline BodySource LoneSource(std::uint8_t from_transit) { return {from_transit == 1, false}; }

// Quantity codes: 0 longitude, 1 right ascension, 2 heliocentric longitude,
// 3 longitude (with latitude read apart), 4 latitude, 5 declination,
// 6 heliocentric latitude, 7 synodic phase, 8 mundane position,
// 13 longitude of equal declination. 1e10 when the body has no such value.
double ReadQuantity(const EventCall& call, BodySource src, int body, int quantity,
                    int moment);

// Century times of the current and next moment of a source.
double CurrentTime(const EventCall& call, bool snapshots);
double NextTime(const EventCall& call, bool snapshots);

// Moment at which a signed quantity going from s1 (at t1) to s2 (at t2)
// passes zero; t1 when the interpolation fails.
double ZeroCrossingTime(double s1, double s2, double t1, double t2);

// Every quantity multiplied by the harmonic: angular codes reduced modulo
// 360, linear codes (4, 5, 6) not, code 3 unchanged, others 0. A missing
// value stays missing.
inline double ApplyHarmonic(double value, int harmonic, int quantity) {
  if (IsMissing(value)) return kNoValue;
  switch (quantity) {
    case 0: case 1: case 2: case 7: case 8: case 13:
      return Wrap360(value * harmonic);
    case 4: case 5: case 6:
      return value * harmonic;
    case 3:
      return value;
    default:
      return 0.0;
  }
}

}  // namespace zora

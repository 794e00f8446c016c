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

// The positions, moments and options of one engine call. Built with designated initializers;
// a field left out is 0, false or none.
struct EventCall {
  // Indexed by Moment: the previous, current, next and after-next moment of each source.
  const TPositionSnapshot* snaps[4] = {};
  const EventChart* charts[4] = {};
  double step_days = 0;        // days between the snapshots
  double chart_step_days = 0;  // days between the charts
  double sample_time = 0;      // century time (UT) of the current snapshot
  double chart_time = 0;       // century time (UT) of the current chart
  double zone_hours = 0;       // hours added to universal time for the local clock (calendar kinds)
  bool want_time = false;      // the crossing kinds write the moment found into EventTime
  // A body read from the charts moves with the charts even when paired with one from the
  // snapshots (see SourceOf).
  bool chart_motion = false;
  double observer_lat = 0;  // the observer's geographic latitude, degrees (kind 50)
  double observer_lon = 0;  // the observer's geographic longitude, degrees east (kind 50)
  // Price bars for the bar kinds; this system never supplies them.
  const TBarSeries* bars = nullptr;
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

using EventKindFn = bool (*)(const TEventParams& params, const EventCall& call, EventResult& result);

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

// The quantity codes: what of a body a kind compares, as stored in the records' Quantity
// bytes (a few kinds number their own choices apart; their records say so).
enum class Quantity : std::uint8_t {
  Longitude = 0,
  RightAscension = 1,
  HelioLongitude = 2,
  LongitudeWithLatitude = 3,  // longitude, with the latitude read apart (the sphere)
  Latitude = 4,
  Declination = 5,
  HelioLatitude = 6,
  SynodicPhase = 7,
  MundanePosition = 8,
  AngleAtBody = 9,  // the angle at a body between the Sun and another body
  SiderealLongitude = 10,
  Code11 = 11,  // 11 and 12: known to the availability check only
  Code12 = 12,
  EqualDeclinationLongitude = 13,
};
constexpr Quantity QuantityOf(int code) { return static_cast<Quantity>(code); }
constexpr int QuantityCode(Quantity q) { return static_cast<int>(q); }

// The quantity of a body at a moment (the codes Longitude to MundanePosition and
// EqualDeclinationLongitude; LongitudeWithLatitude reads the longitude). 1e10 when the body has
// no such value.
double ReadQuantity(const EventCall& call, BodySource src, int body, int quantity, int moment);
inline double ReadQuantity(const EventCall& call, BodySource src, int body, Quantity quantity, int moment) {
  return ReadQuantity(call, src, body, QuantityCode(quantity), moment);
}

// Century times of the current and next moment of a source.
double CurrentTime(const EventCall& call, bool snapshots);
double NextTime(const EventCall& call, bool snapshots);

// Moment at which a signed quantity going from s1 (at t1) to s2 (at t2)
// passes zero; t1 when the interpolation fails.
double ZeroCrossingTime(double s1, double s2, double t1, double t2);

// Every quantity multiplied by the harmonic: angular quantities reduced modulo
// 360, linear ones (latitudes, declination) not, LongitudeWithLatitude
// unchanged, others 0. A missing value stays missing.
inline double ApplyHarmonic(double value, int harmonic, int quantity) {
  if (IsMissing(value)) return kNoValue;
  switch (QuantityOf(quantity)) {
    case Quantity::Longitude:
    case Quantity::RightAscension:
    case Quantity::HelioLongitude:
    case Quantity::SynodicPhase:
    case Quantity::MundanePosition:
    case Quantity::EqualDeclinationLongitude: return Wrap360(value * harmonic);
    case Quantity::Latitude:
    case Quantity::Declination:
    case Quantity::HelioLatitude: return value * harmonic;
    case Quantity::LongitudeWithLatitude: return value;
    default: return 0.0;
  }
}

}  // namespace zora

#pragma once
// Hand-made snapshots and charts for the event tests.

#include <initializer_list>
#include <utility>

#include "events/evaluate_event.h"

namespace zora::test {

using Positions = std::initializer_list<std::pair<int, double>>;

inline TPositionSnapshot Snap(Positions lons, double time = 1.0, Positions lats = {}) {
  TPositionSnapshot s;
  s.SnapTime = time;
  s.SnapObliquity = SnapshotObliquity(time);
  for (auto [body, lon] : lons) s.SnapLon[body] = DoubleToReal48(lon);
  for (auto [body, lat] : lats) s.SnapLat[body] = static_cast<float>(lat);
  return s;
}

inline EventChart Chart(Positions lons, double time = 0.5, Positions lats = {}) {
  EventChart c;
  c.ChartTime = time;
  for (auto [body, lon] : lons) {
    c.Lon[body] = lon;
    c.PointOn[body] = 1;
  }
  for (auto [body, lat] : lats) c.Lat[body] = lat;
  return c;
}

struct Outcome {
  bool hit = false;
  TEventParams out;
  double strength = 0;
  double measure = 0;
};

// Four moments of each source: previous, current, next, after-next.
struct Moments {
  TPositionSnapshot snaps[4];
  EventChart charts[4];
  double step_days = 1.0;
  double chart_step_days = 0.0;
  double sample_time = 1.0;
  double chart_time = 0.5;
  bool want_time = false;
  bool chart_motion = false;

  // All four snapshots equal, all four charts equal (the forecast run).
  static Moments Same(const TPositionSnapshot& s, const EventChart& c) {
    Moments m;
    for (int i = 0; i < 4; ++i) {
      m.snaps[i] = s;
      m.charts[i] = c;
    }
    return m;
  }
  // Snapshots at previous, current and next (after-next = next); one chart.
  static Moments Snaps(const TPositionSnapshot& prev, const TPositionSnapshot& cur,
                       const TPositionSnapshot& next, const EventChart& c = EventChart{}) {
    Moments m;
    m.snaps[0] = prev;
    m.snaps[1] = cur;
    m.snaps[2] = next;
    m.snaps[3] = next;
    for (int i = 0; i < 4; ++i) m.charts[i] = c;
    return m;
  }
  // The engine's call record for these moments (no local clock, no observer, no bars).
  EventCall Call() const {
    return EventCall{.snaps = {&snaps[0], &snaps[1], &snaps[2], &snaps[3]},
                     .charts = {&charts[0], &charts[1], &charts[2], &charts[3]},
                     .step_days = step_days,
                     .chart_step_days = chart_step_days,
                     .sample_time = sample_time,
                     .chart_time = chart_time,
                     .want_time = want_time,
                     .chart_motion = chart_motion};
  }
};

inline Outcome Eval(const TEventParams& p, const EventCall& call) {
  Outcome o;
  long double strength = -1, measure = -1;
  o.hit = EvaluateEvent(p, call, o.out, strength, measure);
  o.strength = static_cast<double>(strength);
  o.measure = static_cast<double>(measure);
  return o;
}
inline Outcome Eval(const TEventParams& p, const Moments& m) { return Eval(p, m.Call()); }

// A kind-2 record: A and B from the snapshots unless told otherwise.
inline TEventParams AspectEvent(int type, double orb, int mode = 0, int body_a = 0, int body_b = 1,
                                int a_snap = 1, int b_snap = 1) {
  TEventParams p;
  p.Kind = 2;
  p.Mode = static_cast<std::uint8_t>(mode);
  p.Aspect.FromTransitA = static_cast<std::uint8_t>(a_snap);
  p.Aspect.BodyA = static_cast<std::uint8_t>(body_a);
  p.Aspect.AspectType = static_cast<std::uint8_t>(type);
  p.Aspect.FromTransitB = static_cast<std::uint8_t>(b_snap);
  p.Aspect.BodyB = static_cast<std::uint8_t>(body_b);
  p.Aspect.ApplyFilter = 0;
  p.Aspect.Orb = orb;
  p.Aspect.Quantity = 0;
  p.Aspect.SideFilter = 0;
  p.Aspect.Harmonic = 1;
  return p;
}

}  // namespace zora::test

#include <gtest/gtest.h>

#include <cmath>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/time_scales.h"
#include "event_fixture.h"
#include "events/evaluate_event.h"
#include "events/motion_events.h"

namespace zora {
namespace {

using test::Chart;
using test::Eval;
using test::Moments;
using test::Snap;

constexpr double kDay = 2.737850787e-05;

// Four snapshots with one body's longitude at the four moments, `step` days apart.
Moments Track(int body, const double (&lon)[4], double step = 1.0, double t = 1.25) {
  Moments m;
  for (int i = 0; i < 4; ++i) m.snaps[i] = Snap({{0, 10.0}, {body, lon[i]}}, t + (i - 1) * step * kDay);
  m.step_days = step;
  m.sample_time = t;
  return m;
}

TEventParams MotionEvent(int body, int mode, int speed_mask, int accel_mask, int dir_mask,
                         int from_transit = 1) {
  TEventParams p;
  p.Kind = 1;
  p.Mode = static_cast<std::uint8_t>(mode);
  p.MotionState = {static_cast<std::uint8_t>(from_transit), static_cast<std::uint8_t>(body),
                   static_cast<std::uint8_t>(speed_mask),   static_cast<std::uint8_t>(accel_mask),
                   static_cast<std::uint8_t>(dir_mask),     0};
  return p;
}

TEST(MotionKind1, SpeedClassLimits) {
  struct Case {
    int body;
    double speed;
    int cls;
  };
  const Case cases[] = {
      {1, 13.6, 2}, {1, 13.5, 2}, {1, 13.49, 1}, {1, 11.9, 0},  // the Moon
      {0, 1.0, 2},  {0, 0.99, 1}, {0, 0.98, 0},                 // the Sun: 1.0 is fast
      {2, 0.05, 0}, {9, 0.02, 2}, {14, 0.1, 1},  {20, 0.0, 2},  // points from 15 up: fast
  };
  for (const Case& c : cases) EXPECT_EQ(SpeedClass(c.body, c.speed), c.cls) << c.body << " at " << c.speed;
}

TEST(MotionKind1, StateTable) {
  struct Case {
    const char* name;
    int body;
    double lon[4];
    double step;
    int speed_mask, accel_mask, dir_mask;
    bool hit;
    int speed_out, accel_out, dir_out;
    double strength, measure;
  };
  const Case cases[] = {
      {"moon-fast", 1, {100, 113.6, 127.2, 140}, 1, 4, 0, 0, true, 4, 0, 0, 13.6, 0},
      {"moon-fast-not-normal", 1, {100, 113.6, 127.2, 140}, 1, 2, 0, 0, false, 0, 0, 0, 0, 0},
      {"sun-exactly-one-degree-is-fast", 0, {100, 101, 102, 103}, 1, 4, 0, 1, true, 4, 0, 1, 1, 0},
      {"mercury-retrograde", 2, {200, 199.5, 199.2, 199}, 1, 0, 0, 2, true, 0, 0, 2, -0.5, 0.2},
      {"mercury-retrograde-not-direct", 2, {200, 199.5, 199.2, 199}, 1, 0, 0, 1, false, 0, 0, 0, 0, 0},
      // No motion at all reads as retrograde (the direction bit is 0 only for a positive speed).
      {"standing-still", 2, {200, 200, 200, 200}, 1, 0, 0, 1, false, 0, 0, 0, 0, 0},
      {"across-aries", 3, {359.8, 0.3, 0.9, 1.5}, 1, 2, 1, 1, true, 2, 1, 1, 0.5, 0.1},
      {"decelerating", 4, {50, 50.6, 51.0, 51.3}, 1, 0, 2, 0, true, 0, 2, 0, 0.6, -0.2},
      // An even pace is no acceleration: it takes the decelerating bit.
      {"even-pace", 3, {10, 10.5, 11, 11.5}, 1, 0, 2, 0, true, 0, 2, 0, 0.5, 0},
      // Half a day: the same 0.5 degrees are a speed of 1.0 per day.
      {"half-day-step", 3, {10, 10.5, 11, 11.5}, 0.5, 4, 0, 0, true, 4, 0, 0, 1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Outcome o = Eval(MotionEvent(c.body, 0, c.speed_mask, c.accel_mask, c.dir_mask),
                                 Track(c.body, c.lon, c.step));
    ASSERT_EQ(o.hit, c.hit);
    if (!c.hit) {
      EXPECT_EQ(o.strength, 0);
      continue;
    }
    EXPECT_EQ(o.out.MotionState.SpeedClassMask, c.speed_out);
    EXPECT_EQ(o.out.MotionState.AccelMask, c.accel_out);
    EXPECT_EQ(o.out.MotionState.DirectionMask, c.dir_out);
    EXPECT_NEAR(o.strength, c.strength, 1e-6);
    if (c.measure != 0) {
      EXPECT_NEAR(o.measure, c.measure, 1e-6);
    }
  }
}

TEST(MotionKind1, CrossingTable) {
  struct Case {
    const char* name;
    double lon[4];
    int accel_mask, dir_mask;
    bool hit;
    int accel_out, dir_out;
  };
  const Case cases[] = {
      // d1 = +0.2, d2 = -0.1: a station to retrograde.
      {"station-to-retrograde", {10, 10.2, 10.1, 9.9}, 0, 3, true, 0, 2},
      {"station-to-retrograde-asked-direct", {10, 10.2, 10.1, 9.9}, 0, 1, false, 0, 0},
      {"station-to-direct", {10.2, 10, 10.1, 10.3}, 0, 1, true, 0, 1},
      // Speed rising then falling: a maximum (bit 1); falling then rising: a minimum (bit 0).
      {"speed-maximum", {10, 10.1, 10.4, 10.6}, 3, 0, true, 2, 0},
      {"speed-minimum", {10, 10.4, 10.6, 10.9}, 3, 0, true, 1, 0},
      {"steady-motion", {10, 10.2, 10.4, 10.6}, 3, 3, false, 0, 0},
      {"no-motion", {10, 10, 10, 10}, 3, 3, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Outcome o = Eval(MotionEvent(2, 1, 0, c.accel_mask, c.dir_mask), Track(2, c.lon));
    ASSERT_EQ(o.hit, c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(o.out.MotionState.AccelMask, c.accel_out);
    EXPECT_EQ(o.out.MotionState.DirectionMask, c.dir_out);
  }
}

TEST(MotionKind1, StationTimeIsTheParabolaVertexAlsoAcrossAries) {
  // y = 10 + 0.35 x - 0.15 x^2 (x in steps from the previous moment) turns at x = 7/6.
  for (double base : {10.0, 359.9}) {
    SCOPED_TRACE(base);
    const double lon[4] = {Wrap360(base), Wrap360(base + 0.2), Wrap360(base + 0.1), Wrap360(base - 0.1)};
    Moments m = Track(2, lon, 0.5);
    m.want_time = true;
    const test::Outcome o = Eval(MotionEvent(2, 1, 0, 0, 2), m);
    ASSERT_TRUE(o.hit);
    const double tp = m.sample_time - 0.5 * kDay;
    EXPECT_NEAR((o.out.EventTime - tp) / (0.5 * kDay), 7.0 / 6.0, 1e-6);
  }
}

TEST(MotionKind1, SpeedExtremeTimeIsTheCubicInflection) {
  // y = 10 + x + 0.45 x^2 - 0.1 x^3 (x in steps from the previous moment): the motions 1.35,
  // 1.65, 1.35 rise and fall, and the cubic inflects at x = 1.5.
  double lon[4];
  for (int x = 0; x < 4; ++x) lon[x] = 10 + x + 0.45 * x * x - 0.1 * x * x * x;
  Moments m = Track(2, lon);
  m.want_time = true;
  const test::Outcome o = Eval(MotionEvent(2, 1, 0, 3, 0), m);
  ASSERT_TRUE(o.hit);
  EXPECT_EQ(o.out.MotionState.AccelMask, 2);  // a maximum of the speed
  EXPECT_NEAR((o.out.EventTime - (m.sample_time - kDay)) / kDay, 1.5, 1e-6);
}

TEST(MotionKind1, ChartsOverZeroDaysAndMissingPositionsAreFalse) {
  // The forecast run's natal chart: four equal charts and ChartStepDays 0. No speed, no hit,
  // whatever the masks ask (retrograde included).
  Moments m = Moments::Same(Snap({{2, 100}}), Chart({{2, 100}}));
  for (int mode : {0, 1})
    for (int dir : {1, 2}) EXPECT_FALSE(Eval(MotionEvent(2, mode, 0, 0, dir, 0), m).hit);
  // The same charts a day apart do move.
  m.chart_step_days = 1;
  m.charts[0].Lon[2] = 99;
  EXPECT_TRUE(Eval(MotionEvent(2, 0, 0, 0, 1, 0), m).hit);
  // A missing position.
  const double lon[4] = {100, 101, 102, 103};
  Moments gap = Track(2, lon);
  gap.snaps[0].SnapLon[2] = DoubleToReal48(1e10);
  EXPECT_FALSE(Eval(MotionEvent(2, 0, 0, 0, 1), gap).hit);
}

// ---- Kinds 5 and 6.

TEventParams SpeedRangeEvent(int body, double low, double high, int direction) {
  TEventParams p;
  p.Kind = 5;
  p.SpeedRange.FromTransit = 1;
  p.SpeedRange.Body = static_cast<std::uint8_t>(body);
  p.SpeedRange.Quantity = 0;
  p.SpeedRange.Low = low;
  p.SpeedRange.High = high;
  p.SpeedRange.Direction = static_cast<std::uint8_t>(direction);
  return p;
}

TEST(SpeedRangeKind5, Table) {
  struct Case {
    const char* name;
    double lon[4];
    double low, high;
    int direction;
    bool hit;
  };
  const Case cases[] = {
      {"inside", {10, 11.4, 12.9, 14.3}, 1.0, 2.0, 2, true},
      {"below", {10, 10.5, 11.0, 11.5}, 1.0, 2.0, 2, false},
      {"retrograde-absolute-speed", {20, 18.5, 17, 15.6}, 1.0, 2.0, 2, true},
      {"retrograde-required", {20, 18.5, 17, 15.6}, 1.0, 2.0, 0, true},
      {"direct-required-but-retrograde", {20, 18.5, 17, 15.6}, 1.0, 2.0, 1, false},
      // A narrow range swept within one step: the low limit between the previous and the
      // current speed, the high limit between the current and the next.
      {"swept", {10, 10.9, 12.0, 13.3}, 1.0, 1.05, 2, true},
      // Low = High: the speed reaches 1.0 between the current (0.9) and the next (1.1) interval.
      {"crossing", {10, 10.8, 11.7, 12.8}, 1.0, 1.0, 2, true},
      {"crossing-behind", {10, 11.2, 12.4, 13.5}, 1.0, 1.0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Eval(SpeedRangeEvent(2, c.low, c.high, c.direction), Track(2, c.lon)).hit, c.hit);
  }
}

TEST(SpeedRangeKind5, CrossingTimeAndZeroStep) {
  const double lon[4] = {10, 10.8, 11.7, 12.8};  // speeds 0.8, 0.9, 1.1
  Moments m = Track(2, lon);
  m.want_time = true;
  const test::Outcome o = Eval(SpeedRangeEvent(2, 1.0, 1.0, 2), m);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR((o.out.EventTime - m.sample_time) / kDay, 0.5, 1e-6);
  m.step_days = 0;
  EXPECT_FALSE(Eval(SpeedRangeEvent(2, 0.0, 5.0, 2), m).hit);
}

TEST(RelativeSpeedKind6, SeparationSpeedAndWidening) {
  TEventParams p;
  p.Kind = 6;
  p.RelativeSpeed = {1, 0, 1, 0, 11.0, 14.0, 2};
  Moments m;
  for (int i = 0; i < 4; ++i) m.snaps[i] = Snap({{0, 100.0 + i}, {1, 150.0 + 13.5 * i}});
  EXPECT_TRUE(Eval(p, m).hit);    // the Moon leaves the Sun at 12.5 degrees a day
  p.RelativeSpeed.Direction = 0;  // A - B = Sun - Moon (0..360) shrinking: not widening
  EXPECT_FALSE(Eval(p, m).hit);
  p.RelativeSpeed.Direction = 1;
  EXPECT_TRUE(Eval(p, m).hit);
  p.RelativeSpeed.Low = 13.0;
  EXPECT_FALSE(Eval(p, m).hit);
}

// ---- Kind 7.

TEST(PhaseOctantKind7, MoonAndPlanet) {
  TEventParams p;
  p.Kind = 7;
  p.PhaseOctant.Body = 1;
  p.PhaseOctant.FromTransit = 1;
  struct Case {
    double moon;
    int octant;
    Set256 thirds;
    bool hit;
  };
  // The Sun at 10: the Moon 100 degrees ahead is in octant 3, third 1 (trunc(100/15) = 6).
  const Case cases[] = {
      {110, 3, Set256{1}, true},       {110, 3, Set256{2, 3}, false},    {110, 2, Set256{1, 2, 3}, false},
      {10 + 44.9, 1, Set256{3}, true}, {10 + 359.5, 8, Set256{3}, true}, {10, 1, Set256{1}, true},
  };
  for (const Case& c : cases) {
    p.PhaseOctant.Octant = static_cast<std::uint8_t>(c.octant);
    p.PhaseOctant.Thirds = c.thirds;
    const Moments m = Moments::Same(Snap({{0, 10}, {1, Wrap360(c.moon)}}), Chart({}));
    const test::Outcome o = Eval(p, m);
    EXPECT_EQ(o.hit, c.hit) << c.moon << " octant " << c.octant;
    if (c.hit) {
      EXPECT_EQ(o.strength, 1.0);
    }
  }
  // Mars at opposition (the Earth between it and the Sun): phase angle 0, octant 1.
  TPositionSnapshot s = Snap({{0, 10}, {1, 20}, {4, 190}});
  s.SnapHelioLon[0] = 190;  // the Earth
  s.SnapRadius[0] = 1.0f;
  s.SnapHelioLat[0] = 0;
  s.SnapHelioLon[4] = 190;
  s.SnapRadius[4] = 1.5f;
  s.SnapHelioLat[4] = 0;
  p.PhaseOctant.Body = 4;
  p.PhaseOctant.Octant = 1;
  p.PhaseOctant.Thirds = Set256{1};
  EXPECT_TRUE(Eval(p, Moments::Same(s, Chart({}))).hit);
  p.PhaseOctant.Body = 0;  // the Sun has no phase
  EXPECT_FALSE(Eval(p, Moments::Same(s, Chart({}))).hit);
}

// ---- Kind 8.

TEST(DiffMidpointKind8, Table) {
  struct Case {
    const char* name;
    int quantity;
    int operation;
    double a, b, target, orb;
    bool hit;
    double measure;
  };
  const Case cases[] = {
      {"difference", 0, -1, 10, 100, 91, 2, true, 1},
      {"difference-wraps", 0, -1, 350, 20, 29, 2, true, -1},
      {"difference-outside", 0, -1, 10, 100, 95, 2, false, 0},
      {"midpoint-short-arc", 0, 1, 350, 20, 4, 2, true, -1},
      {"midpoint-target-across-aries", 0, 1, 340, 20, 359, 2, true, -1},
      {"latitude-difference-linear", 4, -1, 2, -3, -4.5, 1, true, 0.5},
      {"latitude-mean-linear", 4, 1, 2, -3, -0.5, 0.1, true, 0},
      {"unknown-operation", 0, 0, 10, 100, 90, 2, false, 0},
      {"unknown-quantity", 3, -1, 10, 100, 90, 2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEventParams p;
    p.Kind = 8;
    p.DiffMidpoint = {1,
                      0,
                      1,
                      1,
                      c.target,
                      c.orb,
                      static_cast<std::int8_t>(c.operation),
                      static_cast<std::uint8_t>(c.quantity),
                      0};
    const Moments m = Moments::Same(Snap({{0, c.a}, {1, c.b}}, 1.0, {{0, c.a}, {1, c.b}}), Chart({}));
    const test::Outcome o = Eval(p, m);
    ASSERT_EQ(o.hit, c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(o.measure, c.measure, 1e-6);
    EXPECT_GT(o.strength, 0);
    EXPECT_LE(o.strength, 1);
  }
}

TEST(DiffMidpointKind8, AngleAtABody) {
  // Mars (4) at 1.5 AU, 90 degrees from Mercury (2) at 0.39 AU: the angle at Mercury between
  // the Sun and Mars.
  TPositionSnapshot s = Snap({{2, 0}, {4, 0}});
  s.SnapHelioLon[2] = 0;
  s.SnapHelioLat[2] = 0;
  s.SnapRadius[2] = 0.39f;
  s.SnapHelioLon[4] = 90;
  s.SnapHelioLat[4] = 0;
  s.SnapRadius[4] = 1.5f;
  // Triangle Sun - Mercury - Mars with a right angle at the Sun: the angle at Mercury is
  // atan(1.5 / 0.39); Mercury's longitude minus Mars' is 270 (above 180), so the result is
  // 180 + f.
  const double f = std::atan2(1.5, 0.39f) / kDegToRad;
  TEventParams p;
  p.Kind = 8;
  p.DiffMidpoint = {1, 2, 1, 4, 180 + f, 0.01, -1, 9, 0};
  const test::Outcome o = Eval(p, Moments::Same(s, Chart({})));
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.measure, 0, 1e-4);
}

// ---- Kind 9.

TEST(OrbitPointKind9, PointFormulas) {
  // 1950 (T = 0.5) gives the constants; Neptune's perihelion moves back 10.38 degrees a
  // century and is reduced like any angle.
  EXPECT_NEAR(OrbitPointLon(2, 0, 0.5), 76.67, 1e-9);
  EXPECT_NEAR(OrbitPointLon(2, 1, 0.5), 256.67, 1e-9);
  EXPECT_NEAR(OrbitPointLon(4, 3, 0.5), 229.16, 1e-9);
  EXPECT_NEAR(OrbitPointLon(8, 0, 5.0), 38.31 - 10.38154722 * 4.5 + 360, 1e-9);
  EXPECT_NEAR(OrbitPointLon(8, 0, -3.0), 38.31 + 10.38154722 * 3.5 - 0, 1e-9);
  EXPECT_EQ(OrbitPointLon(1, 0, 0.5), 1e10);
  EXPECT_EQ(OrbitPointLon(5, 4, 0.5), 1e10);
}

TEST(OrbitPointKind9, OrbAndPassage) {
  const double t = 5.0;  // Neptune's perihelion at 351.6: reduced below 360
  const double peri = OrbitPointLon(8, 0, t);
  TEventParams p;
  p.Kind = 9;
  p.OrbitPoint = {1, 8, 0, 1.0};
  auto at = [&](double cur, double next) {
    Moments m;
    for (int i = 0; i < 4; ++i) {
      m.snaps[i] = Snap({{8, 0}}, t);
      m.snaps[i].SnapHelioLon[8] = static_cast<float>(i < 2 ? cur : next);
    }
    m.sample_time = t;
    m.want_time = true;
    return m;
  };
  EXPECT_TRUE(Eval(p, at(peri + 0.5, peri + 0.6)).hit);
  EXPECT_FALSE(Eval(p, at(peri + 1.5, peri + 1.6)).hit);
  p.OrbitPoint.Orb = 0;  // passage between the current and the next moment
  const test::Outcome o = Eval(p, at(peri - 0.01, peri + 0.03));
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR((o.out.EventTime - t) / kDay, 0.25, 1e-3);
  EXPECT_FALSE(Eval(p, at(peri + 0.01, peri + 0.03)).hit);
  p.OrbitPoint.Body = 1;  // the Moon has no orbit points
  EXPECT_FALSE(Eval(p, at(peri - 0.01, peri + 0.03)).hit);
}

// ---- Kind 32.

TEST(LunationKind32, CodesTimesAndWindows) {
  TPositionSnapshot cur = Snap({{0, 0}}), next = Snap({{0, 0}});
  next.LunationCode = 2;
  next.LunationTime = 1.0 + 0.5 * kDay;
  next.EclipseCode = 3;
  next.EclipseTime = 1.0 + 1.1 * kDay;
  cur.LunationCode = 2;
  cur.LunationTime = next.LunationTime;
  Moments m = Moments::Snaps(cur, cur, next);
  m.sample_time = 1.0;
  m.step_days = 1.0;
  struct Case {
    int mode, code, selector, eclipse_code;
    bool hit;
  };
  const Case cases[] = {
      {0, 2, 0, 0, true},  {0, 1, 0, 0, false},
      {1, 2, 0, 0, true},  {1, 0, 1, 3, true},   // the eclipse falls within 1.2 steps
      {1, 0, 1, 2, false}, {0, 0, 1, 3, false},  // the current snapshot knows no eclipse
      {0, 2, 2, 0, false},
  };
  for (const Case& c : cases) {
    TEventParams p;
    p.Kind = 32;
    p.Mode = static_cast<std::uint8_t>(c.mode);
    p.Lunation = {static_cast<std::uint8_t>(c.code), static_cast<std::uint8_t>(c.selector),
                  static_cast<std::uint8_t>(c.eclipse_code)};
    const test::Outcome o = Eval(p, m);
    EXPECT_EQ(o.hit, c.hit) << c.mode << " " << c.code << " " << c.selector;
  }
  // The forecast run's snapshots hold code 0 and no time: never a lunation of code 0.
  TEventParams p;
  p.Kind = 32;
  EXPECT_FALSE(Eval(p, Moments::Same(Snap({{0, 0}}), Chart({}))).hit);
  // The lunation one step and more ahead is not in the coming step.
  next.LunationTime = 1.0 + 1.0 * kDay;
  p.Mode = 1;
  p.Lunation.LunationCode = 2;
  EXPECT_FALSE(Eval(p, Moments::Snaps(cur, cur, next)).hit);
}

// The coming window is one step for a lunation and 1.2 steps for an eclipse, from the sample
// moment (included) to its end (excluded).
TEST(LunationKind32, WindowEnds) {
  struct Case {
    int selector;
    double steps;  // the event's time after the sample moment
    bool hit;
  };
  const Case cases[] = {{0, 0.0, true},  {0, 0.99, true}, {0, 1.0, false},  {1, 0.0, true},
                        {1, 1.19, true}, {1, 1.2, false}, {1, 1.25, false}, {0, -0.01, false}};
  for (const Case& c : cases) {
    TPositionSnapshot next = Snap({{0, 0}});
    next.LunationCode = 2;
    next.EclipseCode = 3;
    next.LunationTime = next.EclipseTime = 1.0 + c.steps * 2.0 * kDay;
    Moments m = Moments::Snaps(next, next, next);
    m.sample_time = 1.0;
    m.step_days = 2.0;
    TEventParams p;
    p.Kind = 32;
    p.Mode = 1;
    p.Lunation = {2, static_cast<std::uint8_t>(c.selector), 3};
    EXPECT_EQ(Eval(p, m).hit, c.hit) << c.selector << " at " << c.steps << " steps";
  }
}

// ---- Kind 42.

TEST(PhaseSectorKind42, SectorsOfTheDomicileTable) {
  TEventParams p;
  p.Kind = 42;
  p.PhaseSector = {1, 0, 1, 0, 1, 0, 1};  // table 0 (domicile), sector: the Moon's sign
  // Sun 130, Moon 30: 100 degrees, in Cancer, ruled by the Moon. Previously 85 (Gemini, Mercury).
  const TPositionSnapshot prev = Snap({{0, 115}, {1, 30}}), cur = Snap({{0, 130}, {1, 30}});
  Moments m = Moments::Snaps(prev, cur, cur);
  test::Outcome o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_EQ(o.strength, 1.0);
  EXPECT_EQ(o.measure, 1.0);
  p.PhaseSector.Sector = 2;
  EXPECT_FALSE(Eval(p, m).hit);
  // Crossing: entered Cancer since the previous moment, at 90 (a third of the way).
  p.PhaseSector.Sector = 1;
  p.Mode = 1;
  m.want_time = true;
  o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR((o.out.EventTime - (m.sample_time - kDay)) / kDay, 1.0 / 3.0, 1e-6);
  EXPECT_FALSE(Eval(p, Moments::Snaps(cur, cur, cur)).hit);
  // Harmonic 2 of A alone (A = B): 2 x 130 = 260, Sagittarius, ruled by Jupiter.
  p.Mode = 0;
  p.PhaseSector = {1, 0, 0, 0, 5, 0, 2};
  EXPECT_TRUE(Eval(p, m).hit);
  p.PhaseSector.Quantity = 3;  // no such quantity
  EXPECT_FALSE(Eval(p, m).hit);
}

// ---- Kind 50.

TEST(ParallaxKind50, ArcMinutesOfTheLongitudeShift) {
  EXPECT_DOUBLE_EQ(ParallaxInUnits(0.95, 0), 57.0);
  EXPECT_DOUBLE_EQ(ParallaxInUnits(0.95, 1), 3420.0);
  // An observer on the equator with the sidereal time at 270 degrees and the Moon at 0 Aries
  // on the ecliptic: the longitude shifts by atan(sin P cos e) with P the horizontal parallax.
  // The Moon's distance is chosen for a shift of 0.95 degrees.
  const double t = 1.25;
  const double eps = Obliquity(t);
  const double sin_p = std::tan(0.95 * kDegToRad) / std::cos(eps * kDegToRad);
  const double dist = 0.00244277 / (std::asin(sin_p) / kDegToRad);
  TPositionSnapshot s = Snap({{1, 0.0}}, t, {{1, 0.0}});
  s.SnapDist[1] = static_cast<float>(dist);
  const double lon = NormalizeDeg(270.0 - 15.0 * LocalSiderealTime(0.0, t));
  TEventParams p;
  p.Kind = 50;
  p.Parallax = {1, 0};
  Moments m = Moments::Same(s, Chart({}));
  m.sample_time = t;
  EventCall call = m.Call();
  call.observer_lon = lon;
  const test::Outcome o = Eval(p, call);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.strength, 57.0, 0.01);
  p.Parallax.Body = 20;  // no distance
  EXPECT_FALSE(Eval(p, m).hit);
}

// ---- Kind 30.

TEST(PhysicalKind30, SubKinds) {
  // The Earth at 1 AU and the planets 2..9 at their mean distances, all at longitude 0.
  const double mean[10] = {1.00000261, 0,          0.38709927,  0.72333566,  1.52371034,
                           5.20288700, 9.53667594, 19.18916464, 30.06992276, 39.48211675};
  TPositionSnapshot s = Snap({{0, 180}}, 1.25);
  for (int b = 0; b < 10; ++b) {
    if (b == 1) continue;
    s.SnapHelioLon[b] = 0;
    s.SnapRadius[b] = static_cast<float>(mean[b]);
    s.SnapDist[b] = static_cast<float>(b == 0 ? 1.0 : std::fabs(mean[b] - 1.0));
  }
  Moments m = Moments::Same(s, Chart({}));
  m.sample_time = 1.25;
  auto run = [&](int sub, int body = 0, double v3 = 0, double v4 = 0) {
    TEventParams p;
    p.Kind = 30;
    p.Physical.SubKind = static_cast<std::uint8_t>(sub);
    p.Physical.Source = 1;
    p.Physical.BodyA = static_cast<std::uint8_t>(body);
    p.Physical.Value3 = v3;
    p.Physical.Value4 = v4;
    return Eval(p, m);
  };
  EXPECT_EQ(run(0).strength, 1.0);
  EXPECT_NEAR(run(1).strength, 0.0, 1e-9);  // everything at longitude 0
  // All planets in a line: the centre of mass lies outside the Sun, about 2.2 solar radii out.
  const test::Outcome cm = run(2);
  ASSERT_TRUE(cm.hit);
  EXPECT_GT(cm.strength, 2.0);
  EXPECT_LT(cm.strength, 2.4);
  const test::Outcome still = run(3);  // equal moments a day apart: standing still
  ASSERT_TRUE(still.hit);
  EXPECT_EQ(still.strength, 0.0);
  // A quarter period after the epoch with phase 0: sin 90.
  EXPECT_NEAR(run(4, 0, 1.25 / kDay * 4, 0).strength, 1.0, 1e-6);
  EXPECT_NEAR(run(5, 0, 1.25 / kDay * 4, 0).strength, 0.0, 1e-6);
  EXPECT_FALSE(run(4, 0, 0.0, 0).hit);         // no period
  EXPECT_NEAR(run(6, 5).strength, 0.0, 1e-6);  // Jupiter at its mean distance
  EXPECT_NEAR(run(7, 5).strength, 5.20288700 * 5.20288700 / (4.20288700 * 4.20288700) - 1, 1e-5);
  // Tides on the Sun: the Earth's 0.32 mm; Venus and Jupiter raise more than twice that.
  EXPECT_NEAR(run(8, 0).strength, 3.19e-7, 0.01e-7);
  EXPECT_GT(run(8, 3).strength, 2 * run(8, 0).strength);
  EXPECT_GT(run(8, 5).strength, 2 * run(8, 0).strength);
  EXPECT_GT(run(9).strength, run(8, 5).strength);  // aligned tides add up
  EXPECT_NEAR(run(10, 5).strength, 5.20288700, 1e-6);
  EXPECT_NEAR(run(19, 5).strength, 0.0, 1e-9);
  EXPECT_FALSE(run(25).hit);  // undefined
  EXPECT_FALSE(run(12).hit);
  s.SnapRadius[6] = 1e10f;  // a planet without a position: no centre of mass
  m = Moments::Same(s, Chart({}));
  EXPECT_FALSE(run(1).hit);
}

TEST(PhysicalKind30, SpeedsNeedAStep) {
  TPositionSnapshot a = Snap({{0, 180}}, 1.25);
  for (int b = 0; b < 10; ++b) {
    if (b == 1) continue;
    a.SnapHelioLon[b] = 0;
    a.SnapRadius[b] = 5.0f;
  }
  TPositionSnapshot b = a;
  for (int k = 0; k < 10; ++k)
    if (k != 1) b.SnapHelioLon[k] = 1.0f;
  Moments m = Moments::Snaps(a, a, b);
  TEventParams p;
  p.Kind = 30;
  p.Physical.SubKind = 3;
  p.Physical.Source = 1;
  m.step_days = 2.0;
  const test::Outcome o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.strength, 0.5, 1e-6);
  p.Physical.Source = 0;  // the charts, over zero days
  EXPECT_FALSE(Eval(p, m).hit);
}

// ---- Kind 31.

TEST(DiurnalKind31, EquatorMeridianAndHorizon) {
  const double t = 1.25;
  // A place whose sidereal time puts 0 Aries (right ascension 0) on the meridian.
  const double place_lon = NormalizeDeg(-15.0 * LocalSiderealTime(0.0, t));
  EventChart place = Chart({});
  place.Birth.Longitude = PackSexagesimal(place_lon > 180 ? place_lon - 360 : place_lon);
  place.Birth.Latitude = PackSexagesimal(45.0);
  auto run = [&](int sub, double a_lon, double b_lon, int mode = 0, double orb = 1.0, double target = 0.0) {
    Moments m = Moments::Same(Snap({{0, a_lon}, {1, b_lon}}, t, {{0, 0.0}, {1, 0.0}}), place);
    m.sample_time = t;
    TEventParams p;
    p.Kind = 31;
    p.Mode = static_cast<std::uint8_t>(mode);
    p.Diurnal = {1, 0, 1, 0, 0, static_cast<std::uint8_t>(sub), 1, orb, target};
    return Eval(p, m);
  };
  // Declinations: 30 and 150 degrees of longitude have the same declination (parallel);
  // 30 and 210 opposite ones (contra-parallel).
  EXPECT_TRUE(run(0, 30, 150).hit);
  EXPECT_FALSE(run(0, 30, 210).hit);
  EXPECT_TRUE(run(1, 30, 210).hit);
  EXPECT_TRUE(run(2, 0.5, 0).hit);  // on the equator
  EXPECT_FALSE(run(2, 30, 0).hit);
  EXPECT_TRUE(run(2, 30, 0, 0, 1.0, 11.5).hit);  // declination 11.5 near 30 degrees
  EXPECT_TRUE(run(3, 0.3, 0).hit);               // culminating
  EXPECT_FALSE(run(4, 0.3, 0).hit);
  EXPECT_TRUE(run(4, 180.3, 0).hit);  // on the lower meridian
  EXPECT_TRUE(run(8, 10, 10.5).hit);  // one hour circle
  // 0 Aries culminating at latitude 45 stands 45 degrees high.
  const test::Outcome alt = run(9, 0, 0);
  ASSERT_TRUE(alt.hit);
  EXPECT_NEAR(alt.strength, 45.0, 0.05);
  EXPECT_TRUE(run(5, 0, 0, 0, 1.0, 45.0).hit);
  EXPECT_FALSE(run(5, 0, 0).hit);
  EXPECT_FALSE(run(12, 0, 0).hit);  // undefined sub-kind
  // Crossing mode over equal moments: nothing crosses.
  EXPECT_FALSE(run(2, 0.5, 0, 1).hit);
}

// The hour angles (sub-kinds 3 and 4) and the difference of right ascensions (8) are angles:
// their distance from the target is taken the short way round, on either side of 180.
TEST(DiurnalKind31, AnglesMeetTheirTargetAcross180) {
  const double t = 1.25;
  const double place_lon = NormalizeDeg(-15.0 * LocalSiderealTime(0.0, t));
  EventChart place = Chart({});
  place.Birth.Longitude = PackSexagesimal(place_lon > 180 ? place_lon - 360 : place_lon);
  place.Birth.Latitude = PackSexagesimal(45.0);
  struct Case {
    int sub;
    double a_lon, b_lon;
  };
  const Case cases[] = {{3, 179.7, 0}, {3, 180.3, 0},  {4, 0.3, 0},
                        {4, 359.7, 0}, {8, 10, 189.7}, {8, 10, 190.3}};
  for (const Case& c : cases) {
    Moments m = Moments::Same(Snap({{0, c.a_lon}, {1, c.b_lon}}, t, {{0, 0.0}, {1, 0.0}}), place);
    m.sample_time = t;
    TEventParams p;
    p.Kind = 31;
    p.Diurnal = {1, 0, 1, 0, 0, static_cast<std::uint8_t>(c.sub), 1, 1.0, 180.0};
    EXPECT_TRUE(Eval(p, m).hit) << c.sub << ": " << c.a_lon << ", " << c.b_lon;
  }
}

}  // namespace
}  // namespace zora

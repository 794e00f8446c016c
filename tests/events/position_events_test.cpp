#include "events/position_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "astro/ayanamsa.h"
#include "event_fixture.h"
#include "events/aspects.h"
#include "events/evaluate_event.h"

namespace zora {
namespace {

using test::Chart;
using test::Eval;
using test::Moments;
using test::Outcome;
using test::Positions;
using test::Snap;

constexpr double kDay = 2.737850787e-05;

// Snapshot with the given bodies plus twelve cusps, house n beginning at cusps[n - 1].
TPositionSnapshot SnapWithCusps(Positions lons, const double (&cusps)[12], double time = 1.0) {
  TPositionSnapshot s = Snap(lons, time);
  for (auto [body, lon] : lons)
    if (body < 15) s.SnapLat[body] = 0;  // for the right ascension
  for (int h = 0; h < 12; ++h) s.SnapLon[18 + h] = DoubleToReal48(cusps[h]);
  return s;
}
EventChart ChartWithCusps(Positions lons, const double (&cusps)[12]) {
  EventChart c = Chart(lons);
  for (int h = 0; h < 12; ++h) {
    c.Lon[18 + h] = cusps[h];
    c.PointOn[18 + h] = 1;
  }
  return c;
}
// Equal houses from 0 Aries: house n is sign n.
constexpr double kSignCusps[12] = {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};

Set256 SetOf(std::initializer_list<int> m) { return Set256(m); }

// ---- Kind 0.

TEventParams SignHouse(int mode, Set256 signs, Set256 houses, int quantity = 0, int body = 1,
                       int from_transit = 1, int house_source = 1) {
  TEventParams p;
  p.Kind = 0;
  p.Mode = static_cast<std::uint8_t>(mode);
  p.SignHouse.FromTransit = static_cast<std::uint8_t>(from_transit);
  p.SignHouse.Body = static_cast<std::uint8_t>(body);
  p.SignHouse.SignSet = signs;
  p.SignHouse.HouseSet = houses;
  p.SignHouse.Quantity = static_cast<std::uint8_t>(quantity);
  p.SignHouse.HouseSource = static_cast<std::uint8_t>(house_source);
  return p;
}

TEST(SignHouseKind0, StateTable) {
  // Houses from the snapshot: house 1 begins at 10, so 5 lies in house 12.
  const double cusps[12] = {10, 40, 70, 100, 130, 160, 190, 220, 250, 280, 310, 340};
  struct Case {
    const char* name;
    double lon;
    Set256 signs, houses;
    int quantity;
    bool hit;
    int sign_out, house_out;  // 0: the output set is empty
  } cases[] = {
      {"29.99-in-aries", 29.99, SetOf({1}), {}, 0, true, 1, 0},
      {"30.0-is-taurus", 30.0, SetOf({1}), {}, 0, false, 0, 0},
      {"both-empty", 200, {}, {}, 0, true, 0, 0},
      {"house-only", 5, {}, SetOf({12}), 0, true, 0, 12},
      {"house-only-miss", 5, {}, SetOf({1}), 0, false, 0, 0},
      {"either-sign", 5, SetOf({1}), SetOf({1}), 0, true, 1, 0},
      {"either-house", 5, SetOf({2}), SetOf({12}), 0, true, 0, 12},
      {"neither", 5, SetOf({2}), SetOf({1}), 0, false, 0, 0},
      // Right ascension has no house test: only the sign counts.
      {"ra-drops-houses", 5, {}, SetOf({1}), 1, true, 0, 0},
      {"bad-quantity", 5, {}, {}, 3, false, 0, 0},
  };
  for (const Case& c : cases) {
    Moments m = Moments::Same(SnapWithCusps({{1, c.lon}}, cusps), EventChart{});
    const TEventParams p = SignHouse(0, c.signs, c.houses, c.quantity);
    const Outcome o = Eval(p, m);
    EXPECT_EQ(o.hit, c.hit) << c.name;
    EXPECT_EQ(o.out.SignHouse.SignSet, c.sign_out ? SetOf({c.sign_out}) : Set256{}) << c.name;
    EXPECT_EQ(o.out.SignHouse.HouseSet, c.house_out ? SetOf({c.house_out}) : Set256{}) << c.name;
    if (c.hit && c.quantity == 0) {
      EXPECT_NEAR(o.strength, c.lon, 1e-9) << c.name;
      if (c.houses.empty() || c.house_out) {
        EXPECT_EQ(o.measure, c.house_out) << c.name;
      }
    }
  }
}

TEST(SignHouseKind0, StateChartCuspsAndSiderealLongitude) {
  // The body from the chart, the houses from the chart's cusps.
  Moments m = Moments::Same(Snap({}), ChartWithCusps({{4, 95}}, kSignCusps));
  TEventParams p = SignHouse(0, {}, SetOf({4}), 0, 4, 0, 0);
  EXPECT_TRUE(Eval(p, m).hit);
  EXPECT_EQ(Eval(p, m).measure, 4);

  // Sidereal: the longitude less the ayanamsa of the sample time; the house
  // still of the plain longitude.
  const double t = 1.25;
  const double ay = AyanamsaDeg(t, 1);
  ASSERT_GT(ay, 20);
  ASSERT_LT(ay, 28);
  m = Moments::Same(SnapWithCusps({{1, 30 + ay - 0.5}}, kSignCusps, t), EventChart{});
  m.sample_time = t;
  p = SignHouse(0, SetOf({1}), SetOf({2}), 10);
  const Outcome o = Eval(p, m);
  EXPECT_TRUE(o.hit);
  EXPECT_EQ(o.out.SignHouse.SignSet, SetOf({1}));   // 29.5 sidereal
  EXPECT_EQ(o.out.SignHouse.HouseSet, SetOf({2}));  // 50-odd tropical
  EXPECT_NEAR(o.strength, 29.5, 1e-6);
}

TEST(SignHouseKind0, CrossingTable) {
  struct Case {
    const char* name;
    double cur, next;
    Set256 signs;
    bool hit;
    int sign_out;
    double boundary;  // the crossing time is checked where the value reaches it
  } cases[] = {
      {"into-taurus", 29.5, 30.5, SetOf({2}), true, 2, 30},
      {"back-into-aries", 30.5, 29.5, SetOf({1}), true, 1, 30},
      {"into-aries-over-0", 359.5, 0.5, SetOf({1}), true, 1, 0},
      {"back-into-pisces-over-0", 0.5, 359.5, SetOf({12}), true, 12, 0},
      {"sign-not-in-set", 29.5, 30.5, SetOf({1}), false, 0, 0},
      {"no-crossing", 30.5, 31.5, SetOf({2}), false, 0, 0},
      {"both-empty", 30.5, 31.5, {}, true, 0, 0},
  };
  for (const Case& c : cases) {
    Moments m = Moments::Snaps(Snap({{1, c.cur - 1}}, 1.0 - kDay), Snap({{1, c.cur}}),
                               Snap({{1, c.next}}, 1.0 + kDay));
    m.want_time = true;
    const Outcome o = Eval(SignHouse(1, c.signs, {}), m);
    EXPECT_EQ(o.hit, c.hit) << c.name;
    EXPECT_EQ(o.out.SignHouse.SignSet, c.sign_out ? SetOf({c.sign_out}) : Set256{}) << c.name;
    if (c.sign_out) {
      // Linear motion reaches the boundary halfway in every case above.
      EXPECT_NEAR(o.out.EventTime, 1.0 + 0.5 * kDay, 1e-12) << c.name;
    }
  }
  // The forecast run's identical moments never cross.
  Moments same = Moments::Same(Snap({{1, 29.5}}), EventChart{});
  EXPECT_FALSE(Eval(SignHouse(1, SetOf({1, 2}), {}), same).hit);
}

TEST(SignHouseKind0, CrossingHouses) {
  // Chart cusps (held): the body from 28 to 31 enters house 2 at 30, two
  // thirds of the way.
  Moments m = Moments::Snaps(Snap({{1, 27}}, 1.0 - kDay), Snap({{1, 28}}), Snap({{1, 31}}, 1.0 + kDay),
                             ChartWithCusps({}, kSignCusps));
  m.want_time = true;
  TEventParams p = SignHouse(1, {}, SetOf({2}), 0, 1, 1, 0);
  Outcome o = Eval(p, m);
  EXPECT_TRUE(o.hit);
  EXPECT_EQ(o.out.SignHouse.HouseSet, SetOf({2}));
  EXPECT_NEAR(o.out.EventTime, 1.0 + 2 * kDay / 3, 1e-12);

  // Snapshot cusps that move: cusp 2 from 31 to 29 while the body goes 29 to
  // 31; they meet halfway.
  double c1[12], c2[12];
  for (int h = 0; h < 12; ++h) {
    c1[h] = kSignCusps[h] + 1;
    c2[h] = kSignCusps[h] - 1;
  }
  m = Moments::Snaps(Snap({}), SnapWithCusps({{1, 29}}, c1), SnapWithCusps({{1, 31}}, c2, 1.0 + kDay));
  m.want_time = true;
  p = SignHouse(1, {}, SetOf({2}), 0, 1, 1, 1);
  o = Eval(p, m);
  EXPECT_TRUE(o.hit);
  EXPECT_NEAR(o.out.EventTime, 1.0 + kDay / 2, 1e-12);

  // Backward out of house 2 into house 1 crosses the cusp of house 2.
  m = Moments::Snaps(Snap({}), Snap({{1, 31}}), Snap({{1, 28}}, 1.0 + kDay), ChartWithCusps({}, kSignCusps));
  m.want_time = true;
  p = SignHouse(1, {}, SetOf({1}), 0, 1, 1, 0);
  o = Eval(p, m);
  EXPECT_TRUE(o.hit);
  EXPECT_NEAR(o.out.EventTime, 1.0 + kDay / 3, 1e-12);
}

TEST(SignHouseKind0, MissingValuesAreFalse) {
  Moments m = Moments::Same(Snap({{0, 10}}), Chart({{0, 10}}));
  EXPECT_FALSE(Eval(SignHouse(0, {}, {}, 0, 5), m).hit);
  // A house test without cusps finds no house.
  EXPECT_FALSE(Eval(SignHouse(0, {}, SetOf({1}), 0, 0), m).hit);
}

// ---- Kinds 4 and 49.

TEventParams DegreeRange(double low, double high, int mode = 0, int base = 0, int quantity = 0,
                         int body = 0) {
  TEventParams p;
  p.Kind = 4;
  p.Mode = static_cast<std::uint8_t>(mode);
  p.DegreeRange = {1,
                   static_cast<std::uint8_t>(body),
                   static_cast<std::uint8_t>(base),
                   static_cast<std::uint8_t>(quantity),
                   low,
                   high};
  return p;
}

TEST(DegreeRangeKind4, Table) {
  struct Case {
    const char* name;
    TEventParams p;
    double prev, cur, next;
    bool hit;
  } cases[] = {
      // One limit is a crossing whatever the record's mode says.
      {"crossing-mode-0", DegreeRange(100, 100, 0), 99, 99.5, 100.5, true},
      {"crossing-mode-1", DegreeRange(100, 100, 1), 99, 99.5, 100.5, true},
      {"crossing-backward", DegreeRange(100, 100), 101, 100.5, 99.5, true},
      {"crossing-not-reached", DegreeRange(100, 100), 99, 99.0, 99.9, false},
      {"crossing-from-sign-base", DegreeRange(10, 10, 1, 4), 99, 99.5, 100.5, true},
      {"crossing-over-0", DegreeRange(0, 0), 358, 359.5, 0.5, true},
      {"crossing-opposite-point", DegreeRange(0, 0), 178, 179.5, 180.5, false},
      {"crossing-no-motion", DegreeRange(100, 100), 100, 100, 100, false},
      // Two limits: a range, state whatever the mode.
      {"in-range", DegreeRange(10, 20, 1), 14, 15, 16, true},
      {"below-range", DegreeRange(10, 20), 8, 9, 10, false},
      {"range-ends-included", DegreeRange(10, 20), 19, 20, 21, true},
      {"range-in-sign", DegreeRange(10, 20, 0, 2), 44, 45, 46, true},
      {"range-over-0", DegreeRange(350, 10), 4, 5, 6, true},
      {"range-shorter-arc", DegreeRange(10, 350), 4, 5, 6, true},
      {"range-shorter-arc-miss", DegreeRange(10, 350), 179, 180, 181, false},
      // The body moves farther in a step than the range is wide.
      {"swept-over", DegreeRange(100, 101), 99, 102, 105, true},
      {"swept-as-wide-as-the-step", DegreeRange(100, 110), 95, 105, 115, true},
      {"fast-missed", DegreeRange(100, 101), 90, 99, 99.5, false},
      // Linear quantities (latitude) are not reduced: -2..2 is an interval.
      {"latitude-in", DegreeRange(-2, 2, 0, 1, 4), 0.5, 1, 1.5, true},
      {"latitude-out", DegreeRange(-2, 2, 0, 1, 4), 2.5, 3, 3.5, false},
      {"latitude-crossing", DegreeRange(1, 1, 0, 1, 4), 0.5, 0.9, 1.1, true},
      {"bad-quantity", DegreeRange(10, 20, 0, 0, 3), 14, 15, 16, false},
      {"bad-sign-base", DegreeRange(10, 20, 0, 13), 14, 15, 16, false},
  };
  for (const Case& c : cases) {
    const int q = c.p.DegreeRange.Quantity;
    auto snap = [&](double v, double t) {
      TPositionSnapshot s = Snap({{0, q == 4 ? 0 : v}}, t, {{0, v}});
      return s;
    };
    Moments m = Moments::Snaps(snap(c.prev, 1.0 - kDay), snap(c.cur, 1.0), snap(c.next, 1.0 + kDay));
    const Outcome o = Eval(c.p, m);
    EXPECT_EQ(o.hit, c.hit) << c.name;
    if (o.hit) {
      EXPECT_EQ(o.strength, 1.0) << c.name;
    }
  }
}

TEST(DegreeRangeKind4, CrossingTimeAndJumpingPoints) {
  Moments m = Moments::Snaps(Snap({{0, 99}}, 1.0 - kDay), Snap({{0, 99.5}}), Snap({{0, 100.5}}, 1.0 + kDay));
  m.want_time = true;
  Outcome o = Eval(DegreeRange(100, 100), m);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.out.EventTime, 1.0 + kDay / 2, 1e-12);

  // Point 16 jumps: only its next value counts.
  m = Moments::Snaps(Snap({{16, 300}}), Snap({{16, 10}}), Snap({{16, 100.4}}, 1.0 + kDay));
  EXPECT_TRUE(Eval(DegreeRange(100, 105, 0, 0, 0, 16), m).hit);
  EXPECT_FALSE(Eval(DegreeRange(5, 15, 0, 0, 0, 16), m).hit);  // its current value
  // As a crossing: it jumped into the degree that begins at the limit.
  EXPECT_TRUE(Eval(DegreeRange(100, 100, 1, 0, 0, 16), m).hit);
  EXPECT_FALSE(Eval(DegreeRange(99, 99, 1, 0, 0, 16), m).hit);
  // Without a jump there is no crossing.
  m = Moments::Same(Snap({{16, 100.4}}), EventChart{});
  EXPECT_FALSE(Eval(DegreeRange(100, 100, 1, 0, 0, 16), m).hit);
  EXPECT_TRUE(Eval(DegreeRange(100, 101, 0, 0, 0, 16), m).hit);
}

TEST(DegreeRangeKind4, ChartsMoveOnlyWithTheirOwnMoments) {
  // A chart body reads the previous, current and next chart.
  Moments m = Moments::Same(Snap({}), Chart({{0, 99.5}}));
  m.charts[2] = Chart({{0, 100.5}}, 0.5 + kDay);
  m.chart_step_days = 1;
  TEventParams p = DegreeRange(100, 100);
  p.DegreeRange.FromTransit = 0;
  EXPECT_TRUE(Eval(p, m).hit);
}

// ---- Kind 10.

TEventParams Figure(int figure, Set256 bodies, double orb, int body = 0) {
  TEventParams p;
  p.Kind = 10;
  p.FigureTemplate.FromTransit = 1;
  p.FigureTemplate.Body = static_cast<std::uint8_t>(body);
  p.FigureTemplate.SetSource = 1;
  p.FigureTemplate.BodySet = bodies;
  p.FigureTemplate.Template = static_cast<std::uint8_t>(figure);
  p.FigureTemplate.Orb = orb;
  p.FigureTemplate.Quantity = 0;
  return p;
}

TEST(FigureTemplateKind10, Table) {
  struct Case {
    const char* name;
    int figure;
    Positions lons;  // body 0 lays the figure
    double orb;
    bool hit;
    double strength;  // < 0: only checked to lie in (0, 1)
  } cases[] = {
      {"grand-trine-exact", 1, {{0, 10}, {2, 130}, {3, 250}}, 3, true, 1.0},
      {"grand-trine-loose", 1, {{0, 10}, {2, 132}, {3, 250}}, 3, true, -1},
      {"grand-trine-out-of-orb", 1, {{0, 10}, {2, 134}, {3, 250}}, 3, false, 0},
      {"grand-trine-point-missing", 1, {{0, 10}, {2, 130}}, 3, false, 0},
      // The members may stand in the set in any order.
      {"grand-trine-any-order", 1, {{0, 10}, {2, 250}, {3, 130}}, 3, true, 1.0},
      // Mystic rectangle is not symmetric: the mirrored figure counts too.
      {"mystic-rectangle", 3, {{0, 0}, {2, 60}, {3, 180}, {4, 240}}, 2, true, 1.0},
      {"mystic-rectangle-mirrored", 3, {{0, 0}, {2, 300}, {3, 180}, {4, 120}}, 2, true, 1.0},
      // T square from the apex: 0, 90 and 270.
      {"t-square", 5, {{0, 45}, {2, 135}, {3, 315}}, 4, true, 1.0},
      // Chained steps: 1 degree off at each step stays within an orb of
      // 1.5, though the third point is 2 degrees from its place.
      {"grand-square-chained", 2, {{0, 0}, {2, 91}, {3, 182}, {4, 271}}, 1.5, true, -1},
      {"grand-square-drift-closes-wrong", 2, {{0, 0}, {2, 91}, {3, 182}, {4, 273}}, 1.5, false, 0},
      {"one-body-two-points", 1, {{0, 0}, {2, 120}}, 150, false, 0},
      {"zero-orb", 1, {{0, 10}, {2, 130}, {3, 250}}, 0, false, 0},
  };
  for (const Case& c : cases) {
    Moments m = Moments::Same(Snap(c.lons), EventChart{});
    const Outcome o = Eval(Figure(c.figure, SetOf({2, 3, 4, 5}), c.orb), m);
    EXPECT_EQ(o.hit, c.hit) << c.name;
    if (c.strength >= 0) {
      EXPECT_NEAR(o.strength, c.strength, 1e-9) << c.name;
    } else {
      EXPECT_GT(o.strength, 0) << c.name;
      EXPECT_LT(o.strength, 1) << c.name;
    }
  }
}

TEST(FigureTemplateKind10, BestFillingCountsAndTemplatesAreTheTable) {
  // Two candidates for the 120 point: the exact one gives the value.
  const double pos[] = {123, 120.2, 240};
  const double v = FigureValue(FigureTemplates[1], 0, pos, 3, 5);
  EXPECT_GT(v, 0.99);
  EXPECT_STREQ(FigureTemplates[6].ShortName, "Finger of God 150-150-6");
  EXPECT_EQ(FigureTemplates[10].FurtherPoints, 5);
  EXPECT_EQ(FigureTemplates[8].Symmetric, 0);
  EXPECT_EQ(FigureTemplates[9].Offsets[3], 288);
}

// Every template laid exactly by the angles its name gives, from an origin at 10 degrees:
// value 1 (an offset a degree off would grade it below 1 within the orb of 2).
TEST(FigureTemplateKind10, EachTemplateExactByItsNamedAngles) {
  struct Case {
    int figure;
    std::vector<double> further;  // degrees from the origin
  };
  const Case cases[] = {
      {1, {120, 240}},          {2, {90, 180, 270}},
      {3, {60, 180, 240}},      {4, {120, 180, 240}},
      {5, {90, 270}},           {6, {150, 210}},
      {7, {60, 300}},           {8, {60, 240}},
      {9, {72, 144, 216, 288}}, {10, {60, 120, 180, 240, 300}},
  };
  for (const Case& c : cases) {
    std::vector<double> pos;
    for (double d : c.further) pos.push_back(10 + d);
    EXPECT_NEAR(FigureValue(FigureTemplates[c.figure], 10, pos.data(), static_cast<int>(pos.size()), 2), 1.0,
                1e-12)
        << FigureTemplates[c.figure].DisplayName;
    pos.pop_back();  // a point short
    EXPECT_EQ(FigureValue(FigureTemplates[c.figure], 10, pos.data(), static_cast<int>(pos.size()), 2), 0)
        << FigureTemplates[c.figure].DisplayName;
  }
}

// ---- Kinds 17, 19, 20.

TEventParams Pair(int kind, int a, int b, int from_transit = 1) {
  TEventParams p;
  p.Kind = static_cast<std::uint8_t>(kind);
  if (kind == 20)
    p.HouseReception = {static_cast<std::uint8_t>(from_transit), static_cast<std::uint8_t>(a),
                        static_cast<std::uint8_t>(b)};
  else
    p.BodyPair = {static_cast<std::uint8_t>(from_transit), static_cast<std::uint8_t>(a),
                  static_cast<std::uint8_t>(b)};
  return p;
}

TEST(PairKinds, NextBodyAheadReceptions) {
  struct Case {
    const char* name;
    TEventParams p;
    Positions lons;
    bool hit;
  } cases[] = {
      {"17-across-0", Pair(17, 0, 2), {{0, 350}, {2, 355}, {3, 5}}, true},
      {"17-across-0-not-the-far-one", Pair(17, 0, 3), {{0, 350}, {2, 355}, {3, 5}}, false},
      {"17-behind-not-ahead", Pair(17, 0, 2), {{0, 10}, {2, 5}, {3, 100}}, false},
      {"17-tie-lower-number", Pair(17, 0, 2), {{0, 10}, {2, 20}, {3, 20}}, true},
      {"17-tie-higher-loses", Pair(17, 0, 3), {{0, 10}, {2, 20}, {3, 20}}, false},
      {"17-only-bodies-0-9", Pair(17, 0, 10), {{0, 10}, {10, 11}, {2, 20}}, false},
      {"17-none-ahead", Pair(17, 0, 2), {{0, 10}, {2, 300}}, false},
      // Sun in Aries (Mars's sign), Mars in Leo (the Sun's).
      {"19-mutual", Pair(19, 0, 4), {{0, 10}, {4, 130}}, true},
      {"19-one-way", Pair(19, 0, 4), {{0, 10}, {4, 100}}, false},
      {"19-missing", Pair(19, 0, 5), {{0, 10}}, false},
  };
  for (const Case& c : cases) {
    Moments m = Moments::Same(Snap(c.lons), EventChart{});
    EXPECT_EQ(Eval(c.p, m).hit, c.hit) << c.name;
  }

  // Houses = signs: house 1 Aries (Mars), house 5 Leo (the Sun).
  Moments m = Moments::Same(SnapWithCusps({{4, 130}, {0, 10}}, kSignCusps), EventChart{});
  EXPECT_TRUE(Eval(Pair(20, 1, 5), m).hit);
  m = Moments::Same(SnapWithCusps({{4, 130}, {0, 40}}, kSignCusps), EventChart{});
  EXPECT_FALSE(Eval(Pair(20, 1, 5), m).hit);
  EXPECT_FALSE(Eval(Pair(20, 0, 5), m).hit);
  // The chart's cusps and bodies.
  m = Moments::Same(Snap({}), ChartWithCusps({{4, 130}, {0, 10}}, kSignCusps));
  EXPECT_TRUE(Eval(Pair(20, 1, 5, 0), m).hit);
}

// ---- Kind 18.

TEST(CuspSignsKind18, InterceptedSigns) {
  // House 2 runs from 20 (Aries) to 70 (Gemini): Taurus is intercepted.
  const double cusps[12] = {0, 20, 70, 90, 120, 150, 180, 200, 250, 270, 300, 330};
  struct Case {
    const char* name;
    int mode;
    Set256 houses;
    double body;
    bool hit;
  } cases[] = {
      {"body-in-intercepted-taurus", 0, {}, 45, true},  {"body-in-aries-part", 0, {}, 25, false},
      {"body-on-cusp-sign", 0, {}, 65, false},          {"house-2-holds-one", 1, SetOf({2}), 0, true},
      {"house-1-does-not", 1, SetOf({1, 3}), 0, false}, {"house-8-holds-scorpio", 1, SetOf({8}), 0, true},
      {"unknown-mode", 2, SetOf({2}), 45, false},
  };
  for (const Case& c : cases) {
    Moments m = Moments::Same(SnapWithCusps({{3, c.body}}, cusps), EventChart{});
    TEventParams p;
    p.Kind = 18;
    p.CuspSign = {static_cast<std::uint8_t>(c.mode), c.houses, 1, 3, 1};
    EXPECT_EQ(Eval(p, m).hit, c.hit) << c.name;
  }
  // A missing cusp makes both modes false.
  TPositionSnapshot s = SnapWithCusps({{3, 45}}, cusps);
  s.SnapLon[25] = DoubleToReal48(1e10);
  TEventParams p;
  p.Kind = 18;
  p.CuspSign = {1, SetOf({2}), 1, 3, 1};
  EXPECT_FALSE(Eval(p, Moments::Same(s, EventChart{})).hit);
}

// ---- Kind 21.

TEST(DispositorKind21, SubModes) {
  // Houses = signs. House 1 (Aries) is ruled by Mars, house 5 (Leo) by the
  // Sun. Mars stands at 100 (Cancer, its fall, house 4), moving backward; the
  // Sun at 10 (Aries, its exaltation), a trine to Mars's 130 would be needed.
  auto dispositor = [](int sub, int house = 1) {
    TEventParams p;
    p.Kind = 21;
    auto& k = p.Dispositor;
    k.FromTransit = 1;
    k.CuspSource = 1;
    k.House = static_cast<std::uint8_t>(house);
    k.SubMode = static_cast<std::uint8_t>(sub);
    k.House2 = 5;
    k.Orb = 3;
    return p;
  };
  struct Case {
    const char* name;
    TEventParams p;
    bool hit;
  } cases[16];
  int n = 0;
  auto add = [&](const char* name, TEventParams p, bool hit) { cases[n++] = {name, p, hit}; };
  TEventParams p = dispositor(0);
  p.Dispositor.SignSet = SetOf({4});
  add("0-ruler-in-cancer", p, true);
  p.Dispositor.SignSet = SetOf({5});
  add("0-ruler-not-in-leo", p, false);
  p = dispositor(1);
  p.Dispositor.HouseSet = SetOf({4, 9});
  add("1-ruler-in-house-4", p, true);
  p = dispositor(2);
  p.Dispositor.Direction = 1;
  add("2-backward", p, true);
  p.Dispositor.Direction = 0;
  add("2-not-forward", p, false);
  p = dispositor(2, 5);  // the Sun is not among bodies 2..9
  p.Dispositor.Direction = 0;
  add("2-sun-not-counted", p, false);
  p = dispositor(3);
  p.Dispositor.AspectSet = SetOf({3});  // square: Mars 100, Sun 10
  add("3-square-mars-sun", p, true);
  p.Dispositor.AspectSet = SetOf({4});
  add("3-no-trine", p, false);
  p = dispositor(4);
  p.Dispositor.DignityValue = 3;  // fall
  add("4-mars-in-fall", p, true);
  p.Dispositor.DignityValue = 0;
  add("4-not-ruler", p, false);
  p = dispositor(4, 5);
  p.Dispositor.DignityValue = 1;  // the Sun exalted in Aries
  add("4-sun-exalted", p, true);
  p = dispositor(5);
  p.Dispositor.DignityValue = 3;  // houses = signs, so the same
  add("5-by-house", p, true);
  p = dispositor(6);
  add("6-no-intercepted-sign", p, false);
  p = dispositor(7);
  add("unknown-sub-mode", p, false);

  Moments m = Moments::Snaps(Snap({}), SnapWithCusps({{4, 100}, {0, 10}}, kSignCusps),
                             SnapWithCusps({{4, 99.5}, {0, 11}}, kSignCusps, 1.0 + kDay));
  for (int i = 0; i < n; ++i) EXPECT_EQ(Eval(cases[i].p, m).hit, cases[i].hit) << cases[i].name;

  const Outcome o = Eval(cases[2].p, m);
  EXPECT_EQ(o.out.Dispositor.HouseSet, SetOf({4}));
}

// ---- Kind 23.

TEventParams Cluster(Set256 bodies, int min_count, double width, double centre, int harmonic = 1) {
  TEventParams p;
  p.Kind = 23;
  p.Cluster = {
      1, static_cast<std::uint8_t>(harmonic), bodies, static_cast<std::uint8_t>(min_count), width, centre, 0};
  return p;
}

TEST(ClusterKind23, Table) {
  const Positions four = {{0, 10}, {2, 11}, {3, 12}, {4, 200}};
  const Set256 set = SetOf({0, 2, 3, 4});
  struct Case {
    const char* name;
    TEventParams p;
    bool hit;
  } cases[] = {
      {"scan-three-near-11", Cluster(set, 3, 4, 1e10), true},
      {"scan-four-not", Cluster(set, 4, 4, 1e10), false},
      {"scan-too-narrow", Cluster(set, 3, 1.9, 1e10), false},
      {"scan-just-wide-enough", Cluster(set, 3, 2.0, 1e10), true},
      {"centre-11", Cluster(set, 3, 4, 11), true},
      {"centre-13", Cluster(set, 3, 4, 13), false},
      {"centre-over-0", Cluster(set, 1, 30, 355), true},
      {"members-outside-set", Cluster(SetOf({0, 4}), 2, 4, 1e10), false},
      // Harmonic 2 folds 200 onto 40: with 10, 11 and 12 at 20, 22, 24.
      {"harmonic-2", Cluster(set, 3, 4.5, 1e10, 2), true},
      {"negative-width", Cluster(set, 1, -1, 1e10), false},
  };
  Moments m = Moments::Same(Snap(four), EventChart{});
  for (const Case& c : cases) EXPECT_EQ(Eval(c.p, m).hit, c.hit) << c.name;
}

TEST(ClusterKind23, ScanMatchesTestingEveryCentre) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> lon(0, 360), width(0, 20);
  std::uniform_int_distribution<int> count(1, 8), quarter(0, 3);
  for (int trial = 0; trial < 2000; ++trial) {
    const int n = count(rng);
    std::vector<double> pos(n);
    // Some positions on the scan's grid and at grid distances, to meet the edges.
    for (double& p : pos) p = quarter(rng) == 0 ? std::round(lon(rng) * 10) / 10 : lon(rng);
    if (n > 1 && trial % 3 == 0) pos[1] = std::fmod(pos[0] + 359.8, 360);
    const double half = trial % 5 == 0 ? std::round(width(rng)) / 2 : width(rng) / 2;
    const int min_count = 1 + trial % n;
    bool naive = false;
    for (int i = 0; i < 3600 && !naive; ++i) {
      int k = 0;
      for (double p : pos) {
        if (std::fabs(SignedDiff(p, i / 10.0)) <= half) ++k;
      }
      naive = k >= min_count;
    }
    EXPECT_EQ(ClusterAnywhere(pos.data(), n, min_count, half), naive) << trial;
  }
}

// ---- Kind 24.

TEST(DignityKind24, BySignAndByHouse) {
  auto dignity = [](int method, int value, int body) {
    TEventParams p;
    p.Kind = 24;
    p.Dignity = {1, static_cast<std::uint8_t>(method), static_cast<std::uint8_t>(value),
                 static_cast<std::uint8_t>(body)};
    return p;
  };
  // The Sun at 10 Aries: exalted; at 130 (Leo) it rules. With houses from
  // 90, 10 Aries lies in house 10 (Capricorn's row: the Sun has none there).
  const double cusps[12] = {90, 120, 150, 180, 210, 240, 270, 300, 330, 0, 30, 60};
  Moments m = Moments::Same(SnapWithCusps({{0, 10}, {4, 130}}, cusps), EventChart{});
  EXPECT_TRUE(Eval(dignity(0, 1, 0), m).hit);
  EXPECT_FALSE(Eval(dignity(0, 0, 0), m).hit);
  EXPECT_TRUE(Eval(dignity(1, 255, 0), m).hit);  // 255: no dignity
  EXPECT_FALSE(Eval(dignity(0, 255, 0), m).hit);
  // Mars in Leo, house 2 (Taurus's row: detriment 2 and fall 3 -> 3).
  EXPECT_TRUE(Eval(dignity(1, 3, 4), m).hit);
  EXPECT_FALSE(Eval(dignity(2, 0, 0), m).hit);
  EXPECT_FALSE(Eval(dignity(0, 1, 5), m).hit);  // no position
}

// ---- Kind 25.

TEventParams MoonNext(Set256 bodies, Set256 types) {
  TEventParams p;
  p.Kind = 25;
  p.MoonNextAspect.FromTransit = 1;
  p.MoonNextAspect.BodySet = bodies;
  p.MoonNextAspect.AspectSet = types;
  return p;
}

TEST(MoonNextAspectKind25, FirstExactAspectBeforeTheSignEnds) {
  // The Moon 10 -> 22 per step leaves Aries after 1.67 steps. The Sun at 80
  // (still) is sextile when the Moon reaches 20 (0.83 steps); Mars at 105
  // square when it reaches 15 (0.42 steps); Venus at 230 moves 1 per step and
  // all its aspects (the opposition first, after 3.6 steps) fall past the sign.
  const Moments m = Moments::Snaps(Snap({}), Snap({{1, 10}, {0, 80}, {4, 105}, {3, 230}}),
                                   Snap({{1, 22}, {0, 80}, {4, 105}, {3, 231}}, 1.0 + kDay));
  struct Case {
    const char* name;
    Set256 bodies, types;
    bool hit;
    int body, type;
  } cases[] = {
      {"square-to-mars-first", SetOf({0, 3, 4}), SetOf({1, 2, 3, 4, 5}), true, 4, 3},
      {"sun-when-mars-not-asked", SetOf({0, 3}), SetOf({1, 2, 3, 4, 5}), true, 0, 2},
      {"sun-when-square-not-asked", SetOf({0, 4}), SetOf({2}), true, 0, 2},
      {"no-trine-in-sign", SetOf({0, 3, 4}), SetOf({4}), false, 0, 0},
      {"opposition-after-the-sign", SetOf({3}), SetOf({5}), false, 0, 0},
      {"moon-not-counted", SetOf({1}), SetOf({1}), false, 0, 0},
  };
  for (const Case& c : cases) {
    const Outcome o = Eval(MoonNext(c.bodies, c.types), m);
    EXPECT_EQ(o.hit, c.hit) << c.name;
    if (c.hit) {
      EXPECT_EQ(o.out.MoonNextAspect.BodySet, SetOf({c.body})) << c.name;
      EXPECT_EQ(o.out.MoonNextAspect.FurtherSet, SetOf({c.type})) << c.name;
    }
  }
  // A Moon that does not move has no next aspect.
  EXPECT_FALSE(Eval(MoonNext(SetOf({0, 4}), SetOf({2, 3})),
                    Moments::Same(Snap({{1, 10}, {0, 80}, {4, 105}}), EventChart{}))
                   .hit);
  // Its condition block: the Moon must be in Taurus.
  TEventParams p = MoonNext(SetOf({0, 4}), SetOf({2, 3}));
  p.MoonNextAspect.Condition.SignSet = SetOf({2});
  EXPECT_FALSE(Eval(p, m).hit);
  p.MoonNextAspect.Condition.SignSet = SetOf({1});
  EXPECT_TRUE(Eval(p, m).hit);
}

// ---- Kind 27.

TEST(TwelfthDistanceKind27, SignsHousesAndSiderealSigns) {
  auto distance = [](int mode, int count, int cusp_source = 1) {
    TEventParams p;
    p.Kind = 27;
    auto& k = p.TwelfthDistance;
    k.FromTransitA = 1;
    k.BodyA = 0;
    k.FromTransitB = 0;
    k.BodyB = 4;
    k.CountMode = static_cast<std::uint8_t>(mode);
    k.CuspSource = static_cast<std::uint8_t>(cusp_source);
    k.Count = static_cast<std::uint8_t>(count);
    return p;
  };
  // A (snapshot Sun) at 100 (Cancer), B (chart Mars) at 10 (Aries): 3 signs.
  // Houses from 95: A in house 1, B in house 10: (1 - 10 + 60) mod 12 = 3.
  const double cusps[12] = {95, 125, 155, 185, 215, 245, 275, 305, 335, 5, 35, 65};
  Moments m = Moments::Same(SnapWithCusps({{0, 100}}, cusps), Chart({{4, 10}}));
  EXPECT_TRUE(Eval(distance(0, 3), m).hit);
  EXPECT_FALSE(Eval(distance(0, 9), m).hit);
  EXPECT_TRUE(Eval(distance(1, 3), m).hit);
  EXPECT_FALSE(Eval(distance(1, 3, 0), m).hit);  // the chart has no cusps
  // B behind A the other way round: 9.
  TEventParams back = distance(0, 9);
  std::swap(back.TwelfthDistance.BodyA, back.TwelfthDistance.BodyB);
  std::swap(back.TwelfthDistance.FromTransitA, back.TwelfthDistance.FromTransitB);
  EXPECT_TRUE(Eval(back, m).hit);

  // Sidereal signs at each source's own time: A just past a sidereal sign
  // start, B just before it; tropically both in one sign.
  const double ta = 1.0, tb = 0.5;
  const double ay_a = AyanamsaDeg(ta, 1), ay_b = AyanamsaDeg(tb, 1);
  m = Moments::Same(Snap({{0, 30 + ay_a + 0.5}}, ta), Chart({{4, 30 + ay_b - 0.5}}, tb));
  m.sample_time = ta;
  m.chart_time = tb;
  ASSERT_EQ(static_cast<int>((30 + ay_a + 0.5) / 30), static_cast<int>((30 + ay_b - 0.5) / 30));
  EXPECT_TRUE(Eval(distance(2, 1), m).hit);
  EXPECT_TRUE(Eval(distance(0, 0), m).hit);

  // The condition blocks are tested here: A must be in Leo.
  TEventParams p = distance(0, 0);
  p.TwelfthDistance.ConditionA.SignSet = SetOf({5});
  EXPECT_FALSE(Eval(p, m).hit);
  p.TwelfthDistance.ConditionA.SignSet = SetOf({2});
  EXPECT_TRUE(Eval(p, m).hit);
}

TEST(PositionKinds, SentinelBodyIsFalseForEveryKind) {
  // Body 5 has no value; every kind asked about it is false.
  Moments m = Moments::Same(SnapWithCusps({{0, 10}, {1, 10}}, kSignCusps),
                            ChartWithCusps({{0, 10}}, kSignCusps));
  std::vector<TEventParams> ps;
  ps.push_back(SignHouse(0, {}, {}, 0, 5));
  ps.push_back(DegreeRange(0, 360, 0, 0, 0, 5));
  ps.push_back(Figure(1, SetOf({0, 1}), 10, 5));
  ps.push_back(Pair(17, 5, 0));
  ps.push_back(Pair(19, 0, 5));
  TEventParams p;
  p.Kind = 18;
  p.CuspSign = {0, {}, 1, 5, 1};
  ps.push_back(p);
  p = {};
  p.Kind = 24;
  p.Dignity = {1, 0, 255, 5};
  ps.push_back(p);
  p = {};
  p.Kind = 27;
  p.TwelfthDistance.FromTransitA = 1;
  p.TwelfthDistance.BodyA = 5;
  ps.push_back(p);
  for (const TEventParams& q : ps) EXPECT_FALSE(Eval(q, m).hit) << int(q.Kind);
}

}  // namespace
}  // namespace zora

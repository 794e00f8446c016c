#include <gtest/gtest.h>

#include <cmath>

#include "event_fixture.h"
#include "events/aspect_events.h"
#include "events/evaluate_event.h"

namespace zora {
namespace {

using test::AspectEvent;
using test::Chart;
using test::Eval;
using test::Moments;
using test::Snap;

// Kind 2 in state mode, A (body 0) and B (body 1) from the snapshots.
struct StateCase {
  const char* name;
  int type;
  double orb;
  double a_prev, b_prev, a_cur, b_cur;
  int apply_filter;
  int side_filter;
  int harmonic;
  bool hit;
  double strength;
  int apply_out;
};

TEST(AspectKind2, StateTable) {
  const double sq = (std::cos(M_PI * 2 / 8) + 1) / 2;  // 0.8536
  const StateCase cases[] = {
      // The exact aspect fell between the moments: found at 5 degrees, full
      // strength although 4 > 3.
      {"passed-through", 1, 3, 100, 96, 100, 104, 0, 0, 1, true, 1.0, 0},
      // 4 ahead at both moments: found at 5, rejected at 3.
      {"outside-orb", 1, 3, 100, 104, 100, 104, 0, 0, 1, false, 0, 0},
      {"square", 3, 8, 0, 88, 0, 88, 0, 0, 1, true, sq, 0},
      {"square-applying", 3, 8, 0, 86, 0, 88, 1, 0, 1, true, sq, 1},
      {"square-separating-rejected", 3, 8, 0, 89, 0, 88, 1, 0, 1, false, 0, 0},
      // Equal moments: separating, never applying.
      {"equal-moments-applying-only", 3, 8, 0, 88, 0, 88, 1, 0, 1, false, 0, 0},
      {"equal-moments-separating", 3, 8, 0, 88, 0, 88, 2, 0, 1, true, sq, 2},
      // Antiscion: 180 - 170 = 10 is on A.
      {"antiscion", 19, 1, 10, 170, 10, 170, 0, 0, 1, true, 1.0, 0},
      // Harmonic 2: 100 and 280 become 200 and 200.
      {"harmonic-2", 1, 2, 100, 280, 100, 280, 0, 0, 2, true, 1.0, 0},
      {"harmonic-1-opposite", 1, 2, 100, 280, 100, 280, 0, 0, 1, false, 0, 0},
      // Side filter, before the harmonic: B behind A (1) or ahead (2).
      {"side-behind-ok", 1, 6, 100, 98, 100, 98, 0, 1, 1, true, 0, 0},
      {"side-ahead-rejected", 1, 6, 100, 98, 100, 98, 0, 2, 1, false, 0, 0},
      // Parallels are never found by the aspect search of kind 2.
      {"parallel", 22, 6, 100, 100, 100, 100, 0, 0, 1, false, 0, 0},
      {"type-out-of-range", 30, 6, 100, 100, 100, 100, 0, 0, 1, false, 0, 0},
  };
  for (const StateCase& c : cases) {
    Moments m = Moments::Snaps(Snap({{0, c.a_prev}, {1, c.b_prev}}), Snap({{0, c.a_cur}, {1, c.b_cur}}),
                               Snap({{0, c.a_cur}, {1, c.b_cur}}));
    TEventParams p = AspectEvent(c.type, c.orb);
    p.Aspect.ApplyFilter = static_cast<std::uint8_t>(c.apply_filter);
    p.Aspect.SideFilter = static_cast<std::uint8_t>(c.side_filter);
    p.Aspect.Harmonic = c.harmonic;
    test::Outcome o = Eval(p, m);
    EXPECT_EQ(o.hit, c.hit) << c.name;
    if (!o.hit || !c.hit) continue;
    if (c.strength > 0) {
      EXPECT_NEAR(o.strength, c.strength, 1e-9) << c.name;
    }
    EXPECT_EQ(o.out.Aspect.AspectType, c.type) << c.name;
    EXPECT_EQ(o.out.Aspect.ApplyFilter, c.apply_out) << c.name;
  }
}

TEST(AspectKind2, MeasureIsTheSignedOrbAtTheCurrentMoment) {
  Moments m = Moments::Same(Snap({{0, 0}, {1, 92}}), Chart({}));
  test::Outcome o = Eval(AspectEvent(3, 8), m);
  ASSERT_TRUE(o.hit);
  EXPECT_DOUBLE_EQ(o.measure, -2);
  EXPECT_NEAR(o.strength, (std::cos(M_PI * 2 / 8) + 1) / 2, 1e-12);
}

TEST(AspectKind2, QuantitiesFromSnapshotsAndCharts) {
  // Declination (5) computed from the snapshot: two bodies at the same
  // longitude and latitude have equal declinations.
  TPositionSnapshot s = Snap({{0, 40}, {1, 40}}, 1.0, {{0, 0}, {1, 0}});
  EventChart natal = Chart({{0, 200}});
  natal.Decl[0] = -3;
  Moments m = Moments::Same(s, natal);
  TEventParams p = AspectEvent(1, 1);
  p.Aspect.Quantity = 5;
  EXPECT_TRUE(Eval(p, m).hit);
  // Chart declination of the natal Sun against the snapshot's Moon: the
  // snapshot Moon at 40 degrees has a declination of about +15.
  p.Aspect.FromTransitB = 0;
  p.Aspect.BodyB = 0;
  EXPECT_FALSE(Eval(p, m).hit);
  p.Aspect.Orb = 20;
  EXPECT_TRUE(Eval(p, m).hit);
  // Unknown quantity codes read nothing.
  p.Aspect.Quantity = 9;
  EXPECT_FALSE(Eval(p, m).hit);
}

TEST(AspectKind2, ChartBodyIsHeldWhenTheOtherComesFromTheSnapshots) {
  // The natal body moves through the chart moments, but against a transit
  // body only the current chart counts.
  Moments m = Moments::Snaps(Snap({{0, 100}}), Snap({{0, 100}}), Snap({{0, 100}}));
  m.charts[0] = Chart({{5, 96}});
  m.charts[1] = Chart({{5, 104}});
  m.charts[2] = Chart({{5, 104}});
  TEventParams p = AspectEvent(1, 3, 0, 0, 5, 1, 0);
  EXPECT_FALSE(Eval(p, m).hit);  // held: 4 degrees at both moments
  m.chart_motion = true;
  test::Outcome o = Eval(p, m);  // moved: the exact aspect passed
  EXPECT_TRUE(o.hit);
  EXPECT_DOUBLE_EQ(o.strength, 1.0);
}

TEST(AspectKind2, CrossingWithTime) {
  // B moves from 2 degrees behind A to 2 degrees ahead over one step.
  Moments m = Moments::Snaps(Snap({{0, 100}, {1, 98}}), Snap({{0, 100}, {1, 98}}),
                             Snap({{0, 100}, {1, 102}}));
  m.want_time = true;
  m.step_days = 2.0;
  test::Outcome o = Eval(AspectEvent(1, 1, 1), m);
  ASSERT_TRUE(o.hit);
  EXPECT_DOUBLE_EQ(o.strength, 1.0);
  EXPECT_EQ(o.out.Aspect.AspectType, 1);
  EXPECT_NEAR(o.out.EventTime, m.sample_time + 1.0 * 2.737850787e-05, 1e-15);
  // Without WantTime the record's time is left as given.
  m.want_time = false;
  EXPECT_EQ(Eval(AspectEvent(1, 1, 1), m).out.EventTime, 0);
}

TEST(AspectKind2, CrossingOfTwoChartBodiesTimedByTheCharts) {
  // Both bodies from the charts: the chart moments and the chart step time
  // the crossing; the snapshots take no part.
  TPositionSnapshot none;
  Moments m = Moments::Snaps(none, none, none);
  m.charts[1] = Chart({{0, 100}, {1, 99}});
  m.charts[2] = Chart({{0, 100}, {1, 103}});
  m.want_time = true;
  m.chart_time = 0.25;
  m.chart_step_days = 4.0;
  test::Outcome o = Eval(AspectEvent(1, 1, 1, 0, 1, 0, 0), m);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.out.EventTime, 0.25 + 1.0 * 2.737850787e-05, 1e-15);
  // The same bodies held at the current chart never cross.
  m.charts[2] = m.charts[1];
  EXPECT_FALSE(Eval(AspectEvent(1, 1, 1, 0, 1, 0, 0), m).hit);
}

TEST(AspectKind2, CrossingRejectedWhenTheBodiesPassEachOther) {
  // The square's orb changes sign only because B jumped to A's other side.
  Moments m = Moments::Snaps(Snap({{0, 0}, {1, 268}}), Snap({{0, 0}, {1, 268}}), Snap({{0, 0}, {1, 92}}));
  EXPECT_FALSE(Eval(AspectEvent(3, 1, 1), m).hit);
  // A real square crossing.
  m = Moments::Snaps(Snap({{0, 0}, {1, 88}}), Snap({{0, 0}, {1, 88}}), Snap({{0, 0}, {1, 91}}));
  EXPECT_TRUE(Eval(AspectEvent(3, 1, 1), m).hit);
  // Harmonic 2 detects with 120 degrees.
  m = Moments::Snaps(Snap({{0, 0}, {1, 0}}), Snap({{0, 0}, {1, 170}}), Snap({{0, 0}, {1, 185}}));
  TEventParams p = AspectEvent(1, 1, 1);
  EXPECT_FALSE(Eval(p, m).hit);  // 20 degrees off at harmonic 1
  p.Aspect.Harmonic = 2;
  EXPECT_TRUE(Eval(p, m).hit);  // 340 -> 10: crosses 0
}

TEST(AspectKind2, SphericalConjunctionAndOpposition) {
  // Longitude with latitude: B passes A 1 degree north of it.
  Moments m = Moments::Snaps(Snap({{0, 100}, {1, 97}}, 1, {{0, 0}, {1, 1}}),
                             Snap({{0, 100}, {1, 97}}, 1, {{0, 0}, {1, 1}}),
                             Snap({{0, 100}, {1, 103}}, 1, {{0, 0}, {1, 1}}));
  TEventParams p = AspectEvent(1, 2);
  p.Aspect.Quantity = 3;
  test::Outcome o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.measure, 1.0, 0.01);
  EXPECT_NEAR(o.strength, (std::cos(M_PI * o.measure / 2) + 1) / 2, 1e-9);
  EXPECT_EQ(o.out.Aspect.ApplyFilter, 0);
  p.Aspect.Orb = 0.9;
  EXPECT_FALSE(Eval(p, m).hit);
  // Other types with quantity 3 find nothing; crossing mode never hits.
  p.Aspect.Orb = 2;
  p.Aspect.AspectType = 3;
  EXPECT_FALSE(Eval(p, m).hit);
  p.Aspect.AspectType = 1;
  p.Mode = 1;
  EXPECT_FALSE(Eval(p, m).hit);
  // Opposition.
  m = Moments::Snaps(Snap({{0, 100}, {1, 277}}, 1, {{0, 0}, {1, 0.5}}),
                     Snap({{0, 100}, {1, 277}}, 1, {{0, 0}, {1, 0.5}}),
                     Snap({{0, 100}, {1, 283}}, 1, {{0, 0}, {1, 0.5}}));
  p = AspectEvent(5, 1);
  p.Aspect.Quantity = 3;
  o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.measure, 0.5, 0.01);
}

TEST(AspectKind3, MidpointAndSelfConjunction) {
  // Midpoint of 10 and 50 is 30; C = 32 is 2 degrees past it.
  TPositionSnapshot s = Snap({{0, 10}, {1, 50}, {2, 32}});
  Moments m = Moments::Same(s, Chart({}));
  TEventParams p;
  p.Kind = 3;
  p.Midpoint = {1, 0, 1, 1, 1, 2, 3.0, 0, 1};
  test::Outcome o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_DOUBLE_EQ(o.measure, -2);
  EXPECT_EQ(o.out.Midpoint.AspectType, 1);
  // No five-degree rule: the orb itself detects.
  p.Midpoint.Orb = 1.5;
  EXPECT_FALSE(Eval(p, m).hit);
  // The nearer midpoint: of 350 and 30 it is 10, not 190.
  m = Moments::Same(Snap({{0, 350}, {1, 30}, {2, 10}}), Chart({}));
  p.Midpoint.Orb = 1;
  EXPECT_TRUE(Eval(p, m).hit);
  // Harmonic 2 applies to the midpoint: 10 -> 20, C 190 -> 20.
  m = Moments::Same(Snap({{0, 350}, {1, 30}, {2, 190}}), Chart({}));
  p.Midpoint.Harmonic = 2;
  EXPECT_TRUE(Eval(p, m).hit);
  // C equal to A from the same source: its conjunction with a midpoint of
  // itself is no event.
  m = Moments::Same(Snap({{0, 10}, {1, 12}}), Chart({}));
  p.Midpoint = {1, 0, 1, 1, 1, 0, 3.0, 0, 1};
  EXPECT_FALSE(Eval(p, m).hit);
  p.Midpoint.FromTransitC = 0;  // C from the chart now
  m.charts[1] = Chart({{0, 11}});
  EXPECT_TRUE(Eval(p, m).hit);
}

TEST(AspectKind16, FormulaPoint) {
  // Point = 10 + Sun - Moon/2 = 10 + 100 - 40 = 70, square to body 2 at 160.
  Moments m = Moments::Same(Snap({{0, 100}, {1, 80}, {2, 160}}), Chart({{4, 161}}));
  TEventParams p;
  p.Kind = 16;
  p.FormulaPoint = {{0, 1, 9, 9}, {0, 4, 2, 2}, 10.0, 3, 2, 2, 2.0, 1, 0};
  test::Outcome o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_EQ(o.out.FormulaPoint.AspectType, 3);
  EXPECT_DOUBLE_EQ(o.strength, 1.0);
  // B from the chart (source 0): 161 is one degree off.
  p.FormulaPoint.BodyB = 4;
  p.FormulaPoint.Source = 0;
  o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.measure, -1, 1e-9);
  p.FormulaPoint.Source = 7;
  EXPECT_FALSE(Eval(p, m).hit);
}

TEST(AspectKind11And12, SideAndEnclosure) {
  Moments m = Moments::Snaps(Snap({{0, 100}, {1, 105}, {2, 110}, {3, 101}}),
                             Snap({{0, 100}, {1, 104}, {2, 110}, {3, 101}}),
                             Snap({{0, 100}, {1, 104}, {2, 110}, {3, 101}}));
  TEventParams p;
  p.Kind = 11;
  p.ConjunctionSide = {1, 0, 1, 1, 1, 5.0};  // B ahead of A, within 5
  EXPECT_TRUE(Eval(p, m).hit);
  p.ConjunctionSide.Side = 0;
  EXPECT_FALSE(Eval(p, m).hit);
  p.ConjunctionSide.Orb = 4;  // strict
  p.ConjunctionSide.Side = 1;
  EXPECT_FALSE(Eval(p, m).hit);

  // A = Moon (104) between Sun (100) and Mercury (110), 10 apart.
  TEventParams q;
  q.Kind = 12;
  q.Enclosure = {1, 1, 1, 0, 2, 11.0, 0};
  test::Outcome o = Eval(q, m);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.strength, (10.0 - 1.0) / 10.0, 1e-12);
  q.Enclosure = {1, 1, 1, 2, 0, 11.0, 0};  // either arc direction
  EXPECT_TRUE(Eval(q, m).hit);
  q.Enclosure.Orb = 10;
  EXPECT_FALSE(Eval(q, m).hit);
  q.Enclosure = {1, 1, 1, 0, 2, 11.0, 0};
  // The Moon went from 105 to 104: towards the Sun (B), away from Mercury.
  q.Enclosure.ApproachMode = 3;
  EXPECT_TRUE(Eval(q, m).hit);
  q.Enclosure.ApproachMode = 1;
  EXPECT_FALSE(Eval(q, m).hit);
  // Body 3 at 101 lies on the arc; body 0 is outside 104..110.
  q.Enclosure = {1, 0, 1, 1, 2, 11.0, 0};
  EXPECT_FALSE(Eval(q, m).hit);
}

// Side 0 takes B behind A or on it, side 1 B ahead of it, however little; B and C together
// enclose a body on them at full strength.
TEST(AspectKind11And12, SidesAtTheConjunctionAndAClosedArc) {
  TEventParams p;
  p.Kind = 11;
  struct Case {
    double b;
    int side;
    bool hit;
  };
  const Case cases[] = {{100, 0, true},   {100, 1, false}, {100.5, 0, false},
                        {100.5, 1, true}, {99.5, 0, true}, {99.5, 1, false}};
  for (const Case& c : cases) {
    const TPositionSnapshot s = Snap({{0, 100}, {1, c.b}});
    p.ConjunctionSide = {1, 0, 1, 1, static_cast<std::uint8_t>(c.side), 5.0};
    EXPECT_EQ(Eval(p, Moments::Snaps(s, s, s)).hit, c.hit) << c.b << " side " << c.side;
  }
  const TPositionSnapshot together = Snap({{0, 100}, {1, 100}, {2, 100}});
  TEventParams q;
  q.Kind = 12;
  q.Enclosure = {1, 1, 1, 0, 2, 1.0, 0};
  const test::Outcome o = Eval(q, Moments::Snaps(together, together, together));
  ASSERT_TRUE(o.hit);
  EXPECT_EQ(o.strength, 1.0);
}

// Aspects of the mundane positions (8) and of the longitudes of equal declination (13) are
// read like the longitudes; 9 to 12 are no quantities of this kind.
TEST(AspectKind2, MundaneAndEqualDeclinationQuantities) {
  TPositionSnapshot s = Snap({{0, 10}, {1, 10.5}}, 1.0, {{0, 0}, {1, 0}});
  s.SnapMundanePos[0] = 200.0f;
  s.SnapMundanePos[1] = 200.5f;
  const Moments m = Moments::Snaps(s, s, s);
  for (int q : {8, 13, 9, 12}) {
    TEventParams p = AspectEvent(1, 2.0);
    p.Aspect.Quantity = static_cast<std::uint8_t>(q);
    EXPECT_EQ(Eval(p, m).hit, q == 8 || q == 13) << q;
  }
}

// The arc from B to C includes its ends (A on B: half way from the midpoint), and a body whose
// distance has not changed approaches neither B nor C.
TEST(AspectKind12, EnclosureAtTheEndsAndWithoutMotion) {
  const TPositionSnapshot s = Snap({{0, 100}, {1, 100}, {2, 110}, {3, 110.5}, {4, 110}});
  const Moments m = Moments::Snaps(s, s, s);
  TEventParams q;
  q.Kind = 12;
  struct Case {
    int body_a, approach;
    bool hit;
    double strength;
  };
  const Case cases[] = {
      {1, 0, true, 0.5},  // A = Moon on B = Sun
      {4, 0, true, 0.5},  // on C
      {3, 0, false, 0},   // half a degree beyond C
      {1, 1, false, 0},   // nothing moved: approaching neither
      {1, 2, true, 0.5}, {1, 3, false, 0}, {1, 4, false, 0},
  };
  for (const Case& c : cases) {
    q.Enclosure = {1, static_cast<std::uint8_t>(c.body_a), 1, 0, 2, 11.0, c.approach};
    const test::Outcome o = Eval(q, m);
    EXPECT_EQ(o.hit, c.hit) << c.body_a << " mode " << c.approach;
    if (c.hit && o.hit) EXPECT_NEAR(o.strength, c.strength, 1e-12) << c.body_a << " mode " << c.approach;
  }
}

TEST(AspectKind13, AngleShrinkingOrGrowing) {
  // B approaches the 60-degree point of A: 57 now, 59 next.
  Moments m = Moments::Snaps(Snap({{0, 0}, {1, 57}}), Snap({{0, 0}, {1, 57}}), Snap({{0, 0}, {1, 59}}));
  TEventParams p;
  p.Kind = 13;
  p.CustomAngle = {0, 1, 0, 1, 1, 0, 60.0, 1};
  test::Outcome o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_DOUBLE_EQ(o.strength, 1.0);  // 1 degree next, below 60 / 2
  p.CustomAngle.Direction = 1;
  EXPECT_FALSE(Eval(p, m).hit);
  // 59 -> 20: growing, 40 off at the next moment: between 30 and 60.
  m = Moments::Snaps(Snap({{0, 0}, {1, 59}}), Snap({{0, 0}, {1, 59}}), Snap({{0, 0}, {1, 20}}));
  o = Eval(p, m);
  ASSERT_TRUE(o.hit);
  EXPECT_DOUBLE_EQ(o.strength, 0.5);
  // Negative angle: conjunction within |Angle|.
  p.CustomAngle.Angle = -3;
  m = Moments::Same(Snap({{0, 0}, {1, 2}}), Chart({}));
  EXPECT_TRUE(Eval(p, m).hit);
  p.CustomAngle.Angle = -2;
  EXPECT_FALSE(Eval(p, m).hit);
  // Declinations (code 4) converging; needs both bodies from the snapshots.
  m = Moments::Snaps(Snap({{0, 0}, {1, 30}}, 1, {{0, 0}, {1, 0}}),
                     Snap({{0, 0}, {1, 30}}, 1, {{0, 0}, {1, 0}}),
                     Snap({{0, 0}, {1, 20}}, 1, {{0, 0}, {1, 0}}));
  p.CustomAngle = {4, 1, 0, 1, 1, 0, 0.0, 1};
  EXPECT_TRUE(Eval(p, m).hit);
  p.CustomAngle.Direction = 1;
  EXPECT_FALSE(Eval(p, m).hit);
  p.CustomAngle = {4, 1, 0, 0, 1, 0, 0.0, 1};
  EXPECT_FALSE(Eval(p, m).hit);
  // The same body twice is no pair.
  p.CustomAngle = {0, 1, 1, 1, 1, 0, 60.0, 1};
  EXPECT_FALSE(Eval(p, m).hit);
}

// The strength ramps by the orb at the next moment: full below half the largest orb the angle
// allows (the angle itself inside it, 180 - angle beyond it), half up to that orb. At 60
// degrees: the half is 30 inside, 60 beyond; the boundary itself is already the half step.
TEST(AspectKind13, StrengthStepsAtHalfTheLargestOrb) {
  struct Case {
    double cur, next, strength;
  };
  const Case cases[] = {
      {20, 31, 1.0},   {20, 30, 0.5},   {10, 29, 0.5},    // separation below 60: half is 30
      {179, 119, 1.0}, {179, 120, 0.5}, {179, 121, 0.5},  // beyond 60: half is 60
  };
  TEventParams p;
  p.Kind = 13;
  p.CustomAngle = {0, 1, 0, 1, 1, 0, 60.0, 1};
  for (const Case& c : cases) {
    const Moments m = Moments::Snaps(Snap({{0, 0}, {1, c.cur}}), Snap({{0, 0}, {1, c.cur}}),
                                     Snap({{0, 0}, {1, c.next}}));
    const test::Outcome o = Eval(p, m);
    ASSERT_TRUE(o.hit) << c.cur << " -> " << c.next;
    EXPECT_EQ(o.strength, c.strength) << c.cur << " -> " << c.next;
  }
}

TEST(AspectKind26And46, WithoutCollaboratorsFalse) {
  Moments m = Moments::Same(Snap({{0, 10}}), Chart({{0, 10}}));
  TEventParams p;
  p.Kind = 26;
  p.ExternalAspect = {1, 1, 1, 1, 0, 5.0};
  EXPECT_FALSE(Eval(p, m).hit);
  p.Kind = 46;
  p.ChartListAspect = {0, 0, 0, 0, 5.0, 1, 0};
  EXPECT_FALSE(Eval(p, m).hit);
}

TEST(AspectKind46, ListedCharts) {
  EventChart cur = Chart({{0, 10}}), next = Chart({{0, 12}});
  EventChart l1 = Chart({{3, 100}}), l1_next = Chart({{3, 100}});
  ListedChart list[] = {{&l1, &l1_next}};
  TEventParams p;
  p.Kind = 46;
  p.ChartListAspect = {0, 0, 1, 3, 5.0, 3, 0};  // current Sun square listed Venus
  TEventParams out;
  long double s = 0, me = 0;
  EXPECT_TRUE(EvaluateChartListAspect(p, list, cur, next, 0.5, 1, false, out, s, me));
  EXPECT_EQ(out.ChartListAspect.AspectType, 3);
  EXPECT_NEAR(static_cast<double>(me), 0.0, 1e-12);
  p.ChartListAspect.ChartB = 2;  // no such chart
  EXPECT_FALSE(EvaluateChartListAspect(p, list, cur, next, 0.5, 1, false, out, s, me));
}

}  // namespace
}  // namespace zora

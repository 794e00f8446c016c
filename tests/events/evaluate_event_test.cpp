#include "events/evaluate_event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "event_fixture.h"

namespace zora {
namespace {

using test::Chart;
using test::Eval;
using test::Moments;
using test::Snap;

TEST(EvaluateEvent, KindsWithoutComputationReturnFalseWithZeroOutputs) {
  Moments m = Moments::Same(Snap({{0, 10}, {1, 10}}), Chart({{0, 10}}));
  for (int kind : {22, 28, 29, 36, 38, 49, 51, 200, 255}) {
    TEventParams p = test::AspectEvent(1, 5);
    p.Kind = static_cast<std::uint8_t>(kind);
    p.ObjectTag = 77;
    test::Outcome o = Eval(p, m);
    EXPECT_FALSE(o.hit) << kind;
    EXPECT_EQ(o.strength, 0) << kind;
    EXPECT_EQ(o.measure, 0) << kind;
    EXPECT_EQ(o.out.ObjectTag, 77) << kind;  // the record is copied whole
    EXPECT_FALSE(EventKindBuilt(kind));
  }
}

TEST(EvaluateEvent, OneRecordForInputAndOutputActsAsACopy) {
  // Equal moments make the square separating; an applying-only filter must
  // reject it even when the output overwrites the filter byte of the input.
  Moments m = Moments::Same(Snap({{0, 0}, {1, 88}}), Chart({}));
  TEventParams p = test::AspectEvent(3, 8);
  p.Aspect.ApplyFilter = 1;
  long double s = 0, me = 0;
  bool hit = EvaluateEvent(p, m.Call(), p, s, me);
  EXPECT_FALSE(hit);
  EXPECT_EQ(s, 0);
}

TEST(EvaluateEvent, IdenticalMomentsNeverReportACrossing) {
  // The forecast run passes one snapshot and one chart for all four moments.
  TPositionSnapshot s = Snap({{0, 100}, {1, 100.0}, {2, 190}, {3, 10}});
  EventChart natal = Chart({{0, 100}, {1, 190}, {4, 10.5}});
  Moments m = Moments::Same(s, natal);
  m.want_time = true;
  for (int type = 1; type <= 24; ++type)
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 5; ++b) {
        if (a == b) continue;
        TEventParams p = test::AspectEvent(type, 5, 1, a, b, 1, b == 4 ? 0 : 1);
        EXPECT_FALSE(Eval(p, m).hit) << type << " " << a << " " << b;
      }
}

TEST(EvaluateEvent, SentinelPositionsMakeEveryBuiltKindFalse) {
  // Body 5 has no value anywhere; every kind reading it must be false.
  Moments m = Moments::Same(Snap({{0, 10}, {1, 10}, {2, 10}}), Chart({{0, 10}, {1, 10}}));
  TEventParams p2 = test::AspectEvent(1, 10, 0, 0, 5);
  EXPECT_FALSE(Eval(p2, m).hit);
  p2.Mode = 1;
  EXPECT_FALSE(Eval(p2, m).hit);

  TEventParams p3;
  p3.Kind = 3;
  p3.Midpoint = {1, 0, 5, 1, 1, 1, 10.0, 0, 1};
  EXPECT_FALSE(Eval(p3, m).hit);

  TEventParams p11;
  p11.Kind = 11;
  p11.ConjunctionSide = {1, 5, 1, 0, 0, 10.0};
  EXPECT_FALSE(Eval(p11, m).hit);

  TEventParams p12;
  p12.Kind = 12;
  p12.Enclosure = {1, 5, 1, 0, 1, 10.0, 0};
  EXPECT_FALSE(Eval(p12, m).hit);

  TEventParams p13;
  p13.Kind = 13;
  p13.CustomAngle = {0, 1, 5, 1, 0, 0, 0.0, 1};
  EXPECT_FALSE(Eval(p13, m).hit);
}

// A record of each built kind that finds something in the moments below.
std::vector<TEventParams> WorkingRecords() {
  std::vector<TEventParams> r;
  r.push_back(test::AspectEvent(3, 15, 0, 0, 1, 1, 1));  // square of the snapshots
  r.push_back(test::AspectEvent(3, 15, 0, 0, 1, 0, 1));  // chart Sun, snapshot Moon
  r.push_back(test::AspectEvent(4, 15, 0, 0, 1, 1, 0));  // trine to the chart Moon
  r.push_back(test::AspectEvent(4, 15, 0, 0, 1, 0, 0));  // trine within the chart
  TEventParams p;
  p.Kind = 3;
  p.Midpoint = {1, 0, 1, 1, 1, 4, 40.0, 0, 1};
  r.push_back(p);
  p = {};
  p.Kind = 11;
  p.ConjunctionSide = {1, 0, 1, 4, 1, 40.0};
  r.push_back(p);
  p = {};
  p.Kind = 12;
  p.Enclosure = {1, 4, 1, 0, 1, 200.0, 0};
  r.push_back(p);
  p = {};
  p.Kind = 13;
  p.CustomAngle = {0, 1, 0, 1, 1, 0, 90.0, 1};
  r.push_back(p);
  p = {};
  p.Kind = 16;
  p.FormulaPoint = {{0, 1, 9, 9}, {0, 4, 2, 2}, 10.0, 4, 2, 2, 20.0, 1, 0};
  r.push_back(p);
  p = {};
  p.Kind = 43;
  p.Pictures = {0, 5.0, {0, 1, 2, 3, 4}, 1};
  r.push_back(p);
  p = {};
  p.Kind = 45;
  p.AspectFigure = {{0, 1, 2, 3}, 3, {}, 1, 3.0, 0, 0};
  r.push_back(p);
  p = {};
  p.Kind = 47;
  p.PairFigure = {0, 4, 20.0};
  r.push_back(p);
  return r;
}

TEST(EvaluateEvent, DamagedParameterBytesGiveSoundResults) {
  // Parameter blocks come from model files: records with some bytes
  // damaged must give a plain answer, with a strength in 0..1 and finite
  // numbers on a hit.
  TPositionSnapshot prev = Snap({{0, 10}, {1, 100}, {2, 200}, {3, 300}, {4, 29}, {18, 5}}, 1.0,
                                {{0, 0}, {1, 4}, {2, -1}, {3, 2}, {4, 0}});
  TPositionSnapshot cur = Snap({{0, 11}, {1, 113}, {2, 201}, {3, 299}, {4, 30}, {18, 6}}, 1.0,
                               {{0, 0}, {1, 4.5}, {2, -1}, {3, 2}, {4, 0}});
  TPositionSnapshot next = Snap({{0, 12}, {1, 112}, {2, 202}, {3, 298}, {4, 31}, {18, 7}}, 1.0,
                                {{0, 0}, {1, 4.6}, {2, -1}, {3, 2}, {4, 0}});
  Moments m = Moments::Snaps(prev, cur, next,
                             Chart({{0, 12}, {1, 250}, {2, 130}, {4, 30}, {5, 170}, {30, 90}}));
  m.want_time = true;
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> byte(0, 255), pos(0, 47), count(0, 3);
  for (const TEventParams& start : WorkingRecords()) {
    EXPECT_TRUE(Eval(start, m).hit) << int{start.Kind};
    for (int i = 0; i < 2000; ++i) {
      TEventParams p = start;
      p.Mode = static_cast<std::uint8_t>(i % 2);
      for (int n = count(rng); n > 0; --n) p.Raw[pos(rng)] = static_cast<std::uint8_t>(byte(rng));
      test::Outcome o = Eval(p, m);
      if (!o.hit) {
        EXPECT_EQ(o.strength, 0) << int{p.Kind};
        continue;
      }
      EXPECT_TRUE(o.strength >= 0 && o.strength <= 1) << int{p.Kind} << " " << o.strength;
      EXPECT_TRUE(std::isfinite(o.measure)) << int{p.Kind};
      EXPECT_TRUE(std::isfinite(o.out.EventTime)) << int{p.Kind};
    }
  }
}

}  // namespace
}  // namespace zora

#include <gtest/gtest.h>

#include <cmath>

#include "event_fixture.h"

namespace zora {
namespace {

using test::Chart;
using test::Eval;
using test::Moments;
using test::Positions;
using test::Snap;

TEventParams Pictures(int figure, double orb, Set256 bodies, int option = 1) {
  TEventParams p;
  p.Kind = 43;
  p.Pictures.Figure = figure;
  p.Pictures.Orb = orb;
  p.Pictures.BodySet = bodies;
  p.Pictures.Option = option;
  return p;
}

TEST(PlanetaryPictures, FiguresOverPairsOfPairs) {
  // Distances: (0,1) 30 and (2,3) 30.5; the closest match of any two pairs
  // is half a degree. Midpoints: (0,1) 30 and (2,3) 30.5 in the second set.
  const TPositionSnapshot distances = Snap({{0, 0}, {1, 30}, {2, 100}, {3, 130.5}});
  const TPositionSnapshot midpoints = Snap({{0, 10}, {1, 50}, {2, 20}, {3, 41}});
  const Set256 four{0, 1, 2, 3};
  struct Case {
    const char* name;
    const TPositionSnapshot* snap;
    int figure;
    double orb;
    bool hit;
    double measure;
  } cases[] = {
      {"equal-distances", &distances, 0, 1, true, 0.5},
      {"equal-distances-tight-orb", &distances, 0, 0.5, false, 0},
      // Without the Moon the remaining distances 100, 30.5, 130.5 differ.
      {"equal-distances-no-moon", &distances, 1, 1, false, 0},
      {"equal-midpoints", &midpoints, 10, 1, true, 0.5},
      {"figure-16-needs-a-chart-score", &distances, 16, 10, false, 0},
      {"figure-out-of-range", &distances, 19, 10, false, 0},
      {"no-orb", &distances, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    test::Outcome o = Eval(Pictures(c.figure, c.orb, four), Moments::Same(*c.snap, Chart({})));
    EXPECT_EQ(o.hit, c.hit) << c.name;
    if (!c.hit || !o.hit) continue;
    EXPECT_NEAR(o.measure, c.measure, 1e-9) << c.name;
    // The raised cosine of half the orb.
    EXPECT_NEAR(o.strength, (std::cos(M_PI * c.measure / c.orb) + 1) / 2, 1e-9) << c.name;
  }
}

TEST(PlanetaryPictures, ReadsTheChartWithOptionZeroAndSkipsMissingBodies) {
  Moments m = Moments::Same(Snap({{0, 0}, {1, 70}}), Chart({{0, 0}, {1, 30}, {2, 100}, {3, 130.5}}));
  EXPECT_TRUE(Eval(Pictures(0, 1, {0, 1, 2, 3}, 0), m).hit);
  EXPECT_FALSE(Eval(Pictures(0, 1, {0, 1, 2, 3}, 1), m).hit);  // one pair only
  // Body 7 has no position and takes no part.
  EXPECT_TRUE(Eval(Pictures(0, 1, {0, 1, 2, 3, 7}, 0), m).hit);
}

TEventParams Figure(int size, Set256 figures, double factor = 1.0) {
  TEventParams p;
  p.Kind = 45;
  for (int i = 0; i < 4; ++i) p.AspectFigure.Bodies[i] = static_cast<std::uint8_t>(i);
  p.AspectFigure.FigureSize = size;
  p.AspectFigure.FigureSet = figures;
  p.AspectFigure.FromTransit = 1;
  p.AspectFigure.OrbFactor = factor;
  return p;
}

TEST(AspectFigures, GradedByTheWorstAspect) {
  struct Case {
    const char* name;
    Positions lons;
    int size;
    Set256 figures;
    double factor;
    bool hit;
    double strength;
  } cases[] = {
      {"grand-trine", {{0, 0}, {1, 120}, {2, 240}}, 3, {}, 1, true, 1.0},
      // 2 degrees off in an orb of 8: 0.75.
      {"grand-trine-off", {{0, 0}, {1, 122}, {2, 240}}, 3, {1}, 1, true, 0.75},
      {"wider-orb-factor", {{0, 0}, {1, 122}, {2, 240}}, 3, {1}, 2, true, 0.875},
      {"not-a-t-square", {{0, 0}, {1, 120}, {2, 240}}, 3, {2}, 1, false, 0},
      // Any order of the bodies: the opposition is between the first and
      // the third here.
      {"t-square", {{0, 0}, {1, 90}, {2, 180}}, 3, {}, 1, true, 1.0},
      {"grand-cross", {{0, 0}, {1, 180}, {2, 90}, {3, 270}}, 4, {}, 1, true, 1.0},
      {"out-of-orb", {{0, 0}, {1, 100}, {2, 200}}, 3, {}, 1, false, 0},
      {"no-orb", {{0, 0}, {1, 120}, {2, 240}}, 3, {}, 0, false, 0},
      {"size-5", {{0, 0}, {1, 120}, {2, 240}}, 5, {}, 1, false, 0},
      {"missing-body", {{0, 0}, {1, 120}}, 3, {}, 1, false, 0},
  };
  for (const Case& c : cases) {
    Moments m = Moments::Same(Snap(c.lons), Chart({}));
    test::Outcome o = Eval(Figure(c.size, c.figures, c.factor), m);
    EXPECT_EQ(o.hit, c.hit) << c.name;
    if (c.hit && o.hit) {
      EXPECT_NEAR(o.strength, c.strength, 1e-12) << c.name;
    }
  }
}

// Each figure asked for alone: found exact at strength 1, graded by its worst aspect when one
// body is off (orbs: 6 for a sextile, 3 for a quincunx, 8 for the rest), and not found in
// another figure's arrangement.
TEST(AspectFigures, EachFigureByItsOwnAspects) {
  struct Case {
    const char* name;
    int figure;
    Positions lons;
    int size;
    double strength;  // 0: not found
  } cases[] = {
      {"grand-trine", 1, {{0, 0}, {1, 120}, {2, 240}}, 3, 1.0},
      {"t-square", 2, {{0, 0}, {1, 180}, {2, 90}}, 3, 1.0},
      {"t-square-off", 2, {{0, 0}, {1, 180}, {2, 92}}, 3, 0.75},  // both squares 2 off
      {"yod", 3, {{0, 0}, {1, 60}, {2, 210}}, 3, 1.0},
      {"yod-off", 3, {{0, 0}, {1, 60}, {2, 211}}, 3, 2.0 / 3},  // both quincunxes 1 off
      {"small-talent", 4, {{0, 0}, {1, 60}, {2, 120}}, 3, 1.0},
      {"small-talent-off", 4, {{0, 0}, {1, 61}, {2, 120}}, 3, 5.0 / 6},  // sextiles 1 off
      {"yod-is-no-small-talent", 4, {{0, 0}, {1, 60}, {2, 210}}, 3, 0},
      {"grand-cross", 5, {{0, 0}, {1, 90}, {2, 180}, {3, 270}}, 4, 1.0},
      {"grand-cross-off", 5, {{0, 0}, {1, 90}, {2, 180}, {3, 272}}, 4, 0.75},
      {"kite", 6, {{0, 0}, {1, 120}, {2, 240}, {3, 180}}, 4, 1.0},
      {"kite-off", 6, {{0, 0}, {1, 120}, {2, 240}, {3, 181}}, 4, 5.0 / 6},
      {"mystic-rectangle", 7, {{0, 0}, {1, 60}, {2, 180}, {3, 240}}, 4, 1.0},
      {"mystic-rectangle-off", 7, {{0, 0}, {1, 60}, {2, 180}, {3, 241}}, 4, 5.0 / 6},
      {"rectangle-is-no-cross", 5, {{0, 0}, {1, 60}, {2, 180}, {3, 240}}, 4, 0},
      {"cross-is-no-kite", 6, {{0, 0}, {1, 90}, {2, 180}, {3, 270}}, 4, 0},
  };
  for (const Case& c : cases) {
    Moments m = Moments::Same(Snap(c.lons), Chart({}));
    test::Outcome o = Eval(Figure(c.size, {c.figure}), m);
    EXPECT_EQ(o.hit, c.strength > 0) << c.name;
    if (c.strength > 0 && o.hit) EXPECT_NEAR(o.strength, c.strength, 1e-9) << c.name;
  }
}

TEST(PairFigure, MidpointReturningToTheChartMidpoint) {
  TEventParams p;
  p.Kind = 47;
  p.PairFigure = {0, 1, 2.0};
  struct Case {
    const char* name;
    double a, b;              // snapshot
    double chart_a, chart_b;  // reference chart
    bool hit;
    double strength;
  } cases[] = {
      {"same-midpoint", 10, 20, 5, 25, true, 1.0},
      {"one-degree-off", 10, 20, 6, 26, true, 0.5},
      {"beyond-orb", 10, 20, 8, 28, false, 0},
      {"pair-too-wide", 10, 45, 10, 45, false, 0},
      // The nearer midpoint across 0 degrees.
      {"across-zero", 350, 10, 340, 20, true, 1.0},
  };
  for (const Case& c : cases) {
    Moments m = Moments::Same(Snap({{0, c.a}, {1, c.b}}), Chart({{0, c.chart_a}, {1, c.chart_b}}));
    test::Outcome o = Eval(p, m);
    EXPECT_EQ(o.hit, c.hit) << c.name;
    if (c.hit && o.hit) {
      EXPECT_NEAR(o.strength, c.strength, 1e-12) << c.name;
    }
  }
  p.PairFigure = {1, 1, 2.0};
  EXPECT_FALSE(Eval(p, Moments::Same(Snap({{1, 10}}), Chart({{1, 10}}))).hit);
}

}  // namespace
}  // namespace zora

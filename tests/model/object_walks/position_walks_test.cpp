// Objects of the position kinds through their walks and the engine: the degree marks of kind 49
// become kind-4 crossings, figure-template objects are state tests of the walked body against
// the rest of the set, and sign objects count one hit per body.

#include <gtest/gtest.h>

#include <vector>

#include "model/object_def_builder.h"
#include "model/object_evaluation.h"

namespace zora {
namespace {

using testing::Put;
using testing::PutSet;

constexpr double kDay = 2.737850787e-05;

// Snapshots at the previous, current, next and after-next moment with the given longitudes at
// the current moment, each body moving `speed` degrees per step; an empty natal chart.
struct Moments {
  TPositionSnapshot snaps[4];
  EventChart charts[4];
  Moments(std::initializer_list<std::pair<int, double>> lons, double speed) {
    for (int m = 0; m < 4; ++m) {
      snaps[m].SnapTime = 1.0 + (m - 1) * kDay;
      snaps[m].SnapObliquity = SnapshotObliquity(snaps[m].SnapTime);
      for (auto [body, lon] : lons) snaps[m].SnapLon[body] = DoubleToReal48(lon + speed * (m - 1));
      charts[m].ChartTime = 0.5;
    }
  }
};

struct Result {
  int hits;
  long double value;
  std::vector<TEventParams> found;
};

Result Evaluate(const TModelObjectDef& d, const Moments& m) {
  Result r{};
  long double strength = 0, measure = 0;
  const EventCall call{.snaps = {&m.snaps[0], &m.snaps[1], &m.snaps[2], &m.snaps[3]},
                       .charts = {&m.charts[0], &m.charts[1], &m.charts[2], &m.charts[3]},
                       .step_days = 1.0,
                       .sample_time = m.snaps[1].SnapTime,
                       .chart_time = 0.5,
                       .want_time = true};
  r.hits = EvaluateObject(d, call, &r.found, strength, measure, r.value);
  return r;
}

TEST(PositionWalks, DegreeMarksAreCrossingsOfKind4) {
  // Marks every 10 degrees from 0 (numbers 0..35); the Moon goes 99.5 -> 100.5.
  TModelObjectDef d;
  d.Kind = 49;
  PutSet(d, "ST_1", Set256{1});
  Put<std::uint8_t>(d, "ST_2", 0);
  Put(d, "ST_3", 0.0);
  Put(d, "ST_4", 10.0);
  Put<std::int32_t>(d, "ST_5", 35);
  Put<std::int32_t>(d, "ST_6", 0);
  Result r = Evaluate(d, Moments({{1, 99.5}}, 1.0));
  ASSERT_EQ(r.hits, 1);
  EXPECT_EQ(r.value, 1.0);
  EXPECT_EQ(r.found[0].Kind, 4);
  EXPECT_EQ(r.found[0].DegreeRange.SignBase, 4);  // 100 is 10 Cancer
  EXPECT_EQ(r.found[0].DegreeRange.Low, 10.0);
  EXPECT_NEAR(r.found[0].EventTime, 1.0 + kDay / 2, 1e-12);
  // Standing still, it crosses nothing.
  EXPECT_EQ(Evaluate(d, Moments({{1, 99.5}}, 0.0)).hits, 0);
}

TEST(PositionWalks, SignObjectsCountOneHitPerBody) {
  TModelObjectDef d;
  d.Kind = 0;
  Put<std::uint8_t>(d, "P0", 1);
  PutSet(d, "P1", Set256{0, 1, 2});
  PutSet(d, "P3", Set256{1, 2});
  Result r = Evaluate(d, Moments({{0, 10}, {1, 40}, {2, 70}}, 0.1));
  EXPECT_EQ(r.hits, 2);  // Aries and Taurus, not Gemini
  EXPECT_EQ(r.value, 2.0);
}

TEST(PositionWalks, FigureTemplatesTestEachBodyAgainstTheRest) {
  // A grand trine of bodies 0, 2 and 3: each of the three lays it from itself.
  TModelObjectDef d;
  d.Kind = 10;
  d.Mode = 1;  // figure objects are state tests whatever their mode
  Put<std::uint8_t>(d, "F1", 1);
  PutSet(d, "F2", Set256{0, 2, 3, 4});
  Put<std::uint8_t>(d, "F3", 1);
  PutSet(d, "F4", Set256{0, 2, 3, 4});
  PutSet(d, "F5", Set256{1});
  Put(d, "F6", 4.0);
  Put<std::uint8_t>(d, "F7", 0);
  Result r = Evaluate(d, Moments({{0, 10}, {2, 130}, {3, 250}, {4, 300}}, 0.5));
  EXPECT_EQ(r.hits, 3);
  EXPECT_NEAR(static_cast<double>(r.value), 3.0, 1e-9);  // exact: full strength each
}

}  // namespace
}  // namespace zora

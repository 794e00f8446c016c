// The model evaluation at one moment: the walks of the object kinds, the checks before each
// engine call, the value modes and the chart extrapolation.

#include "model/object_evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "events/event_kinds.h"
#include "model/model_container.h"
#include "model_call_fixture.h"
#include "object_def_builder.h"

namespace zora {
namespace {

// ---- Building object definitions key by key.
using testing::Put;
using testing::PutSet;
void PutCond(TModelObjectDef& d, const char* key, const TBodyCondition& c) { Put(d, key, c); }

TModelObjectDef Def(int kind, int mode = 0) {
  TModelObjectDef d;
  d.Kind = static_cast<std::uint8_t>(kind);
  d.Mode = static_cast<std::uint8_t>(mode);
  return d;
}

// Kind 2 between bodies of two sets: A from the snapshots, B from the charts unless told.
TModelObjectDef Aspect(const Set256& a, const Set256& b, const Set256& types, int from_a = 1,
                       int from_b = 0) {
  TModelObjectDef d = Def(2);
  Put<std::uint8_t>(d, "A0", static_cast<std::uint8_t>(from_a));
  PutSet(d, "A1", a);
  PutSet(d, "A2", types);
  Put<std::uint8_t>(d, "A3", static_cast<std::uint8_t>(from_b));
  PutSet(d, "A4", b);
  Put(d, "A6", 5.0);
  Put<std::int32_t>(d, "A9", 1);
  return d;
}

// ---- Positions: every point on in the chart and in the snapshot, spread round the circle.
struct World {
  TPositionSnapshot snaps[4];
  EventChart charts[4];
  double step_days = 1.0;
  double sample_time = 1.0;

  World() {
    TPositionSnapshot s;
    s.SnapTime = sample_time;
    s.SnapObliquity = SnapshotObliquity(sample_time);
    EventChart c;
    c.ChartTime = 0.5;
    for (int i = 0; i < 40; ++i) {
      s.SnapLon[i] = DoubleToReal48(std::fmod(7.0 + 37.0 * i, 360.0));
      c.Lon[i] = std::fmod(11.0 + 53.0 * i, 360.0);
      c.PointOn[i] = 1;
    }
    for (int i = 0; i < 15; ++i) {
      s.SnapHelioLon[i] = 0;
      s.SnapLat[i] = 0;
      c.Lat[i] = 0;
      c.RA[i] = c.Lon[i];
      c.HelioLon[i] = c.Lon[i];
    }
    for (int m = 0; m < 4; ++m) {
      snaps[m] = s;
      charts[m] = c;
    }
  }
  void SetSnapLon(int body, double lon) {
    for (auto& s : snaps) s.SnapLon[body] = DoubleToReal48(lon);
  }
  // The model's call record for these snapshots, with the current chart fixed.
  ModelCall Call() const {
    return ModelCall{.snaps = {&snaps[0], &snaps[1], &snaps[2], &snaps[3]},
                     .chart_cur = &charts[1],
                     .chart_next = &charts[1],
                     .step_days = step_days,
                     .sample_century_time_ut = sample_time};
  }
};

// ---- A recording engine: every call is kept; `g_hit` decides the result.
std::vector<TEventParams> g_calls;
bool (*g_hit)(const TEventParams&) = nullptr;
double g_strength = 0.25;

bool RecordingEngine(const TEventParams& p, const EventCall&, EventResult& r) {
  g_calls.push_back(p);
  r.out = p;
  const bool hit = g_hit && g_hit(p);
  r.strength = hit ? g_strength : 0;
  r.measure = hit ? 2.0 : 0;
  return hit;
}

struct Result {
  int hits;
  long double value, strength, measure;
};

Result Walk(const TModelObjectDef& d, const World& w, EventEngine engine = &RecordingEngine,
            std::vector<TEventParams>* found = nullptr, double chart_time = 0.5) {
  g_calls.clear();
  Result r{};
  const EventCall call{.snaps = {&w.snaps[0], &w.snaps[1], &w.snaps[2], &w.snaps[3]},
                       .charts = {&w.charts[0], &w.charts[1], &w.charts[2], &w.charts[3]},
                       .step_days = w.step_days,
                       .sample_time = w.sample_time,
                       .chart_time = chart_time};
  r.hits = EvaluateObjectWith(engine, d, call, found, r.strength, r.measure, r.value);
  return r;
}

using Pair = std::pair<int, int>;
std::vector<Pair> AspectPairs() {
  std::vector<Pair> v;
  for (const auto& p : g_calls) v.emplace_back(p.Aspect.BodyA, p.Aspect.BodyB);
  return v;
}

// ---- Kind 2: the pair rule.
struct PairCase {
  const char* name;
  Set256 a, b;
  int from_a, from_b;
  bool condition_on_a;
  std::vector<Pair> pairs;
};

TEST(EvaluateObject, AspectPairRule) {
  const PairCase cases[] = {
      {"same sources, same sets", {0, 1}, {0, 1}, 0, 0, false, {{0, 1}}},
      {"different sources", {0, 1}, {0, 1}, 1, 0, false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"different conditions", {0, 1}, {0, 1}, 0, 0, true, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"overlapping sets", {0, 1}, {1, 2}, 1, 1, false, {{0, 1}, {0, 2}, {1, 2}}},
      {"members beyond the points are not walked", {0, 45}, {2}, 1, 0, false, {{0, 2}}},
  };
  World w;
  for (const auto& c : cases) {
    TModelObjectDef d = Aspect(c.a, c.b, {1}, c.from_a, c.from_b);
    if (c.condition_on_a) {
      TBodyCondition cond{};
      cond.SignSet = Set256::range(1, 12);  // holds for every body
      PutCond(d, "A11", cond);
    }
    Walk(d, w);
    EXPECT_EQ(AspectPairs(), c.pairs) << c.name;
  }
}

TEST(EvaluateObject, AspectTypesInnermostAndOnlyTypes1To24) {
  World w;
  Walk(Aspect({3}, {4, 5}, {0, 2, 7, 24, 25}), w);
  std::vector<std::tuple<int, int, int>> got;
  for (const auto& p : g_calls) got.emplace_back(p.Aspect.BodyA, p.Aspect.BodyB, p.Aspect.AspectType);
  const std::vector<std::tuple<int, int, int>> want = {{3, 4, 2}, {3, 4, 7}, {3, 4, 24},
                                                       {3, 5, 2}, {3, 5, 7}, {3, 5, 24}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(g_calls[0].Aspect.Orb, 5.0);
  EXPECT_EQ(g_calls[0].Aspect.FromTransitA, 1);
  EXPECT_EQ(g_calls[0].Aspect.Harmonic, 1);
}

TEST(EvaluateObject, UnavailableBodiesNeverReachTheEngine) {
  World w;
  for (auto& c : w.charts) c.PointOn[5] = 0;  // natal point 5 off
  w.SetSnapLon(3, 1e10);                      // transit body 3 without a position
  Walk(Aspect({2, 3}, {4, 5}, {1}), w);
  EXPECT_EQ(AspectPairs(), (std::vector<Pair>{{2, 4}}));
}

TEST(EvaluateObject, BodyConditionsFilterTheWalk) {
  World w;
  w.SetSnapLon(0, 15.0);  // Aries
  w.SetSnapLon(2, 45.0);  // Taurus
  TModelObjectDef d = Aspect({0, 2}, {4}, {1});
  TBodyCondition aries{};
  aries.SignSet.insert(1);
  PutCond(d, "A11", aries);
  Walk(d, w);
  EXPECT_EQ(AspectPairs(), (std::vector<Pair>{{0, 4}}));
}

// ---- Kind 2 with motion synthesised, through the real engine: in the forecast run all four
// snapshots are equal, so a crossing only exists with synthesised motion.
TEST(EvaluateObject, MotionSynthesisMakesCrossingsFromEqualSnapshots) {
  struct Case {
    double mercury;
    int synthesis;
    int hits;
  };
  const Case cases[] = {
      {99.5, 1, 1},   // Mercury 0.5 degree behind the Sun, closing by 1 degree per day
      {99.5, 0, 0},   // no motion at all
      {98.5, 1, 0},   // too far behind to reach the Sun within the step
      {100.5, 1, 0},  // already ahead: separating
  };
  for (const auto& c : cases) {
    World w;
    w.SetSnapLon(0, 100.0);
    w.SetSnapLon(2, c.mercury);
    TModelObjectDef d = Aspect({0}, {2}, {1}, 1, 1);
    d.Mode = 1;
    Put<std::uint8_t>(d, "A55", static_cast<std::uint8_t>(c.synthesis));
    EXPECT_EQ(Walk(d, w, &DispatchEvent).hits, c.hits) << c.mercury << " " << c.synthesis;
  }
}

// ---- Kind 0: an empty set calls nothing.
TEST(EvaluateObject, EmptyBodySetNeverCallsTheEngine) {
  World w;
  TModelObjectDef d = Def(0);
  Walk(d, w);
  EXPECT_TRUE(g_calls.empty());
  PutSet(d, "P1", {1, 4});
  Walk(d, w);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].SignHouse.Body, 4);
}

// ---- Kind 29: decided without the engine.
TEST(EvaluateObject, AgeTestWindow) {
  constexpr double kYear = 365.24219879 * 2.737850787e-05;
  struct Case {
    int test;
    double years_after_chart;
    int hits;
  };
  const Case cases[] = {
      {2, 0.5, 0}, {2, 1.0, 0}, {2, 1.5, 1}, {2, 1.999, 1}, {2, 2.5, 0},
      {0, 0.5, 1}, {0, 1.5, 0}, {1, 0.5, 0}, {1, 1.5, 1},   {7, 1.5, 0},
  };
  for (const auto& c : cases) {
    World w;
    w.sample_time = 0.5 + c.years_after_chart * kYear;
    TModelObjectDef d = Def(29);
    Put<std::uint8_t>(d, "TST1", static_cast<std::uint8_t>(c.test));
    Put(d, "TST2", 1.0);
    Put(d, "TST3", 2.0);
    const Result r = Walk(d, w);
    EXPECT_EQ(r.hits, c.hits) << c.test << " " << c.years_after_chart;
    EXPECT_EQ(r.value, c.hits);
    EXPECT_EQ(r.measure, c.hits);
    EXPECT_TRUE(g_calls.empty());
  }
  World w;
  w.sample_time = 1e10;
  TModelObjectDef d = Def(29);
  Put(d, "TST2", -5.0);
  EXPECT_EQ(Walk(d, w).hits, 0);
}

// ---- Hits: counts, strengths, the object value and the found events.
TEST(EvaluateObject, HitsAddStrengthOrOneByKind) {
  World w;
  g_hit = [](const TEventParams&) { return true; };
  g_strength = 0.25;
  std::vector<TEventParams> found;
  Result r = Walk(Aspect({0}, {1, 2}, {1}), w, &RecordingEngine, &found);
  EXPECT_EQ(r.hits, 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(r.value), 0.5);  // kind 2 adds the strength
  EXPECT_DOUBLE_EQ(static_cast<double>(r.strength), 0.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(r.measure), 4.0);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].HitMark, kHitMark);

  TModelObjectDef d = Def(0, 1);  // a crossing object: no sums, value 1.0 per hit
  PutSet(d, "P1", {1, 2, 3});
  r = Walk(d, w);
  EXPECT_EQ(r.hits, 3);
  EXPECT_EQ(r.value, 3.0);
  EXPECT_EQ(r.strength, 0.0);
  EXPECT_EQ(r.measure, 0.0);
  g_hit = nullptr;
}

// ---- The container: weights, value modes and the summary list.
struct ModelFixture : ::testing::Test {
  World w;
  TEvList model;
  void Add(const TModelObjectDef& d, double weight) { model.AddObject(d, "", weight, 1e10, 1e10, 2.7); }
  double Eval(std::uint8_t mode, std::vector<TEvInfoElementAbout>* info = nullptr) {
    g_calls.clear();
    return EvaluateModelWith(&RecordingEngine, model, w.Call(), mode, info, true);
  }
  void TearDown() override { g_hit = nullptr; }
};

TEST_F(ModelFixture, WeightZeroNeverCallsTheEngine) {
  Add(Aspect({0, 1}, {2, 3}, {1, 2}), 0.0);
  Add(Aspect({4}, {5}, {1}), 0.0);
  g_hit = [](const TEventParams&) { return true; };
  EXPECT_EQ(Eval(1), 0.0);
  EXPECT_TRUE(g_calls.empty());
  // With a summary list every object is evaluated and reported.
  std::vector<TEvInfoElementAbout> info(3);
  EXPECT_EQ(Eval(1, &info), 0.0);
  EXPECT_EQ(g_calls.size(), 9u);
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[1].Index, 1);
}

TEST_F(ModelFixture, ValueModesAndSummaries) {
  g_hit = [](const TEventParams& p) { return p.Aspect.BodyB != 3; };
  g_strength = 0.25;
  Add(Aspect({0}, {2, 3, 4}, {1}), 2.0);  // two hits, one measure that means nothing
  Add(Aspect({5}, {6}, {1}), -4.0);       // one hit, single bodies: its measure counts
  Add(Aspect({7}, {3}, {1}), 1.0);        // never hits
  EXPECT_DOUBLE_EQ(Eval(1), 2.0 * 0.5 - 4.0 * 0.25);
  EXPECT_DOUBLE_EQ(Eval(0), 2.0 * 2 - 4.0 * 1);
  EXPECT_DOUBLE_EQ(Eval(9), Eval(1));  // other modes count as the value mode

  std::vector<TEvInfoElementAbout> info;
  Eval(1, &info);
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[0].Index, 0);
  EXPECT_DOUBLE_EQ(info[0].Value, 0.5);
  EXPECT_EQ(info[0].Measure, 1e10);
  EXPECT_EQ(info[1].Index, 1);
  EXPECT_DOUBLE_EQ(info[1].Measure, 2.0);
  Eval(0, &info);
  EXPECT_DOUBLE_EQ(info[0].Value, 2.0);
}

TEST_F(ModelFixture, EmptyModelIsZero) { EXPECT_EQ(Eval(1), 0.0); }

// Asked for the objects' shares, the evaluation walks exactly what it walks without (weight 0
// still skipped), gives the same value, and lists every object that hit with its weight, value,
// the product it added and each hit's record, strength and measure; the others not at all.
TEST_F(ModelFixture, ContributionsAreTheTermsOfTheValue) {
  g_hit = [](const TEventParams& p) { return p.Aspect.BodyB != 3; };
  g_strength = 0.25;
  Add(Aspect({0}, {2, 3, 4}, {1}), 2.0);  // hits with B = 2 and 4
  Add(Aspect({5}, {6}, {1}), 0.0);        // weight 0: not walked
  Add(Aspect({7}, {3}, {1}), 1.0);        // never hits
  Add(Aspect({5}, {6}, {1}), -4.0);
  for (std::uint8_t mode : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const double plain = Eval(mode);
    const std::size_t plain_calls = g_calls.size();
    std::vector<TObjectContribution> shares(1);  // emptied first
    ModelCall call = w.Call();
    call.contributions = &shares;
    g_calls.clear();
    const double value = EvaluateModelWith(&RecordingEngine, model, call, mode, nullptr, true);
    EXPECT_EQ(value, plain);
    EXPECT_EQ(g_calls.size(), plain_calls);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].Index, 0);
    EXPECT_EQ(shares[0].Weight, 2.0);
    EXPECT_EQ(shares[0].Hits, 2);
    EXPECT_EQ(shares[0].ObjectValue, mode == 0 ? 2.0L : 0.5L);
    EXPECT_EQ(shares[0].Contribution, 2.0L * shares[0].ObjectValue);
    ASSERT_EQ(shares[0].Events.size(), 2u);
    EXPECT_EQ(shares[0].Events[0].Event.Aspect.BodyB, 2);
    EXPECT_EQ(shares[0].Events[1].Event.Aspect.BodyB, 4);
    EXPECT_EQ(shares[0].Events[1].Event.HitMark, kHitMark);
    EXPECT_EQ(shares[0].Events[1].Strength, 0.25);
    EXPECT_EQ(shares[0].Events[1].Measure, 2.0);
    EXPECT_EQ(shares[1].Index, 3);
    EXPECT_EQ(shares[1].Contribution, -4.0L * shares[1].ObjectValue);
    EXPECT_EQ(static_cast<double>(shares[0].Contribution + shares[1].Contribution), value);
  }
}

// ---- The model's call record as the engine receives it.
struct SeenCall {
  EventCall call;  // the chart pointers are only valid during the evaluation
  double chart_times[4];
};
SeenCall g_seen;
bool SeeingEngine(const TEventParams&, const EventCall& c, EventResult&) {
  g_seen.call = c;
  for (int m = 0; m < 4; ++m) g_seen.chart_times[m] = c.charts[m]->ChartTime;
  return false;
}

TEST_F(ModelFixture, TheEngineReadsTheModelCall) {
  Add(Aspect({0}, {1}, {1}), 1.0);
  w.charts[2].ChartTime = w.charts[1].ChartTime + 2 * kOneDay;  // the chart two days on
  const ModelCall moving{.snaps = {&w.snaps[0], &w.snaps[1], &w.snaps[2], &w.snaps[3]},
                         .chart_cur = &w.charts[1],
                         .chart_next = &w.charts[2],
                         .step_days = 0.3,
                         .sample_century_time_ut = 1.25,
                         .zone_hours = -5.0,
                         .chart_motion = true,
                         .observer_lat_deg = 40.7,
                         .observer_lon_deg = -74.0};
  EvaluateModelWith(&SeeingEngine, model, moving, 1, nullptr, true);
  const EventCall& c = g_seen.call;
  for (int m = 0; m < 4; ++m) EXPECT_EQ(c.snaps[m], &w.snaps[m]) << m;
  EXPECT_EQ(c.charts[kCur], &w.charts[1]);
  EXPECT_EQ(c.charts[kNext], &w.charts[2]);
  // The previous and after-next charts lie on the line through the two given.
  EXPECT_NEAR(g_seen.chart_times[kPrev], 0.5 - 2 * kOneDay, 1e-12);
  EXPECT_NEAR(g_seen.chart_times[kNext2], 0.5 + 4 * kOneDay, 1e-12);
  EXPECT_NEAR(c.chart_step_days, 2.0, 1e-9);
  EXPECT_EQ(c.chart_time, 0.5);
  EXPECT_EQ(c.step_days, 0.3);
  EXPECT_EQ(c.sample_time, 1.25);
  EXPECT_EQ(c.zone_hours, -5.0);
  EXPECT_TRUE(c.chart_motion);
  EXPECT_EQ(c.observer_lat, 40.7);
  EXPECT_EQ(c.observer_lon, -74.0);
  EXPECT_FALSE(c.want_time);
  EXPECT_EQ(c.bars, nullptr);

  // One chart for both moments stands for all four, with no step.
  EvaluateModelWith(&SeeingEngine, model, w.Call(), 1, nullptr, true);
  for (int m = 0; m < 4; ++m) EXPECT_EQ(g_seen.call.charts[m], &w.charts[1]) << m;
  EXPECT_EQ(g_seen.call.chart_step_days, 0.0);
}

// ---- Kind 3: the pair filter, the third body distinct from the pair, the ranking filter.
TEST(EvaluateObject, MidpointWalkAndRanking) {
  World w;
  auto triples = [] {
    std::vector<std::tuple<int, int, int>> v;
    for (const auto& p : g_calls) v.emplace_back(p.Midpoint.BodyA, p.Midpoint.BodyB, p.Midpoint.BodyC);
    return v;
  };
  TModelObjectDef d = Def(3);
  Put<std::uint8_t>(d, "M0", 1);
  PutSet(d, "M1", {0, 1});
  PutSet(d, "M2", {0, 1});
  PutSet(d, "M3", {1});
  Put<std::uint8_t>(d, "M4", 1);
  PutSet(d, "M5", {0, 1, 6});
  Walk(d, w);
  EXPECT_EQ(triples(), (std::vector<std::tuple<int, int, int>>{{0, 1, 6}}));

  Put<std::uint8_t>(d, "M4", 0);  // C from the other source: it may be A or B
  Walk(d, w);
  EXPECT_EQ(triples(), (std::vector<std::tuple<int, int, int>>{{0, 1, 0}, {0, 1, 1}, {0, 1, 6}}));

  // Ranking: C's cycle no longer than A's and B's. Saturn (6) against the Sun (0) and Mars (4)
  // is slower, the Moon (1) is faster.
  PutSet(d, "M1", {0});
  PutSet(d, "M2", {4});
  Put<std::uint8_t>(d, "M9", 1);
  Walk(d, w);
  EXPECT_EQ(triples(), (std::vector<std::tuple<int, int, int>>{{0, 4, 0}, {0, 4, 1}}));
}

TEST(EvaluateObject, CycleLengths) {
  EXPECT_EQ(CycleLengthOf(2), CycleLengthOf(0));
  EXPECT_LT(CycleLengthOf(1), CycleLengthOf(0));
  EXPECT_EQ(CycleLengthOf(34), CycleLengthOf(1));  // composite Sun + Moon - Mercury
  EXPECT_EQ(CycleLengthOf(18), 2.737850787e-05);
  EXPECT_GT(CycleLengthOf(37), CycleLengthOf(9));
}

// ---- Kind 10: state only, bodies limited with quantity 1, the walked body out of the set.
TEST(EvaluateObject, FigureTemplateSets) {
  World w;
  TModelObjectDef d = Def(10, 1);
  Put<std::uint8_t>(d, "F1", 1);
  PutSet(d, "F2", {0, 1, 2});
  Put<std::uint8_t>(d, "F3", 1);
  PutSet(d, "F4", {0, 1, 3, 20});
  PutSet(d, "F5", {2});
  Put<std::uint8_t>(d, "F7", 1);
  Walk(d, w);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].Mode, 0);
  EXPECT_EQ(g_calls[0].FigureTemplate.Body, 0);
  EXPECT_EQ(g_calls[0].FigureTemplate.BodySet, (Set256{3}));
  EXPECT_EQ(g_calls[1].FigureTemplate.Body, 2);
  EXPECT_EQ(g_calls[1].FigureTemplate.BodySet, (Set256{0, 3}));

  Put<std::uint8_t>(d, "F7", 0);  // no limit; the set from the other source keeps every body
  Put<std::uint8_t>(d, "F3", 0);
  Walk(d, w);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[1].FigureTemplate.BodySet, (Set256{0, 1, 3, 20}));
}

// ---- Kind 49: degree marks turned into one-degree crossings of kind 4.
TEST(EvaluateObject, DegreeMarksPreparedAsDegreeRange) {
  World w;
  TModelObjectDef d = Def(49, 0);
  PutSet(d, "ST_1", {0, 2});
  Put<std::uint8_t>(d, "ST_2", 0);
  Put(d, "ST_3", 5.0);
  Put(d, "ST_4", 10.0);
  Put<std::int32_t>(d, "ST_5", 1);
  Put<std::int32_t>(d, "ST_6", 1);
  Walk(d, w);
  struct Want {
    int body, sign_base;
    double x;
  };
  // Body 0: marks -1, 0, 1 at -5, 5, 15 are placed in their signs. Body 2 with mark 0 fails the
  // pair test (0 and 2), so that mark keeps the plain degree and sign base 1.
  const Want want[] = {{0, 12, 25}, {0, 1, 5}, {0, 1, 15}, {2, 12, 25}, {2, 1, 5}, {2, 1, 15}};
  ASSERT_EQ(g_calls.size(), std::size(want));
  for (std::size_t i = 0; i < g_calls.size(); ++i) {
    const TEventParams& p = g_calls[i];
    EXPECT_EQ(p.Kind, 4);
    EXPECT_EQ(p.Mode, 1);
    EXPECT_EQ(p.DegreeRange.FromTransit, 1);
    EXPECT_EQ(p.DegreeRange.Body, want[i].body) << i;
    EXPECT_EQ(p.DegreeRange.SignBase, want[i].sign_base) << i;
    EXPECT_DOUBLE_EQ(p.DegreeRange.Low, want[i].x) << i;
    EXPECT_EQ(p.DegreeRange.High, p.DegreeRange.Low);
  }
  // An absurd number of marks from a file is walked only partly instead of for hours.
  Put<std::int32_t>(d, "ST_5", 2147483647);
  Put<std::int32_t>(d, "ST_6", 2147483647);
  PutSet(d, "ST_1", {0});
  Walk(d, w);
  EXPECT_GT(g_calls.size(), 1000u);
  EXPECT_LT(g_calls.size(), 1000000u);
  Put<std::int32_t>(d, "ST_5", 1);
  Put<std::int32_t>(d, "ST_6", 1);
  // Latitude marks are never moved into signs: -5 stays -5.
  Put<std::uint8_t>(d, "ST_2", 4);
  PutSet(d, "ST_1", {0});
  Walk(d, w);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].DegreeRange.Low, -5.0);
  EXPECT_EQ(g_calls[0].DegreeRange.SignBase, 1);
}

// ---- Kind 4: sign bases walked by quantity.
TEST(EvaluateObject, DegreeRangeSignBasesByQuantity) {
  World w;
  struct Case {
    int quantity;
    std::vector<int> bases;
  };
  const Case cases[] = {{0, {3, 12}}, {2, {3, 12}}, {4, {1}}, {3, {}}, {9, {}}};
  for (const auto& c : cases) {
    TModelObjectDef d = Def(4);
    PutSet(d, "C1", {0});
    PutSet(d, "C2", {0, 3, 12, 13});
    Put<std::uint8_t>(d, "C3", static_cast<std::uint8_t>(c.quantity));
    Walk(d, w);
    std::vector<int> got;
    for (const auto& p : g_calls) got.push_back(p.DegreeRange.SignBase);
    EXPECT_EQ(got, c.bases) << c.quantity;
  }
}

// ---- Kinds 11, 12, 26, 45, 46, 47: skips and combinations.
TEST(EvaluateObject, OtherWalks) {
  World w;
  {
    TModelObjectDef d = Def(12);
    PutSet(d, "BT2", {1, 2, 3, 4});
    Put<std::uint8_t>(d, "BT4", 2);
    Put<std::uint8_t>(d, "BT5", 4);
    Walk(d, w);
    std::vector<int> got;
    for (const auto& p : g_calls) got.push_back(p.Enclosure.BodyA);
    EXPECT_EQ(got, (std::vector<int>{1, 3}));
  }
  {
    TModelObjectDef d = Def(26);
    PutSet(d, "ATA3", {1, 2});
    PutSet(d, "ATA5", {5});
    std::array<std::int32_t, 70> objects{};
    objects[3] = 1001;
    objects[9] = 2002;
    Put(d, "ATA2", objects);
    Walk(d, w);
    std::vector<std::pair<int, int>> got;
    for (const auto& p : g_calls)
      got.emplace_back(p.ExternalAspect.AspectType, p.ExternalAspect.ObjectNumber);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 1001}, {1, 2002}, {2, 1001}, {2, 2002}}));
  }
  {
    TModelObjectDef d = Def(45);
    PutSet(d, "C_1", {1, 2, 3, 4});
    Put<std::int32_t>(d, "C_2", 3);
    Walk(d, w);
    EXPECT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls.back().AspectFigure.Bodies[0], 2);
    Put<std::int32_t>(d, "C_2", 4);
    Walk(d, w);
    EXPECT_EQ(g_calls.size(), 1u);
    Put<std::int32_t>(d, "C_2", 5);
    Walk(d, w);
    EXPECT_TRUE(g_calls.empty());
  }
  {
    TModelObjectDef d = Def(47);
    PutSet(d, "U_1", {0, 1});
    PutSet(d, "U_2", {0, 1, 2});
    Walk(d, w);
    std::vector<Pair> got;
    for (const auto& p : g_calls) got.emplace_back(p.PairFigure.BodyA, p.PairFigure.BodyB);
    EXPECT_EQ(got, (std::vector<Pair>{{0, 1}, {0, 2}, {1, 2}}));
  }
  for (int kind : {22, 28, 36, 38, 46, 51, 200}) {
    Walk(Def(kind), w);
    EXPECT_TRUE(g_calls.empty()) << kind;
  }
  for (int kind : {15, 39, 40, 44, 48, 50}) {
    Walk(Def(kind), w);
    EXPECT_EQ(g_calls.size(), 1u) << kind;
  }
}

// ---- The availability check.
TEST(CanEvaluate, QuantityTest) {
  struct Case {
    int q, body;
    bool defined;
  };
  const Case cases[] = {{0, 39, true}, {0, 40, false},  {1, 14, true},  {1, 15, false}, {2, 1, false},
                        {2, 0, true},  {7, 0, false},   {7, 9, true},   {9, 1, false},  {12, 1, false},
                        {12, 9, true}, {13, 10, false}, {10, 30, true}, {14, 0, false}};
  for (const auto& c : cases) EXPECT_EQ(QuantityDefined(c.q, c.body), c.defined) << c.q << " " << c.body;
}

TEST(CanEvaluate, KindRequirements) {
  World w;
  const TPositionSnapshot& snap = w.snaps[1];
  EventChart chart = w.charts[1];
  chart.PointOn[6] = 0;
  chart.Phase[3] = 1e10f;
  auto aspect = [](int from_a, int a, int from_b, int b, int quantity) {
    TEventParams p;
    p.Kind = 2;
    p.Aspect = {};
    p.Aspect.FromTransitA = static_cast<std::uint8_t>(from_a);
    p.Aspect.BodyA = static_cast<std::uint8_t>(a);
    p.Aspect.FromTransitB = static_cast<std::uint8_t>(from_b);
    p.Aspect.BodyB = static_cast<std::uint8_t>(b);
    p.Aspect.Quantity = static_cast<std::uint8_t>(quantity);
    return p;
  };
  auto orbit = [](int body) {
    TEventParams p;
    p.Kind = 9;
    p.OrbitPoint.FromTransit = 1;
    p.OrbitPoint.Body = static_cast<std::uint8_t>(body);
    return p;
  };
  struct Case {
    const char* name;
    TEventParams p;
    bool conditions_empty;
    bool ok;
  };
  const Case cases[] = {
      {"chart body on", aspect(1, 0, 0, 5, 0), true, true},
      {"chart body off", aspect(1, 0, 0, 6, 0), true, false},
      {"other source flags skip the test", aspect(1, 0, 7, 6, 0), true, true},
      {"quantity not defined for the body", aspect(1, 0, 0, 20, 4), true, false},
      {"phase missing from the chart", aspect(1, 2, 0, 3, 7), true, false},
      {"latitude with conditions", aspect(1, 2, 0, 3, 4), false, false},
      {"longitude with conditions", aspect(1, 2, 0, 3, 0), false, true},
      {"orbit points of planets only", orbit(0), true, false},
      {"orbit point of Mars", orbit(4), true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(CanEvaluate(c.p, snap, chart, c.conditions_empty), c.ok) << c.name;

  TPositionSnapshot missing = snap;
  missing.SnapLon[4] = kReal48NoValue;
  EXPECT_FALSE(CanEvaluate(orbit(4), missing, chart));
}

// Every kind's check against two moments: one where every point is available (in the chart and
// in the snapshot) and one where none is. A kind that needs a body passes the first and fails
// the second; a kind without checks passes both; kind 22 passes neither. Further rows hold the
// kinds' own rules (quantity not defined for the body, source flags that skip the test).
TEST(CanEvaluate, EveryKindAgainstFullAndEmptyMoments) {
  World w;
  const TPositionSnapshot& full_snap = w.snaps[1];
  const EventChart& full_chart = w.charts[1];
  TPositionSnapshot empty_snap = full_snap;
  EventChart empty_chart = full_chart;
  for (int i = 0; i < 40; ++i) {
    empty_snap.SnapLon[i] = kReal48NoValue;
    empty_chart.PointOn[i] = 0;
  }
  using Fill = void (*)(TEventParams&);
  struct Case {
    int kind;
    const char* name;
    Fill fill;
    bool full, empty;
  };
  // Sources: 0 chart, 1 snapshot; 7 skips the availability test. Body 4 has every quantity.
  const Case cases[] = {
      {0, "body",
       [](TEventParams& p) {
         p.SignHouse.FromTransit = 0;
         p.SignHouse.Body = 4;
       },
       true, false},
      {0, "latitude of point 20",
       [](TEventParams& p) {
         p.SignHouse.Body = 20;
         p.SignHouse.Quantity = 4;
       },
       false, false},
      {0, "source 7 skips",
       [](TEventParams& p) {
         p.SignHouse.FromTransit = 7;
         p.SignHouse.Body = 4;
       },
       true, true},
      {1, "body",
       [](TEventParams& p) {
         p.MotionState.FromTransit = 1;
         p.MotionState.Body = 4;
       },
       true, false},
      {1, "RA of point 20",
       [](TEventParams& p) {
         p.MotionState.FromTransit = 7;
         p.MotionState.Body = 20;
         p.MotionState.Quantity = 1;
       },
       false, false},
      {2, "bodies",
       [](TEventParams& p) {
         p.Aspect.FromTransitA = 1;
         p.Aspect.BodyA = 4;
         p.Aspect.BodyB = 5;
       },
       true, false},
      {2, "sources 7 skip",
       [](TEventParams& p) {
         p.Aspect.FromTransitA = 7;
         p.Aspect.FromTransitB = 7;
         p.Aspect.BodyA = 4;
       },
       true, true},
      {3, "bodies",
       [](TEventParams& p) {
         p.Midpoint.FromTransitAB = 1;
         p.Midpoint.BodyA = 4;
         p.Midpoint.BodyB = 5;
         p.Midpoint.FromTransitC = 7;
       },
       true, false},
      {3, "C from the chart",
       [](TEventParams& p) {
         p.Midpoint.FromTransitAB = 7;
         p.Midpoint.FromTransitC = 0;
         p.Midpoint.BodyC = 6;
       },
       true, false},
      {3, "latitude of C = 20",
       [](TEventParams& p) {
         p.Midpoint.FromTransitAB = 7;
         p.Midpoint.FromTransitC = 7;
         p.Midpoint.BodyC = 20;
         p.Midpoint.Quantity = 4;
       },
       false, false},
      {4, "body", [](TEventParams& p) { p.DegreeRange.Body = 4; }, true, false},
      {4, "heliocentric Moon",
       [](TEventParams& p) {
         p.DegreeRange.FromTransit = 7;
         p.DegreeRange.Body = 1;
         p.DegreeRange.Quantity = 2;
       },
       false, false},
      {5, "body",
       [](TEventParams& p) {
         p.SpeedRange.FromTransit = 1;
         p.SpeedRange.Body = 4;
       },
       true, false},
      {6, "bodies",
       [](TEventParams& p) {
         p.RelativeSpeed.BodyA = 4;
         p.RelativeSpeed.BodyB = 5;
       },
       true, false},
      {6, "latitude of B = 20",
       [](TEventParams& p) {
         p.RelativeSpeed.FromTransit = 7;
         p.RelativeSpeed.BodyB = 20;
         p.RelativeSpeed.Quantity = 4;
       },
       false, false},
      {7, "Sun, Moon and body",
       [](TEventParams& p) {
         p.PhaseOctant.FromTransit = 1;
         p.PhaseOctant.Body = 4;
       },
       true, false},
      {7, "source 7 skips",
       [](TEventParams& p) {
         p.PhaseOctant.FromTransit = 7;
         p.PhaseOctant.Body = 4;
       },
       true, true},
      {8, "bodies",
       [](TEventParams& p) {
         p.DiffMidpoint.BodyA = 4;
         p.DiffMidpoint.FromTransitB = 1;
         p.DiffMidpoint.BodyB = 5;
       },
       true, false},
      {8, "phase of the Sun",
       [](TEventParams& p) {
         p.DiffMidpoint.FromTransitA = 7;
         p.DiffMidpoint.FromTransitB = 7;
         p.DiffMidpoint.Quantity = 7;
       },
       false, false},
      {9, "Mars", [](TEventParams& p) { p.OrbitPoint.Body = 4; }, true, false},
      {9, "not the Sun",
       [](TEventParams& p) {
         p.OrbitPoint.FromTransit = 7;
         p.OrbitPoint.Body = 0;
       },
       false, false},
      {10, "point and set",
       [](TEventParams& p) {
         p.FigureTemplate.Body = 4;
         p.FigureTemplate.SetSource = 1;
         p.FigureTemplate.BodySet = {5, 6};
       },
       true, false},
      {10, "set from the chart",
       [](TEventParams& p) {
         p.FigureTemplate.FromTransit = 7;
         p.FigureTemplate.SetSource = 0;
         p.FigureTemplate.BodySet = {5};
       },
       true, false},
      {10, "heliocentric Moon in the set",
       [](TEventParams& p) {
         p.FigureTemplate.FromTransit = 7;
         p.FigureTemplate.SetSource = 7;
         p.FigureTemplate.BodySet = {1};
         p.FigureTemplate.Quantity = 1;
       },
       false, false},
      {11, "bodies",
       [](TEventParams& p) {
         p.ConjunctionSide.BodyA = 4;
         p.ConjunctionSide.FromTransitB = 1;
         p.ConjunctionSide.BodyB = 5;
       },
       true, false},
      {12, "bodies",
       [](TEventParams& p) {
         p.Enclosure.FromTransitA = 7;
         p.Enclosure.BodyB = 4;
         p.Enclosure.BodyC = 5;
       },
       true, false},
      {12, "source 7 skips",
       [](TEventParams& p) {
         p.Enclosure.FromTransitA = 7;
         p.Enclosure.FromTransitBC = 7;
       },
       true, true},
      {13, "bodies",
       [](TEventParams& p) {
         p.CustomAngle.BodyA = 4;
         p.CustomAngle.FromTransitB = 1;
         p.CustomAngle.BodyB = 5;
       },
       true, false},
      {13, "code 2 without the Sun",
       [](TEventParams& p) {
         p.CustomAngle.FromTransitA = 7;
         p.CustomAngle.FromTransitB = 7;
         p.CustomAngle.BodyA = 0;
         p.CustomAngle.BodyB = 4;
         p.CustomAngle.Quantity = 2;
       },
       false, false},
      {14, "no checks", [](TEventParams&) {}, true, true},
      {15, "Moon and set",
       [](TEventParams& p) {
         p.VoidMoon.FromTransit = 1;
         p.VoidMoon.BodySet = {0, 4};
       },
       true, false},
      {16, "point from the snapshots, B from the chart",
       [](TEventParams& p) {
         p.FormulaPoint.Source = 0;
         p.FormulaPoint.BodyB = 4;
       },
       true, false},
      {16, "source code 4 skips", [](TEventParams& p) { p.FormulaPoint.Source = 4; }, true, true},
      {16, "latitude of B = 20",
       [](TEventParams& p) {
         p.FormulaPoint.Source = 4;
         p.FormulaPoint.BodyB = 20;
         p.FormulaPoint.Quantity = 4;
       },
       false, false},
      {17, "bodies",
       [](TEventParams& p) {
         p.BodyPair.FromTransit = 1;
         p.BodyPair.BodyA = 4;
         p.BodyPair.BodyB = 5;
       },
       true, false},
      {18, "cusps",
       [](TEventParams& p) {
         p.CuspSign.TestMode = 1;
         p.CuspSign.BodySource = 0;
         p.CuspSign.CuspSource = 0;
       },
       true, false},
      {18, "the body in test mode 0",
       [](TEventParams& p) {
         p.CuspSign.TestMode = 0;
         p.CuspSign.BodySource = 1;
         p.CuspSign.Body = 4;
         p.CuspSign.CuspSource = 7;
       },
       true, false},
      {18, "no body in test mode 1",
       [](TEventParams& p) {
         p.CuspSign.TestMode = 1;
         p.CuspSign.BodySource = 1;
         p.CuspSign.CuspSource = 7;
       },
       true, true},
      {19, "bodies",
       [](TEventParams& p) {
         p.BodyPair.BodyA = 4;
         p.BodyPair.BodyB = 5;
       },
       true, false},
      {20, "cusps", [](TEventParams& p) { p.HouseReception.FromTransit = 1; }, true, false},
      {21, "cusps",
       [](TEventParams& p) {
         p.Dispositor.FromTransit = 7;
         p.Dispositor.CuspSource = 0;
       },
       true, false},
      {22, "never", [](TEventParams&) {}, false, false},
      {23, "no checks", [](TEventParams&) {}, true, true},
      {24, "body",
       [](TEventParams& p) {
         p.Dignity.FromTransit = 1;
         p.Dignity.Body = 4;
       },
       true, false},
      {25, "Moon", [](TEventParams& p) { p.MoonNextAspect.FromTransit = 0; }, true, false},
      {26, "body B",
       [](TEventParams& p) {
         p.ExternalAspect.FromTransit = 7;
         p.ExternalAspect.FromTransitB = 1;
         p.ExternalAspect.BodyB = 4;
       },
       true, false},
      {27, "bodies",
       [](TEventParams& p) {
         p.TwelfthDistance.FromTransitA = 7;
         p.TwelfthDistance.FromTransitB = 0;
         p.TwelfthDistance.BodyB = 4;
       },
       true, false},
      {29, "no checks", [](TEventParams&) {}, true, true},
      {30, "Sun and planets for sub-kind 1",
       [](TEventParams& p) {
         p.Physical.SubKind = 1;
         p.Physical.Source = 0;
       },
       true, false},
      {30, "no bodies for sub-kind 5",
       [](TEventParams& p) {
         p.Physical.SubKind = 5;
         p.Physical.Source = 0;
       },
       true, true},
      {31, "bodies",
       [](TEventParams& p) {
         p.Diurnal.FromTransit = 1;
         p.Diurnal.BodyA = 4;
         p.Diurnal.BodyB = 5;
       },
       true, false},
      {31, "declination of point 20",
       [](TEventParams& p) {
         p.Diurnal.FromTransit = 7;
         p.Diurnal.BodyA = 20;
         p.Diurnal.Quantity = 5;
       },
       false, false},
  };
  std::array<bool, kEventKindCount> seen{};
  for (const auto& c : cases) {
    TEventParams p;
    p.Kind = static_cast<std::uint8_t>(c.kind);
    std::fill(std::begin(p.Raw), std::end(p.Raw), std::uint8_t{0});
    c.fill(p);
    seen[static_cast<std::size_t>(c.kind)] = true;
    EXPECT_EQ(CanEvaluate(p, full_snap, full_chart), c.full) << "kind " << c.kind << ", " << c.name;
    EXPECT_EQ(CanEvaluate(p, empty_snap, empty_chart), c.empty) << "kind " << c.kind << ", " << c.name;
  }
  // The kinds above 31 check nothing, whatever their record holds (49 included, though its
  // engine is the degree range's); so do kind numbers past the last kind.
  for (int kind = 0; kind < 256; ++kind) {
    if (kind < kEventKindCount && seen[static_cast<std::size_t>(kind)]) continue;
    for (std::uint8_t fill : {0, 7, 255}) {
      TEventParams p;
      p.Kind = static_cast<std::uint8_t>(kind);
      std::fill(std::begin(p.Raw), std::end(p.Raw), fill);
      EXPECT_TRUE(CanEvaluate(p, empty_snap, empty_chart)) << "kind " << kind << ", bytes " << int{fill};
    }
  }
}

// ---- Chart extrapolation.
TEST(ExtrapolateChart, ThreePointLine) {
  EventChart cur, next;
  cur.ChartTime = 1.0;
  next.ChartTime = 1.01;
  cur.Lon[0] = 350.0;
  next.Lon[0] = 10.0;  // across 0 degrees
  cur.Lon[1] = 100.0;
  next.Lon[1] = 1e10;  // no value next: none extrapolated
  next.Lon[2] = 50.0;  // no value now: stays without value
  cur.Lat[3] = 1.0;
  next.Lat[3] = 2.0;
  cur.RA[4] = 20.0;
  next.RA[4] = 25.0;
  cur.HelioLon[5] = 5.0;
  next.HelioLon[5] = 355.0;
  cur.Dist[0] = 1.5;
  next.Dist[0] = 9.0;  // other fields: copies of the current chart

  const EventChart prev = ExtrapolateChart(cur, next, 1);
  const EventChart after = ExtrapolateChart(cur, next, 4);
  EXPECT_DOUBLE_EQ(prev.ChartTime, 0.99);
  EXPECT_DOUBLE_EQ(after.ChartTime, 1.02);
  EXPECT_NEAR(prev.Lon[0], 330.0, 1e-9);
  EXPECT_NEAR(after.Lon[0], 30.0, 1e-9);
  EXPECT_EQ(prev.Lon[1], 1e10);
  EXPECT_EQ(after.Lon[1], 1e10);
  EXPECT_EQ(after.Lon[2], 1e10);
  EXPECT_NEAR(prev.Lat[3], 0.0, 1e-12);
  EXPECT_NEAR(after.Lat[3], 3.0, 1e-12);
  EXPECT_NEAR(prev.RA[4], 15.0, 1e-9);
  EXPECT_NEAR(after.RA[4], 30.0, 1e-9);
  EXPECT_NEAR(prev.HelioLon[5], 15.0, 1e-9);
  EXPECT_NEAR(after.HelioLon[5], 345.0, 1e-9);
  EXPECT_EQ(after.Dist[0], 1.5);

  // A fixed chart (dT = 0) is copied as it is, unreduced values included.
  cur.Lon[34] = 400.0;
  const EventChart same = ExtrapolateChart(cur, cur, 4);
  EXPECT_EQ(same.ChartTime, cur.ChartTime);
  EXPECT_EQ(same.Lon[34], 400.0);
  EXPECT_EQ(same.Lon[0], 350.0);
}

TEST(MeasureIsMeaningful, ByKindAndSets) {
  TModelObjectDef single = Aspect({0}, {1}, {1, 2});
  TModelObjectDef several = Aspect({0}, {1, 2}, {1});
  TModelObjectDef crossing = single;
  crossing.Mode = 1;
  EXPECT_TRUE(MeasureIsMeaningful(single));
  EXPECT_FALSE(MeasureIsMeaningful(several));
  EXPECT_FALSE(MeasureIsMeaningful(crossing));
  EXPECT_TRUE(MeasureIsMeaningful(Def(16)));
  EXPECT_FALSE(MeasureIsMeaningful(Def(0)));
  TModelObjectDef ext = Def(26);
  std::array<std::int32_t, 70> objects{};
  objects[5] = 7;
  Put(ext, "ATA2", objects);
  EXPECT_TRUE(MeasureIsMeaningful(ext));
  objects[6] = 8;
  Put(ext, "ATA2", objects);
  EXPECT_FALSE(MeasureIsMeaningful(ext));
}

// ---- The shipped short-term model through the real engine: transit Sun against natal Sun only.
TEST(ModelValue, ShippedModelAspectsOfOneBody) {
  TEvList model;
  ASSERT_GT(model.LoadModel(ZORA_SOURCE_DIR "/data/ZR_TN05varByAsp_nohs.HYP"), 0);
  ASSERT_EQ(model.Count(), 5);
  EventChart natal;
  natal.ChartTime = -0.2;
  natal.Lon[0] = 10.0;
  natal.PointOn[0] = 1;
  struct Case {
    double transit_sun;
    double value;  // weights: conjunction 1, sextile 0.5, square -1, trine 1, opposition -1
  };
  const Case cases[] = {{10.0, 1.0},   {70.0, 0.5}, {100.0, -1.0}, {250.0, 1.0},
                        {190.0, -1.0}, {45.0, 0.0}, {-1, 0.0}};
  for (const auto& c : cases) {
    TPositionSnapshot snap;
    snap.SnapTime = 0.26;
    snap.SnapObliquity = SnapshotObliquity(0.26);
    if (c.transit_sun >= 0) snap.SnapLon[0] = DoubleToReal48(c.transit_sun);
    const double v = model.Evaluate(testing::FixedChartCall(snap, natal, 7.3, 0.26), 1);
    EXPECT_NEAR(v, c.value, 1e-9) << c.transit_sun;
  }
}

// ---- Damaged parameter blocks of every kind: the evaluation ends with finite sums, through the
// real engine, whatever the bytes say.
TEST(EvaluateObject, DamagedParametersOfEveryKind) {
  World w;
  std::uint32_t seed = 12345;
  auto next_byte = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  for (int round = 0; round < 3; ++round) {
    for (int kind = 0; kind <= 51; ++kind) {
      TModelObjectDef d = Def(kind, round % 2);
      for (auto& b : d.KindParams) b = next_byte();
      std::vector<TEventParams> found;
      const Result r = Walk(d, w, &DispatchEvent, &found);
      // Every hit is counted once and leaves its output record; no hit, no value.
      EXPECT_EQ(static_cast<std::size_t>(r.hits), found.size()) << kind;
      for (const TEventParams& e : found) EXPECT_EQ(e.HitMark, 1) << kind;
      if (r.hits == 0) {
        EXPECT_EQ(r.value, 0) << kind;
      }
      EXPECT_TRUE(std::isfinite(static_cast<double>(r.value))) << kind;
      EXPECT_TRUE(std::isfinite(static_cast<double>(r.measure))) << kind;
    }
  }
}

}  // namespace
}  // namespace zora

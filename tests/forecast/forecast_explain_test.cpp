#include "forecast/forecast_explain.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "astro/angles.h"
#include "fixtures/catalogue_record.h"
#include "forecast/model_file_load.h"

namespace zora::testing {
namespace {

namespace fs = std::filesystem;
constexpr TDate kToday{2026, 12, 19};

std::string DemoModel(const char* name) { return std::string(ZORA_SOURCE_DIR) + "/data/" + name; }

// A natal chart of a plain record (17 May 1990, 0h, 0°/0°) and the transit snapshots of the
// two-week horizon around kToday.
class ExplainFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ComputeNatalChart(slots, EncodeCatalogueRecord(catalogue_record(BirthData{.name = "Test Index"})));
    snaps = TransitSnapshots(slots, horizon);
  }
  ~ExplainFixture() override { fs::remove_all(folder); }
  std::string Write(const std::string& name, const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  }

  TChartSlots slots;
  const TForecastHorizon horizon = ForecastHorizon(kToday, 1);
  std::vector<TPositionSnapshot> snaps;
  const fs::path folder = fs::temp_directory_path() / ("zora_explain_test_" + std::to_string(::getpid()));
};

// The explained values are the forecast's, bit for bit; the contributions, added in the objects'
// order as the evaluation adds them, give each value exactly; they are listed largest first; and
// an object's events account for its value (the demo models' aspect objects add their hits'
// strengths).
TEST_F(ExplainFixture, DemoModelsContributionsSumExactlyToEachValue) {
  for (const char* model : {kShortTermModel, kLongTermModel}) {
    SCOPED_TRACE(model);
    const TForecastCurve curve = ForecastValues(DemoModel(model), slots, horizon, snaps);
    const std::vector<TExplainedSample> samples = ExplainForecast(DemoModel(model), slots, horizon, snaps);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(kForecastSamples));
    int explained_objects = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      SCOPED_TRACE(i);
      const TExplainedSample& s = samples[i];
      EXPECT_EQ(std::bit_cast<std::uint64_t>(s.Value), std::bit_cast<std::uint64_t>(curve.Values[i]));
      EXPECT_EQ(s.Time, curve.Times[i]);
      std::vector<const TExplainedObject*> in_order;
      for (const TExplainedObject& o : s.Objects) in_order.push_back(&o);
      std::sort(in_order.begin(), in_order.end(), [](auto* a, auto* b) { return a->Index < b->Index; });
      long double total = 0;
      for (const TExplainedObject* o : in_order) total += o->ExactContribution;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(total)),
                std::bit_cast<std::uint64_t>(s.Value));
      for (std::size_t k = 1; k < s.Objects.size(); ++k)
        EXPECT_GE(std::fabs(s.Objects[k - 1].Contribution), std::fabs(s.Objects[k].Contribution));
      for (const TExplainedObject& o : s.Objects) {
        ++explained_objects;
        EXPECT_EQ(o.Contribution, static_cast<double>(o.Weight * static_cast<long double>(o.ObjectValue)));
        ASSERT_EQ(o.Events.size(), static_cast<std::size_t>(o.Hits));
        long double strengths = 0;
        for (const TExplainedEvent& e : o.Events) {
          strengths += e.Strength;
          EXPECT_EQ(e.Bodies.size(), 2u);
          EXPECT_GE(e.AspectType, 1);
          EXPECT_FALSE(e.Text.empty());
        }
        EXPECT_EQ(static_cast<double>(strengths), o.ObjectValue);
      }
    }
    EXPECT_GT(explained_objects, 0);
  }
}

// "Moon conjunct natal Sun, weight 2, orb 5": the samples it lights up name the transit Moon and
// the natal Sun, the conjunction and the orb at that moment (the Moon's distance from the natal
// Sun there); the other samples list nothing. An object of weight 0 and one that never hits are
// not listed.
TEST_F(ExplainFixture, AnAspectObjectNamesItsBodiesAspectAndOrb) {
  const std::string aspect = "_T=2\r\n_CM=0\r\nA0=1\r\nA1=1\r\nA2=1\r\nA3=0\r\nA4=0\r\nA6=5\r\n";
  const std::string file = Write("moon.HYP",
                                 "[OPTIONS]\r\nHEADER=moon\r\n"
                                 "[Moon]\r\n_H=Moon conjunct natal Sun\r\nWEIGHT=2\r\n" +
                                     aspect + "[Silent]\r\n_H=weightless\r\nWEIGHT=0\r\n" + aspect +
                                     "[Never]\r\n_H=never\r\nWEIGHT=1\r\n_T=22\r\n");
  const std::vector<TExplainedSample> samples = ExplainForecast(file, slots, horizon, snaps);
  const double natal_sun = slots.Natal().Lon[0];
  int lit = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(i);
    const TExplainedSample& s = samples[i];
    const double moon = SnapLonOf(snaps[i + 1], 1);
    if (s.Value == 0) {
      EXPECT_TRUE(s.Objects.empty());
      continue;
    }
    ++lit;
    ASSERT_EQ(s.Objects.size(), 1u);
    const TExplainedObject& o = s.Objects[0];
    EXPECT_EQ(o.Index, 0);
    EXPECT_EQ(o.Caption, "Moon conjunct natal Sun");
    EXPECT_EQ(o.Kind, 2);
    EXPECT_EQ(o.Weight, 2.0);
    EXPECT_EQ(o.Contribution, s.Value);
    ASSERT_EQ(o.Events.size(), 1u);
    const TExplainedEvent& e = o.Events[0];
    ASSERT_EQ(e.Bodies.size(), 2u);
    EXPECT_EQ(e.Bodies[0].Point, 1);
    EXPECT_TRUE(e.Bodies[0].Transit);
    EXPECT_EQ(e.Bodies[1].Point, 0);
    EXPECT_FALSE(e.Bodies[1].Transit);
    EXPECT_EQ(e.AspectType, 1);
    EXPECT_NEAR(std::fabs(e.Orb), std::fabs(SignedDiff(moon, natal_sun)), 1e-9);
    EXPECT_LE(std::fabs(e.Orb), 5.0);
    EXPECT_EQ(e.Text.rfind("transit Moon conjunction 0° natal Sun, orb ", 0), 0u) << e.Text;
  }
  EXPECT_GE(lit, 1);  // the Moon passes every point of the zodiac within the two weeks and more
}

// One hit's record as a person reads it, kind by kind: the aspect kinds name both bodies with
// their source, the aspect found and the orb (state mode only: a crossing has none); the others
// the combination walked.
TEST(ExplainEvent, NamesTheCombinationThatHit) {
  struct Case {
    std::function<void(TEventParams&)> fill;
    double measure;
    std::string text;
    std::vector<int> points;
    int aspect;
    bool orb;
  };
  const Case cases[] = {
      {[](TEventParams& e) {
         e.Kind = 2;
         e.Aspect.FromTransitA = 1, e.Aspect.BodyA = 1, e.Aspect.AspectType = 3, e.Aspect.BodyB = 6;
       },
       -2.5,
       "transit Moon square 90° natal Saturn, orb -2.5°",
       {1, 6},
       3,
       true},
      {[](TEventParams& e) {
         e.Kind = 2, e.Mode = 1;
         e.Aspect.FromTransitA = 1, e.Aspect.BodyA = 0, e.Aspect.AspectType = 1, e.Aspect.FromTransitB = 1,
         e.Aspect.BodyB = 2;
       },
       0,
       "transit Sun conjunction 0° transit Mercury, crossing within the step",
       {0, 2},
       1,
       false},
      {[](TEventParams& e) {
         e.Kind = 3;
         e.Midpoint.FromTransitAB = 0, e.Midpoint.BodyA = 0, e.Midpoint.BodyB = 1, e.Midpoint.AspectType = 1;
         e.Midpoint.FromTransitC = 1, e.Midpoint.BodyC = 4;
       },
       0.75,
       "midpoint natal Sun/natal Moon conjunction 0° transit Mars, orb 0.75°",
       {0, 1, 4},
       1,
       true},
      {[](TEventParams& e) {
         e.Kind = 1;
         e.MotionState.FromTransit = 1, e.MotionState.Body = 2;
       },
       0,
       "motion state: transit Mercury",
       {2},
       0,
       false},
      {[](TEventParams& e) {
         e.Kind = 14;
         e.Calendar.CalendarTest = 0, e.Calendar.Weekday = 4;
       },
       1,
       "calendar: weekday 4",
       {},
       0,
       false},
      {[](TEventParams& e) { e.Kind = 77; }, 0, "unknown", {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TFoundEvent found;
    c.fill(found.Event);
    found.Strength = 0.5;
    found.Measure = c.measure;
    const TExplainedEvent e = ExplainEvent(found);
    EXPECT_EQ(e.Text, c.text);
    std::vector<int> points;
    for (const TExplainedBody& b : e.Bodies) points.push_back(b.Point);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(e.AspectType, c.aspect);
    EXPECT_EQ(e.Orb, c.orb ? c.measure : 1e10);
    EXPECT_EQ(e.Strength, 0.5);
    EXPECT_EQ(e.Measure, c.measure);
  }
}

TEST(ExplainedObjectsJson, GivesTheRecordsAsData) {
  TExplainedObject o;
  o.Index = 3;
  o.Caption = "a \"b\"";
  o.Kind = 2;
  o.Weight = -1;
  o.ObjectValue = 0.5;
  o.Contribution = -0.5;
  o.Hits = 1;
  TExplainedEvent e;
  e.Bodies = {{1, true}, {39, false}};
  e.AspectType = 3;
  e.Orb = -1.25;
  e.Strength = 0.5;
  e.Measure = -1.25;
  e.Text = "t";
  o.Events = {e};
  TExplainedEvent bare;
  bare.Text = "u";
  o.Events.push_back(bare);
  EXPECT_EQ(
      ExplainedObjectsJson({o}),
      "[{\"index\": 3, \"caption\": \"a \\\"b\\\"\", \"kind\": 2, \"weight\": -1, \"object_value\": 0.5, "
      "\"contribution\": -0.5, \"hits\": 1, \"events\": [{\"bodies\": [{\"point\": 1, \"name\": \"Moon\", "
      "\"source\": \"transit\"}, {\"point\": 39, \"name\": \"Vertex\", \"source\": \"natal\"}], \"aspect\": "
      "3, "
      "\"aspect_name\": \"square 90°\", \"orb\": -1.25, \"strength\": 0.5, \"measure\": -1.25, \"text\": "
      "\"t\"}, "
      "{\"bodies\": [], \"aspect\": null, \"aspect_name\": null, \"orb\": null, \"strength\": 0, "
      "\"measure\": 0, "
      "\"text\": \"u\"}]}]");
  EXPECT_EQ(ExplainedObjectsJson({}), "[]");
}

}  // namespace
}  // namespace zora::testing

// The forecast run from end to end against an independent computation: the values of both demo
// models for the DAX record of the demo catalogue "Stock Index", two weeks around 24 Dec 2026,
// at three sample moments.
//
// The code path reads the built catalogue, computes the natal chart, the transit chart and the
// position snapshot of each sample and evaluates the model (ComputeNatalChart, ForecastValues).
// The expected values are worked out here without any of it: the moments from the calendar by
// hand, the positions from the Swiss Ephemeris library (Debian's libswe, linked into this test
// only), and the models' objects and weights applied by hand. A fault anywhere between the
// series and the curve (a position, a time scale, the snapshot, the walk, the aspect test, the
// strength curve, a weight, the sum) shows as a value off by more than the series' accuracy
// allows.
#include <swephexp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "astro/chart_compute.h"
#include "astro/chart_slots.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/catalogue_record.h"
#include "events/position_snapshot.h"
#include "events/snapshot_fill.h"
#include "forecast/forecast_run.h"

namespace zora::testing {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kArcsec = 1.0 / 3600;

// ---- Moments, by hand.

// The DAX row of data/Stock_Index.csv: 1 July 1988, 10:30 Central European Summer Time (UT + 2),
// record 4 of the built catalogue.
constexpr int kDaxRecord = 4;
double natal_jd_ut() { return swe_julday(1988, 7, 1, 10.5 - 2.0, SE_GREG_CAL); }

// Two weeks around 24 Dec 2026: 50 moments evenly spaced from a week before noon (UT) to 16 days
// after it, 23/49 of a day apart.
constexpr TDate kToday{2026, 12, 24};
constexpr int kTwoWeeks = 1;
double sample_jd_ut(int i) {
  return swe_julday(2026, 12, 24, 12.0, SE_GREG_CAL) - 7.0 + 23.0 * (i - 1) / 49.0;
}

// Ephemeris time as the system defines it for years from 1981 on: delta T =
// (0.41 + 1.2053 T + 0.4992 T²) minutes - 29 s, T in centuries from JD 2415020.0.
double ephemeris_jd(double jd_ut) {
  const double t = (jd_ut - 2415020.0) / 36525.0;
  return jd_ut + ((0.41 + 1.2053 * t + 0.4992 * t * t) * 60.0 - 29.0) / 86400.0;
}

// ---- Positions, from the library.

double swiss(int body, double jd_et, int flags) {
  double x[6];
  char error[AS_MAXCH];
  if (swe_calc(jd_et, body, flags, x, error) < 0) ADD_FAILURE() << error;
  return x[0];
}

// The north node as the system computes it: the mean node less the largest term of the true
// node's oscillation, 1.6° sin(2D - 2F), D and F the Moon's mean elongation and mean argument of
// latitude (Meeus' polynomials, T in centuries from J2000). The library gives the mean node (of
// the mean equinox, as the system's polynomial); the term is applied here. The library's true node
// lies 6.8' from it at the DAX moment: the system's node is that approximation.
double system_node(double jd_et) {
  const double t = (jd_et - 2451545.0) / 36525.0;
  const double d = 297.8501921 + 445267.1114034 * t - 0.0018819 * t * t;
  const double f = 93.2720950 + 483202.0175233 * t - 0.0036539 * t * t;
  const double node = swiss(SE_MEAN_NODE, jd_et, SEFLG_SWIEPH | SEFLG_NONUT);
  return node - 1.6 * std::sin((2 * d - 2 * f) * kPi / 180);
}

// The series against the library, apparent longitude of date at the same ephemeris time, largest
// difference over 1900-2100 in arc seconds (README, "Accuracy"), Sun..Pluto; the node agrees
// with system_node to 0.15" at the DAX moment.
constexpr double kSeriesAccuracy[10] = {2.7, 4.2, 5.1, 8.5, 9.7, 5.9, 7.3, 8.4, 22.1, 15.4};
constexpr double kNodeAccuracy = 1.0;

struct Sky {
  double lon[40];    // degrees
  double error[40];  // degrees: how far the code's value may lie from lon
};

// Sun..Pluto (the library's bodies 0..9 are the system's 0..9) and the north node (30).
Sky sky_at(double jd_ut) {
  Sky s{};
  const double jd_et = ephemeris_jd(jd_ut);
  for (int b = 0; b <= 9; ++b) {
    s.lon[b] = swiss(b, jd_et, SEFLG_SWIEPH);
    s.error[b] = kSeriesAccuracy[b] * kArcsec;
  }
  s.lon[30] = system_node(jd_et);
  s.error[30] = kNodeAccuracy * kArcsec;
  return s;
}

// ---- The models, by hand (see the comments in the two files).

// Five kind-2 objects, one aspect type each: transit bodies (from the sample's snapshot) against
// the natal Sun..Pluto and north node, in state mode (_CM=0), with no applying/separating filter
// (A5 empty), no side filter (A8=0), longitude (V7=0), harmonic 1 (A9=1), no synthesised motion
// (A55=0). The orb is 5 or 10 degrees: not under 5, so the 5-degree rule of small orbs plays no
// part. Strength: the raised cosine (1 + cos(pi x / orb)) / 2 of the distance x from the exact
// aspect.
struct AspectObject {
  double angle, weight;
};
constexpr AspectObject kObjects[] = {{0, 1.0}, {60, 0.5}, {90, -1.0}, {120, 1.0}, {180, -1.0}};
constexpr int kNatalPoints[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30};

struct DemoModel {
  const char* file;
  std::vector<int> transit_bodies;
  double orb;
};
const DemoModel kShortTerm{kShortTermModel, {0, 1, 2, 3, 4}, 5.0};
const DemoModel kLongTerm{kLongTermModel, {4, 5, 6, 7, 8, 9}, 10.0};

// Distance of the pair from the exact aspect, degrees.
double aspect_distance(double a, double b, double angle) {
  const double separation = std::fabs(std::remainder(b - a, 360.0));  // 0..180
  return std::fabs(separation - angle);
}

struct HandValue {
  double value = 0;
  double tolerance = 0;      // what the positions' allowed errors can move the value by
  double edge_margin = 1e9;  // smallest distance of a pair from its orb's edge, less its error
  int hits = 0;
};

// The model value at one moment: sum over the objects of weight × strength of every pair in
// aspect.
HandValue hand_value(const DemoModel& model, const Sky& natal, const Sky& current, const Sky& previous) {
  HandValue h;
  for (const AspectObject& object : kObjects) {
    for (int a : model.transit_bodies) {
      for (int b : kNatalPoints) {
        const double error = current.error[a] + natal.error[b];
        const double x = aspect_distance(current.lon[a], natal.lon[b], object.angle);
        // The one step that depends on motion: the state test asks for the same aspect within
        // the orb at the previous moment as well (the natal point held where it is); the
        // forecast run's previous moment is the previous sample. The demo models use no other
        // motion: no crossing (_CM=0), no applying/separating filter (A5 empty), no synthesised
        // motion (A55=0), so the next moments and the step the engine divides motions by play
        // no part.
        const double x_previous = aspect_distance(previous.lon[a], natal.lon[b], object.angle);
        h.edge_margin = std::min(
            {h.edge_margin, std::fabs(x - model.orb) - error, std::fabs(x_previous - model.orb) - error});
        if (!(x < model.orb && x_previous < model.orb)) continue;
        ++h.hits;
        h.value += object.weight * (1 + std::cos(kPi * x / model.orb)) / 2;
        // |d strength / dx| is (pi / 2 orb) |sin(pi x / orb)|, and its sine moves by at most
        // pi / orb per degree: a bound over [x - error, x + error].
        const double slope = kPi / (2 * model.orb) *
                             (std::fabs(std::sin(kPi * x / model.orb)) + kPi * error / model.orb);
        h.tolerance += std::fabs(object.weight) * slope * error;
      }
    }
  }
  return h;
}

// ---- The code path.

CatalogueBuffer dax_record() {
  TBDFileLoader loader;
  CatalogueBuffer record{};
  EXPECT_TRUE(loader.Open(std::string(ZORA_BINARY_DIR) + "/data/Stock_Index.MIL"));
  for (int i = 0; i <= kDaxRecord; ++i) EXPECT_EQ(loader.Read(record), 0);
  EXPECT_EQ(DecodeCatalogueRecord(record).DisplayName, "DAX");
  return record;
}

std::string demo_model(const DemoModel& model) {
  return std::string(ZORA_SOURCE_DIR) + "/data/" + model.file;
}

double jd_of(double century_time) { return century_time * 36525.0 + 2415020.0; }

// Three samples: early, middle and late in the horizon, where no pair of either model stands
// near the edge of its orb, now or at the sample before (checked below), so that the set of
// aspects found is certain.
constexpr int kSamples[] = {4, 24, 50};

class ForecastGolden : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe")); }
  static void TearDownTestSuite() { swe_close(); }
};

// The pieces on the way, each against the library: the moments, the natal chart, and each
// sample's transit chart and snapshot as the run makes them.
TEST_F(ForecastGolden, MomentsChartsAndSnapshotsAgreeWithTheLibrary) {
  TChartSlots slots;
  ComputeNatalChart(slots, dax_record());
  const TChartRecord& natal = slots.Natal();
  EXPECT_NEAR(jd_of(natal.ChartTime), natal_jd_ut(), 1e-8);
  const Sky sky = sky_at(natal_jd_ut());
  for (int b : kNatalPoints)
    EXPECT_NEAR(std::remainder(natal.Lon[b] - sky.lon[b], 360.0), 0, sky.error[b]) << "point " << b;

  const TForecastHorizon horizon = ForecastHorizon(kToday, kTwoWeeks);
  for (int i : kSamples) {
    EXPECT_NEAR(jd_of(ForecastSampleTime(horizon, i)), sample_jd_ut(i), 1e-8) << i;
    TChartRecord transit = natal;
    transit.ChartTime = ForecastSampleTime(horizon, i);
    ComputeChart(transit, 1, transit.ChartTime);
    TPositionSnapshot snap;
    FillSnapshot(snap, transit, transit.ChartTime);
    const Sky now = sky_at(sample_jd_ut(i));
    for (int b = 0; b <= 9; ++b) {
      EXPECT_NEAR(std::remainder(transit.Lon[b] - now.lon[b], 360.0), 0, now.error[b])
          << "sample " << i << " body " << b;
      EXPECT_NEAR(std::remainder(SnapLonOf(snap, b) - now.lon[b], 360.0), 0, now.error[b])
          << "snapshot of sample " << i << " body " << b;
    }
  }
}

// The run's values against the models applied by hand to the library's positions.
TEST_F(ForecastGolden, BothDemoModelsGiveTheHandWorkedValues) {
  const Sky natal = sky_at(natal_jd_ut());
  for (const DemoModel* model : {&kShortTerm, &kLongTerm}) {
    SCOPED_TRACE(model->file);
    TChartSlots slots;
    ComputeNatalChart(slots, dax_record());
    const TForecastCurve curve = ForecastValues(demo_model(*model), slots,
                                                ForecastHorizon(kToday, kTwoWeeks));
    ASSERT_EQ(curve.Values.size(), 50u);
    for (int i : kSamples) {
      SCOPED_TRACE(i);
      const Sky now = sky_at(sample_jd_ut(i));
      const Sky previous = sky_at(sample_jd_ut(i - 1));
      const HandValue h = hand_value(*model, natal, now, previous);
      ASSERT_GT(h.edge_margin, 0) << "a pair stands at the edge of its orb: choose another sample";
      EXPECT_GT(h.hits, 5);
      EXPECT_NEAR(curve.Values[i - 1], h.value, h.tolerance) << h.hits << " aspects";
    }
  }
}

}  // namespace
}  // namespace zora::testing

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>

#include "astro/time_scales.h"
#include "fixtures/catalogue_record.h"
#include "fixtures/swiss_reference.h"
#include "forecast/forecast_run.h"
#include "plot/forecast_picture.h"

namespace zora::testing {
namespace {

namespace fs = std::filesystem;
constexpr TDate kToday{2026, 12, 19};

// The calendar moment to the nearest second, as (y, m, d, seconds of the day).
std::array<long, 4> Moment(double t) {
  const CalendarMoment m = TimeToCalendar(t);
  return {m.year, m.month, m.day, std::lround(m.hours * 3600.0)};
}

TEST(ForecastHorizon, RunsFromAWeekBeforeTodayNoonToOneOrTwoWeeksAhead) {
  struct Case {
    int item;
    std::array<long, 4> end;
  };
  const Case cases[] = {{0, {2026, 12, 27, 43200}}, {1, {2027, 1, 4, 43200}}, {7, {2026, 12, 27, 43200}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const TForecastHorizon h = ForecastHorizon(kToday, c.item);
    EXPECT_EQ(Moment(h.Start), (std::array<long, 4>{2026, 12, 12, 43200}));
    EXPECT_EQ(Moment(h.End), c.end);
  }
}

TEST(ForecastHorizon, FiftySamplesFromStartToEndEvenlySpaced) {
  const TForecastHorizon h = ForecastHorizon(kToday, 1);
  EXPECT_DOUBLE_EQ(ForecastSampleTime(h, 1), h.Start);
  EXPECT_DOUBLE_EQ(ForecastSampleTime(h, kForecastSamples), h.End);
  const double step = (h.End - h.Start) / 49;
  for (int i = 2; i <= kForecastSamples; ++i)
    EXPECT_NEAR(ForecastSampleTime(h, i) - ForecastSampleTime(h, i - 1), step, 1e-15);
}

TEST(RecordToBirthBlock, CopiesDateTimePlaceNameAndReservedBytes) {
  const BirthData birth{.year = -50,  // 51 BC
                        .month = 3,
                        .day = 15,
                        .local_time = 9.3015,
                        .zone = -5.0,
                        .latitude = 40.4251,
                        .longitude = -73.5959,
                        .name = std::string(78, 'N')};
  CatalogueBuffer buffer = EncodeCatalogueRecord(catalogue_record(birth, "Display only"));
  const std::uint8_t reserved[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(buffer.data() + catalogue_layout::kReserved1, reserved, 8);

  const TBirthBlock b = RecordToBirthBlock(buffer);
  EXPECT_EQ(b.Year, -50);
  EXPECT_EQ(b.Month, 3);
  EXPECT_EQ(b.Day, 15);
  EXPECT_EQ(b.LocalTime, 9.3015);
  EXPECT_EQ(b.Zone, -5.0);
  EXPECT_EQ(b.name(), birth.name);
  EXPECT_EQ(b.Latitude, 40.4251);
  EXPECT_EQ(b.Longitude, -73.5959);
  EXPECT_EQ(std::memcmp(&b.Reserved, reserved, 8), 0);
}

// A natal chart of a plain record (17 May 1990, 0h, 0°/0°) in fresh slots.
class ForecastFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ComputeNatalChart(slots, EncodeCatalogueRecord(catalogue_record(BirthData{.name = "Test Index"})));
  }
  ~ForecastFixture() override { fs::remove_all(folder); }
  static std::string DemoModel(const char* name) { return std::string(ZORA_SOURCE_DIR) + "/data/" + name; }

  TChartSlots slots;
  const fs::path folder = fs::temp_directory_path() / ("zora_forecast_test_" + std::to_string(::getpid()));
};

// A model that cannot be had is an error naming the file, not a flat curve: missing, a folder,
// no object at all. A model whose objects find nothing is a model: its zero curve is honest.
TEST_F(ForecastFixture, AModelThatCannotBeHadIsAnErrorNamingTheFile) {
  const TForecastHorizon h = ForecastHorizon(kToday, 0);
  fs::create_directories(folder / "folder.HYP");
  std::ofstream(folder / "empty.HYP") << "[OPTIONS]\r\nHEADER=no objects\r\n[Notes]\r\nA1=1\r\n";
  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"absent.HYP", "absent.HYP: no such file"},
               {"folder.HYP", "folder.HYP: not a regular file"},
               {"empty.HYP", "empty.HYP has no object"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      ForecastValues((folder / c.file).string(), slots, h);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Kind 39 before the year 1900: never true within the horizon.
  std::ofstream(folder / "never.HYP")
      << "[Never]\r\n_H=never\r\n_T=39\r\nIMPORTANT_T1=0\r\nIMPORTANT_T2=-1\r\n";
  TChartRecord natal_before = slots.Natal();
  const TForecastCurve curve = ForecastValues((folder / "never.HYP").string(), slots, h);
  ASSERT_EQ(curve.Values.size(), 50u);
  for (double v : curve.Values) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(curve.Times.front(), h.Start);
  EXPECT_EQ(curve.Times.back(), h.End);
  EXPECT_EQ(slots.Transit().ChartTime, h.End);
  EXPECT_EQ(slots.Transit().Birth.name(), "Test Index");
  EXPECT_EQ(std::memcmp(slots.Natal().Lon, natal_before.Lon, sizeof natal_before.Lon), 0);
  EXPECT_EQ(slots.Natal().ChartTime, natal_before.ChartTime);
}

TEST_F(ForecastFixture, DemoModelsGiveACurveThatRepeatsForTheSameInput) {
  for (const char* model : {kShortTermModel, kLongTermModel}) {
    SCOPED_TRACE(model);
    const TForecastHorizon h = ForecastHorizon(kToday, 1);
    const TForecastCurve a = ForecastValues(DemoModel(model), slots, h);
    const TForecastCurve b = ForecastValues(DemoModel(model), slots, h);
    EXPECT_EQ(a.Values, b.Values);
    const auto [lo, hi] = std::minmax_element(a.Values.begin(), a.Values.end());
    EXPECT_LT(*lo, *hi) << "a flat curve: the model found nothing to weigh";
  }
}

// Mercury's geocentric longitude from the Swiss Ephemeris files Debian ships (independent of the
// series the charts use), at a universal century time.
double ReferenceMercuryLon(double t) { return SwissReferenceLon(SE_MERCURY, t * 36525.0 + 2415020.0); }

// Mercury turns direct on 13 November 2026 (about 18h UT). Over the one-week horizon around
// 14 November a "Mercury retrograde" and a "Mercury direct" object of different weights must give,
// at every sample, the weight that Mercury's movement since the previous sample calls for, and a
// "Mercury turns direct" object (a station in crossing mode) must add its weight at the one sample
// whose movement since the previous sample is backward and whose movement up to the next is
// forward: the run passes the neighbouring samples' snapshots as the previous and next moments.
TEST_F(ForecastFixture, MotionObjectsFollowMercurysStationSampleBySample) {
  fs::create_directories(folder);
  const fs::path model = folder / "mercury.HYP";
  {
    std::ofstream out(model);
    out << "[OPTIONS]\nNObjMod=0\n";
    auto object = [&](const char* name, int mode, const char* direction, double weight) {
      out << "[" << name << "]\n_H=" << name << "\n_T=1\n_CM=" << mode << "\nWEIGHT=" << weight
          << "\nV0=1\nV1=2\nV2=\nV3=\nV4=" << direction << "\nV5=0\n";
    };
    object("MercuryRetrograde", 0, "1", -2.0);
    object("MercuryDirect", 0, "0", 0.5);
    object("MercuryTurnsDirect", 1, "0", 8.0);
  }
  const TForecastHorizon h = ForecastHorizon(TDate{2026, 11, 14}, 0);
  const TForecastCurve curve = ForecastValues(model.string(), slots, h);
  ASSERT_EQ(curve.Values.size(), 50u);
  // moved[i]: Mercury's movement from sample i - 1 to sample i, for i = 1..51.
  double moved[kForecastSamples + 2] = {};
  double before = ReferenceMercuryLon(ForecastSampleTime(h, 0));
  for (int i = 1; i <= kForecastSamples + 1; ++i) {
    const double now = ReferenceMercuryLon(ForecastSampleTime(h, i));
    moved[i] = std::remainder(now - before, 360.0);
    before = now;
    // The dates keep every sample's movement well clear of the models' differences.
    ASSERT_GT(std::fabs(moved[i]), 0.005) << "sample " << i;
  }
  int retrograde = 0, stations = 0;
  for (int i = 1; i <= kForecastSamples; ++i) {
    const bool backward = moved[i] < 0, turns = backward && moved[i + 1] > 0;
    retrograde += backward;
    stations += turns;
    EXPECT_EQ(curve.Values[i - 1], (backward ? -2.0 : 0.5) + (turns ? 8.0 : 0.0))
        << "sample " << i << " moved " << moved[i] << " then " << moved[i + 1];
  }
  EXPECT_EQ(retrograde, 21) << "the station lies inside the horizon";
  EXPECT_EQ(stations, 1);
}

// The run divides motions by a step of a fiftieth of the horizon, not by the 49 gaps between
// the samples, so the Sun's speed reads 50/49 of its true figure. A speed-range object around
// that reading weighs 1 at every sample; one around the true speed (the step of 49 gaps) weighs
// 10 and must find nothing. The readings come from the Swiss Ephemeris files.
TEST_F(ForecastFixture, MotionsAreDividedByAFiftiethOfTheHorizon) {
  const TForecastHorizon h = ForecastHorizon(kToday, 0);
  const double step_days = (h.End - h.Start) * 36525.0 / kForecastSamples;
  double lo = 1e9, hi = -1e9;
  for (int i = 1; i <= kForecastSamples; ++i) {  // from the current to the next sample
    const double moved = std::remainder(
        SwissReferenceLon(SE_SUN, ForecastSampleTime(h, i + 1) * 36525.0 + 2415020.0) -
            SwissReferenceLon(SE_SUN, ForecastSampleTime(h, i) * 36525.0 + 2415020.0),
        360.0);
    lo = std::min(lo, moved / step_days);
    hi = std::max(hi, moved / step_days);
  }
  ASSERT_LT(hi - lo, 0.005) << "the Sun's speed is nearly even over two weeks";
  fs::create_directories(folder);
  const fs::path model = folder / "sun_speed.HYP";
  {
    std::ofstream out(model);
    out << std::setprecision(12) << "[OPTIONS]\nNObjMod=0\n";
    auto object = [&](const char* name, double low, double high, double weight) {
      out << "[" << name << "]\n_H=" << name << "\n_T=5\n_CM=0\nWEIGHT=" << weight
          << "\nV1=1\nV2=0\nV3=0\nV4=" << low << "\nV5=" << high << "\nV6=2\n";
    };
    object("SunAtTheRunsReading", lo - 0.005, hi + 0.005, 1.0);
    object("SunAtItsTrueSpeed", lo * 49 / 50 - 0.005, hi * 49 / 50 + 0.005, 10.0);
  }
  const TForecastCurve curve = ForecastValues(model.string(), slots, h);
  ASSERT_EQ(curve.Values.size(), 50u);
  for (int i = 0; i < kForecastSamples; ++i) EXPECT_EQ(curve.Values[i], 1.0) << "sample " << i + 1;
}

// Pixels of one colour in rows [0, rows); by default those above the axis, which has coloured
// marks of its own.
int CountColour(const TBitmap& bitmap, TColor colour, int rows = 207) {
  int n = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < bitmap.Width(); ++x) n += bitmap.Pixel(x, y) == colour;
  return n;
}

TEST_F(ForecastFixture, PictureColoursTheCurveBySignAndShowsTheAxisAloneForAFlatCurve) {
  const TForecastHorizon h = ForecastHorizon(kToday, 0);
  TForecastCurve flat{std::vector<double>(50, 0.0), std::vector<double>(50, 0.7)};
  TForecastCurve mixed = flat;
  for (int i = 0; i < 50; ++i) mixed.Values[i] = i < 25 ? 1.0 + i : -1.0 - i;

  const TBitmap flat_picture = ForecastPicture(flat, h);
  EXPECT_EQ(flat_picture.Width(), 600);
  EXPECT_EQ(flat_picture.Height(), 300);
  EXPECT_EQ(CountColour(flat_picture, kPositiveCurveColour), 0);
  EXPECT_EQ(CountColour(flat_picture, kNegativeCurveColour), 0);
  EXPECT_GT(600 * 300 - CountColour(flat_picture, kColorWhite, 300), 0) << "no axis drawn";

  const TBitmap mixed_picture = ForecastPicture(mixed, h);
  EXPECT_GT(CountColour(mixed_picture, kPositiveCurveColour), 100);
  EXPECT_GT(CountColour(mixed_picture, kNegativeCurveColour), 100);
}

}  // namespace
}  // namespace zora::testing

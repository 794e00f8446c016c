#include "astro/planetary_time_series.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace zora {
namespace {

namespace fs = std::filesystem;

constexpr double kNone = 1e10;
constexpr double kH = kPlanetaryGridStep;

struct RecordSpec {
  int first, second, family;
  std::function<double(int j)> sample;
};

// A folder of its own for each test.
fs::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::path(::testing::TempDir()) /
                 ("planetary_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string WriteFile(const fs::path& dir, const std::vector<RecordSpec>& records,
                      std::size_t extra_bytes = 0) {
  const fs::path file = dir / kPlanetaryFileName;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::vector<double> samples(kPlanetarySampleCount);
  for (const RecordSpec& r : records) {
    for (int j = 0; j < kPlanetarySampleCount; ++j) samples[j] = r.sample(j);
    const std::vector<std::uint8_t> bytes = PlanetaryRecordBytes(r.first, r.second, r.family, samples);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  out << std::string(extra_bytes, 'x');
  return file.string();
}

// Sample j of a straight line in the sample number.
double Line(int j) { return 3.0 + 0.5 * j; }

// The instant of grid step k.
double StepTime(long long k) { return kPlanetaryGridOrigin + static_cast<double>(k) * kH; }

TEST(PlanetaryTimeSeries, RecordLayoutIsTheFileFormat) {
  std::vector<double> samples(kPlanetarySampleCount, 2.5);
  samples[0] = -1.25;
  const std::vector<std::uint8_t> r = PlanetaryRecordBytes(3, 7, 2, samples);
  ASSERT_EQ(r.size(), 864045u);
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[4], 7);
  EXPECT_EQ(r[8], 2);
  for (int i = 12; i < 37; ++i) EXPECT_EQ(r[i], 0) << i;
  double first, last;
  std::memcpy(&first, r.data() + 37, 8);
  std::memcpy(&last, r.data() + 37 + std::ptrdiff_t{8} * 108000, 8);
  EXPECT_EQ(first, -1.25);
  EXPECT_EQ(last, 2.5);
  // The grid: JD 2409176.0 at the origin, half a day a step.
  EXPECT_DOUBLE_EQ(PlanetarySampleInstant(2) * 36525 + 2415020, 2409176.0);
  EXPECT_NEAR((PlanetarySampleInstant(3) - PlanetarySampleInstant(2)) * 36525, 0.5, 1e-9);
}

TEST(PlanetaryTimeSeries, LookupRules) {
  const fs::path dir = TestFolder();
  TPlanetary_T store(WriteFile(dir, {{2, 5, 0, Line},
                                     {1, 3, 1, Line},  // family 1 with index 1: never found
                                     {1, 3, 0, Line},
                                     {4, 4, 7, Line},      // family outside 0..2: never found
                                     {12, 4, 0, Line}}));  // index outside 0..9
  EXPECT_FALSE(store.Loaded());
  const double t = StepTime(5000) + 0.3 * kH;
  const double v = store.SeriesValue(2, 5, t, 0);
  EXPECT_TRUE(store.Loaded());
  EXPECT_TRUE(store.Mapped());
  EXPECT_EQ(store.RecordCount(), 5u);
  EXPECT_NE(v, kNone);
  EXPECT_EQ(store.SeriesValue(5, 2, t, 0), v);
  EXPECT_EQ(store.SeriesIndex(0, 2, 5), 0);
  EXPECT_EQ(store.SeriesIndex(0, 5, 2), 0);
  EXPECT_EQ(store.SeriesValue(1, 3, t, 1), kNone);
  EXPECT_EQ(store.SeriesValue(3, 1, t, 1), kNone);
  EXPECT_EQ(store.SeriesIndex(1, 1, 3), 1);  // held by the index, refused by the lookup
  EXPECT_NE(store.SeriesValue(1, 3, t, 0), kNone);
  for (int family : {3, -1, 7}) EXPECT_EQ(store.SeriesValue(4, 4, t, family), kNone) << family;
  EXPECT_EQ(store.SeriesValue(2, 10, t, 0), kNone);
  EXPECT_EQ(store.SeriesValue(-1, 5, t, 0), kNone);
  EXPECT_EQ(store.SeriesValue(2, 6, t, 0), kNone);  // a pair the file does not hold
}

TEST(PlanetaryTimeSeries, GridEnds) {
  const fs::path dir = TestFolder();
  TPlanetary_T store(WriteFile(dir, {{0, 9, 2, Line}}));
  struct Case {
    double t;
    bool has_value;
  } cases[] = {
      {StepTime(2), true},  // k = 2: samples 2..4
      {StepTime(2) - kH / 10, false},
      {StepTime(2) + kH * 0.999, true},
      {kPlanetaryGridOrigin - kH / 2, false},  // before the origin: truncation toward zero
      {kPlanetaryGridOrigin - 5.0, false},
      {StepTime(107997), true},  // samples 107997..107999
      {StepTime(107997) + kH * 0.999, true},
      {StepTime(107998), false},
      {1e10, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(store.SeriesValue(0, 9, c.t, 2) != kNone, c.has_value) << c.t;
  // Every instant of the grid lands in its own step.
  for (long long k = 2; k <= 107997; k += 997)
    EXPECT_NEAR(store.SeriesValue(0, 9, StepTime(k), 2), Line(static_cast<int>(k) + 2), 1e-6) << k;
}

TEST(PlanetaryTimeSeries, ValuesCarryTheParabolaOn) {
  const fs::path dir = TestFolder();
  auto parabola = [](int j) { return 1.0 - 0.002 * j + 3e-7 * j * static_cast<double>(j); };
  TPlanetary_T store(
      WriteFile(dir, {{0, 1, 0, Line}, {0, 2, 0, [](int) { return 42.0; }}, {0, 3, 0, parabola}}));
  for (double frac : {0.0, 0.25, 0.5, 0.9}) {
    const double t = StepTime(40000) + frac * kH;
    const double j = (t - kPlanetaryGridOrigin) / kH + 2;  // sample number of t
    EXPECT_NEAR(store.SeriesValue(0, 1, t, 0), 3.0 + 0.5 * j, 1e-6) << frac;
    EXPECT_NEAR(store.SeriesValue(0, 2, t, 0), 42.0, 1e-9) << frac;
    EXPECT_NEAR(store.SeriesValue(0, 3, t, 0), 1.0 - 0.002 * j + 3e-7 * j * j, 1e-4) << frac;
  }
}

TEST(PlanetaryTimeSeries, MissingSampleBlanksEveryStepThatReadsIt) {
  const fs::path dir = TestFolder();
  TPlanetary_T store(WriteFile(dir, {{3, 4, 0, [](int j) { return j == 1000 ? 1e10 : Line(j); }},
                                     {3, 5, 0, [](int j) {
                                        return j == 1000 ? std::numeric_limits<double>::quiet_NaN() : Line(j);
                                      }}}));
  for (int b : {4, 5}) {
    // Steps 998, 999 and 1000 read sample 1000.
    for (int k : {998, 999, 1000}) EXPECT_EQ(store.SeriesValue(3, b, StepTime(k) + kH / 2, 0), kNone) << k;
    for (int k : {997, 1001}) EXPECT_NE(store.SeriesValue(3, b, StepTime(k) + kH / 2, 0), kNone) << k;
  }
}

TEST(PlanetaryTimeSeries, LaterRecordReplacesEarlierInTheIndex) {
  const fs::path dir = TestFolder();
  TPlanetary_T store(
      WriteFile(dir, {{6, 2, 1, [](int) { return 1.0; }}, {2, 6, 1, [](int) { return 2.0; }}}));
  EXPECT_NEAR(store.SeriesValue(2, 6, StepTime(100), 1), 2.0, 1e-12);
  EXPECT_EQ(store.RecordCount(), 2u);  // the earlier record stays in the list
  EXPECT_EQ(store.SeriesIndex(1, 6, 2), 1);
}

TEST(PlanetaryTimeSeries, ShortLastRecordIsAnInputOutputErrorUntilTheFileIsWhole) {
  const fs::path dir = TestFolder();
  const std::string file = WriteFile(dir, {{2, 5, 0, Line}}, 100);
  TPlanetary_T store(file);
  EXPECT_THROW(store.SeriesValue(2, 5, StepTime(10), 0), PlanetaryIoError);
  EXPECT_FALSE(store.Loaded());
  EXPECT_THROW(store.SeriesValue(2, 5, StepTime(10), 0), PlanetaryIoError);
  fs::resize_file(file, kPlanetaryRecordBytes);
  EXPECT_NEAR(store.SeriesValue(2, 5, StepTime(10), 0), Line(12), 1e-9);
  EXPECT_EQ(store.RecordCount(), 1u);
}

TEST(PlanetaryTimeSeries, FileShorterThanOneRecordLoadsEmpty) {
  const fs::path dir = TestFolder();
  TPlanetary_T store(WriteFile(dir, {}, 1000));
  EXPECT_EQ(store.SeriesValue(2, 5, StepTime(10), 0), kNone);
  EXPECT_TRUE(store.Loaded());
  EXPECT_EQ(store.RecordCount(), 0u);
}

TEST(PlanetaryTimeSeries, MissingFileIsReportedOnceAndLookedForAgain) {
  const fs::path dir = TestFolder();
  std::vector<std::string> reports;
  TPlanetary_T store((dir / kPlanetaryFileName).string(),
                     [&](const std::string& m) { reports.push_back(m); });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(store.SeriesValue(2, 5, StepTime(10), 0), kNone);
  EXPECT_FALSE(store.Loaded());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(kPlanetaryFileName), std::string::npos);
  WriteFile(dir, {{2, 5, 0, Line}});
  EXPECT_NEAR(store.SeriesValue(2, 5, StepTime(10), 0), Line(12), 1e-9);
}

TEST(PlanetaryTimeSeries, ConcurrentFirstLookupsAllSeeTheLoadedStore) {
  const fs::path dir = TestFolder();
  TPlanetary_T store(WriteFile(dir, {{2, 5, 0, Line}, {0, 0, 0, Line}}));
  std::vector<double> seen(8, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { seen[i] = store.SeriesValue(5, 2, StepTime(10), 0); });
  for (auto& t : threads) t.join();
  for (double v : seen) EXPECT_NEAR(v, Line(12), 1e-9);
  EXPECT_EQ(store.RecordCount(), 2u);
}

TEST(PlanetaryTimeSeries, ModuleStoreIsNamedForTheStartFolder) {
  EXPECT_EQ(PlanetaryStore(), nullptr);
  CreatePlanetaryStore("/some/start");
  ASSERT_NE(PlanetaryStore(), nullptr);
  EXPECT_EQ(PlanetaryStore()->FileName(), "/some/start/Metrics_ts_v7.dat");
  EXPECT_FALSE(PlanetaryStore()->Loaded());  // not opened at creation
  FreePlanetaryStore();
  EXPECT_EQ(PlanetaryStore(), nullptr);
}

}  // namespace
}  // namespace zora

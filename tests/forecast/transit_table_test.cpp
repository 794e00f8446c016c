#include "forecast/transit_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "fixtures/catalogue_record.h"
#include "forecast/forecast_run.h"

namespace zora::testing {
namespace {

constexpr TDate kToday{2026, 12, 19};

CatalogueBuffer Record(double latitude, double longitude, double zone) {
  return EncodeCatalogueRecord(catalogue_record(BirthData{.year = 1990,
                                                          .month = 5,
                                                          .day = 17,
                                                          .local_time = 9.3,
                                                          .zone = zone,
                                                          .latitude = latitude,
                                                          .longitude = longitude,
                                                          .name = "test"},
                                                "test"));
}

bool SameBytes(const std::vector<TPositionSnapshot>& a, const std::vector<TPositionSnapshot>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TPositionSnapshot& x = a[i];
    const TPositionSnapshot& y = b[i];
    if (x.SnapTime != y.SnapTime || x.SnapObliquity != y.SnapObliquity || x.LunationCode != y.LunationCode ||
        x.EclipseCode != y.EclipseCode || std::memcmp(x.SnapLon, y.SnapLon, sizeof x.SnapLon) != 0 ||
        std::memcmp(x.SnapHelioLon, y.SnapHelioLon, sizeof(float) * 15 * 6) != 0)
      return false;
  }
  return true;
}

TEST(TTransitTable, HoldsWhatTheRunWouldComputeAndComputesItOncePerHorizonAndPlace) {
  TTransitTable table;
  const TForecastHorizon week = ForecastHorizon(kToday, 0), fortnight = ForecastHorizon(kToday, 1);
  TChartSlots own;
  ComputeNatalChart(own, Record(40.4251, -73.5959, -5.0));
  const std::vector<TPositionSnapshot> expected = TransitSnapshots(own, fortnight);

  TChartSlots first, second;
  ComputeNatalChart(first, Record(40.4251, -73.5959, -5.0));
  ComputeNatalChart(second, Record(40.4251, -73.5959, -5.0));
  const auto a = table.Get(first, fortnight, kToday);
  const auto b = table.Get(second, fortnight, kToday);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(SameBytes(a->Snapshots, expected));
  EXPECT_EQ(table.Computed(), 1u);
  EXPECT_EQ(table.Lookups(), 2u);  // one computed, one found
  // Slot 4 holds the last sample's chart for the run that read the table too.
  EXPECT_EQ(std::memcmp(second.Transit().Lon, own.Transit().Lon, sizeof own.Transit().Lon), 0);
  EXPECT_EQ(second.Transit().ChartTime, own.Transit().ChartTime);

  // Another horizon, another place or another zone: other snapshots (the cusps and mundane
  // positions are the place's).
  table.Get(first, week, kToday);
  TChartSlots elsewhere, other_zone;
  ComputeNatalChart(elsewhere, Record(51.3, -0.1, -5.0));
  ComputeNatalChart(other_zone, Record(40.4251, -73.5959, 1.0));
  const auto c = table.Get(elsewhere, fortnight, kToday);
  table.Get(other_zone, fortnight, kToday);
  EXPECT_EQ(table.Computed(), 4u);
  EXPECT_EQ(table.Size(), 4u);
  EXPECT_TRUE(SameBytes(c->Snapshots, TransitSnapshots(elsewhere, fortnight)));
  EXPECT_FALSE(SameBytes(c->Snapshots, expected));

  // The next day drops the table.
  table.Get(first, ForecastHorizon(TDate{2026, 12, 20}, 1), TDate{2026, 12, 20});
  EXPECT_EQ(table.Size(), 1u);
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run with the table draws its picture on the horizon's shared background: the GIF file holds
// the same bytes as that of a run without the table, for each horizon, for the run that drew the
// background and for those that reuse it, of a day and of the next.
TEST(TTransitTable, PicturesOnTheSharedBackgroundAreTheRunsOwnByteForByte) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() /
                       ("zora_background_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string folder = dir.string() + "/";
  const std::string model = std::string(ZORA_SOURCE_DIR) + "/data/" + kShortTermModel;
  TTransitTable table;
  for (const TDate day : {kToday, TDate{2026, 12, 20}})
    for (int horizon : {0, 1, 1})
      for (const CatalogueBuffer& record : {Record(40.4251, -73.5959, -5.0), Record(-33.52, 151.12, 10.0)}) {
        TChartSlots alone, shared;
        ComputeNatalChart(alone, record);
        ComputeNatalChart(shared, record);
        const std::string a = ForecastRun(model, alone, horizon, day, folder);
        const std::string b = ForecastRun(model, shared, horizon, day, folder, &table);
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(FileBytes(dir / a), FileBytes(dir / b)) << "horizon " << horizon << " day " << day.Day;
      }
  fs::remove_all(dir);
}

TEST(TTransitTable, ConcurrentRunsOfOneDayComputeTheSnapshotsOnceAndAgreeByteForByte) {
  const TForecastHorizon h = ForecastHorizon(kToday, 1);
  const std::string model = std::string(ZORA_SOURCE_DIR) + "/data/" + kShortTermModel;
  TChartSlots alone;
  ComputeNatalChart(alone, Record(40.4251, -73.5959, -5.0));
  const TForecastCurve expected = ForecastValues(model, alone, h);

  TTransitTable table;
  constexpr int kRuns = 16;
  std::vector<TForecastCurve> curves(kRuns);
  std::vector<std::thread> threads;
  for (int r = 0; r < kRuns; ++r)
    threads.emplace_back([&, r] {
      TChartSlots slots;
      ComputeNatalChart(slots, Record(40.4251, -73.5959, -5.0));
      curves[r] = ForecastValues(model, slots, h, table.Get(slots, h, kToday)->Snapshots);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(table.Computed(), 1u) << "every run of the day computed the same transit charts";
  for (const TForecastCurve& c : curves) {
    ASSERT_EQ(c.Values.size(), expected.Values.size());
    EXPECT_EQ(std::memcmp(c.Values.data(), expected.Values.data(), sizeof(double) * c.Values.size()), 0);
    EXPECT_EQ(c.Times, expected.Times);
  }
}

}  // namespace
}  // namespace zora::testing

#include "forecast/transit_table.h"

#include <gtest/gtest.h>

#include <cstring>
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

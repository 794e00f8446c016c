// Screening a catalogue: the curves of every instrument and model are those of the forecast run
// of that instrument and model alone, value for value, on one thread or several.
#include "forecast/screening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_reader.h"

namespace zora {
namespace {

// A catalogue that does not open gives an empty list, which the size check at the start of the
// test turns into a failure instead of a loop over nothing.
std::vector<CatalogueBuffer> DemoRecords() {
  TBDFileLoader loader;
  std::vector<CatalogueBuffer> records;
  if (!loader.Open(std::string(ZORA_BINARY_DIR) + "/data/Stock_Index.MIL")) return records;
  for (int i = 0, n = loader.Count(); i < n; ++i) {
    CatalogueBuffer r{};
    loader.Read(r);
    records.push_back(r);
  }
  return records;
}

std::string Model(const char* name) { return std::string(ZORA_SOURCE_DIR) + "/data/" + name; }

TEST(ScreenCatalogue, EveryCurveAsTheRunAloneOnAnyNumberOfThreads) {
  const std::vector<CatalogueBuffer> records = DemoRecords();
  ASSERT_GE(records.size(), 10u);
  const std::vector<std::string> models = {Model(kShortTermModel), Model(kLongTermModel)};
  const TForecastHorizon h = ForecastHorizon(TDate{2026, 12, 24}, 1);
  for (unsigned threads : {1u, 4u}) {
    // One counter per record, sized beforehand: the callback touches only the element of the index
    // it is given, so calls for different records never share a counter. Each must end at 1, which
    // catches a record reported twice or not at all.
    std::vector<int> seen(records.size(), 0);
    const std::vector<TScreenedInstrument> screened = ScreenCatalogue(
        records, models, h, threads, [&](std::size_t i, const TScreenedInstrument&) { ++seen[i]; });
    ASSERT_EQ(screened.size(), records.size());
    for (std::size_t r = 0; r < records.size(); ++r) {
      EXPECT_EQ(seen[r], 1) << r;
      ASSERT_TRUE(screened[r].Error.empty()) << screened[r].Error;
      ASSERT_EQ(screened[r].Curves.size(), models.size());
      // The natal chart is computed once per record and serves both models in turn.
      TChartSlots slots;
      ComputeNatalChart(slots, records[r]);
      for (std::size_t m = 0; m < models.size(); ++m) {
        const TForecastCurve alone = ForecastValues(models[m], slots, h);
        EXPECT_EQ(screened[r].Curves[m].Times, alone.Times);
        // Doubles are compared exactly, with no tolerance: the thread count may not change even
        // the rounding of a sum.
        EXPECT_EQ(screened[r].Curves[m].Values, alone.Values)
            << "record " << r << " model " << m << " threads " << threads;
      }
    }
  }
}

}  // namespace
}  // namespace zora

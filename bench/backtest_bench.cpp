// A seven-year daily backtest as `zora backtest` runs it: the DAX record of the demo catalogue
// against the demo DAX closes (1860 trading days, mid-1991 to mid-1998), the short-term demo
// model, 1000 circular shifts. The forecast curve (charts and model values) and the scores with
// their baseline are measured apart and together; the charts with the series alone, and with
// Debian's Swiss Ephemeris loaded as the tool does by default.
#include <benchmark/benchmark.h>

#include "astro/swiss_ephemeris.h"
#include "catalogue/catalogue_reader.h"
#include "forecast/backtest.h"
#include "forecast/forecast_run.h"
#include "forecast/price_series.h"

namespace {

std::string Source(const char* name) { return std::string(ZORA_SOURCE_DIR) + "/data/" + name; }

struct Dax {
  Dax() {
    zora::TPriceCsvOptions options;
    options.Column = "DAX";
    options.Start = zora::TDate{1991, 7, 1};
    prices = zora::ReadPriceCsv(Source("prices/EuStockMarkets.csv"), options);
    zora::TBDFileLoader loader;
    loader.Open(std::string(ZORA_BINARY_DIR) + "/data/Stock_Index.MIL");
    for (int i = 0; i <= 4 && i < loader.Count(); ++i) loader.Read(record);  // record 4: DAX
    zora::ComputeNatalChart(slots, record);
  }
  zora::TPriceSeries prices;
  zora::CatalogueBuffer record{};
  zora::TChartSlots slots;
};

void WithEphemeris(bool swiss) {
  zora::SwissSettings settings;
  if (!swiss) settings.library.clear();
  zora::UnloadSwissEphemeris();
  zora::LoadSwissEphemeris(settings);
}

void BM_BacktestForecast(benchmark::State& state) {
  WithEphemeris(state.range(0) != 0);
  Dax dax;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        zora::BacktestForecast(Source(zora::kShortTermModel), dax.slots, dax.prices.Dates));
  state.counters["days"] = static_cast<double>(dax.prices.Dates.size());
  zora::UnloadSwissEphemeris();
}
BENCHMARK(BM_BacktestForecast)->Arg(0)->Arg(1)->ArgName("swiss")->Unit(benchmark::kMillisecond);

// The scores and 1000 shifts, without and with a split (three ranges).
void BM_ScoreBacktest(benchmark::State& state) {
  Dax dax;
  const std::vector<double> forecast = zora::BacktestForecast(Source(zora::kShortTermModel), dax.slots,
                                                              dax.prices.Dates);
  const int split = state.range(0) ? 1170 : -1;
  zora::TBacktestOptions options;
  for (auto _ : state)
    benchmark::DoNotOptimize(zora::ScoreBacktest(forecast, dax.prices.Closes, split, options));
}
BENCHMARK(BM_ScoreBacktest)->Arg(0)->Arg(1)->ArgName("split")->Unit(benchmark::kMillisecond);

// Everything the command computes: the prices read, the natal chart, the curve, the scores
// with a split, with Debian's Swiss Ephemeris as the tool loads it by default.
void BM_WholeBacktest(benchmark::State& state) {
  WithEphemeris(true);
  Dax dax;
  for (auto _ : state) {
    zora::TPriceCsvOptions options;
    options.Column = "DAX";
    options.Start = zora::TDate{1991, 7, 1};
    const zora::TPriceSeries prices = zora::ReadPriceCsv(Source("prices/EuStockMarkets.csv"), options);
    zora::TChartSlots slots;
    zora::ComputeNatalChart(slots, dax.record);
    const std::vector<double> forecast = zora::BacktestForecast(Source(zora::kShortTermModel), slots,
                                                                prices.Dates);
    benchmark::DoNotOptimize(zora::ScoreBacktest(forecast, prices.Closes, 1170, zora::TBacktestOptions{}));
  }
  zora::UnloadSwissEphemeris();
}
BENCHMARK(BM_WholeBacktest)->Unit(benchmark::kMillisecond);

}  // namespace

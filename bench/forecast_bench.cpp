// The forecast run's costs: the 50 charts and 50 evaluations of a model, the picture, the GIF,
// and the whole run as Calculate makes it, for an instrument of the demo catalogue.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "catalogue/catalogue_reader.h"
#include "plot/picture_output.h"
#include "forecast/forecast_run.h"

namespace {

namespace fs = std::filesystem;
constexpr zora::TDate kToday{2026, 12, 19};

std::string Demo(const char* name) { return std::string(ZORA_SOURCE_DIR) + "/data/" + name; }

// Slots with the natal chart of the first record of the demo catalogue.
struct Natal {
  Natal() {
    zora::TBDFileLoader loader;
    loader.Open(std::string(ZORA_BINARY_DIR) + "/data/First_Trade.MIL");
    zora::CatalogueBuffer record{};
    if (loader.Count() > 0) loader.Read(record);
    zora::ComputeNatalChart(slots, record);
  }
  zora::TChartSlots slots;
};

void BM_NatalChart(benchmark::State& state) {
  Natal natal;
  zora::CatalogueBuffer record{};
  for (auto _ : state) zora::ComputeNatalChart(natal.slots, record);
}
BENCHMARK(BM_NatalChart)->Unit(benchmark::kMicrosecond);

void BM_ForecastValues(benchmark::State& state, const char* model) {
  Natal natal;
  const auto h = zora::ForecastHorizon(kToday, 1);
  for (auto _ : state) benchmark::DoNotOptimize(zora::ForecastValues(Demo(model), natal.slots, h));
}
BENCHMARK_CAPTURE(BM_ForecastValues, short_term, zora::kShortTermModel)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ForecastValues, long_term, zora::kLongTermModel)->Unit(benchmark::kMicrosecond);

void BM_ForecastPicture(benchmark::State& state) {
  Natal natal;
  const auto h = zora::ForecastHorizon(kToday, 1);
  const auto curve = zora::ForecastValues(Demo(zora::kShortTermModel), natal.slots, h);
  for (auto _ : state) benchmark::DoNotOptimize(zora::ForecastPicture(curve, h));
}
BENCHMARK(BM_ForecastPicture)->Unit(benchmark::kMicrosecond);

// One whole run: model loaded, 50 charts and evaluations, drawing, GIF written. The picture is
// written over one file so that the benchmark does not use up the day's picture names.
void BM_ForecastRunShortTerm(benchmark::State& state) {
  Natal natal;
  const fs::path out = fs::temp_directory_path() / ("zora_forecast_bench_" + std::to_string(std::random_device{}()) + ".gif");
  const auto h = zora::ForecastHorizon(kToday, 1);
  for (auto _ : state) {
    const auto curve = zora::ForecastValues(Demo(zora::kShortTermModel), natal.slots, h);
    zora::SaveAsGif(zora::ForecastPicture(curve, h), out.string());
  }
  fs::remove(out);
}
BENCHMARK(BM_ForecastRunShortTerm)->Unit(benchmark::kMillisecond);

}  // namespace

// The forecast run's costs: the 50 charts and 50 evaluations of a model (with and without the
// explanation), the picture, the GIF, and the whole run as Calculate makes it, for an instrument
// of the demo catalogue.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "catalogue/catalogue_reader.h"
#include "forecast/forecast_explain.h"
#include "forecast/forecast_run.h"
#include "forecast/transit_table.h"
#include "plot/picture_output.h"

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

// The model's part alone: loaded from its file and evaluated at the 50 samples, the snapshots given.
void BM_ForecastValuesFromSnapshots(benchmark::State& state, const char* model) {
  Natal natal;
  const auto h = zora::ForecastHorizon(kToday, 1);
  const auto snaps = zora::TransitSnapshots(natal.slots, h);
  for (auto _ : state) benchmark::DoNotOptimize(zora::ForecastValues(Demo(model), natal.slots, h, snaps));
}
BENCHMARK_CAPTURE(BM_ForecastValuesFromSnapshots, short_term, zora::kShortTermModel)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ForecastValuesFromSnapshots, long_term, zora::kLongTermModel)
    ->Unit(benchmark::kMicrosecond);

// The 53 transit snapshots of a horizon, computed whole and with the place-independent bodies of
// the moments given (as a place's first run takes them from the transit table).
void BM_TransitSnapshots(benchmark::State& state) {
  Natal natal;
  const auto h = zora::ForecastHorizon(kToday, 1);
  const auto moments = zora::TransitMoments(h, natal.slots.Natal().PointOn);
  for (auto _ : state)
    benchmark::DoNotOptimize(zora::TransitSnapshots(natal.slots, h, state.range(0) ? &moments : nullptr));
}
BENCHMARK(BM_TransitSnapshots)->Arg(0)->Arg(1)->ArgName("shared_moments")->Unit(benchmark::kMicrosecond);
// The same run explained: every sample's objects with their shares and hits, from the same
// evaluation (against BM_ForecastValuesFromSnapshots, which must not pay for it).
void BM_ExplainForecastFromSnapshots(benchmark::State& state, const char* model) {
  Natal natal;
  const auto h = zora::ForecastHorizon(kToday, 1);
  const auto snaps = zora::TransitSnapshots(natal.slots, h);
  for (auto _ : state) benchmark::DoNotOptimize(zora::ExplainForecast(Demo(model), natal.slots, h, snaps));
}
BENCHMARK_CAPTURE(BM_ExplainForecastFromSnapshots, short_term, zora::kShortTermModel)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExplainForecastFromSnapshots, long_term, zora::kLongTermModel)
    ->Unit(benchmark::kMicrosecond);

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
  const fs::path out = fs::temp_directory_path() /
                       ("zora_forecast_bench_" + std::to_string(std::random_device{}()) + ".gif");
  const auto h = zora::ForecastHorizon(kToday, 1);
  for (auto _ : state) {
    const auto curve = zora::ForecastValues(Demo(zora::kShortTermModel), natal.slots, h);
    zora::SaveAsGif(zora::ForecastPicture(curve, h), out.string());
  }
  fs::remove(out);
}
BENCHMARK(BM_ForecastRunShortTerm)->Unit(benchmark::kMillisecond);

// The whole Calculate with both options as a server runs it once the day's transit snapshots
// are in the shared table: the natal chart, both runs (model loaded, 50 evaluations, picture
// drawn, GIF encoded and written under a fresh name, removed again so Temp stays small).
void BM_CalculateBothPictures(benchmark::State& state) {
  Natal natal;
  zora::TBDFileLoader loader;
  loader.Open(std::string(ZORA_BINARY_DIR) + "/data/First_Trade.MIL");
  zora::CatalogueBuffer record{};
  if (loader.Count() > 0) loader.Read(record);
  const fs::path temp = fs::temp_directory_path() /
                        ("zora_calc_bench_" + std::to_string(std::random_device{}()));
  fs::create_directories(temp);
  zora::TTransitTable table;
  for (auto _ : state) {
    zora::ComputeNatalChart(natal.slots, record);
    for (const char* model : {zora::kShortTermModel, zora::kLongTermModel}) {
      const std::string name = zora::ForecastRun(Demo(model), natal.slots, 1, kToday, temp.string() + "/",
                                                 &table);
      state.PauseTiming();
      fs::remove(temp / name);
      state.ResumeTiming();
    }
  }
  fs::remove_all(temp);
}
BENCHMARK(BM_CalculateBothPictures)->Unit(benchmark::kMicrosecond);

// A model of `count` kind-2 objects written to a file: object i tests one aspect type (i mod 5)
// from one fast transit body (i mod 5) to the natal Sun..Pluto and node, as the demo models'
// objects do one aspect type each. The whole forecast of the model (file loaded, 50 samples
// evaluated, the transit snapshots given): it grows linearly with the objects.
fs::path ManyObjectModel(int count) {
  fs::path file = fs::temp_directory_path() / ("zora_many_objects_" + std::to_string(count) + "_" +
                                               std::to_string(std::random_device{}()) + ".HYP");
  std::ofstream out(file);
  out << "[OPTIONS]\nHEADER=Many objects\nNObjMod=0\n";
  for (int i = 0; i < count; ++i)
    out << "\n[Object" << i << "]\n_H=Object " << i << "\n_T=2\n_CM=0\nWEIGHT=" << 1 + i % 3
        << "\nA0=1\nA1=" << i % 5 << "\nA11=\nA2=" << 1 + i / 5 % 5
        << "\nA3=0\nA4=0,1,2,3,4,5,6,7,8,9,30\nA44=\nA5=\nA6=5\nV7=0\nA8=0\nA9=1\nA55=0\n";
  return file;
}

void BM_ForecastManyObjects(benchmark::State& state) {
  Natal natal;
  const auto h = zora::ForecastHorizon(kToday, 1);
  const auto snaps = zora::TransitSnapshots(natal.slots, h);
  const fs::path model = ManyObjectModel(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zora::ForecastValues(model.string(), natal.slots, h, snaps));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  fs::remove(model);
}
BENCHMARK(BM_ForecastManyObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// The data series that models read: opening a planetary time series file of full size (a record
// for every family and pair, about 140 MB, generated here in the temporary folder and removed at
// exit), a lookup in it, and the four fundamentals lookups in a list of realistic size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "astro/planetary_time_series.h"
#include "astro/time_scales.h"
#include "model/fundamental_series.h"

namespace {

namespace fs = std::filesystem;

// 165 records: families 0..2, every pair a <= b of 0..9.
const std::string& FullSizeFile() {
  static const std::string name = [] {
    const fs::path dir = fs::temp_directory_path() / ("zora_bench_series_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string file = (dir / zora::kPlanetaryFileName).string();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::vector<double> samples(zora::kPlanetarySampleCount);
    for (int f = 0; f < 3; ++f)
      for (int a = 0; a < 10; ++a)
        for (int b = a; b < 10; ++b) {
          for (int j = 0; j < zora::kPlanetarySampleCount; ++j) samples[j] = (a * 31 + b * 7 + f) + j * 0.25;
          const auto bytes = zora::PlanetaryRecordBytes(a, b, f, samples);
          out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    out.close();
    static const fs::path remove_at_exit = dir;
    std::atexit([] { fs::remove_all(remove_at_exit); });
    return file;
  }();
  return name;
}

// Opening the store: the first lookup maps the file and builds the index.
void BM_PlanetaryOpenFullSizeFile(benchmark::State& state) {
  const std::string& file = FullSizeFile();
  for (auto _ : state) {
    zora::TPlanetary_T store(file);
    benchmark::DoNotOptimize(store.SeriesValue(2, 5, 0.25, 0));
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_PlanetaryOpenFullSizeFile)->Unit(benchmark::kMillisecond);

// A lookup in the loaded store, at moments spread over the grid and over the pairs.
void BM_PlanetarySeriesValue(benchmark::State& state) {
  zora::TPlanetary_T store(FullSizeFile());
  store.LoadSeries();
  std::vector<double> times;
  for (int i = 0; i < 1024; ++i) times.push_back(-0.15 + i * 1.4e-3);
  std::size_t i = 0;
  for (auto _ : state) {
    const int a = static_cast<int>(i % 10), b = static_cast<int>((i / 10) % 10);
    benchmark::DoNotOptimize(store.SeriesValue(a, b, times[i & 1023], static_cast<int>(i % 3)));
    ++i;
  }
}
BENCHMARK(BM_PlanetarySeriesValue);

// 24 continuous series of 30 000 daily samples (82 years) and 24 discrete series of 500 dated
// values (a monthly figure over 40 years); the series asked for is the last of its class.
const zora::TFundamentalsList& RealisticList() {
  static const auto list = [] {
    auto l = std::make_unique<zora::TFundamentalsList>();
    for (int s = 0; s < 24; ++s) {
      auto c = std::make_unique<zora::TOneFundamentalContinue>();
      c->SeriesName = "CONT" + std::to_string(s);
      for (int i = 0; i < 30000; ++i) c->Add(-0.2 + i * zora::kOneDay, 100.0 + i % 17);
      l->Series.push_back(std::move(c));
    }
    for (int s = 0; s < 24; ++s) {
      auto d = std::make_unique<zora::TOneFundamentalDisckret>();
      d->SeriesName = "DISC" + std::to_string(s);
      for (int i = 0; i < 500; ++i) d->Add(0.0 + i * 30 * zora::kOneDay, 1.0 + i % 5);
      l->Series.push_back(std::move(d));
    }
    return l;
  }();
  return *list;
}

std::vector<double> LookupTimes(double from, double to) {
  std::vector<double> t;
  for (int i = 0; i < 1024; ++i) t.push_back(from + (to - from) * i / 1024.0);
  return t;
}

void BM_FundamentalValue(benchmark::State& state) {
  const auto& list = RealisticList();
  const auto times = LookupTimes(-0.19, 0.6);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(list.FundamentalValue("cont23", times[i++ & 1023]));
}
BENCHMARK(BM_FundamentalValue);

void BM_FundamentalStep(benchmark::State& state) {
  const auto& list = RealisticList();
  const auto times = LookupTimes(-0.19, 0.6);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(list.FundamentalStep("cont23", times[i++ & 1023]));
}
BENCHMARK(BM_FundamentalStep);

void BM_DiscreteValueIn(benchmark::State& state) {
  const auto& list = RealisticList();
  const auto times = LookupTimes(0.0, 0.4);
  const double window = 7.5 * zora::kOneDay;
  std::size_t i = 0;
  for (auto _ : state) {
    double at;
    benchmark::DoNotOptimize(list.DiscreteValueIn("disc23", at, window, times[i++ & 1023]));
  }
}
BENCHMARK(BM_DiscreteValueIn);

void BM_DiscreteChangeIn(benchmark::State& state) {
  const auto& list = RealisticList();
  const auto times = LookupTimes(0.0, 0.4);
  const double window = 7.5 * zora::kOneDay;
  std::size_t i = 0;
  for (auto _ : state) {
    double at;
    benchmark::DoNotOptimize(list.DiscreteChangeIn("disc23", 1, at, window, times[i++ & 1023]));
  }
}
BENCHMARK(BM_DiscreteChangeIn);

}  // namespace

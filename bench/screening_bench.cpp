// Screening: the forecast of both demo models for every instrument of a catalogue of 10 000
// (`zora forecast --all` without the printing), with Debian's Swiss Ephemeris loaded as the tool
// loads it. The catalogue is made here from the demo records, each moved to a place of its own.
// Arguments: instruments, threads (0: one per core). Wall time, since the work runs on many threads.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "astro/swiss_ephemeris.h"
#include "catalogue/catalogue_reader.h"
#include "forecast/screening.h"

namespace {

std::vector<zora::CatalogueBuffer> Catalogue(int count) {
  zora::TBDFileLoader loader;
  std::vector<zora::CatalogueRecord> demo;
  if (loader.Open(std::string(ZORA_BINARY_DIR) + "/data/First_Trade.MIL"))
    for (int i = 0, n = loader.Count(); i < n; ++i) {
      zora::CatalogueBuffer r{};
      loader.Read(r);
      demo.push_back(zora::DecodeCatalogueRecord(r));
    }
  std::vector<zora::CatalogueBuffer> records;
  for (int i = 0; i < count && !demo.empty(); ++i) {
    zora::CatalogueRecord r = demo[static_cast<std::size_t>(i) % demo.size()];
    r.Longitude = (i % 170) + (i / 170 % 60) / 100.0 - 85;  // whole degrees and minutes, D.MM
    records.push_back(zora::EncodeCatalogueRecord(r));
  }
  return records;
}

void BM_ScreenCatalogueBothModels(benchmark::State& state) {
  zora::LoadSwissEphemeris(zora::SwissSettings{});
  const auto records = Catalogue(static_cast<int>(state.range(0)));
  const std::string data = std::string(ZORA_SOURCE_DIR) + "/data/";
  const std::vector<std::string> models = {data + zora::kShortTermModel, data + zora::kLongTermModel};
  const auto h = zora::ForecastHorizon(zora::TDate{2026, 12, 19}, 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        zora::ScreenCatalogue(records, models, h, static_cast<unsigned>(state.range(1))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScreenCatalogueBothModels)
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->ArgNames({"instruments", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

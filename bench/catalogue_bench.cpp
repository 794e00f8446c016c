// Reading a whole catalogue the way the page's search does: open, count, read every record
// (unscrambling where needed), collapse spaces in its display name and match a fragment in
// upper case.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/text_helpers.h"
#include "base/windows1252.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/catalogue_record.h"

namespace {

std::string make_catalogue(int records, bool scrambled) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("zora_bench_" + std::to_string(::getpid()) + "_" + std::to_string(records) + ".MIL"))
                         .string();
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < records; ++i) {
    zora::CatalogueRecord r;
    r.Year = 1990;
    r.Month = 1 + i % 12;
    r.Day = 1 + i % 28;
    r.LocalTime = 9.30;
    r.Zone = -5;
    r.Name = "Instrument " + std::to_string(i);
    r.Latitude = 40.4223;
    r.Longitude = -74.0034;
    r.DisplayName = "Instrument  number " + std::to_string(i) + "  of the   demo index";
    r.Qualifier = "Q";
    zora::CatalogueBuffer b = zora::EncodeCatalogueRecord(r);
    if (scrambled) zora::ScrambleRecord(b, static_cast<std::uint32_t>(i));
    out.write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return path;
}

void BM_SearchCatalogue(benchmark::State& state) {
  const std::string path = make_catalogue(static_cast<int>(state.range(0)), state.range(1) != 0);
  const std::string fragment = zora::UpperCase1252(zora::ReplaceAll("  ", " ", "number  7"));
  for (auto _ : state) {
    zora::TBDFileLoader loader;
    loader.Open(path);
    const int n = loader.Count();
    int matches = 0;
    zora::CatalogueBuffer b;
    for (int i = 0; i < n; ++i) {
      if (loader.Read(b) != 0) break;
      const std::string name = zora::ReplaceAll("  ", " ", zora::DisplayNameOf(b));
      matches += zora::UpperCase1252(name).find(fragment) != std::string::npos;
    }
    loader.Close();
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::remove(path.c_str());
}
BENCHMARK(BM_SearchCatalogue)->Args({16, 0})->Args({16, 1})->Args({10000, 0})->Args({10000, 1});

}  // namespace

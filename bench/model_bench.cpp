// Loading forecast models: the shipped short-term model from its file (as every forecast run
// does), and larger generated models from text, plain and protected, to show how the loader
// grows with the number of object sections.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "model/model_container.h"

namespace {

// A model of `objects` kind-2 sections that write every key, as the shipped models do.
std::string make_model(int objects) {
  std::string t = "[OPTIONS]\r\nHEADER=bench\r\nNObjMod=0\r\n";
  for (int i = 0; i < objects; ++i) {
    t +=
        "[Object" + std::to_string(i) + "]\r\n_H=object " + std::to_string(i) +
        "\r\n_T=2\r\n_CM=0\r\nWEIGHT=0,5\r\nA0=1\r\nA1=0,1,2,3,4\r\nA11=\r\nA2=" + std::to_string(1 + i % 5) +
        "\r\nA3=0\r\nA4=0,1,2,3,4,5,6,7,8,9,30\r\nA44=\r\nA5=\r\nA6=5\r\nV7=0\r\nA8=0\r\nA9=1\r\nA55=0\r\n";
  }
  return t;
}

void BM_LoadShippedModel(benchmark::State& state) {
  const std::string path = std::string(ZORA_SOURCE_DIR) + "/data/ZR_TN05varByAsp_nohs.HYP";
  for (auto _ : state) {
    zora::TEvList list;
    benchmark::DoNotOptimize(list.LoadModel(path));
  }
}
BENCHMARK(BM_LoadShippedModel);

void BM_LoadModelText(benchmark::State& state) {
  const std::string text = make_model(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zora::TEvList list;
    benchmark::DoNotOptimize(list.LoadModelText(text, "bench.HYP"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadModelText)->Arg(5)->Arg(100)->Arg(1000);

void BM_LoadProtectedModelText(benchmark::State& state) {
  const std::string scrambled = zora::ScrambleModelText(make_model(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    zora::TEvList list;
    benchmark::DoNotOptimize(
        list.LoadModelText(zora::ScrambleModelText(scrambled), "bench.HPP", {}, 0, true));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadProtectedModelText)->Arg(100);

// A file of nothing but section headers, their names in no order: the reader's check for
// repeated section names must stay linear in the number of sections.
void BM_ReadManySectionsInAnyOrder(benchmark::State& state) {
  std::string text;
  std::uint32_t x = 1;
  for (int i = 0; i < state.range(0); ++i) {
    x = x * 1664525u + 1013904223u;
    text += "[" + std::to_string(x) + "]\n";
  }
  for (auto _ : state) {
    zora::TEvList list;
    benchmark::DoNotOptimize(list.LoadModelText(text, "bench.HYP"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadManySectionsInAnyOrder)->Arg(1000)->Arg(100000);

}  // namespace

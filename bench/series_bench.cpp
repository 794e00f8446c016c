// One full set of series positions (Sun, Moon, Mercury..Pluto) at one moment,
// as a chart computation asks for them.
#include <benchmark/benchmark.h>

#include "astro/body_positions.h"
#include "astro/chart_record.h"

namespace {

void BM_FullSetOfPositions(benchmark::State& state) {
  const zora::SeriesSettings settings;
  double te = 1.2345;  // 2023 in ephemeris century time
  for (auto _ : state) {
    const zora::SunPosition sun = zora::SunPositionEt(te, settings);
    const zora::MoonPosition moon = zora::MoonPositionEt(te, settings);
    benchmark::DoNotOptimize(sun);
    benchmark::DoNotOptimize(moon);
    for (int b = zora::point::kMercury; b <= zora::point::kPluto; ++b) {
      zora::BodyPosition p = zora::PlanetPositionEt(b, te, sun.basis, settings);
      benchmark::DoNotOptimize(p);
    }
    te += 1e-7;  // a fresh moment each round: nothing can be reused
  }
}
BENCHMARK(BM_FullSetOfPositions);

void BM_SunOnly(benchmark::State& state) {
  double te = 1.2345;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zora::SunPositionEt(te));
    te += 1e-7;
  }
}
BENCHMARK(BM_SunOnly);

void BM_MoonOnly(benchmark::State& state) {
  double te = 1.2345;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zora::MoonPositionEt(te));
    te += 1e-7;
  }
}
BENCHMARK(BM_MoonOnly);

}  // namespace

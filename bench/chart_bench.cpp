// Chart computations as the calculation request and the forecast run make
// them: the natal chart (points 0..9, 18, 27, 30 from the birth data), the
// transit chart of one forecast sample (same settings, from the time), and a
// chart with the eclipse points 15 and 16 on. The series alone (no Swiss
// Ephemeris), one thread.
#include <benchmark/benchmark.h>

#include <string>

#include "astro/chart_compute.h"
#include "astro/chart_record.h"
#include "astro/swiss_ephemeris.h"

namespace {

zora::TChartRecord natal_settings() {
  zora::TChartRecord c;
  c.Birth.Year = 1987;
  c.Birth.Month = 10;
  c.Birth.Day = 19;
  c.Birth.LocalTime = 9.30;
  c.Birth.Zone = -4;
  c.Birth.Latitude = 40.4251;
  c.Birth.Longitude = -74.0023;
  for (int p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30}) c.PointOn[p] = zora::kPointPrimary;
  return c;
}

const zora::SwissEphemeris kNoSwiss;
const zora::ChartContext kSeries{&zora::kChartSettings, &kNoSwiss};

void BM_NatalChart(benchmark::State& state) {
  zora::TChartRecord c = natal_settings();
  for (auto _ : state) {
    zora::ComputeChart(c, 0, 0.0, kSeries);
    benchmark::DoNotOptimize(c.Lon[0]);
  }
}
BENCHMARK(BM_NatalChart);

void BM_TransitChart(benchmark::State& state) {
  zora::TChartRecord natal = natal_settings();
  zora::ComputeChart(natal, 0, 0.0, kSeries);
  zora::TChartRecord transit = natal;
  double t = 1.2651;  // 2026
  for (auto _ : state) {
    transit.ChartTime = t;
    zora::ComputeChart(transit, 1, t, kSeries);
    benchmark::DoNotOptimize(transit.Lon[0]);
    t += 1e-5;  // the next sample, about 9 hours on
  }
}
BENCHMARK(BM_TransitChart);

// The same transit chart with Debian's Swiss Ephemeris loaded (the node then
// comes from the library).
void BM_TransitChartWithSwiss(benchmark::State& state) {
  zora::SwissEphemeris swiss;
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/", "/usr/lib/"}) {
    zora::SwissSettings s;
    s.library = std::string(dir) + "libswe.so.2.0";
    if (swiss.load(s)) break;
  }
  if (!swiss.loaded()) {
    state.SkipWithError("libswe2.0 is not installed");
    return;
  }
  const zora::ChartContext context{&zora::kChartSettings, &swiss};
  zora::TChartRecord natal = natal_settings();
  zora::ComputeChart(natal, 0, 0.0, context);
  zora::TChartRecord transit = natal;
  double t = 1.2651;
  for (auto _ : state) {
    transit.ChartTime = t;
    zora::ComputeChart(transit, 1, t, context);
    benchmark::DoNotOptimize(transit.Lon[30]);
    t += 1e-5;
  }
}
BENCHMARK(BM_TransitChartWithSwiss);

void BM_ChartWithEclipses(benchmark::State& state) {
  zora::TChartRecord c = natal_settings();
  c.PointOn[15] = c.PointOn[16] = zora::kPointPrimary;
  for (auto _ : state) {
    zora::ComputeChart(c, 0, 0.0, kSeries);
    benchmark::DoNotOptimize(c.Lon[15]);
  }
}
BENCHMARK(BM_ChartWithEclipses)->Unit(benchmark::kMillisecond);

}  // namespace

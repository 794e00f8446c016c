// Time and angle routines: they run for every chart point of every sample of a forecast.
#include <benchmark/benchmark.h>

#include "astro/angles.h"
#include "astro/time_scales.h"

namespace {

void BM_CalendarToTime(benchmark::State& state) {
  int day = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zora::CalendarToTime(1988, 7, day, 9.5));
    day = day % 28 + 1;
  }
}
BENCHMARK(BM_CalendarToTime);

void BM_TimeToCalendar(benchmark::State& state) {
  double t = 1.2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zora::TimeToCalendar(t));
    t += 0.3 * zora::kOneDay;
  }
}
BENCHMARK(BM_TimeToCalendar);

void BM_LocalSiderealTime(benchmark::State& state) {
  double t = 1.2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zora::LocalSiderealTime(-74.0, t));
    t += 0.3 * zora::kOneDay;
  }
}
BENCHMARK(BM_LocalSiderealTime);

void BM_UnpackSexagesimal(benchmark::State& state) {
  double x = 40.4243;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zora::UnpackSexagesimal(x));
    x += 0.0001;
  }
}
BENCHMARK(BM_UnpackSexagesimal);

void BM_SignedDifference(benchmark::State& state) {
  double a = 10.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zora::SignedDifferenceDeg(a, 350.0));
    a += 1.7;
  }
}
BENCHMARK(BM_SignedDifference);

}  // namespace

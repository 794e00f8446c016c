// Chart computations as the calculation request and the forecast run make
// them: the natal chart (points 0..9, 18, 27, 30 from the birth data), the
// transit chart of one forecast sample (same settings, from the time), and a
// chart with the eclipse points 15 and 16 on. The series alone (no Swiss
// Ephemeris), one thread.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <string>

#include "astro/chart_compute.h"
#include "astro/chart_record.h"
#include "astro/swiss_ephemeris.h"
#include "astro/time_scales.h"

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

// Debian's Swiss Ephemeris library, in the folders its package uses on each architecture.
constexpr const char* kLibraryFolders[] = {"/usr/lib/x86_64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/",
                                           "/usr/lib/"};
constexpr const char* kLibrary = "libswe.so.2.0";

bool LoadDebianSwiss(zora::SwissEphemeris& swiss) {
  for (const char* dir : kLibraryFolders) {
    zora::SwissSettings s;
    s.library = std::string(dir) + kLibrary;
    if (swiss.load(s)) return true;
  }
  return false;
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
  if (!LoadDebianSwiss(swiss)) {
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

// What the chart with the library may cost at best: the series chart and, beside it, the
// library's own calls for the node (julday, deltat, calc; the flags the adapter gives) made
// straight through the library's symbols, at the same moments. Against
// BM_TransitChartWithSwiss this leaves the adapter's own cost (the busy state, the folder
// check, the calendar, the answer's checks), with the two codes' caches shared alike.
void BM_TransitChartThenLibraryNode(benchmark::State& state) {
  using Julday = double (*)(int, int, int, double, int);
  using Deltat = double (*)(double);
  using Calc = int (*)(double, int, int, double*, char*);
  using SetPath = void (*)(const char*);
  void* lib = nullptr;
  for (const char* dir : kLibraryFolders)
    if ((lib = ::dlopen((std::string(dir) + kLibrary).c_str(), RTLD_NOW | RTLD_LOCAL))) break;
  if (!lib) {
    state.SkipWithError("libswe2.0 is not installed");
    return;
  }
  const auto julday = reinterpret_cast<Julday>(::dlsym(lib, "swe_julday"));
  const auto deltat = reinterpret_cast<Deltat>(::dlsym(lib, "swe_deltat"));
  const auto calc = reinterpret_cast<Calc>(::dlsym(lib, "swe_calc"));
  const auto set_path = reinterpret_cast<SetPath>(::dlsym(lib, "swe_set_ephe_path"));
  set_path(zora::SwissSettings{}.ephemeris_folder.c_str());
  const int node = zora::kChartSettings.MeanNode ? zora::kSwissMeanNode : zora::kSwissTrueNode;
  zora::TChartRecord natal = natal_settings();
  zora::ComputeChart(natal, 0, 0.0, kSeries);
  zora::TChartRecord transit = natal;
  double t = 1.2651;
  double xx[6];
  char serr[256];
  for (auto _ : state) {
    transit.ChartTime = t;
    zora::ComputeChart(transit, 1, t, kSeries);
    const zora::CalendarMoment cal = zora::TimeToGregorianCalendar(t);
    const double jd = julday(cal.year, cal.month, cal.day, cal.hours, 1);
    calc(jd + deltat(jd), node, zora::kSwissGeocentric, xx, serr);
    benchmark::DoNotOptimize(transit.Lon[0]);
    benchmark::DoNotOptimize(xx[0]);
    t += 1e-5;
  }
  ::dlclose(lib);
}
BENCHMARK(BM_TransitChartThenLibraryNode);

// The same through the adapter (SwissEphemeris::longitude, as the chart asks for the node),
// after the series chart rather than inside it.
void BM_TransitChartThenAdapterNode(benchmark::State& state) {
  zora::SwissEphemeris swiss;
  if (!LoadDebianSwiss(swiss)) {
    state.SkipWithError("libswe2.0 is not installed");
    return;
  }
  const int node = zora::kChartSettings.MeanNode ? zora::kSwissMeanNode : zora::kSwissTrueNode;
  const bool geometric = zora::kChartSettings.ApparentPositions == 0;
  zora::TChartRecord natal = natal_settings();
  zora::ComputeChart(natal, 0, 0.0, kSeries);
  zora::TChartRecord transit = natal;
  double t = 1.2651;
  for (auto _ : state) {
    transit.ChartTime = t;
    zora::ComputeChart(transit, 1, t, kSeries);
    benchmark::DoNotOptimize(swiss.longitude(node, t, geometric));
    benchmark::DoNotOptimize(transit.Lon[0]);
    t += 1e-5;
  }
}
BENCHMARK(BM_TransitChartThenAdapterNode);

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

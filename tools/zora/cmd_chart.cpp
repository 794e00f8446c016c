// zora chart: computes the chart of one moment and place (mode 0, from the
// birth data) and prints the chart record as JSON, the no-value sentinel as
// null, every number so that it reads back exactly, with the ephemeris the run
// used and the source of each body's position.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "astro/chart_compute.h"
#include "astro/chart_record.h"
#include "astro/swiss_ephemeris.h"
#include "commands.h"
#include "forecast/chart_json.h"

namespace zora::tool {
namespace {

constexpr const char* kUsage =
    "usage: zora chart --date YYYY-MM-DD --time HH:MM[:SS] --zone H.MMSS --lat D.MMSS --lon D.MMSS\n"
    "                  [--points LIST] [--house-system N] [--swiss PATH] [--ephemeris-mode N]\n"
    "  LIST: point numbers and ranges, e.g. 0-9,18,27,30 (the default)\n"
    "  --house-system N: 0..12, for this run only (default 1, Placidus)\n"
    "  --swiss PATH: the Swiss Ephemeris library (a bare name is looked for beside\n"
    "                the program, then on the system's library path; default\n"
    "                libswe.so.2.0, Debian's); 'none' for the series alone\n"
    "  --ephemeris-mode N: what the library gives (default 1): 0 the node and the minor\n"
    "                planets, 1 also Pluto outside 1897..2050, 2 every body, node and apogee\n";

int usage_error(const std::string& message) {
  std::fprintf(stderr, "zora chart: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int cmd_chart(const Args& args) {
  TChartRecord chart;
  bool have_date = false, have_time = false, have_zone = false, have_lat = false, have_lon = false;
  if (!ParseChartPoints("0-9,18,27,30", chart.PointOn)) return 1;
  ChartSettings settings;
  SwissSettings swiss_settings;
  bool swiss_named = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= args.size()) return usage_error("missing value after " + a);
    const std::string& v = args[++i];
    if (a == "--date") {
      if (!ParseChartDate(v, chart.Birth)) return usage_error("bad date '" + v + "' (YYYY-MM-DD)");
      have_date = true;
    } else if (a == "--time") {
      if (!ParseChartClock(v, chart.Birth.LocalTime)) return usage_error("bad time '" + v + "' (HH:MM[:SS])");
      have_time = true;
    } else if (a == "--zone" || a == "--lat" || a == "--lon") {
      const auto x = ParseChartReal(v);
      const double limit = a == "--zone" ? 24.0 : a == "--lat" ? 90.0 : 180.0;
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation): error path
      if (!x || std::fabs(*x) > limit) return usage_error("bad value '" + v + "' for " + a);
      if (a == "--zone") {
        chart.Birth.Zone = *x;
        have_zone = true;
      } else if (a == "--lat") {
        chart.Birth.Latitude = *x;
        have_lat = true;
      } else {
        chart.Birth.Longitude = *x;
        have_lon = true;
      }
    } else if (a == "--points") {
      if (!ParseChartPoints(v, chart.PointOn)) return usage_error("bad point list '" + v + "'");
    } else if (a == "--house-system") {
      const auto n = ParseChartInt(v);
      if (!n || *n < 0 || *n >= kHouseSystemCount) return usage_error("house system must be 0..12");
      settings.HouseSystem = int(*n);
    } else if (a == "--ephemeris-mode") {
      const auto n = ParseChartInt(v);
      if (!n || *n < 0 || *n > 2) return usage_error("ephemeris mode must be 0, 1 or 2");
      settings.EphemerisMode = int(*n);
    } else if (a == "--swiss") {
      swiss_settings.library = v == "none" ? std::string() : v;
      swiss_named = !swiss_settings.library.empty();
    } else {
      return usage_error("unknown option " + a);
    }
  }
  if (!have_date || !have_time || !have_zone || !have_lat || !have_lon)
    return usage_error("--date, --time, --zone, --lat and --lon are required");

  SwissEphemeris swiss;
  swiss.load(swiss_settings);
  if (swiss_named && !swiss.loaded())
    std::fprintf(stderr, "zora chart: Swiss Ephemeris '%s' not loaded; using the series alone\n",
                 swiss_settings.library.c_str());
  PositionSources sources{};
  ChartContext context;
  context.settings = &settings;
  context.swiss = &swiss;
  context.sources = &sources;
  ComputeChart(chart, 0, 0.0, context);
  std::fputs(ChartJson(chart, swiss, settings.EphemerisMode, sources).c_str(), stdout);
  return 0;
}

}  // namespace zora::tool

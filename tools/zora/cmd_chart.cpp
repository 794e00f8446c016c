// zora chart: computes the chart of one moment and place (mode 0, from the birth data) and
// prints the chart record as JSON (the no-value sentinel as null, every number so that it reads
// back exactly, with the ephemeris the run used and the source of each body's position), or as
// a table a person reads.
#include <cstdio>
#include <string>

#include "astro/chart_compute.h"
#include "astro/chart_record.h"
#include "astro/swiss_ephemeris.h"
#include "commands.h"
#include "forecast/chart_json.h"
#include "forecast/chart_table.h"
#include "options.h"

namespace zora::tool {

const char kChartUsage[] =
    "usage: zora chart --date YYYY-MM-DD --time HH:MM[:SS] --zone ZONE --lat LAT --lon LON\n"
    "                  [--format json|text] [--points LIST] [--house-system N] [--packed]\n"
    "                  [--swiss PATH] [--ephemeris-mode N]\n"
    "  ZONE: hours ahead of universal time, +H:MM[:SS] or whole or quarter decimal hours\n"
    "        (2, -5, 5.5), or a tz database name taken at the date (Europe/Berlin; LMT: the\n"
    "        local mean time of the longitude)\n"
    "  LAT, LON: decimal degrees (40.7143, -74.006), D:MM[:SS] (40:42:51), either with a\n"
    "        hemisphere letter (74:00:22W), or 40N43 / 74W00'22; north and east positive\n"
    "  --packed: ZONE, LAT and LON are packed H.MMSS / D.MMSS, as catalogue records hold them\n"
    "        (40.4243 is 40 deg 42' 43\")\n"
    "  --format: json (default), the chart record; text, a table of the points (sign, degree,\n"
    "        house, speed per day, R when retrograde) and the cusps\n"
    "  LIST: point numbers and ranges, e.g. 0-9,18,27,30 (the default)\n"
    "  --house-system N: 0..12, for this run only (default 1, Placidus)\n"
    "  --swiss PATH: the Swiss Ephemeris library (a bare name is looked for beside\n"
    "                the program, then on the system's library path; default\n"
    "                libswe.so.2.0, Debian's); 'none' for the series alone\n"
    "  --ephemeris-mode N: what the library gives (default 1): 0 the node and the minor\n"
    "                planets, 1 also Pluto outside 1897..2050, 2 every body, node and apogee\n"
    "A date outside the years of the ephemeris files (1800..2399 with Debian's) is warned of.\n";

int cmd_chart(const Args& args) {
  const ParsedOptions o = ParseOptions(args, {{"--date", "YYYY-MM-DD"},
                                              {"--time", "HH:MM[:SS]"},
                                              {"--zone", "ZONE"},
                                              {"--lat", "LAT"},
                                              {"--lon", "LON"},
                                              {"--packed", ""},
                                              {"--format", "json|text"},
                                              {"--points", "LIST"},
                                              {"--house-system", "N"},
                                              {"--swiss", "PATH"},
                                              {"--ephemeris-mode", "N"}});
  if (!o.positional.empty()) throw UsageError("unexpected argument '" + o.positional.front() + "'");
  TChartRecord chart;
  ChartSettings settings;
  SwissSettings swiss_settings;
  const std::string format = o.Value("--format").value_or("json");
  if (format != "json" && format != "text")
    throw UsageError("--format '" + format + "': expected json or text");
  const std::string date = o.Required("--date"), time = o.Required("--time");
  const std::string zone = o.Required("--zone"), lat = o.Required("--lat"), lon = o.Required("--lon");
  if (!ParseChartDate(date, chart.Birth)) throw UsageError("--date '" + date + "': expected YYYY-MM-DD");
  if (!ParseChartClock(time, chart.Birth.LocalTime))
    throw UsageError("--time '" + time + "': expected HH:MM[:SS] before 24:00");
  try {
    ReadChartPlace(zone, lat, lon, o.Has("--packed"), chart.Birth);
  } catch (const ChartInputError& e) {
    throw UsageError("--" + e.input() + ": " + e.what());
  }
  const std::string points = o.Value("--points").value_or("0-9,18,27,30");
  if (!ParseChartPoints(points, chart.PointOn))
    throw UsageError("--points '" + points +
                     "': expected point numbers and ranges 0..39, such as 0-9,18,27,30");
  if (const auto n = o.Value("--house-system"))
    settings.HouseSystem = static_cast<int>(IntegerOption("--house-system", *n, 0, kHouseSystemCount - 1));
  if (const auto n = o.Value("--ephemeris-mode"))
    settings.EphemerisMode = static_cast<int>(IntegerOption("--ephemeris-mode", *n, 0, 2));
  bool swiss_named = false;
  if (const auto v = o.Value("--swiss")) {
    swiss_settings.library = *v == "none" ? std::string() : *v;
    swiss_named = !swiss_settings.library.empty();
  }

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
  const std::vector<std::string> warnings = ChartWarnings(chart, swiss);
  for (const std::string& w : warnings) std::fprintf(stderr, "zora chart: warning: %s\n", w.c_str());
  if (format == "text") {
    const std::vector<double> speeds = ChartSpeeds(chart, context);
    std::fputs(ChartTable(chart, speeds, settings, swiss, settings.EphemerisMode, warnings).c_str(), stdout);
  } else {
    std::fputs(ChartJson(chart, swiss, settings.EphemerisMode, sources, warnings).c_str(), stdout);
  }
  return 0;
}

}  // namespace zora::tool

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

#include "astro/swiss_ephemeris.h"
#include "astro/chart_compute.h"
#include "astro/chart_record.h"
#include "commands.h"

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

std::optional<long> parse_int(std::string_view s) {
  long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<double> parse_double(std::string_view s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// "YYYY-MM-DD" (a leading '-' for years before 1).
bool parse_date(std::string_view s, TBirthBlock& b) {
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  const auto d1 = s.find('-');
  const auto d2 = d1 == std::string_view::npos ? d1 : s.find('-', d1 + 1);
  if (d2 == std::string_view::npos) return false;
  const auto y = parse_int(s.substr(0, d1));
  const auto m = parse_int(s.substr(d1 + 1, d2 - d1 - 1));
  const auto d = parse_int(s.substr(d2 + 1));
  if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31 || *y > 99999) return false;
  b.Year = std::int32_t(negative ? -*y : *y);
  b.Month = std::int32_t(*m);
  b.Day = std::int32_t(*d);
  return true;
}

// "HH:MM[:SS]" to packed H.MMSS.
bool parse_clock(std::string_view s, double& packed) {
  int parts[3] = {0, 0, 0};
  int n = 0;
  while (n < 3) {
    const auto colon = s.find(':');
    const auto v = parse_int(s.substr(0, colon));
    if (!v || *v < 0) return false;
    parts[n++] = int(*v);
    if (colon == std::string_view::npos) break;
    s.remove_prefix(colon + 1);
    if (n == 3) return false;
  }
  if (n < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  packed = parts[0] + parts[1] / 100.0 + parts[2] / 10000.0;
  return true;
}

// Point numbers and ranges: "0-9,18,27,30".
bool parse_points(std::string_view s, std::int16_t (&on)[kPointCount]) {
  for (auto& v : on) v = kPointOff;
  if (s.empty()) return false;
  while (!s.empty()) {
    const auto comma = s.find(',');
    std::string_view item = s.substr(0, comma);
    s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
    const auto dash = item.find('-', 1);
    const auto lo = parse_int(item.substr(0, dash));
    const auto hi = dash == std::string_view::npos ? lo : parse_int(item.substr(dash + 1));
    if (!lo || !hi || *lo < 0 || *hi >= kPointCount || *lo > *hi) return false;
    for (long p = *lo; p <= *hi; ++p) on[p] = kPointPrimary;
  }
  return true;
}

// JSON output. Numbers in the shortest form that reads back to the same
// double (or, for the record's single-precision fields, the same single).
template <typename T>
void put_exact(std::string& out, T v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

void put_number(std::string& out, double v) {
  if (IsMissing(v)) {
    out += "null";
    return;
  }
  put_exact(out, v);
}

void put_single(std::string& out, float v) {
  if (IsMissing(v)) {
    out += "null";
    return;
  }
  put_exact(out, v);
}

void put_string(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += char(ch);
    } else if (ch < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", ch);
      out += buf;
    } else {
      out += char(ch);
    }
  }
  out += '"';
}

template <typename T, std::size_t N>
void put_array(std::string& out, const char* name, const T (&a)[N]) {
  out += "  \"";
  out += name;
  out += "\": [";
  for (std::size_t i = 0; i < N; ++i) {
    if (i) out += ", ";
    if constexpr (std::is_same_v<T, float>)
      put_single(out, a[i]);
    else if constexpr (std::is_same_v<T, std::int16_t>)
      out += std::to_string(a[i]);
    else
      put_number(out, a[i]);
  }
  out += "],\n";
}

void put_field(std::string& out, const char* name, double v, bool last = false) {
  out += "  \"";
  out += name;
  out += "\": ";
  put_number(out, v);
  out += last ? "\n" : ",\n";
}

void put_sources(std::string& out, const PositionSources& sources) {
  out += "  \"Source\": [";
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (i) out += ", ";
    if (sources[i] == PositionSource::kNone)
      out += "null";
    else
      put_string(out, position_source_name(sources[i]));
  }
  out += "],\n";
}

void put_ephemeris(std::string& out, const SwissEphemeris& swiss, int mode) {
  out += "  \"Ephemeris\": {\"Library\": ";
  if (swiss.loaded())
    put_string(out, swiss.library_path());
  else
    out += "null";
  out += ", \"Folder\": ";
  if (swiss.loaded())
    put_string(out, swiss.ephemeris_folder());
  else
    out += "null";
  out += ", \"Mode\": " + std::to_string(mode) + ", \"Summary\": ";
  put_string(out, ephemeris_summary(swiss, mode));
  out += "},\n";
}

std::string chart_json(const TChartRecord& c, const SwissEphemeris& swiss, int mode,
                       const PositionSources& sources) {
  std::string out = "{\n";
  put_field(out, "ChartTime", c.ChartTime);
  const TBirthBlock& b = c.Birth;
  out += "  \"Birth\": {\"Year\": " + std::to_string(b.Year) + ", \"Month\": " +
         std::to_string(b.Month) + ", \"Day\": " + std::to_string(b.Day) + ", \"LocalTime\": ";
  put_number(out, b.LocalTime);
  out += ", \"Zone\": ";
  put_number(out, b.Zone);
  out += ", \"Name\": ";
  put_string(out, b.name());
  out += ", \"Latitude\": ";
  put_number(out, b.Latitude);
  out += ", \"Longitude\": ";
  put_number(out, b.Longitude);
  out += ", \"Reserved\": ";
  put_number(out, b.Reserved);
  out += "},\n";
  put_array(out, "PointOn", c.PointOn);
  put_ephemeris(out, swiss, mode);
  put_sources(out, sources);
  put_array(out, "Lon", c.Lon);
  put_array(out, "HelioLon", c.HelioLon);
  put_array(out, "SiderealLon", c.SiderealLon);
  put_array(out, "NodeLon", c.NodeLon);
  put_array(out, "DeclLon", c.DeclLon);
  put_array(out, "Decl", c.Decl);
  put_array(out, "Lat", c.Lat);
  put_array(out, "RA", c.RA);
  put_array(out, "Dist", c.Dist);
  put_array(out, "HelioLat", c.HelioLat);
  put_array(out, "Radius", c.Radius);
  put_array(out, "MundanePos", c.MundanePos);
  put_array(out, "Motion", c.Motion);
  put_array(out, "Altitude", c.Altitude);
  put_array(out, "Phase", c.Phase);
  put_field(out, "TopoMoonLon", c.TopoMoonLon);
  put_field(out, "TopoMoonLat", c.TopoMoonLat);
  put_field(out, "SiderealOffset", c.SiderealOffset);
  put_field(out, "PrevEclipseTime", c.PrevEclipseTime);
  put_field(out, "NextEclipseTime", c.NextEclipseTime, true);
  out += "}\n";
  return out;
}

}  // namespace

int cmd_chart(const Args& args) {
  TChartRecord chart;
  bool have_date = false, have_time = false, have_zone = false, have_lat = false, have_lon = false;
  if (!parse_points("0-9,18,27,30", chart.PointOn)) return 1;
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
      if (!parse_date(v, chart.Birth)) return usage_error("bad date '" + v + "' (YYYY-MM-DD)");
      have_date = true;
    } else if (a == "--time") {
      if (!parse_clock(v, chart.Birth.LocalTime)) return usage_error("bad time '" + v + "' (HH:MM[:SS])");
      have_time = true;
    } else if (a == "--zone" || a == "--lat" || a == "--lon") {
      const auto x = parse_double(v);
      const double limit = a == "--zone" ? 24.0 : a == "--lat" ? 90.0 : 180.0;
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
      if (!parse_points(v, chart.PointOn)) return usage_error("bad point list '" + v + "'");
    } else if (a == "--house-system") {
      const auto n = parse_int(v);
      if (!n || *n < 0 || *n >= kHouseSystemCount) return usage_error("house system must be 0..12");
      settings.HouseSystem = int(*n);
    } else if (a == "--ephemeris-mode") {
      const auto n = parse_int(v);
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
  std::fputs(chart_json(chart, swiss, settings.EphemerisMode, sources).c_str(), stdout);
  return 0;
}

}  // namespace zora::tool

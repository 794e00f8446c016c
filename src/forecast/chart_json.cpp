#include "forecast/chart_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <type_traits>

#include "astro/angles.h"
#include "astro/point_names.h"
#include "astro/time_scales.h"
#include "base/json_text.h"
#include "base/sexagesimal_text.h"

namespace zora {

std::optional<long> ParseChartInt(std::string_view s) {
  long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<double> ParseChartReal(std::string_view s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// "YYYY-MM-DD" (a leading '-' for years before 1).
bool ParseChartDate(std::string_view s, TBirthBlock& b) {
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  const auto d1 = s.find('-');
  const auto d2 = d1 == std::string_view::npos ? d1 : s.find('-', d1 + 1);
  if (d2 == std::string_view::npos) return false;
  const auto y = ParseChartInt(s.substr(0, d1));
  const auto m = ParseChartInt(s.substr(d1 + 1, d2 - d1 - 1));
  const auto d = ParseChartInt(s.substr(d2 + 1));
  if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31 || *y > 99999) return false;
  // A day the month does not have (30 February, 31 April, 29 February of a common year, the
  // days dropped in October 1582) comes back from the calendar as another month or day.
  const CalendarMoment back = TimeToCalendar(
      CalendarToTime(std::int32_t(negative ? -*y : *y), std::int32_t(*m), std::int32_t(*d), 12.0));
  if (back.month != *m || back.day != *d) return false;
  b.Year = std::int32_t(negative ? -*y : *y);
  b.Month = std::int32_t(*m);
  b.Day = std::int32_t(*d);
  return true;
}

// "HH:MM[:SS]" to packed H.MMSS.
bool ParseChartClock(std::string_view s, double& packed) {
  int parts[3] = {0, 0, 0};
  int n = 0;
  while (n < 3) {
    const auto colon = s.find(':');
    const auto v = ParseChartInt(s.substr(0, colon));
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
bool ParseChartPoints(std::string_view s, std::int16_t (&on)[kPointCount]) {
  for (auto& v : on) v = kPointOff;
  if (s.empty()) return false;
  while (!s.empty()) {
    const auto comma = s.find(',');
    std::string_view item = s.substr(0, comma);
    s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
    const auto dash = item.find('-', 1);
    const auto lo = ParseChartInt(item.substr(0, dash));
    const auto hi = dash == std::string_view::npos ? lo : ParseChartInt(item.substr(dash + 1));
    if (!lo || !hi || *lo < 0 || *hi >= kPointCount || *lo > *hi) return false;
    for (long p = *lo; p <= *hi; ++p) on[p] = kPointPrimary;
  }
  return true;
}

namespace {

double PackedOf(const SexagesimalValue& v) {
  return v.Packed != kNoValue ? v.Packed : PackSexagesimal(v.Decimal);
}

}  // namespace

void ReadChartPlace(std::string_view zone, std::string_view lat, std::string_view lon, bool packed,
                    TBirthBlock& b) {
  auto read = [](const char* input, auto how) {
    try {
      return how();
    } catch (const std::invalid_argument& e) {
      throw ChartInputError(input, e.what());
    }
  };
  const SexagesimalValue latitude = read(
      "lat", [&] { return packed ? ReadPackedText(lat, "latitude", 90) : ReadAngleText(lat, true); });
  const SexagesimalValue longitude = read(
      "lon", [&] { return packed ? ReadPackedText(lon, "longitude", 180) : ReadAngleText(lon, false); });
  const SexagesimalValue offset = read("zone", [&] {
    if (packed) return ReadPackedText(zone, "zone", 24);
    if (!IsTimeZoneName(zone)) return ReadZoneText(zone, true);
    const double hours = ZoneOffsetHours(std::string(zone), b.Year, b.Month, b.Day,
                                         UnpackSexagesimal(b.LocalTime), longitude.Decimal);
    const double seconds = hours * 3600;
    // Offsets of the tz database are whole seconds (local mean time need not be).
    if (std::fabs(seconds - std::nearbyint(seconds)) < 1e-6)
      return SexagesimalOfSeconds(static_cast<long long>(std::nearbyint(seconds)));
    return SexagesimalValue{hours, kNoValue};
  });
  b.Zone = PackedOf(offset);
  b.Latitude = PackedOf(latitude);
  b.Longitude = PackedOf(longitude);
}

std::vector<std::string> ChartWarnings(const TChartRecord& c, const SwissEphemeris& swiss) {
  std::vector<std::string> warnings;
  const auto years = swiss.FileYears();
  if (years && (c.Birth.Year < years->first || c.Birth.Year >= years->second))
    warnings.push_back("the year " + std::to_string(c.Birth.Year) + " is outside " +
                       std::to_string(years->first) + ".." + std::to_string(years->second - 1) +
                       ", the years of the ephemeris files in " + swiss.ephemeris_folder() +
                       ": the library's positions there come from its less precise fallback");
  return warnings;
}

namespace {

// JSON output. Numbers in the shortest form that reads back to the same
// double (or, for the record's single-precision fields, the same single).
template <typename T>
void PutExact(std::string& out, T v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

void PutNumber(std::string& out, double v) { out += ShortestJsonNumber(v); }

void PutSingle(std::string& out, float v) {
  if (IsMissing(v)) {
    out += "null";
    return;
  }
  PutExact(out, v);
}

void PutString(std::string& out, const std::string& s) { out += JsonString(s); }

template <typename T, std::size_t N>
void PutArray(std::string& out, const char* name, const T (&a)[N]) {
  out += "  \"";
  out += name;
  out += "\": [";
  for (std::size_t i = 0; i < N; ++i) {
    if (i) out += ", ";
    if constexpr (std::is_same_v<T, float>) PutSingle(out, a[i]);
    else if constexpr (std::is_same_v<T, std::int16_t>) out += std::to_string(a[i]);
    else PutNumber(out, a[i]);
  }
  out += "],\n";
}

void PutField(std::string& out, const char* name, double v, bool last = false) {
  out += "  \"";
  out += name;
  out += "\": ";
  PutNumber(out, v);
  out += last ? "\n" : ",\n";
}

void PutSources(std::string& out, const PositionSources& sources) {
  out += "  \"Source\": [";
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (i) out += ", ";
    if (sources[i] == PositionSource::kNone) out += "null";
    else PutString(out, PositionSourceName(sources[i]));
  }
  out += "],\n";
}

void PutEphemeris(std::string& out, const SwissEphemeris& swiss, int mode) {
  out += "  \"Ephemeris\": {\"Library\": ";
  if (swiss.loaded()) PutString(out, swiss.LibraryPath());
  else out += "null";
  out += ", \"Folder\": ";
  if (swiss.loaded()) PutString(out, swiss.ephemeris_folder());
  else out += "null";
  out += ", \"Mode\": " + std::to_string(mode) + ", \"Summary\": ";
  PutString(out, EphemerisSummary(swiss, mode));
  out += "},\n";
}

}  // namespace

std::string ChartJson(const TChartRecord& c, const SwissEphemeris& swiss, int mode,
                      const PositionSources& sources, const std::vector<std::string>& warnings) {
  std::string out = "{\n";
  PutField(out, "ChartTime", c.ChartTime);
  // The moment the positions were computed for, and the delta T (ET - UT, seconds) between them.
  PutField(out, "EphemerisTime", IsMissing(c.ChartTime) ? kNoValue : EphemerisTime(c.ChartTime));
  PutField(out, "DeltaTSeconds",
           IsMissing(c.ChartTime) ? kNoValue : DeltaT(c.ChartTime) * kDaysPerCentury * 86400.0);
  const TBirthBlock& b = c.Birth;
  out += "  \"Birth\": {\"Year\": " + std::to_string(b.Year) + ", \"Month\": " + std::to_string(b.Month) +
         ", \"Day\": " + std::to_string(b.Day) + ", \"LocalTime\": ";
  PutNumber(out, b.LocalTime);
  out += ", \"Zone\": ";
  PutNumber(out, b.Zone);
  out += ", \"Name\": ";
  PutString(out, b.name());
  out += ", \"Latitude\": ";
  PutNumber(out, b.Latitude);
  out += ", \"Longitude\": ";
  PutNumber(out, b.Longitude);
  out += ", \"Reserved\": ";
  PutNumber(out, b.Reserved);
  out += "},\n";
  PutArray(out, "PointOn", c.PointOn);
  // The names of the 40 points the arrays below are indexed by.
  out += "  \"PointNames\": [";
  for (int i = 0; i < kPointCount; ++i) {
    if (i) out += ", ";
    PutString(out, PointName(i));
  }
  out += "],\n";
  PutEphemeris(out, swiss, mode);
  out += "  \"Warnings\": [";
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    if (i) out += ", ";
    PutString(out, warnings[i]);
  }
  out += "],\n";
  PutSources(out, sources);
  PutArray(out, "Lon", c.Lon);
  PutArray(out, "HelioLon", c.HelioLon);
  PutArray(out, "SiderealLon", c.SiderealLon);
  PutArray(out, "NodeLon", c.NodeLon);
  PutArray(out, "DeclLon", c.DeclLon);
  PutArray(out, "Decl", c.Decl);
  PutArray(out, "Lat", c.Lat);
  PutArray(out, "RA", c.RA);
  PutArray(out, "Dist", c.Dist);
  PutArray(out, "HelioLat", c.HelioLat);
  PutArray(out, "Radius", c.Radius);
  PutArray(out, "MundanePos", c.MundanePos);
  PutArray(out, "Motion", c.Motion);
  PutArray(out, "Altitude", c.Altitude);
  PutArray(out, "Phase", c.Phase);
  PutField(out, "TopoMoonLon", c.TopoMoonLon);
  PutField(out, "TopoMoonLat", c.TopoMoonLat);
  PutField(out, "SiderealOffset", c.SiderealOffset);
  PutField(out, "PrevEclipseTime", c.PrevEclipseTime);
  PutField(out, "NextEclipseTime", c.NextEclipseTime, true);
  out += "}\n";
  return out;
}

}  // namespace zora

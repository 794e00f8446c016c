/*
 * Estimates how fast the points of a chart move and lays the chart out as a plain text table.
 * ChartSpeeds computes the chart again half a day before and after its moment; ChartTable takes
 * such speeds as a vector indexed by point number and prints the heading lines, the warnings, the
 * rows of the points and then the house cusps. Angles are rounded to whole minutes before they are
 * split into degrees and minutes.
 */
#include "forecast/chart_table.h"

#include <cmath>
#include <cstdio>

#include "astro/angles.h"
#include "astro/houses.h"
#include "astro/point_names.h"
#include "astro/time_scales.h"
#include "base/no_value.h"

namespace zora {

namespace {

constexpr int kFirstCusp = 18, kLastCusp = 29;

bool IsCusp(int point) { return point >= kFirstCusp && point <= kLastCusp; }

// Whole minutes of an angle or a time, rounded, as degrees (hours) and minutes.
void DegreesMinutes(double x, long& whole, long& minutes) {
  // Rounding the total first lets it carry: 29.9999 gives 1800 minutes, so 30 and 0 instead of 29
  // and 60. The sign is lost here, and callers add it from the original value.
  const long total = std::lround(std::fabs(x) * 60.0);
  whole = total / 60;
  minutes = total % 60;
}

std::string Format(const char* format, long a, long b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// 52°31'N: degrees and minutes with the hemisphere letter.
std::string PlaceText(double decimal, char positive, char negative) {
  long d = 0, m = 0;
  DegreesMinutes(decimal, d, m);
  return Format("%ld\u00b0%02ld'", d, m) + (decimal < 0 ? negative : positive);
}

// +2:00
std::string ZoneText(double hours) {
  long h = 0, m = 0;
  DegreesMinutes(hours, h, m);
  return (hours < 0 ? "-" : "+") + Format("%ld:%02ld", h, m);
}

std::string MomentText(double century_time) {
  const CalendarMoment m = TimeToCalendar(century_time);
  const long seconds = std::lround(m.hours * 3600.0);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02ld:%02ld:%02ld", m.year, m.month, m.day, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

// The sign and the position in it, to the minute: "Gemini", "24°08'".
void SignPosition(double lon, std::string& sign, std::string& position) {
  constexpr long kCircle = 360L * 60, kSign = 30L * 60;  // in minutes
  // The two fmod calls bring negative longitudes into 0..360 (-10 becomes 350). The last remainder
  // catches rounding up to the full circle: 359.995 gives 21600 minutes, which must become 0, or
  // the sign number would be 13.
  const long total = std::lround(std::fmod(std::fmod(lon, 360.0) + 360.0, 360.0) * 60.0) % kCircle;
  sign = SignName(static_cast<int>(total / kSign) + 1);
  // 84.14 degrees are 5048 minutes: 5048 / 1800 + 1 gives sign 3, the remainder 1448 / 60 gives 24
  // degrees, and 5048 % 60 gives 8 minutes.
  position = Format("%2ld\u00b0%02ld'", total % kSign / 60, total % 60);
}

// Degrees and minutes per day; R marks a body (points 0..14) moving backwards.
std::string SpeedText(int point, double speed) {
  if (IsMissing(speed)) return "";
  long d = 0, m = 0;
  DegreesMinutes(speed, d, m);
  std::string text = (speed < 0 ? "-" : "+") + Format("%ld\u00b0%02ld'", d, m);
  if (speed < 0 && point < kBodyCount) text += " R";
  return text;
}

// Pads UTF-8 text to `width` characters (the degree sign is two bytes, one character).
std::string Padded(const std::string& text, std::size_t width) {
  std::size_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return characters >= width ? text + " " : text + std::string(width - characters, ' ');
}

}  // namespace

std::vector<double> ChartSpeeds(const TChartRecord& c, const ChartContext& context) {
  std::vector<double> speeds(kPointCount, kNoValue);
  if (IsMissing(c.ChartTime)) return speeds;
  TChartRecord before = c, after = c;
  // Chart times count centuries, so half a day is divided by the days of a century. The two
  // moments lie one day apart, which makes the difference degrees per day without further scaling.
  before.ChartTime = c.ChartTime - 0.5 / kDaysPerCentury;
  after.ChartTime = c.ChartTime + 0.5 / kDaysPerCentury;
  ComputeChart(before, 2, 0.0, ChartContext{context.settings, context.swiss, nullptr});
  ComputeChart(after, 2, 0.0, ChartContext{context.settings, context.swiss, nullptr});
  for (int p = 0; p < kPointCount; ++p) {
    // A cusp goes round about once a day, so a difference across a day would not show its speed.
    if (!c.PointOn[p] || IsCusp(p) || IsMissing(c.Lon[p]) || IsMissing(before.Lon[p]) ||
        IsMissing(after.Lon[p]))
      continue;
    // Takes the short way round the circle: from 359.5 to 0.5 the difference is -359, and adding
    // 360 gives 1.
    double d = std::fmod(after.Lon[p] - before.Lon[p], 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    speeds[p] = d;
  }
  return speeds;
}

std::string ChartTable(const TChartRecord& c, const std::vector<double>& speeds,
                       const ChartSettings& settings, const SwissEphemeris& swiss, int mode,
                       const std::vector<std::string>& warnings) {
  const TBirthBlock& b = c.Birth;
  std::string out;
  char line[256];
  const double local = UnpackSexagesimal(b.LocalTime);
  const long local_seconds = std::lround(local * 3600.0);
  std::snprintf(line, sizeof line, "chart of %04d-%02d-%02d %02ld:%02ld:%02ld local time, zone ", b.Year,
                b.Month, b.Day, local_seconds / 3600, local_seconds / 60 % 60, local_seconds % 60);
  out += line + ZoneText(UnpackSexagesimal(b.Zone)) + ", latitude " +
         PlaceText(UnpackSexagesimal(b.Latitude), 'N', 'S') + ", longitude " +
         PlaceText(UnpackSexagesimal(b.Longitude), 'E', 'W') + "\n";
  if (!IsMissing(c.ChartTime)) {
    std::snprintf(line, sizeof line, "universal time %s, delta T %.1f s, houses %s\n",
                  MomentText(c.ChartTime).c_str(), DeltaT(c.ChartTime) * kDaysPerCentury * 86400.0,
                  HouseSystemName(settings.HouseSystem));
    out += line;
  }
  out += "ephemeris: " + EphemerisSummary(swiss, mode) + "\n";
  for (const std::string& w : warnings) out += "warning: " + w + "\n";

  out += "\n" + Padded("point", 27) + Padded("sign", 13) + Padded("position", 10) + Padded("house", 7) +
         "speed/day\n";
  for (int p = 0; p < kPointCount; ++p) {
    if (!c.PointOn[p] || IsCusp(p) || IsMissing(c.Lon[p])) continue;
    std::string sign, position;
    SignPosition(c.Lon[p], sign, position);
    const int house = HouseOfLongitude(c, c.Lon[p], settings);
    const double speed = p < static_cast<int>(speeds.size()) ? speeds[p] : kNoValue;
    // The widths match the heading line above. A missing speed would leave the padding of the
    // house column at the end of the row, which the loop strips.
    out += Padded(PointName(p), 27) + Padded(sign, 13) + Padded(position, 10) +
           Padded(house > 0 ? std::to_string(house) : "-", 7) + SpeedText(p, speed);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  bool cusp_heading = false;
  for (int p = kFirstCusp; p <= kLastCusp; ++p) {
    // Unlike in the rows above, PointOn is not asked here: a cusp that has a longitude is listed,
    // and the heading appears only with the first one.
    if (IsMissing(c.Lon[p])) continue;
    if (!cusp_heading) out += "\ncusps\n";
    cusp_heading = true;
    std::string sign, position;
    SignPosition(c.Lon[p], sign, position);
    out += Padded(PointName(p), 27) + Padded(sign, 13) + position + "\n";
  }
  return out;
}

}  // namespace zora

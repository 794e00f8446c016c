/*
 * Formats dates, clock times and moments in fixed-width fields, and error texts through
 * JsonString.
 */
#include "web/api_json_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/time_scales.h"
#include "base/json_text.h"

namespace zora {

std::string DateText(int year, int month, int day) {
  char text[32];
  // The sign is written apart because %04d counts it in the width: -44 would give -044.
  if (year < 0) std::snprintf(text, sizeof text, "-%04d-%02d-%02d", -year, month, day);
  else std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string ClockText(double hours) {
  long seconds = std::lround(hours * 3600.0);
  // 23.9999 hours round to 86400 seconds; the clamp gives 23:59:59, not 24:00:00.
  seconds = std::clamp(seconds, 0L, 86399L);
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string IsoUtc(double century_time) {
  // Rounding before the split carries into the date: 23:59:59.6 becomes 00:00:00 of the next day.
  const CalendarMoment m = TimeToCalendar(century_time + 0.5 * kOneSecond);  // rounded, not cut
  const long seconds = std::clamp(static_cast<long>(m.hours * 3600.0), 0L, 86399L);
  char text[32];
  std::snprintf(text, sizeof text, "T%02ld:%02ld:%02ldZ", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return DateText(m.year, m.month, m.day) + text;
}

std::string ErrorJson(const std::string& message, const std::string& parameter) {
  return "{\"error\": " + JsonString(message) +
         ", \"parameter\": " + (parameter.empty() ? std::string("null") : JsonString(parameter)) + "}\n";
}

}  // namespace zora

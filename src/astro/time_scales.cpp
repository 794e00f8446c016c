#include "astro/time_scales.h"

#include <cmath>
#include <cstdint>

#include "astro/angles.h"

namespace zora {

namespace {

// The integer nearest to x, ties to even (the arithmetic unit's default rounding).
std::int64_t nearest(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }
double Trunc(double x) { return std::trunc(x); }

// Largest |T| the calendar handles (some ten million years either way); beyond that, and for
// the sentinel or a non-finite value, the calendar reads 1-1-1 at 0 h.
constexpr double kCalendarLimit = 1e5;

CalendarMoment CalendarOf(double century_time, bool always_gregorian) {
  CalendarMoment m;
  if (IsMissing(century_time) || std::fabs(century_time) > kCalendarLimit) return m;
  const double j = century_time * kDaysPerCentury + kEpochJulianDay + 0.5;
  // Whole day number and the fraction of the day, counted down (the fraction stays in [0, 1)
  // before JD 0 as well).
  double z = std::floor(j);
  const double f = j - z;
  // The day-number arithmetic below holds for Julian dates from JD 0 on and for Gregorian dates
  // from day 1867217 (AD 400 March 1) on, where its century count is not negative. An earlier
  // day is first moved forward by whole calendar cycles (4 Julian years of 1461 days, or 400
  // Gregorian years of 146097 days), which repeat month and day exactly, and the cycles' years
  // are taken off the year at the end.
  const double first_day = always_gregorian ? 1867217.0 : 0.0;
  double cycle_years = 0.0;
  if (z < first_day) {
    const double cycle_days = always_gregorian ? 146097.0 : 1461.0;
    const double cycles = std::ceil((first_day - z) / cycle_days);
    z += cycles * cycle_days;
    cycle_years = cycles * (always_gregorian ? 400.0 : 4.0);
  }
  double a = z;
  if (always_gregorian || z >= 2299161.0) {
    const double alpha = Trunc((z - 1867216.25) / 36524.25);
    a = z + 1.0 + alpha - Trunc(alpha / 4.0);
  }
  const double b = a + 1524.0;
  const double c = Trunc((b - 122.1) / 365.25);
  const double d = Trunc(365.25 * c);
  const double e = Trunc((b - d) / 30.6001);
  const int month = static_cast<int>(e >= 13.5 ? e - 13.0 : e - 1.0);
  int year = static_cast<int>((month > 2 ? c - 4716.0 : c - 4715.0) - cycle_years);
  const double day_with_fraction = b - d - Trunc(30.6001 * e) + f;
  const double day = Trunc(day_with_fraction);
  m.month = month;
  m.day = static_cast<int>(day);
  m.hours = (day_with_fraction - day) * 24.0;
  if (year < 0) year -= 1;
  m.year = year;
  return m;
}

bool IsLeapAstronomicalYear(std::int32_t year) {
  // Historical numbering: 1 BC (and a year 0) is astronomical year 0.
  const std::int64_t y = year < 0 ? static_cast<std::int64_t>(year) + 1 : year;
  if (y <= 1582) return y % 4 == 0;
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

const std::array<DeltaTRow, 18> kDeltaTTable = {{
    {1900, -4.22f},
    {1905, 3.036f},
    {1910, 10.174f},
    {1915, 15.799f},
    {1920, 19.756f},
    {1925, 22.0f},
    {1930, 23.0f},
    {1935, 23.0f},
    {1940, 24.0f},
    {1945, 26.0f},
    {1950, 29.0f},
    {1955, 31.0f},
    {1960, 33.0f},
    {1965, 36.0f},
    {1970, 40.0f},
    {1975, 46.0f},
    {1977, 49.0f},
    {1981, 52.0f},
}};

double CalendarToTime(std::int32_t year_in, std::int32_t month, std::int32_t day, double hours) {
  double year = year_in;
  if (year < 0) year += 1.0;  // -1 (1 BC) is astronomical year 0; a year 0 stays 0
  // Gregorian from 1582-10-15 0 h on. The key (year, month, day + fraction) is compared exactly,
  // so that midnight of the first Gregorian day is not taken for a Julian date.
  const double key = (year * 100.0 + month) * 100.0 + day + hours / 24.0;
  const bool gregorian = key >= 15821015.0;
  double y, m;
  if (month > 2) {
    y = year;
    m = month;
  } else {
    y = year - 1.0;
    m = month + 12.0;
  }
  double jd = (y < 0 ? Trunc(365.25 * y - 0.75) : Trunc(365.25 * y)) + Trunc(30.6001 * (m + 1.0)) + day +
              hours / 24.0 + 1720994.5;
  if (gregorian) {
    const double a = Trunc(y / 100.0);
    jd += 2.0 - a + Trunc(a / 4.0);
  }
  return (jd - kEpochJulianDay) / kDaysPerCentury;
}

CalendarMoment TimeToCalendar(double century_time) { return CalendarOf(century_time, false); }

CalendarMoment TimeToGregorianCalendar(double century_time) { return CalendarOf(century_time, true); }

double DeltaT(double century_time_ut) {
  const double t = century_time_ut;
  if (!std::isfinite(t) || std::fabs(t) > kCalendarLimit) return 0.0;
  const std::int64_t year = nearest(t * 100.0) + 1900;
  if (year <= 1900 || year >= 1981)
    return (0.41 + 1.2053 * t + 0.4992 * t * t) * kOneMinute - 29.0 * kOneSecond;
  std::size_t i = 0;
  while (i + 2 < kDeltaTTable.size() && kDeltaTTable[i + 1].year <= year) ++i;
  const double y0 = kDeltaTTable[i].year, y1 = kDeltaTTable[i + 1].year;
  const double v0 = kDeltaTTable[i].delta_t_seconds, v1 = kDeltaTTable[i + 1].delta_t_seconds;
  return (v0 + (t * 100.0 + 1900.0 - y0) * (v1 - v0) / (y1 - y0)) * kOneSecond;
}

double EphemerisTime(double century_time_ut, int delta_t_setting) {
  if (IsMissing(century_time_ut) || delta_t_setting != 1) return century_time_ut;
  return century_time_ut + DeltaT(century_time_ut);
}

double LocalSiderealTime(double lon_deg, double century_time_ut) {
  const double t = century_time_ut;
  if (IsMissing(t) || IsMissing(lon_deg) || std::fabs(t) > kCalendarLimit) return kNoValue;
  const double h = TimeToCalendar(t).hours;
  return Normalize(24, 6.6460659 + 2400.051262 * t + 0.00002581 * t * t + lon_deg / 15.0 + h);
}

int DayOfWeek(std::int32_t year, std::int32_t month, std::int32_t day) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return 0;
  if (year < -1000000 || year > 1000000) return 0;
  const int length = kDays[month - 1] + (month == 2 && IsLeapAstronomicalYear(year) ? 1 : 0);
  if (day > length) return 0;
  if (year == 1582 && month == 10 && day > 4 && day < 15) return 0;  // dropped at the reform
  const double jd = JulianDayOf(CalendarToTime(year, month, day, 12.0));
  // Whole Julian days counted from a Monday (JD 0 at noon was a Monday).
  const std::int64_t n = static_cast<std::int64_t>(std::floor(jd + 0.5));
  const int mod = static_cast<int>(((n % 7) + 7) % 7);  // 0 Monday .. 6 Sunday
  return mod + 1;
}

}  // namespace zora

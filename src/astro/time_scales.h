// Time scales and the calendar. Every instant is a century time: a double counting Julian
// centuries of 36525 days from JD 2415020.0 (1899-12-31 12:00), so JD = T * 36525 + 2415020.
// Moments passed between modules are century times of universal time (UT); the body series
// take ephemeris time (ET = UT + delta T).
#pragma once

#include <array>
#include <cstdint>

#include "base/no_value.h"

namespace zora {

inline constexpr double kEpochJulianDay = 2415020.0;  // JD of century time 0
inline constexpr double kDaysPerCentury = 36525.0;

// One day in centuries, kept to ten significant digits (not the exact 1/36525). Every conversion
// of days, hours or minutes into century time multiplies by this constant.
inline constexpr double kOneDay = 2.737850787e-05;
inline constexpr double kOneHour = kOneDay / 24.0;
inline constexpr double kOneMinute = kOneDay / 1440.0;
// One second in centuries, used by delta T.
inline constexpr double kOneSecond = 3.16880878125e-10;
// The tropical year in days, the step of the yearly cycles (ages, the daily house circles).
inline constexpr double kTropicalYearDays = 365.24219879;

// Julian day <-> century time (exact: JD = T * 36525 + 2415020).
constexpr double JulianDayOf(double century_time) { return century_time * kDaysPerCentury + kEpochJulianDay; }
constexpr double CenturyTimeOfJulianDay(double jd) { return (jd - kEpochJulianDay) / kDaysPerCentury; }

// Calendar date and hour of the day to century time. Years use historical numbering: -1 is
// 1 BC (a year 0 is taken as 1 BC too). Dates up to 1582-10-04 are Julian, from 1582-10-15 on
// Gregorian (the cut-over test looks at year, month, day and hour together). `hours` is decimal.
double CalendarToTime(std::int32_t year, std::int32_t month, std::int32_t day, double hours);

struct CalendarMoment {
  std::int32_t year = 1;   // historical numbering: 1 BC comes out as 0, 2 BC as -2
  std::int32_t month = 1;  // 1..12
  std::int32_t day = 1;    // 1..31
  double hours = 0;        // hour of the day, decimal, in [0, 24)
};

// Century time to calendar (Julian before 1582-10-15, Gregorian from then). For the no-value
// sentinel (1e10) the result is 1-1-1 at 0 hours.
CalendarMoment TimeToCalendar(double century_time);
// The same with the Gregorian correction applied to every date (proleptic Gregorian), as the
// external ephemeris library expects.
CalendarMoment TimeToGregorianCalendar(double century_time);

// delta T = ET - UT, as a table of observed values from 1900 to 1981 and a quadratic outside.
struct DeltaTRow {
  std::uint16_t year;
  float delta_t_seconds;
};
extern const std::array<DeltaTRow, 18> kDeltaTTable;

// delta T at universal century time T, in centuries (positive when ET is ahead of UT).
double DeltaT(double century_time_ut);

// The delta T setting: 1 (default) applies delta T to ephemeris time, 0 takes ET = UT.
inline constexpr int kDeltaTDefault = 1;
// Ephemeris century time of universal century time T under the delta T setting.
double EphemerisTime(double century_time_ut, int delta_t_setting = kDeltaTDefault);

// Local sidereal time in hours [0, 24) at geographic longitude (decimal degrees, east positive)
// and universal century time T. Times 15 it is the right ascension of the meridian (RAMC).
// kNoValue when T or the longitude is the sentinel.
double LocalSiderealTime(double lon_deg, double century_time_ut);

// Day of week of a date of this calendar (Julian before the cut-over, Gregorian after):
// 1 = Monday ... 7 = Sunday; 0 when the date does not exist (month outside 1..12, day outside
// the month, or one of the ten days dropped in October 1582).
int DayOfWeek(std::int32_t year, std::int32_t month, std::int32_t day);

}  // namespace zora

#include "astro/time_scales.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zora {
namespace {

// Julian days of calendar dates (Julian calendar up to 1582-10-04, Gregorian from 1582-10-15),
// years in historical numbering (-585 is 585 BC, astronomical year -584).
struct CalendarCase {
  int year, month, day;
  double hours;
  double jd;
};

const CalendarCase kCalendarCases[] = {
    {2000, 1, 1, 12.0, 2451545.0},
    {1900, 1, 1, 0.0, 2415020.5},
    {1957, 10, 4, 0.81 * 24, 2436116.31},
    {1988, 6, 19, 12.0, 2447332.0},
    {1600, 12, 31, 0.0, 2305812.5},
    {1582, 10, 4, 0.0, 2299159.5},   // last Julian day
    {1582, 10, 15, 0.0, 2299160.5},  // first Gregorian day, at midnight
    {1582, 10, 16, 0.0, 2299161.5},
    {837, 4, 10, 0.3 * 24, 2026871.8},
    {333, 1, 27, 12.0, 1842713.0},
    {-124, 12, 31, 0.0, 1676496.5},
    {-123, 1, 1, 0.0, 1676497.5},
    {-585, 5, 28, 0.63 * 24, 1507900.13},
    {-1001, 2, 29, 0.0, 1355866.5},
    {-1002, 8, 17, 0.9 * 24, 1355671.4},
    {-4713, 1, 1, 12.0, 0.0},
};

TEST(CalendarTest, DatesToCenturyTimeAndBack) {
  for (const auto& c : kCalendarCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    const double t = CalendarToTime(c.year, c.month, c.day, c.hours);
    EXPECT_NEAR(JulianDayOf(t), c.jd, 1e-6);
    const CalendarMoment m = TimeToCalendar(t);
    EXPECT_EQ(m.year, c.year);
    EXPECT_EQ(m.month, c.month);
    EXPECT_EQ(m.day, c.day);
    EXPECT_NEAR(m.hours, c.hours, 1e-6);
  }
}

TEST(CalendarTest, CutOverDaysLieTwoDaysApart) {
  const double t4 = CalendarToTime(1582, 10, 4, 0);
  const double t16 = CalendarToTime(1582, 10, 16, 0);
  EXPECT_NEAR((t16 - t4) * kDaysPerCentury, 2.0, 1e-9);
}

TEST(CalendarTest, YearZeroAndMinusOneAreBothOneBC) {
  EXPECT_EQ(CalendarToTime(-1, 6, 1, 0), CalendarToTime(0, 6, 1, 0));
  const CalendarMoment m = TimeToCalendar(CalendarToTime(-1, 6, 1, 0));
  EXPECT_EQ(m.year, 0);
  EXPECT_EQ(TimeToCalendar(CalendarToTime(-2, 6, 1, 0)).year, -2);
}

TEST(CalendarTest, RoundTripOverFourteenThousandYears) {
  // Every 37.3 days from about 10200 BC to AD 3900, at odd times of day.
  for (double t = -121.0; t < 20.0; t += 37.3 * kOneDay + 1e-7) {
    const CalendarMoment m = TimeToCalendar(t);
    ASSERT_GE(m.hours, 0.0);
    ASSERT_LT(m.hours, 24.0);
    const double back = CalendarToTime(m.year, m.month, m.day, m.hours);
    ASSERT_NEAR(back, t, 1e-11) << "T = " << t;
  }
}

// Years in historical numbering, before and after JD 0 (4713 BC), around century years and the
// calendar reform.
const int kEdgeYears[] = {-10000, -9997, -5001, -5000, -4714, -4713, -4712, -4709, -401, -101, -2,   0,   1,
                          4,      100,   300,   400,   1582,  1583,  1600,  1700,  1900, 2000, 2100, 3000};

bool is_leap(int historical_year, bool gregorian) {
  const int y = historical_year < 0 ? historical_year + 1 : historical_year;
  if (!gregorian) return y % 4 == 0;
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

struct DayEdge {
  int month, day;
  double hours;
};
// Hours kept clear of midnight: thousands of years from the epoch a century time resolves only
// some ten microseconds, so an exact midnight may read as the last instant of the day before.
const DayEdge kDayEdges[] = {
    {1, 1, 0.1}, {2, 28, 23.75}, {2, 29, 6.5}, {3, 1, 0.1}, {6, 30, 12.0}, {12, 31, 23.99},
};

TEST(CalendarTest, MonthEdgesRoundTripInTheCalendarOfTheirDate) {
  for (const int year : kEdgeYears) {
    for (const DayEdge& e : kDayEdges) {
      const bool gregorian = year > 1582;
      if (e.day == 29 && !is_leap(year, gregorian)) continue;
      SCOPED_TRACE(testing::Message() << year << "-" << e.month << "-" << e.day);
      const CalendarMoment m = TimeToCalendar(CalendarToTime(year, e.month, e.day, e.hours));
      EXPECT_EQ(m.year, year);
      EXPECT_EQ(m.month, e.month);
      EXPECT_EQ(m.day, e.day);
      EXPECT_NEAR(m.hours, e.hours, 1e-5);
    }
  }
}

TEST(CalendarTest, MonthEdgesInTheAlwaysGregorianCalendar) {
  // A Gregorian date lies a whole number of 400-year cycles (146097 days each) before the same
  // month and day after the reform, where the calendar routine reads dates as Gregorian.
  for (const int year : kEdgeYears) {
    const int astronomical = year < 0 ? year + 1 : year;
    const int cycles = (2000 - astronomical) / 400 + 1;
    for (const DayEdge& e : kDayEdges) {
      if (e.day == 29 && !is_leap(year, true)) continue;
      SCOPED_TRACE(testing::Message() << year << "-" << e.month << "-" << e.day);
      const double later = CalendarToTime(astronomical + 400 * cycles, e.month, e.day, e.hours);
      const double jd = JulianDayOf(later) - 146097.0 * cycles;
      const CalendarMoment m = TimeToGregorianCalendar(CenturyTimeOfJulianDay(jd));
      EXPECT_EQ(m.year, year);
      EXPECT_EQ(m.month, e.month);
      EXPECT_EQ(m.day, e.day);
      EXPECT_NEAR(m.hours, e.hours, 1e-5);
    }
  }
}

TEST(CalendarTest, DaysBeforeJulianDayZero) {
  const struct {
    double jd;
    bool gregorian;
    int year, month, day;
    double hours;
  } cases[] = {
      {-0.25, false, -4713, 1, 1, 6.0},
      {-0.75, false, -4714, 12, 31, 18.0},
      {-1461.0, false, -4717, 1, 1, 12.0},  // four Julian years earlier
      {-1.0, true, -4714, 11, 23, 12.0},
      {-146097.0, true, -5114, 11, 24, 12.0},  // 400 Gregorian years before JD 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "JD " << c.jd);
    const double t = CenturyTimeOfJulianDay(c.jd);
    const CalendarMoment m = c.gregorian ? TimeToGregorianCalendar(t) : TimeToCalendar(t);
    EXPECT_EQ(m.year, c.year);
    EXPECT_EQ(m.month, c.month);
    EXPECT_EQ(m.day, c.day);
    EXPECT_NEAR(m.hours, c.hours, 1e-6);
  }
}

TEST(CalendarTest, PackedHoursAndNoValue) {
  const CalendarMoment m = TimeToCalendar(CalendarToTime(2024, 3, 5, 13.5125));
  EXPECT_NEAR(m.hours, 13.5125, 1e-9);
  const CalendarMoment none = TimeToCalendar(kNoValue);
  EXPECT_EQ(none.year, 1);
  EXPECT_EQ(none.month, 1);
  EXPECT_EQ(none.day, 1);
  EXPECT_EQ(none.hours, 0.0);
  EXPECT_EQ(TimeToCalendar(std::nan("")).year, 1);
}

TEST(CalendarTest, AlwaysGregorianVariant) {
  // The same instant in the proleptic Gregorian calendar.
  const struct {
    double jd;
    int year, month, day;
  } cases[] = {
      {2299159.5, 1582, 10, 14},  // Julian 1582-10-04
      {2451545.0, 2000, 1, 1},
      {2086307.5, 1000, 1, 6},  // Julian 1000-01-01
      {0.0, -4714, 11, 24},     // JD 0: 4714 BC November 24, noon
  };
  for (const auto& c : cases) {
    const CalendarMoment m = TimeToGregorianCalendar(CenturyTimeOfJulianDay(c.jd));
    EXPECT_EQ(m.year, c.year) << c.jd;
    EXPECT_EQ(m.month, c.month) << c.jd;
    EXPECT_EQ(m.day, c.day) << c.jd;
  }
}

TEST(DeltaTTest, TableAndPolynomial) {
  const struct {
    double t;
    double seconds;
  } cases[] = {
      {0.0, 0.41 * 60 - 29},                                            // 1900: polynomial
      {-1.0, (0.41 - 1.2053 + 0.4992) * 60 - 29},                       // 1800
      {1.0, (0.41 + 1.2053 + 0.4992) * 60 - 29},                        // 2000
      {0.81, (0.41 + 1.2053 * 0.81 + 0.4992 * 0.81 * 0.81) * 60 - 29},  // 1981: polynomial
      {0.5, 29.0},                                                      // 1950: table row
      {0.7, 40.0},
      {0.2549, 22.0 + 0.49 * (23.0 - 22.0) / 5},  // rounds to 1925, interpolates in 1925.49
      {0.76, 46.0 + 1.0 * 3.0 / 2.0},             // 1975..1977
      {0.80, 49.0 + 3.0 * 3.0 / 4.0},             // 1977..1981
      {0.0251, -4.22 + 2.51 * (3.036 + 4.22) / 5},
  };
  for (const auto& c : cases) EXPECT_NEAR(DeltaT(c.t) / kOneSecond, c.seconds, 1e-4) << "T = " << c.t;
}

TEST(DeltaTTest, EphemerisTimeFollowsTheSetting) {
  EXPECT_DOUBLE_EQ(EphemerisTime(0.5), 0.5 + DeltaT(0.5));
  EXPECT_EQ(EphemerisTime(0.5, 0), 0.5);
  EXPECT_EQ(EphemerisTime(kNoValue), kNoValue);
}

TEST(SiderealTimeTest, KnownMoments) {
  // Greenwich mean sidereal time at 2000-01-01 12h UT is 18.697374 h; at 1987-04-10 0h UT
  // 13h10m46.37s.
  EXPECT_NEAR(LocalSiderealTime(0, 1.0), 18.697375, 2e-4);
  EXPECT_NEAR(LocalSiderealTime(0, CalendarToTime(1987, 4, 10, 0)), 13.179546, 2e-4);
  EXPECT_NEAR(LocalSiderealTime(15, 1.0), 19.697375, 2e-4);
  EXPECT_NEAR(LocalSiderealTime(-75, 1.0), 13.697375, 2e-4);
  // 19h UT the same day: the clock hour and the sidereal gain both count.
  EXPECT_NEAR(LocalSiderealTime(0, CalendarToTime(1987, 4, 10, 19.0 + 21.0 / 60)), 8.582524, 2e-4);
  EXPECT_EQ(LocalSiderealTime(0, kNoValue), kNoValue);
}

TEST(DayOfWeekTest, DatesAndInvalidDates) {
  const struct {
    int year, month, day, expected;
  } cases[] = {
      {2000, 1, 1, 6},   {2026, 12, 22, 2}, {2024, 2, 29, 4}, {1582, 10, 4, 4},
      {1582, 10, 15, 5}, {1500, 2, 29, 6},  // a Julian leap day
      {1582, 10, 10, 0}, {2023, 2, 29, 0},  {1900, 2, 29, 0}, {2000, 13, 1, 0},
      {2000, 0, 1, 0},   {2000, 4, 31, 0},  {2000, 1, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DayOfWeek(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
}

}  // namespace
}  // namespace zora

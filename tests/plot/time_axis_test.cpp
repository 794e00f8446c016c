#include "plot/time_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "astro/time_scales.h"

namespace zora {
namespace {

double At(int y, int m, int d, double hours = 0) { return CalendarToTime(y, m, d, hours); }

// Time per column that makes three pixels cover `days`.
double PerColumn(double days) { return days * kOneDay / 3; }

TEST(TickLevel, ChoosesTheLevelByTheDaysThreePixelsCover) {
  EXPECT_EQ(TickLevel(15 * kOneDay / 599), 51);  // forecast axis, one week
  EXPECT_EQ(TickLevel(23 * kOneDay / 599), 51);  // two weeks
  EXPECT_EQ(TickLevel(1 * kOneDay / 599), 72);
  // Each bound of the table with the levels just below, at and just above it: a bound belongs
  // to the level above it, except 0.0005, which still belongs to level 93.
  struct Case {
    double days;
    int below, at, above;
  };
  const Case cases[] = {
      {0.000001, 110, 100, 100}, {0.000005, 100, 91, 91}, {0.00001, 91, 92, 92}, {0.0002, 92, 93, 93},
      {0.0005, 93, 93, 7},       {0.002, 7, 71, 71},      {0.0032, 71, 72, 72},  {0.012, 72, 6, 6},
      {0.05, 6, 51, 51},         {0.12, 51, 5, 5},        {0.3, 5, 4, 4},        {0.8, 4, 31, 31},
      {1.4, 31, 3, 3},           {2.6, 3, 2, 2},          {19, 2, 1, 1},         {300, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TickLevel(PerColumn(c.days * 0.9999999)), c.below) << c.days;
    if (c.days != 0.012) {  // the only bound that does not come back exactly from a time per column
      EXPECT_EQ(TickLevel(PerColumn(c.days)), c.at) << c.days;
    }
    EXPECT_EQ(TickLevel(PerColumn(c.days * 1.0000001)), c.above) << c.days;
  }
  // A 192-dpi canvas counts twice the time for its three pixels; the scale percentage likewise.
  EXPECT_EQ(TickLevel(PerColumn(0.04), 192), 51);
  TTimeAxisSettings half;
  half.ScalePercent = 50;
  EXPECT_EQ(TickLevel(PerColumn(0.06), 96, half), 6);
}

struct LabelCase {
  int level;
  double t;      // the column's moment
  double delta;  // one column
  const char* label;
};

TEST(TickLabel, LabelsOfEveryLevelAtTheirBoundaries) {
  const double hour = kOneHour, minute = kOneMinute, day = kOneDay;
  const LabelCase cases[] = {
      // year changes come first from level 2 on
      {2, At(2027, 1, 1, 1), 2 * day, "2027"},
      {51, At(2027, 1, 1, 1), 2 * hour, "2027"},
      {110, At(2027, 1, 1, 0) + 0.1 * minute / 60, minute / 60, "2027"},
      {2, At(2026, 3, 1, 1), 2 * day, "*"},
      {2, At(2026, 3, 2, 1), 2 * hour, ""},
      {3, At(2026, 3, 1, 1), 2 * hour, "Mar"},
      {3, At(2026, 3, 10, 1), 2 * hour, ""},
      {31, At(2026, 3, 10, 1), 2 * hour, "**"},
      {31, At(2026, 3, 11, 1), 2 * hour, ""},
      {4, At(2026, 3, 20, 1), 2 * hour, "**"},
      {4, At(2026, 3, 11, 1), 2 * hour, "*"},
      {5, At(2026, 3, 1, 1), 2 * hour, "Mar"},
      {5, At(2026, 3, 20, 1), 2 * hour, "03.20"},
      {5, At(2026, 3, 11, 1), 2 * hour, "*"},
      {51, At(2026, 3, 1, 1), 2 * hour, "Mar"},
      {51, At(2026, 3, 3, 1), 2 * hour, "Mar.03"},
      {51, At(2026, 3, 2, 1), 2 * hour, "*"},
      {51, At(2026, 3, 3, 5), 2 * hour, ""},
      {6, At(2026, 3, 1, 1), 2 * hour, "Mar.01"},
      {6, At(2026, 3, 2, 1), 2 * hour, "Mar.02"},
      {7, At(2026, 3, 2, 0.01), 2 * minute, "03.02"},
      {7, At(2026, 3, 2, 18 + 1 / 60.0), 2 * minute, "06:00 PM"},
      {7, At(2026, 3, 2, 18 + 11 / 60.0), 2 * minute, "**"},
      {7, At(2026, 3, 2, 18 + 6 / 60.0), 2 * minute, ""},
      {71, At(2026, 3, 2, 13.05), 0.1 * hour, "*"},
      {71, At(2026, 3, 2, 14.05), 0.1 * hour, "02:00 PM"},
      {72, At(2026, 3, 2, 12.05), 0.1 * hour, "12:00 PM"},
      {72, At(2026, 3, 2, 13.05), 0.1 * hour, "*"},
      {91, At(2026, 3, 2, 7 / 60.0 + 1 / 3600.0), 2 * minute / 60, "12:07 AM"},
      {100, At(2026, 3, 2, 23 + 59 / 60.0 + 1 / 3600.0), 2 * minute / 60, "11:59 PM"},
      {92, At(2026, 3, 2, 18 + 5 / 60.0 + 1 / 3600.0), 2 * minute / 60, "06:05 PM"},
      {92, At(2026, 3, 2, 18 + 6 / 60.0 + 1 / 3600.0), 2 * minute / 60, "*"},
      {93, At(2026, 3, 2, 18 + 10 / 60.0 + 1 / 3600.0), 2 * minute / 60, "06:10 PM"},
      {93, At(2026, 3, 2, 18 + 5 / 60.0 + 1 / 3600.0), 2 * minute / 60, "*"},
      {110, At(2026, 3, 2, 18 + 5 / 60.0 + 20.5 / 3600.0), 1 * minute / 60, "*"},
      {110, At(2026, 3, 2, 18 + 5 / 60.0 + 21.5 / 3600.0), 1 * minute / 60, ""},
      // level 1: decades, half-decades, other years
      {1, At(2010, 1, 1, 1), 2 * day, "2010"},
      {1, At(2015, 1, 1, 1), 2 * day, "**"},
      {1, At(2013, 1, 1, 1), 2 * day, "*"},
      // level 0: centuries, also when a column jumps across one
      {0, At(2000, 1, 1, 1), 2 * day, "2000"},
      {0, At(2040, 6, 1), At(2040, 6, 1) - At(1960, 6, 1), "2000"},
      {0, At(1951, 6, 1), 2 * 365.25 * day, "**"},
      {0, At(1950, 1, 1, 1), 2 * day, "**"},
      {0, At(1903, 1, 1, 1), 2 * day, ""},
      // before year 1 the column after decides: the last column of 900 BC, of 950 BC, and a
      // column jumping from 1040 BC to 960 BC across the boundary of 1000 BC
      {0, At(-900, 12, 31, 23), 2 * day, "900 BC"},
      {0, At(-950, 12, 31, 23), 2 * day, "**"},
      {0, At(-899, 12, 31, 23), 2 * day, ""},
      {0, At(-1040, 6, 1), At(-960, 6, 1) - At(-1040, 6, 1), "1000 BC"},
      {0, At(-1060, 6, 1), At(-1040, 6, 1) - At(-1060, 6, 1), "**"},
      {0, At(-900, 6, 1), 2 * day, ""},
  };
  for (const LabelCase& c : cases) {
    std::uint8_t flags = 0;
    EXPECT_EQ(TickLabel(c.level, c.t, c.delta, flags).Label, c.label)
        << "level " << c.level << " " << c.label;
  }
}

TEST(TickLabel, TwentyFourHourClockAndDayFirstDates) {
  TTimeAxisSettings s;
  s.TwelveHourClock = false;
  s.MonthFirst = false;
  std::uint8_t flags = 0;
  const double col = 0.1 * kOneHour;
  EXPECT_EQ(TickLabel(72, At(2026, 3, 2, 6.05), col, flags, s).Label, "06:00");
  EXPECT_EQ(TickLabel(72, At(2026, 3, 2, 18.05), col, flags, s).Label, "18:00");
  EXPECT_EQ(TickLabel(72, At(2026, 3, 2, 0.05), col, flags, s).Label, "02.03");
  EXPECT_EQ(TickLabel(91, At(2026, 3, 2, 0.5 + 1 / 3600.0), kOneMinute / 2, flags, s).Label, "00:30");
  EXPECT_EQ(TickLabel(51, At(2026, 3, 3, 0.05), col, flags, s).Label, "03.Mar");
}

// The title state one column adds at each level: inside a day, where the day changes to the
// 10th, where the month changes and where the year changes. The coarse levels always mark the
// year; level 3 marks bit 1 unless the year changes; 31 marks the months; 4 and 5 the months
// and the 10th and 20th; the finer levels every day.
TEST(TickLabel, TitleStateOfEveryLevel) {
  const double col = 0.1 * kOneHour;
  const double moments[4] = {At(2026, 3, 2, 12.05), At(2026, 3, 10, 0.05), At(2026, 3, 1, 0.05),
                             At(2026, 1, 1, 0.05)};
  struct Case {
    int level;
    std::uint8_t flags[4];
  };
  constexpr std::uint8_t Y = kFlagYear, B1 = kFlagBit1, B = kFlagBit1 | kFlagBit2;
  const Case cases[] = {
      {0, {Y, Y, Y, Y}},       {1, {Y, Y, Y, Y}},      {2, {Y, Y, Y, Y}},      {3, {B1, B1, B1, Y}},
      {31, {0, 0, B, Y | B}},  {4, {0, B, B, Y | B}},  {5, {0, B, B, Y | B}},  {51, {0, B, B, Y | B}},
      {6, {0, B, B, Y | B}},   {7, {0, B, B, Y | B}},  {71, {0, B, B, Y | B}}, {72, {0, B, B, Y | B}},
      {93, {0, B, B, Y | B}},  {92, {0, B, B, Y | B}}, {91, {0, B, B, Y | B}}, {100, {0, B, B, Y | B}},
      {110, {0, B, B, Y | B}}, {8, {0, 0, 0, Y}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      std::uint8_t flags = 0;
      TickLabel(c.level, moments[i], col, flags);
      EXPECT_EQ(int{flags}, int{c.flags[i]}) << "level " << c.level << ", moment " << i;
    }
  }
}

TEST(IsNonTradingDay, WeekendsOnly) {
  EXPECT_TRUE(IsNonTradingDay(2026, 12, 12));   // Saturday
  EXPECT_TRUE(IsNonTradingDay(2026, 12, 13));   // Sunday
  EXPECT_FALSE(IsNonTradingDay(2026, 12, 14));  // Monday
  EXPECT_FALSE(IsNonTradingDay(2026, 12, 25));  // the holiday table is empty
  EXPECT_FALSE(IsNonTradingDay(2026, 13, 1));
}

TEST(AxisTitle, NamesWhatDoesNotChange) {
  EXPECT_EQ(AxisTitle(0, 2026, 12, 12), "12 Dec. 2026");
  EXPECT_EQ(AxisTitle(kFlagBit1, 2026, 2, 1), "2026");
  EXPECT_EQ(AxisTitle(kFlagBit1 | kFlagBit2, 2026, 2, 1), "2026");
  EXPECT_EQ(AxisTitle(kFlagBit2, 2026, 2, 1), "Febr. 2026");
  EXPECT_EQ(AxisTitle(kFlagYear, 2026, 2, 1), "");
  EXPECT_EQ(AxisTitle(kFlagYear | kFlagBit1 | kFlagBit2, 2026, 2, 1), "");
}

// The labelled columns of a 600-pixel forecast axis.
std::map<int, TTickLabel> Ticks(double start, double end, std::uint8_t& flags,
                                const TTimeAxisSettings& s = kTimeAxisSettings) {
  const int level = TickLevel((end - start) / 599);
  std::map<int, TTickLabel> out;
  for (const TAxisTick& t : AxisTicks(0, 599, start, end, 0, level, flags, s)) out[t.Column] = t.Tick;
  return out;
}

// The first column at or after moment m.
int ColumnOf(double start, double end, double m) {
  return static_cast<int>(std::ceil((m - start) / (end - start) * 599 - 1e-9));
}

TEST(AxisTicks, TwoWeekForecastAxisAcrossNewYear) {
  const double start = At(2026, 12, 12, 12), end = start + 23 * kOneDay;
  std::uint8_t flags = 0;
  const auto ticks = Ticks(start, end, flags);
  // Every midnight has its tick in the first column after it; odd days from the 3rd carry the
  // date, even days a minor tick, and 1 January the year.
  std::vector<std::string> labels;
  for (int d = 13; d <= 35; ++d) {
    const int day = d <= 31 ? d : d - 31;
    const double midnight = d <= 31 ? At(2026, 12, day) : At(2027, 1, day);
    const int col = ColumnOf(start, end, midnight);
    ASSERT_TRUE(ticks.count(col)) << d;
    labels.push_back(ticks.at(col).Label);
    ASSERT_FALSE(ticks.count(col - 1) && !ticks.at(col - 1).Label.empty()) << d;
  }
  const std::vector<std::string> expected = {
      "Dec.13", "*", "Dec.15", "*", "Dec.17", "*", "Dec.19", "*",    "Dec.21", "*",      "Dec.23", "*",
      "Dec.25", "*", "Dec.27", "*", "Dec.29", "*", "Dec.31", "2027", "*",      "Jan.03", "*"};
  EXPECT_EQ(labels, expected);
  int labelled = 0;
  for (const auto& [col, t] : ticks) labelled += !t.Label.empty();
  EXPECT_EQ(labelled, 23);
  EXPECT_TRUE(flags & kFlagYear);
  EXPECT_EQ(AxisTitle(flags, 2026, 12, 12), "");
  // Saturday 19 December noon lies under a weekend mark, Monday 21 December noon not.
  EXPECT_TRUE(ticks.count(ColumnOf(start, end, At(2026, 12, 19, 12))));
  EXPECT_TRUE(ticks.at(ColumnOf(start, end, At(2026, 12, 19, 12))).Weekend);
  EXPECT_FALSE(ticks.count(ColumnOf(start, end, At(2026, 12, 21, 12))));
}

TEST(AxisTicks, TitleIsTheYearInsideOneMonthAndTheDateInsideOneDay) {
  std::uint8_t flags = 0;
  const double start = At(2026, 3, 2, 12);
  const auto ticks = Ticks(start, start + 15 * kOneDay, flags);
  EXPECT_EQ(ticks.at(ColumnOf(start, start + 15 * kOneDay, At(2026, 3, 3))).Label, "Mar.03");
  EXPECT_EQ(AxisTitle(flags, 2026, 3, 2), "2026");

  // Level 72 within one day: no day change, so the full date; hours in both clock forms.
  const double day_start = At(2026, 3, 2, 0.5), day_end = At(2026, 3, 2, 23.5);
  for (bool twelve : {true, false}) {
    TTimeAxisSettings s;
    s.TwelveHourClock = twelve;
    std::uint8_t f = 0;
    std::vector<std::string> majors;
    for (const auto& [col, t] : Ticks(day_start, day_end, f, s))
      if (t.Label.size() > 2) majors.push_back(t.Label);
    const std::vector<std::string> expected = twelve ? std::vector<std::string>{"06:00 AM", "12:00 PM",
                                                                                "06:00 PM"}
                                                     : std::vector<std::string>{"06:00", "12:00", "18:00"};
    EXPECT_EQ(majors, expected);
    EXPECT_EQ(AxisTitle(f, 2026, 3, 2), "2 Mar. 2026");
  }

  // An empty interval has no ticks.
  std::uint8_t none = 0;
  EXPECT_TRUE(AxisTicks(0, 599, start, start, 0, 51, none).empty());
}

}  // namespace
}  // namespace zora

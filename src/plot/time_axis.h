// The dated time axis under a curve: a base line, one tick per calendar boundary that falls
// between two neighbouring pixel columns, slanted labels at the major ticks, marks under
// non-trading days and a title naming the part of the date that does not change along the axis.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plot/raster.h"

namespace zora {

// The axis settings. The server uses the defaults; a tool may choose others for its own run.
struct TTimeAxisSettings {
  int LabelAngle = 540;                     // slant of the tick labels, tenths of a degree
  TColor WeekendMarkColour = kColorYellow;  // combined with the background by AND
  int ScalePercent = 100;                   // applied to the time per pixel before the level
  bool MonthFirst = true;                   // MM.DD / Mon.DD (off: DD.MM / DD.Mon)
  bool TwelveHourClock = true;              // "06:00 PM" (off: "18:00")
};
inline constexpr TTimeAxisSettings kTimeAxisSettings{};

// Tick level codes, from centuries (0) down to seconds (110).
inline constexpr int kTickLevels[] = {0, 1, 2, 3, 31, 4, 5, 51, 6, 7, 71, 72, 93, 92, 91, 100, 110};

// Title state bits collected by TickLabel over one axis.
inline constexpr std::uint8_t kFlagYear = 1;  // bit 0: the year changes (or a coarse level)
inline constexpr std::uint8_t kFlagBit1 = 2;  // bit 1
inline constexpr std::uint8_t kFlagBit2 = 4;  // bit 2

// The tick level for a time per pixel column (centuries) on a canvas of `dpi` dots per inch:
// chosen by the days covered by three 96-dpi pixels.
int TickLevel(double time_per_column, int dpi = 96, const TTimeAxisSettings& settings = kTimeAxisSettings);

struct TTickLabel {
  // Empty: no tick; "*": minor tick; "**": middle tick; anything else: a major tick and its text
  // (at most 20 characters).
  std::string Label;
  bool Weekend = false;  // the column's day is a non-trading day
};

// The label of the column at moment t (century time) when one column spans delta; `flags`
// collects the title state.
TTickLabel TickLabel(int level, double t, double delta, std::uint8_t& flags,
                     const TTimeAxisSettings& settings = kTimeAxisSettings);

// Weekends, and the days of the holiday table (which is empty).
bool IsNonTradingDay(int year, int month, int day);

// The axis title for the collected flags and the axis's start date: the year, the month and
// year, the full date ("12 Dec. 2026"), or empty when the year changes along the axis.
std::string AxisTitle(std::uint8_t flags, int year, int month, int day);

struct TAxisTick {
  int Column = 0;
  TTickLabel Tick;
};

// The labelled columns of an axis across columns left..right for [start, end], from the right
// edge to the left as they are drawn (columns with an empty label and no weekend flag are left
// out); `flags` collects the title state. Nothing for an empty or undated interval.
std::vector<TAxisTick> AxisTicks(int left, int right, double start, double end, double hour_shift, int level,
                                 std::uint8_t& flags, const TTimeAxisSettings& settings = kTimeAxisSettings);

// Draws the axis for [start, end] (century time) into rect: base line along the top edge, ticks
// and labels below it, the title (when show_title) centred at the bottom in font_name.
// hour_shift (hours) moves the dates the labels show.
void DrawTimeAxis(TCanvas& canvas, const TRect& rect, double start, double end, double hour_shift,
                  std::string_view font_name, bool show_title,
                  const TTimeAxisSettings& settings = kTimeAxisSettings);

}  // namespace zora

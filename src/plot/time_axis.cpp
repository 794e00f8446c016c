#include "plot/time_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "astro/time_scales.h"
#include "base/number_helpers.h"
#include "base/text_helpers.h"

namespace zora {
namespace {

constexpr const char* kLabelMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kTitleMonths[12] = {"Jan.", "Febr.", "Mar.", "Apr.", "May",  "Jun.",
                                          "Jul.", "Aug.",  "Sep.", "Oct.", "Nov.", "Dec."};

// One flag per month and day; no holiday is listed.
constexpr bool kHolidays[12][31] = {};

constexpr std::size_t kMaxLabel = 20;

// The parts of a moment the labels look at.
struct Moment {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

Moment MomentOf(double t) {
  const CalendarMoment c = TimeToCalendar(t);
  Moment m;
  m.year = c.year;
  m.month = c.month;
  m.day = c.day;
  const double seconds = std::clamp(std::floor(c.hours * 3600.0), 0.0, 86399.0);
  const int s = static_cast<int>(seconds);
  m.hour = s / 3600;
  m.minute = s / 60 % 60;
  m.second = s % 60;
  return m;
}

const char* MonthName(const char* const (&names)[12], int month) {
  return month >= 1 && month <= 12 ? names[month - 1] : "";
}

std::string TwoDigits(int n) { return PadLeft(IntToText(n), '0', 2); }

// MM.DD (month first) or DD.MM.
std::string NumericDate(const Moment& m, const TTimeAxisSettings& s) {
  return s.MonthFirst ? TwoDigits(m.month) + "." + TwoDigits(m.day)
                      : TwoDigits(m.day) + "." + TwoDigits(m.month);
}

// Mon.DD (month first) or DD.Mon.
std::string NamedDate(const Moment& m, const TTimeAxisSettings& s) {
  const std::string mon = MonthName(kLabelMonths, m.month);
  return s.MonthFirst ? mon + "." + TwoDigits(m.day) : TwoDigits(m.day) + "." + mon;
}

// hh + ":" + minutes + suffix in the configured clock form.
std::string ClockText(const Moment& m, const std::string& minutes, const TTimeAxisSettings& s) {
  if (!s.TwelveHourClock) return TwoDigits(m.hour) + ":" + minutes;
  const Hour12 h = Split12Hour(m.hour, true);
  return TwoDigits(static_cast<int>(h.hour)) + ":" + minutes + (h.afternoon ? " PM" : " AM");
}

// Level 0: centuries and half-centuries.
std::string CenturyLabel(const Moment& now, const Moment& before, double t, double delta) {
  if (now.year >= 1) {
    const int y = now.year, yp = before.year;
    if (y == yp) return "";
    if (y % 100 == 0 || (yp % 100 > 50 && y % 100 < 50)) return IntToText(std::int64_t{y} / 100 * 100);
    if (y % 50 == 0 || (yp % 50 > 25 && y % 50 < 25)) return "**";
    return "";
  }
  // Before year 1 the column is compared with the one after it, on the size of the year. The
  // label names the century boundary crossed: rounding the size of the year towards zero (the
  // year itself upwards), so a column of 1040 BC followed by one of 960 BC reads "1000 BC".
  const Moment after = MomentOf(t + delta);
  const int y = std::abs(now.year), yn = std::abs(after.year);
  if (now.year == after.year) return "";
  if (y % 100 == 0 || (yn % 100 > 50 && y % 100 < 50)) return IntToText(std::int64_t{y} / 100 * 100) + " BC";
  if (y % 50 == 0 || (yn % 50 > 25 && y % 50 < 25)) return "**";
  return "";
}

// One column of the axis: its moment, the moment one column before, and which parts of the
// date and clock change between the two.
struct Column {
  Moment now, before;
  double t = 0, delta = 0;
  bool year = false, month = false, day = false, hour = false, minute = false;
  bool day_10_or_20 = false;  // the day changes to the 10th or the 20th
  const TTimeAxisSettings* settings = nullptr;
};

Column ColumnAt(double t, double delta, const TTimeAxisSettings& s) {
  Column c;
  c.now = MomentOf(t);
  c.before = MomentOf(t - delta);
  c.t = t;
  c.delta = delta;
  c.settings = &s;
  c.year = c.now.year != c.before.year;
  c.month = c.year || c.now.month != c.before.month;
  c.day = c.month || c.now.day != c.before.day;
  c.hour = c.day || c.now.hour != c.before.hour;
  c.minute = c.hour || c.now.minute != c.before.minute;
  c.day_10_or_20 = c.day && (c.now.day == 10 || c.now.day == 20);
  return c;
}

// The title state a column adds: the year bit when the year changes (always at the coarse
// levels), bits 1 and 2 when the boundary the level marks is crossed.
std::uint8_t TitleFlags(int level, const Column& c) {
  std::uint8_t flags = c.year ? kFlagYear : 0;
  switch (level) {
    case 0:
    case 1:
    case 2: return flags | kFlagYear;
    case 3: return c.year ? flags : flags | kFlagBit1;
    case 31: return c.month ? flags | kFlagBit1 | kFlagBit2 : flags;
    case 4:
    case 5: return c.month || c.day_10_or_20 ? flags | kFlagBit1 | kFlagBit2 : flags;
    case 51:
    case 6:
    case 7:
    case 71:
    case 72:
    case 91:
    case 92:
    case 93:
    case 100:
    case 110: return c.day ? flags | kFlagBit1 | kFlagBit2 : flags;
    default: return flags;
  }
}

std::string MonthLabel(const Column& c) { return MonthName(kLabelMonths, c.now.month); }
std::string NumericDate(const Column& c) { return NumericDate(c.now, *c.settings); }
std::string HourLabel(const Column& c) { return ClockText(c.now, "00", *c.settings); }
std::string MinuteLabel(const Column& c) { return ClockText(c.now, TwoDigits(c.now.minute), *c.settings); }

// Level 1: decades labelled, half-decades middle ticks, other years minor ticks.
std::string YearLabel(const Column& c) {
  if (!c.year) return "";
  return c.now.year % 10 == 0 ? IntToText(c.now.year) : c.now.year % 5 == 0 ? "**" : "*";
}

// Levels 2 to 51: a tick at each month, named from level 3 on; the finer levels add the days.
std::string MonthTick(const Column& c) { return c.month ? "*" : ""; }
std::string MonthNamed(const Column& c) { return c.month ? MonthLabel(c) : ""; }
std::string MonthAndTenthDays(const Column& c) {
  if (c.month) return MonthLabel(c);
  return c.day_10_or_20 ? "**" : "";
}
std::string MonthAndDays(const Column& c) {
  if (c.month) return MonthLabel(c);
  if (!c.day) return "";
  return c.day_10_or_20 ? "**" : "*";
}
std::string MonthAndTenthDates(const Column& c) {
  if (c.month) return MonthLabel(c);
  if (!c.day) return "";
  return c.day_10_or_20 ? NumericDate(c) : "*";
}
std::string MonthAndOddDates(const Column& c) {
  if (c.month) return MonthLabel(c);
  if (!c.day) return "";
  return c.now.day % 2 == 1 && c.now.day >= 3 ? NamedDate(c.now, *c.settings) : "*";
}

// Level 6: every day named.
std::string DayNamed(const Column& c) { return c.day ? NamedDate(c.now, *c.settings) : ""; }

// Levels 7 to 72: dates at the days, then the hours.
std::string DaysHoursTenMinutes(const Column& c) {
  if (c.day) return NumericDate(c);
  if (c.hour) return HourLabel(c);
  return c.now.minute / 10 != c.before.minute / 10 ? "**" : "";
}
std::string DaysEvenHours(const Column& c) {
  if (c.day) return NumericDate(c);
  if (!c.hour) return "";
  return c.now.hour % 2 == 1 ? "*" : HourLabel(c);
}
std::string DaysQuarterHours(const Column& c) {
  if (c.day) return NumericDate(c);
  if (!c.hour) return "";
  return c.now.hour == 6 || c.now.hour == 12 || c.now.hour == 18 ? HourLabel(c) : "*";
}

// Levels 91 to 110: dates at the days, hours, then minutes.
std::string DaysHoursMinutes(const Column& c) {
  if (c.day) return NumericDate(c);
  if (c.hour) return HourLabel(c);
  return c.minute ? MinuteLabel(c) : "";
}
template <int kBlock>
std::string DaysHoursMinuteBlocks(const Column& c) {
  if (c.day) return NumericDate(c);
  if (c.hour) return HourLabel(c);
  if (c.now.minute / kBlock != c.before.minute / kBlock) return MinuteLabel(c);
  return c.minute ? "*" : "";
}
std::string DaysHoursMinutesTenSeconds(const Column& c) {
  if (c.day) return NumericDate(c);
  if (c.hour) return HourLabel(c);
  if (c.minute) return MinuteLabel(c);
  return c.now.second / 10 != c.before.second / 10 ? "*" : "";
}

// The label of a column: the rule of its level (at every level below 1 a column where the year
// changes shows the year instead). A level without a rule labels nothing.
std::string LabelOf(int level, const Column& c) {
  if (level == 0) return CenturyLabel(c.now, c.before, c.t, c.delta);
  if (level == 1) return YearLabel(c);
  if (c.year) return IntToText(c.now.year);
  switch (level) {
    case 2: return MonthTick(c);
    case 3: return MonthNamed(c);
    case 31: return MonthAndTenthDays(c);
    case 4: return MonthAndDays(c);
    case 5: return MonthAndTenthDates(c);
    case 51: return MonthAndOddDates(c);
    case 6: return DayNamed(c);
    case 7: return DaysHoursTenMinutes(c);
    case 71: return DaysEvenHours(c);
    case 72: return DaysQuarterHours(c);
    case 91:
    case 100: return DaysHoursMinutes(c);
    case 92: return DaysHoursMinuteBlocks<5>(c);
    case 93: return DaysHoursMinuteBlocks<10>(c);
    case 110: return DaysHoursMinutesTenSeconds(c);
    default: return "";
  }
}

}  // namespace

int TickLevel(double time_per_column, int dpi, const TTimeAxisSettings& settings) {
  const double x = time_per_column * (dpi / 96.0 * 3.0);
  const double b = settings.ScalePercent * x / 100.0 / kOneDay;
  if (b < 0.000001) return 110;
  if (b < 0.000005) return 100;
  if (b < 0.00001) return 91;
  if (b < 0.0002) return 92;
  if (b <= 0.0005) return 93;
  if (b < 0.002) return 7;
  if (b < 0.0032) return 71;
  if (b < 0.012) return 72;
  if (b < 0.05) return 6;
  if (b < 0.12) return 51;
  if (b < 0.3) return 5;
  if (b < 0.8) return 4;
  if (b < 1.4) return 31;
  if (b < 2.6) return 3;
  if (b < 19) return 2;
  if (b < 300) return 1;
  return 0;
}

bool IsNonTradingDay(int year, int month, int day) {
  const int weekday = DayOfWeek(year, month, day);
  if (weekday == 6 || weekday == 7) return true;
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && kHolidays[month - 1][day - 1];
}

TTickLabel TickLabel(int level, double t, double delta, std::uint8_t& flags, const TTimeAxisSettings& s) {
  TTickLabel out;
  const Column c = ColumnAt(t, delta, s);
  if (c.now.year >= 1) out.Weekend = IsNonTradingDay(c.now.year, c.now.month, c.now.day);
  flags |= TitleFlags(level, c);
  out.Label = LabelOf(level, c);
  if (out.Label.size() > kMaxLabel) out.Label.resize(kMaxLabel);
  return out;
}

std::string AxisTitle(std::uint8_t flags, int year, int month, int day) {
  switch (flags & (kFlagYear | kFlagBit1 | kFlagBit2)) {
    case kFlagBit1:
    case kFlagBit1 | kFlagBit2: return IntToText(year);
    case kFlagBit2: return std::string(MonthName(kTitleMonths, month)) + " " + IntToText(year);
    case 0: return IntToText(day) + " " + MonthName(kTitleMonths, month) + " " + IntToText(year);
    default: return "";
  }
}

std::vector<TAxisTick> AxisTicks(int left, int right, double start, double end, double hour_shift, int level,
                                 std::uint8_t& flags, const TTimeAxisSettings& s) {
  std::vector<TAxisTick> ticks;
  if (right == left || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(hour_shift) ||
      end == start)
    return ticks;
  const double span = end - start;
  const double delta = span / (right - left);
  const double shift = hour_shift * kOneHour;
  const int step = right > left ? -1 : 1;
  for (int v = right;; v += step) {
    const double t = start + span * (v - left) / (right - left) + shift;
    TTickLabel tick = TickLabel(level, t, delta, flags, s);
    if (!tick.Label.empty() || tick.Weekend) ticks.push_back(TAxisTick{v, std::move(tick)});
    if (v == left) break;
  }
  return ticks;
}

void DrawTimeAxis(TCanvas& canvas, const TRect& rect, double start, double end, double hour_shift,
                  std::string_view font_name, bool show_title, const TTimeAxisSettings& s) {
  const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
  if (R == L) return;
  const bool dated = std::isfinite(start) && std::isfinite(end) && std::isfinite(hour_shift);
  canvas.Font.Weight = 400;
  canvas.Pen = TPen{};
  const TPen pen = canvas.Pen;

  const double span = dated ? end - start : 0.0;
  const int level = TickLevel(span / (R - L), canvas.PixelsPerInch, s);
  const int g = (B - T) / 10;
  const int p = static_cast<int>(std::nearbyint(0.85 * g));
  const TFont saved_font = canvas.Font;
  canvas.Font.Name = "Arial";
  canvas.Font.Height = 2 * p;
  canvas.Font.Width = p;
  canvas.Font.Escapement = s.LabelAngle;
  canvas.Font.Weight = 400;
  canvas.Font.Color = kColorBlack;

  const double shift = hour_shift * kOneHour;
  const CalendarMoment title_date = TimeToCalendar(dated ? start + shift : kNoValue);

  canvas.MoveTo(L, T);
  canvas.LineTo(R, T);

  const double angle = s.LabelAngle / 10.0 * std::numbers::pi / 180.0;
  const double cos_a = std::cos(angle), sin_a = std::sin(angle);
  const int weekend_length = std::max(p / 3, 7);
  const bool weekend_marks = level == 4 || level == 5 || level == 6 || level == 51;
  std::uint8_t flags = 0;
  for (const TAxisTick& a : AxisTicks(L, R, start, end, hour_shift, level, flags, s)) {
    const int v = a.Column;
    const std::string& label = a.Tick.Label;
    if (weekend_marks && a.Tick.Weekend) {
      canvas.Pen.Color = s.WeekendMarkColour;
      canvas.Pen.Mode = TPenMode::Mask;
      canvas.MoveTo(v, T + 1);
      canvas.LineTo(v, T + 1 + weekend_length);
      canvas.Pen = pen;
    }
    if (label == "*") {
      canvas.MoveTo(v, T);
      canvas.LineTo(v, T + 2 * p / 3);
    } else if (label == "**") {
      canvas.MoveTo(v, T);
      canvas.LineTo(v, T + 4 * p / 3);
    } else if (!label.empty()) {
      canvas.Pen.Color = kColorRed;
      canvas.MoveTo(v, T);
      canvas.LineTo(v, T + 12 * p / 7);
      canvas.Pen = pen;
      const int w = canvas.TextWidth(label);
      const int x = v + static_cast<int>(std::nearbyint(p * cos_a)) - p -
                    static_cast<int>(std::nearbyint(w * cos_a));
      const int y = T + 2 * p + static_cast<int>(std::nearbyint(w * sin_a));
      canvas.TextOut(x, y, label);
    }
  }

  canvas.Font = saved_font;
  canvas.Font.Name = std::string(font_name);
  canvas.Font.Height = 3 * p;
  const std::string title = dated ? AxisTitle(flags, title_date.year, title_date.month, title_date.day) : "";
  if (show_title && !title.empty()) {
    const TColor colour = canvas.Font.Color;
    canvas.Font.Color = kColorBlue;
    const int w = canvas.TextWidth(title);
    canvas.TextOut((L + R - w) / 2, B - canvas.TextHeight(title), title);
    canvas.Font.Color = colour;
  }
}

}  // namespace zora

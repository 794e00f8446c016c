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
constexpr const char* kTitleMonths[12] = {"Jan.", "Febr.", "Mar.", "Apr.", "May", "Jun.",
                                          "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

// One flag per month and day; no holiday is listed.
constexpr bool kHolidays[12][31] = {};

constexpr std::size_t kMaxLabel = 20;

// The parts of a moment the labels look at.
struct Moment {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

Moment MomentOf(double t) {
  const CalendarMoment c = time_to_calendar(t);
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
  return s.MonthFirst ? TwoDigits(m.month) + "." + TwoDigits(m.day) : TwoDigits(m.day) + "." + TwoDigits(m.month);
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
  const int weekday = day_of_week(year, month, day);
  if (weekday == 6 || weekday == 7) return true;
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && kHolidays[month - 1][day - 1];
}

TTickLabel TickLabel(int level, double t, double delta, std::uint8_t& flags, const TTimeAxisSettings& s) {
  TTickLabel out;
  const Moment now = MomentOf(t);
  const Moment before = MomentOf(t - delta);
  if (now.year >= 1) out.Weekend = IsNonTradingDay(now.year, now.month, now.day);

  const bool year_change = now.year != before.year;
  const bool month_change = year_change || now.month != before.month;
  const bool day_change = month_change || now.day != before.day;
  const bool hour_change = day_change || now.hour != before.hour;
  const bool minute_change = hour_change || now.minute != before.minute;
  const bool to_day_10_or_20 = day_change && (now.day == 10 || now.day == 20);

  if (year_change) flags |= kFlagYear;
  switch (level) {
    case 0: case 1: case 2: flags |= kFlagYear; break;
    case 3: if (!year_change) flags |= kFlagBit1; break;
    case 31: if (month_change) flags |= kFlagBit1 | kFlagBit2; break;
    case 4: case 5: if (month_change || to_day_10_or_20) flags |= kFlagBit1 | kFlagBit2; break;
    case 51: case 6: case 7: case 71: case 72: case 91: case 92: case 93: case 100: case 110:
      if (day_change) flags |= kFlagBit1 | kFlagBit2;
      break;
    default: break;
  }

  std::string& label = out.Label;
  if (level == 0) {
    label = CenturyLabel(now, before, t, delta);
    return out;
  }
  if (level == 1) {
    if (year_change) label = now.year % 10 == 0 ? IntToText(now.year) : now.year % 5 == 0 ? "**" : "*";
    return out;
  }
  if (year_change) {
    label = IntToText(now.year);
    return out;
  }
  auto hour_label = [&] { return ClockText(now, "00", s); };
  auto minute_label = [&] { return ClockText(now, TwoDigits(now.minute), s); };
  switch (level) {
    case 2:
      if (month_change) label = "*";
      break;
    case 3:
      if (month_change) label = MonthName(kLabelMonths, now.month);
      break;
    case 31:
      if (month_change) label = MonthName(kLabelMonths, now.month);
      else if (to_day_10_or_20) label = "**";
      break;
    case 4:
      if (month_change) label = MonthName(kLabelMonths, now.month);
      else if (day_change) label = to_day_10_or_20 ? "**" : "*";
      break;
    case 5:
      if (month_change) label = MonthName(kLabelMonths, now.month);
      else if (day_change) label = to_day_10_or_20 ? NumericDate(now, s) : "*";
      break;
    case 51:
      if (month_change) label = MonthName(kLabelMonths, now.month);
      else if (day_change) label = (now.day % 2 == 1 && now.day >= 3) ? NamedDate(now, s) : "*";
      break;
    case 6:
      if (day_change) label = NamedDate(now, s);
      break;
    case 7:
      if (day_change) label = NumericDate(now, s);
      else if (hour_change) label = hour_label();
      else if (now.minute / 10 != before.minute / 10) label = "**";
      break;
    case 71:
      if (day_change) label = NumericDate(now, s);
      else if (hour_change) label = now.hour % 2 == 1 ? "*" : hour_label();
      break;
    case 72:
      if (day_change) label = NumericDate(now, s);
      else if (hour_change) label = (now.hour == 6 || now.hour == 12 || now.hour == 18) ? hour_label() : "*";
      break;
    case 91: case 100:
      if (day_change) label = NumericDate(now, s);
      else if (hour_change) label = hour_label();
      else if (minute_change) label = minute_label();
      break;
    case 92: case 93: {
      const int block = level == 92 ? 5 : 10;
      if (day_change) label = NumericDate(now, s);
      else if (hour_change) label = hour_label();
      else if (now.minute / block != before.minute / block) label = minute_label();
      else if (minute_change) label = "*";
      break;
    }
    case 110:
      if (day_change) label = NumericDate(now, s);
      else if (hour_change) label = hour_label();
      else if (minute_change) label = minute_label();
      else if (now.second / 10 != before.second / 10) label = "*";
      break;
    default:
      break;
  }
  if (label.size() > kMaxLabel) label.resize(kMaxLabel);
  return out;
}

std::string AxisTitle(std::uint8_t flags, int year, int month, int day) {
  switch (flags & (kFlagYear | kFlagBit1 | kFlagBit2)) {
    case kFlagBit1:
    case kFlagBit1 | kFlagBit2:
      return IntToText(year);
    case kFlagBit2:
      return std::string(MonthName(kTitleMonths, month)) + " " + IntToText(year);
    case 0:
      return IntToText(day) + " " + MonthName(kTitleMonths, month) + " " + IntToText(year);
    default:
      return "";
  }
}

std::vector<TAxisTick> AxisTicks(int left, int right, double start, double end, double hour_shift,
                                 int level, std::uint8_t& flags, const TTimeAxisSettings& s) {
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
  const CalendarMoment title_date = time_to_calendar(dated ? start + shift : kNoValue);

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
      const int x = v + static_cast<int>(std::nearbyint(p * cos_a)) - p - static_cast<int>(std::nearbyint(w * cos_a));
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

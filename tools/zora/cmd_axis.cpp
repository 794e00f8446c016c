// zora axis: draws a time axis, and a curve of given values, into a GIF picture, so that the
// axis of any interval (and so any tick level) can be looked at.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "astro/time_scales.h"
#include "base/number_helpers.h"
#include "commands.h"
#include "options.h"
#include "plot/forecast_picture.h"
#include "plot/picture_output.h"
#include "plot/time_axis.h"

namespace zora::tool {

const char kAxisUsage[] =
    "usage: zora axis -o FILE.gif [--from YYYY-MM-DD[THH:MM[:SS]]] [--to DATE | --days N]\n"
    "                 [--values V1,V2,... | --values-file FILE] [--width PX] [--height PX]\n"
    "                 [--24-hour] [--day-first]\n"
    "  Draws the axis for the interval (universal time; default: the one-week forecast horizon,\n"
    "  today noon - 7 days for 15 days) and the curve of the values spread evenly across it.\n";

namespace {

// A date with an optional clock time, in century time; nullopt when malformed.
std::optional<double> ParseMoment(const std::string& text) {
  static const std::regex form(R"((-?\d{1,5})-(\d{1,2})-(\d{1,2})(?:[T ](\d{1,2}):(\d{2})(?::(\d{2}))?)?)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  auto part = [&](int k) { return m[k].matched ? std::stoi(m[k].str()) : 0; };
  const int y = part(1), mo = part(2), d = part(3), h = part(4), mi = part(5), s = part(6);
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return CalendarToTime(y, mo, d, h + mi / 60.0 + s / 3600.0);
}

std::optional<double> ParseNumber(const std::string& text) {
  const TextRealResult r = TextToReal(text);
  if (!r.ok || !std::isfinite(r.value)) return std::nullopt;
  return r.value;
}

// Values separated by commas, blanks or line ends; false on the first malformed one.
bool ParseValues(const std::string& text, TZoraDoubleList& out) {
  std::string spaced = text;
  for (char& c : spaced)
    if (c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n') c = ' ';
  std::istringstream in(spaced);
  std::string word;
  while (in >> word) {
    const std::optional<double> v = ParseNumber(word);
    if (!v) {
      std::fprintf(stderr, "zora axis: not a number: %s\n", word.c_str());
      return false;
    }
    out.Add(*v);
  }
  return true;
}

double TodayNoon() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarToTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 12);
}

}  // namespace

int cmd_axis(const Args& args) {
  std::string out_path, values_text;
  std::optional<double> from, to, days;
  int width = kForecastPictureWidth, height = kForecastPictureHeight;
  TTimeAxisSettings settings;
  TZoraDoubleList values;
  const ParsedOptions o = ParseOptions(args, {{"-o", "FILE.gif", "--out"},
                                              {"--from", "DATE"},
                                              {"--to", "DATE"},
                                              {"--days", "N"},
                                              {"--values", "V1,V2,..."},
                                              {"--values-file", "FILE"},
                                              {"--width", "PX"},
                                              {"--height", "PX"},
                                              {"--24-hour", ""},
                                              {"--day-first", ""}});
  if (!o.positional.empty()) throw UsageError("unexpected argument '" + o.positional.front() + "'");
  for (const auto& [a, value] : o.items) {
    const std::string* v = &value;
    if (a == "--24-hour") {
      settings.TwelveHourClock = false;
    } else if (a == "--day-first") {
      settings.MonthFirst = false;
    } else if (a == "-o") {
      out_path = *v;
    } else if (a == "--from" || a == "--to") {
      const std::optional<double> m = ParseMoment(*v);
      if (!m) throw UsageError(a + " '" + *v + "': expected YYYY-MM-DD[THH:MM[:SS]]");
      (a == "--from" ? from : to) = m;
    } else if (a == "--days") {
      days = ParseNumber(*v);
      if (!days || *days <= 0) throw UsageError("--days needs a positive number");
    } else if (a == "--values") {
      if (!ParseValues(*v, values)) return 2;
    } else if (a == "--values-file") {
      std::ifstream in(*v, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "zora axis: cannot read %s\n", v->c_str());
        return 1;
      }
      std::ostringstream text;
      text << in.rdbuf();
      if (!ParseValues(text.str(), values)) return 2;
    } else if (a == "--width" || a == "--height") {
      const std::optional<double> n = ParseNumber(*v);
      if (!n || *n < 10 || *n > 10000 || *n != std::floor(*n))
        throw UsageError(a + " needs a whole number of pixels from 10 to 10000");
      (a == "--width" ? width : height) = static_cast<int>(*n);
    }
  }
  if (out_path.empty()) throw UsageError("-o FILE.gif is required");
  if (to && days) throw UsageError("give --to or --days, not both");
  const double start = from ? *from : TodayNoon() - 7 * kOneDay;
  const double end = to ? *to : start + (days ? *days : 15.0) * kOneDay;

  const TBitmap picture = DrawForecastPicture(values, start, end, width, height, settings);
  const TRect axis = AxisRect(width, height);
  const int level = TickLevel((end - start) / (axis.Right - axis.Left), 96, settings);
  std::uint8_t flags = 0;
  int labelled = 0;
  for (const TAxisTick& t : AxisTicks(axis.Left, axis.Right, start, end, 0, level, flags, settings))
    labelled += !t.Tick.Label.empty();
  const CalendarMoment first = TimeToCalendar(start);
  const std::string title = AxisTitle(flags, first.year, first.month, first.day);

  if (!SaveAsGif(picture, out_path)) {
    std::fprintf(stderr, "zora axis: cannot write %s\n", GifPath(out_path).c_str());
    return 1;
  }
  std::printf("%s: %d x %d, level %d, %d ticks, title \"%s\", %d values\n", GifPath(out_path).c_str(), width,
              height, level, labelled, title.c_str(), values.Count());
  return 0;
}

}  // namespace zora::tool

#include "catalogue_csv.h"

#include <date/tz.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>

#include "astro/angles.h"
#include "base/csv_row.h"
#include "base/number_helpers.h"
#include "base/windows1252.h"

namespace zora::tool {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return out;
}

[[noreturn]] void bad(const std::string& message) { throw std::invalid_argument(message); }

// One line split at commas (see base/csv_row.h).
std::vector<std::string> split_csv_line(std::string_view line) {
  std::vector<std::string> fields;
  switch (SplitCsvRow(line, fields)) {
    case CsvRowProblem::kNone: break;
    case CsvRowProblem::kUnclosedQuote: bad("a quoted field is not closed");
    case CsvRowProblem::kTextAfterClosingQuote: bad("text after a closing quote");
  }
  return fields;
}

// A number of the form digits[.digits] (no sign, no exponent).
double parse_unsigned_decimal(std::string_view s, const char* what) {
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string_view::npos || s == "." ||
      std::count(s.begin(), s.end(), '.') > 1)
    bad(std::string("bad ") + what + " '" + std::string(s) + "'");
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size())
    bad(std::string("bad ") + what + " '" + std::string(s) + "'");
  return v;
}

int parse_int(std::string_view s, const char* what) {
  s = trim(s);
  int v = 0;
  const char* b = s.data();
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') ++b;  // "+-5" is not a number
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size())
    bad(std::string("bad ") + what + " '" + std::string(s) + "'");
  return v;
}

std::vector<std::string_view> split_colons(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(':', from)) != std::string_view::npos; from = at + 1)
    parts.push_back(s.substr(from, at - from));
  parts.push_back(s.substr(from));
  return parts;
}

// A value read as H[:MM[:SS]] or as a decimal: the decimal value, and when it was written in
// minutes and seconds its packed H.MMSS form composed from those (to the nearest second), so
// that 18:02 is stored as 18.0200 exactly.
struct Sexagesimal {
  double decimal = 0;
  double packed = kNoValue;  // kNoValue: written as a decimal, to be packed from `decimal`
};

Sexagesimal negated(Sexagesimal v) {
  v.decimal = -v.decimal;
  if (v.packed != kNoValue) v.packed = -v.packed;
  return v;
}

// Whole seconds as a packed value composed digit by digit.
Sexagesimal sexagesimal_of_seconds(long long signed_total) {
  const long long total = signed_total < 0 ? -signed_total : signed_total;
  const long long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  Sexagesimal v{
      static_cast<double>(total) / 3600,
      static_cast<double>(hours) + static_cast<double>(minutes) / 100 + static_cast<double>(seconds) / 10000};
  return signed_total < 0 ? negated(v) : v;
}

Sexagesimal sexagesimal(std::string_view s, const char* what, bool need_minutes) {
  const std::vector<std::string_view> parts = split_colons(s);
  auto fail = [&](const char* why) { bad(std::string("bad ") + what + " '" + std::string(s) + "'" + why); };
  if (parts.size() > 3 || (need_minutes && parts.size() < 2)) fail("");
  if (parts.size() == 1) return {parse_unsigned_decimal(parts[0], what), kNoValue};
  auto digits_only = [](std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits_only(parts[0]) || parts[1].size() != 2 || !digits_only(parts[1])) fail("");
  const int whole = parse_int(parts[0], what);
  const int minutes = parse_int(parts[1], what);
  double seconds = 0;
  if (parts.size() == 3) {
    if (parts[2].size() < 2 || !digits_only(parts[2].substr(0, 2))) fail("");
    seconds = parse_unsigned_decimal(parts[2], what);
  }
  if (minutes >= 60 || seconds >= 60) fail(": minutes and seconds run to 59");
  Sexagesimal v = sexagesimal_of_seconds(std::llround(whole * 3600.0 + minutes * 60.0 + seconds));
  v.decimal = whole + minutes / 60.0 + seconds / 3600;
  return v;
}

double packed_of(const Sexagesimal& v) {
  return v.packed != kNoValue ? v.packed : PackSexagesimal(v.decimal);
}

bool is_leap(int year, bool gregorian) {
  if (!gregorian) return year % 4 == 0;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Dates before 1582-10-15 are Julian, as in the calendar conversion of the charts.
void check_date(int year, int month, int day) {
  if (year == 0) bad("there is no year 0 (write 1 BC as -1)");
  if (year < -9999 || year > 9999) bad("year " + std::to_string(year) + " is out of range");
  if (month < 1 || month > 12) bad("month " + std::to_string(month) + " is not 1..12");
  const int y = year < 0 ? year + 1 : year;  // astronomical numbering for the leap rule
  const bool gregorian = y > 1582 || (y == 1582 && (month > 10 || (month == 10 && day >= 15)));
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int days = month == 2 && is_leap(y, gregorian) ? 29 : kDays[month - 1];
  if (day < 1 || day > days) bad("day " + std::to_string(day) + " does not exist in that month");
  if (y == 1582 && month == 10 && day > 4 && day < 15)
    bad("1582-10-05 to 1582-10-14 do not exist (calendar reform)");
}

std::string text_field(const std::string& utf8, std::size_t max, const char* what, bool required) {
  const std::optional<std::string> text = Windows1252FromUtf8(utf8);
  if (!text) bad(std::string(what) + " is not UTF-8 text that Windows-1252 can hold");
  for (char c : *text)
    if (static_cast<unsigned char>(c) < 32 || c == 0x7F)
      bad(std::string(what) + " holds a control character");
  if (required && text->empty()) bad(std::string(what) + " is empty");
  if (text->size() > max)
    bad(std::string(what) + " has " + std::to_string(text->size()) + " characters, at most " +
        std::to_string(max) + " fit");
  return *text;
}

enum Column {
  kYear,
  kMonth,
  kDay,
  kTime,
  kZone,
  kLatitude,
  kLongitude,
  kName,
  kDisplayName,
  kQualifier,
  kColumns
};
constexpr const char* kColumnNames[kColumns] = {"year",     "month",     "day",  "time",         "zone",
                                                "latitude", "longitude", "name", "display_name", "qualifier"};

bool is_tz_name(std::string_view zone) {
  return std::any_of(zone.begin(), zone.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

}  // namespace

namespace {

Sexagesimal clock_time(std::string_view text) {
  text = trim(text);
  const Sexagesimal h = sexagesimal(text, "time", true);
  if (h.decimal >= 24 || h.packed >= 24) bad("time '" + std::string(text) + "' is not before 24:00");
  return h;
}

Sexagesimal zone_hours(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.find('.') != std::string_view::npos)
    bad("zone '" + std::string(text) + "': write it as +H:MM or -H:MM (or a tz name)");
  const Sexagesimal h = sexagesimal(text, "zone", false);
  if (h.decimal > 15) bad("zone '" + std::string(text) + "' is more than 15 hours");
  return negative ? negated(h) : h;
}

Sexagesimal angle_degrees(std::string_view text, bool latitude) {
  const char* what = latitude ? "latitude" : "longitude";
  std::string_view s = trim(text);
  int sign = 0;  // from a hemisphere letter
  if (!s.empty()) {
    const char h = static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
    if (h == 'N' || h == 'S' || h == 'E' || h == 'W') {
      if ((h == 'N' || h == 'S') != latitude)
        bad(std::string(what) + " '" + std::string(text) + "' has the hemisphere letter of the other axis");
      sign = (h == 'S' || h == 'W') ? -1 : 1;
      s = trim(s.substr(0, s.size() - 1));
    }
  }
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    if (sign != 0)
      bad(std::string(what) + " '" + std::string(text) + "' has both a sign and a hemisphere letter");
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const Sexagesimal deg = sexagesimal(s, what, false);
  if (deg.decimal > (latitude ? 90 : 180))
    bad(std::string(what) + " '" + std::string(text) + "' is beyond " + (latitude ? "90" : "180") +
        " degrees");
  return negative || sign < 0 ? negated(deg) : deg;
}

}  // namespace

double parse_clock_hours(std::string_view text) { return clock_time(text).decimal; }
double parse_zone_hours(std::string_view text) { return zone_hours(text).decimal; }
double parse_angle_degrees(std::string_view text, bool latitude) {
  return angle_degrees(text, latitude).decimal;
}

double zone_offset_hours(const std::string& zone_name, int year, int month, int day, double local_hours,
                         double longitude_deg) {
  if (lower(zone_name) == "lmt") return longitude_deg / 15;
  const date::time_zone* zone = nullptr;
  try {
    zone = date::locate_zone(zone_name);
  } catch (const std::exception&) {
    bad("unknown time zone '" + zone_name + "' (not in the tz database under /usr/share/zoneinfo)");
  }
  const auto local = date::local_days{date::year{year} / month / day} +
                     std::chrono::seconds{std::llround(local_hours * 3600)};
  const date::local_info info = zone->get_info(local);
  if (info.result == date::local_info::nonexistent)
    bad("the local time does not exist in " + zone_name + " (clocks were put forward)");
  if (info.result == date::local_info::ambiguous)
    bad("the local time is ambiguous in " + zone_name + " (clocks were put back): give the zone as +H:MM");
  // Before a zone kept standard time the tz database gives the local mean time of its main city;
  // the place's own longitude gives the right one.
  if (info.first.abbrev == "LMT") return longitude_deg / 15;
  return std::chrono::duration<double>(info.first.offset).count() / 3600;
}

std::vector<CatalogueRecord> parse_catalogue_csv(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // byte order mark
  std::vector<CatalogueRecord> records;
  int columns[kColumns];
  for (int c = 0; c < kColumns; ++c) columns[c] = c;
  bool first_content = true;
  int line_no = 0;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(from, end - from));
    from = end + 1;
    ++line_no;
    if (line.empty() || line.front() == '#') continue;
    try {
      const std::vector<std::string> f = split_csv_line(line);
      if (first_content && lower(trim(f[0])) == "year") {
        first_content = false;
        for (int c = 0; c < kColumns; ++c) columns[c] = -1;
        for (std::size_t i = 0; i < f.size(); ++i) {
          std::string name = lower(trim(f[i]));
          std::replace(name.begin(), name.end(), ' ', '_');
          for (int c = 0; c < kColumns; ++c)
            if (name == kColumnNames[c]) {
              if (columns[c] >= 0) bad("column '" + name + "' appears twice");
              columns[c] = static_cast<int>(i);
            }
        }
        for (int c = 0; c < kQualifier; ++c)
          if (columns[c] < 0) bad(std::string("the header has no column '") + kColumnNames[c] + "'");
        continue;
      }
      first_content = false;
      auto field = [&](int c) -> std::string {
        const int i = columns[c];
        if (i < 0 || static_cast<std::size_t>(i) >= f.size()) {
          if (c == kQualifier) return std::string();
          bad(std::string("no ") + kColumnNames[c] + " (column " + std::to_string(i + 1) + ")");
        }
        return f[i];
      };
      const int year = parse_int(field(kYear), "year");
      const int month = parse_int(field(kMonth), "month");
      const int day = parse_int(field(kDay), "day");
      check_date(year, month, day);
      const Sexagesimal hours = clock_time(field(kTime));
      const Sexagesimal lat = angle_degrees(field(kLatitude), true);
      const Sexagesimal lon = angle_degrees(field(kLongitude), false);
      const std::string zone_text(trim(field(kZone)));
      if (zone_text.empty()) bad("no zone");
      Sexagesimal zone;
      if (is_tz_name(zone_text)) {
        zone.decimal = zone_offset_hours(zone_text, year, month, day, hours.decimal, lon.decimal);
        // Offsets of the tz database are whole seconds: compose them exactly.
        const double seconds = zone.decimal * 3600;
        if (std::fabs(seconds - std::nearbyint(seconds)) < 1e-6)
          zone = sexagesimal_of_seconds(static_cast<long long>(std::nearbyint(seconds)));
      } else {
        zone = zone_hours(zone_text);
      }
      CatalogueRecord r;
      r.Year = static_cast<std::int16_t>(year);
      r.Month = static_cast<std::int16_t>(month);
      r.Day = static_cast<std::int16_t>(day);
      r.LocalTime = packed_of(hours);
      r.Zone = packed_of(zone);
      r.Latitude = packed_of(lat);
      r.Longitude = packed_of(lon);
      r.Name = text_field(field(kName), catalogue_layout::kNameMax, "name", true);
      r.DisplayName = text_field(field(kDisplayName), catalogue_layout::kDisplayNameMax, "display name",
                                 true);
      r.Qualifier = text_field(field(kQualifier), catalogue_layout::kQualifierMax, "qualifier", false);
      records.push_back(std::move(r));
    } catch (const std::invalid_argument& e) {
      throw CatalogueCsvError(line_no, e.what());
    }
  }
  return records;
}

std::set<int> parse_record_list(std::string_view list, int record_count) {
  std::set<int> rows;
  list = trim(list);
  if (lower(list) == "all") {
    for (int i = 0; i < record_count; ++i) rows.insert(i);
    return rows;
  }
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = list.find(',', from);
    const std::string_view item =
        trim(list.substr(from, comma == std::string_view::npos ? list.npos : comma - from));
    const std::size_t dash = item.find('-');
    const int lo = parse_int(item.substr(0, dash), "record number");
    const int hi = dash == std::string_view::npos ? lo : parse_int(item.substr(dash + 1), "record number");
    if (lo > hi) bad("bad record range '" + std::string(item) + "'");
    if (hi >= record_count)
      bad("there is no record " + std::to_string(hi) + " (the source has " + std::to_string(record_count) +
          " records, numbered from 0)");
    for (int i = lo; i <= hi; ++i) rows.insert(i);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return rows;
}

}  // namespace zora::tool

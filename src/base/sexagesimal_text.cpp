/*
 * Turns typed text into a signed decimal value plus, where one exists, a packed D.MMSS twin. The
 * clock, zone and angle readers trim the field, take off a sign or hemisphere letter, hand the
 * bare magnitude to Unsigned, check its range and put the sign back last through Negated. Packed
 * input has its own path, which cuts minutes and seconds out of the digits as text. Refusals go
 * through Bad as std::invalid_argument. ZoneOffsetHours stands apart: it asks the tz database for
 * an offset, or derives one from the longitude for local mean time.
 */
#include "base/sexagesimal_text.h"

#include <date/tz.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace zora {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

bool DigitsOnly(std::string_view t) {
  return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

// A number of the form digits[.digits] (no sign, no exponent).
double UnsignedDecimal(std::string_view s, const char* what) {
  // Signs and exponents are refused here because from_chars would accept a leading minus and an
  // exponent; ".5" and "5." pass.
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string_view::npos || s == "." ||
      std::count(s.begin(), s.end(), '.') > 1)
    Bad(std::string("bad ") + what + " " + Quoted(s));
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) Bad(std::string("bad ") + what + " " + Quoted(s));
  return v;
}

// Refuses empty text, trailing characters and values too large for an int. A leading minus would
// get through from_chars, so callers make sure beforehand that the text is all digits.
int WholeNumber(std::string_view s, const char* what) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size())
    Bad(std::string("bad ") + what + " " + Quoted(s));
  return v;
}

// Empty pieces are kept, so "12:" gives "12" and "", and empty text gives one empty part; Unsigned
// then refuses them. The parts are views into s and live no longer than its characters.
std::vector<std::string_view> SplitColons(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(':', from)) != std::string_view::npos; from = at + 1)
    parts.push_back(s.substr(from, at - from));
  parts.push_back(s.substr(from));
  return parts;
}

SexagesimalValue Negated(SexagesimalValue v) {
  v.Decimal = -v.Decimal;
  // kNoValue is a marker, not a quantity, so it must not change sign or later tests for it would
  // miss.
  if (v.Packed != kNoValue) v.Packed = -v.Packed;
  return v;
}

// H[:MM[:SS]] or a decimal, without a sign; `shown` is the whole field for the messages.
SexagesimalValue Unsigned(std::string_view s, const char* what, bool need_minutes, std::string_view shown) {
  const std::vector<std::string_view> parts = SplitColons(s);
  auto fail = [&](const char* why) { Bad(std::string("bad ") + what + " " + Quoted(shown) + why); };
  if (parts.size() > 3 || (need_minutes && parts.size() < 2)) fail("");
  // Without a colon the text is a plain decimal, which has no minutes or seconds digits to pack.
  if (parts.size() == 1) return {UnsignedDecimal(parts[0], what), kNoValue};
  if (!DigitsOnly(parts[0]) || parts[1].size() != 2 || !DigitsOnly(parts[1])) fail("");
  const int whole = WholeNumber(parts[0], what);
  const int minutes = WholeNumber(parts[1], what);
  double seconds = 0;
  if (parts.size() == 3) {
    // Seconds need two leading digits but may carry a fraction: "07.5" passes, "7.5" does not.
    if (parts[2].size() < 2 || !DigitsOnly(parts[2].substr(0, 2))) fail("");
    seconds = UnsignedDecimal(parts[2], what);
  }
  if (minutes >= 60 || seconds >= 60) fail(": minutes and seconds run to 59");
  // The packed form is rounded to whole seconds, with the carry going into minutes and hours:
  // 10:59:59.6 packs as 11.0000. Decimal is then set again from the parts so that it keeps the
  // fraction.
  SexagesimalValue v = SexagesimalOfSeconds(std::llround(whole * 3600.0 + minutes * 60.0 + seconds));
  v.Decimal = whole + minutes / 60.0 + seconds / 3600;
  return v;
}

char HemisphereLetter(char c) {
  const char h = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return h == 'N' || h == 'S' || h == 'E' || h == 'W' ? h : '\0';
}

// "40N43", "74W00'36", "74W0036", "40n43:12": the degrees, then the letter, then the minutes
// (two digits) and perhaps the seconds, rewritten as D:MM[:SS]; empty when the text is not so.
std::string LetterBetween(std::string_view s, std::size_t at) {
  const std::string_view degrees = s.substr(0, at);
  std::string rest(s.substr(at + 1));
  std::replace(rest.begin(), rest.end(), '\'', ':');
  // A sign in front of the degrees fails here too, so "-40N43" is refused. What follows the letter
  // is left for Unsigned to check.
  if (!DigitsOnly(degrees)) return "";
  // Four digits in a row are minutes and seconds: "74W0036" becomes "74:00:36".
  if (DigitsOnly(rest) && rest.size() == 4) rest.insert(2, ":");
  return std::string(degrees) + ":" + rest;
}

}  // namespace

SexagesimalValue SexagesimalOfSeconds(long long signed_total) {
  // The digits are split from the magnitude and the sign is applied to the finished value, so
  // -5:30 packs as -5.30. As an example, 64920 seconds give 18 hours, 2 minutes and 18.02.
  const long long total = signed_total < 0 ? -signed_total : signed_total;
  const long long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  SexagesimalValue v{
      static_cast<double>(total) / 3600,
      static_cast<double>(hours) + static_cast<double>(minutes) / 100 + static_cast<double>(seconds) / 10000};
  return signed_total < 0 ? Negated(v) : v;
}

SexagesimalValue ReadClockText(std::string_view text) {
  text = Trim(text);
  const SexagesimalValue h = Unsigned(text, "time", true, text);
  // Both forms are tested because rounding can carry over midnight: 23:59:59.7 has a Decimal below
  // 24 but packs as 24.0000.
  if (h.Decimal >= 24 || h.Packed >= 24) Bad("time " + Quoted(text) + " is not before 24:00");
  return h;
}

SexagesimalValue ReadZoneText(std::string_view text, bool decimal_hours_allowed) {
  const std::string_view shown = Trim(text);
  text = shown;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const bool decimal = text.find('.') != std::string_view::npos;
  if (decimal && !decimal_hours_allowed)
    Bad("zone " + Quoted(shown) + ": write it as +H:MM or -H:MM (or a tz name)");
  SexagesimalValue h = Unsigned(text, "zone", false, shown);
  if (h.Decimal > 15) Bad("zone " + Quoted(shown) + " is more than 15 hours");
  if (decimal) {
    // Multiplying by 4 must give a whole number, within a small tolerance. 5.75 gives 23 quarters,
    // or 20700 seconds, which packs as 5.45; 5.30 gives 21.2 and is refused.
    const double quarters = h.Decimal * 4;
    if (std::fabs(quarters - std::nearbyint(quarters)) > 1e-9)
      Bad("zone " + Quoted(shown) +
          ": decimal hours go in quarter hours (5.5, 5.75); write other offsets as +H:MM");
    h = SexagesimalOfSeconds(std::llround(quarters) * 900);
  }
  return negative ? Negated(h) : h;
}

SexagesimalValue ReadAngleText(std::string_view text, bool latitude) {
  const char* what = latitude ? "latitude" : "longitude";
  const std::string_view shown = Trim(text);
  std::string_view s = shown;
  int sign = 0;  // from a hemisphere letter
  // Declared outside the loop because s becomes a view into this string and is still read after
  // the loop ends.
  std::string rewritten;
  auto take_letter = [&](char h) {
    // N and S belong to latitude, E and W to longitude; a mismatch often means that the two fields
    // were swapped.
    if ((h == 'N' || h == 'S') != latitude)
      Bad(std::string(what) + " " + Quoted(shown) + " has the hemisphere letter of the other axis");
    sign = (h == 'S' || h == 'W') ? -1 : 1;
  };
  if (!s.empty() && HemisphereLetter(s.back())) {
    take_letter(HemisphereLetter(s.back()));
    s = Trim(s.substr(0, s.size() - 1));
  } else {
    // The scan leaves out the first character, since degrees must precede the letter, and the
    // last, which the branch above has tested.
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
      if (!HemisphereLetter(s[i])) continue;
      take_letter(HemisphereLetter(s[i]));
      rewritten = LetterBetween(s, i);
      if (rewritten.empty()) Bad(std::string("bad ") + what + " " + Quoted(shown));
      s = rewritten;
      break;
    }
  }
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    if (sign != 0) Bad(std::string(what) + " " + Quoted(shown) + " has both a sign and a hemisphere letter");
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const SexagesimalValue deg = Unsigned(s, what, false, shown);
  // The limit itself is allowed, so the poles and the 180 degree meridian can be entered.
  if (deg.Decimal > (latitude ? 90 : 180))
    Bad(std::string(what) + " " + Quoted(shown) + " is beyond " + (latitude ? "90" : "180") + " degrees");
  return negative || sign < 0 ? Negated(deg) : deg;
}

SexagesimalValue ReadPackedText(std::string_view text, const char* what, double limit) {
  const std::string_view shown = Trim(text);
  std::string_view s = shown;
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  const double magnitude = UnsignedDecimal(s, what);
  const std::size_t dot = s.find('.');
  const std::string digits = dot == std::string_view::npos ? std::string() : std::string(s.substr(dot + 1));
  // Minutes and seconds are taken from the text, since scaling the double could lose a unit (0.29
  // * 100 falls just below 29). Padding on the right makes 18.5 mean 50 minutes, not 5.
  const std::string mm = (digits + "00").substr(0, 2), ss = (digits + "0000").substr(2, 2);
  const int minutes = WholeNumber(mm, what), seconds = WholeNumber(ss, what);
  if (minutes >= 60 || seconds >= 60)
    Bad(std::string("bad packed ") + what + " " + Quoted(shown) + ": D.MMSS, minutes and seconds run to 59");
  const double whole = std::floor(magnitude);
  // Digits after the fourth are a fraction of a second: 18.02305 is 18 hours, 2 minutes and 30.5
  // seconds.
  const double rest = digits.size() > 4 ? UnsignedDecimal("0." + digits.substr(4), what) : 0.0;
  SexagesimalValue v{whole + minutes / 60.0 + (seconds + rest) / 3600.0, magnitude};
  if (v.Decimal > limit)
    Bad(std::string(what) + " " + Quoted(shown) + " is beyond " + std::to_string(static_cast<int>(limit)));
  return negative ? Negated(v) : v;
}

bool IsTimeZoneName(std::string_view zone) {
  return std::any_of(zone.begin(), zone.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

double ZoneOffsetHours(const std::string& zone_name, int year, int month, int day, double local_hours,
                       double longitude_deg) {
  std::string lower = zone_name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The sky turns 15 degrees an hour, so 74 degrees west gives about -4.93 hours. This comes
  // before the database lookup and ignores case, while other names are looked up as typed.
  if (lower == "lmt") return longitude_deg / 15;
  if (year < -9999 || year > 9999)
    Bad("a time zone name needs a year within -9999..9999, not " + std::to_string(year));
  const date::time_zone* zone = nullptr;
  try {
    // Failures of the lookup are turned into std::invalid_argument, the type callers already get
    // for a bad field.
    zone = date::locate_zone(zone_name);
  } catch (const std::exception&) {
    Bad("unknown time zone " + Quoted(zone_name) + " (not in the tz database under /usr/share/zoneinfo)");
  }
  const auto local = date::local_days{date::year{year} / month / day} +
                     std::chrono::seconds{std::llround(local_hours * 3600)};
  const date::local_info info = zone->get_info(local);
  if (info.result == date::local_info::nonexistent)
    Bad("the local time does not exist in " + zone_name + " (clocks were put forward)");
  if (info.result == date::local_info::ambiguous)
    Bad("the local time is ambiguous in " + zone_name + " (clocks were put back): give the zone as +H:MM");
  // Before a zone kept standard time the tz database gives the local mean time of its main city;
  // the place's own longitude gives the right one.
  if (info.first.abbrev == "LMT") return longitude_deg / 15;
  // The offset is the total from UTC, with daylight saving time included when it is in force at
  // that moment.
  return std::chrono::duration<double>(info.first.offset).count() / 3600;
}

}  // namespace zora

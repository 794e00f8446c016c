#include "base/number_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/text_helpers.h"

namespace zora {

std::string IntToText(std::int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

std::string RealToText(double x, int width, int decimals) {
  width = std::clamp(width, 0, static_cast<int>(kShortStringMax));
  decimals = std::clamp(decimals, 0, 60);
  char buf[512];  // the widest: 309 integer digits, a sign, a point and 60 decimals
  const int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, x);
  if (n < 0) return std::string();
  return ShortString(
      std::string_view(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1)));
}

std::string RealToShortText(bool precise, double x) {
  if (x == 0) return "0.0";
  const double a = std::fabs(x);
  std::string text;
  if (precise) {
    if (a < 0.0001) text = RealToText(x, 17, 15);
    else if (a >= 1) text = RealToText(x, a >= 1000 ? 19 : 17, 10);
    else text = RealToText(x, 17, 11);
  } else {
    if (a < 0.0001) text = RealToText(x, 12, 10);
    else if (a >= 1) text = RealToText(x, a >= 1000 ? 15 : 9, 5);
    else text = RealToText(x, 8, 6);
  }
  text = RemoveChar(text, ' ');
  const std::size_t point = text.find('.');
  if (point != std::string::npos)
    while (text.size() > point + 2 && text.back() == '0') text.pop_back();
  return text;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [spaces] [sign] digits [. digits] [e|E [sign] digits], '.' the decimal point; trailing spaces
// are removed first. On failure the value is the 1-based position of the first bad character.
TextRealResult ParseReal(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  const std::size_t len = s.size();
  const double too_early = static_cast<double>(len + 1);
  std::size_t i = 0;
  while (i < len && s[i] == ' ') ++i;
  const std::size_t number_start = i;
  bool negative = false;
  if (i < len && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int digits = 0;
  int magnitude = 0;  // decimal exponent of the first non-zero digit, before the exponent part
  bool seen_nonzero = false;
  int int_digits = 0;
  for (; i < len && IsDigit(s[i]); ++i, ++digits) {
    if (s[i] != '0' && !seen_nonzero) seen_nonzero = true;
    if (seen_nonzero) ++int_digits;
  }
  magnitude = int_digits;
  if (i < len && s[i] == '.') {
    ++i;
    int leading_zeros = 0;
    for (; i < len && IsDigit(s[i]); ++i, ++digits) {
      if (!seen_nonzero) {
        if (s[i] == '0') ++leading_zeros;
        else {
          seen_nonzero = true;
          magnitude = -leading_zeros;
        }
      }
    }
  }
  if (digits == 0) return {false, i < len ? static_cast<double>(i + 1) : too_early};
  long exponent = 0;
  if (i < len && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < len && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    int exp_digits = 0;
    for (; i < len && IsDigit(s[i]); ++i, ++exp_digits)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    if (exp_digits == 0) return {false, i < len ? static_cast<double>(i + 1) : too_early};
    if (exp_negative) exponent = -exponent;
  }
  if (i < len) return {false, static_cast<double>(i + 1)};
  if (!seen_nonzero) return {true, negative ? -0.0 : 0.0};

  std::size_t from = number_start + ((s[number_start] == '+' || s[number_start] == '-') ? 1 : 0);
  double value = 0;
  auto [ptr, ec] = std::from_chars(s.data() + from, s.data() + len, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (magnitude + exponent < 0) return {true, negative ? -0.0 : 0.0};  // too small: zero
    return {false, too_early};                                           // too large
  }
  if (ec != std::errc() || ptr != s.data() + len || !std::isfinite(value)) return {false, too_early};
  return {true, negative ? -value : value};
}

std::string ReplaceFirstChar(std::string_view s, char find, char replacement) {
  std::string t(s);
  const std::size_t at = t.find(find);
  if (at != std::string::npos) t[at] = replacement;
  return t;
}

}  // namespace

TextRealResult TextToReal(std::string_view s) {
  return ParseReal(ReplaceFirstChar(ShortString(s), ',', '.'));
}

TextRealResult TextToRealOr(std::string_view s, double default_value) {
  const std::string text = ShortString(s);
  TextRealResult r = ParseReal(text);
  if (r.ok) return r;
  // The decimal point here is '.', so of the two retries only the one that turns a decimal comma
  // into a point can succeed; both are kept so that a text is judged the same way everywhere.
  r = text.find('.') != std::string::npos ? ParseReal(ReplaceFirstChar(text, '.', ','))
                                          : ParseReal(ReplaceFirstChar(text, ',', '.'));
  if (r.ok) return r;
  return {false, default_value};
}

void SwapBytes(void* a, void* b, std::size_t n) {
  auto* pa = static_cast<unsigned char*>(a);
  auto* pb = static_cast<unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i) std::swap(pa[i], pb[i]);
}

double AddValue(double accumulator, double x) {
  if (IsMissing(x)) return accumulator;
  if (IsMissing(accumulator)) return x;
  return accumulator + x;
}

int ClampInt(int low, int high, int x) { return std::min(high, std::max(low, x)); }

Hour12 Split12Hour(double hour, bool twelve_hour_clock) {
  Hour12 r{false, hour};
  if (r.hour >= 12) {
    r.afternoon = true;
    r.hour -= 12;
  }
  if (twelve_hour_clock && r.hour < 1) r.hour += 12;
  return r;
}

}  // namespace zora

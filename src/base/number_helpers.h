// Number field helpers: integers and reals to and from short strings and small arithmetic helpers
// shared by the model reader, the event engine and the plotting code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/no_value.h"  // kNoValue, IsMissing

namespace zora {

// Decimal digits, a minus sign when negative; no leading zeros or spaces.
std::string IntToText(std::int64_t value);

// Fixed-point text with `decimals` decimals (clamped to 0..60), right-aligned with spaces to at
// least `width` characters; cut to 255 characters.
std::string RealToText(double x, int width, int decimals);

// Compact text of a real: 0 gives "0.0"; otherwise a fixed number of decimals chosen from the size
// of x (more when `precise`), spaces removed, and trailing zeros removed while at least two
// characters follow the decimal point. 2.5 -> "2.5", 3 -> "3.0", 0.00001 -> "0.00001".
std::string RealToShortText(bool precise, double x);

struct TextRealResult {
  bool ok = false;
  // The value when ok; otherwise the 1-based position of the first bad character (the length + 1
  // when the text ends too early or the value does not fit a double).
  double value = 0;
};

// Reads a real from a short string: the first "," becomes "."; trailing spaces are removed,
// leading spaces skipped; then [sign] digits [. digits] [e|E [sign] digits] with at least one digit.
TextRealResult TextToReal(std::string_view s);

// Tries the text as written ("." is the decimal point); when that fails, tries again with the first
// "." replaced by "," if the text has a ".", else with the first "," replaced by ".". On a second
// failure ok is false and value is `default_value`.
TextRealResult TextToRealOr(std::string_view s, double default_value);

// Exchanges the first n bytes of the two areas (which must not overlap).
void SwapBytes(void* a, void* b, std::size_t n);

// The accumulator plus x, where a missing value (IsMissing) counts as "nothing": a missing x
// leaves the accumulator unchanged, a missing accumulator becomes x.
double AddValue(double accumulator, double x);

// min(high, max(low, x)).
int ClampInt(int low, int high, int x);

struct Hour12 {
  bool afternoon = false;
  double hour = 0;
};
// hour >= 12: afternoon and 12 subtracted; with the 12-hour clock a result below 1 gets 12 added
// back (0:30 reads 12:30).
Hour12 Split12Hour(double hour, bool twelve_hour_clock);

}  // namespace zora

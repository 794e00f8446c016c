// The no-value marker of the whole system and the one test for it. A quantity that was not
// computed or cannot be computed holds 1e10: in double fields as kNoValue, in single-precision
// fields as kNoValueSingle (1e10 is exact in a float, so a widened float marker equals kNoValue),
// and in six-byte reals as their encoding of 1e10.
//
// A value is missing when it holds the marker or is not finite: an infinity or a NaN that comes
// out of a failed computation is treated like the marker rather than passed on as a position.
#pragma once

#include <cmath>

namespace zora {

inline constexpr double kNoValue = 1e10;

inline constexpr float kNoValueSingle = 1e10f;
static_assert(double(kNoValueSingle) == kNoValue);

inline bool IsMissing(double x) { return x == kNoValue || !std::isfinite(x); }

}  // namespace zora

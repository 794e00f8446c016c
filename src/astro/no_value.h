// The no-value sentinel of the astronomy code: a quantity that was not computed or cannot be
// computed holds 1e10, in double fields as kNoValue and in single-precision fields as the single
// nearest to 1e10. Every reader compares with the sentinel and treats equality as "absent".
#pragma once

#include "base/number_helpers.h"  // kNoValue (double), shared with the catalogue helpers

namespace zora {

// The single nearest to 1e10 (9999998976), the sentinel of float fields.
inline constexpr float kNoValueSingle = 1e10f;

constexpr bool is_no_value(double x) { return x == kNoValue; }
constexpr bool is_no_value(float x) { return x == kNoValueSingle; }

}  // namespace zora

#include "events/six_byte_real.h"

#include <cmath>

namespace zora {

namespace {
constexpr double kTwo39 = 549755813888.0;  // 2^39
}

TReal48 DoubleToReal48(double x) {
  if (!std::isfinite(x)) return kReal48NoValue;
  TReal48 r;
  if (x == 0.0) return r;
  const bool negative = x < 0;
  int exponent = 0;
  // frexp gives |x| = f * 2^exponent with f in [0.5, 1): the format wants
  // 1.m * 2^(e-129), so 1.m = 2f and e = exponent - 1 + 129.
  double f = std::frexp(std::fabs(x), &exponent);
  double scaled = (2.0 * f - 1.0) * kTwo39;
  std::uint64_t mantissa = static_cast<std::uint64_t>(std::nearbyint(scaled));
  int biased = exponent - 1 + 129;
  if (mantissa >= (std::uint64_t{1} << 39)) {  // rounding carried into 2.0
    mantissa = 0;
    ++biased;
  }
  if (biased > 255) return kReal48NoValue;
  if (biased < 1) return r;  // below the smallest value the format holds
  r.bytes[0] = static_cast<std::uint8_t>(biased);
  r.bytes[1] = static_cast<std::uint8_t>(mantissa);
  r.bytes[2] = static_cast<std::uint8_t>(mantissa >> 8);
  r.bytes[3] = static_cast<std::uint8_t>(mantissa >> 16);
  r.bytes[4] = static_cast<std::uint8_t>(mantissa >> 24);
  r.bytes[5] = static_cast<std::uint8_t>((mantissa >> 32) & 0x7f) | (negative ? 0x80 : 0x00);
  return r;
}

}  // namespace zora

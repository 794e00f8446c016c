#pragma once
// The legacy 48-bit floating-point format used for the longitudes of a
// position snapshot: byte 0 is the exponent biased by 129 (0 means the value
// zero), bytes 1..5 hold a 39-bit mantissa little-endian with an implicit
// leading 1, and the top bit of byte 5 is the sign.

#include <array>
#include <bit>
#include <cstdint>

namespace zora {

struct TReal48 {
  std::array<std::uint8_t, 6> bytes{};
  bool operator==(const TReal48&) const = default;
};

// No-value sentinel 1e10 in this format: a2 00 00 f9 02 15.
inline constexpr TReal48 kReal48NoValue{{0xa2, 0x00, 0x00, 0xf9, 0x02, 0x15}};

// Decodes a six-byte real. The sentinel decodes to exactly 1e10. Every
// six-byte value is exactly a double: the exponent is rebiased from 129 to
// 1023 and the 39 mantissa bits go to the top of the 52.
inline double Real48ToDouble(const TReal48& r) {
  const auto& b = r.bytes;
  if (b[0] == 0) return 0.0;
  const std::uint64_t mantissa = static_cast<std::uint64_t>(b[5] & 0x7f) << 32 |
                                 static_cast<std::uint64_t>(b[4]) << 24 |
                                 static_cast<std::uint64_t>(b[3]) << 16 |
                                 static_cast<std::uint64_t>(b[2]) << 8 | static_cast<std::uint64_t>(b[1]);
  const std::uint64_t bits = static_cast<std::uint64_t>(b[5] & 0x80) << 56 |
                             static_cast<std::uint64_t>(b[0] - 129 + 1023) << 52 | mantissa << 13;
  return std::bit_cast<double>(bits);
}

// Encodes a double, rounding the mantissa to 39 bits. NaN, infinities and
// magnitudes beyond the format's range become the sentinel; magnitudes below
// its smallest normal value become zero.
TReal48 DoubleToReal48(double x);

}  // namespace zora

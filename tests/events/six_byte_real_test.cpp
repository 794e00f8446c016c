#include "events/six_byte_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zora {
namespace {

TEST(SixByteReal, SentinelBytesDecodeToNoValueAndBack) {
  EXPECT_EQ(Real48ToDouble(kReal48NoValue), 1e10);
  EXPECT_EQ(DoubleToReal48(1e10), kReal48NoValue);
  const TReal48 expected{{0xa2, 0x00, 0x00, 0xf9, 0x02, 0x15}};
  EXPECT_EQ(DoubleToReal48(1e10), expected);
}

TEST(SixByteReal, ZeroIsAllZeroBytes) {
  EXPECT_EQ(DoubleToReal48(0.0), TReal48{});
  EXPECT_EQ(DoubleToReal48(-0.0), TReal48{});
  EXPECT_EQ(Real48ToDouble(TReal48{}), 0.0);
  // Exponent byte 0 means zero whatever the mantissa holds.
  EXPECT_EQ(Real48ToDouble(TReal48{{0x00, 0xff, 0xff, 0xff, 0xff, 0xff}}), 0.0);
}

TEST(SixByteReal, KnownEncodings) {
  // 1.0 = 2^0: exponent 129, empty mantissa; -1.0 sets the sign bit.
  EXPECT_EQ(DoubleToReal48(1.0), (TReal48{{0x81, 0, 0, 0, 0, 0x00}}));
  EXPECT_EQ(DoubleToReal48(-1.0), (TReal48{{0x81, 0, 0, 0, 0, 0x80}}));
  // 360 = 1.40625 * 2^8: mantissa 0.40625 = 0x34 << 32 in 39 bits.
  EXPECT_EQ(DoubleToReal48(360.0), (TReal48{{0x89, 0, 0, 0, 0, 0x34}}));
}

TEST(SixByteReal, RoundTripsWithinThe39BitMantissa) {
  const double values[] = {0.5,  1.0,    29.99,    30.0,       123.456789, 359.9999999,
                           1e-5, -45.25, -179.999, 23.4392911, 1e9,        -2.5e-20};
  for (double v : values) {
    double back = Real48ToDouble(DoubleToReal48(v));
    EXPECT_NEAR(back, v, std::fabs(v) * std::ldexp(1.0, -39)) << v;
  }
}

TEST(SixByteReal, UnconvertibleValuesBecomeTheSentinel) {
  EXPECT_EQ(DoubleToReal48(std::numeric_limits<double>::quiet_NaN()), kReal48NoValue);
  EXPECT_EQ(DoubleToReal48(std::numeric_limits<double>::infinity()), kReal48NoValue);
  EXPECT_EQ(DoubleToReal48(-std::numeric_limits<double>::infinity()), kReal48NoValue);
  EXPECT_EQ(DoubleToReal48(1e300), kReal48NoValue);
  // Too small for the format: zero.
  EXPECT_EQ(DoubleToReal48(1e-300), TReal48{});
}

// The exponent byte runs from 1 (2^-128) to 255 (values below 2^127): both ends hold their
// value, one step beyond them gives zero below and the sentinel above.
TEST(SixByteReal, EndsOfTheExponentRange) {
  for (double v : {std::ldexp(1.0, -128), std::ldexp(1.5, 126), -std::ldexp(1.0, -128)})
    EXPECT_EQ(Real48ToDouble(DoubleToReal48(v)), v) << v;
  EXPECT_EQ(DoubleToReal48(std::ldexp(1.0, -128)).bytes[0], 1);
  EXPECT_EQ(DoubleToReal48(std::ldexp(1.5, 126)).bytes[0], 255);
  EXPECT_EQ(DoubleToReal48(std::ldexp(1.0, -129)), TReal48{});
  EXPECT_EQ(DoubleToReal48(std::ldexp(1.0, 127)), kReal48NoValue);
}

TEST(SixByteReal, MantissaRoundingCarriesIntoTheExponent) {
  // Just below 2.0: rounds up to exactly 2.0.
  double v = 2.0 - std::ldexp(1.0, -45);
  EXPECT_EQ(Real48ToDouble(DoubleToReal48(v)), 2.0);
}

}  // namespace
}  // namespace zora

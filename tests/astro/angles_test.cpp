#include "astro/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro/ayanamsa.h"
#include "astro/wave_shapes.h"

namespace zora {
namespace {

TEST(SexagesimalTest, UnpackAndPack) {
  const struct {
    double packed, decimal;
  } unpack_cases[] = {
      {-0.3045, -0.5125},
      {12.3060, 12.0 + 31.0 / 60},
      {12.3045, 12.5125},
      {0.0, 0.0},
      {-5.30, -5.5},
      {45.5959, 45 + 59.0 / 60 + 59.0 / 3600},
      {180.0, 180.0},
      {kNoValue, kNoValue},
      {-73.5602, -(73 + 56.0 / 60 + 2.0 / 3600)},
  };
  for (const auto& c : unpack_cases) EXPECT_NEAR(UnpackSexagesimal(c.packed), c.decimal, 1e-12) << c.packed;

  const struct {
    double decimal, packed;
  } pack_cases[] = {
      {12.51664, 12.3060},  // seconds carried up to 60
      {12.5125, 12.3045},  {-5.5, -5.30},  {0.0, 0.0},
      {23.999999, 24.0},   {-0.25, -0.15}, {0.0001, 0.0},  // under half a second
  };
  for (const auto& c : pack_cases) EXPECT_NEAR(PackSexagesimal(c.decimal), c.packed, 1e-12) << c.decimal;

  EXPECT_EQ(UnpackSexagesimal(std::nan("")), kNoValue);
  EXPECT_EQ(PackSexagesimal(std::numeric_limits<double>::infinity()), kNoValue);
}

// Packing rounds to a ten-thousandth of a degree and then to whole seconds; a value on whole
// seconds comes back unchanged (possibly written with 60 seconds).
TEST(SexagesimalTest, WholeSecondsSurvivePacking) {
  for (int deg : {0, 1, 23, 89, 179, 359})
    for (int min = 0; min < 60; min += 7)
      for (int sec = 0; sec < 60; sec += 3)
        for (int sign : {1, -1}) {
          const double packed = sign * (deg + min / 100.0 + sec / 10000.0);
          const double decimal = UnpackSexagesimal(packed);
          ASSERT_NEAR(UnpackSexagesimal(PackSexagesimal(decimal)), decimal, 1e-9) << packed;
        }
}

TEST(NormalizeTest, Cases) {
  const struct {
    int modulus;
    double x, expected;
  } cases[] = {
      {360, -30, 330}, {360, 725, 5},    {360, -360, 360},     {360, -720, 360},
      {360, 0, 0},     {360, 360, 0},    {360, -0.25, 359.75}, {360, 359.999, 359.999},
      {24, 25.5, 1.5}, {24, -0.5, 23.5}, {24, -24, 24},        {360, 1e10, 280},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Normalize(static_cast<std::uint16_t>(c.modulus), c.x), c.expected, 1e-9)
        << c.modulus << " " << c.x;
  EXPECT_EQ(Normalize(360, std::nan("")), kNoValue);
  EXPECT_EQ(FloorInt(-2.5), -3.0);
  EXPECT_EQ(Fraction(-2.25), 0.75);
  EXPECT_EQ(Fraction(3.5), 0.5);
}

TEST(TrigTest, FullCircleArctangent) {
  const struct {
    double x, y, radians;
  } cases[] = {
      {1, 0, 0},
      {0, 1, kPi / 2},
      {-1, 0, kPi},
      {0, -1, 3 * kPi / 2},
      {0, 0, kPi / 2},
      {1, 1, kPi / 4},
      {-1, 1, 3 * kPi / 4},
      {-1, -1, 5 * kPi / 4},
      {1, -1, 7 * kPi / 4},
      {2, 1, std::atan(0.5)},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Atan2Full(c.x, c.y), c.radians, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(Atan2Deg(c.x, c.y), c.radians * 180 / kPi, 1e-9);
  }
  EXPECT_NEAR(Sind(30), 0.5, 1e-12);
  EXPECT_NEAR(Cosd(60), 0.5, 1e-12);
  EXPECT_NEAR(Tand(45), 1.0, 1e-12);
}

TEST(TrigTest, ArcsineAndArccosine) {
  EXPECT_EQ(Arcsin(1.0), kPi / 2);
  EXPECT_EQ(Arcsin(-1.0), -kPi / 2);
  EXPECT_NEAR(Arcsin(0.5), kPi / 6, 1e-12);
  EXPECT_NEAR(Arcsin(-0.5), -kPi / 6, 1e-12);
  EXPECT_EQ(Arccos(0.0), kPi / 2);
  EXPECT_NEAR(Arccos(1.0), 0.0, 1e-15);
  EXPECT_NEAR(Arccos(-1.0), kPi, 1e-15);
  EXPECT_NEAR(Arccos(0.5), kPi / 3, 1e-12);
  EXPECT_NEAR(Arccos(-0.5), 2 * kPi / 3, 1e-12);
  for (double bad : {1.0000001, -1.0000001, 2.0, std::nan("")}) {
    EXPECT_THROW(Arcsin(bad), ArithmeticError) << bad;
    EXPECT_THROW(Arccos(bad), ArithmeticError) << bad;
  }
}

TEST(AngleCompareTest, AheadSeparationSignedDifference) {
  EXPECT_TRUE(IsAhead(350, 10));
  EXPECT_FALSE(IsAhead(10, 350));
  EXPECT_TRUE(IsAhead(0, 180));
  EXPECT_FALSE(IsAhead(0, 180.001));

  const struct {
    double x, expected;
  } separations[] = {{190, 170}, {-10, 10}, {360, 0}, {-360, 0}, {180, 180}, {725, 5}};
  for (const auto& c : separations) EXPECT_NEAR(SeparationDeg(c.x), c.expected, 1e-12) << c.x;

  const struct {
    double a, b, expected;
  } differences[] = {
      {10, 350, 20}, {350, 10, -20}, {90, 0, 90}, {0, 90, -90}, {370, 5, 5}, {180, 0, 180}, {5, 5, 0},
  };
  for (const auto& c : differences)
    EXPECT_NEAR(SignedDifferenceDeg(c.a, c.b), c.expected, 1e-12) << c.a << " - " << c.b;
}

// The three reductions agree except right at a whole turn below zero (EXPECT_EQ does not tell
// -0 from 0); each keeps the edge its callers rely on.
TEST(AngleReductionTest, ReductionsDifferOnlyAtAWholeTurnBelowZero) {
  const double tiny = -1e-15;  // adding 360 rounds to 360
  const struct {
    double x, normalized, wrapped, fmodded;
  } cases[] = {
      {-360, 360, 0, -0.0}, {tiny, 360, 0, 360}, {-720, 360, -0.0, -0.0},
      {-90, 270, 270, 270}, {725, 5, 5, 5},      {359.5, 359.5, 359.5, 359.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeDeg(c.x), c.normalized) << c.x;
    EXPECT_EQ(Wrap360(c.x), c.wrapped) << c.x;
    EXPECT_EQ(Fmod360(c.x), c.fmodded) << c.x;
  }
  EXPECT_TRUE(std::isnan(Wrap360(std::nan(""))));
  EXPECT_EQ(NormalizeDeg(std::nan("")), kNoValue);
}

TEST(AngleReductionTest, EngineSignedDifference) {
  const struct {
    double a, b, expected;
  } cases[] = {{10, 350, 20}, {350, 10, -20}, {180, 0, 180}, {0, 180, 180}, {5, 5, 0}, {-725, 0, -5}};
  for (const auto& c : cases) EXPECT_EQ(SignedDiff(c.a, c.b), c.expected) << c.a << " - " << c.b;
}

TEST(AngleCompareTest, CyclicStep) {
  EXPECT_EQ(CyclicStep(12, 12, 1), 1);
  EXPECT_EQ(CyclicStep(5, 12, 1), 6);
  EXPECT_EQ(CyclicStep(1, 12, 255), 12);
  EXPECT_EQ(CyclicStep(5, 12, 255), 4);
  EXPECT_EQ(CyclicStep(5, 12, 0), 5);
  EXPECT_EQ(CyclicStep(5, 12, 2), 5);
}

TEST(SignTest, SignNumbers) {
  const struct {
    double lon;
    int sign;
  } cases[] = {{359.99, 12}, {360, 1}, {0, 1}, {29.9999, 1}, {30, 2}, {180, 7}, {330, 12}, {kNoValue, 0}};
  for (const auto& c : cases) EXPECT_EQ(SignNumber(c.lon), c.sign) << c.lon;
  EXPECT_EQ(SignNumber(Normalize(360, -360)), 1);
  EXPECT_EQ(SignNumber(std::nan("")), 0);
  // Sidereal: the ayanamsa is taken off first.
  EXPECT_EQ(SiderealSignNumberForAyanamsa(24, 10), 12);
  EXPECT_EQ(SiderealSignNumberForAyanamsa(24, 54), 2);
  EXPECT_EQ(SiderealSignNumberForAyanamsa(24, 24), 1);
  EXPECT_EQ(SiderealSignNumberForAyanamsa(kNoValue, 24), 0);

  // At a moment: the ayanamsa of that moment. 2000-01-01 0h, Lahiri (column 1): 23.857073 degrees.
  const double t2000 = 0.9999863107;
  const struct {
    double lon;
    int sign;
  } at_2000[] = {{23.85, 12}, {23.87, 1}, {53.85, 1}, {53.87, 2}, {5, 12}, {kNoValue, 0}};
  for (const auto& c : at_2000) EXPECT_EQ(SiderealSignNumber(t2000, c.lon, 1), c.sign) << c.lon;
  // A century later the ayanamsa is some 1.4 degrees larger.
  EXPECT_EQ(SiderealSignNumber(2.0, 24.5, 1), 12);
  EXPECT_EQ(SiderealSignNumber(kNoValue, 100, 1), 0);
}

TEST(InterpolationTest, LinearAndAngular) {
  EXPECT_DOUBLE_EQ(LinearInterpolation(5, 10, 0, 100, 0), 50);
  EXPECT_DOUBLE_EQ(LinearInterpolation(5, 3, 3, 100, 7), 7);  // x1 == x0
  // From 350 toward 10 by half: across 0.
  EXPECT_NEAR(AngleInterpolation(0.5, 1, 0, 10, 350), 0.0, 1e-12);
  EXPECT_NEAR(AngleInterpolation(1, 1, 0, 10, 350), 10.0, 1e-12);
  EXPECT_NEAR(AngleInterpolation(0.25, 1, 0, 350, 10), 5.0, 1e-12);
  EXPECT_NEAR(AngleInterpolation(0.5, 2, 2, 10, 370), 10.0, 1e-12);  // b == c: e reduced
  // By angles: the fraction is (a - c)/(b - c) measured on the circle.
  EXPECT_NEAR(AngleInterpolationByAngles(5, 10, 0, 20, 350), 5.0, 1e-12);
  EXPECT_NEAR(AngleInterpolationByAngles(355, 5, 350, 30, 0), 10.0, 1e-12);
  EXPECT_NEAR(AngleInterpolationByAngles(355, 350, 350, 30, 0), 0.0, 1e-12);
  EXPECT_NEAR(ValueInterpolationByAngles(355, 5, 350, 4, 1), 2.0, 1e-12);
  EXPECT_EQ(ValueInterpolationByAngles(355, 350, 350, 4, 1), 1.0);  // division fails: e
}

TEST(SolveTest, TwoByTwo) {
  // f x + e y = d and c x + b y = a with x = 2, y = 3.
  const TwoByTwoSolution s = SolveTwoByTwo(8, 2, 1, 5, 1, 1);
  ASSERT_TRUE(s.ok);
  EXPECT_DOUBLE_EQ(s.x, 2);
  EXPECT_DOUBLE_EQ(s.y, 3);
  const TwoByTwoSolution singular = SolveTwoByTwo(1, 2, 2, 1, 1, 1);
  EXPECT_FALSE(singular.ok);
  EXPECT_EQ(singular.x, kNoValue);
  EXPECT_EQ(singular.y, kNoValue);
}

TEST(DistanceTest, GreatCircle) {
  EXPECT_NEAR(GreatCircleDistanceDeg(0, 0), 0, 1e-12);
  EXPECT_NEAR(GreatCircleDistanceDeg(90, 0), 90, 1e-9);
  EXPECT_NEAR(GreatCircleDistanceDeg(0, 180), 180, 1e-9);
  EXPECT_NEAR(GreatCircleDistanceDeg(60, 60), std::acos(0.25) * 180 / kPi, 1e-9);
  EXPECT_NEAR(GreatCircleDistanceDeg(0.3, 0.4), 0.5, 1e-5);  // small offsets: Pythagoras
  EXPECT_NEAR(GreatCircleDistanceDeg(-30, 0), 30, 1e-9);
}

TEST(WaveTest, Shapes) {
  const struct {
    double exponent, x, expected;
  } triangles[] = {
      {1, 0, 0},      {1, 45, 0.5},  {1, 90, 1},   {1, 180, 0}, {1, 270, -1},  {1, 315, -0.5},
      {1, -45, -0.5}, {2, 45, 0.25}, {0.5, 90, 1}, {0, 45, 1},  {-1, 200, -1},
  };
  for (const auto& c : triangles)
    EXPECT_NEAR(TriangleWave(c.exponent, c.x), c.expected, 1e-12) << c.exponent << " " << c.x;
  EXPECT_NEAR(CosineTriangleWave(1, 0), 1, 1e-12);
  EXPECT_NEAR(CosineTriangleWave(1, 90), 0, 1e-12);

  const struct {
    int kind;
    double x, sine, cosine;
  } waves[] = {
      {0, 30, 0.5, std::sqrt(3.0) / 2},
      {0, 420, std::sqrt(3.0) / 2, 0.5},
      {1, 200, -1, -1},
      {1, 100, 1, -1},
      {2, 45, 0.5, 0.5},
      {2, 0, 0, 1},
      {3, 90, -0.5, 0.0},  // cosine: sawtooth of 180
      {3, 0, -1, -0.5},    // cosine: sawtooth of 90
      {3, 300, 1.0 / 1.0 * (-1 + 600.0 / 360), -1 + 60.0 / 360},
      {7, 45, 0, 0},
  };
  for (const auto& c : waves) {
    EXPECT_NEAR(SinePhaseWave(c.kind, c.x), c.sine, 1e-12) << c.kind << " " << c.x;
    EXPECT_NEAR(CosinePhaseWave(c.kind, c.x), c.cosine, 1e-12) << c.kind << " " << c.x;
  }
}

}  // namespace
}  // namespace zora

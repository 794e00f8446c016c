// The wave-curve functions of model objects of kind 41.
#include <gtest/gtest.h>

#include <cmath>

#include "events/wave_curve.h"

namespace zora {
namespace {

constexpr double kDayInCenturies = 2.737850787e-05;

TWaveCurve curve_of(int function, std::initializer_list<TWaveTerm> terms, double period = 30.0,
                    int mode = 0) {
  TWaveCurve c;
  c.WaveFunction = function;
  c.Period = period;
  c.WaveMode = static_cast<std::uint8_t>(mode);
  int i = 0;
  for (const TWaveTerm& t : terms) c.Terms[i++] = t;
  return c;
}

TEST(WaveCurve, TermValue) {
  const double phase34 = std::atan2(4.0, 3.0) * 180.0 / M_PI;  // direction of (3, 4)
  struct Case {
    const char* what;
    TWaveTerm term;
    int function;
    double angle, expected;
  } cases[] = {
      {"sine part", {1, 0, 1}, 0, 90, 1},
      {"cosine part at twice the angle", {0, 2, 2}, 0, 90, -2},
      {"both parts", {1, 1, 1}, 0, 45, std::sqrt(2.0)},
      {"signs of sine and cosine", {1, 1, 1}, 1, 200, -2},
      {"sign of a zero sine is +1", {1, 0, 1}, 1, 0, 1},
      // Triangle: one shifted wave of amplitude |(x, y)| and phase the direction of (x, y).
      {"triangle, phase 90", {0, 1, 1}, 2, 45, 0.5},
      {"triangle, amplitude 5", {3, 4, 1}, 2, 0, 5 * phase34 / 90},
      {"triangle, multiplier", {1, 0, 3}, 2, 60, 0},
      {"sawtooth split", {1, 1, 1}, 3, 0, -1.5},
      {"sawtooth of 90", {1, 0, 1}, 3, 90, -0.5},
      {"no such function", {1, 1, 1}, 7, 30, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(TermValue(c.term, c.function, c.angle), c.expected, 1e-9) << c.what;
}

TEST(WaveCurve, AtAngleAndOfValueSumTheTerms) {
  const TWaveCurve c = curve_of(0, {{1, 0, 1}, {0, 1, 2}});
  // Terms left at (0, 0, 1) add nothing.
  EXPECT_NEAR(CurveAtAngle(c, 90), 1 + std::cos(M_PI), 1e-12);
  // The value times the period is the angle, reduced to 0..360.
  EXPECT_NEAR(CurveOfValue(c, 3), CurveAtAngle(c, 90), 1e-12);
  EXPECT_NEAR(CurveOfValue(c, 13), CurveAtAngle(c, 30), 1e-12);
  EXPECT_NEAR(CurveOfValue(c, -1), CurveAtAngle(c, 330), 1e-12);
}

TEST(WaveCurve, AtTime) {
  struct Case {
    const char* what;
    TWaveCurve curve;
    int bar;
    double t, expected;
  } cases[] = {
      {"bar form: a quarter period", curve_of(0, {{1, 0, 1}}, 20, 2), 5, 0, 1},
      {"bar form: before bar 0", curve_of(3, {{1, 0, 1}}, 20, 2), -5, 0, 0.5},
      {"bar form ignores the time", curve_of(0, {{1, 0, 1}}, 20, 2), 0, 2.5 * kDayInCenturies, 0},
      {"time form: a quarter period", curve_of(0, {{1, 0, 1}}, 10, 0), 99, 2.5 * kDayInCenturies, 1},
      {"time form: multiplier", curve_of(0, {{0, 1, 2}}, 10, 1), 0, 2.5 * kDayInCenturies, -1},
      // The sawtooth is one shifted wave in the time form and two waves in the bar form.
      {"sawtooth, bar form", curve_of(3, {{1, 1, 1}}, 20, 2), 0, 0, -1.5},
      {"sawtooth, time form", curve_of(3, {{1, 1, 1}}, 20, 0), 0, 0, std::sqrt(2.0) * -0.75},
      {"triangle, bar form", curve_of(2, {{0, 1, 1}}, 20, 2), 0, 0, 1},
      {"a period of 0 has no value", curve_of(0, {{1, 0, 1}}, 0, 2), 5, 0, 1e10},
  };
  for (const Case& c : cases) EXPECT_NEAR(CurveAtTime(c.curve, c.bar, c.t), c.expected, 1e-6) << c.what;
}

TEST(WaveCurve, SeriesValueHasNoValueWithoutTheSeries) {
  TWaveCurve c = curve_of(0, {{1, 0, 1}});
  c.WaveMode = 3;
  EXPECT_EQ(CurveSeriesValue(c, 0.5), 1e10);
  c.WaveBytes[1] = 2;
  EXPECT_EQ(CurveSeriesValue(c, 0.5), 1e10);
}

}  // namespace
}  // namespace zora

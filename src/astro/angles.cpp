#include "astro/angles.h"

#include <cmath>
#include <cstdint>

namespace zora {

namespace {

std::int64_t nearest(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

// Packed values beyond this have no room for minutes and seconds in a double; they pass through.
constexpr double kPackLimit = 1e14;

// The value rounded to a ten-thousandth, split into sign, ten-thousandths and whole part.
struct RoundedParts {
  bool negative;
  double ten_thousandths;  // |x| * 10000, rounded
  double whole;            // integer part of |x|
  double fraction;         // |x| - whole, to a ten-thousandth
};

RoundedParts SplitRounded(double x) {
  const std::int64_t n = nearest(x * 10000.0);
  const double abs_n = static_cast<double>(n < 0 ? -n : n);
  const double a = abs_n / 10000.0;
  const double whole = std::trunc(a);
  return {n < 0, abs_n, whole, a - whole};
}

// The first two decimals of a fraction read in `base` (100 to unpack, 60 to pack).
double MinutesOf(double fraction, double base) {
  return std::trunc(static_cast<double>(nearest(fraction * base * 10000.0)) / 10000.0);
}

}  // namespace

double UnpackSexagesimal(double x) {
  if (!std::isfinite(x)) return kNoValue;
  if (std::fabs(x) >= kPackLimit) return x;
  const RoundedParts p = SplitRounded(x);
  const double minutes = MinutesOf(p.fraction, 100.0);
  const double seconds =
      static_cast<double>(nearest(p.ten_thousandths - p.whole * 10000.0 - minutes * 100.0));
  const double r = p.whole + minutes / 60.0 + seconds / 3600.0;
  return p.negative ? -r : r;
}

double PackSexagesimal(double x) {
  if (!std::isfinite(x)) return kNoValue;
  if (std::fabs(x) >= kPackLimit) return x;
  const RoundedParts p = SplitRounded(x);
  const double minutes = MinutesOf(p.fraction, 60.0);
  const double seconds = static_cast<double>(nearest(
      (p.ten_thousandths * 3600.0 - p.whole * 3600.0 * 10000.0 - minutes * 60.0 * 10000.0) / 10000.0));
  const double r = p.whole + minutes / 100.0 + seconds / 10000.0;
  return p.negative ? -r : r;
}

double Normalize(std::uint16_t modulus, double x) {
  if (!std::isfinite(x) || modulus == 0) return kNoValue;
  const double m = modulus;
  const double r = std::fmod(x, m);  // exact; keeps the sign of x
  if (x >= 0) return r;
  // Negative x: an exact multiple of the modulus gives the modulus itself.
  if (r == 0) return m;
  return r + m;
}

double Wrap360Far(double x) {
  double r = std::fmod(x, 360.0);
  if (r < 0) r += 360.0;
  return r >= 360.0 ? 0.0 : r;
}

double FloorInt(double x) { return std::floor(x); }
double Fraction(double x) { return x - std::floor(x); }

double Atan2Full(double x, double y) {
  const double e = x == 0 ? kPi / 2.0 : std::fabs(std::atan(y / x));
  double r;
  if (y >= 0) r = x > 0 ? e : kPi - e;
  else r = x > 0 ? kTwoPi - e : kPi + e;
  return r >= kTwoPi ? 0.0 : r;
}

double Atan2Deg(double x, double y) {
  const double r = Atan2Full(x, y) * kRadToDeg;
  return r >= 360.0 ? 0.0 : r;
}

double Sind(double deg) { return std::sin(deg * kDegToRad); }
double Cosd(double deg) { return std::cos(deg * kDegToRad); }
double Tand(double deg) { return std::tan(deg * kDegToRad); }

double Arcsin(double v) {
  if (v == 1.0) return kPi / 2.0;
  if (v == -1.0) return -kPi / 2.0;
  if (!(v > -1.0 && v < 1.0)) throw ArithmeticError("arcsine of a value outside [-1, 1]");
  return std::atan(v / std::sqrt(1.0 - v * v));
}

double Arccos(double v) {
  if (v == 0.0) return kPi / 2.0;
  if (!(v >= -1.0 && v <= 1.0)) throw ArithmeticError("arccosine of a value outside [-1, 1]");
  return Atan2Full(v, std::sqrt(1.0 - v * v));
}

bool IsAhead(double a_deg, double b_deg) { return Normalize(360, b_deg - a_deg) <= 180.0; }

double SeparationDeg(double x_deg) {
  const double c = Normalize(360, x_deg);
  return c > 180.0 ? 360.0 - c : c;
}

double SignedDifferenceDeg(double a_deg, double b_deg) {
  const double s = SeparationDeg(a_deg - b_deg);
  return IsAhead(b_deg, a_deg) ? s : -s;
}

double SignedDiff(double a_deg, double b_deg) {
  const double d = Wrap360(a_deg - b_deg);
  return d > 180.0 ? d - 360.0 : d;
}

int CyclicStep(int value, int count, int direction) {
  if (direction == 1) return value >= count ? 1 : value + 1;
  if (direction == 255) return value <= 1 ? count : value - 1;
  return value;
}

int SignNumber(double lon_deg) {
  if (IsMissing(lon_deg) || std::fabs(lon_deg) > 1e9) return 0;
  const int s = static_cast<int>(std::trunc(lon_deg / 30.0)) + 1;
  return s == 13 ? 1 : s;
}

int SiderealSignNumberForAyanamsa(double ayanamsa_deg, double lon_deg) {
  if (IsMissing(lon_deg) || IsMissing(ayanamsa_deg)) return 0;
  return SignNumber(Normalize(360, lon_deg - ayanamsa_deg));
}

double LinearInterpolation(double x, double x1, double x0, double y1, double y0) {
  if (x1 == x0) return y0;
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

double AngleInterpolation(double a, double b, double c, double d, double e) {
  if (b == c) return Normalize(360, e);
  return Normalize(360, e + SignedDifferenceDeg(d, e) * (a - c) / (b - c));
}

double AngleInterpolationByAngles(double a, double b, double c, double d, double e) {
  const double den = SignedDifferenceDeg(b, c);
  if (den == 0) return Normalize(360, e);
  return Normalize(360, e + SignedDifferenceDeg(a, c) * SignedDifferenceDeg(d, e) / den);
}

double ValueInterpolationByAngles(double a, double b, double c, double d, double e) {
  const double den = SignedDifferenceDeg(b, c);
  if (den == 0 || !std::isfinite(den)) return e;
  const double r = e + SignedDifferenceDeg(a, c) * (d - e) / den;
  return std::isfinite(r) ? r : e;
}

TwoByTwoSolution SolveTwoByTwo(double a, double b, double c, double d, double e, double f) {
  TwoByTwoSolution s;
  const double det = b * f - e * c;
  if (det == 0 || !std::isfinite(det)) return s;
  s.x = (b * d - e * a) / det;
  s.y = (a * f - d * c) / det;
  s.ok = std::isfinite(s.x) && std::isfinite(s.y);
  if (!s.ok) s.x = s.y = kNoValue;
  return s;
}

double GreatCircleDistanceDeg(double a_deg, double b_deg) {
  double v = Cosd(a_deg) * Cosd(b_deg);
  if (v > 1.0) v = 1.0;
  if (v < -1.0) v = -1.0;
  return Normalize(360, Arccos(v) * kRadToDeg);
}

}  // namespace zora

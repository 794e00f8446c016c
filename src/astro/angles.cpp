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

RoundedParts rounded_parts(double x) {
  const std::int64_t n = nearest(x * 10000.0);
  const double abs_n = static_cast<double>(n < 0 ? -n : n);
  const double a = abs_n / 10000.0;
  const double whole = std::trunc(a);
  return {n < 0, abs_n, whole, a - whole};
}

// The first two decimals of a fraction read in `base` (100 to unpack, 60 to pack).
double minutes_of(double fraction, double base) {
  return std::trunc(static_cast<double>(nearest(fraction * base * 10000.0)) / 10000.0);
}

}  // namespace

double unpack_sexagesimal(double x) {
  if (!std::isfinite(x)) return kNoValue;
  if (std::fabs(x) >= kPackLimit) return x;
  const RoundedParts p = rounded_parts(x);
  const double minutes = minutes_of(p.fraction, 100.0);
  const double seconds = static_cast<double>(nearest(p.ten_thousandths - p.whole * 10000.0 - minutes * 100.0));
  const double r = p.whole + minutes / 60.0 + seconds / 3600.0;
  return p.negative ? -r : r;
}

double pack_sexagesimal(double x) {
  if (!std::isfinite(x)) return kNoValue;
  if (std::fabs(x) >= kPackLimit) return x;
  const RoundedParts p = rounded_parts(x);
  const double minutes = minutes_of(p.fraction, 60.0);
  const double seconds = static_cast<double>(
      nearest((p.ten_thousandths * 3600.0 - p.whole * 3600.0 * 10000.0 - minutes * 60.0 * 10000.0) / 10000.0));
  const double r = p.whole + minutes / 100.0 + seconds / 10000.0;
  return p.negative ? -r : r;
}

double normalize(std::uint16_t modulus, double x) {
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

double floor_int(double x) { return std::floor(x); }
double fraction(double x) { return x - std::floor(x); }

double atan2_full(double x, double y) {
  const double e = x == 0 ? kPi / 2.0 : std::fabs(std::atan(y / x));
  double r;
  if (y >= 0)
    r = x > 0 ? e : kPi - e;
  else
    r = x > 0 ? kTwoPi - e : kPi + e;
  return r >= kTwoPi ? 0.0 : r;
}

double atan2_deg(double x, double y) {
  const double r = atan2_full(x, y) * kRadToDeg;
  return r >= 360.0 ? 0.0 : r;
}

double sind(double deg) { return std::sin(deg * kDegToRad); }
double cosd(double deg) { return std::cos(deg * kDegToRad); }
double tand(double deg) { return std::tan(deg * kDegToRad); }

double arcsin(double v) {
  if (v == 1.0) return kPi / 2.0;
  if (v == -1.0) return -kPi / 2.0;
  if (!(v > -1.0 && v < 1.0)) throw ArithmeticError("arcsine of a value outside [-1, 1]");
  return std::atan(v / std::sqrt(1.0 - v * v));
}

double arccos(double v) {
  if (v == 0.0) return kPi / 2.0;
  if (!(v >= -1.0 && v <= 1.0)) throw ArithmeticError("arccosine of a value outside [-1, 1]");
  return atan2_full(v, std::sqrt(1.0 - v * v));
}

bool is_ahead(double a_deg, double b_deg) { return normalize(360, b_deg - a_deg) <= 180.0; }

double separation_deg(double x_deg) {
  const double c = normalize(360, x_deg);
  return c > 180.0 ? 360.0 - c : c;
}

double signed_difference_deg(double a_deg, double b_deg) {
  const double s = separation_deg(a_deg - b_deg);
  return is_ahead(b_deg, a_deg) ? s : -s;
}

double SignedDiff(double a_deg, double b_deg) {
  const double d = Wrap360(a_deg - b_deg);
  return d > 180.0 ? d - 360.0 : d;
}

int cyclic_step(int value, int count, int direction) {
  if (direction == 1) return value >= count ? 1 : value + 1;
  if (direction == 255) return value <= 1 ? count : value - 1;
  return value;
}

int sign_number(double lon_deg) {
  if (IsMissing(lon_deg) || std::fabs(lon_deg) > 1e9) return 0;
  const int s = static_cast<int>(std::trunc(lon_deg / 30.0)) + 1;
  return s == 13 ? 1 : s;
}

int sidereal_sign_number_for_ayanamsa(double ayanamsa_deg, double lon_deg) {
  if (IsMissing(lon_deg) || IsMissing(ayanamsa_deg)) return 0;
  return sign_number(normalize(360, lon_deg - ayanamsa_deg));
}

double linear_interpolation(double x, double x1, double x0, double y1, double y0) {
  if (x1 == x0) return y0;
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

double angle_interpolation(double a, double b, double c, double d, double e) {
  if (b == c) return normalize(360, e);
  return normalize(360, e + signed_difference_deg(d, e) * (a - c) / (b - c));
}

double angle_interpolation_by_angles(double a, double b, double c, double d, double e) {
  const double den = signed_difference_deg(b, c);
  if (den == 0) return normalize(360, e);
  return normalize(360, e + signed_difference_deg(a, c) * signed_difference_deg(d, e) / den);
}

double value_interpolation_by_angles(double a, double b, double c, double d, double e) {
  const double den = signed_difference_deg(b, c);
  if (den == 0 || !std::isfinite(den)) return e;
  const double r = e + signed_difference_deg(a, c) * (d - e) / den;
  return std::isfinite(r) ? r : e;
}

TwoByTwoSolution solve_two_by_two(double a, double b, double c, double d, double e, double f) {
  TwoByTwoSolution s;
  const double det = b * f - e * c;
  if (det == 0 || !std::isfinite(det)) return s;
  s.x = (b * d - e * a) / det;
  s.y = (a * f - d * c) / det;
  s.ok = std::isfinite(s.x) && std::isfinite(s.y);
  if (!s.ok) s.x = s.y = kNoValue;
  return s;
}

double great_circle_distance_deg(double a_deg, double b_deg) {
  double v = cosd(a_deg) * cosd(b_deg);
  if (v > 1.0) v = 1.0;
  if (v < -1.0) v = -1.0;
  return normalize(360, arccos(v) * kRadToDeg);
}

}  // namespace zora

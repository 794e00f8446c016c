// Angle routines of the astronomy code and the packed sexagesimal format. Angles are degrees
// unless a name says radians.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "base/no_value.h"

namespace zora {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;
// The degree-radian factors of the chart computation: pi / 180 to fifteen significant digits,
// and its reciprocal.
inline constexpr double kDegToRad = 0.0174532925199433;
inline constexpr double kRadToDeg = 1.0 / kDegToRad;
// The same factors to full double precision (they differ from the two above in the last bits).
// The position snapshots and the Swiss Ephemeris results are converted with these, the chart's
// own series with the ones above; each stays with its set so that stored values keep their bits.
inline constexpr double kDegToRadExact = kPi / 180.0;
inline constexpr double kRadToDegExact = 180.0 / kPi;

// ---- Packed sexagesimal (D.MMSS / H.MMSS): 12.3045 is 12 deg 30 min 45 s; the sign applies to
// the whole value. Both directions first round to a ten-thousandth.
double UnpackSexagesimal(double packed);  // packed -> decimal degrees or hours
double PackSexagesimal(double decimal);   // decimal -> packed (seconds may read 60 when carried)

// ---- Reduction.
// Three reductions to one turn live here; they agree on every finite value except right at a
// whole turn below zero, and each keeps the edge behaviour its callers were written against.
//
// normalize: the chart computation's. x reduced into [0, modulus) (used with 360 and 24). An
// exact negative multiple of the modulus gives the modulus itself (-360 -> 360); SignNumber
// absorbs that. A non-finite x gives kNoValue.
double Normalize(std::uint16_t modulus, double x);
inline double NormalizeDeg(double x) { return Normalize(360, x); }
inline double NormalizeHours(double x) { return Normalize(24, x); }

// Wrap360: the event engine's, strictly [0, 360): a negative x so close to a whole turn that
// adding 360 rounds to 360 gives 0. Within one turn either side of the circle inline (the
// aspect tests call it for every pair of a model's walk), beyond that out of line. A NaN or an
// infinity gives NaN.
double Wrap360Far(double x);
inline double Wrap360(double x) {
  if (x >= 0 && x < 360) return x;
  if (x < 0 && x >= -360) return x + 360 >= 360 ? 0 : x + 360;
  if (x >= 360 && x < 720) return x - 360;
  return Wrap360Far(x);
}

// Fmod360: fmod(x, 360) moved up by 360 when negative, the rulership tables' reduction. Lies in
// [0, 360]: 360 when a negative x lies within rounding of a whole turn (so that a longitude just
// below 0 still reads as the end of the last sign), -0 for an exact negative whole turn.
inline double Fmod360(double x) {
  const double r = std::fmod(x, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// Integer part rounded down (as a double), and x minus it (in [0, 1)).
double FloorInt(double x);
double Fraction(double x);

// ---- Trigonometry.
// Angle of the point (x, y) in radians, in [0, 2 pi); (0, 0) gives pi / 2.
double Atan2Full(double x, double y);
// The same in degrees, [0, 360).
double Atan2Deg(double x, double y);
double Sind(double deg);
double Cosd(double deg);
double Tand(double deg);

// Raised by arcsin and arccos for a value outside [-1, 1] (or not a number). Callers that can
// meet one catch it and store kNoValue.
class ArithmeticError : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};
// Radians. arcsin(1) = pi/2, arcsin(-1) = -pi/2; arccos(0) = pi/2; arccos lies in [0, pi].
double Arcsin(double v);
double Arccos(double v);

// ---- Comparing angles.
// True when b lies at most 180 degrees ahead of a: Normalize(360, b - a) <= 180.
bool IsAhead(double a_deg, double b_deg);
// Normalize(360, x) folded into [0, 180].
double SeparationDeg(double x_deg);
// The separation of a - b, positive when a is ahead of b, negative otherwise; in [-180, 180].
// Built on normalize: exactly half a turn apart reads +180, a - b at a whole turn below zero -0.
double SignedDifferenceDeg(double a_deg, double b_deg);
// The event engine's signed difference, built on Wrap360: a - b reduced to -180 < d <= 180.
double SignedDiff(double a_deg, double b_deg);

// Cyclic step through 1..count: direction 1 gives the next value (count is followed by 1),
// direction 255 the previous one (1 is preceded by count); any other direction returns value.
int CyclicStep(int value, int count, int direction);

// Zodiac sign 1..12 of a longitude: Trunc(lon / 30) + 1, with 360 counted as sign 1.
int SignNumber(double lon_deg);
// Sidereal sign of a tropical longitude given the ayanamsa in degrees:
// SignNumber(Normalize(360, lon - ayanamsa)). The (T, longitude) form, which looks up the
// ayanamsa at century time T, lives with the ayanamsa table.
int SiderealSignNumberForAyanamsa(double ayanamsa_deg, double lon_deg);

// ---- Interpolation.
// y0 + (y1 - y0)(x - x0)/(x1 - x0); y0 when x1 == x0.
double LinearInterpolation(double x, double x1, double x0, double y1, double y0);
// Normalize(360, e + SignedDifferenceDeg(d, e) * (a - c)/(b - c)): from angle e toward angle d by
// the fraction (a - c)/(b - c). When b == c the fraction is taken as 0 (result: e reduced).
double AngleInterpolation(double a, double b, double c, double d, double e);
// Normalize(360, e + SignedDifferenceDeg(a, c) * SignedDifferenceDeg(d, e) / SignedDifferenceDeg(b, c));
// e reduced when SignedDifferenceDeg(b, c) is 0.
double AngleInterpolationByAngles(double a, double b, double c, double d, double e);
// e + SignedDifferenceDeg(a, c) * (d - e) / SignedDifferenceDeg(b, c); e when the division fails.
double ValueInterpolationByAngles(double a, double b, double c, double d, double e);

// Solves f x + e y = d, c x + b y = a: x = (b d - e a)/(b f - e c), y = (a f - d c)/(b f - e c).
// ok is false (x, y = kNoValue) when the determinant b f - e c is 0.
struct TwoByTwoSolution {
  bool ok = false;
  double x = kNoValue;
  double y = kNoValue;
};
TwoByTwoSolution SolveTwoByTwo(double a, double b, double c, double d, double e, double f);

// Great-circle distance of a point offset by a and b degrees along two perpendicular great
// circles: arccos(cos a * cos b) in degrees, reduced to [0, 360).
double GreatCircleDistanceDeg(double a_deg, double b_deg);

}  // namespace zora

#include "events/aspects.h"

#include <bit>
#include <cmath>

#include <numbers>
#include "base/number_helpers.h"

#include "events/event_settings.h"

namespace zora {

const TAspectType AspectTable[25] = {
    {"", 0},
    {"  0°", 0},
    {" 60°", 60},
    {" 90°", 90},
    {"120°", 120},
    {"180°", 180},
    {" 30°", 30},
    {"150°", 150},
    {" 45°", 45},
    {"135°", 135},
    {" 72°", 72},
    {" 36°", 36},
    {"144°", 144},
    {"108°", 108},
    {" 51°", 360.0 / 7.0},
    {" 40°", 40},
    {" 80°", 80},
    {" 20°", 20},
    {"100°", 100},
    {"Antis", kAngleAntiscion},
    {"ContrAntis", kAngleContraAntiscion},
    {" 18°", 18},
    {"Parallel", kAngleParallel},
    {"ContrParal", kAngleContraParallel},
    {"22.5°", 22.5},
};

bool AspectWithin(double a, double b, double orb, double angle) {
  if (IsMissing(a) || IsMissing(b) || std::isnan(orb)) return false;
  if (angle < 500) return WithinFixedAngle(a, b, orb, angle);
  if (angle == kAngleAntiscion) return WithinFixedAngle(a, Wrap360(180.0 - b), orb, 0);
  if (angle == kAngleContraAntiscion) return WithinFixedAngle(a, Wrap360(-b), orb, 0);
  if (angle == kAngleParallel) return std::fabs(b - a) < kParallelOrb;
  if (angle == kAngleContraParallel) return std::fabs(a + b) < kParallelOrb;
  return false;
}

int FindAspect(AspectTypeMask types, double a, double b, double orb) {
  // Types 1..24 of the set in ascending order, less the parallels.
  constexpr AspectTypeMask kSearched = ((AspectTypeMask{1} << (kAspectTypeCount + 1)) - 2) &
                                       ~(AspectBit(22) | AspectBit(23));
  for (AspectTypeMask m = types & kSearched; m; m &= m - 1) {
    const int t = std::countr_zero(m);
    if (AspectWithin(a, b, orb, AspectTable[t].Angle)) return t;
  }
  return 0;
}

bool AnyAspect(AspectTypeMask types, double a, double b, double orb) {
  for (int t = 1; t <= kAspectTypeCount; ++t) {
    if (!(types & AspectBit(t))) continue;
    double angle = AspectTable[t].Angle;
    bool mirror = angle == kAngleAntiscion || angle == kAngleContraAntiscion;
    if (AspectWithin(a, b, mirror ? 1.0 : orb, angle)) return true;
  }
  return false;
}

double AspectPoint(int type, double a, double c) {
  switch (type) {
    case 1: return Wrap360(a);
    case 5: return Wrap360(a + 180.0);
    case 19: return Wrap360(180.0 - a);
    case 20: return Wrap360(-a);
    default: break;
  }
  double angle = type >= 1 && type <= 24 ? AspectTable[type].Angle : 0.0;
  double plus = Wrap360(a + angle), minus = Wrap360(a - angle);
  double d_plus = std::fabs(SignedDiff(plus, c));
  double d_minus = std::fabs(SignedDiff(minus, c));
  return d_plus < d_minus ? plus : minus;
}

double SignedOrb(int type, double a, double b) {
  if (type == 22) return b - a;
  if (type == 23) return a + b;
  return SignedDiff(AspectPoint(type, a, b), b);
}

double AngleOrb(double angle, double a, double b) {
  double p;
  if (angle == 0) {
    p = Wrap360(a);
  } else if (angle == 180) {
    p = Wrap360(a + 180.0);
  } else {
    double plus = Wrap360(a + angle), minus = Wrap360(a - angle);
    p = std::fabs(SignedDiff(plus, b)) < std::fabs(SignedDiff(minus, b)) ? plus : minus;
  }
  return SignedDiff(p, b);
}

double WeightCurve(int kind, double orb, double s, double shift, double max_orb) {
  double x = IsMissing(shift) ? std::fabs(orb) : std::fabs(orb - shift);
  if (std::isnan(x)) return 0.0;
  if (x > max_orb && kind != 4) return 0.0;
  double r;
  if (max_orb > 0) {
    r = x / max_orb;
  } else {
    if (x != 0) return 0.0;  // no orb to grade against
    r = 0.0;
  }
  double h = s * r;
  double value;
  switch (kind) {
    case 0: value = 1.0 - r; break;
    case 1: value = (std::cos(std::numbers::pi * r) + 1.0) / 2.0; break;
    case 2: {
      value = std::exp(-h * h);
      if (kCurveNormalised) {
        double floor = std::exp(-s * s);
        value = floor < 1.0 ? (value - floor) / (1.0 - floor) : 0.0;
      }
      break;
    }
    case 3: {
      double c = std::cos(std::numbers::pi * r);
      value = ((c > 0 ? 1 : c < 0 ? -1 : 0) * std::sqrt(std::fabs(c)) + 1.0) / 2.0;
      break;
    }
    case 4: value = std::exp(-h * h) * (1.0 - h * h); break;
    case 5: value = 1.0; break;
    default: value = 0.0; break;
  }
  return std::isfinite(value) ? value : 0.0;
}

bool CrossingIsReal(int type, double a2, double b2, double a1, double b1) {
  if (type == 1 || type == 5) return true;
  double d2 = SignedDiff(a2, b2), d1 = SignedDiff(a1, b1);
  return d2 == 0 || d1 == 0 || (d2 > 0) == (d1 > 0);
}

}  // namespace zora

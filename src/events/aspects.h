#pragma once
// The aspect table and the aspect tests shared by the event kinds: whether
// two positions form an aspect within an orb, the exact aspect point, the
// signed orb and the weighting curve of an orb.

#include <cmath>
#include <cstdint>

#include "astro/angles.h"  // Wrap360, SignedDiff

namespace zora {

struct TAspectType {
  const char* Label;
  double Angle;  // degrees; 1000 and above mark relations that are not angles
};

// Aspect types 1..24; index 0 is unused.
extern const TAspectType AspectTable[25];

// Angle markers of the relations that are not a fixed angle.
inline constexpr double kAngleAntiscion = 1000;        // mirror about 0 Cancer
inline constexpr double kAngleContraAntiscion = 2000;  // mirror about 0 Aries
inline constexpr double kAngleParallel = 3000;         // equal declinations
inline constexpr double kAngleContraParallel = 4000;   // opposite declinations

// Bit t set for aspect type t (1..31) in a set of aspect types.
using AspectTypeMask = std::uint32_t;
constexpr AspectTypeMask AspectBit(int type) {
  return type >= 0 && type < 32 ? AspectTypeMask{1} << type : 0;
}

// AspectWithin for a fixed angle (below 500) without its checks: a and b
// finite, the orb not NaN.
inline bool WithinFixedAngle(double a, double b, double orb, double angle) {
  const double d = Wrap360(b - a);
  // Both distances are non-negative and never NaN here, so the plain
  // minimum is fmin's.
  const double x = std::fabs(d - angle), y = std::fabs(angle + d - 360.0);
  return (y < x ? y : x) < orb;
}

// True when b stands within the orb (strictly) of the aspect angle from a.
// Either position 1e10 gives false.
bool AspectWithin(double a, double b, double orb, double angle);

// The first type 1..24 in the set, other than the parallels 22 and 23, for
// which AspectWithin holds; 0 when none does.
int FindAspect(AspectTypeMask types, double a, double b, double orb);

// True when any type of the set (parallels included) holds; the antiscion
// types are tested with an orb of 1 degree whatever orb is given.
bool AnyAspect(AspectTypeMask types, double a, double b, double orb);

// The exact point of the aspect type around a that lies nearest to c, in
// [0, 360).
double AspectPoint(int type, double a, double c);

// Distance of b from the aspect point of a, positive while the point still
// lies ahead of b, negative once b has passed it. For the parallels: b - a
// (type 22) and a + b (type 23).
double SignedOrb(int type, double a, double b);

// SignedOrb for an arbitrary angle.
double AngleOrb(double angle, double a, double b);

// Weight 0..1 of an orb: x = |orb - shift| (|orb| when shift is 1e10), 0 past
// max_orb (except kind 4), else a curve of r = x / max_orb: 0 straight line,
// 1 raised cosine, 2 Gaussian (rescaled to 0 at the orb when normalised),
// 3 square-root cosine, 4 Mexican hat without cut-off, 5 constant 1.
double WeightCurve(int kind, double orb, double s, double shift, double max_orb);

// False when a sign change of the orb between two moments comes from the two
// bodies passing each other rather than from the aspect (types 1 and 5 are
// always real).
bool CrossingIsReal(int type, double a2, double b2, double a1, double b1);

}  // namespace zora

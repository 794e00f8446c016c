// Motion and phase events (kinds 1, 5, 6, 7, 8, 9, 30, 31, 32, 42 and 50).

#include "events/motion_events.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/chart_points.h"
#include "astro/coordinates.h"
#include "astro/lunations.h"
#include "astro/time_scales.h"
#include "events/aspects.h"
#include "events/event_settings.h"
#include "events/rulerships.h"

namespace zora {

namespace {

// Slow and fast limits of the speed classes, degrees per day, bodies 0..14.
constexpr double kSpeedLimits[15][2] = {
    {0.98333333, 1.0},         // Sun
    {12.0, 13.5},              // Moon
    {0.08333333, 1.5},         // Mercury
    {0.08333333, 0.66666667},  // Venus
    {0.06666667, 0.5},         // Mars
    {0.03333333, 0.11666667},  // Jupiter
    {0.025, 0.05},             // Saturn
    {0.00555556, 0.03333333},  // Uranus
    {0.00555556, 0.025},       // Neptune
    {0.00555556, 0.01666667},  // Pluto
    {0.01666667, 0.05},        // Chiron
    {0.06666667, 0.2},         // Ceres
    {0.06666667, 0.2},         // Juno
    {0.06666667, 0.2},         // Pallas
    {0.06666667, 0.2},         // Vesta
};

// Perihelion and ascending node of planets 2..9: degrees at 1950 and degrees per century.
struct OrbitElements {
  double perihelion, perihelion_rate, node, node_rate;
};
constexpr OrbitElements kOrbits[8] = {
    {76.67, 0.15976944, 47.74, -0.12559167},    // Mercury
    {130.86, 0.00818056, 76.23, -0.27821944},   // Venus
    {335.13, 0.44298611, 49.16, -0.29502778},   // Mars
    {13.3, -0.00804167, 99.78, 0.00183611},     // Jupiter
    {91.53, 0.02619167, 113.48, 0.00172222},    // Saturn
    {172.06, -0.09923056, 73.7, 0.03683889},    // Uranus
    {38.31, -10.38154722, 131.23, 0.00255944},  // Neptune
    {222.91, -1.04696389, 109.63, 0.00058889},  // Pluto
};

// Mean distances in AU: the semi-major axes of the Earth's orbit (index 0, standing for the Sun's
// distance) and of the planets 2..9; index 1 the Moon's mean distance from the Earth (384 400 km).
constexpr double kMeanDistance[10] = {1.00000261, 0.00256955, 0.38709927,  0.72333566,  1.52371034,
                                      5.20288700, 9.53667594, 19.18916464, 30.06992276, 39.48211675};

constexpr double kAstronomicalUnitKm = 149598000.0;
constexpr double kSolarRadiusKm = 696000.0;

// a - b reduced to [-180, 180].
inline double Diff180(double a, double b) { return std::remainder(a - b, 360.0); }

inline bool UsableStep(double days) { return days > 0 && std::isfinite(days); }

double StepOf(const EventCall& call, bool snapshots) {
  return snapshots ? call.step_days : call.chart_step_days;
}

// Reads a quantity at the moments 0..n-1 (previous, current, next, after-next); false when one
// is missing.
bool ReadMoments(const EventCall& call, BodySource src, int body, int quantity, int n, double* v) {
  for (int m = 0; m < n; ++m) {
    v[m] = ReadQuantity(call, src, body, quantity, m);
    if (IsMissing(v[m])) return false;
  }
  return true;
}

inline double FiniteOr(double t, double fallback) { return std::isfinite(t) ? t : fallback; }

// ---- The range rule in its linear form (a quantity that is not an angle).

// True when x lies between a and b, both included.
inline bool Between(double x, double a, double b) { return a <= b ? a <= x && x <= b : b <= x && x <= a; }

// State: when the range is wider than the movement from the previous to the current value, the
// current value lies in it; otherwise the value swept over it (the low limit passed between the
// previous and the current value, the high limit then or up to the next value).
bool InLinearRange(double prev, double cur, double next, double low, double high) {
  if (high - low > std::fabs(cur - prev)) return low <= cur && cur <= high;
  return Between(low, prev, cur) && (Between(high, cur, next) || Between(high, prev, cur));
}

// Crossing: the limit lies on the way from the current value (included) to the next (excluded),
// so that a limit met exactly at a sample is counted once (as the degree range kind does).
bool CrossesLinear(double cur, double next, double limit) {
  return (cur <= limit && limit < next) || (next < limit && limit <= cur);
}

// Speeds range test shared by kinds 5 and 6: speeds[0..2] are the signed speeds of the
// intervals previous -> current, current -> next and next -> after-next; their absolute values
// stand for the quantity at the previous, current and next moment.
bool SpeedInRange(const double speeds[3], double low, double high, const EventCall& call, bool snapshots,
                  EventResult& r) {
  const double u0 = std::fabs(speeds[0]), u1 = std::fabs(speeds[1]), u2 = std::fabs(speeds[2]);
  if (low != high) {
    const double lo = std::fmin(low, high), hi = std::fmax(low, high);
    return InLinearRange(u0, u1, u2, lo, hi);
  }
  if (!CrossesLinear(u1, u2, low)) return false;
  if (call.want_time)
    r.out.EventTime = ZeroCrossingTime(u1 - low, u2 - low, CurrentTime(call, snapshots),
                                       NextTime(call, snapshots));
  return true;
}

// The quantity codes the speed kinds accept: longitude, right ascension, heliocentric
// longitude, synodic phase and mundane position (all angles).
bool SpeedQuantity(int q) {
  switch (QuantityOf(q)) {
    case Quantity::Longitude:
    case Quantity::RightAscension:
    case Quantity::HelioLongitude:
    case Quantity::SynodicPhase:
    case Quantity::MundanePosition: return true;
    default: return false;
  }
}

// Heliocentric values (longitude, latitude, radius) and geocentric distance of body 0..14 from
// one source at one moment. For body 0 the heliocentric values are the Earth's.
struct BodyValues {
  double helio_lon = kNoValue, helio_lat = kNoValue, radius = kNoValue, dist = kNoValue;
};

double Entry15(const double (&a)[15], int body) {
  return body >= 0 && body < 15 && !IsMissing(a[body]) ? a[body] : kNoValue;
}

BodyValues ValuesOf(const EventCall& call, bool snapshots, int body, int moment) {
  BodyValues v;
  if (body < 0 || body >= 15) return v;
  if (snapshots) {
    const TPositionSnapshot& s = *call.snaps[moment];
    v.helio_lon = SnapFloatOf(s.SnapHelioLon, body);
    v.helio_lat = SnapFloatOf(s.SnapHelioLat, body);
    v.radius = SnapFloatOf(s.SnapRadius, body);
    v.dist = SnapFloatOf(s.SnapDist, body);
  } else {
    const EventChart& c = *call.charts[moment];
    v.helio_lon = IsMissing(c.HelioLon[body]) ? kNoValue : c.HelioLon[body];
    v.helio_lat = Entry15(c.HelioLat, body);
    v.radius = Entry15(c.Radius, body);
    v.dist = Entry15(c.Dist, body);
  }
  for (double* x : {&v.helio_lon, &v.helio_lat, &v.radius, &v.dist})
    if (IsMissing(*x)) *x = kNoValue;
  return v;
}

}  // namespace

int SpeedClass(int body, double abs_speed) {
  if (body < 0 || body >= 15) return 2;
  if (abs_speed < kSpeedLimits[body][0]) return 0;
  if (abs_speed < kSpeedLimits[body][1]) return 1;
  return 2;
}

double OrbitPointLon(int body, int point, double century_time) {
  if (body < 2 || body > 9 || point < 0 || point > 3 || IsMissing(century_time)) return kNoValue;
  const OrbitElements& e = kOrbits[body - 2];
  const double t = century_time - 0.5;  // centuries from 1950
  const double base = point < 2 ? e.perihelion + e.perihelion_rate * t : e.node + e.node_rate * t;
  return Wrap360(point % 2 == 1 ? base + 180.0 : base);
}

double ParallaxInUnits(double difference_deg, int unit) {
  const double minutes = difference_deg * 60.0;
  return unit == 1 ? minutes * 60.0 : minutes;
}

// ---- Kind 1: motion state, stations and speed extremes.
//
// The positions y0..y3 at the four moments are unwrapped from y0 (y0 + the signed motions)
// before a station or inflection time is fitted, so that a station near 0 degrees Aries gets
// the same time as anywhere else. When both a station and a speed extreme are found, EventTime
// is the station's.
bool EvaluateMotionState(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TMotionStateParams& k = p.MotionState;
  if (k.Quantity > 1) return false;
  const BodySource src = LoneSource(k.FromTransit);
  const double step = StepOf(call, src.from_snapshot);
  if (!UsableStep(step)) return false;
  double a[4];
  const int n = p.Mode == 0 ? 3 : 4;
  if (!ReadMoments(call, src, k.Body, k.Quantity, n, a)) return false;
  const double d1 = Diff180(a[1], a[0]), d2 = Diff180(a[2], a[1]);
  TMotionStateParams& out = r.out.MotionState;

  if (p.Mode == 0) {
    const double v = d1 / step;
    const double accel = (d2 / step - v) / step;
    out.DirectionMask = static_cast<std::uint8_t>((1u << (v > 0 ? 0 : 1)) & k.DirectionMask);
    out.SpeedClassMask = static_cast<std::uint8_t>((1u << SpeedClass(k.Body, std::fabs(v))) &
                                                   k.SpeedClassMask);
    out.AccelMask = static_cast<std::uint8_t>((1u << (accel > 0 ? 0 : 1)) & k.AccelMask);
    const bool hit = (k.DirectionMask == 0 || out.DirectionMask != 0) &&
                     (k.SpeedClassMask == 0 || out.SpeedClassMask != 0) &&
                     (k.AccelMask == 0 || out.AccelMask != 0);
    if (!hit) return false;
    r.strength = v;
    r.measure = accel;
    return true;
  }

  const double d3 = Diff180(a[3], a[2]);
  const double tc = CurrentTime(call, src.from_snapshot);
  const double span = step * kOneDay;  // Tc - Tp
  const double tp = tc - span;
  const double y0 = a[0], y1 = y0 + d1, y2 = y1 + d2, y3 = y2 + d3;
  out.DirectionMask = 0;
  out.AccelMask = 0;
  bool timed = false;
  if (d1 * d2 < 0) {
    out.DirectionMask = static_cast<std::uint8_t>((1u << (d2 > 0 ? 0 : 1)) & k.DirectionMask);
    if (call.want_time && out.DirectionMask != 0) {
      const double vertex = (-1.5 * y0 + 2 * y1 - 0.5 * y2) / (2 * (0.5 * y0 + 0.5 * y2 - y1));
      r.out.EventTime = FiniteOr(tp - span * vertex, tp);
      timed = true;
    }
  }
  const double c1 = d2 - d1, c2 = d3 - d2;
  if (c1 * c2 < 0 && d3 != 0) {
    out.AccelMask = static_cast<std::uint8_t>((1u << (c1 > 0 ? 1 : 0)) & k.AccelMask);
    if (call.want_time && out.AccelMask != 0 && !timed) {
      const double inflection = (y0 - 2.5 * y1 + 2 * y2 - 0.5 * y3) /
                                (3 * (-y0 / 6 + y1 / 2 - y2 / 2 + y3 / 6));
      r.out.EventTime = FiniteOr(tp - inflection * span, tp);
    }
  }
  const bool hit = (k.DirectionMask != 0 && out.DirectionMask != 0) ||
                   (k.AccelMask != 0 && out.AccelMask != 0);
  return hit;
}

// ---- Kind 5: the speed of a body within a range.
//
// The speeds of the three intervals stand for the speed at the previous, current and next
// moment; the "current speed" of the direction filter is the speed from the current to the next
// moment, the one the range is tested with. The sign of the speed is that of the motion (a
// retrograde body has a negative speed); the range applies to its absolute value.
bool EvaluateSpeedRange(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TSpeedRangeParams& k = p.SpeedRange;
  if (!SpeedQuantity(k.Quantity)) return false;
  const BodySource src = LoneSource(k.FromTransit);
  const double step = StepOf(call, src.from_snapshot);
  if (!UsableStep(step)) return false;
  double a[4];
  if (!ReadMoments(call, src, k.Body, k.Quantity, 4, a)) return false;
  double speeds[3];
  for (int i = 0; i < 3; ++i) speeds[i] = Diff180(a[i + 1], a[i]) / step;
  if (k.Direction == 0 && !(speeds[1] < 0)) return false;
  if (k.Direction == 1 && !(speeds[1] >= 0)) return false;
  return SpeedInRange(speeds, k.Low, k.High, call, src.from_snapshot, r);
}

// ---- Kind 6: the speed at which two bodies separate, within a range.
bool EvaluateRelativeSpeed(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TRelativeSpeedParams& k = p.RelativeSpeed;
  if (!SpeedQuantity(k.Quantity)) return false;
  const BodySource src = LoneSource(k.FromTransit);
  const double step = StepOf(call, src.from_snapshot);
  if (!UsableStep(step)) return false;
  double a[4], b[4];
  if (!ReadMoments(call, src, k.BodyA, k.Quantity, 4, a) ||
      !ReadMoments(call, src, k.BodyB, k.Quantity, 4, b))
    return false;
  double speeds[3];
  for (int i = 0; i < 3; ++i) speeds[i] = (Diff180(b[i + 1], b[i]) - Diff180(a[i + 1], a[i])) / step;
  if (k.Direction == 0 || k.Direction == 1) {
    // The separation A - B (0..360) grows when it moves forward from the current to the next
    // moment (measured the short way, so that passing 0 is not a jump).
    const bool grows = Diff180(Wrap360(a[2] - b[2]), Wrap360(a[1] - b[1])) > 0;
    if (grows != (k.Direction == 0)) return false;
  }
  return SpeedInRange(speeds, k.Low, k.High, call, src.from_snapshot, r);
}

// ---- Kind 7: the synodic phase of the Moon or a planet in an octant and a third of it.
bool EvaluatePhaseOctant(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TPhaseOctantParams& k = p.PhaseOctant;
  const int body = k.Body;
  if (body < 1 || body > 9) return false;
  const bool snap = k.FromTransit == 1;
  double lon[10], helio_lon[10], helio_lat[10], radius[10];
  for (int i = 0; i < 10; ++i) lon[i] = helio_lon[i] = helio_lat[i] = radius[i] = kNoValue;
  const BodySource src = LoneSource(k.FromTransit);
  lon[0] = ReadQuantity(call, src, 0, Quantity::Longitude, kCur);
  lon[1] = ReadQuantity(call, src, 1, Quantity::Longitude, kCur);
  for (int b : {0, body}) {
    const BodyValues v = ValuesOf(call, snap, b, kCur);
    helio_lon[b] = v.helio_lon;
    helio_lat[b] = v.helio_lat;
    radius[b] = v.radius;
  }
  const double angle = SynodicPhase(body, lon, helio_lon, helio_lat, radius);
  const int octant = PhaseSectorOf(angle);
  if (octant < 0) return false;
  const int third = static_cast<int>(angle / 15.0) % 3 + 1;
  if (octant != k.Octant || !k.Thirds.contains(third)) return false;
  r.strength = 1.0;
  return true;
}

// ---- Kind 8: the difference or midpoint of two bodies' quantities against a target.
//
// Angular quantities (0, 1, 2, 7, 8, 13 and the angle at a body, 9) give the difference
// B - A in 0..360 or the midpoint on the shorter arc between them, and the deviation from the
// target is a signed angle; the linear quantities 4, 5 and 6 give the plain difference or mean.
// Other quantity codes and operations other than -1 and 1 are false.
bool EvaluateDiffMidpoint(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TDiffMidpointParams& k = p.DiffMidpoint;
  const int q = k.Quantity;
  bool linear;
  switch (QuantityOf(q)) {
    case Quantity::Latitude:
    case Quantity::Declination:
    case Quantity::HelioLatitude: linear = true; break;
    case Quantity::Longitude:
    case Quantity::RightAscension:
    case Quantity::HelioLongitude:
    case Quantity::SynodicPhase:
    case Quantity::MundanePosition:
    case Quantity::EqualDeclinationLongitude:
    case Quantity::AngleAtBody: linear = false; break;
    default: return false;
  }
  double value;
  if (QuantityOf(q) == Quantity::AngleAtBody) {
    const BodyValues va = ValuesOf(call, k.FromTransitA == 1, k.BodyA, kCur);
    const BodyValues vb = ValuesOf(call, k.FromTransitB == 1, k.BodyB, kCur);
    value = AngleAtBody(k.BodyA, {va.helio_lon, va.helio_lat, va.radius}, k.BodyB,
                        {vb.helio_lon, vb.helio_lat, vb.radius});
    if (IsMissing(value)) return false;
  } else {
    if (k.Operation != -1 && k.Operation != 1) return false;
    const double a = ReadQuantity(call, LoneSource(k.FromTransitA), k.BodyA, q, kCur);
    const double b = ReadQuantity(call, LoneSource(k.FromTransitB), k.BodyB, q, kCur);
    if (IsMissing(a) || IsMissing(b)) return false;
    if (k.Operation == -1) value = linear ? b - a : Wrap360(b - a);
    else value = linear ? (a + b) / 2 : Midpoint(a, b);
  }
  const double deviation = linear ? k.Target - value : Diff180(k.Target, value);
  if (!(std::fabs(deviation) <= k.Orb)) return false;
  r.measure = deviation;
  r.strength = WeightCurve(kCurveKind, deviation, kCurveShape, 0, k.Orb);
  return true;
}

// ---- Kind 9: a planet's heliocentric longitude at its perihelion, aphelion or a node.
//
// On a hit Strength is 1.0 and Measure the signed distance of the planet from the point at the
// current moment (degrees, positive past the point).
bool EvaluateOrbitPoint(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TOrbitPointParams& k = p.OrbitPoint;
  const BodySource src = LoneSource(k.FromTransit);
  const double tc = CurrentTime(call, src.from_snapshot);
  const double point = OrbitPointLon(k.Body, k.Point, tc);
  if (IsMissing(point)) return false;
  const double cur = ReadQuantity(call, src, k.Body, Quantity::HelioLongitude, kCur);
  if (IsMissing(cur)) return false;
  const double off = Diff180(cur, point);
  if (k.Orb != 0) {
    if (!(std::fabs(off) < k.Orb)) return false;
  } else {
    const double next = ReadQuantity(call, src, k.Body, Quantity::HelioLongitude, kNext);
    if (IsMissing(next)) return false;
    // The point lies on the way from the current (included) to the next longitude (excluded).
    const double moved = Diff180(next, cur), to_point = Diff180(point, cur);
    const bool passed = moved > 0 ? to_point >= 0 && to_point < moved
                                  : moved < 0 && to_point <= 0 && to_point > moved;
    if (!passed) return false;
    if (call.want_time) {
      const double tn = NextTime(call, src.from_snapshot);
      r.out.EventTime = FiniteOr(tc + to_point / moved * (tn - tc), tc);
    }
  }
  r.strength = 1.0;
  r.measure = off;
  return true;
}

// ---- Kind 30: physical quantities.
//
// Parameters: SubKind, Source (1 snapshots, otherwise charts), Value3, Value4, Byte5, BodyA,
// BodyB, Byte8, Value9. The quantity goes to Strength and the event holds whenever it has a
// value; an undefined sub-kind is false. Speeds are over the step from the current to the next
// moment. "The centre of mass" is that of the Sun, the Earth and the planets Mercury..Pluto
// (masses in solar masses) as seen from the Sun's centre. Body 0 stands for the Earth wherever a
// heliocentric value is meant.
//
//  0  always true, 1.0.
//  1  heliocentric longitude of the centre of mass, degrees 0..360.
//  2  distance of the centre of mass from the Sun's centre, in solar radii (above 1: outside the
//     Sun).
//  3  speed of the centre of mass in longitude, degrees per day.
//  4  sine wave sin(360 (T - T0) / Value3 + Value4) with the period Value3 in days and the phase
//     Value4 in degrees; T is the current moment of the source, T0 the chart's moment when Byte5
//     is 1 and 0 (the century epoch) otherwise. A period that is not positive gives no value.
//  5  the cosine of the same wave.
//  6  mean distance² / distance² - 1 of BodyA's heliocentric distance (the Sun: the Earth's)
//     against the semi-major axis of its orbit: 0 at the mean distance, above 0 nearer the Sun.
//  7  the same for BodyA's geocentric distance: the Sun against 1 AU, the Moon against its mean
//     distance of 384 400 km, a planet against the larger of its own and the Earth's semi-major
//     axis (about its mean distance from the Earth).
//  8  height in km of the tide that BodyA (0 the Earth, 2..9 a planet) raises on the Sun:
//     1.5 m (R / r)³ R with the mass m in solar masses, the solar radius R = 696 000 km and the
//     distance r in km (astronomical unit 149 598 000 km).
//  9  height in km of the combined tide of the Earth and the planets 2..9: the length of the sum
//     of their tide heights as vectors at twice their heliocentric longitudes (a tide has two
//     opposite bulges).
// 10  heliocentric distance of BodyA in AU (the Sun: the Earth's).
// 11  geocentric distance of BodyA in AU.
// 18  speed of the centre of mass away from the Sun, solar radii per day.
// 19  angle of the centre of mass ahead of BodyA's heliocentric longitude, -180..180 degrees.
namespace {

CentreOfMass CentreAt(const EventCall& call, bool snap, int moment) {
  double lon[10], radius[10];
  for (int b = 0; b < 10; ++b) {
    const BodyValues v = ValuesOf(call, snap, b, moment);
    lon[b] = v.helio_lon;
    radius[b] = v.radius;
  }
  return CentreOfMassOf(lon[0], radius[0], lon, radius);
}

double TideHeightKm(int body, double radius_au) {
  const double mass = PlanetMass(body == 0 ? 1 : body);
  if (IsMissing(radius_au) || !(radius_au > 0) || mass == 0) return kNoValue;
  const double ratio = kSolarRadiusKm / (radius_au * kAstronomicalUnitKm);
  return 1.5 * mass * ratio * ratio * ratio * kSolarRadiusKm;
}

double DistanceRatio(double mean, double dist) {
  if (IsMissing(dist) || !(dist > 0)) return kNoValue;
  return mean * mean / (dist * dist) - 1.0;
}

double PhysicalValue(const TPhysicalParams& k, const EventCall& call) {
  const bool snap = k.Source == 1;
  const int a = k.BodyA;
  switch (k.SubKind) {
    case 0: return 1.0;
    case 1:
    case 2:
    case 3:
    case 18:
    case 19: {
      const CentreOfMass c = CentreAt(call, snap, kCur);
      if (IsMissing(c.x)) return kNoValue;
      const double lon = Atan2Deg(c.x, c.y);
      const double dist = std::hypot(c.x, c.y) * kAstronomicalUnitKm / kSolarRadiusKm;
      if (k.SubKind == 1) return lon;
      if (k.SubKind == 2) return dist;
      if (k.SubKind == 19) {
        const double body = ValuesOf(call, snap, a, kCur).helio_lon;
        return IsMissing(body) ? kNoValue : Diff180(lon, body);
      }
      const double step = StepOf(call, snap);
      if (!UsableStep(step)) return kNoValue;
      const CentreOfMass n = CentreAt(call, snap, kNext);
      if (IsMissing(n.x)) return kNoValue;
      if (k.SubKind == 3) return Diff180(Atan2Deg(n.x, n.y), lon) / step;
      return (std::hypot(n.x, n.y) * kAstronomicalUnitKm / kSolarRadiusKm - dist) / step;
    }
    case 4:
    case 5: {
      if (!(k.Value3 > 0) || IsMissing(k.Value4)) return kNoValue;
      double t = CurrentTime(call, snap);
      if (k.Byte5 == 1) t -= call.chart_time;
      if (IsMissing(t)) return kNoValue;
      const double angle = 360.0 * std::fmod(t / (k.Value3 * kOneDay), 1.0) + k.Value4;
      return k.SubKind == 4 ? Sind(angle) : Cosd(angle);
    }
    case 6:
      if (a == 1 || a > 9) return kNoValue;
      return DistanceRatio(kMeanDistance[a], ValuesOf(call, snap, a, kCur).radius);
    case 7: {
      if (a > 9) return kNoValue;
      const double mean = a <= 1 ? kMeanDistance[a] : std::fmax(kMeanDistance[a], kMeanDistance[0]);
      return DistanceRatio(mean, ValuesOf(call, snap, a, kCur).dist);
    }
    case 8:
      if (a == 1 || a > 9) return kNoValue;
      return TideHeightKm(a, ValuesOf(call, snap, a, kCur).radius);
    case 9: {
      double x = 0, y = 0;
      for (int b = 0; b <= 9; ++b) {
        if (b == 1) continue;
        const BodyValues v = ValuesOf(call, snap, b, kCur);
        const double h = TideHeightKm(b, v.radius);
        if (IsMissing(h) || IsMissing(v.helio_lon)) return kNoValue;
        x += h * Cosd(2 * v.helio_lon);
        y += h * Sind(2 * v.helio_lon);
      }
      return std::hypot(x, y);
    }
    case 10: return ValuesOf(call, snap, a, kCur).radius;
    case 11: return ValuesOf(call, snap, a, kCur).dist;
    default: return kNoValue;
  }
}

}  // namespace

bool EvaluatePhysical(const TEventParams& p, const EventCall& call, EventResult& r) {
  const double v = PhysicalValue(p.Physical, call);
  if (IsMissing(v)) return false;
  r.strength = v;
  return true;
}

// ---- Kind 31: relations to the equator, the meridian and the horizon.
//
// Parameters: FromTransit (both bodies), BodyA, BodyB, Quantity (read by the availability check
// only), Byte5, SubKind, Byte7 (not read), Value8 the orb in degrees, Value9 a target the
// relation is measured from (0: the plain relation). Right ascension and declination come from
// the source (computed from longitude, latitude and obliquity for the snapshots); the sidereal
// time is that of the current chart's place at the moment of the source.
//
// Each sub-kind gives a signed angle x at each moment; the deviation is x - Value9:
//  0  parallel: declination of A - declination of B.
//  1  contra-parallel: declination of A + declination of B.
//  2  A on the celestial equator: the declination of A (with Value9, any declination).
//  3  A on the upper meridian: the hour angle of A (sidereal time - right ascension), -180..180.
//  4  A on the lower meridian: the hour angle of A - 180, -180..180.
//  5  A on the horizon: the altitude of A above the horizon of the place.
//  6  A rising: as 5, only while A is east of the meridian (hour angle below 0).
//  7  A setting: as 5, only while A is west of the meridian (hour angle above 0).
//  8  A and B on one hour circle: right ascension of A - right ascension of B, -180..180.
//  9  the altitude of A as a value: always true when it can be computed; Strength = altitude.
// State (Mode 0): true when |deviation| <= Value8; Strength = weighting curve of the deviation
// within that orb, Measure = the deviation. Crossing (Mode 1): the deviation changes sign from the
// current to the next moment (a jump through 180 does not count); Strength 1.0, EventTime
// interpolated. Other sub-kinds are false.
namespace {

struct Equatorial {
  double ra = kNoValue, decl = kNoValue;
};

Equatorial EquatorialOf(const EventCall& call, BodySource src, int body, int moment) {
  Equatorial e{ReadQuantity(call, src, body, Quantity::RightAscension, moment),
               ReadQuantity(call, src, body, Quantity::Declination, moment)};
  if (IsMissing(e.ra) || IsMissing(e.decl)) return {};
  return e;
}

double AltitudeDeg(double decl, double hour_angle, double lat) {
  const double s = Sind(decl) * Sind(lat) + Cosd(decl) * Cosd(lat) * Cosd(hour_angle);
  return std::asin(std::fmax(-1.0, std::fmin(1.0, s))) * kRadToDeg;
}

// The sub-kind's angle at one moment; 1e10 when it cannot be computed.
double DiurnalAngle(const TDiurnalParams& k, const EventCall& call, BodySource src, int moment, double time) {
  const Equatorial a = EquatorialOf(call, src, k.BodyA, moment);
  if (IsMissing(a.ra)) return kNoValue;
  switch (k.SubKind) {
    case 0:
    case 1:
    case 8: {
      const Equatorial b = EquatorialOf(call, src, k.BodyB, moment);
      if (IsMissing(b.ra)) return kNoValue;
      if (k.SubKind == 0) return a.decl - b.decl;
      if (k.SubKind == 1) return a.decl + b.decl;
      return Diff180(a.ra, b.ra);
    }
    case 2: return a.decl;
    default: break;
  }
  const TBirthBlock& place = call.charts[kCur]->Birth;
  const double lst = LocalSiderealTime(UnpackSexagesimal(place.Longitude), time);
  if (IsMissing(lst) || IsMissing(time)) return kNoValue;
  const double hour_angle = Diff180(15.0 * lst, a.ra);
  const double lat = UnpackSexagesimal(place.Latitude);
  switch (k.SubKind) {
    case 3: return hour_angle;
    case 4: return Diff180(hour_angle, 180.0);
    case 5:
    case 9: return AltitudeDeg(a.decl, hour_angle, lat);
    case 6: return hour_angle < 0 ? AltitudeDeg(a.decl, hour_angle, lat) : kNoValue;
    case 7: return hour_angle > 0 ? AltitudeDeg(a.decl, hour_angle, lat) : kNoValue;
    default: return kNoValue;
  }
}

}  // namespace

bool EvaluateDiurnal(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TDiurnalParams& k = p.Diurnal;
  if (k.SubKind > 9) return false;
  const BodySource src = LoneSource(k.FromTransit);
  const double tc = CurrentTime(call, src.from_snapshot);
  const double cur = DiurnalAngle(k, call, src, kCur, tc);
  if (IsMissing(cur)) return false;
  if (k.SubKind == 9) {
    r.strength = cur;
    return true;
  }
  const double dev = k.SubKind == 3 || k.SubKind == 4 || k.SubKind == 8 ? Diff180(cur, k.Value9)
                                                                        : cur - k.Value9;
  if (p.Mode == 0) {
    if (!(std::fabs(dev) <= k.Value8)) return false;
    r.strength = WeightCurve(kCurveKind, dev, kCurveShape, 0, k.Value8);
    r.measure = dev;
    return true;
  }
  const double step = StepOf(call, src.from_snapshot);
  if (!UsableStep(step)) return false;
  const double tn = NextTime(call, src.from_snapshot);
  const double next = DiurnalAngle(k, call, src, kNext, tn);
  if (IsMissing(next)) return false;
  const double dev_next = k.SubKind == 3 || k.SubKind == 4 || k.SubKind == 8 ? Diff180(next, k.Value9)
                                                                             : next - k.Value9;
  if (!(dev * dev_next < 0) || std::fabs(dev_next - dev) >= 180.0) return false;
  if (call.want_time) r.out.EventTime = ZeroCrossingTime(dev, dev_next, tc, tn);
  r.strength = 1.0;
  return true;
}

// ---- Kind 32: the next lunation or eclipse of a snapshot.
//
// A snapshot whose lunation or eclipse fields were not filled (time 1e10) never matches, in
// either mode. Selectors other than 0 (lunation) and 1 (eclipse) are false.
bool EvaluateLunation(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TLunationParams& k = p.Lunation;
  if (k.Selector > 1) return false;
  const bool eclipse = k.Selector == 1;
  const TPositionSnapshot& snap = *call.snaps[p.Mode == 0 ? kCur : kNext];
  const int code = eclipse ? snap.EclipseCode : snap.LunationCode;
  const double time = eclipse ? snap.EclipseTime : snap.LunationTime;
  if (code != (eclipse ? k.EclipseCode : k.LunationCode) || IsMissing(time)) return false;
  if (p.Mode != 0) {
    const double window = (eclipse ? 1.2 : 1.0) * call.step_days * kOneDay;
    if (!(time >= call.sample_time && time < call.sample_time + window)) return false;
    r.out.EventTime = time;
  }
  r.strength = 1.0;
  return true;
}

// ---- Kind 42: the harmonic phase angle of two bodies in a sector of a degree-ruler table.
//
// Quantity 0 longitude, 1 heliocentric longitude, 8 mundane position; other codes are false.
bool EvaluatePhaseSector(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TPhaseSectorParams& k = p.PhaseSector;
  if (k.SectorTable >= kDegreeSystemCount) return false;
  Quantity q;
  switch (k.Quantity) {  // the kind's own codes
    case 0: q = Quantity::Longitude; break;
    case 1: q = Quantity::HelioLongitude; break;
    case 8: q = Quantity::MundanePosition; break;
    default: return false;
  }
  const BodySource src = LoneSource(k.FromTransit);
  const double h = k.Harmonic;
  auto angle_at = [&](int moment) {
    const double a = ReadQuantity(call, src, k.BodyA, q, moment);
    if (IsMissing(a)) return kNoValue;
    if (k.BodyA == k.BodyB) return Wrap360(h * a);
    const double b = ReadQuantity(call, src, k.BodyB, q, moment);
    return IsMissing(b) ? kNoValue : Wrap360(h * a - h * b);
  };
  const double cur = angle_at(kCur);
  if (IsMissing(cur) || DegreeRuler(k.SectorTable, cur) != k.Sector) return false;
  if (p.Mode != 0) {
    const double prev = angle_at(kPrev);
    if (IsMissing(prev) || DegreeRuler(k.SectorTable, prev) == k.Sector) return false;
    if (call.want_time) {
      const double tc = CurrentTime(call, src.from_snapshot);
      const double tp = tc - StepOf(call, src.from_snapshot) * kOneDay;
      const double boundary = CrossedBoundary(k.SectorTable, prev, cur);
      const double moved = Diff180(cur, prev);
      r.out.EventTime = IsMissing(boundary) || moved == 0
                            ? tp
                            : FiniteOr(tp + Diff180(boundary, prev) / moved * (tc - tp), tp);
    }
  }
  r.strength = 1.0;
  r.measure = 1.0;
  return true;
}

// ---- Kind 50: the observer's parallax in longitude of a body of the current snapshot.
bool EvaluateParallax(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TParallaxParams& k = p.Parallax;
  if (k.Body < 0 || k.Body >= 15) return false;
  const TPositionSnapshot& snap = *call.snaps[kCur];
  const double lon = SnapLonOf(snap, k.Body);
  const double lat = SnapFloatOf(snap.SnapLat, k.Body);
  const double dist = SnapFloatOf(snap.SnapDist, k.Body);
  if (IsMissing(lon) || IsMissing(lat) || IsMissing(dist) || IsMissing(call.sample_time)) return false;
  const EclipticCoords topo = TopocentricCorrection(lon, lat, dist, call.sample_time, call.observer_lon,
                                                    call.observer_lat);
  if (IsMissing(topo.lon_deg)) return false;
  r.strength = ParallaxInUnits(Diff180(topo.lon_deg, lon), k.Unit);
  return true;
}

}  // namespace zora

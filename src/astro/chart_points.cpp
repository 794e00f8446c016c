/*
 * Derives chart points, phase angles and solar-system geometry from values the caller has already
 * computed, keeping no state between calls. A composite expression is read in two passes,
 * CompositeMembers to learn which points it needs and CompositeValue to sum them, so both must
 * step over quoted text in the same way. The geometric functions work in degrees and return the
 * no-value sentinel for a missing input or an impossible triangle, while EqualDeclinationLon falls
 * back to 0. Atan2Deg is called with the cosine (x) first and the sine (y) second.
 */
#include "astro/chart_points.h"

#include <charconv>
#include <cmath>
#include <string>

#include "astro/angles.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

// Century time of 2000-01-01 0 h, the origin of composite rates.
constexpr double kYear2000 = (2451544.5 - 2415020.0) / 36525.0;

// A packed-degree number written between two quote bytes; 0 when unreadable.
double QuotedDegrees(std::string_view text) {
  std::string s(text);
  // The copy supplies the terminating zero that stops the space loop on blank text. The plus sign
  // is stepped over by hand because std::from_chars does not accept one, and v keeps its 0 when
  // parsing fails.
  const char* first = s.c_str();
  while (*first == ' ') ++first;
  if (*first == '+') ++first;
  double v = 0;
  std::from_chars(first, s.c_str() + s.size(), v);
  return UnpackSexagesimal(v);
}

}  // namespace

std::bitset<40> CompositeMembers(std::string_view formula) {
  std::bitset<40> members;
  unsigned char quote = 0;
  for (char ch : formula) {
    const auto b = static_cast<unsigned char>(ch);
    // Quoted text must be skipped: a space inside it is byte 32 and would otherwise count as point
    // 32. A quote ends only at the byte that opened it, so an unclosed one swallows the rest.
    if (quote) {
      if (b == quote) quote = 0;
      continue;
    }
    if (b == kCompositeConstant || b == kCompositeRate) {
      quote = b;
    } else if (b < 40) {
      members.set(b);
    }
  }
  return members;
}

// Keeps a running sum with the latest sign, which stays in force until another sign byte. With
// values 10, 350 and 20 for points 0, 1 and 2, the default expression gives 10 + 350 - 20 = 340.
double CompositeValue(std::string_view formula, const double values[40], double century_time) {
  double sum = 0.0;
  double sign = 1.0;
  std::size_t i = 0;
  while (i < formula.size()) {
    const auto b = static_cast<unsigned char>(formula[i]);
    if (b == kCompositePlus) {
      sign = 1.0;
    } else if (b == kCompositeMinus) {
      sign = -1.0;
    } else if (b == kCompositeConstant || b == kCompositeRate) {
      const std::size_t close = formula.find(static_cast<char>(b), i + 1);
      const std::size_t end = close == std::string_view::npos ? formula.size() : close;
      const double v = QuotedDegrees(formula.substr(i + 1, end - i - 1));
      // An unclosed quote adds nothing, and i then lands past the end, which finishes the loop.
      // The rate's divisor is a tropical year in century time, so the elapsed time becomes a count
      // of years.
      if (close != std::string_view::npos) {
        if (b == kCompositeConstant) sum += sign * v;
        else sum += sign * v * (century_time - kYear2000) / (kTropicalYearDays * kOneDay);
      }
      i = end + 1;
      continue;
    } else if (b < 250) {
      // A point index; indices past the chart's 40 points have no value.
      if (b >= 40 || IsMissing(values[b])) return kNoValue;
      sum += sign * values[b];
    }
    ++i;
  }
  return NormalizeDeg(sum);
}

// A linear drift of 0.0384 degrees a month since 1900 plus a sine term in radians with a period of
// about 12 months. For 2000-01-01, m is about 0.033 and the result about 217.78. The result is not
// normalised.
double SlowCyclicPoint(int year, int month, int day) {
  const double m = day / 30.5 + (month - 1);
  return 180.0 + 0.0384 * (12.0 * (year - 1900) + m) - 8.64 +
         0.35 * std::sin(0.523 * (m + 3.23 - (year - 2009) / 65.0));
}

double VertexDeg(double ramc, double eps, double lat) {
  // The Ascendant of the colatitude at RAMC + 180: the ecliptic's meeting with
  // the prime vertical. At latitude 0 the formula's limit is an equinox.
  double lon = 0.0;
  if (lat != 0.0) lon = Atan2Deg(Cosd(eps) * Sind(ramc) - Sind(eps) * Cosd(lat) / Sind(lat), -Cosd(ramc));
  // West of the meridian the hour angle of the point lies strictly between 0 and 180.
  const double ra = Atan2Deg(Cosd(lon), Cosd(eps) * Sind(lon));
  const double hour_angle = NormalizeDeg(ramc - ra);
  // The two great circles meet at opposite points, so adding 180 gives the other meeting. At
  // latitude 0 lon starts at 0: RAMC 100 keeps 0, while RAMC 200 gives 180.
  if (!(hour_angle > 0.0 && hour_angle < 180.0)) lon += 180.0;
  return NormalizeDeg(lon);
}

double EqualDeclinationLon(double decl, double ra, double eps) {
  // A declination beyond the obliquity is reached nowhere on the ecliptic, so it is mirrored back:
  // with eps 23.44, 25 becomes 21.88.
  if (decl > eps) decl = 2 * eps - decl;
  if (decl < -eps) decl = -2 * eps - decl;
  const double s = Sind(decl) / Sind(eps);
  const double t = std::tan(eps * kDegToRad);
  double under = Cosd(decl) * Cosd(decl) - Sind(decl) * Sind(decl) / (t * t);
  // At a declination of exactly +-eps the term is zero but may round to a
  // tiny negative value; that is the solstice, not a failure.
  if (under < 0 && under > -1e-12) under = 0;
  if (!(under >= 0) || !std::isfinite(s)) return 0.0;
  // Two longitudes share a declination, and the root gives only the cosine's size; the right
  // ascension picks its sign. With eps 23.44 and declination 11.47, RA 32 leads to about 30 and RA
  // 148 to about 150.
  double c = std::sqrt(under);
  const double a = NormalizeDeg(ra);
  if (a > 90.0 && a < 270.0) c = -c;
  return NormalizeDeg(Atan2Deg(c, s));
}

double SynodicPhase(int body, const double lon[], const double helio_lon[], const double helio_lat[],
                    const double radius[]) {
  if (body == 1) {
    if (IsMissing(lon[1]) || IsMissing(lon[0])) return kNoValue;
    return NormalizeDeg(lon[1] - lon[0]);
  }
  if (body < 2 || body > 9) return kNoValue;
  if (IsMissing(helio_lon[body]) || IsMissing(radius[body]) || IsMissing(helio_lat[body]) ||
      IsMissing(helio_lon[0]) || IsMissing(radius[0]))
    return kNoValue;
  double l1 = helio_lon[body], r1 = std::cos(helio_lat[body] * kDegToRad) * radius[body];
  double l2 = helio_lon[0], r2 = radius[0];
  // Index 1 must be the body nearer the Sun. From body 4 on that is the Earth, hence the swap; the
  // angle at the outer body is then acute, so asin yields the right one.
  if (body >= 4) {
    std::swap(l1, l2);
    std::swap(r1, r2);
  }
  const double h = NormalizeDeg(l1 - l2);
  const double d = std::sqrt(r1 * r1 + r2 * r2 - 2 * r1 * r2 * Cosd(h));
  const double v = Sind(h) * r1 / d;
  if (!(d > 0) || !(v >= -1.0 && v <= 1.0)) return kNoValue;
  // For Venus 90 degrees ahead of the Earth with radii 0.72 and 1, asin gives about 35.75 and the
  // phase is 125.75.
  return NormalizeDeg(h + std::asin(v) * kRadToDeg);
}

int PhaseSectorOf(double phase_deg) {
  if (IsMissing(phase_deg)) return -1;
  const int s = int(std::trunc(phase_deg / 45.0)) + 1;
  // 45 opens sector 2. An angle of exactly 360, which 359.99999 becomes when stored as a float,
  // would give 9 and is held at 8.
  return s > 8 ? 8 : s;
}

double AngleAtBody(int i, const HelioPoint& pi, int j, const HelioPoint& pj) {
  if (i == j) return kNoValue;
  const HelioPoint& pb = i < j ? pi : pj;
  const HelioPoint& pa = i < j ? pj : pi;
  for (const HelioPoint* p : {&pa, &pb})
    if (IsMissing(p->lon) || IsMissing(p->lat) || IsMissing(p->radius)) return kNoValue;
  auto xyz = [](const HelioPoint& p, double v[3]) {
    v[0] = p.radius * Cosd(p.lat) * Cosd(p.lon);
    v[1] = p.radius * Cosd(p.lat) * Sind(p.lon);
    v[2] = p.radius * Sind(p.lat);
  };
  double va[3], vb[3];
  xyz(pa, va);
  xyz(pb, vb);
  const double a = std::sqrt(va[0] * va[0] + va[1] * va[1] + va[2] * va[2]);
  const double b = std::sqrt(vb[0] * vb[0] + vb[1] * vb[1] + vb[2] * vb[2]);
  const double dx = va[0] - vb[0], dy = va[1] - vb[1], dz = va[2] - vb[2];
  const double c = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double s = (a + b + c) / 2;
  const double num = (s - b) * (s - c), den = s * (s - a);
  // When B lies exactly between the Sun and A, s - a is 0 and the half-angle formula has no finite
  // tangent, so no value is returned.
  if (!(a > 0) || !(b > 0) || !(c > 0) || !(den > 0) || !(num >= 0)) return kNoValue;
  // Side a, from the Sun to A, is opposite B, so f is the angle at B. With unit radii, B at 0 and
  // A at 90, f is 45 and the result 225; with A at 270 it is 135.
  const double f = 2.0 * std::atan(std::sqrt(num / den)) * kRadToDeg;
  return NormalizeDeg(pb.lon - pa.lon) > 180.0 ? 180.0 + f : 180.0 - f;
}

namespace {
constexpr double kMass[10] = {1.0,           3.0359148729469627e-06, 1.0 / 6023650, 1.0 / 408523,
                              1.0 / 3098710, 1.0 / 1047.346,         1.0 / 3498.5,  1.0 / 22869,
                              1.0 / 19314,   1.0 / 3000000};
}  // namespace

double PlanetMass(int index) { return index >= 0 && index < 10 ? kMass[index] : 0.0; }

CentreOfMass CentreOfMassOf(double earth_lon, double earth_radius, const double helio_lon[],
                            const double radius[]) {
  if (IsMissing(earth_lon) || IsMissing(earth_radius)) return {};
  double x = kMass[1] * earth_radius * Cosd(earth_lon);
  double y = kMass[1] * earth_radius * Sind(earth_lon);
  double mass = kMass[1];
  for (int b = 2; b <= 9; ++b) {
    if (IsMissing(helio_lon[b]) || IsMissing(radius[b])) return {};
    x += kMass[b] * radius[b] * Cosd(helio_lon[b]);
    y += kMass[b] * radius[b] * Sind(helio_lon[b]);
    mass += kMass[b];
  }
  // The Sun sits at the origin, so it adds nothing to the sums but counts as 1.0 in the divisor.
  // Latitudes are ignored.
  return {x / (1.0 + mass), y / (1.0 + mass)};
}

double CentreOfMassLon(double earth_lon, double earth_radius, const double helio_lon[],
                       const double radius[]) {
  const CentreOfMass c = CentreOfMassOf(earth_lon, earth_radius, helio_lon, radius);
  // The common divisor cancels in the angle, so including the Sun's mass does not change the
  // longitude.
  return IsMissing(c.x) ? kNoValue : Atan2Deg(c.x, c.y);
}

}  // namespace zora

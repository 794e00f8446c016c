/*
 * Derives chart values from numbers passed in as arguments: composite sums, cyclic points, phase
 * angles, triangle angles and the planets' centre of mass. The functions keep no mutable state, so
 * the only coupling between them is through results. composite_members tells which points must
 * have values before composite_value sums them, synodic_phase yields the angle that
 * phase_sector_of bins, and centre_of_mass_lon takes the direction of centre_of_mass. Angles are
 * in degrees. Composite, phase, triangle and centre-of-mass code tests inputs for the missing
 * marker before any arithmetic, because that marker is an ordinary large number that would
 * otherwise blend into a sum.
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
double quoted_degrees(std::string_view text) {
  // The copy is null-terminated, so the space and plus scans below stop at the end even for empty
  // text.
  std::string s(text);
  const char* first = s.c_str();
  while (*first == ' ') ++first;
  // std::from_chars accepts neither leading spaces nor a plus sign, so both are skipped first.
  // When nothing parses, v keeps its 0.
  if (*first == '+') ++first;
  double v = 0;
  std::from_chars(first, s.c_str() + s.size(), v);
  return unpack_sexagesimal(v);
}

}  // namespace

// Must skip quoted text the same way composite_value does, since digits inside quotes are bytes
// above 40 and other quoted bytes could pass for indices. An unclosed quote swallows the rest of
// the formula.
std::bitset<40> composite_members(std::string_view formula) {
  std::bitset<40> members;
  unsigned char quote = 0;
  for (char ch : formula) {
    const auto b = static_cast<unsigned char>(ch);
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

double composite_value(std::string_view formula, const double values[40], double century_time) {
  // The sign stays in force until the next sign byte, so after one minus byte several consecutive
  // members are all subtracted.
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
      const double v = quoted_degrees(formula.substr(i + 1, end - i - 1));
      // A quote without its closing byte adds nothing, and i then passes the end, which finishes
      // the loop.
      if (close != std::string_view::npos) {
        if (b == kCompositeConstant)
          sum += sign * v;
        else
          sum += sign * v * (century_time - kYear2000) / (kTropicalYearDays * kOneDay);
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
  return normalize_deg(sum);
}

double slow_cyclic_point(int year, int month, int day) {
  // Months since the start of the year, with the day as a fraction: 1 January gives about 0.03.
  const double m = day / 30.5 + (month - 1);
  return 180.0 + 0.0384 * (12.0 * (year - 1900) + m) - 8.64 +
         0.35 * std::sin(0.523 * (m + 3.23 - (year - 2009) / 65.0));
}

double vertex_deg(double ramc, double eps, double lat) {
  // The Ascendant of the colatitude at RAMC + 180: the ecliptic's meeting with
  // the prime vertical. At latitude 0 the formula's limit is an equinox.
  double lon = 0.0;
  // atan2_deg takes the cosine part first, the reverse of std::atan2. The guard avoids dividing by
  // sind(0).
  if (lat != 0.0)
    lon = atan2_deg(cosd(eps) * sind(ramc) - sind(eps) * cosd(lat) / sind(lat), -cosd(ramc));
  // West of the meridian the hour angle of the point lies strictly between 0 and 180.
  const double ra = atan2_deg(cosd(lon), cosd(eps) * sind(lon));
  // With lat 0 and ramc 270, lon and ra are 0 and the hour angle is 270, so the opposite point,
  // 180, is returned.
  const double hour_angle = normalize_deg(ramc - ra);
  if (!(hour_angle > 0.0 && hour_angle < 180.0)) lon += 180.0;
  return normalize_deg(lon);
}

double equal_declination_lon(double decl, double ra, double eps) {
  // A declination beyond the obliquity has no ecliptic point, so the excess is folded back: with
  // eps 23.4, 25 becomes 21.8.
  if (decl > eps) decl = 2 * eps - decl;
  if (decl < -eps) decl = -2 * eps - decl;
  const double s = sind(decl) / sind(eps);
  const double t = std::tan(eps * kDegToRad);
  // Equals 1 - s * s, the squared cosine of the longitude sought.
  double under = cosd(decl) * cosd(decl) - sind(decl) * sind(decl) / (t * t);
  // At a declination of exactly +-eps the term is zero but may round to a
  // tiny negative value; that is the solstice, not a failure.
  if (under < 0 && under > -1e-12) under = 0;
  if (!(under >= 0) || !std::isfinite(s)) return 0.0;
  double c = std::sqrt(under);
  // The declination alone fits two longitudes; the right ascension picks the one in the body's own
  // half of the circle.
  const double a = normalize_deg(ra);
  if (a > 90.0 && a < 270.0) c = -c;
  return normalize_deg(atan2_deg(c, s));
}

double synodic_phase(int body, const double lon[], const double helio_lon[],
                     const double helio_lat[], const double radius[]) {
  if (body == 1) {
    if (IsMissing(lon[1]) || IsMissing(lon[0])) return kNoValue;
    return normalize_deg(lon[1] - lon[0]);
  }
  if (body < 2 || body > 9) return kNoValue;
  if (IsMissing(helio_lon[body]) || IsMissing(radius[body]) || IsMissing(helio_lat[body]) ||
      IsMissing(helio_lon[0]) || IsMissing(radius[0]))
    return kNoValue;
  double l1 = helio_lon[body], r1 = std::cos(helio_lat[body] * kDegToRad) * radius[body];
  double l2 = helio_lon[0], r2 = radius[0];
  // After the swap, index 1 is always the inner body of the pair and index 2 the outer: the planet
  // is inner for 2 and 3, the Earth from 4 on.
  if (body >= 4) {
    std::swap(l1, l2);
    std::swap(r1, r2);
  }
  const double h = normalize_deg(l1 - l2);
  const double d = std::sqrt(r1 * r1 + r2 * r2 - 2 * r1 * r2 * cosd(h));
  // Law of sines: v is the sine of the angle at the outer body. With r1 = 3, r2 = 4 and h = 90, d
  // is 5, v is 0.6 and the phase is 90 + 36.87 = 126.87.
  const double v = sind(h) * r1 / d;
  if (!(d > 0) || !(v >= -1.0 && v <= 1.0)) return kNoValue;
  return normalize_deg(h + std::asin(v) * kRadToDeg);
}

int phase_sector_of(double phase_deg) {
  if (IsMissing(phase_deg)) return -1;
  // 100 degrees gives 2 + 1 = 3; an angle of exactly 360 would give 9 and is held at 8.
  const int s = int(std::trunc(phase_deg / 45.0)) + 1;
  return s > 8 ? 8 : s;
}

double angle_at_body(int i, const HelioPoint& pi, int j, const HelioPoint& pj) {
  if (i == j) return kNoValue;
  const HelioPoint& pb = i < j ? pi : pj;
  const HelioPoint& pa = i < j ? pj : pi;
  for (const HelioPoint* p : {&pa, &pb})
    if (IsMissing(p->lon) || IsMissing(p->lat) || IsMissing(p->radius)) return kNoValue;
  auto xyz = [](const HelioPoint& p, double v[3]) {
    v[0] = p.radius * cosd(p.lat) * cosd(p.lon);
    v[1] = p.radius * cosd(p.lat) * sind(p.lon);
    v[2] = p.radius * sind(p.lat);
  };
  double va[3], vb[3];
  xyz(pa, va);
  xyz(pb, vb);
  const double a = std::sqrt(va[0] * va[0] + va[1] * va[1] + va[2] * va[2]);
  const double b = std::sqrt(vb[0] * vb[0] + vb[1] * vb[1] + vb[2] * vb[2]);
  const double dx = va[0] - vb[0], dy = va[1] - vb[1], dz = va[2] - vb[2];
  const double c = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double s = (a + b + c) / 2;
  // Half-angle formula for the angle at B, opposite side a (Sun to A). Sides a = 5, b = 3, c = 4
  // give s = 6, num = 6, den = 6 and f = 90.
  const double num = (s - b) * (s - c), den = s * (s - a);
  if (!(a > 0) || !(b > 0) || !(c > 0) || !(den > 0) || !(num >= 0)) return kNoValue;
  const double f = 2.0 * std::atan(std::sqrt(num / den)) * kRadToDeg;
  return normalize_deg(pb.lon - pa.lon) > 180.0 ? 180.0 + f : 180.0 - f;
}

namespace {
// Index 1 is the Earth here, whereas the heliocentric arrays hold the Earth at 0. That is why
// centre_of_mass takes the Earth's position separately and loops from 2.
constexpr double kMass[10] = {1.0,          3.0359148729469627e-06, 1.0 / 6023650,
                              1.0 / 408523, 1.0 / 3098710,          1.0 / 1047.346,
                              1.0 / 3498.5, 1.0 / 22869,            1.0 / 19314,
                              1.0 / 3000000};
}  // namespace

double planet_mass(int index) { return index >= 0 && index < 10 ? kMass[index] : 0.0; }

CentreOfMass centre_of_mass(double earth_lon, double earth_radius, const double helio_lon[],
                            const double radius[]) {
  if (IsMissing(earth_lon) || IsMissing(earth_radius)) return {};
  double x = kMass[1] * earth_radius * cosd(earth_lon);
  double y = kMass[1] * earth_radius * sind(earth_lon);
  double mass = kMass[1];
  for (int b = 2; b <= 9; ++b) {
    if (IsMissing(helio_lon[b]) || IsMissing(radius[b])) return {};
    x += kMass[b] * radius[b] * cosd(helio_lon[b]);
    y += kMass[b] * radius[b] * sind(helio_lon[b]);
    mass += kMass[b];
  }
  // The Sun sits at the origin, so it adds nothing to the weighted sums but contributes 1.0 to the
  // total mass.
  return {x / (1.0 + mass), y / (1.0 + mass)};
}

double centre_of_mass_lon(double earth_lon, double earth_radius, const double helio_lon[],
                          const double radius[]) {
  const CentreOfMass c = centre_of_mass(earth_lon, earth_radius, helio_lon, radius);
  return IsMissing(c.x) ? kNoValue : atan2_deg(c.x, c.y);
}

}  // namespace zora

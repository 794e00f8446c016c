#include "astro/minor_planets.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/sun_moon.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

constexpr double kArcsec = kDegToRad / 3600.0;
constexpr double kJ2000 = 2451545.0;
constexpr double kLightDaysPerAu = 0.0057755183;
constexpr double kAberrationArcsec = 20.49552;

struct ElementRow {
  int point;
  const char* name;
  double jd_tt;
  double a;  // AU
  double e;
  double i;  // degrees, mean ecliptic and equinox J2000
  double node;
  double argperi;
  double mean_anomaly;  // at the epoch
  double daily_motion;  // degrees per day
};

constexpr ElementRow kElements[] = {
#include "minor_planet_elements.inc"
};

constexpr int kEpochsPerBody = 600;
static_assert(std::size(kElements) == std::size_t{5} * kEpochsPerBody,
              "minor-planet elements: five bodies, 600 yearly epochs each");

// Rows of one point, sorted by epoch: the table lists each body's 600 epochs
// together and in order.
const ElementRow* RowsOf(int point) {
  for (std::size_t start = 0; start < std::size(kElements); start += kEpochsPerBody)
    if (kElements[start].point == point) return &kElements[start];
  return nullptr;
}

const ElementRow& NearestEpoch(const ElementRow* rows, double jd_tt) {
  const ElementRow* end = rows + kEpochsPerBody;
  const ElementRow* hi = std::lower_bound(rows, end, jd_tt,
                                          [](const ElementRow& r, double jd) { return r.jd_tt < jd; });
  if (hi == rows) return *rows;
  if (hi == end) return *(end - 1);
  const ElementRow* lo = hi - 1;
  return (jd_tt - lo->jd_tt) <= (hi->jd_tt - jd_tt) ? *lo : *hi;
}

// Eccentric anomaly from the mean anomaly (radians) by Newton's method.
double EccentricAnomaly(double m, double e) {
  m = std::remainder(m, 2 * kPi);
  double ea = e < 0.8 ? m : kPi;
  for (int k = 0; k < 30; ++k) {
    const double d = (ea - e * std::sin(ea) - m) / (1 - e * std::cos(ea));
    ea -= d;
    if (std::fabs(d) < 1e-13) break;
  }
  return ea;
}

void TwoBody(const ElementRow& el, double jd_tt, double xyz[3]) {
  const double m = (el.mean_anomaly + el.daily_motion * (jd_tt - el.jd_tt)) * kDegToRad;
  const double ea = EccentricAnomaly(m, el.e);
  // Position in the orbital plane, x toward perihelion.
  const double px = el.a * (std::cos(ea) - el.e);
  const double py = el.a * std::sqrt(1 - el.e * el.e) * std::sin(ea);
  const double w = el.argperi * kDegToRad, n = el.node * kDegToRad, i = el.i * kDegToRad;
  const double cw = std::cos(w), sw = std::sin(w), cn = std::cos(n), sn = std::sin(n);
  const double ci = std::cos(i), si = std::sin(i);
  xyz[0] = (cw * cn - sw * sn * ci) * px + (-sw * cn - cw * sn * ci) * py;
  xyz[1] = (cw * sn + sw * cn * ci) * px + (-sw * sn + cw * cn * ci) * py;
  xyz[2] = (sw * si) * px + (cw * si) * py;
}

// Ecliptic precession from J2000 to the ecliptic and equinox of date
// (Lieske's angles: the ecliptic of date is tilted by eta about the line of
// longitude pi_; the equinox moves by p along it).
void PrecessToDate(const double in[3], double jd_tt, double out[3]) {
  const double t = (jd_tt - kJ2000) / 36525.0;
  const double eta = (47.0029 - 0.03302 * t + 0.000060 * t * t) * t * kArcsec;
  const double pi_ = 174.876384 * kDegToRad + (-869.8089 * t + 0.03536 * t * t) * kArcsec;
  const double p = (5029.0966 * t + 1.11113 * t * t - 0.000006 * t * t * t) * kArcsec;
  const double cp = std::cos(pi_), sp = std::sin(pi_);
  // Rotate to the node line, tilt, rotate back by pi_ + p.
  const double x1 = cp * in[0] + sp * in[1];
  const double y1 = -sp * in[0] + cp * in[1];
  const double z1 = in[2];
  const double ce = std::cos(eta), se = std::sin(eta);
  const double y2 = ce * y1 + se * z1;
  const double z2 = -se * y1 + ce * z1;
  const double back = pi_ + p;
  const double cb = std::cos(back), sb = std::sin(back);
  out[0] = cb * x1 - sb * y2;
  out[1] = sb * x1 + cb * y2;
  out[2] = z2;
}

void ToPolar(const double v[3], double& lon_deg, double& lat_deg, double& r) {
  r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  lon_deg = std::atan2(v[1], v[0]) * kRadToDeg;
  if (lon_deg < 0) lon_deg += 360.0;
  lat_deg = r > 0 ? std::asin(v[2] / r) * kRadToDeg : 0.0;
}

}  // namespace

int MinorBodyOfPoint(int point) {
  switch (point) {
    case 10: return kMinorChiron;
    case 11: return kMinorCeres;
    case 12: return kMinorJuno;
    case 13: return kMinorPallas;
    case 14: return kMinorVesta;
    default: return 0;
  }
}

int PointOfMinorBody(int body) {
  switch (body) {
    case kMinorChiron: return 10;
    case kMinorCeres: return 11;
    case kMinorJuno: return 12;
    case kMinorPallas: return 13;
    case kMinorVesta: return 14;
    default: return -1;
  }
}

bool MinorPlanetHeliocentricJ2000(int point, double jd_tt, double xyz[3]) {
  const ElementRow* rows = RowsOf(point);
  if (!rows) return false;
  TwoBody(NearestEpoch(rows, jd_tt), jd_tt, xyz);
  return true;
}

MinorPlanetPosition MinorPlanetPositionUt(int point, double century_time_ut) {
  MinorPlanetPosition out;
  const ElementRow* rows = RowsOf(point);
  if (!rows) return out;
  const double jd_tt = JulianDayOf(century_time_ut + DeltaT(century_time_ut));

  // The Earth, heliocentric ecliptic of date, from the Sun series.
  const SunVector sun = SunGeometricOfDate(century_time_ut);
  const double earth[3] = {-sun.xyz[0], -sun.xyz[1], -sun.xyz[2]};

  // Heliocentric, geometric, of date.
  double helio_j2000[3], helio[3];
  TwoBody(NearestEpoch(rows, jd_tt), jd_tt, helio_j2000);
  PrecessToDate(helio_j2000, jd_tt, helio);
  ToPolar(helio, out.helio_lon, out.helio_lat, out.radius);

  // Geocentric with light time: the body where it was when the light left it.
  double geo[3];
  double tau = 0.0;
  for (int k = 0; k < 3; ++k) {
    double h0[3], h[3];
    const double jd = jd_tt - tau;
    TwoBody(NearestEpoch(rows, jd), jd, h0);
    PrecessToDate(h0, jd_tt, h);
    for (int c = 0; c < 3; ++c) geo[c] = h[c] - earth[c];
    tau = kLightDaysPerAu * std::sqrt(geo[0] * geo[0] + geo[1] * geo[1] + geo[2] * geo[2]);
  }
  double lon, lat, dist;
  ToPolar(geo, lon, lat, dist);

  // Annual aberration and nutation in longitude.
  const double sun_lon = sun.lon_deg;
  const double cos_lat = std::cos(lat * kDegToRad);
  if (cos_lat > 1e-9) lon -= kAberrationArcsec / 3600.0 * std::cos((sun_lon - lon) * kDegToRad) / cos_lat;
  lat -= kAberrationArcsec / 3600.0 * std::sin(lat * kDegToRad) * std::sin((sun_lon - lon) * kDegToRad);
  const double t = (jd_tt - kJ2000) / 36525.0;
  const double omega = (125.04452 - 1934.136261 * t) * kDegToRad;
  const double l_sun = (280.4665 + 36000.7698 * t) * kDegToRad;
  const double l_moon = (218.3165 + 481267.8813 * t) * kDegToRad;
  lon += (-17.20 * std::sin(omega) - 1.32 * std::sin(2 * l_sun) - 0.23 * std::sin(2 * l_moon) +
          0.21 * std::sin(2 * omega)) /
         3600.0;
  out.lon = NormalizeDeg(lon);
  out.lat = lat;
  out.dist = dist;
  const EquatorialCoords eq = EclipticToEquatorial(century_time_ut, out.lat, out.lon);
  out.ra = eq.ra_deg;
  out.decl = eq.decl_deg;
  out.ok = true;
  return out;
}

void MinorPlanetCall(std::int32_t body, double jd_ut, std::int32_t mode, const MinorPlanetObserver&,
                     std::int32_t, MinorPlanetResult& result) {
  const int point = PointOfMinorBody(body);
  if (point < 0 || (mode != kMinorGeocentric && mode != kMinorHeliocentric)) return;
  const MinorPlanetPosition p = MinorPlanetPositionUt(point, (jd_ut - 2415020.0) / 36525.0);
  if (!p.ok) return;
  if (mode == kMinorGeocentric) {
    result.ra_rad = p.ra * kDegToRad;
    result.decl_rad = p.decl * kDegToRad;
    result.lon_rad = p.lon * kDegToRad;
    result.lat_rad = p.lat * kDegToRad;
  } else {
    result.lon_rad = p.helio_lon * kDegToRad;
    result.lat_rad = p.helio_lat * kDegToRad;
  }
}

}  // namespace zora

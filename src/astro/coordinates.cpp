/*
 * Rotates directions between the ecliptic and the equator by the obliquity of the given moment,
 * and shifts a geocentric position to the one seen from a place on the Earth. Both rotations work
 * on unit-vector components and recover angles with a clamped arcsine and a two-argument
 * arctangent. The topocentric shift subtracts the observer's own vector in ecliptic axes, so it
 * needs the sidereal time as well as the obliquity.
 */
#include "astro/coordinates.h"

#include <algorithm>
#include <cmath>

#include "astro/angles.h"
#include "base/no_value.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

// Arcsine in degrees of a sine that can only stray past +-1 by rounding
// (both conversions build it from unit vectors).
double asin_deg(double v) { return std::asin(std::clamp(v, -1.0, 1.0)) * kRadToDeg; }

// The declination from the sines and cosines of longitude, latitude and obliquity.
double declination_of(double sl, double cb, double se, double ce, double sb) {
  // At latitude 0 and longitude 90 the sine reduces to that of the obliquity, so the declination
  // equals the obliquity; at longitude 0 it is 0.
  return asin_deg(sl * cb * se + ce * sb);
}

}  // namespace

// The cosine term is in arcseconds, hence the division by 3600. At century time 0 it is 9.21 *
// cos(259.1833) = -1.73 arcseconds, which lowers 23.452294 to about 23.45181 degrees.
double obliquity(double century_time, double deg_to_rad) {
  const double t = century_time;
  return 23.452294 - 0.0130125 * t - 0.00000164 * t * t + 0.000000503 * t * t * t +
         (9.21 + 0.00091 * t) * std::cos((259.1833 - 1934.142 * t + 0.002078 * t * t) * deg_to_rad) /
             3600.0;
}

double ecliptic_declination_deg(double lon_deg, double lat_deg, double obliquity_deg) {
  return declination_of(sind(lon_deg), cosd(lat_deg), sind(obliquity_deg), cosd(obliquity_deg),
                        sind(lat_deg));
}

EquatorialCoords ecliptic_to_equatorial(double century_time, double lat_deg, double lon_deg) {
  const double eps = obliquity(century_time);
  const double se = sind(eps), ce = cosd(eps);
  const double sl = sind(lon_deg), cl = cosd(lon_deg);
  const double sb = sind(lat_deg), cb = cosd(lat_deg);
  EquatorialCoords out;
  out.decl_deg = declination_of(sl, cb, se, ce, sb);
  // atan2_deg takes the cosine part first, the reverse of std::atan2. Both parts keep the factor
  // cos(latitude), which avoids a tangent that grows without bound near the ecliptic poles.
  out.ra_deg = atan2_deg(cl * cb, sl * cb * ce - se * sb);
  return out;
}

// The time comes last here but first in ecliptic_to_equatorial; all are doubles, so a mixed-up
// order still compiles.
EclipticCoords equatorial_to_ecliptic(double decl_deg, double ra_deg, double century_time) {
  const double eps = obliquity(century_time);
  const double se = sind(eps), ce = cosd(eps);
  const double sa = sind(ra_deg), ca = cosd(ra_deg);
  const double sd = sind(decl_deg), cd = cosd(decl_deg);
  EclipticCoords out;
  out.lat_deg = asin_deg(ce * sd - se * cd * sa);
  out.lon_deg = atan2_deg(ca * cd, sa * cd * ce + se * sd);
  return out;
}

EclipticCoords topocentric_correction(double lon_deg, double lat_deg, double dist_au,
                                      double century_time_ut, double geo_lon_deg,
                                      double geo_lat_deg) {
  // The negated comparison also rejects NaN, and zero must not reach the division below.
  if (!(dist_au > 0) || IsMissing(dist_au) || IsMissing(lon_deg) || IsMissing(lat_deg))
    return {kNoValue, kNoValue};
  // At 0.00257 AU, about the Moon's distance, this gives 0.95 degrees; at 1 AU only 0.0024.
  const double parallax = 0.00244277 / dist_au;  // horizontal parallax, degrees
  const double theta = 15.0 * local_sidereal_time(geo_lon_deg, century_time_ut);
  const double eps = obliquity(century_time_ut);
  const double se = sind(eps), ce = cosd(eps);
  const double sp = sind(parallax);
  const double sphi = sind(geo_lat_deg), cphi = cosd(geo_lat_deg);
  const double sth = sind(theta), cth = cosd(theta);
  const double cb = cosd(lat_deg), sb = sind(lat_deg);

  // Each component is the body's unit vector less the observer's, scaled by the sine of the
  // parallax and turned from equatorial into ecliptic axes.
  const double h = cb * cosd(lon_deg) - cphi * sp * cth;
  const double y = cb * sind(lon_deg) - (se * sphi + ce * cphi * sth) * sp;
  const double z = sb - (ce * sphi - se * cphi * sth) * sp;
  EclipticCoords out;
  // The longitude must be set first because the latitude is derived from it. Its cosine has the
  // sign of h and its sine that of y, so either quotient is positive and the latitude takes the
  // sign of z.
  out.lon_deg = normalize_deg(atan2_deg(h, y));
  // tan(beta') = cos(lambda') z / h, or equally sin(lambda') z / y: the second
  // form stands in where h vanishes (lambda' at 90 or 270 degrees).
  out.lat_deg = std::fabs(h) >= std::fabs(y) ? std::atan(cosd(out.lon_deg) * z / h) * kRadToDeg
                                             : std::atan(sind(out.lon_deg) * z / y) * kRadToDeg;
  return out;
}

}  // namespace zora

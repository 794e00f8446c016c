/*
 * Turns ecliptic coordinates into equatorial ones and back, and shifts a geocentric position to
 * what an observer on the Earth's surface sees. The two full conversions work out the obliquity
 * for their moment, rotate a unit vector by it and read the angles back from its components. Mind
 * the argument order: these two take latitude or declination first, the other functions longitude.
 */
#include "astro/coordinates.h"

#include <algorithm>
#include <cmath>

#include "astro/angles.h"
#include "astro/time_scales.h"
#include "base/no_value.h"

namespace zora {
namespace {

// Arcsine in degrees of a sine that can only stray past +-1 by rounding
// (both conversions build it from unit vectors).
double AsinDeg(double v) { return std::asin(std::clamp(v, -1.0, 1.0)) * kRadToDeg; }

// The declination from the sines and cosines of longitude, latitude and obliquity.
double DeclinationOf(double sl, double cb, double se, double ce, double sb) {
  return AsinDeg(sl * cb * se + ce * sb);
}

}  // namespace

double Obliquity(double century_time, double deg_to_rad) {
  const double t = century_time;
  // The last term is the nutation: arcseconds times the cosine of the Moon's node, over 3600 to
  // make degrees. At t = 0 it is 9.21 * cos(259.1833) / 3600 = -0.00048, giving 23.45181.
  return 23.452294 - 0.0130125 * t - 0.00000164 * t * t + 0.000000503 * t * t * t +
         (9.21 + 0.00091 * t) * std::cos((259.1833 - 1934.142 * t + 0.002078 * t * t) * deg_to_rad) / 3600.0;
}

double EclipticDeclinationDeg(double lon_deg, double lat_deg, double obliquity_deg) {
  return DeclinationOf(Sind(lon_deg), Cosd(lat_deg), Sind(obliquity_deg), Cosd(obliquity_deg), Sind(lat_deg));
}

EquatorialCoords EclipticToEquatorial(double century_time, double lat_deg, double lon_deg) {
  const double eps = Obliquity(century_time);
  const double se = Sind(eps), ce = Cosd(eps);
  const double sl = Sind(lon_deg), cl = Cosd(lon_deg);
  const double sb = Sind(lat_deg), cb = Cosd(lat_deg);
  EquatorialCoords out;
  out.decl_deg = DeclinationOf(sl, cb, se, ce, sb);
  // Atan2Deg takes the x component first, the reverse of std::atan2.
  out.ra_deg = Atan2Deg(cl * cb, sl * cb * ce - se * sb);
  return out;
}

EclipticCoords EquatorialToEcliptic(double decl_deg, double ra_deg, double century_time) {
  const double eps = Obliquity(century_time);
  const double se = Sind(eps), ce = Cosd(eps);
  const double sa = Sind(ra_deg), ca = Cosd(ra_deg);
  const double sd = Sind(decl_deg), cd = Cosd(decl_deg);
  EclipticCoords out;
  // The same rotation as in EclipticToEquatorial with the sign of se turned, so a change to one
  // must be mirrored in the other.
  out.lat_deg = AsinDeg(ce * sd - se * cd * sa);
  out.lon_deg = Atan2Deg(ca * cd, sa * cd * ce + se * sd);
  return out;
}

EclipticCoords TopocentricCorrection(double lon_deg, double lat_deg, double dist_au, double century_time_ut,
                                     double geo_lon_deg, double geo_lat_deg) {
  // kNoValue is a large positive number, so the test for a positive distance alone would let it
  // through; its negated form also catches NaN.
  if (!(dist_au > 0) || IsMissing(dist_au) || IsMissing(lon_deg) || IsMissing(lat_deg))
    return {kNoValue, kNoValue};
  const double parallax = 0.00244277 / dist_au;  // horizontal parallax, degrees
  const double theta = 15.0 * LocalSiderealTime(geo_lon_deg, century_time_ut);
  const double eps = Obliquity(century_time_ut);
  const double se = Sind(eps), ce = Cosd(eps);
  const double sp = Sind(parallax);
  const double sphi = Sind(geo_lat_deg), cphi = Cosd(geo_lat_deg);
  const double sth = Sind(theta), cth = Cosd(theta);
  const double cb = Cosd(lat_deg), sb = Sind(lat_deg);

  // The body's unit vector less the observer's position, scaled by sin(parallax), the Earth's
  // radius as a fraction of the distance.
  const double h = cb * Cosd(lon_deg) - cphi * sp * cth;
  const double y = cb * Sind(lon_deg) - (se * sphi + ce * cphi * sth) * sp;
  const double z = sb - (ce * sphi - se * cphi * sth) * sp;
  EclipticCoords out;
  out.lon_deg = NormalizeDeg(Atan2Deg(h, y));
  // tan(beta') = cos(lambda') z / h, or equally sin(lambda') z / y: the second
  // form stands in where h vanishes (lambda' at 90 or 270 degrees).
  out.lat_deg = std::fabs(h) >= std::fabs(y) ? std::atan(Cosd(out.lon_deg) * z / h) * kRadToDeg
                                             : std::atan(Sind(out.lon_deg) * z / y) * kRadToDeg;
  return out;
}

}  // namespace zora

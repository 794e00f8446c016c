#include "astro/sun_moon.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/body_positions.h"
#include "astro/coordinates.h"
#include "astro/time_scales.h"

namespace zora {

SunMoon SunAndMoon(double t) {
  const double te = EphemerisTime(t);
  const SunPosition sun = SunPositionEt(te);
  const MoonPosition moon = MoonPositionEt(te);
  SunMoon out;
  out.sun_lon = sun.body.lon_deg;
  out.sun_lat = sun.body.lat_deg;
  out.sun_dist_au = sun.body.radius_au;
  out.moon_lon = moon.body.lon_deg;
  out.moon_lat = moon.body.lat_deg;
  out.moon_dist_au = moon.body.dist_au;
  return out;
}

double SunLonAt(double t) { return SunPositionEt(EphemerisTime(t)).body.lon_deg; }

double MoonLonAt(double t) { return MoonPositionEt(EphemerisTime(t)).body.lon_deg; }

SunVector SunGeometricOfDate(double t) {
  const SunBasis b = SunPositionEt(EphemerisTime(t)).basis;
  SunVector v;
  const double cb = Cosd(b.series_lat_deg);
  v.xyz[0] = b.series_radius_au * cb * Cosd(b.series_lon_deg);
  v.xyz[1] = b.series_radius_au * cb * Sind(b.series_lon_deg);
  v.xyz[2] = b.series_radius_au * Sind(b.series_lat_deg);
  v.lon_deg = b.series_lon_deg;
  return v;
}

EclipticPoint TopocentricPoint(double lon, double lat, double dist_au, double t, double geo_lon,
                               double geo_lat) {
  const EclipticCoords c = TopocentricCorrection(lon, lat, dist_au, t, geo_lon, geo_lat);
  return {c.lon_deg, c.lat_deg};
}

}  // namespace zora

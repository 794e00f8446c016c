#include "astro/sun_moon.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/body_positions.h"
#include "astro/coordinates.h"
#include "astro/time_scales.h"

namespace zora {

SunMoon sun_and_moon(double t) {
  const double te = ephemeris_time(t);
  const SunPosition sun = sun_position_et(te);
  const MoonPosition moon = moon_position_et(te);
  SunMoon out;
  out.sun_lon = sun.body.lon_deg;
  out.sun_lat = sun.body.lat_deg;
  out.sun_dist_au = sun.body.radius_au;
  out.moon_lon = moon.body.lon_deg;
  out.moon_lat = moon.body.lat_deg;
  out.moon_dist_au = moon.body.dist_au;
  return out;
}

double sun_lon_at(double t) { return sun_position_et(ephemeris_time(t)).body.lon_deg; }

double moon_lon_at(double t) { return moon_position_et(ephemeris_time(t)).body.lon_deg; }

SunVector sun_geometric_of_date(double t) {
  const SunBasis b = sun_position_et(ephemeris_time(t)).basis;
  SunVector v;
  const double cb = cosd(b.series_lat_deg);
  v.xyz[0] = b.series_radius_au * cb * cosd(b.series_lon_deg);
  v.xyz[1] = b.series_radius_au * cb * sind(b.series_lon_deg);
  v.xyz[2] = b.series_radius_au * sind(b.series_lat_deg);
  v.lon_deg = b.series_lon_deg;
  return v;
}

EclipticPoint topocentric_point(double lon, double lat, double dist_au, double t, double geo_lon,
                                double geo_lat) {
  const EclipticCoords c = topocentric_correction(lon, lat, dist_au, t, geo_lon, geo_lat);
  return {c.lon_deg, c.lat_deg};
}

}  // namespace zora

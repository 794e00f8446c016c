// Sun and Moon facts that the searches and the minor-planet layer take from
// the analytical series, in the form they use them.
#pragma once

#include "base/no_value.h"

namespace zora {

// Apparent geocentric Sun and Moon at century time T (universal time).
struct SunMoon {
  double sun_lon = kNoValue, sun_lat = kNoValue, sun_dist_au = kNoValue;
  double moon_lon = kNoValue, moon_lat = kNoValue, moon_dist_au = kNoValue;
};
SunMoon SunAndMoon(double century_time_ut);
double SunLonAt(double century_time_ut);
double MoonLonAt(double century_time_ut);

// The Sun's geometric geocentric position of date (the series' L, B, R) as a
// rectangular ecliptic vector in AU, and its longitude.
struct SunVector {
  double xyz[3] = {0, 0, 0};
  double lon_deg = 0;
};
SunVector SunGeometricOfDate(double century_time_ut);

struct EclipticPoint {
  double lon_deg = kNoValue;
  double lat_deg = kNoValue;
};
// Topocentric longitude and latitude of a body at geocentric distance dist_au
// (TopocentricCorrection of coordinates.h): kNoValue in both for a distance
// that is not positive or any input kNoValue.
EclipticPoint TopocentricPoint(double lon_deg, double lat_deg, double dist_au, double century_time_ut,
                               double geo_lon_deg, double geo_lat_deg);

}  // namespace zora

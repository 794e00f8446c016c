#pragma once
// Obliquity of the ecliptic and the conversions between ecliptic and
// equatorial coordinates used throughout the chart computation. Angles in
// degrees; times are century times (Julian centuries from JD 2415020.0).

#include "astro/angles.h"  // kDegToRad

namespace zora {

// True obliquity of the ecliptic in degrees (mean obliquity plus the main
// nutation term). The body positions pass ephemeris time; other callers pass
// the universal century time of the chart. deg_to_rad is the factor the
// nutation term's cosine is taken with: the chart's kDegToRad, or the
// full-precision kDegToRadExact of the position snapshots (the two results
// may differ in the last bit).
double Obliquity(double century_time, double deg_to_rad = kDegToRad);

// Declination in degrees of the ecliptic point (lon_deg, lat_deg) under the
// obliquity obliquity_deg; a sine that strays past +-1 by rounding is held at
// +-1. The position snapshots keep their own conversion (SnapDeclination),
// which works with the full-precision factor and gives no value past +-1.
double EclipticDeclinationDeg(double lon_deg, double lat_deg, double obliquity_deg);

struct EquatorialCoords {
  double ra_deg = 0;    // right ascension, [0, 360)
  double decl_deg = 0;  // declination, -90..90
};

struct EclipticCoords {
  double lon_deg = 0;  // longitude, [0, 360)
  double lat_deg = 0;  // latitude, -90..90
};

// Ecliptic latitude and longitude to right ascension and declination with the
// obliquity at century_time.
EquatorialCoords EclipticToEquatorial(double century_time, double lat_deg, double lon_deg);

// Declination and right ascension to ecliptic longitude and latitude with the
// obliquity at century_time.
EclipticCoords EquatorialToEcliptic(double decl_deg, double ra_deg, double century_time);

// Topocentric ecliptic longitude and latitude of a body at geocentric lon_deg,
// lat_deg and distance dist_au (AU), seen from the place at geographic
// longitude geo_lon_deg (east positive) and latitude geo_lat_deg (decimal
// degrees, no flattening), at universal century time T. A distance that is
// not positive (or any input kNoValue) gives kNoValue in both fields.
EclipticCoords TopocentricCorrection(double lon_deg, double lat_deg, double dist_au, double century_time_ut,
                                     double geo_lon_deg, double geo_lat_deg);

}  // namespace zora

#pragma once
// Positions of the Sun, the Moon and the planets Mercury..Pluto from the
// analytical series, reduced to geocentric apparent (or geometric) ecliptic
// longitude and latitude of date, right ascension and declination.
//
// Units: angles in degrees, distances in AU. Times are century times
// (Julian centuries from JD 2415020.0): the *_et functions take ephemeris
// time T_E, the others universal time T and form T_E themselves.
//
// Nothing is cached. A chart computation computes the Sun first and hands its
// SunBasis to every planet position of the same moment.

#include "astro/time_scales.h"
#include "base/no_value.h"

namespace zora {

// Bodies are numbered as chart points (point::kSun .. point::kPluto).
struct SeriesSettings {
  // true: light time and aberration (the apparent-position setting 1);
  // false: geometric positions.
  bool apparent_positions = true;
  // true: the lunar node is the mean node; false: the approximate true node.
  bool mean_node = false;
  // The delta T setting of EphemerisTime(): 1 applies delta T, 0 takes ET = UT.
  int delta_t_setting = kDeltaTDefault;
};

// What the planet positions of one chart computation need from its Sun.
struct SunBasis {
  double century_time_et = kNoValue;   // the moment it belongs to
  double series_lon_deg = kNoValue;    // the series' geocentric L (mean equinox of date)
  double series_lat_deg = kNoValue;    // the series' B
  double series_radius_au = kNoValue;  // the series' R, Earth-Sun distance
  double lon_deg = kNoValue;           // the Sun's final longitude (chart Lon[0])
};

// One body's values; a field a routine does not fill stays kNoValue.
struct BodyPosition {
  double lon_deg = kNoValue;        // geocentric ecliptic longitude, [0, 360)
  double lat_deg = kNoValue;        // geocentric ecliptic latitude
  double ra_deg = kNoValue;         // right ascension, [0, 360)
  double decl_deg = kNoValue;       // declination
  double dist_au = kNoValue;        // geocentric distance
  double helio_lon_deg = kNoValue;  // heliocentric ecliptic longitude, [0, 360)
  double helio_lat_deg = kNoValue;  // heliocentric ecliptic latitude
  double radius_au = kNoValue;      // heliocentric distance (Sun: Earth-Sun distance)
};

// The Sun: lon, lat, ra, decl, radius_au (Earth-Sun distance), helio_lat_deg
// (minus the Sun's series latitude) and a provisional helio_lon_deg (the
// series longitude; the chart uses lon + 180 instead). dist_au is not filled.
struct SunPosition {
  BodyPosition body;
  SunBasis basis;
};

// The Moon: lon, lat, ra, decl, dist_au; the helio fields are not filled.
struct MoonPosition {
  BodyPosition body;
  double node_lon_deg = kNoValue;      // provisional lunar node (chart Lon[30])
  double apogee_lon_deg = kNoValue;    // mean apogee (chart Lon[33])
  double elongation_deg = kNoValue;    // D, mean elongation of the Moon, [0, 360)
  double arg_latitude_deg = kNoValue;  // F, mean argument of latitude, [0, 360)
};

SunPosition SunPositionEt(double century_time_et, const SeriesSettings& settings = {});
MoonPosition MoonPositionEt(double century_time_et, const SeriesSettings& settings = {});

// body_index 2..9 (point::kMercury..point::kPluto); any other index gives a record of kNoValue.
// sun must be the basis of SunPositionEt at the same moment (when it is of
// another moment, the Sun of this moment is evaluated here instead).
BodyPosition PlanetPositionEt(int body_index, double century_time_et, const SunBasis& sun,
                              const SeriesSettings& settings = {});

// The same from universal century time T (T_E = EphemerisTime(T) under the
// settings' delta T setting). The SunBasis of SunPositionUt() carries T_E.
SunPosition SunPositionUt(double century_time_ut, const SeriesSettings& settings = {});
MoonPosition MoonPositionUt(double century_time_ut, const SeriesSettings& settings = {});
BodyPosition PlanetPosition(int body_index, double century_time_ut, const SunBasis& sun,
                            const SeriesSettings& settings = {});

}  // namespace zora

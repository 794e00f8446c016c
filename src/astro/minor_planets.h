// Positions of the five minor planets (Chiron, Ceres, Pallas, Juno, Vesta)
// from built-in osculating elements, behind the call the chart computation
// makes when the Swiss Ephemeris is absent or fails.
//
// The elements are osculating heliocentric elements for 1 January 0 h TT of
// every year 1800..2399, mean ecliptic and equinox J2000. A position is the
// two-body orbit of the nearest epoch (the first or last epoch outside that
// range), precessed to the ecliptic and equinox of date; geocentric positions
// take the Earth from the Sun series and correct for light time, aberration
// and nutation. Nothing here keeps state between calls.
#pragma once

#include <cstdint>

namespace zora {

// Body numbers of the call.
inline constexpr int kMinorCeres = 11;
inline constexpr int kMinorPallas = 12;
inline constexpr int kMinorVesta = 13;
inline constexpr int kMinorJuno = 14;
inline constexpr int kMinorChiron = 16;

// Call modes.
inline constexpr int kMinorGeocentric = 1;
inline constexpr int kMinorHeliocentric = 3;

// Body number of the call for chart point 10..14; 0 for any other point.
int MinorBodyOfPoint(int point);
// Chart point 10..14 for a body number of the call; -1 for any other.
int PointOfMinorBody(int body);

// Observer record (24 bytes): two reserved words, latitude and longitude in
// radians.
struct MinorPlanetObserver {
  std::int32_t reserved0 = 0;
  std::int32_t reserved1 = 0;
  double lat_rad = 0;
  double lon_rad = 0;
};

// Result area, radians. Mode 1 fills all four; mode 3 the longitude and
// latitude (heliocentric) only. An unknown body or mode leaves it unchanged.
struct MinorPlanetResult {
  double ra_rad = 0;
  double decl_rad = 0;
  double lon_rad = 0;
  double lat_rad = 0;
};

// The call: body number, Julian day (universal time), mode, observer, a
// reserved zero, result area.
void MinorPlanetCall(std::int32_t body, double jd_ut, std::int32_t mode, const MinorPlanetObserver& observer,
                     std::int32_t zero, MinorPlanetResult& result);

// The same positions in degrees and AU, for the tools and the tests.
struct MinorPlanetPosition {
  bool ok = false;
  double lon = 1e10;  // apparent geocentric ecliptic longitude of date
  double lat = 1e10;
  double dist = 1e10;  // geocentric distance, AU (light-time corrected)
  double ra = 1e10;
  double decl = 1e10;
  double helio_lon = 1e10;  // heliocentric ecliptic of date, geometric
  double helio_lat = 1e10;
  double radius = 1e10;
};

// Position of chart point 10..14 at century time T (universal time).
MinorPlanetPosition MinorPlanetPositionUt(int point, double century_time_ut);

// Heliocentric ecliptic J2000 position vector (AU) of chart point 10..14 at a
// Julian day of terrestrial time, from the nearest epoch's elements. Returns
// false for a point outside 10..14.
bool MinorPlanetHeliocentricJ2000(int point, double jd_tt, double xyz[3]);

}  // namespace zora

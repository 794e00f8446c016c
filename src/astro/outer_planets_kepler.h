#pragma once
// Uranus and Neptune from mean Keplerian elements with their principal
// periodic perturbations (Meeus, Astronomical Formulae for Calculators). The
// series of these planets are fitted to the last centuries only; before 1600
// (ephemeris century time below -3) the chart takes their longitude from here.

namespace zora {

// The switch-over: the Keplerian longitude replaces the series' one when the
// ephemeris century time is below this value.
inline constexpr double kOuterKeplerBeforeEt = -3.0;

struct OuterKeplerResult {
  double helio_lon_deg = 0;  // heliocentric longitude, [0, 360)
  double helio_lat_deg = 0;  // heliocentric latitude
  double radius_au = 0;      // heliocentric distance
  double geo_lon_deg = 0;    // geocentric longitude, [0, 360)
};

// body_index 7 (Uranus) or 8 (Neptune); century_time_et counts from 1900.
// sun_lon_deg and sun_radius_au are the Sun's final longitude and distance of
// the same moment. Any other body index gives a zero record.
OuterKeplerResult OuterPlanetKepler(int body_index, double century_time_et, double sun_lon_deg,
                                    double sun_radius_au);

}  // namespace zora

#pragma once
// The analytical series for the Sun, the Moon and the planets (Montenbruck and
// Pfleger, "Astronomy on the Personal Computer"), the geocentric reduction and
// the rotations from the ecliptic to the true equator of date.
//
// Every routine here takes t_j2000_et = Julian centuries of ephemeris time from
// J2000.0 (JD 2451545.0), i.e. t_j2000_et = T_E - 1 with T_E the ephemeris
// century time of this system (centuries from JD 2415020.0). The rest of the
// code passes century time from 1900 (JD 2415020.0), mostly in universal time:
// convert with EphemerisTime() and subtract 1 before calling in here. Nothing
// is cached: each call evaluates its series afresh, with all intermediate state
// on the stack.

namespace zora::series {

// Spherical ecliptic coordinates: longitude and latitude in degrees, distance
// in AU (the Moon's series: Earth radii).
struct Spherical {
  double lon_deg = 0;
  double lat_deg = 0;
  double dist = 0;
};

// A rectangular vector (AU unless stated).
struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

// Geocentric Sun: longitude L, latitude B (mean ecliptic and equinox of date),
// distance R in AU.
Spherical Sun200(double t_j2000_et);

// Heliocentric planets, mean ecliptic and equinox of date.
Spherical Mer200(double t_j2000_et);
Spherical Ven200(double t_j2000_et);
Spherical Mar200(double t_j2000_et);
Spherical Jup200(double t_j2000_et);
Spherical Sat200(double t_j2000_et);
Spherical Ura200(double t_j2000_et);
Spherical Nep200(double t_j2000_et);
Spherical Plu200(double t_j2000_et);  // fitted to 1890..2100

// The heliocentric series of a planet by its number in the book's numbering
// (1 Mercury, 2 Venus, 4 Mars, 5 Jupiter, 6 Saturn, 7 Uranus, 8 Neptune,
// 9 Pluto); any other number gives a zero record.
Spherical PlanetSeries(int planet_number, double t_j2000_et);

// The Moon: geocentric longitude and latitude (degrees, mean equinox of date)
// and the distance in Earth radii.
Spherical MoonSeries(double t_j2000_et);

// Reduction of the geocentric vector.
enum class Reduction { kGeometric = 0, kAstrometric = 1, kApparent = 2 };

struct GeocentricVectors {
  Vec3 helio_planet;     // heliocentric planet
  Vec3 geo_sun;          // geocentric Sun
  Vec3 geo;              // geocentric planet after the chosen reduction
  double delta0_au = 0;  // geometric geocentric distance
};

// Heliocentric planet (degrees, AU) plus geocentric Sun of the same t_j2000_et to the
// geocentric vector, with light time and aberration to first order in the
// apparent mode. planet_number: 0 the Sun itself (pass a zero planet), 1..9 as
// above, 3 the Earth. All vectors are ecliptic, mean equinox of date.
GeocentricVectors Geocen(double t_j2000_et, const Spherical& planet, const Spherical& sun, int planet_number,
                         Reduction mode);

// Ecliptic -> mean equator of date.
Vec3 EclEqu(double t_j2000_et, const Vec3& v);
// Mean -> true equator and equinox of date (first-order nutation rotation).
Vec3 NutEqu(double t_j2000_et, const Vec3& v);

// Spherical (distance, latitude theta, longitude phi in degrees) to rectangular.
Vec3 Cart(double r, double theta_deg, double phi_deg);
// Rectangular to spherical: longitude in [0, 360), latitude, length.
Spherical Polar(const Vec3& v);
// Two-argument arctangent in degrees, (-180, 180]; 0 when both are 0.
double Atn2(double y, double x);

}  // namespace zora::series

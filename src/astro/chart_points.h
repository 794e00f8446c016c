// Computed chart points and derived quantities that the chart computation
// and the event engine share: the composite point expression, the slow
// cyclic point, the longitude of equal declination, synodic phases and phase
// sectors, the angle at a body and the centre of mass of the planets.
#pragma once

#include <bitset>
#include <string_view>

namespace zora {

// --- Composite point ----------------------------------------------------

// Expression bytes: 250 sets the sign to +, 251 to -; 254 ... 254 quotes a
// packed-degree constant; 253 ... 253 a packed-degree rate per tropical year
// counted from 2000-01-01 0 h; any other byte outside quotes is a point index.
inline constexpr unsigned char kCompositePlus = 250;
inline constexpr unsigned char kCompositeMinus = 251;
inline constexpr unsigned char kCompositeRate = 253;
inline constexpr unsigned char kCompositeConstant = 254;

// The default expression: Sun + Moon - Mercury.
inline constexpr std::string_view kDefaultCompositeFormula("\x00\xfa\x01\xfb\x02", 5);

// Points the expression needs (point indices outside quotes, below 250; only
// 0..39 are kept).
std::bitset<40> CompositeMembers(std::string_view formula);

// The expression over one array of 40 values at century time T, normalised
// to [0, 360); 1e10 when a member's value is 1e10.
double CompositeValue(std::string_view formula, const double values[40], double century_time);

// --- Other points -------------------------------------------------------

// Slow cyclic point (point 37) for a calendar date (the hour is ignored).
double SlowCyclicPoint(int year, int month, int day);

// The Vertex: the ecliptic point on the prime vertical west of the meridian, in
// [0, 360), for the right ascension of the meridian (RAMC), the obliquity and
// the geographic latitude (degrees). Within the tropics the ecliptic meets the
// prime vertical on either side of the meridian; the western meeting is taken.
// On the equator the prime vertical is the celestial equator and the Vertex the
// equinox west of the meridian (the limit of the general formula).
double VertexDeg(double ramc_deg, double obliquity_deg, double lat_deg);

// Ecliptic longitude whose declination equals the body's declination;
// 0 when it cannot be computed.
double EqualDeclinationLon(double decl_deg, double ra_deg, double obliquity_deg);

// --- Phases --------------------------------------------------------------

// Synodic phase angle of body 1..9 in [0, 360), 1e10 when an input is
// missing. Body 1 from the geocentric longitudes of the Moon and the Sun;
// bodies 2..9 from the heliocentric longitude, latitude and radius of the
// planet and of the Earth (index 0 of the arrays).
double SynodicPhase(int body, const double lon[], const double helio_lon[], const double helio_lat[],
                    const double radius[]);

// Sector 1..8 of a phase angle (45 degrees each), or -1 for a missing angle.
int PhaseSectorOf(double phase_deg);

// --- Geometry of the solar system ----------------------------------------

// Heliocentric longitude, latitude (degrees) and radius (AU) of one body.
struct HelioPoint {
  double lon = 1e10;
  double lat = 1e10;
  double radius = 1e10;
};

// Angle at a body: bodies i and j placed heliocentrically, B the one with the
// smaller index, A the other; the angle at B between the Sun and A, as
// 180 - f or 180 + f (when A lies behind B). 1e10 for a degenerate triangle
// (i == j or coinciding points) or a missing value.
double AngleAtBody(int i, const HelioPoint& point_i, int j, const HelioPoint& point_j);

// Mass in solar masses of the Sun (0), the Earth (1) and the planets 2..9 (Mercury .. Pluto);
// 0 for any other index.
double PlanetMass(int index);

// Ecliptic x and y (AU) of the centre of mass of the Sun, the Earth and the planets 2..9 as
// seen from the Sun; both 1e10 when any planet's heliocentric longitude or radius is missing.
struct CentreOfMass {
  double x = 1e10;
  double y = 1e10;
};
CentreOfMass CentreOfMassOf(double earth_lon, double earth_radius, const double helio_lon[],
                            const double radius[]);

// Longitude of the centre of mass of the Earth and the planets 2..9 as seen
// from the Sun; 1e10 when any planet's heliocentric longitude or radius is
// missing. `earth_lon` is the Sun's geocentric longitude + 180.
double CentreOfMassLon(double earth_lon, double earth_radius, const double helio_lon[],
                       const double radius[]);

}  // namespace zora

// Lunations, eclipses and the small searches and evaluations built on the
// Sun and Moon series: mundane positions, new moons, the prenatal new moon,
// the eclipse points, the Ascendant at a place, midpoints and the closest
// approach tests of the event engine.
#pragma once

#include <array>
#include <cstdint>

namespace zora {

// Eclipse settings (fixed for the process).
struct EclipseSettings {
  int mode = 1;                        // 0 = seen from the chart's place, 1 = anywhere in the grid
  double min_obscuration = 50.0;       // percent
  std::uint8_t accepted_types = 0x0F;  // bits 0..3: total, annular, partial, central near-equal
};
inline constexpr EclipseSettings kEclipseSettings{};

inline constexpr int kEclipseTotal = 0;
inline constexpr int kEclipseAnnular = 1;
inline constexpr int kEclipsePartial = 2;
inline constexpr int kEclipseCentralEqual = 3;

// Lunations the eclipse search looks through, by mode.
int EclipseSearchRange(int eclipse_mode);

// --- Mundane positions ---------------------------------------------------

// Up to four crossings of one body in the mundane circle; the first is the
// mundane position (degrees, not yet normalised). Unset entries are 1e10.
std::array<double, 4> MundaneCrossings(double lat_deg, double decl_deg, double ra_deg, double ramc_deg);

// Mundane positions of bodies 0..14 for a place and moment, from their RA and
// declination (1e10 where either is missing or the body is on the horizon).
void MundanePositions(double lat_deg, double ramc_deg, const double ra_deg[15], const double decl_deg[15],
                      double mundane_out[15]);

// --- New moons -----------------------------------------------------------

// Century time of the corrected mean new moon `offset` lunations from the one
// after T.
double MeanNewMoon(std::int64_t offset, double century_time);

// The moment near T0 at which the Moon's longitude equals the Sun's.
double RefinedNewMoon(double century_time0);

struct NewMoon {
  double moon_lon = 1e10;
  double time = 1e10;
};
// The prenatal new moon of a chart at T (point 17): the last new moon at or
// before T (one up to two hours after T also counts).
NewMoon PrenatalNewMoon(double century_time);

// --- Eclipses ------------------------------------------------------------

// Obscuration of the Sun in percent for discs of angular radii rs (Sun) and
// rm (Moon) whose centres are d apart (all degrees); 0 when they do not touch.
double SolarObscuration(double rs, double rm, double d);
// Type of a solar eclipse of the given obscuration (>= the minimum), or -1
// when below the minimum.
int SolarEclipseType(double obscuration, double rs, double rm, double min_obscuration);

// Whether a solar eclipse meeting the settings happens at new moon t, seen
// from (lon, lat) in mode 0 or anywhere on the grid in mode 1.
bool SolarEclipseAt(double century_time, double lon_deg, double lat_deg,
                    const EclipseSettings& settings = kEclipseSettings);

struct EclipsePoints {
  double prev_moon_lon = 1e10;  // point 15
  double next_moon_lon = 1e10;  // point 16
  double prev_time = 1e10;      // PrevEclipseTime
  double next_time = 1e10;      // NextEclipseTime
};
// The last eclipse at or before T and the first at or after T within the
// search range; a side with no eclipse in range stays at no value.
EclipsePoints EclipseSearch(double lon_deg, double lat_deg, double century_time,
                            const EclipseSettings& settings = kEclipseSettings);

// --- Small routines ------------------------------------------------------

// Ecliptic longitude of the Ascendant at a place and moment.
double AscendantAtPlace(double lon_deg, double lat_deg, double century_time);

// Geocentric distance in AU of the Sun (body 0) or the Moon (any other).
double SunMoonDistance(int body, double century_time);

// Right ascension <-> longitude on the ecliptic, with the fixed obliquity
// 23.44578375 degrees.
double RaToLon(double ra_deg);
double LonToRa(double lon_deg);

// Midpoint of two longitudes, on the side of the shorter arc.
double Midpoint(double a, double b);
// n times the midpoint (the midpoint itself for n = 1).
double HarmonicMidpoint(int n, double a, double b);

// Closest conjunction over [t1, t2]: both distances of the offsets must be
// within `threshold`; then the minimum distance over 50 interpolated moments
// is compared with `limit`. `minimum_out` gets that minimum (threshold when
// the test fails at an end).
bool ClosestConjunction(double threshold, double limit, double t1, double dlon1, double dlat1, double t2,
                        double dlon2, double dlat2, double* minimum_out = nullptr);
// Closest opposition over [t1, t2] from two bodies' longitudes and latitudes
// at both ends.
bool ClosestOpposition(double threshold, double limit, double t1, double lon_a1, double lat_a1, double lon_b1,
                       double lat_b1, double t2, double lon_a2, double lat_a2, double lon_b2, double lat_b2,
                       double* minimum_out = nullptr);

}  // namespace zora

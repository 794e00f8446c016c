// The minor-planet layer behind the library call: positions from the built-in
// osculating elements against the Swiss Ephemeris, the call's modes and
// result area, and no change to the process.
#include "astro/minor_planets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "astro/angles.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

struct Reference {
  int year, month, day;
  double lon[5];  // Swiss apparent geocentric longitude of points 10..14, 0 h UT
};

const Reference kSwiss[] = {
    {1900, 1, 1, {258.8959, 271.0202, 292.3479, 260.6134, 17.3356}},
    {1955, 7, 20, {303.1282, 286.3388, 213.8319, 249.9899, 129.6646}},
    {2000, 1, 1, {251.5604, 184.3426, 277.8099, 134.1395, 245.7118}},
    {2024, 3, 1, {17.2337, 277.7060, 164.3475, 245.7459, 83.3587}},
    {2099, 12, 31, {241.7461, 34.6035, 264.9179, 330.1863, 61.1652}},
};

TEST(MinorPlanets, GeocentricLongitudesAgreeWithTheSwissEphemeris) {
  for (const Reference& r : kSwiss) {
    const double jd = JulianDayOf(CalendarToTime(r.year, r.month, r.day, 0.0));
    for (int k = 0; k < 5; ++k) {
      MinorPlanetResult res{1e10, 1e10, 1e10, 1e10};
      MinorPlanetCall(MinorBodyOfPoint(10 + k), jd, kMinorGeocentric, MinorPlanetObserver{}, 0, res);
      ASSERT_NE(res.lon_rad, 1e10);
      EXPECT_NEAR(SignedDifferenceDeg(res.lon_rad * kRadToDeg, r.lon[k]), 0, 0.05)
          << r.year << " point " << 10 + k;
    }
  }
}

TEST(MinorPlanets, BodyNumbersOfTheCall) {
  const int bodies[5] = {kMinorChiron, kMinorCeres, kMinorJuno, kMinorPallas, kMinorVesta};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(MinorBodyOfPoint(10 + k), bodies[k]);
    EXPECT_EQ(PointOfMinorBody(bodies[k]), 10 + k);
  }
  EXPECT_EQ(MinorBodyOfPoint(9), 0);
  EXPECT_EQ(PointOfMinorBody(15), -1);
}

// Mode 1 fills the four values (equatorial consistent with ecliptic); mode 3
// only the heliocentric longitude and latitude; an unknown body or mode
// leaves the area untouched.
TEST(MinorPlanets, ModesFillTheirPartOfTheResultArea) {
  const double jd = JulianDayOf(CalendarToTime(2010, 5, 5, 6.0));
  const MinorPlanetObserver observer{0, 0, 0.9, 0.2};
  MinorPlanetResult geo{1e10, 1e10, 1e10, 1e10};
  MinorPlanetCall(kMinorCeres, jd, kMinorGeocentric, observer, 0, geo);
  for (double v : {geo.ra_rad, geo.decl_rad, geo.lon_rad, geo.lat_rad}) EXPECT_NE(v, 1e10);
  // Declination from the ecliptic values with the obliquity of about 23.44.
  const double eps = 23.439 * kDegToRad;
  const double sin_decl = std::sin(geo.lat_rad) * std::cos(eps) +
                          std::cos(geo.lat_rad) * std::sin(eps) * std::sin(geo.lon_rad);
  EXPECT_NEAR(std::asin(sin_decl), geo.decl_rad, 1e-4);

  MinorPlanetResult helio{1e10, 1e10, 1e10, 1e10};
  MinorPlanetCall(kMinorCeres, jd, kMinorHeliocentric, observer, 0, helio);
  EXPECT_EQ(helio.ra_rad, 1e10);
  EXPECT_EQ(helio.decl_rad, 1e10);
  EXPECT_NE(helio.lon_rad, 1e10);
  EXPECT_NE(helio.lon_rad, geo.lon_rad);

  for (auto [body, mode] : {std::pair{15, 1}, std::pair{0, 1}, std::pair{kMinorCeres, 2}}) {
    MinorPlanetResult untouched{1e10, 1e10, 1e10, 1e10};
    MinorPlanetCall(body, jd, mode, observer, 0, untouched);
    EXPECT_EQ(untouched.lon_rad, 1e10) << body << " " << mode;
  }
}

// Outside the epochs 1800..2399 the nearest epoch's orbit is used: positions
// stay on a plausible orbit (radius between perihelion and aphelion).
TEST(MinorPlanets, MomentsOutsideTheEpochsUseTheNearestOne) {
  struct Case {
    int point;
    double rmin, rmax;
  };
  for (const Case& c : {Case{10, 8.2, 19.0}, Case{11, 2.5, 3.0}, Case{14, 2.1, 2.6}}) {
    for (int year : {-500, 1700, 2500, 3000}) {
      const MinorPlanetPosition p = MinorPlanetPositionUt(c.point, CalendarToTime(year, 1, 1, 0));
      ASSERT_TRUE(p.ok) << c.point << " " << year;
      EXPECT_GT(p.radius, c.rmin) << c.point << " " << year;
      EXPECT_LT(p.radius, c.rmax) << c.point << " " << year;
      EXPECT_TRUE(p.lon >= 0 && p.lon < 360);
    }
  }
  EXPECT_FALSE(MinorPlanetPositionUt(15, 0.5).ok);
}

TEST(MinorPlanets, CallLeavesTheCurrentFolderAlone) {
  const auto before = std::filesystem::current_path();
  MinorPlanetResult r;
  MinorPlanetCall(kMinorVesta, 2451545.0, kMinorGeocentric, MinorPlanetObserver{}, 0, r);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace
}  // namespace zora

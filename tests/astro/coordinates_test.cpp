#include "astro/coordinates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "astro/angles.h"
#include "astro/sun_moon.h"
#include "astro/time_scales.h"
#include "base/no_value.h"

namespace zora {
namespace {

TEST(Coordinates, TrueObliquityAtJ2000) {
  // IAU: mean 23.439291 deg, nutation in obliquity -5.8" at 2000 Jan 1.5.
  EXPECT_NEAR(Obliquity(1.0), 23.43769, 3e-4);
  // It decreases by about 47" a century.
  EXPECT_NEAR(Obliquity(0.0) - Obliquity(1.0), 0.0130, 0.0015);
}

TEST(Coordinates, CardinalPointsOfTheEcliptic) {
  const double t = 1.0;
  const double eps = Obliquity(t);
  struct Case {
    double lat, lon, ra, decl;
  };
  const Case cases[] = {
      {0, 0, 0, 0},        {0, 90, 90, eps},       {0, 180, 180, 0},
      {0, 270, 270, -eps}, {90, 0, 270, 90 - eps}, {-90, 0, 90, -(90 - eps)},
  };
  for (const Case& c : cases) {
    const EquatorialCoords q = EclipticToEquatorial(t, c.lat, c.lon);
    EXPECT_NEAR(q.ra_deg, c.ra, 1e-9) << c.lat << "," << c.lon;
    EXPECT_NEAR(q.decl_deg, c.decl, 1e-9) << c.lat << "," << c.lon;
  }
  // The equator's poles are ecliptic latitude 90 - eps.
  const EclipticCoords pole = EquatorialToEcliptic(90.0, 0.0, t);
  EXPECT_NEAR(pole.lat_deg, 90.0 - eps, 1e-9);
  EXPECT_NEAR(pole.lon_deg, 90.0, 1e-9);
}

TEST(Coordinates, EclipticAndEquatorialAreInverse) {
  for (double t : {-2.0, 0.5, 1.3}) {
    for (double lon = 0; lon < 360; lon += 23.7) {
      for (double lat : {-89.0, -40.0, -5.0, 0.0, 3.3, 60.0, 89.9}) {
        const EquatorialCoords q = EclipticToEquatorial(t, lat, lon);
        EXPECT_GE(q.ra_deg, 0.0);
        EXPECT_LT(q.ra_deg, 360.0);
        const EclipticCoords e = EquatorialToEcliptic(q.decl_deg, q.ra_deg, t);
        EXPECT_NEAR(e.lat_deg, lat, 1e-9);
        EXPECT_NEAR(std::remainder(e.lon_deg - lon, 360.0), 0.0, 1e-8) << lat << "," << lon;
      }
    }
  }
}

TEST(Coordinates, PolesGiveNoNaN) {
  for (double lon : {0.0, 90.0, 123.0, 270.0}) {
    const EquatorialCoords q = EclipticToEquatorial(1.0, 90.0, lon);
    EXPECT_FALSE(std::isnan(q.decl_deg));
    EXPECT_FALSE(std::isnan(q.ra_deg));
    const EclipticCoords e = EquatorialToEcliptic(-90.0, lon, 1.0);
    EXPECT_FALSE(std::isnan(e.lat_deg));
    EXPECT_FALSE(std::isnan(e.lon_deg));
  }
}

}  // namespace
}  // namespace zora

namespace zora {
namespace {

// The ecliptic coordinates of the zenith of a place at universal century time T.
EclipticCoords zenith(double t, double geo_lon, double geo_lat) {
  const double ramc = 15.0 * LocalSiderealTime(geo_lon, t);
  return EquatorialToEcliptic(geo_lat, ramc, t);
}

double great_circle_deg(double lon1, double lat1, double lon2, double lat2) {
  const double c = Sind(lat1) * Sind(lat2) + Cosd(lat1) * Cosd(lat2) * Cosd(lon1 - lon2);
  return std::acos(std::clamp(c, -1.0, 1.0)) * kRadToDeg;
}

TEST(Topocentric, NoShiftAtTheZenithFullParallaxAtTheHorizon) {
  const double t = 1.0123;
  const double moon_dist_au = 0.00257;
  const double parallax = 0.00244277 / moon_dist_au;
  for (double geo_lat : {-33.9, 0.0, 40.7, 51.5}) {
    const double geo_lon = 13.4;
    const EclipticCoords z = zenith(t, geo_lon, geo_lat);
    const EclipticCoords at_zenith = TopocentricCorrection(z.lon_deg, z.lat_deg, moon_dist_au, t, geo_lon,
                                                           geo_lat);
    EXPECT_LT(great_circle_deg(at_zenith.lon_deg, at_zenith.lat_deg, z.lon_deg, z.lat_deg), 1e-6);
    // A body on the horizon (the ecliptic pole side is irrelevant: take the
    // point 90 degrees from the zenith along the ecliptic when the zenith is
    // near the ecliptic, otherwise any horizon point): moved by the parallax.
    const EquatorialCoords zq = EclipticToEquatorial(t, z.lat_deg, z.lon_deg);
    const EclipticCoords horizon = EquatorialToEcliptic(
        zq.decl_deg - 90.0 < -90.0 ? zq.decl_deg + 90.0 : zq.decl_deg - 90.0, zq.ra_deg, t);
    const EclipticCoords moved = TopocentricCorrection(horizon.lon_deg, horizon.lat_deg, moon_dist_au, t,
                                                       geo_lon, geo_lat);
    EXPECT_NEAR(great_circle_deg(moved.lon_deg, moved.lat_deg, horizon.lon_deg, horizon.lat_deg), parallax,
                0.01 * parallax)
        << geo_lat;
  }
}

TEST(Topocentric, DistantBodiesBarelyMoveAndBadDistancesGiveNoValue) {
  const EclipticCoords far = TopocentricCorrection(123.0, 1.5, 30.0, 1.1, -74.0, 40.7);
  EXPECT_NEAR(far.lon_deg, 123.0, 1e-4);
  EXPECT_NEAR(far.lat_deg, 1.5, 1e-4);
  for (double bad : {0.0, -1.0, kNoValue}) {
    const EclipticCoords r = TopocentricCorrection(123.0, 1.5, bad, 1.1, -74.0, 40.7);
    EXPECT_EQ(r.lon_deg, kNoValue);
    EXPECT_EQ(r.lat_deg, kNoValue);
    // The chart's and the searches' entry point is the same correction.
    const EclipticPoint p = TopocentricPoint(123.0, 1.5, bad, 1.1, -74.0, 40.7);
    EXPECT_EQ(p.lon_deg, kNoValue) << bad;
    EXPECT_EQ(p.lat_deg, kNoValue) << bad;
  }
  // Longitude where the first denominator vanishes stays finite.
  for (double lon = 0; lon < 360; lon += 0.5) {
    const EclipticCoords r = TopocentricCorrection(lon, 0.0, 0.0025, 1.0, 0.0, 0.0);
    EXPECT_TRUE(std::isfinite(r.lon_deg) && std::isfinite(r.lat_deg)) << lon;
  }
}

}  // namespace
}  // namespace zora

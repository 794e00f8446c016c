// Computed points: the composite expression, the slow cyclic point, the
// Vertex, the longitude of equal declination, synodic phases, the angle at a
// body and phase sectors.
#include "astro/chart_points.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <string>

#include "astro/angles.h"
#include "astro/time_scales.h"
#include "base/no_value.h"

namespace zora {
namespace {

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

TEST(Composite, ExpressionsWithSignsConstantsAndRates) {
  double values[40];
  std::fill_n(values, 40, kNoValue);
  values[0] = 100;
  values[1] = 250;
  values[2] = 20;
  values[4] = 300;
  const double t2000 = CalendarToTime(2000, 1, 1, 0.0);
  const double one_year = 365.24219879 * kOneDay;
  const std::string plus_const = bytes({0, 254}) + "10.30" + bytes({254});        // Sun + 10 deg 30'
  const std::string minus_const = bytes({0, 251, 254}) + "10.30" + bytes({254});  // Sun - 10 deg 30'
  const std::string rate = bytes({0, 250, 253}) + "1.30" + bytes({253});          // Sun + 1.5 deg a year
  struct Case {
    std::string formula;
    double t;
    double expected;
  };
  const Case cases[] = {
      {std::string(kDefaultCompositeFormula), t2000, NormalizeDeg(100 + 250 - 20)},
      {bytes({4, 251, 0, 1}), t2000, NormalizeDeg(300 - 100 - 250)},  // the sign stays
      {bytes({4, 251, 0, 250, 1}), t2000, NormalizeDeg(300 - 100 + 250)},
      {plus_const, t2000, 110.5},
      {minus_const, t2000, 89.5},
      {rate, t2000 + 2 * one_year, 103},
      {rate, t2000 - one_year, 98.5},
      {bytes({0, 3}), t2000, kNoValue},   // Venus has no value
      {bytes({0, 45}), t2000, kNoValue},  // no such point
  };
  for (const Case& c : cases) {
    const double v = CompositeValue(c.formula, values, c.t);
    if (c.expected == kNoValue) EXPECT_EQ(v, kNoValue);
    else EXPECT_NEAR(v, c.expected, 1e-9);
  }
  // Members are the point bytes outside quotes: the digits of a constant
  // (bytes 48..57) are no points, even those below 40 would not be.
  const std::bitset<40> m = CompositeMembers(plus_const + bytes({251, 4}) + rate);
  EXPECT_TRUE(m[0]);
  EXPECT_TRUE(m[4]);
  EXPECT_EQ(m.count(), 2u);
  EXPECT_EQ(CompositeMembers(kDefaultCompositeFormula), std::bitset<40>(0b111));
}

TEST(ComputedPoints, SlowCyclicPoint) {
  // 180 + 0.0384 (12 (Y - 1900) + m) - 8.64 + 0.35 sin(0.523 (m + 3.23 - (Y - 2009)/65)),
  // m = D/30.5 + M - 1.
  EXPECT_NEAR(SlowCyclicPoint(2009, 1, 1), 221.9352442, 1e-6);
  EXPECT_NEAR(SlowCyclicPoint(1950, 6, 15), 194.2790778, 1e-6);
}

// The Vertex against the Swiss Ephemeris (linked here as the independent
// reference) at the same RAMC and obliquity: at and near the equator, where
// the western and eastern meetings with the prime vertical are both on the
// ecliptic, and across the tropics.
TEST(ComputedPoints, VertexAgreesWithTheSwissEphemeris) {
  for (double eps : {23.4393, 23.4667}) {
    for (double lat : {0.0, 0.03, -0.03, 0.08, -0.08, 5.0, -5.0, 12.0, -12.0, 22.0, -22.0}) {
      for (double ramc = 0; ramc < 360; ramc += 7.5) {
        double cusps[13], ascmc[10];
        swe_houses_armc(ramc, lat, eps, 'P', cusps, ascmc);
        const double vertex = VertexDeg(ramc, eps, lat);
        EXPECT_NEAR(SignedDifferenceDeg(vertex, ascmc[SE_VERTEX]), 0, 1e-8)
            << "lat " << lat << " ramc " << ramc << " eps " << eps;
        EXPECT_GE(vertex, 0.0);
        EXPECT_LT(vertex, 360.0);
      }
    }
  }
}

TEST(ComputedPoints, LongitudeOfEqualDeclination) {
  const double eps = 23.44;
  struct Case {
    double decl, ra, expected;
  };
  const Case cases[] = {
      {0, 10, 0},     // on the equator, autumn side excluded
      {0, 200, 180},  // on the equator, RA between 90 and 270
      {eps, 90, 90},  // the solstice (no rounding failure at the top)
      {eps + 2, 80, std::asin(Sind(eps - 2) / Sind(eps)) * kRadToDeg},  // mirrored at the solstice
      {-eps, 270, 270},
  };
  for (const Case& c : cases) {
    const double lon = EqualDeclinationLon(c.decl, c.ra, eps);
    EXPECT_NEAR(SignedDifferenceDeg(lon, c.expected), 0, 1e-6) << c.decl << " " << c.ra;
  }
  // The ecliptic point found has the body's declination.
  for (double decl : {-20.0, -5.0, 7.0, 19.0}) {
    for (double ra : {30.0, 150.0}) {
      const double lon = EqualDeclinationLon(decl, ra, eps);
      EXPECT_NEAR(std::asin(Sind(eps) * Sind(lon)) * kRadToDeg, decl, 1e-9);
      EXPECT_EQ(Cosd(lon) > 0, Cosd(ra) > 0) << decl << " " << ra;  // the body's side of the solstices
    }
  }
}

TEST(Phases, SynodicPhaseAndSectors) {
  double lon[40], helio_lon[40], helio_lat[15], radius[15];
  std::fill_n(lon, 40, kNoValue);
  std::fill_n(helio_lon, 40, kNoValue);
  std::fill_n(helio_lat, 15, 0.0);
  std::fill_n(radius, 15, kNoValue);
  lon[0] = 10;
  lon[1] = 100;
  helio_lon[0] = 190;  // the Earth
  radius[0] = 1;
  EXPECT_NEAR(SynodicPhase(1, lon, helio_lon, helio_lat, radius), 90, 1e-9);
  // Mars (b >= 4) at opposition (same heliocentric longitude as the Earth) and at
  // conjunction behind the Sun.
  radius[4] = 1.5;
  helio_lon[4] = 190;
  EXPECT_NEAR(SynodicPhase(4, lon, helio_lon, helio_lat, radius), 0, 1e-9);
  helio_lon[4] = 10;
  EXPECT_NEAR(SynodicPhase(4, lon, helio_lon, helio_lat, radius), 180, 1e-9);
  // Missing inputs.
  radius[5] = 5.2;
  EXPECT_EQ(SynodicPhase(5, lon, helio_lon, helio_lat, radius), kNoValue);
  lon[1] = kNoValue;
  EXPECT_EQ(SynodicPhase(1, lon, helio_lon, helio_lat, radius), kNoValue);

  struct Sector {
    double angle;
    int sector;
  };
  for (const Sector& s : {Sector{0, 1}, Sector{44.99, 1}, Sector{45, 2}, Sector{359.99, 8}, Sector{360, 8},
                          Sector{kNoValue, -1}})
    EXPECT_EQ(PhaseSectorOf(s.angle), s.sector) << s.angle;
}

TEST(Geometry, AngleAtABody) {
  const HelioPoint earth{0, 0, 1}, mars{90, 0, 2};
  // At the Earth between the Sun and Mars: atan(2) = 63.43 degrees; Mars
  // lies behind, so 180 + f.
  const double f = std::atan(2.0) * kRadToDeg;
  EXPECT_NEAR(AngleAtBody(0, earth, 4, mars), 180 + f, 1e-9);
  EXPECT_NEAR(AngleAtBody(4, mars, 0, earth), 180 + f, 1e-9);  // B is always the smaller index
  const HelioPoint mars_ahead{270, 0, 2};
  EXPECT_NEAR(AngleAtBody(0, earth, 4, mars_ahead), 180 - f, 1e-9);
  EXPECT_EQ(AngleAtBody(4, mars, 4, mars), kNoValue);
  EXPECT_EQ(AngleAtBody(0, earth, 4, HelioPoint{}), kNoValue);
}

}  // namespace
}  // namespace zora

// House systems against cusps of the Swiss Ephemeris (swe_houses, Berlin,
// 1990-06-15 12:30 UT), their polar behaviour, and the house of a longitude.
#include "astro/houses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "astro/angles.h"
#include "astro/chart_compute.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

constexpr double kLat = 52.52, kLon = 13.40;
const double kT = CalendarToTime(1990, 6, 15, 12.5);

struct SystemCase {
  int system;
  Cusps swiss;  // swe_houses cusps 1..12
};

// The sidereal-time and obliquity formulas differ slightly from the Swiss
// Ephemeris: the cusps here agree to 11.9", cusp 10 of Morinus to 13.8" (the
// reference values are rounded to 0.0001 degrees).
constexpr double kSwissTolerance = 15.0 / 3600;
const SystemCase kSwissCusps[] = {
    {0,
     {190.0427, 214.9668, 246.4845, 283.2849, 318.7838, 347.6882, 10.0427, 34.9668, 66.4845, 103.2849,
      138.7838, 167.6882}},
    {1,
     {190.0427, 214.8837, 246.1078, 283.2849, 318.9017, 347.6920, 10.0427, 34.8837, 66.1078, 103.2849,
      138.9017, 167.6920}},
    {2,
     {190.0427, 212.3686, 242.3051, 283.2849, 321.6232, 348.6175, 10.0427, 32.3686, 62.3051, 103.2849,
      141.6232, 168.6175}},
    {3,
     {190.0427, 224.4594, 255.8745, 283.2849, 309.3807, 337.5948, 10.0427, 44.4594, 75.8745, 103.2849,
      129.3807, 157.5948}},
    {4,
     {190.0427, 218.4356, 247.3837, 283.2849, 313.1347, 341.4870, 10.0427, 38.4356, 67.3837, 103.2849,
      133.1347, 161.4870}},
};

TEST(Houses, QuadrantSystemsAgreeWithSwissEphemeris) {
  for (const SystemCase& c : kSwissCusps) {
    ChartSettings s;
    s.HouseSystem = c.system;
    const Cusps cusps = Houses(kLat, kLon, kT, 84.0, s);
    for (int i = 0; i < 12; ++i)
      EXPECT_NEAR(SignedDifferenceDeg(NormalizeDeg(cusps[i]), c.swiss[i]), 0.0, kSwissTolerance)
          << HouseSystemName(c.system) << " cusp " << i + 1;
  }
}

TEST(Houses, DerivedSystemsFollowTheirAngles) {
  const double asc = 190.0427, mc = 103.2849, sun = 84.15;
  auto cusps_of = [&](int system) {
    ChartSettings s;
    s.HouseSystem = system;
    return Houses(kLat, kLon, kT, sun, s);
  };
  for (int j = 0; j < 12; ++j) {
    EXPECT_NEAR(SignedDifferenceDeg(NormalizeDeg(cusps_of(5)[j]), asc + 30 * j), 0, kSwissTolerance);
    EXPECT_NEAR(SignedDifferenceDeg(cusps_of(6)[j], mc + 30 * (j - 9)), 0, kSwissTolerance);
    EXPECT_NEAR(cusps_of(7)[j], sun + 30 * j, 1e-9);
    EXPECT_NEAR(cusps_of(11)[j], 180.0 + 30 * j, 1e-9);  // Ascendant in Libra
  }
  // Porphyry trisects the quadrants between the Regiomontanus angles.
  const Cusps p = cusps_of(12);
  EXPECT_NEAR(SignedDifferenceDeg(p[1], p[0]), SignedDifferenceDeg(p[3], p[0]) / 3, 1e-9);
  EXPECT_NEAR(SignedDifferenceDeg(p[5], p[3]), 2 * SignedDifferenceDeg(p[6], p[3]) / 3, 1e-9);
  // Morinus: cusp 10 is the longitude of the equator point at RAMC.
  EXPECT_NEAR(SignedDifferenceDeg(NormalizeDeg(cusps_of(10)[9]), 105.6691), 0, kSwissTolerance);
}

TEST(Houses, SystemNamesAsShown) {
  EXPECT_STREQ(HouseSystemName(1), "PLACIDUS");
  EXPECT_STREQ(HouseSystemName(9), "1 DAY - 12 EP");
  EXPECT_STREQ(HouseSystemName(13), "");
}

TEST(Houses, PolarRuleUsesDayEastPointsInTheNorthOnly) {
  ChartSettings placidus;  // HouseSystem 1, PolarHouseMode 0
  ChartSettings day_ep;
  day_ep.HouseSystem = 9;
  EXPECT_EQ(Houses(70, kLon, kT, 0, placidus), Houses(70, kLon, kT, 0, day_ep));
  EXPECT_NE(Houses(-70, kLon, kT, 0, placidus), Houses(-70, kLon, kT, 0, day_ep));
  EXPECT_EQ(placidus.HouseSystem, 1);
  // Systems 5..11 are kept above the polar circle.
  EXPECT_EQ(PolarHouseSystem(5, 70, 1), 5);
  EXPECT_EQ(PolarHouseSystem(12, 70, 1), 9);
  EXPECT_EQ(PolarHouseSystem(1, 66, 0), 1);
}

// Quadrant systems south of the polar circle (and at any latitude given to
// the cusp formulas directly) finish and give a cusp or the no-value sentinel,
// never NaN.
TEST(Houses, PolarQuadrantCuspsAreValuesOrNoValue) {
  for (double lat : {-89.0, -80.0, -70.0, 75.0, 85.0}) {
    for (double ramc = 0; ramc < 360; ramc += 7.5) {
      HouseFrame f;
      f.ramc_deg = ramc;
      f.obliquity_deg = 23.44;
      f.lat_deg = lat;
      for (int system : {0, 1, 2, 3, 4, 12}) {
        for (double cusp : HouseCusps(system, f)) {
          EXPECT_FALSE(std::isnan(cusp)) << system << " " << lat << " " << ramc;
          EXPECT_TRUE(cusp == kNoValue || std::fabs(cusp) < 1000) << system;
        }
      }
    }
  }
  // Where the Midheaven is circumpolar Koch's semi-arc has no value.
  HouseFrame f;
  f.ramc_deg = 90;
  f.obliquity_deg = 23.44;
  f.lat_deg = -80;
  const Cusps koch = HouseCusps(4, f);
  EXPECT_EQ(koch[9], kNoValue);
  EXPECT_NE(koch[0], kNoValue);  // the Ascendant needs no semi-arc
  // Placidus keeps the Midheaven and the lower Midheaven, which need no
  // semi-arc, where its intermediate cusps have no solution.
  int without_solution = 0;
  for (double ramc = 0; ramc < 360; ramc += 5) {
    f.ramc_deg = ramc;
    const Cusps placidus = HouseCusps(1, f);
    if (std::count(placidus.begin(), placidus.end(), kNoValue) > 0) ++without_solution;
    EXPECT_NEAR(NormalizeDeg(placidus[9]), MidheavenDeg(ramc, 23.44), 1e-9) << ramc;
    EXPECT_NEAR(NormalizeDeg(placidus[3]), NormalizeDeg(MidheavenDeg(ramc, 23.44) + 180), 1e-9);
  }
  EXPECT_GT(without_solution, 0);
}

TEST(Houses, FromMidheavenCountsFromTheGivenMidheaven) {
  ChartSettings s;
  s.HouseSystem = 6;
  const Cusps c = HousesFromMidheaven(kLat, kT, 100.0, 0, s);
  EXPECT_DOUBLE_EQ(c[9], 100.0);
  EXPECT_DOUBLE_EQ(c[0], 190.0);
  s.HouseSystem = 2;
  const Cusps r = HousesFromMidheaven(kLat, kT, 100.0, 0, s);
  EXPECT_NEAR(r[9], 100.0, 1e-9);
  s.HouseSystem = 9;
  const Cusps ep = HousesFromMidheaven(kLat, kT, 100.0, 0, s);
  EXPECT_EQ(ep[0], ep[11]);
}

TEST(Houses, HouseOfLongitude) {
  const double cusps[12] = {190, 215, 246, 283, 319, 348, 10, 35, 66, 103, 139, 168};
  struct Case {
    double lon;
    int mode0, mode1;
  };
  const Case cases[] = {
      {190, 1, 1}, {200, 1, 1}, {214.9, 1, 2}, {350, 6, 6},
      {5, 6, 7},   {10, 6, 7},  {100, 9, 10},  {189.9, 12, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HouseOfLongitude(cusps, c.lon, 0), c.mode0) << c.lon;
    EXPECT_EQ(HouseOfLongitude(cusps, c.lon, 1), c.mode1) << c.lon;
  }
  double broken[12];
  std::copy(std::begin(cusps), std::end(cusps), broken);
  broken[4] = kNoValue;
  EXPECT_EQ(HouseOfLongitude(broken, 200, 0), 0);
}

TEST(Houses, SignToHouseMapsEachSignOntoItsHouse) {
  TChartRecord c;
  for (int k = 0; k < 12; ++k) c.Lon[point::Cusp(k + 1)] = NormalizeDeg(100 + 31 * k);
  EXPECT_NEAR(SignToHouse(c, 0), 100, 1e-9);
  EXPECT_NEAR(SignToHouse(c, 15), 115.5, 1e-9);
  // The twelfth sign runs to 360 and maps between cusps 12 and 1.
  EXPECT_NEAR(SignToHouse(c, 345), 90.5, 1e-9);  // halfway from cusp 12 (81) to cusp 1 (100)
  c.Lon[point::kCusp1] = kNoValue;
  EXPECT_EQ(SignToHouse(c, 15), kNoValue);
}

}  // namespace
}  // namespace zora

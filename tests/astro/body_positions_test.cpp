// Sun, Moon and planet positions against the Swiss Ephemeris (Moshier mode,
// apparent geocentric positions of date, values computed once with libswe
// at the same ephemeris times), and the behaviour of the settings.
#include "astro/body_positions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/chart_record.h"
#include "astro/outer_planets_kepler.h"
#include "astro/series.h"

namespace zora {
namespace {

double arcsec_diff(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d) * 3600.0;
}

struct LonLat {
  double lon, lat;
};

struct Reference {
  double century_time_et;
  LonLat body[10];
};

// Swiss Ephemeris, SEFLG_MOSEPH, bodies 0..9 (Sun, Moon, Mercury..Pluto).
const Reference kReferences[] = {
    {0.05,
     {{279.669935, 0.000170},
      {216.856487, 4.185256},
      {279.447546, 2.594406},
      {321.942582, -1.783348},
      {203.256342, 1.687031},
      {20.677045, -1.283301},
      {318.525364, -1.131778},
      {270.673509, -0.210961},
      {96.700199, -1.027189},
      {80.350391, -8.481397}}},
    {0.5,
     {{280.004517, -0.000024},
      {61.411245, 3.781603},
      {299.446924, -1.224437},
      {316.979361, 0.630712},
      {182.211078, 2.512488},
      {306.505272, -0.584009},
      {169.437439, 2.006194},
      {92.682740, 0.268925},
      {197.266004, 1.591668},
      {137.798535, 8.201541}}},
    {1,
     {{280.368167, 0.000232},
      {223.314895, 5.170947},
      {271.888125, -0.994753},
      {241.564905, 2.066369},
      {327.962740, -1.067792},
      {25.253000, -1.262177},
      {40.395654, -2.444826},
      {314.809186, -0.658333},
      {303.192955, 0.234991},
      {251.454683, 10.855201}}},
    {1.2345,
     {{83.302511, 0.000076},
      {41.075200, 0.716530},
      {65.326314, -1.591385},
      {128.242461, 2.038667},
      {134.493743, 1.347759},
      {36.219871, -1.104899},
      {337.202714, -1.570391},
      {50.925994, -0.310495},
      {357.615362, -1.217626},
      {299.944012, -2.613588}}},
    {1.95,
     {{281.065142, 0.000148},
      {217.709315, 4.082854},
      {299.789150, -0.453514},
      {303.620314, -1.575802},
      {210.461352, 1.456657},
      {30.225499, -1.231551},
      {140.777930, 1.033187},
      {358.121923, -0.734849},
      {156.179324, 0.667411},
      {27.475099, -17.113043}}},
};

// Allowed difference per body, arc seconds: the series' own accuracy plus the
// simpler nutation and aberration of the reduction (Neptune's and Pluto's
// series drift by up to 20" towards 2100).
const double kToleranceArcsec[10] = {5, 10, 10, 15, 15, 10, 15, 15, 30, 25};

TEST(BodyPositions, MatchSwissEphemerisAcrossTheCentury) {
  for (const Reference& ref : kReferences) {
    const SunPosition sun = SunPositionEt(ref.century_time_et);
    BodyPosition ours[10];
    ours[0] = sun.body;
    ours[1] = MoonPositionEt(ref.century_time_et).body;
    for (int b = 2; b <= 9; ++b) ours[b] = PlanetPositionEt(b, ref.century_time_et, sun.basis);
    for (int b = 0; b <= 9; ++b) {
      EXPECT_LE(arcsec_diff(ours[b].lon_deg, ref.body[b].lon), kToleranceArcsec[b])
          << "body " << b << " T_E " << ref.century_time_et;
      EXPECT_LE(std::fabs(ours[b].lat_deg - ref.body[b].lat) * 3600.0, kToleranceArcsec[b])
          << "body " << b << " T_E " << ref.century_time_et;
      EXPECT_GE(ours[b].lon_deg, 0.0);
      EXPECT_LT(ours[b].lon_deg, 360.0);
      EXPECT_GE(ours[b].ra_deg, 0.0);
      EXPECT_LT(ours[b].ra_deg, 360.0);
    }
  }
}

TEST(BodyPositions, SunFieldsAndBasisComeFromTheSunSeries) {
  const double te = 1.0 + 64.0 / 86400.0 / 36525.0;  // 2000 Jan 1.5 UT plus about a minute
  const SunPosition sun = SunPositionEt(te);
  const series::Spherical s = series::Sun200(te - 1.0);
  EXPECT_DOUBLE_EQ(sun.basis.series_lon_deg, s.lon_deg);
  EXPECT_DOUBLE_EQ(sun.basis.series_lat_deg, s.lat_deg);
  EXPECT_DOUBLE_EQ(sun.basis.series_radius_au, s.dist);
  EXPECT_DOUBLE_EQ(sun.basis.lon_deg, sun.body.lon_deg);
  EXPECT_DOUBLE_EQ(sun.body.helio_lon_deg, s.lon_deg);
  EXPECT_DOUBLE_EQ(sun.body.helio_lat_deg, -s.lat_deg);
  EXPECT_DOUBLE_EQ(sun.body.radius_au, s.dist);
  EXPECT_EQ(sun.body.dist_au, kNoValue);
  EXPECT_NEAR(sun.body.radius_au, 0.9833, 1e-3);
}

TEST(BodyPositions, ApparentSunLagsTheGeometricOneByTheAberration) {
  SeriesSettings geometric;
  geometric.apparent_positions = false;
  for (double te : {0.3, 1.0, 1.7}) {
    const SunPosition app = SunPositionEt(te);
    const SunPosition geo = SunPositionEt(te, geometric);
    const double lag = (geo.body.lon_deg - app.body.lon_deg) * 3600.0;
    EXPECT_GT(lag, 19.5) << te;
    EXPECT_LT(lag, 21.0) << te;
    EXPECT_NEAR(app.body.lat_deg, geo.body.lat_deg, 0.01 / 3600.0);
  }
}

TEST(BodyPositions, MoonDistanceNodeAndApogee) {
  for (double te : {0.1, 0.77, 1.0, 1.5}) {
    const MoonPosition moon = MoonPositionEt(te);
    // 56..64 Earth radii.
    EXPECT_GT(moon.body.dist_au, 56 * 4.26346e-5);
    EXPECT_LT(moon.body.dist_au, 64 * 4.26346e-5);
    EXPECT_EQ(moon.body.helio_lon_deg, kNoValue);
    EXPECT_GE(moon.node_lon_deg, 0.0);
    EXPECT_LT(moon.node_lon_deg, 360.0);
    EXPECT_GE(moon.apogee_lon_deg, 0.0);
    EXPECT_LT(moon.apogee_lon_deg, 360.0);
    SeriesSettings mean;
    mean.mean_node = true;
    const MoonPosition m = MoonPositionEt(te, mean);
    const double two_d_minus_two_f = 2.0 * (moon.elongation_deg - moon.arg_latitude_deg);
    double shift = m.node_lon_deg - moon.node_lon_deg;
    if (shift > 180) shift -= 360;
    if (shift < -180) shift += 360;
    EXPECT_NEAR(shift, 1.6 * std::sin(two_d_minus_two_f * 0.0174532925199433), 1e-9);
    EXPECT_EQ(m.body.lon_deg, moon.body.lon_deg);
  }
  // The mean node at 1900 Jan 0.5 and the mean apogee are the polynomials' constants.
  SeriesSettings mean;
  mean.mean_node = true;
  const MoonPosition at0 = MoonPositionEt(0.0, mean);
  EXPECT_NEAR(at0.node_lon_deg, 259.183275, 1e-12);
  EXPECT_NEAR(at0.apogee_lon_deg, 334.329555 + 180.0 - 360.0, 1e-12);
  // Dist near 60.3 Earth radii on average: the mean parallax term alone.
  EXPECT_NEAR(MoonPositionEt(1.0).body.dist_au, 0.00257, 0.0002);
}

TEST(BodyPositions, PlanetIndexOutsideMercuryToPlutoGivesNoValue) {
  const SunPosition sun = SunPositionEt(1.0);
  for (int b : {-1, 0, 1, 10, 14, 40}) {
    const BodyPosition p = PlanetPositionEt(b, 1.0, sun.basis);
    EXPECT_EQ(p.lon_deg, kNoValue) << b;
    EXPECT_EQ(p.radius_au, kNoValue) << b;
    EXPECT_EQ(p.ra_deg, kNoValue) << b;
  }
}

TEST(BodyPositions, SunBasisOfAnotherMomentIsNotUsed) {
  const double te = 1.1;
  const SunPosition right = SunPositionEt(te);
  const SunPosition wrong = SunPositionEt(te + 0.01);
  for (int b = 2; b <= 9; ++b) {
    const BodyPosition a = PlanetPositionEt(b, te, right.basis);
    const BodyPosition c = PlanetPositionEt(b, te, wrong.basis);
    EXPECT_EQ(a.lon_deg, c.lon_deg) << b;
    EXPECT_EQ(a.dist_au, c.dist_au) << b;
  }
}

TEST(BodyPositions, HeliocentricFieldsMatchTheSeries) {
  const double te = 1.3;
  const SunPosition sun = SunPositionEt(te);
  const int numbers[10] = {0, 0, 1, 2, 4, 5, 6, 7, 8, 9};
  for (int b = 2; b <= 9; ++b) {
    const BodyPosition p = PlanetPositionEt(b, te, sun.basis);
    const series::Spherical s = series::PlanetSeries(numbers[b], te - 1.0);
    EXPECT_NEAR(p.helio_lon_deg, s.lon_deg, 1e-9) << b;
    EXPECT_NEAR(p.helio_lat_deg, s.lat_deg, 1e-9) << b;
    EXPECT_NEAR(p.radius_au, s.dist, 1e-12 * s.dist) << b;
  }
}

TEST(BodyPositions, UranusAndNeptuneTakeTheKeplerianLongitudeBefore1600) {
  // At T_E = -3 exactly the series stands; just below, the Keplerian path.
  for (int b : {7, 8}) {
    const SunPosition at = SunPositionEt(-3.0);
    const BodyPosition series_lon = PlanetPositionEt(b, -3.0, at.basis);
    const OuterKeplerResult k = OuterPlanetKepler(b, -3.0, at.basis.lon_deg, at.basis.series_radius_au);
    EXPECT_NE(series_lon.lon_deg, k.geo_lon_deg);
    // The two agree to a few hundredths of a degree at the switch.
    EXPECT_LT(arcsec_diff(series_lon.lon_deg, k.geo_lon_deg), 120.0) << b;

    const double before = -3.0 - 1e-9;
    const SunPosition sb = SunPositionEt(before);
    const BodyPosition p = PlanetPositionEt(b, before, sb.basis);
    const OuterKeplerResult kb = OuterPlanetKepler(b, before, sb.basis.lon_deg, sb.basis.series_radius_au);
    EXPECT_EQ(p.lon_deg, kb.geo_lon_deg) << b;
    // Only the longitude is replaced.
    const series::Spherical s = series::PlanetSeries(b, before - 1.0);
    EXPECT_NEAR(p.helio_lon_deg, s.lon_deg, 1e-9);
  }
}

TEST(BodyPositions, UniversalTimeEntriesApplyDeltaT) {
  const double t = 0.9;  // 1990
  const SunPosition sun = SunPositionUt(t);
  const double te = EphemerisTime(t);
  EXPECT_GT(te, t);
  EXPECT_EQ(sun.basis.century_time_et, te);
  EXPECT_EQ(sun.body.lon_deg, SunPositionEt(te).body.lon_deg);
  EXPECT_EQ(MoonPositionUt(t).body.lon_deg, MoonPositionEt(te).body.lon_deg);
  EXPECT_EQ(PlanetPosition(point::kMars, t, sun.basis).lon_deg,
            PlanetPositionEt(point::kMars, te, sun.basis).lon_deg);
  SeriesSettings no_delta_t;
  no_delta_t.delta_t_setting = 0;
  EXPECT_EQ(MoonPositionUt(t, no_delta_t).body.lon_deg, MoonPositionEt(t, no_delta_t).body.lon_deg);
  // The Moon moves about half an arc second per second of delta T.
  EXPECT_GT(arcsec_diff(MoonPositionUt(t).body.lon_deg, MoonPositionUt(t, no_delta_t).body.lon_deg), 20.0);
}

TEST(OuterPlanetsKepler, MatchSwissEphemerisInTheMiddleAges) {
  struct Case {
    int body;
    double century_time_et;
    double geo_lon;               // apparent geocentric longitude
    double helio_lat, radius_au;  // geometric heliocentric, of date
    double lon_tolerance_deg;
  };
  // Swiss Ephemeris (Moshier) in 1500 and 1250.
  const Case cases[] = {
      {7, -4, 323.480365, -0.740576, 20.030120, 0.03},
      {8, -4, 284.380554, 0.669718, 30.178552, 0.08},
      {7, -6.5, 328.063199, -0.759327, 20.063246, 0.03},
      {8, -6.5, 96.601500, -0.835408, 29.921718, 0.08},
  };
  for (const Case& c : cases) {
    const SunPosition sun = SunPositionEt(c.century_time_et);
    EXPECT_LT(arcsec_diff(PlanetPositionEt(c.body, c.century_time_et, sun.basis).lon_deg, c.geo_lon),
              c.lon_tolerance_deg * 3600)
        << c.body << " " << c.century_time_et;
    // The latitude and radius corrections are in their own units (1e-6 degree, 1e-6 AU):
    // a slip of a power of ten moves these far beyond the elements' own error.
    const OuterKeplerResult k = OuterPlanetKepler(c.body, c.century_time_et, sun.basis.lon_deg,
                                                  sun.basis.series_radius_au);
    EXPECT_NEAR(k.helio_lat_deg, c.helio_lat, 30.0 / 3600) << c.body << " " << c.century_time_et;
    EXPECT_NEAR(k.radius_au, c.radius_au, 0.005) << c.body << " " << c.century_time_et;
  }
  EXPECT_EQ(OuterPlanetKepler(6, -4.0, 0.0, 1.0).geo_lon_deg, 0.0);
}

}  // namespace
}  // namespace zora

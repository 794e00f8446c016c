// New moons, eclipses, mundane positions and the small routines of the
// searches, against dates of real events.
#include "astro/lunations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/angles.h"
#include "astro/chart_compute.h"
#include "astro/coordinates.h"
#include "astro/houses.h"
#include "astro/sun_moon.h"
#include "astro/time_scales.h"
#include "fixtures/birth_block.h"

namespace zora {
namespace {

constexpr double kHour = kOneDay / 24.0;
constexpr double kMinute = kHour / 60.0;

double ut(int y, int m, int d, double h) { return CalendarToTime(y, m, d, h); }

// New moons (UT) as published: 1999-08-11 11:08, 2009-01-26 07:55,
// 2009-07-22 02:35, 2024-04-08 18:21.
TEST(NewMoon, RefinedNewMoonsOfPublishedDates) {
  for (double nm : {ut(1999, 8, 11, 11 + 8 / 60.0), ut(2009, 1, 26, 7 + 55 / 60.0),
                    ut(2009, 7, 22, 2 + 35 / 60.0), ut(2024, 4, 8, 18 + 21 / 60.0)}) {
    // The mean new moon of the lunation lies within a day; refining it gives
    // the conjunction to a few minutes.
    const double mean = MeanNewMoon(0, nm - 5 * kOneDay);
    EXPECT_NEAR(mean, nm, 0.6 * kOneDay);
    const double refined = RefinedNewMoon(mean);
    EXPECT_NEAR(refined, nm, 3 * kMinute);
    EXPECT_NEAR(SignedDifferenceDeg(MoonLonAt(refined), SunLonAt(refined)), 0, 0.01);
  }
}

TEST(NewMoon, PrenatalNewMoon) {
  const double nm = RefinedNewMoon(MeanNewMoon(-1, ut(2009, 7, 22, 2.5)));
  const double before = RefinedNewMoon(MeanNewMoon(-2, ut(2009, 7, 22, 2.5)));
  struct Case {
    double t, chosen;
  };
  const Case cases[] = {
      {nm + 1.5 * kHour, nm},       // up to two hours after
      {nm - 1.5 * kHour, nm},       // or before: the new moon nearby is taken
      {nm + 10 * kOneDay, nm},      // the last one before
      {nm - 3 * kHour, before},     // before it: the previous lunation
      {(nm + before) / 2, before},  // halfway between: the earlier
  };
  for (const Case& c : cases) {
    const NewMoon p = PrenatalNewMoon(c.t);
    EXPECT_NEAR(p.time, c.chosen, 1e-9) << (c.t - nm) / kOneDay;
    EXPECT_NEAR(p.moon_lon, MoonLonAt(c.chosen), 1e-9);
  }
}

// With the default settings (anywhere on the grid of longitudes 0..180 east,
// at least 50 %) the eclipses of 2009-01-26 (annular, Indian Ocean) and
// 2009-07-22 (total, Asia) bracket a chart in between.
TEST(Eclipses, SearchFindsTheEclipsesAroundAChart) {
  const EclipsePoints e = EclipseSearch(13.4, 52.5, ut(2009, 5, 1, 0.0));
  EXPECT_NEAR(e.prev_time, ut(2009, 1, 26, 7 + 55 / 60.0), 5 * kMinute);
  EXPECT_NEAR(e.next_time, ut(2009, 7, 22, 2 + 35 / 60.0), 5 * kMinute);
  EXPECT_NEAR(e.prev_moon_lon, MoonLonAt(e.prev_time), 1e-9);
  EXPECT_NEAR(e.next_moon_lon, MoonLonAt(e.next_time), 1e-9);
  // A chart at the eclipse itself has it on both sides.
  const double at = e.next_time;
  const EclipsePoints same = EclipseSearch(13.4, 52.5, at);
  EXPECT_EQ(same.prev_time, at);
  EXPECT_EQ(same.next_time, at);
}

TEST(Eclipses, TestAtThePlaceAndAnywhere) {
  const double nm = ut(1999, 8, 11, 11 + 8 / 60.0);
  EclipseSettings here;
  here.mode = 0;
  struct Case {
    double lon, lat;
    bool seen;
  };
  // Berlin saw about 88 % of the Sun covered; Sydney was at night.
  for (const Case& c : {Case{13.4, 52.5, true}, Case{151.2, -33.9, false}})
    EXPECT_EQ(SolarEclipseAt(nm, c.lon, c.lat, here), c.seen) << c.lon;
  EXPECT_TRUE(SolarEclipseAt(nm, 0, 0));
  // The new moon before had no eclipse anywhere.
  EXPECT_FALSE(SolarEclipseAt(RefinedNewMoon(MeanNewMoon(-2, nm)), 0, 0));
  // Only the accepted types count.
  EclipseSettings none;
  none.accepted_types = 0;
  EXPECT_FALSE(SolarEclipseAt(nm, 0, 0, none));
}

TEST(Eclipses, ObscurationAndTypes) {
  EXPECT_EQ(SolarObscuration(0.27, 0.26, 0.6), 0.0);
  EXPECT_NEAR(SolarObscuration(0.27, 0.27, 0.0), 100.0, 1e-9);
  EXPECT_NEAR(SolarObscuration(0.27, 0.27, 0.27), 39.1, 0.1);  // lens of two equal discs
  struct Case {
    double obscuration, rs, rm;
    int type;
  };
  const Case cases[] = {
      {40, 0.27, 0.27, -1},
      {60, 0.27, 0.28, kEclipsePartial},
      {99, 0.26, 0.28, kEclipseTotal},
      {99, 0.28, 0.26, kEclipseAnnular},
      {99, 0.270, 0.271, kEclipseCentralEqual},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SolarEclipseType(c.obscuration, c.rs, c.rm, 50), c.type) << c.obscuration;
}

// No eclipse within the range: points 15 and 16 and their moments stay at no
// value in the chart.
TEST(Eclipses, NoEclipseInRangeLeavesThePointsWithoutValue) {
  ChartSettings s;
  s.Eclipse.accepted_types = 0;
  TChartRecord c = testing::chart_of({.year = 2009, .month = 5, .day = 1}, {15, 16});
  ComputeChart(c, 0, 0.0, ChartContext{&s, nullptr});
  for (double v : {c.Lon[15], c.Lon[16], c.PrevEclipseTime, c.NextEclipseTime}) EXPECT_EQ(v, kNoValue);
  EXPECT_EQ(c.SiderealLon[15], kNoValue);
  EXPECT_EQ(c.NodeLon[16], kNoValue);
}

TEST(Eclipses, ChartPointsFromTheSearch) {
  TChartRecord c = testing::chart_of({.year = 2009, .month = 5, .day = 1}, {16});
  ComputeChart(c, 0, 0.0, ChartContext{});
  const EclipsePoints e = EclipseSearch(0, 0, c.ChartTime);
  EXPECT_EQ(c.NextEclipseTime, e.next_time);
  EXPECT_EQ(c.PrevEclipseTime, e.prev_time);
  EXPECT_NEAR(c.Lon[16], NormalizeDeg(e.next_moon_lon), 1e-12);
}

// Mundane positions: 270 on the meridian above the horizon, 90 below; the
// diurnal motion runs against the count (359 just after rising, 181 just
// before setting); a body exactly on the horizon has none.
TEST(Mundane, PositionsAroundTheCircle) {
  const double ramc = 100.0;
  struct Case {
    double lat, decl, ra;
    double expected;  // 1e10: no value
    double tolerance;
  };
  const Case cases[] = {
      {50, 10, ramc, 270, 1e-6},      {50, 10, ramc + 180, 90, 1e-6},
      {-35, -20, ramc, 270, 1e-6},    {0, 0, ramc + 90, kNoValue, 0},  // on the eastern horizon
      {0, 0, ramc - 90, kNoValue, 0},                                  // on the western horizon
      {0, 0, ramc + 89, 359, 1e-6},                                    // one degree above it (k = 0: linear)
      {0, 0, ramc + 91, 1, 1e-6},                                      // one degree before rising
      {0, 0, ramc - 89, 181, 1e-6},                                    // one degree before setting
      {50, 0, ramc + 45, 315, 1e-6},  // half of the eastern semi-arc of a body on the equator
  };
  for (const Case& c : cases) {
    const double m = MundaneCrossings(c.lat, c.decl, c.ra, ramc)[0];
    if (c.expected == kNoValue) {
      EXPECT_EQ(m, kNoValue) << c.lat << " " << c.decl << " " << c.ra;
    } else {
      ASSERT_NE(m, kNoValue) << c.lat << " " << c.decl << " " << c.ra;
      EXPECT_NEAR(SignedDifferenceDeg(m, c.expected), 0, c.tolerance)
          << c.lat << " " << c.decl << " " << c.ra;
    }
  }
}

// Over every latitude, declination and hour angle the routine ends and gives
// a position in range or no value: the root searches are bounded.
TEST(Mundane, EveryInputEndsWithAValueOrNoValue) {
  for (double lat = -89; lat <= 89; lat += 8.9) {
    for (double decl = -85; decl <= 85; decl += 8.5) {
      for (double ra = 0; ra < 360; ra += 7.3) {
        double ra_arr[15], decl_arr[15], out[15];
        std::fill_n(ra_arr, 15, ra);
        std::fill_n(decl_arr, 15, decl);
        MundanePositions(lat, 0.0, ra_arr, decl_arr, out);
        EXPECT_TRUE(out[0] == kNoValue || (out[0] >= 0 && out[0] < 360))
            << lat << " " << decl << " " << ra << " " << out[0];
      }
    }
  }
}

TEST(Midpoints, ShorterArcAndHarmonics) {
  struct Case {
    int n;
    double a, b, expected;
  };
  const Case cases[] = {
      {1, 350, 10, 0}, {1, 10, 350, 0}, {1, 100, 200, 150}, {1, 300, 90, 15},
      {1, 0, 180, 90}, {2, 350, 10, 0}, {3, 10, 30, 60},    {2, 100, 200, 300},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(NormalizeDeg(HarmonicMidpoint(c.n, c.a, c.b) + 1e-12) - 1e-12, c.expected, 1e-9)
        << c.n << " " << c.a << " " << c.b;
}

TEST(SmallRoutines, RightAscensionAndLongitudeWithTheFixedObliquity) {
  for (double lon = 0; lon < 360; lon += 15) {
    EXPECT_NEAR(SignedDifferenceDeg(RaToLon(LonToRa(lon)), lon), 0, 1e-9) << lon;
  }
  EXPECT_NEAR(LonToRa(90), 90, 1e-9);
  // tan(ra) = cos(eps) tan(lon) with eps = 23.44578375 degrees.
  EXPECT_NEAR(LonToRa(45), std::atan(std::cos(23.44578375 * kDegToRad)) * kRadToDeg, 1e-9);
}

TEST(SmallRoutines, AscendantAtAPlaceIsTheChartAscendant) {
  for (double lat : {-45.0, 0.0, 40.0, 60.0}) {
    const double t = ut(2001, 2, 3, 4.5);
    ChartSettings regio;
    regio.HouseSystem = 2;
    const Cusps cusps = Houses(lat, 30.0, t, 0.0, regio);
    EXPECT_NEAR(SignedDifferenceDeg(AscendantAtPlace(30.0, lat, t), cusps[0]), 0, 1e-9) << lat;
  }
}

TEST(SmallRoutines, SunAndMoonDistances) {
  // Perihelion in early January, aphelion in early July; the Moon at 0.0024..0.0027 AU.
  EXPECT_NEAR(SunMoonDistance(0, ut(2020, 1, 5, 8)), 0.98324, 1e-4);
  EXPECT_NEAR(SunMoonDistance(0, ut(2020, 7, 4, 12)), 1.01669, 1e-4);
  const double moon = SunMoonDistance(1, ut(2020, 7, 4, 12));
  EXPECT_GT(moon, 0.00238);
  EXPECT_LT(moon, 0.00272);
}

TEST(ClosestApproach, ConjunctionAndOpposition) {
  double minimum = 0;
  // Offsets passing through zero between the moments: a conjunction.
  EXPECT_TRUE(ClosestConjunction(5, 1, 0, -3, 0.2, 1, 3, 0.2, &minimum));
  EXPECT_NEAR(minimum, 0.2, 0.02);
  // The same pass at a latitude offset of 2: not close enough.
  EXPECT_FALSE(ClosestConjunction(5, 1, 0, -3, 2, 1, 3, 2, &minimum));
  EXPECT_NEAR(minimum, 2, 0.02);
  // One end beyond the threshold.
  EXPECT_FALSE(ClosestConjunction(5, 1, 0, -6, 0, 1, 3, 0, &minimum));
  EXPECT_EQ(minimum, 5);

  // Bodies near opposition, one crossing 0 degrees: the interpolation runs
  // along the shorter arc.
  EXPECT_TRUE(ClosestOpposition(5, 1, 0, 358, 0, 180.5, 0, 1, 2, 0, 181.5, 0, &minimum));
  EXPECT_NEAR(minimum, 0, 0.1);
  EXPECT_FALSE(ClosestOpposition(5, 1, 0, 10, 0, 100, 0, 1, 12, 0, 102, 0, &minimum));
}

}  // namespace
}  // namespace zora

#include "events/position_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "events/snapshot_fill.h"

namespace zora {
namespace {

TEST(PositionSnapshot, StartsWithNoValues) {
  TPositionSnapshot s;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(s.SnapLon[i], kReal48NoValue);
    EXPECT_EQ(SnapLonOf(s, i), 1e10);
  }
  EXPECT_EQ(SnapFloatOf(s.SnapLat, 3), 1e10);
  EXPECT_EQ(s.LunationCode, 0);
  EXPECT_EQ(s.LunationTime, 1e10);
  EXPECT_EQ(SnapLonOf(s, 40), 1e10);
  EXPECT_EQ(SnapFloatOf(s.SnapLat, 15), 1e10);
}

TEST(PositionSnapshot, ObliquityAtJ2000) {
  // Mean 23.43928 degrees at T = 1 plus the nutation term, which lies within
  // +-9.2 arc-seconds.
  const double mean = 23.452294 - 0.0130125 - 1.64e-6 + 5.03e-7;
  double eps = SnapshotObliquity(1.0);
  EXPECT_NEAR(eps, mean, 9.3 / 3600);
  double node = 259.1833 - 1934.142 + 0.002078;
  EXPECT_NEAR(eps, mean + (9.21 + 9.1e-4) * std::cos(node * M_PI / 180) / 3600, 1e-12);
}

TEST(PositionSnapshot, EquatorialCoordinatesFromEcliptic) {
  TPositionSnapshot s;
  s.SnapObliquity = 23.44;
  struct Case {
    double lon, lat, ra, decl;
  } cases[] = {
      {0, 0, 0, 0},          {90, 0, 90, 23.44},       {180, 0, 180, 0},
      {270, 0, 270, -23.44}, {0, 90, 270, 90 - 23.44},  // the north ecliptic pole lies at 18 h
  };
  for (const Case& c : cases) {
    s.SnapLon[2] = DoubleToReal48(c.lon);
    s.SnapLat[2] = static_cast<float>(c.lat);
    EXPECT_NEAR(SnapRightAscension(s, 2), c.ra, 1e-9) << c.lon << " " << c.lat;
    EXPECT_NEAR(SnapDeclination(s, 2), c.decl, 1e-5) << c.lon << " " << c.lat;
  }
  s.SnapLat[2] = 1e10f;
  EXPECT_EQ(SnapRightAscension(s, 2), 1e10);
  EXPECT_EQ(SnapDeclination(s, 2), 1e10);
}

TEST(FillSnapshot, CopiesTheChartAndMarksWhatCannotBeHeld) {
  TChartRecord chart;
  for (int i = 0; i < 40; ++i) chart.Lon[i] = 9.0 * i + 0.125;
  for (int i = 0; i < 15; ++i) {
    chart.Lat[i] = -1.5;
    chart.HelioLon[i] = chart.Dist[i] = chart.Radius[i] = 1.0;
    chart.HelioLat[i] = chart.MundanePos[i] = 2.0;
  }
  chart.Lon[3] = 1e10;
  chart.Lon[4] = std::numeric_limits<double>::quiet_NaN();
  chart.Lon[5] = std::numeric_limits<double>::infinity();
  chart.Dist[6] = 1e39;  // beyond a single
  chart.Lat[7] = std::numeric_limits<double>::quiet_NaN();
  TPositionSnapshot s;
  FillSnapshot(s, chart, 1.25);
  EXPECT_EQ(s.SnapTime, 1.25);
  EXPECT_DOUBLE_EQ(s.SnapObliquity, SnapshotObliquity(1.25));
  EXPECT_EQ(SnapLonOf(s, 39), 9.0 * 39 + 0.125);  // exact in 39 bits
  for (int i : {3, 4, 5}) EXPECT_EQ(s.SnapLon[i], kReal48NoValue) << i;
  EXPECT_EQ(SnapFloatOf(s.SnapDist, 6), 1e10);
  EXPECT_EQ(SnapFloatOf(s.SnapLat, 7), 1e10);
  EXPECT_EQ(SnapFloatOf(s.SnapLat, 8), -1.5);
  EXPECT_EQ(SnapFloatOf(s.SnapMundanePos, 14), 2.0);
}

// The first entries are copied as well as the last; a snapshot filled again forgets its
// lunation and eclipse; a value as large as a single holds stays.
TEST(FillSnapshot, FirstEntriesAndAFreshLunation) {
  TChartRecord chart;
  for (int i = 0; i < 40; ++i) chart.Lon[i] = 10.0 + i;
  for (int i = 0; i < 15; ++i) {
    chart.Lat[i] = chart.HelioLon[i] = chart.Dist[i] = 0.5 + i;
    chart.Radius[i] = chart.HelioLat[i] = chart.MundanePos[i] = 0.25 + i;
  }
  chart.Dist[9] = 3.0e38;
  TPositionSnapshot s;
  s.LunationCode = 2;
  s.EclipseCode = 3;
  s.LunationTime = s.EclipseTime = 1.0;
  FillSnapshot(s, chart, 1.25);
  EXPECT_EQ(s.LunationCode, 0);
  EXPECT_EQ(s.EclipseCode, 0);
  EXPECT_EQ(s.LunationTime, 1e10);
  EXPECT_EQ(s.EclipseTime, 1e10);
  EXPECT_EQ(SnapLonOf(s, 0), 10.0);
  using Floats = const float(*)[15];
  for (Floats a : {&s.SnapLat, &s.SnapHelioLon, &s.SnapDist}) {
    EXPECT_EQ(SnapFloatOf(*a, 0), 0.5);
    EXPECT_EQ(SnapFloatOf(*a, 14), 14.5);
  }
  for (Floats a : {&s.SnapRadius, &s.SnapHelioLat, &s.SnapMundanePos}) {
    EXPECT_EQ(SnapFloatOf(*a, 0), 0.25);
    EXPECT_EQ(SnapFloatOf(*a, 14), 14.25);
  }
  EXPECT_EQ(SnapFloatOf(s.SnapDist, 9), static_cast<float>(3.0e38));
}

}  // namespace
}  // namespace zora

#include <gtest/gtest.h>

#include "events/event_call.h"

namespace zora {
namespace {

// Snapshot-only reads: no chart is touched.
EventCall SnapshotCall(const TPositionSnapshot& s) {
  EventCall c{};
  for (auto& p : c.snaps) p = &s;
  return c;
}

double Read(const TPositionSnapshot& s, int body, int quantity) {
  return ReadQuantity(SnapshotCall(s), LoneSource(1), body, quantity, kCur);
}

TEST(SnapshotQuantities, PhaseFromLongitudes) {
  TPositionSnapshot s;
  s.SnapLon[0] = DoubleToReal48(350);
  s.SnapLon[1] = DoubleToReal48(80);
  s.SnapHelioLon[4] = 10.0f;
  EXPECT_DOUBLE_EQ(Read(s, 1, 7), 90);  // Moon - Sun
  EXPECT_DOUBLE_EQ(Read(s, 4, 7), 20);  // heliocentric Mars - Sun
  EXPECT_EQ(Read(s, 5, 7), 1e10);       // Jupiter has no heliocentric value here
  EXPECT_EQ(Read(s, 10, 7), 1e10);
}

TEST(SnapshotQuantities, LongitudeOfEqualDeclination) {
  TPositionSnapshot s;
  s.SnapObliquity = 23.44;
  // A body on the ecliptic has its own longitude as the longitude of equal
  // declination, on both sides of the solstices.
  for (double lon : {10.0, 60.0, 89.0, 150.0, 200.0, 300.0}) {
    s.SnapLon[3] = DoubleToReal48(lon);
    s.SnapLat[3] = 0.0f;
    EXPECT_NEAR(Read(s, 3, 13), lon, 1e-6) << lon;
  }
  // Points past the bodies carry their longitude.
  s.SnapLon[18] = DoubleToReal48(123.0);
  EXPECT_NEAR(Read(s, 18, 13), 123.0, 1e-9);
  // Right ascension and declination of points past 14 have no value.
  EXPECT_EQ(Read(s, 18, 1), 1e10);
  EXPECT_EQ(Read(s, 18, 5), 1e10);
  EXPECT_EQ(Read(s, 3, 9), 1e10);  // no such quantity
}

TEST(ChartQuantities, PhaseOfBodiesOneToNine) {
  TChartRecord chart;
  for (int i = 0; i < 10; ++i) chart.Phase[i] = 0.0f;
  chart.Phase[4] = 45.0f;
  EventCall c{};
  for (auto& p : c.charts) p = &chart;
  EXPECT_DOUBLE_EQ(ReadQuantity(c, LoneSource(0), 4, 7, kCur), 45);
  // The Sun has no phase, whatever its entry holds, as from a snapshot.
  EXPECT_EQ(ReadQuantity(c, LoneSource(0), 0, 7, kCur), 1e10);
  EXPECT_EQ(ReadQuantity(c, LoneSource(0), 10, 7, kCur), 1e10);
}

// The ends of the phase range (the Moon and Neptune have a phase, body 10 none, though its
// heliocentric longitude or entry is there) and the first point past the bodies, which carries
// its longitude as its longitude of equal declination.
TEST(Quantities, EndsOfTheBodyRanges) {
  TPositionSnapshot s;
  s.SnapLon[0] = DoubleToReal48(10);
  s.SnapLon[1] = DoubleToReal48(40);
  s.SnapHelioLon[9] = 70.0f;
  s.SnapHelioLon[10] = 100.0f;
  s.SnapLon[15] = DoubleToReal48(77.0);
  EXPECT_DOUBLE_EQ(Read(s, 1, 7), 30);
  EXPECT_DOUBLE_EQ(Read(s, 9, 7), 60);
  EXPECT_EQ(Read(s, 10, 7), 1e10);
  EXPECT_NEAR(Read(s, 15, 13), 77.0, 1e-9);

  TChartRecord chart;
  for (int i = 0; i < kPhaseCount; ++i) chart.Phase[i] = 10.0f * static_cast<float>(i);
  EventCall c{};
  for (auto& p : c.charts) p = &chart;
  EXPECT_DOUBLE_EQ(ReadQuantity(c, LoneSource(0), 1, 7, kCur), 10);
  EXPECT_DOUBLE_EQ(ReadQuantity(c, LoneSource(0), 9, 7, kCur), 90);
}

TEST(Harmonics, AngularLinearAndOther) {
  EXPECT_DOUBLE_EQ(ApplyHarmonic(100, 2, 0), 200);
  EXPECT_DOUBLE_EQ(ApplyHarmonic(280, 2, 0), 200);
  EXPECT_DOUBLE_EQ(ApplyHarmonic(280, 2, 13), 200);
  EXPECT_DOUBLE_EQ(ApplyHarmonic(-10, 3, 5), -30);  // linear: not reduced
  EXPECT_DOUBLE_EQ(ApplyHarmonic(200, 3, 3), 200);  // longitude with latitude: unchanged
  EXPECT_DOUBLE_EQ(ApplyHarmonic(200, 3, 9), 0);
  EXPECT_EQ(ApplyHarmonic(1e10, 2, 0), 1e10);  // a missing value stays missing
}

TEST(CrossingTime, InterpolatedAndFallback) {
  EXPECT_DOUBLE_EQ(ZeroCrossingTime(-1, 3, 10, 14), 11);
  EXPECT_DOUBLE_EQ(ZeroCrossingTime(2, 2, 10, 14), 10);
}

}  // namespace
}  // namespace zora

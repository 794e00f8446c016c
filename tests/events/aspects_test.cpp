#include "events/aspects.h"
#include "events/event_settings.h"

#include <gtest/gtest.h>

#include <string>

#include <cmath>

namespace zora {
namespace {

TEST(AspectWithin, AnglesAndMarkers) {
  struct Case {
    double a, b, orb, angle;
    bool within;
  } cases[] = {
      {10, 12, 3, 0, true},        {10, 13, 3, 0, false},  // the orb is strict
      {358, 2, 5, 0, true},        {0, 92, 3, 90, true},
      {0, 268, 3, 90, true},                                     // the square on the other side
      {0, 275, 3, 90, false},      {10, 170, 0.01, 1000, true},  // antiscion: 180 - 170 = 10
      {10, 350, 0.01, 2000, true},                               // contra-antiscion: -350 = 10
      {10, 10.1, 0, 3000, true},                                 // parallel ignores the given orb
      {10, 10.2, 0, 3000, false},  {10, -10.1, 0, 4000, true},
      {1e10, 10, 5, 0, false},     {10, 1e10, 5, 0, false},
      {10, NAN, 5, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AspectWithin(c.a, c.b, c.orb, c.angle), c.within) << c.a << " " << c.b << " " << c.angle;
}

TEST(FindAspect, SkipsTheParallelsThatAnyAspectFinds) {
  const AspectTypeMask parallel = AspectBit(22);
  EXPECT_EQ(FindAspect(parallel, 10, 10.05, 1), 0);
  EXPECT_TRUE(AnyAspect(parallel, 10, 10.05, 1));
  EXPECT_EQ(FindAspect(AspectBit(22) | AspectBit(1), 10, 10.05, 1), 1);
  // The first type of the set that holds.
  EXPECT_EQ(FindAspect(AspectBit(6) | AspectBit(8), 0, 38, 10), 6);
  EXPECT_EQ(FindAspect(0, 0, 0, 10), 0);
  // Antiscia in AnyAspect always use a 1-degree orb.
  EXPECT_TRUE(AnyAspect(AspectBit(19), 10, 170.9, 0.1));
  EXPECT_FALSE(AnyAspect(AspectBit(19), 10, 171.5, 5));
}

TEST(AspectPointAndSignedOrb, Table) {
  EXPECT_DOUBLE_EQ(AspectPoint(1, 370, 0), 10);
  EXPECT_DOUBLE_EQ(AspectPoint(5, 10, 0), 190);
  EXPECT_DOUBLE_EQ(AspectPoint(19, 10, 0), 170);
  EXPECT_DOUBLE_EQ(AspectPoint(20, 10, 0), 350);
  EXPECT_DOUBLE_EQ(AspectPoint(3, 10, 95), 100);
  EXPECT_DOUBLE_EQ(AspectPoint(3, 10, 285), 280);
  EXPECT_DOUBLE_EQ(AspectPoint(3, 0, 180), 270);  // a tie takes a - angle
  // Positive while the point is still ahead of b.
  EXPECT_DOUBLE_EQ(SignedOrb(1, 100, 96), 4);
  EXPECT_DOUBLE_EQ(SignedOrb(1, 100, 104), -4);
  EXPECT_DOUBLE_EQ(SignedOrb(3, 0, 88), 2);
  EXPECT_DOUBLE_EQ(SignedOrb(22, 10, 12), 2);
  EXPECT_DOUBLE_EQ(SignedOrb(23, 10, 12), 22);
  EXPECT_DOUBLE_EQ(AngleOrb(0, 100, 96), 4);
  EXPECT_DOUBLE_EQ(AngleOrb(180, 100, 282), -2);
  EXPECT_DOUBLE_EQ(AngleOrb(45, 100, 150), -5);
}

// Every type of the table is found at the angle its label names (the septile's label is
// rounded: 360/7), within a quarter degree, and not half a degree off it; the aspect point of a
// type lies that angle from the first body, on the side of the second.
TEST(AspectTable, EachTypeAtTheAngleItsLabelNames) {
  for (int t = 1; t <= kAspectTypeCount; ++t) {
    const std::string label = AspectTable[t].Label;
    if (label.find("\u00b0") == std::string::npos) continue;  // the antiscia and parallels
    const double angle = t == 14 ? 360.0 / 7.0 : std::stod(label);
    SCOPED_TRACE(label);
    EXPECT_EQ(FindAspect(AspectBit(t), 10, 10 + angle, 0.25), t);
    EXPECT_EQ(FindAspect(AspectBit(t), 10, 10 + angle + 0.5, 0.25), 0);
    EXPECT_EQ(FindAspect(AspectBit(t), 10 + angle + 0.1, 10, 0.25), t);
    EXPECT_NEAR(AspectPoint(t, 100, 100 + angle + 1), Wrap360(100 + angle), 1e-9);
    EXPECT_NEAR(AspectPoint(t, 100, 100 - angle - 1), Wrap360(100 - angle), 1e-9);
  }
}

// Any aspect of a set: the conjunction counts, the mirror points use an orb of 1 whatever the
// orb asked for, the other types that orb.
TEST(AnyAspect, ConjunctionAndTheMirrorPointsOrb) {
  EXPECT_TRUE(AnyAspect(AspectBit(1), 10, 10.5, 1));
  EXPECT_TRUE(AnyAspect(AspectBit(19), 10, 170.5, 5));  // antiscion of 10 is 170
  EXPECT_FALSE(AnyAspect(AspectBit(19), 10, 171.05, 5));
  EXPECT_TRUE(AnyAspect(AspectBit(20), 10, 349.5, 5));  // contra-antiscion: 350
  EXPECT_FALSE(AnyAspect(AspectBit(20), 10, 348.9, 5));
  EXPECT_TRUE(AnyAspect(AspectBit(2), 0, 63, 5));
  EXPECT_FALSE(AnyAspect(AspectBit(2), 0, 66, 5));
}

TEST(WeightCurve, AllKinds) {
  const double s = 2.7;
  // The square at 2 degrees with orb 8 and the raised cosine.
  EXPECT_NEAR(WeightCurve(1, 2, s, 0, 8), 0.8536, 1e-4);
  EXPECT_NEAR(WeightCurve(1, -2, s, 0, 8), 0.8536, 1e-4);
  EXPECT_DOUBLE_EQ(WeightCurve(0, 2, s, 0, 8), 0.75);
  EXPECT_DOUBLE_EQ(WeightCurve(2, 0, s, 0, 8), 1.0);
  EXPECT_NEAR(WeightCurve(2, 8, s, 0, 8), 0.0, 1e-12);
  EXPECT_NEAR(WeightCurve(3, 2, s, 0, 8), (std::sqrt(std::cos(M_PI / 4)) + 1) / 2, 1e-12);
  EXPECT_NEAR(WeightCurve(3, 6, s, 0, 8), (-std::sqrt(std::cos(M_PI / 4)) + 1) / 2, 1e-12);
  EXPECT_DOUBLE_EQ(WeightCurve(5, 3, s, 0, 8), 1.0);
  EXPECT_DOUBLE_EQ(WeightCurve(7, 3, s, 0, 8), 0.0);
  // Past the orb: 0, except the hat, which has no cut-off.
  EXPECT_DOUBLE_EQ(WeightCurve(1, 9, s, 0, 8), 0.0);
  const double h = s * 9.0 / 8.0;
  EXPECT_NEAR(WeightCurve(4, 9, s, 0, 8), std::exp(-h * h) * (1 - h * h), 1e-12);
  // Shift: distance from the shift; 1e10 means no shift.
  EXPECT_DOUBLE_EQ(WeightCurve(0, 5, s, 3, 8), 0.75);
  EXPECT_DOUBLE_EQ(WeightCurve(0, -2, s, 1e10, 8), 0.75);
  // No orb to grade against.
  EXPECT_DOUBLE_EQ(WeightCurve(1, 0, s, 0, 0), 1.0);
  EXPECT_DOUBLE_EQ(WeightCurve(1, 1, s, 0, 0), 0.0);
}

TEST(CrossingIsReal, BodiesPassingEachOther) {
  // Conjunction and opposition always count.
  EXPECT_TRUE(CrossingIsReal(1, 10, 12, 12, 10));
  EXPECT_TRUE(CrossingIsReal(5, 10, 12, 12, 10));
  // A square whose orb changed sign because B jumped to A's other side.
  EXPECT_FALSE(CrossingIsReal(3, 0, 92, 0, 268));
  EXPECT_TRUE(CrossingIsReal(3, 0, 91, 0, 89));
  EXPECT_TRUE(CrossingIsReal(3, 0, 0, 0, 268));  // one difference zero
}

}  // namespace
}  // namespace zora

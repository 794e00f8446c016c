#include "events/house_of.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(HouseOf, ByCuspsIncludingTheArcAcrossZero) {
  // Unequal houses, house 1 from 340 degrees across 0.
  const double cusps[12] = {340, 10, 35, 65, 100, 130, 160, 190, 215, 245, 280, 310};
  struct Case {
    double lon;
    int house;
  } cases[] = {{340, 1}, {359.9, 1}, {0, 1},      {9.99, 1}, {10, 2},
               {64, 3},  {200, 8},   {309.9, 11}, {310, 12}, {339.99, 12}};
  for (const Case& c : cases) EXPECT_EQ(HouseOf(cusps, c.lon, HouseOfPoint::kByCusps), c.house) << c.lon;
}

TEST(HouseOf, BySignOfTheCusp) {
  // Whole signs: house 1 is the Ascendant's sign, Leo.
  double cusps[12];
  for (int i = 0; i < 12; ++i) cusps[i] = 125.0 + 30.0 * i - (i > 7 ? 360.0 : 0.0);
  EXPECT_EQ(HouseOf(cusps, 121.0, HouseOfPoint::kBySignOfCusp), 1);  // Leo, before the cusp
  EXPECT_EQ(HouseOf(cusps, 121.0, HouseOfPoint::kByCusps), 12);
  EXPECT_EQ(HouseOf(cusps, 5.0, HouseOfPoint::kBySignOfCusp), 9);  // Aries
}

TEST(HouseOf, MissingValuesGiveNoHouse) {
  double cusps[12];
  for (int i = 0; i < 12; ++i) cusps[i] = 30.0 * i;
  EXPECT_EQ(HouseOf(cusps, 45.0), 2);
  EXPECT_EQ(HouseOf(cusps, 1e10), 0);
  cusps[7] = 1e10;
  EXPECT_EQ(HouseOf(cusps, 45.0), 0);
}

// A missing first cusp counts as much as any other; a house half a degree wide still holds
// what falls in it; cusps all in one place make no houses; a sign that holds no Cusp (an
// intercepted one) gives no house by the sign of the cusp.
TEST(HouseOf, EdgesOfTheCusps) {
  double cusps[12];
  for (int i = 0; i < 12; ++i) cusps[i] = 30.0 * i;
  cusps[0] = 1e10;
  EXPECT_EQ(HouseOf(cusps, 45.0, HouseOfPoint::kByCusps), 0);
  EXPECT_EQ(HouseOf(cusps, 45.0, HouseOfPoint::kBySignOfCusp), 0);

  const double narrow[12] = {0, 0.5, 35, 65, 100, 130, 160, 190, 215, 245, 280, 310};
  EXPECT_EQ(HouseOf(narrow, 0.25, HouseOfPoint::kByCusps), 1);
  EXPECT_EQ(HouseOf(narrow, 0.5, HouseOfPoint::kByCusps), 2);

  double together[12];
  for (double& c : together) c = 100.0;
  EXPECT_EQ(HouseOf(together, 100.0, HouseOfPoint::kByCusps), 0);
  EXPECT_EQ(HouseOf(together, 250.0, HouseOfPoint::kByCusps), 0);

  // Cusps in every sign but Libra (the seventh and eighth both in Scorpio).
  const double intercepted[12] = {15, 45, 75, 105, 135, 165, 215, 235, 255, 285, 315, 345};
  EXPECT_EQ(HouseOf(intercepted, 200.0, HouseOfPoint::kBySignOfCusp), 0);
  EXPECT_EQ(HouseOf(intercepted, 220.0, HouseOfPoint::kBySignOfCusp), 7);
}

}  // namespace
}  // namespace zora

#include "events/rulerships.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

constexpr int Su = 0, Mo = 1, Me = 2, Ve = 3, Ma = 4, Ju = 5, Sa = 6, Ur = 7, Ne = 8, Pl = 9;

TEST(DegreeRuler, Table) {
  struct Case {
    int system;
    double lon;
    int ruler;
  } cases[] = {
      {2, 6.0, Ve},                                               // ranges include their lower bound
      {2, 5.999, Ju},      {2, 29.9, Sa},        {3, 185.0, Sa},  // Libra 0..6 Saturn in the Ptolemaic terms
      {3, 200.0, Ve},                                             // Libra 19..24 Venus
      {6, 75.0, kNoRuler},                                        // Gemini has no exaltation ruler
      {6, 0.0, Su},        {0, 300.0, Sa},                        // classical Aquarius
      {8, 300.0, Ur},                                             // modern Aquarius
      {8, 215.0, Pl},      {9, 40.0, Pl},        {4, 0.0, Ma},    // faces from 0 Aries: Mars, Sun, Venus, ...
      {4, 15.0, Su},       {4, 355.0, Ma},                        // Pisces Saturn-Jupiter-Mars
      {5, 285.0, Ma},                                             // Capricorn decanates Jupiter, Mars, Sun
      {7, 190.0, Su},      {10, 2.5, Ve},                         // second twelfth-part of Aries is Taurus
      {10, 0.0, Ma},       {10, 29.0, Ju},                        // twelfth part of Aries is Pisces
      {11, 29.0, Ne},      {11, 33.0, Me},                        // second part of Taurus is Gemini
      {11, 35.0, Mo},                                             // third part of Taurus is Cancer
      {3, 186.0, Ve},      {12, 10.0, kNoRuler},
  };
  for (const Case& c : cases) EXPECT_EQ(DegreeRuler(c.system, c.lon), c.ruler) << c.system << " " << c.lon;
}

// The Egyptian terms give each of the five planets one range in every sign, and add up, over
// the zodiac, to each planet's years: Saturn 57, Jupiter 79, Mars 66, Venus 82, Mercury 76
// degrees. (The Ptolemaic table as handed down gives Libra to Venus twice and none to Mercury,
// so only its planets are checked.)
TEST(DegreeRuler, TermsGiveEachPlanetItsShare) {
  for (int system : {2, 3}) {
    int degrees[10] = {};
    for (int sign = 0; sign < 12; ++sign) {
      int ranges[10] = {}, last = -1;
      for (int d = 0; d < 30; ++d) {
        const int ruler = DegreeRuler(system, 30.0 * sign + d + 0.5);
        ASSERT_TRUE(ruler >= 2 && ruler <= 6) << system << " " << sign << " " << d;
        ++degrees[ruler];
        if (ruler != last) ++ranges[ruler];
        last = ruler;
      }
      for (int planet = 2; planet <= 6 && system == 2; ++planet)
        EXPECT_EQ(ranges[planet], 1) << "system " << system << " sign " << sign + 1 << " planet " << planet;
    }
    if (system == 2) {
      EXPECT_EQ(degrees[6], 57);
      EXPECT_EQ(degrees[5], 79);
      EXPECT_EQ(degrees[4], 66);
      EXPECT_EQ(degrees[3], 82);
      EXPECT_EQ(degrees[2], 76);
    }
  }
}

TEST(CrossedBoundary, Table) {
  struct Case {
    int system;
    double a, b, bound;
  } cases[] = {
      {4, 358.0, 3.0, 360.0},  // end of the last range, equal to 0 degrees
      {4, 3.0, 358.0, 360.0}, {4, 8.0, 12.0, 10.0},  {4, 12.0, 13.0, 1e10},  // nothing crossed
      {2, 5.0, 7.0, 6.0},     {0, 29.0, 31.0, 30.0}, {0, 31.0, 29.0, 30.0},
      {2, 10.0, 10.0, 1e10},  {10, 2.0, 3.0, 2.5},   // A behind B: the bound of B's part
      {10, 3.0, 2.0, 2.5},                           // A ahead of B: the bound of A's part
      {10, 359.0, 1.0, 0.0},  {10, 1.0, 5.0, 1e10},  // a step of more than 2.5 degrees
      {11, 10.2, 10.4, 1e10},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CrossedBoundary(c.system, c.a, c.b), c.bound) << c.system << " " << c.a << " " << c.b;
}

TEST(Dignity, BySignTakesTheHighestClass) {
  EXPECT_EQ(DignityBySign(Ma, 10.0), kDignityRuler);  // Mars in Aries
  EXPECT_EQ(DignityBySign(Su, 10.0), kDignityExaltation);
  EXPECT_EQ(DignityBySign(Ve, 10.0), kDignityDetriment);
  EXPECT_EQ(DignityBySign(Sa, 10.0), kDignityFall);
  // Mars is detriment and fall in Taurus: fall wins.
  EXPECT_EQ(DignityBySign(Ma, 40.0), kDignityFall);
  // Mercury rules and is exalted in Virgo: exaltation wins.
  EXPECT_EQ(DignityBySign(Me, 160.0), kDignityExaltation);
  EXPECT_EQ(DignityBySign(Ne, 100.0), kDignityExaltation);  // Cancer
  EXPECT_EQ(DignityBySign(Ju, 10.0), -1);
  EXPECT_EQ(DignityBySign(Ma, 1e10), -1);
  EXPECT_EQ(DignityBySign(20, 10.0), -1);
}

TEST(Dignity, ByHouseUsesTheHouseNumberAsTheSign) {
  double cusps[12];
  for (int i = 0; i < 12; ++i) cusps[i] = 15.0 + 30.0 * i;  // house 1 from 15 degrees
  // 20 degrees lies in house 1: Mars rules "sign" 1.
  EXPECT_EQ(DignityByHouse(Ma, cusps, 20.0), kDignityRuler);
  // 10 degrees lies in house 12 (345..15): Neptune rules Pisces.
  EXPECT_EQ(DignityByHouse(Ne, cusps, 10.0), kDignityRuler);
  cusps[5] = 1e10;
  EXPECT_EQ(DignityByHouse(Ma, cusps, 20.0), -1);
}

TEST(SignRulers, ClassicalAndModern) {
  EXPECT_TRUE(IsSignRuler(Pl, 8));
  EXPECT_FALSE(IsSignRuler(Ma, 8));
  EXPECT_TRUE(IsSignRuler(Mo, 4));
  EXPECT_FALSE(IsSignRuler(Mo, 13));
  EXPECT_EQ(DignityMask(kDignityExaltation, 11), (1u << Me) | (1u << Ne));
  EXPECT_EQ(DignityMask(kDignityExaltation, 3), 0u);
}

}  // namespace
}  // namespace zora

// The built-in ayanamsa table: rows, interpolation between them, the ends.
#include "astro/ayanamsa.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(Ayanamsa, RowsInterpolationAndEnds) {
  const double t1900 = 0.0000136893, t1925 = 0.2500068446, t2000 = 0.9999863107;
  struct Case {
    double t;
    int column;
    double expected;
  };
  const Case cases[] = {
      {t1900, 0, 23.343739},
      {t1900, 1, 22.460531},
      {t2000, 0, 24.740280},
      {t2000, 1, 23.857073},
      {(t1900 + t1925) / 2, 1, (22.460531 + 22.809608) / 2},
      {t1900 + (t1925 - t1900) / 4, 2, 26.419199 + (26.768276 - 26.419199) / 4},
      {-40.0, 1, -24.653599},  // before -1500: the first row
      {20.0, 1, 44.878777},    // after 3500: the last row
      {t2000, 18, 0.0},        // no such column
      {t2000, -1, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(AyanamsaDeg(c.t, c.column), c.expected, 1e-5) << c.t << " " << c.column;
}

}  // namespace
}  // namespace zora

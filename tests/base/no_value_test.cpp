#include "base/no_value.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(NoValueTest, MissingIsTheMarkerOrNotFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(IsMissing(kNoValue));
  EXPECT_TRUE(IsMissing(kNoValueSingle));  // the float marker widens to the double one
  EXPECT_TRUE(IsMissing(std::nan("")));
  EXPECT_TRUE(IsMissing(inf));
  EXPECT_TRUE(IsMissing(-inf));
  for (double v : {0.0, -0.0, 359.999, -1e10, 9.999999999e9, 1.0000000001e10, 1e300})
    EXPECT_FALSE(IsMissing(v)) << v;
}

}  // namespace
}  // namespace zora

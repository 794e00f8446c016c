#include "web/api_call_limit.h"

#include <gtest/gtest.h>

namespace zora::testing {
namespace {

TEST(TApiCallLimit, EachKeyHasItsOwnSlots) {
  TApiCallLimit limit(2, 2);
  EXPECT_EQ(limit.Most(), 2);
  EXPECT_TRUE(limit.Acquire(0));
  EXPECT_TRUE(limit.Acquire(0));
  EXPECT_FALSE(limit.Acquire(0));
  EXPECT_TRUE(limit.Acquire(1));  // the other key is not held up
  limit.Release(0);
  EXPECT_TRUE(limit.Acquire(0));
  EXPECT_FALSE(limit.Acquire(0));
}

TEST(TApiCallLimit, ASlotIsGivenBackOnceWhenReleasedOrDestroyed) {
  TApiCallLimit limit(1, 1);
  ASSERT_TRUE(limit.Acquire(0));
  {
    TApiCallSlot slot(limit, 0);
    slot.Release();
    ASSERT_TRUE(limit.Acquire(0));  // given back by Release, and not again at the end
  }
  EXPECT_FALSE(limit.Acquire(0));
  { TApiCallSlot slot(limit, 0); }
  EXPECT_TRUE(limit.Acquire(0));
}

TEST(TApiCallLimit, NoCallsAtAllWhenTheMostIsZero) {
  TApiCallLimit limit(1, 0);
  EXPECT_FALSE(limit.Acquire(0));
}

}  // namespace
}  // namespace zora::testing

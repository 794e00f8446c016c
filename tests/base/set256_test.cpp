#include "base/set256.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zora {
namespace {

TEST(Set256, MembersAreBitsOfTheirByte) {
  Set256 s{0, 9, 39, 255, 256, -1};  // the last two are outside the range and ignored
  EXPECT_EQ(s.count(), 4);
  EXPECT_TRUE(s.contains(0) && s.contains(9) && s.contains(39) && s.contains(255));
  EXPECT_FALSE(s.contains(1) || s.contains(256) || s.contains(-1));
  // bit n of byte n div 8
  EXPECT_EQ(s.bytes()[0], 0x01);
  EXPECT_EQ(s.bytes()[1], 0x02);
  EXPECT_EQ(s.bytes()[4], 0x80);
  EXPECT_EQ(s.bytes()[31], 0x80);
  EXPECT_EQ(Set256::from_bytes(s.bytes()), s);
}

TEST(Set256, IteratesInAscendingOrderAndErases) {
  Set256 s = Set256::range(18, 21) | Set256{250, 3};
  s.erase(19);
  std::vector<int> members(s.begin(), s.end());
  EXPECT_EQ(members, (std::vector<int>{3, 18, 20, 21, 250}));
  EXPECT_TRUE(Set256{}.empty());
  EXPECT_EQ(Set256{}.begin(), Set256{}.end());
  EXPECT_EQ((s & Set256{3, 4, 250}), (Set256{3, 250}));
}

TEST(Set256, CharactersAreUnsignedBytes) {
  const Set256 s = Set256::OfChars("\xE9,");
  EXPECT_TRUE(s.contains(0xE9));
  EXPECT_TRUE(s.ContainsChar('\xE9'));
  EXPECT_TRUE(s.ContainsChar(','));
  EXPECT_EQ(s.count(), 2);
}

}  // namespace
}  // namespace zora

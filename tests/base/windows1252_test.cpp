// Windows-1252 text: upper case by the code page, conversion to and from UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "base/windows1252.h"

namespace zora {
namespace {

TEST(Windows1252, UpperCaseFollowsTheCodePage) {
  EXPECT_EQ(UpperCase1252("abc Index"), "ABC INDEX");
  // é è ü ÿ š œ ž -> É È Ü Ÿ Š Œ Ž; ß, µ and ÷ stay.
  EXPECT_EQ(UpperCase1252("\xE9\xE8\xFC\xFF\x9A\x9C\x9E"), "\xC9\xC8\xDC\x9F\x8A\x8C\x8E");
  EXPECT_EQ(UpperCase1252("\xDF\xB5\xF7"), "\xDF\xB5\xF7");
}

// The comparison with an upper-cased name agrees with upper-casing, byte by byte, and needs the
// same length.
TEST(Windows1252, EqualsUpperCaseComparesWithTheUpperCasedName) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    for (int u = 0; u < 256; ++u) {
      const std::string upper(1, static_cast<char>(u));
      EXPECT_EQ(EqualsUpperCase1252(upper, one), UpperCase1252(one) == upper) << b << " " << u;
    }
  }
  EXPECT_TRUE(EqualsUpperCase1252("WEIGHT", "Weight"));
  EXPECT_FALSE(EqualsUpperCase1252("WEIGHT", "Weigh"));
  EXPECT_FALSE(EqualsUpperCase1252("A1", "a11"));
  EXPECT_FALSE(EqualsUpperCase1252("a1", "a1"));  // the name given is not upper case
  EXPECT_TRUE(EqualsUpperCase1252("", ""));
}

TEST(Windows1252, ConvertsToAndFromUtf8) {
  EXPECT_EQ(Utf8From1252("S\xE3o Paulo \x80"), "S\xC3\xA3o Paulo \xE2\x82\xAC");
  EXPECT_EQ(Windows1252FromUtf8("S\xC3\xA3o Paulo \xE2\x82\xAC"), "S\xE3o Paulo \x80");
  EXPECT_EQ(Windows1252FromUtf8("\xE6\x9D\xB1"), std::nullopt);  // a CJK character
  EXPECT_EQ(Windows1252FromUtf8("\xC3"), std::nullopt);          // cut sequence
  EXPECT_EQ(Windows1252FromUtf8Lossy("a\xE6\x9D\xB1z\xFF"), "a?z?");
  // Every byte survives the way there and back.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Windows1252FromUtf8(Utf8From1252(all)), all);
}

}  // namespace
}  // namespace zora

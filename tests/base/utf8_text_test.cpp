#include "base/utf8_text.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(CaseFoldUtf8, TextsThatDifferInLetterCaseFoldAlike) {
  struct Case {
    const char* a;
    const char* b;
  };
  const Case same[] = {
      {"Visitor@Example.COM", "visitor@example.com"},
      {"ИВАН@ПРИМЕР.РФ", "иван@пример.рф"},
      {"Пётр", "пЁТР"},
      {"Ѓорѓи", "ѓОРЃИ"},            // Cyrillic beyond the basic 32
      {"ΣΟΦΊΑ", "σοφία"},            // tonos
      {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},      // final sigma folds like sigma
      {"JOSÉ@ÉCOLE.FR", "josé@école.fr"},
      {"ŁÓDŹ ŒUVRE Ÿ", "łódź œuvre ÿ"},
      {"ẞ", "ß"},
      {"Ǆ", "ǆ"},
  };
  for (const Case& c : same) EXPECT_EQ(CaseFoldUtf8(c.a), CaseFoldUtf8(c.b)) << c.a;
  EXPECT_NE(CaseFoldUtf8("иван@пример.рф"), CaseFoldUtf8("пётр@пример.рф"));
  EXPECT_NE(CaseFoldUtf8("е"), CaseFoldUtf8("ё"));
  EXPECT_EQ(CaseFoldUtf8("plain ascii 123"), "plain ascii 123");
  EXPECT_EQ(CaseFoldUtf8("\xFF\xC3"), "\xFF\xC3");  // not UTF-8: kept
}

TEST(Utf8Text, ValidityPrefixAndControls) {
  for (const char* ok : {"", "abc", "иван", "\xF0\x9F\x98\x80", "\xE2\x82\xAC"}) EXPECT_TRUE(IsValidUtf8(ok)) << ok;
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "a\xFF"})
    EXPECT_FALSE(IsValidUtf8(bad));
  EXPECT_EQ(Utf8Prefix("иван@пример.рф", 4), "иван");
  EXPECT_EQ(Utf8Prefix("abc", 255), "abc");
  EXPECT_EQ(Utf8Prefix(std::string(300, 'a'), 255), std::string(255, 'a'));
  for (const char* control : {"a\x7f" "b", "a\x01", "\t", "a\xC2\x85" "b"}) EXPECT_TRUE(HasControlCharacter(control));
  for (const char* plain : {"visitor@example.com", "иван@пример.рф", "a\xC2\xA0" "b"})
    EXPECT_FALSE(HasControlCharacter(plain));
}

}  // namespace
}  // namespace zora

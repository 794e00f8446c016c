#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>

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
      {"Ѓорѓи", "ѓОРЃИ"},        // Cyrillic beyond the basic 32
      {"ΣΟΦΊΑ", "σοφία"},        // tonos
      {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},  // final sigma folds like sigma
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

// The UTF-8 form of one code point (written out here rather than taken from the code tested).
std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Scripts beyond Latin, Greek and Cyrillic, and the entries simple folding leaves out.
TEST(CaseFoldUtf8, EveryScriptFolds) {
  struct Case {
    char32_t from, to;
  };
  const Case cases[] = {
      {0x0531, 0x0561},    // Armenian capital ayb
      {0x10A0, 0x2D00},    // Georgian capital an (Asomtavruli)
      {0x1C90, 0x10D0},    // Georgian Mtavruli an
      {0xAB70, 0x13A0},    // Cherokee small a folds to the capital
      {0x13F8, 0x13F0},    // Cherokee small ye
      {0x10400, 0x10428},  // Deseret capital long i
      {0xFF21, 0xFF41},    // fullwidth A
      {0x2C00, 0x2C30},    // Glagolitic capital azu
      {0x1E900, 0x1E922},  // Adlam capital alif
      {0x1E9E, 0x00DF},    // capital sharp s (status S)
      {0x03C2, 0x03C3},    // final sigma
      {0x00DF, 0x00DF},    // sharp s: full folding only (ss), kept
      {0x0130, 0x0130},    // capital I with dot: Turkic and full folding only, kept
      {0x1F1E, 0x1F1E},    // unassigned in Greek Extended: kept
      {0x0061, 0x0061},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaseFoldUtf8("x" + Utf8(c.from) + "@"), "x" + Utf8(c.to) + "@")
        << std::hex << static_cast<unsigned>(c.from);
}

// Every line of CaseFolding.txt: status C and S fold the code to the mapping; a code with only
// F or T entries is kept.
TEST(CaseFoldUtf8, AgreesWithEveryLineOfTheFoldingFile) {
  std::ifstream in(ZORA_CASE_FOLDING_FILE);
  ASSERT_TRUE(in) << ZORA_CASE_FOLDING_FILE;
  std::map<char32_t, char32_t> simple;
  std::set<char32_t> listed;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    unsigned from = 0, to = 0;
    char status = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%x; %c; %x", &from, &status, &to), 3) << line;
    listed.insert(from);
    if (status == 'C' || status == 'S') simple[from] = to;
  }
  EXPECT_GT(simple.size(), 1400u);
  for (const char32_t from : listed) {
    const auto it = simple.find(from);
    const char32_t to = it == simple.end() ? from : it->second;
    EXPECT_EQ(CaseFoldUtf8(Utf8(from)), Utf8(to)) << std::hex << static_cast<unsigned>(from);
  }
}

TEST(Utf8Text, ValidityPrefixAndControls) {
  for (const char* ok : {"", "abc", "иван", "\xF0\x9F\x98\x80", "\xE2\x82\xAC"})
    EXPECT_TRUE(IsValidUtf8(ok)) << ok;
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "a\xFF"})
    EXPECT_FALSE(IsValidUtf8(bad));
  EXPECT_EQ(Utf8Prefix("иван@пример.рф", 4), "иван");
  EXPECT_EQ(Utf8Prefix("abc", 255), "abc");
  EXPECT_EQ(Utf8Prefix(std::string(300, 'a'), 255), std::string(255, 'a'));
  for (const char* control : {"a\x7f"
                              "b",
                              "a\x01", "\t",
                              "a\xC2\x85"
                              "b"})
    EXPECT_TRUE(HasControlCharacter(control));
  for (const char* plain : {"visitor@example.com", "иван@пример.рф",
                            "a\xC2\xA0"
                            "b"})
    EXPECT_FALSE(HasControlCharacter(plain));
}

}  // namespace
}  // namespace zora

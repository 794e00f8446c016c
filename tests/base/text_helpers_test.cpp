#include "base/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace zora {
namespace {

const CharSet kComma = CharSet::OfChars(",");
const CharSet kBlanks = CharSet::OfChars(" ,\t");

TEST(WordOf, NumbersWordsFromOneAndSkipsEmptyWords) {
  struct Case {
    int n;
    std::string text;
    const CharSet* delimiters;
    std::string word;
  } cases[] = {
      {1, ",,a,,b,", &kComma, "a"},
      {2, ",,a,,b,", &kComma, "b"},
      {3, ",,a,,b,", &kComma, ""},
      {0, "a,b", &kComma, ""},
      {-1, "a,b", &kComma, ""},
      {1, "", &kComma, ""},
      {1, ",,,", &kComma, ""},
      {2, "  SUN ,\tMOON ", &kBlanks, "MOON"},
      {1, "no delimiters", &kComma, "no delimiters"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordOf(c.n, c.text, *c.delimiters), c.word) << c.n << " of '" << c.text << "'";
    EXPECT_EQ(WordOfText(c.n, c.text, *c.delimiters), c.word) << c.n << " of '" << c.text << "'";
  }
  EXPECT_EQ(WordCount(",,a,,b,", kComma), 2);
  EXPECT_EQ(WordCount("", kComma), 0);
  EXPECT_EQ(WordCount(",", kComma), 0);
}

TEST(WordOf, ShortStringStopsAt255CharactersTextDoesNot) {
  const std::string long_text = std::string(250, 'a') + "," + std::string(10, 'b') + ",c";
  EXPECT_EQ(WordOf(2, long_text, kComma), "bbbb");  // characters 252..255 only
  EXPECT_EQ(WordOf(3, long_text, kComma), "");
  EXPECT_EQ(WordOfText(2, long_text, kComma), std::string(10, 'b'));
  EXPECT_EQ(WordOfText(3, long_text, kComma), "c");
  EXPECT_EQ(WordCount(long_text, kComma), 3);
}

TEST(ReplaceAll, RepeatsUntilNothingIsFound) {
  struct Case {
    std::string find, replacement, text, first, all;
  } cases[] = {
      {"  ", " ", "     ", "    ", " "},
      {"  ", " ", "a  b   c", "a b   c", "a b c"},
      {"ab", "a", "abbb", "abb", "a"},  // each replacement makes the next occurrence
      {"xy", "", "xxyy", "xy", ""},
      {"Q", "z", "abc", "abc", "abc"},
      {"a", "A", "banana", "bAnana", "bAnAnA"},  // case-sensitive, unchanged when absent
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceFirst(c.find, c.replacement, c.text), c.first) << c.text;
    EXPECT_EQ(ReplaceAll(c.find, c.replacement, c.text), c.all) << c.text;
  }
}

TEST(ReplaceAll, SameAsRepeatedReplaceFirst) {
  // Random short texts over a small alphabet, against the plain repetition.
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  auto word = [&](unsigned max_len) {
    std::string w;
    for (unsigned i = 0, n = next(max_len + 1); i < n; ++i) w.push_back("ab "[next(3)]);
    return w;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string find = word(3), replacement = word(2), text = word(12);
    if (find.empty() || replacement.find(find) != std::string::npos) continue;
    std::string expected = text;
    while (expected.find(find) != std::string::npos) expected = ReplaceFirst(find, replacement, expected);
    EXPECT_EQ(ReplaceAll(find, replacement, text), expected)
        << "'" << find << "' -> '" << replacement << "' in '" << text << "'";
  }
}

TEST(ReplaceAll, EndsWhenTheReplacementHoldsTheFindText) {
  EXPECT_EQ(ReplaceAll("a", "aa", "aba"), "aabaa");
  EXPECT_EQ(ReplaceAll(" ", "  ", "a b"), "a  b");
  EXPECT_EQ(ReplaceAll("", "x", "abc"), "abc");
  EXPECT_EQ(ReplaceFirst("", "x", "abc"), "abc");
}

TEST(ReplaceAll, EndsWhenRepetitionWouldGrowTheTextWithoutBound) {
  // "aab" -> "abbaa" -> "bbaabaa" -> "bbabbaaaa" -> ...: every replacement rebuilds an occurrence,
  // so the repetition never ends; past the growth bound every occurrence is replaced once instead.
  EXPECT_EQ(ReplaceAll("ab", "bbaa", "aab"), "abbaa");
  EXPECT_EQ(ReplaceAll("ab", "bbaa", "aab,ab"), "abbaa,bbaa");
  // Growth that ends below the bound is the plain repetition.
  EXPECT_EQ(ReplaceAll("a", "bb", std::string(1000, 'a')), std::string(2000, 'b'));
  EXPECT_EQ(ReplaceAll("ab", "bba", "aab"), "bbbbaa");
}

TEST(ShortStrings, TrimPadRemoveAndBackslash) {
  EXPECT_EQ(TrimBlanks("     "), "");
  EXPECT_EQ(TrimBlanks("\t\r\n pass word \x01"), "pass word");
  EXPECT_EQ(TrimBlanks("\xA0x\xA0"), "\xA0x\xA0");  // non-breaking space is a character here
  EXPECT_EQ(TrimBlanks(std::string(300, 'x')).size(), 255u);

  EXPECT_EQ(PadLeft("7", '0', 2), "07");
  EXPECT_EQ(PadLeft("123", '0', 2), "123");
  EXPECT_EQ(PadLeft("", ' ', 3), "   ");
  EXPECT_EQ(PadLeft("x", ' ', 1000).size(), 255u);
  EXPECT_EQ(PadLeft(std::string(255, 'x'), ' ', 300), std::string(255, 'x'));

  EXPECT_EQ(RemoveChar(" 1 2 ", ' '), "12");
  EXPECT_EQ(RemoveChars("1,234.5$", CharSet::OfChars(",$")), "1234.5");

  EXPECT_EQ(AddBackslash("C:"), "C:");
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("C:\\base"), "C:\\base\\");
  EXPECT_EQ(AddBackslash("C:\\base\\"), "C:\\base\\");
  EXPECT_EQ(AddBackslash(std::string("x\0", 2)), std::string("x\0", 2));
  EXPECT_EQ(AddBackslash(std::string(255, 'x')).size(), 255u);
}

TEST(IsEmailAddress, NeedsTwoAtWordsAndADottedDomain) {
  struct Case {
    std::string address;
    bool ok;
  } cases[] = {
      {"john@example.com", true},
      {"john@example", false},
      {"@example.com", false},
      {"john@", false},
      {"john@.example.com", true},  // empty words between dots are skipped
      {"john@@example.com", true},  // so are empty words between at signs
      {"a@b@c.d", false},           // judged by the word between the first two "@"
      {"a@b.c@d", true},
      {"john.example.com", false},
      {"", false},
      {std::string(254, 'x') + "@a.b", false},  // only the first 255 characters count
      {std::string(240, 'x') + "@a.b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEmailAddress(c.address), c.ok) << c.address;
}

}  // namespace
}  // namespace zora

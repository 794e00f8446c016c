/*
 * Checks the edit distance between names and the suggestion built on such distances. The distance
 * ignores case and counts a swap of neighbouring letters as one edit. The suggestion names a known
 * word only when it is near, and gives an empty string otherwise.
 */
#include "base/nearest_name.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// For port and listen the letter t lines up, leaving three replacements and two additions, hence
// 5. With an empty name the distance is the other name's length.
TEST(NameDistanceTest, CountsEditsAndSwapsWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"threads", "threads", 0},
      {"THREADS", "threads", 0},
      {"thraeds", "threads", 1},
      {"thread", "threads", 1},
      {"xthreads", "threads", 1},
      {"trheads", "threads", 1},
      {"port", "listen", 5},
      {"", "abc", 3},
      {"abc", "", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(NameDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
}

TEST(NearestNameTest, NamesALikelySlipOnly) {
  const std::vector<std::string> known = {"listen", "port", "log_file", "login_backoff", "login_backoff_max",
                                          "threads"};
  struct Case {
    const char* name;
    const char* nearest;
  } cases[] = {
      {"thraeds", "threads"},   // a swap
      {"logfile", "log_file"},  // a letter left out
      {"login_backof_max", "login_backoff_max"},
      {"Port", ""},  // known, in another case
      {"prot", "port"},
      {"colour", ""},  // nothing near
      {"x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestName(c.name, known), c.nearest) << c.name;
}

TEST(NearestNameTest, TiesGoToTheFirstKnown) {
  // Both candidates are one replacement away from cat, so list order decides.
  EXPECT_EQ(NearestName("cat", {"bat", "hat"}), "bat");
  EXPECT_EQ(NearestName("abc", {}), "");
}

}  // namespace
}  // namespace zora

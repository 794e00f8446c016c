#include "base/nearest_name.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(NearestName, WithinTwoEditsLetterCaseAside) {
  const std::vector<std::string> known = {"WEIGHT", "A6", "A66", "_T", "session_timeout_minutes", "port"};
  struct Case {
    const char* name;
    const char* nearest;
  } cases[] = {
      {"WIEGHT", "WEIGHT"},
      {"weigth", "WEIGHT"},
      {"FOO", ""},
      {"A7", "A6"},  // the first of equally near ones
      {"session_timeout_minute", "session_timeout_minutes"},
      {"prot", "port"},
      {"x", ""},  // one character is never "near" by a whole substitution
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestName(c.name, known), c.nearest) << c.name;
  EXPECT_EQ(NearestName("WEIGHT", {}), "");
}

TEST(NearestName, EditDistance) {
  EXPECT_EQ(EditDistance("kitten", "sitting"), 3u);
  EXPECT_EQ(EditDistance("", "abc"), 3u);
  EXPECT_EQ(EditDistance("same", "same"), 0u);
}

}  // namespace
}  // namespace zora

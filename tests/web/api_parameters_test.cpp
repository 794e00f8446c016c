/*
 * Checks how a query string becomes named parameters and how a value is read as a bounded whole
 * number, with each refusal arriving as a TBadParameter that names the parameter at fault.
 */
#include "web/api_parameters.h"

#include <gtest/gtest.h>

namespace zora::testing {
namespace {

// The parameter a query is refused for ("" when no single one is at fault), or "ok".
std::string RefusedFor(const std::string& query) {
  try {
    const TApiParameters p = ReadParameters(query, {"a", "b"});
    // ReadParameters refuses unknown, repeated and malformed input but lets a name be absent; this
    // call turns a missing a into a refusal, while b stays optional. An empty value, as in
    // "b=2&a=", counts as present.
    Required(p, "a");
    return "ok";
  } catch (const TBadParameter& bad) {
    return bad.Parameter;
  }
}

TEST(ReadParameters, EachAllowedNameAtMostOnce) {
  struct Case {
    const char *query, *refused;
  } cases[] = {
      {"a=1", "ok"},    {"a=1&b=2", "ok"}, {"b=2&a=", "ok"}, {"a=%41", "ok"}, {"", "a"},  // missing
      {"b=2", "a"},                                                                       // missing
      {"a=1&c=3", "c"},                                                                   // unknown
      {"a=1&A=1", "A"},  // names are case-sensitive
      {"a=1&a=1", "a"},  // repeated
      {"a=%zz", ""},     // malformed
  };
  for (const Case& c : cases) EXPECT_EQ(RefusedFor(c.query), c.refused) << c.query;
  const TApiParameters p = ReadParameters("a=x+y&b=%2F", {"a", "b"});
  EXPECT_EQ(*Optional(p, "a"), "x y");
  EXPECT_EQ(Required(p, "b"), "/");
  EXPECT_EQ(Optional(ReadParameters("", {"a"}), "a"), nullptr);
}

TEST(Choice, AWholeNumberWithinItsRange) {
  EXPECT_EQ(Choice("0", "n", 0, 1), 0);
  EXPECT_EQ(Choice("1", "n", 0, 1), 1);
  // "1.0" and "0x1" equal 1 but are refused for their spelling, and the empty text is not taken as
  // 0.
  for (const char* bad : {"2", "-1", "", "x", "1.0", "0x1"}) {
    try {
      Choice(bad, "n", 0, 1);
      ADD_FAILURE() << bad;
    } catch (const TBadParameter& e) {
      EXPECT_EQ(e.Parameter, "n");
      EXPECT_EQ(e.Message, "expected a whole number from 0 to 1");
    }
  }
}

}  // namespace
}  // namespace zora::testing

// The access password: normalised as the login does, hashed and verified.
#include <gtest/gtest.h>

#include <string>

#include "web/password_hash.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

TEST(PasswordHash, NormalisesLikeTheLoginAndVerifies) {
  EXPECT_EQ(NormaliseAccessPassword("\t secret w\xE9rd \r\n"), "SECRET W\xC9RD");
  EXPECT_EQ(NormaliseAccessPassword(std::string(300, 'a')), std::string(255, 'A'));
  EXPECT_EQ(NormaliseAccessPassword(std::string(254, 'a') + "  b"),
            std::string(254, 'A'));  // cut, then trimmed
  EXPECT_TRUE(IsAccessPasswordHash(PasswordHash()));
  EXPECT_TRUE(VerifyAccessPassword("SECRET WORD", PasswordHash()));
  EXPECT_FALSE(VerifyAccessPassword("SECRET WORD ", PasswordHash()));
  EXPECT_FALSE(VerifyAccessPassword("secret word", PasswordHash()));
  for (const char* bad : {"", "SECRET WORD", "$argon2id$v=19$m=65536,t=2,p=1$broken"}) {
    EXPECT_FALSE(VerifyAccessPassword("SECRET WORD", bad)) << bad;
    EXPECT_FALSE(IsAccessPasswordHash(bad)) << bad;
  }
}

}  // namespace
}  // namespace zora::testing

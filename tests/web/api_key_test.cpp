#include "web/api_key.h"

#include <gtest/gtest.h>

#include <set>

namespace zora::testing {
namespace {

TEST(ApiKey, NewKeysAreRandomAndOnlyTheirHashMatches) {
  std::set<std::string> keys;
  for (int i = 0; i < 20; ++i) {
    const std::string key = NewApiKey();
    ASSERT_EQ(key.size(), 3u + 64u);
    EXPECT_EQ(key.substr(0, 3), "zk_");
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 20u);

  const std::string a = NewApiKey(), b = NewApiKey();
  const std::vector<std::string> stored = {"not a hash", ApiKeyHash(a), ApiKeyHash(b)};
  EXPECT_TRUE(IsApiKeyHash(stored[1]));
  EXPECT_EQ(stored[1].find(a), std::string::npos);  // the key itself is not in its hash line
  EXPECT_EQ(FindApiKey(a, stored), 1u);
  EXPECT_EQ(FindApiKey(b, stored), 2u);
  EXPECT_FALSE(FindApiKey(a + "x", stored));
  EXPECT_FALSE(FindApiKey("", stored));
  EXPECT_FALSE(FindApiKey(a, {}));
  // The SHA-256 digest of "abc".
  EXPECT_EQ(ApiKeyHash("abc"), "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ApiKey, HashLineForm) {
  EXPECT_TRUE(IsApiKeyHash("sha256:" + std::string(64, 'f')));
  EXPECT_FALSE(IsApiKeyHash("sha256:" + std::string(64, 'F')));
  EXPECT_FALSE(IsApiKeyHash("sha256:" + std::string(63, 'f')));
  EXPECT_FALSE(IsApiKeyHash("sha512:" + std::string(64, 'f')));
  EXPECT_FALSE(IsApiKeyHash(""));
}

}  // namespace
}  // namespace zora::testing

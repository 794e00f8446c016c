#include "web/address_prefix.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(AddressPrefix, ClearsTheBitsAfterThePrefix) {
  struct Case {
    const char* address;
    TAddressPrefixLengths lengths;
    const char* prefix;
  };
  const Case cases[] = {
      {"192.0.2.77", {}, "192.0.2.0/24"},
      {"127.0.6.1", {}, "127.0.6.0/24"},
      {"192.0.2.77", {20, 64}, "192.0.0.0/20"},
      {"192.0.2.77", {32, 64}, "192.0.2.77/32"},
      {"2001:db8:1:2:3:4:5:6", {}, "2001:db8:1:2::/64"},
      {"2001:db8:1:2:3:4:5:6", {24, 48}, "2001:db8:1::/48"},
      {"2001:db8:1:2ff:3:4:5:6", {24, 56}, "2001:db8:1:200::/56"},
      {"::ffff:198.51.100.9", {}, "198.51.100.0/24"},  // IPv4 written as IPv6
      {"::1", {}, "::/64"},
      {"not an address", {}, "not an address"},
      {"", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressPrefix(c.address, c.lengths), c.prefix) << c.address;
}

}  // namespace
}  // namespace zora

/*
 * Checks that an address is cut to its network bits and written with the prefix length, using one
 * length for IPv4 and another for IPv6. Text that is not an address comes back unchanged.
 */
#include "web/address_prefix.h"

#include <gtest/gtest.h>

namespace zora::testing {
namespace {

TEST(AddressPrefix, KeepsTheNetworkBitsOfEitherFamily) {
  struct Case {
    const char* address;
    int v4, v6;
    const char* prefix;
  } cases[] = {
      {"127.0.3.77", 24, 64, "127.0.3.0/24"},
      {"192.0.2.255", 16, 64, "192.0.0.0/16"},
      {"192.0.2.255", 32, 64, "192.0.2.255/32"},
      {"10.1.2.3", 20, 64, "10.1.0.0/20"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", 24, 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", 24, 48, "2001:db8:1::/48"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", 24, 56, "2001:db8:1::/56"},
      {"2001:db8:1:ff02::1", 24, 56, "2001:db8:1:ff00::/56"},
      {"::1", 24, 128, "::1/128"},
      {"::ffff:198.51.100.7", 24, 64, "198.51.100.0/24"},  // IPv4 in IPv6 form
      {"not an address", 24, 64, "not an address"},
      {"", 24, 64, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressPrefix(c.address, c.v4, c.v6), c.prefix) << c.address;
  // Two addresses of one /24 are one prefix; of neighbouring /24s, two.
  EXPECT_EQ(AddressPrefix("127.1.5.1", 24, 64), AddressPrefix("127.1.5.200", 24, 64));
  EXPECT_NE(AddressPrefix("127.1.5.1", 24, 64), AddressPrefix("127.1.6.1", 24, 64));
}

}  // namespace
}  // namespace zora::testing

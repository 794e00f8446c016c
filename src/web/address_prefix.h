// The network an IP address belongs to, for the limits that count a whole neighbourhood of
// addresses as one client: an IPv4 address by its first ipv4_bits (a /24 by default), an IPv6
// address by its first ipv6_bits (a /64, what one site usually gets). An IPv4 address written
// as IPv6 (::ffff:a.b.c.d) counts as the IPv4 address.
#pragma once

#include <string>
#include <string_view>

namespace zora {

// "192.0.2.0/24", "2001:db8:1:2::/64"; text that is no IP address comes back as it is.
std::string AddressPrefix(std::string_view address, int ipv4_bits, int ipv6_bits);

}  // namespace zora

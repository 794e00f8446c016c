// The address prefix a client address belongs to, for the limits that count per prefix as well
// as per address (one client can own a whole block of addresses).
#pragma once

#include <string>

namespace zora {

// Prefix lengths in bits: an IPv4 address counts with its first V4 bits, an IPv6 address with
// its first V6.
struct TAddressPrefixLengths {
  int V4 = 24;
  int V6 = 64;
};

// The prefix of an IP address as text: the address with every bit after the prefix cleared and
// the length appended ("192.0.2.0/24", "2001:db8::/64"). An IPv4 address written as IPv6
// (::ffff:a.b.c.d) counts as IPv4. Text that is no IP address is its own prefix.
std::string AddressPrefix(const std::string& address, const TAddressPrefixLengths& lengths = {});

}  // namespace zora

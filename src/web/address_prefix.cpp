/*
 * Tries the text as IPv4 first, then as IPv6, zeroes the bits past the prefix and prints the
 * network with its length; an IPv6 address that carries a mapped IPv4 one is moved to the IPv4
 * path.
 */
#include "web/address_prefix.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace zora {
namespace {

// Keeps the first bits of the address bytes, clears the rest.
void KeepBits(unsigned char* bytes, int size, int bits) {
  bits = std::clamp(bits, 0, size * 8);
  for (int i = 0; i < size; ++i) {
    const int keep = std::clamp(bits - 8 * i, 0, 8);
    // With bits = 20, byte 2 has keep = 4, and 0xff00 >> 4 cut to a byte is 0xf0; keep 8 leaves
    // 0xff, keep 0 leaves 0.
    bytes[i] &= static_cast<unsigned char>(0xff00u >> keep);
  }
}

}  // namespace

std::string AddressPrefix(std::string_view address, int ipv4_bits, int ipv6_bits) {
  std::string text(address);
  char out[INET6_ADDRSTRLEN] = {};
  unsigned char v4[4];
  unsigned char v6[16];
  auto ipv4 = [&] {
    KeepBits(v4, 4, ipv4_bits);
    ::inet_ntop(AF_INET, v4, out, sizeof out);
    return std::string(out) + "/" + std::to_string(std::clamp(ipv4_bits, 0, 32));
  };
  if (::inet_pton(AF_INET, text.c_str(), v4) == 1) return ipv4();
  if (::inet_pton(AF_INET6, text.c_str(), v6) != 1) return text;
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(v6, kMapped, sizeof kMapped) == 0) {
    std::memcpy(v4, v6 + 12, 4);
    return ipv4();
  }
  KeepBits(v6, 16, ipv6_bits);
  ::inet_ntop(AF_INET6, v6, out, sizeof out);
  return std::string(out) + "/" + std::to_string(std::clamp(ipv6_bits, 0, 128));
}

}  // namespace zora

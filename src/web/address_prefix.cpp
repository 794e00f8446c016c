#include "web/address_prefix.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace zora {
namespace {

void ClearAfter(unsigned char* bytes, int size, int bits) {
  bits = std::clamp(bits, 0, size * 8);
  for (int i = 0; i < size; ++i) {
    const int keep = std::clamp(bits - i * 8, 0, 8);
    bytes[i] &= static_cast<unsigned char>(0xFF00 >> keep);
  }
}

std::string V4Prefix(unsigned char* bytes, int bits) {
  ClearAfter(bytes, 4, bits);
  char text[INET_ADDRSTRLEN];
  ::inet_ntop(AF_INET, bytes, text, sizeof text);
  return std::string(text) + "/" + std::to_string(std::clamp(bits, 0, 32));
}

}  // namespace

std::string AddressPrefix(const std::string& address, const TAddressPrefixLengths& lengths) {
  unsigned char v4[4];
  if (::inet_pton(AF_INET, address.c_str(), v4) == 1) return V4Prefix(v4, lengths.V4);
  unsigned char v6[16];
  if (::inet_pton(AF_INET6, address.c_str(), v6) != 1) return address;
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(v6, kMapped, sizeof kMapped) == 0) return V4Prefix(v6 + 12, lengths.V4);
  ClearAfter(v6, 16, lengths.V6);
  char text[INET6_ADDRSTRLEN];
  ::inet_ntop(AF_INET6, v6, text, sizeof text);
  return std::string(text) + "/" + std::to_string(std::clamp(lengths.V6, 0, 128));
}

}  // namespace zora

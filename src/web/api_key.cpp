#include "web/api_key.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace zora {
namespace {

constexpr std::string_view kKeyPrefix = "zk_";
constexpr std::string_view kHashPrefix = "sha256:";

void InitSodium() {
  if (sodium_init() < 0) throw std::runtime_error("the cryptographic library could not be initialised");
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
  std::string out(2 * n + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

using Digest = std::array<unsigned char, crypto_hash_sha256_BYTES>;

Digest Sha256(std::string_view text) {
  Digest d{};
  crypto_hash_sha256(d.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return d;
}

// The digest a hash line holds; false for a line not of the form.
bool DigestOf(std::string_view line, Digest& d) {
  if (!IsApiKeyHash(line)) return false;
  const std::string_view hex = line.substr(kHashPrefix.size());
  std::size_t got = 0;
  return sodium_hex2bin(d.data(), d.size(), hex.data(), hex.size(), nullptr, &got, nullptr) == 0 &&
         got == d.size();
}

}  // namespace

std::string NewApiKey() {
  InitSodium();
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  std::string key = std::string(kKeyPrefix) + Hex(bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  return key;
}

std::string ApiKeyHash(std::string_view key) {
  InitSodium();
  const Digest d = Sha256(key);
  return std::string(kHashPrefix) + Hex(d.data(), d.size());
}

bool IsApiKeyHash(std::string_view line) {
  if (line.size() != kHashPrefix.size() + std::size_t{2} * crypto_hash_sha256_BYTES ||
      line.substr(0, kHashPrefix.size()) != kHashPrefix)
    return false;
  for (char c : line.substr(kHashPrefix.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<std::size_t> FindApiKey(std::string_view key, const std::vector<std::string>& hash_lines) {
  InitSodium();
  const Digest presented = Sha256(key);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < hash_lines.size(); ++i) {
    Digest stored{};
    const bool usable = DigestOf(hash_lines[i], stored);
    const bool equal = sodium_memcmp(presented.data(), stored.data(), stored.size()) == 0;
    if (usable && equal && !found) found = i;
  }
  return found;
}

}  // namespace zora

// API keys for programs that use the JSON API: random keys that the server never stores. The
// configuration keeps only a hash of each key ("key_hash = sha256:<64 hex digits>" lines under
// [api]); a request's key is hashed and compared with every stored hash in constant time.
// Keys carry 256 random bits, so a plain cryptographic hash is as strong as a slow one here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// "zk_" and 64 hex digits from the system's cryptographic random source.
std::string NewApiKey();

// The hash line of a key: "sha256:" and the 64 hex digits of its SHA-256 digest.
std::string ApiKeyHash(std::string_view key);

// True for text of the hash line's form (lower-case hex digits).
bool IsApiKeyHash(std::string_view hash_line);

// The position among the stored hash lines of the one the key hashes to; nullopt for none.
// Every stored hash is compared, each in constant time, whatever matches.
std::optional<std::size_t> FindApiKey(std::string_view key, const std::vector<std::string>& hash_lines);

}  // namespace zora

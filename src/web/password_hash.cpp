#include "web/password_hash.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>

#include "base/text_helpers.h"
#include "base/windows1252.h"

namespace zora {
namespace {

void EnsureSodium() {
  // sodium_init is thread-safe and may be called repeatedly.
  if (sodium_init() < 0) throw std::runtime_error("the password library could not be initialised");
}

std::counting_semaphore<kConcurrentPasswordChecks>& PasswordCheckSlots() {
  static std::counting_semaphore<kConcurrentPasswordChecks> slots(kConcurrentPasswordChecks);
  return slots;
}

}  // namespace

std::string NormaliseAccessPassword(std::string_view typed) {
  std::string upper = UpperCase1252(typed);
  if (upper.size() > 255) upper.resize(255);
  return TrimBlanks(upper);
}

std::string HashAccessPassword(std::string_view normalised) {
  EnsureSodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, normalised.data(), normalised.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("out of memory while hashing the password");
  return out;
}

bool VerifyAccessPassword(std::string_view normalised, const std::string& hash_line) {
  if (hash_line.empty() || hash_line.size() >= crypto_pwhash_STRBYTES) return false;
  EnsureSodium();
  PasswordCheckSlots().acquire();
  const bool match = crypto_pwhash_str_verify(hash_line.c_str(), normalised.data(), normalised.size()) == 0;
  PasswordCheckSlots().release();
  return match;
}

}  // namespace zora

namespace zora {

bool IsAccessPasswordHash(const std::string& hash_line) {
  if (hash_line.empty() || hash_line.size() >= crypto_pwhash_STRBYTES) return false;
  EnsureSodium();
  // -1: not a hash of the library's current algorithm.
  return crypto_pwhash_str_needs_rehash(hash_line.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

}  // namespace zora

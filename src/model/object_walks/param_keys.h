// Reading a model object's parameters by key: each kind's layout indexed once, and the typed
// reads the walks make.
//
// A read of a key the kind's layout lacks gives 0, and a read does not check the stored type;
// the object walks test holds every walk's reads against the layouts. For that test a walk
// reads every key it uses before its first branch or early return, so that one walk of a kind
// shows all of its reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/set256.h"
#include "events/event_params.h"
#include "model/model_object.h"

namespace zora::walk {

// What a walk asks of a field; the stored field types that answer each are listed by the test.
enum class KeyUse : std::uint8_t { Byte, Int, Real, Set, Condition, Block };

// One read, as noted for the layout test.
struct KeyRead {
  std::string key;
  KeyUse use;
  std::size_t bytes;
};
using KeyReads = std::vector<KeyRead>;

// A key of up to eight characters as one number (0 for a longer one): keys hold no NUL, so two
// keys that fit are equal exactly when their numbers are.
inline constexpr std::size_t kPackedKeyChars = 8;
inline std::uint64_t PackKey(std::string_view key) {
  if (key.size() > kPackedKeyChars) return 0;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < key.size(); ++i)
    packed |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
  return packed;
}

// True when the layout's key (a C string) spells key, compared without measuring the C string.
inline bool SameKey(const char* field_key, std::string_view key) {
  for (char c : key)
    if (*field_key == '\0' || *field_key++ != c) return false;
  return *field_key == '\0';
}

// A kind's fields as packed keys with their offsets in the parameter block.
struct KeyEntry {
  std::uint64_t packed;
  std::uint16_t offset;
  const char* key;
};
struct KeyIndex {
  std::vector<KeyEntry> entries;
};
// The index of a kind, made once for all kinds (the layouts are fixed) and only read
// afterwards; an empty index for a number without a layout.
const KeyIndex& IndexOfKind(int kind);

class Keys {
 public:
  explicit Keys(const TModelObjectDef& def, KeyReads* reads = nullptr)
      : def_(def), index_(IndexOfKind(def.Kind)), reads_(reads) {}

  std::uint8_t u8(std::string_view key) const { return get<std::uint8_t>(key, KeyUse::Byte); }
  std::int8_t S8(std::string_view key) const { return get<std::int8_t>(key, KeyUse::Byte); }
  std::int32_t I32(std::string_view key) const { return get<std::int32_t>(key, KeyUse::Int); }
  double real(std::string_view key) const { return get<double>(key, KeyUse::Real); }
  Set256 set(std::string_view key) const { return Set256::from_bytes(get<Set256::Bytes>(key, KeyUse::Set)); }
  TBodyCondition cond(std::string_view key) const { return get<TBodyCondition>(key, KeyUse::Condition); }
  // Start of a field of at least `bytes` bytes that the caller copies as it is (nullptr when
  // the kind has no such key).
  const std::uint8_t* block(std::string_view key, std::size_t bytes) const {
    if (reads_) note(key, KeyUse::Block, bytes);
    return at(key);
  }
  // The whole parameter block, for kinds that keep it as laid out.
  const std::uint8_t* params() const { return def_.KindParams; }

 private:
  template <typename T>
  T get(std::string_view key, KeyUse use) const {
    if (reads_) note(key, use, sizeof(T));
    T v{};
    if (const std::uint8_t* p = at(key)) std::memcpy(&v, p, sizeof(T));
    return v;
  }
  const std::uint8_t* at(std::string_view key) const {
    const std::uint64_t packed = PackKey(key);
    for (const KeyEntry& e : index_.entries) {
      const bool same = packed != 0 ? e.packed == packed : SameKey(e.key, key);
      if (same) return def_.KindParams + e.offset;
    }
    return nullptr;
  }
  void note(std::string_view key, KeyUse use, std::size_t bytes) const;

  const TModelObjectDef& def_;
  const KeyIndex& index_;
  KeyReads* reads_;
};

}  // namespace zora::walk

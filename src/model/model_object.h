// Model object definitions: the record that one object section of a model file is read into,
// the per-kind layouts of its parameter block, body renumbering and set masks.
//
// The parameter block `KindParams` is one fixed block of bytes that every kind lays out in its
// own way. Its layout per kind is the field table below (one row per key, in reading order, each
// field packed directly after the one before). The loader reads all sections of a file into one
// buffer that it never clears, so a key whose default is "unchanged" sees the byte(s) that the
// previous section left at that place of the block (kind 16's PT1 after a kind-2 section sees
// A0, the first parameter byte of kind 2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/set256.h"
#include "events/event_params.h"
#include "events/wave_curve.h"

namespace zora {

inline constexpr std::size_t kKindParamsSize = 354;
inline constexpr int kKindCount = 51;  // kinds 0..50
inline constexpr std::uint8_t kNoBody = 255;

// One model object as read from its section.
struct TModelObjectDef {
  std::int32_t Lag = 0;             // "_Lag": copied into the event record's ObjectTag
  std::uint8_t Mode = 0;            // "_CM": 0 state, 1 crossing
  std::int32_t CValue = 0;          // "_C"
  std::int32_t GroupIndex = 0;      // "GrInd": 1..49999, 0 none
  double Probability = 0;           // "Probab"
  std::int32_t Coefficient = 0;     // "_COF"
  std::uint8_t Active = 0;          // "UVL1"; the container sets it to 1
  std::int32_t UserValues[7] = {};  // "VVal1".."VVal7"
  std::uint8_t Kind = 0;            // "_T": event kind 0..50 (higher values are kept and find nothing)
  alignas(8) std::uint8_t KindParams[kKindParamsSize] = {};
};
static_assert(std::is_trivially_copyable_v<TModelObjectDef>);

// How a field of a kind's parameter block is read and stored.
enum class FieldType : std::uint8_t {
  Byte,       // integer reader, low 8 bits (1 byte; signed bytes store the same bits)
  Int,        // integer reader, 32 bits (4 bytes)
  Real,       // real reader (8 bytes)
  Bool,       // Boolean reader (1 byte, 0 or 1)
  Set,        // set reader (32 bytes)
  BodySet,    // set reader, each member renumbered, members without a body dropped (32 bytes)
  Body,       // integer reader, low 8 bits, renumbered (1 byte)
  Mask3,      // set reader, kept as the mask of members 0..2 (1 byte)
  Mask2,      // set reader, kept as the mask of members 0..1 (1 byte)
  Text,       // text reader, cut to `size - 1` characters, stored length-prefixed (`size` bytes)
  Condition,  // text reader parsed as a body condition block (TBodyCondition)
  IntList70,  // integer list of 70 entries (280 bytes)
  Wave,       // text reader parsed as a wave curve (TWaveCurve); default: the current curve
};

enum FieldFlags : std::uint8_t {
  kFieldUnchanged = 1,     // the default is the value already in the buffer
  kFieldRejects = 2,       // Body: no body after renumbering rejects the object
  kFieldRejectsMode0 = 4,  // Body: rejects only when the kind's first byte (its mode) is 0
  kFieldRejectsEmpty = 8,  // BodySet: an empty set after renumbering rejects the object
};

struct FieldDef {
  const char* key;
  FieldType type;
  std::uint8_t flags = 0;
  double number = 0;            // default of Byte, Int, Real, Bool, Body (when not unchanged)
  std::uint64_t members = 0;    // default of Set (members 0..63) when not unchanged
  std::uint16_t text_size = 0;  // Text: bytes stored (length byte + characters)
};

// Bytes a field takes in the parameter block.
std::size_t FieldSize(const FieldDef& field);

// A kind's fields in reading (and storage) order, with their offsets in the block.
struct KindLayout {
  std::span<const FieldDef> fields;
  std::size_t Offset(std::size_t index) const;
  // Index of the field with this key (exact spelling), or -1.
  int Find(std::string_view key) const;
  std::size_t Size() const;
};
// The layout of kind 0..50; kinds without keys (28, 38) and any other number have no fields.
KindLayout LayoutOfKind(int kind);

// A short name of event kind 0..50 ("(none)" for the kinds without a computation), or "unknown".
const char* KindName(int kind);

// Body renumbering of "NObjMod": mode 1 keeps 0..14, drops 15..34 and moves 35..59 to 15..39;
// mode 2 keeps 0..14, drops 15..54 and moves 55..79 to 15..39; numbers outside 0..59 (0..79) have
// no body. Mode 0 (and any other mode) keeps every number. kNoBody when there is no body.
std::uint8_t RenumberBody(int body, int mode);
Set256 RenumberBodySet(const Set256& bodies, int mode);

// The mask of members 0..2 (0..1) of a set: its first byte with the higher bits cleared.
inline std::uint8_t SetMask3(const Set256& s) { return s.bytes()[0] & 0x07; }
inline std::uint8_t SetMask2(const Set256& s) { return s.bytes()[0] & 0x03; }

// Body condition block text: tokens "*n," found anywhere in the text.
TBodyCondition ParseBodyCondition(std::string_view text);
bool IsEmptyCondition(const TBodyCondition& c);

// Typed access to the parameter block at a byte offset (the block has no alignment guarantee
// for its fields, so values are copied in and out).
template <typename T>
T LoadParam(const TModelObjectDef& def, std::size_t offset) {
  static_assert(std::is_trivially_copyable_v<T>);
  T v;
  std::memcpy(&v, def.KindParams + offset, sizeof(T));
  return v;
}
template <typename T>
void StoreParam(TModelObjectDef& def, std::size_t offset, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(def.KindParams + offset, &v, sizeof(T));
}
// The parameter of a kind by key (the field must exist; the type must be the stored one).
template <typename T>
T ParamOf(const TModelObjectDef& def, std::string_view key) {
  const KindLayout layout = LayoutOfKind(def.Kind);
  const int i = layout.Find(key);
  return i < 0 ? T{} : LoadParam<T>(def, layout.Offset(static_cast<std::size_t>(i)));
}
// A stored Set or BodySet field.
inline Set256 SetParamOf(const TModelObjectDef& def, std::string_view key) {
  return Set256::from_bytes(ParamOf<Set256::Bytes>(def, key));
}
// A stored Text field.
std::string TextParamOf(const TModelObjectDef& def, std::string_view key);

// The stored value of one field as text, for listings: numbers as numbers, sets as "{1,2}",
// texts quoted, condition blocks and wave curves spelled out.
std::string FieldText(const TModelObjectDef& def, std::size_t field_index);

class TSpecIniFile;

// Reads one object section into `buffer` (never cleared: see above). False when the section is
// not an object (no "_H", or "_H" reads "The string absent") or a body check rejects it; the keys
// read before a reject stay in the buffer. On true the caption, the weight, the orb factor and
// the orb shift are set (1e10 each when absent).
bool ReadModelObject(const TSpecIniFile& ini, std::string_view section, int mode, TModelObjectDef& buffer,
                     std::string& caption, double& weight, double& orb_factor, double& orb_shift);

inline constexpr const char* kNoCaption = "The string absent";

}  // namespace zora

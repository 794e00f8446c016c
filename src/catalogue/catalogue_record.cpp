#include "catalogue/catalogue_record.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zora {

namespace L = catalogue_layout;
namespace S = catalogue_scramble;

namespace {

std::int16_t GetI16(const CatalogueBuffer& b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
}
void PutI16(CatalogueBuffer& b, std::size_t at, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  b[at] = static_cast<std::uint8_t>(u & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(u >> 8);
}
std::uint32_t GetU32(const CatalogueBuffer& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}
void PutU32(CatalogueBuffer& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
double GetF64(const CatalogueBuffer& b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
  return std::bit_cast<double>(v);
}
void PutF64(CatalogueBuffer& b, std::size_t at, double d) {
  const auto v = std::bit_cast<std::uint64_t>(d);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::size_t StringLength(const CatalogueBuffer& b, std::size_t at, std::size_t max) {
  return std::min<std::size_t>(b[at], max);
}
std::string GetString(const CatalogueBuffer& b, std::size_t at, std::size_t max) {
  return std::string(reinterpret_cast<const char*>(&b[at + 1]), StringLength(b, at, max));
}
void PutString(CatalogueBuffer& b, std::size_t at, std::size_t max, const std::string& s) {
  const std::size_t n = std::min(s.size(), max);
  b[at] = static_cast<std::uint8_t>(n);
  std::memcpy(&b[at + 1], s.data(), n);
}

}  // namespace

CatalogueRecord DecodeCatalogueRecord(const CatalogueBuffer& b) {
  CatalogueRecord r;
  r.Year = GetI16(b, L::kYear);
  r.Month = GetI16(b, L::kMonth);
  r.Day = GetI16(b, L::kDay);
  r.LocalTime = GetF64(b, L::kLocalTime);
  r.Zone = GetF64(b, L::kZone);
  r.Name = GetString(b, L::kName, L::kNameMax);
  r.Latitude = GetF64(b, L::kLatitude);
  r.Longitude = GetF64(b, L::kLongitude);
  r.Reserved1 = GetU32(b, L::kReserved1);
  r.Reserved2 = GetU32(b, L::kReserved2);
  r.DisplayName = GetString(b, L::kDisplayName, L::kDisplayNameMax);
  r.Qualifier = GetString(b, L::kQualifier, L::kQualifierMax);
  return r;
}

CatalogueBuffer EncodeCatalogueRecord(const CatalogueRecord& r) {
  CatalogueBuffer b{};
  PutI16(b, L::kYear, r.Year);
  PutI16(b, L::kMonth, r.Month);
  PutI16(b, L::kDay, r.Day);
  PutF64(b, L::kLocalTime, r.LocalTime);
  PutF64(b, L::kZone, r.Zone);
  PutString(b, L::kName, L::kNameMax, r.Name);
  PutF64(b, L::kLatitude, r.Latitude);
  PutF64(b, L::kLongitude, r.Longitude);
  PutU32(b, L::kReserved1, r.Reserved1);
  PutU32(b, L::kReserved2, r.Reserved2);
  PutString(b, L::kDisplayName, L::kDisplayNameMax, r.DisplayName);
  PutString(b, L::kQualifier, L::kQualifierMax, r.Qualifier);
  return b;
}

std::string DisplayNameOf(const CatalogueBuffer& b) {
  return GetString(b, L::kDisplayName, L::kDisplayNameMax);
}

bool IsScrambled(const CatalogueBuffer& b) {
  return std::equal(S::kMarker.begin(), S::kMarker.end(), b.begin() + L::kMarker);
}

std::uint8_t ScrambleKey(const CatalogueBuffer& b) {
  return static_cast<std::uint8_t>((S::kWeightA * b[L::kKeyBytes] + S::kWeightB * b[L::kKeyBytes + 1]) %
                                   S::kModulus);
}

namespace {

// The parts of the key that exclusive-or undoes by itself: the display name's characters and the
// low bytes of the date fields.
void XorWithKey(CatalogueBuffer& b, std::uint8_t key) {
  const std::size_t n = StringLength(b, L::kDisplayName, L::kDisplayNameMax);
  for (std::size_t i = 0; i < n; ++i) b[L::kDisplayName + 1 + i] ^= key;
  for (std::size_t at : {L::kYear, L::kMonth, L::kDay})
    PutI16(b, at, static_cast<std::int16_t>(GetI16(b, at) ^ key));
}

void ShiftByKey(CatalogueBuffer& b, double key) {
  PutF64(b, L::kLocalTime, GetF64(b, L::kLocalTime) + key * S::kC1);
  PutF64(b, L::kLatitude, GetF64(b, L::kLatitude) + key * S::kC2);
  PutF64(b, L::kLongitude, GetF64(b, L::kLongitude) + key * S::kC3);
}

}  // namespace

void UnscrambleRecord(CatalogueBuffer& b) {
  if (!IsScrambled(b)) return;
  const std::uint8_t key = ScrambleKey(b);
  std::fill(b.begin() + L::kMarker, b.end(), std::uint8_t{0});
  XorWithKey(b, key);
  ShiftByKey(b, key);
  std::string shown = GetString(b, L::kDisplayName, L::kDisplayNameMax) + "@" +
                      GetString(b, L::kQualifier, L::kQualifierMax);
  PutString(b, L::kDisplayName, L::kDisplayNameMax, shown);
}

void ScrambleRecord(CatalogueBuffer& b, std::uint32_t seed) {
  // Key bytes from a small mixing of the seed; step the second byte until the key is not 0.
  std::uint32_t h = seed * 2654435761u + 0x9E3779B9u;
  h ^= h >> 15;
  b[L::kKeyBytes] = static_cast<std::uint8_t>(h);
  b[L::kKeyBytes + 1] = static_cast<std::uint8_t>(h >> 8);
  while (ScrambleKey(b) == 0) ++b[L::kKeyBytes + 1];
  const std::uint8_t key = ScrambleKey(b);
  std::fill(b.begin() + L::kKeyBytes + 2, b.end(), std::uint8_t{0});
  std::copy(S::kMarker.begin(), S::kMarker.end(), b.begin() + L::kMarker);
  XorWithKey(b, key);
  ShiftByKey(b, -static_cast<double>(key));
}

}  // namespace zora

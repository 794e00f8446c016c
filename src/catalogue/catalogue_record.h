// The catalogue record: one instrument with the moment and place of its first trade, stored as
// a fixed 369-byte record (little-endian numbers, length-prefixed strings). Records are kept as
// the raw bytes (CatalogueBuffer) and decoded into CatalogueRecord when their fields are needed.
//
// Byte layout:
//     0 int16   Year                 101 double  Latitude, packed D.MMSS, north positive
//     2 int16   Month                109 double  Longitude, packed D.MMSS, east positive
//     4 int16   Day                  117 uint32  Reserved1 (0)
//     6 double  LocalTime, H.MMSS    121 uint32  Reserved2 (0)
//    14 double  Zone, H.MMSS east +  125 string  DisplayName (length byte + up to 100 characters)
//    22 string  Name (length byte    226 2 bytes not used
//               + up to 78 chars)    228 string  Qualifier (length byte + up to 70 characters)
//                                    299 5 bytes scramble marker, 304 2 key bytes, 306..368 unused
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zora {

inline constexpr std::size_t kCatalogueRecordSize = 369;
using CatalogueBuffer = std::array<std::uint8_t, kCatalogueRecordSize>;

namespace catalogue_layout {
inline constexpr std::size_t kYear = 0, kMonth = 2, kDay = 4, kLocalTime = 6, kZone = 14;
inline constexpr std::size_t kName = 22, kNameMax = 78;
inline constexpr std::size_t kLatitude = 101, kLongitude = 109, kReserved1 = 117, kReserved2 = 121;
inline constexpr std::size_t kDisplayName = 125, kDisplayNameMax = 100;
inline constexpr std::size_t kQualifier = 228, kQualifierMax = 70;
inline constexpr std::size_t kMarker = 299, kMarkerSize = 5, kKeyBytes = 304;
}  // namespace catalogue_layout

struct CatalogueRecord {
  std::int16_t Year = 0;
  std::int16_t Month = 0;
  std::int16_t Day = 0;
  double LocalTime = 0;  // local clock time, packed hours H.MMSS
  double Zone = 0;       // hours ahead of universal time, packed H.MMSS, east positive
  std::string Name;      // chart name, at most 78 characters
  double Latitude = 0;   // packed degrees D.MMSS, north positive
  double Longitude = 0;  // packed degrees D.MMSS, east positive
  std::uint32_t Reserved1 = 0;
  std::uint32_t Reserved2 = 0;
  std::string DisplayName;  // as listed and searched, at most 100 characters
  std::string Qualifier;    // appended to the display name of a scrambled record, at most 70

  bool operator==(const CatalogueRecord&) const = default;
};

// The fields of a record as stored. A length byte larger than its field allows is read as the
// field's maximum, so decoding never strays into the next field.
CatalogueRecord DecodeCatalogueRecord(const CatalogueBuffer& buffer);
// A plain record; strings longer than their field are cut, unused bytes are 0.
CatalogueBuffer EncodeCatalogueRecord(const CatalogueRecord& record);
// The display name alone, without decoding the rest.
std::string DisplayNameOf(const CatalogueBuffer& buffer);

// Scrambled records. A scrambled record carries a fixed five-byte marker at 299 and two key
// bytes at 304 from which a one-byte key is derived; the display name's characters and the low
// bytes of Year, Month and Day are exclusive-ored with the key, and key multiples are subtracted
// from LocalTime, Latitude and Longitude. The constants are shared by the writer and the reader:
namespace catalogue_scramble {
inline constexpr std::array<std::uint8_t, 5> kMarker = {0xC7, 0x5A, 0x0E, 0xB3, 0x69};
// key = (kWeightA * key byte A + kWeightB * key byte B) mod kModulus
inline constexpr unsigned kWeightA = 7, kWeightB = 13, kModulus = 251;
// LocalTime, Latitude and Longitude are stored less key * c1, key * c2, key * c3.
inline constexpr double kC1 = 3, kC2 = 5, kC3 = 7;
}  // namespace catalogue_scramble

bool IsScrambled(const CatalogueBuffer& buffer);
// The key of a scrambled record.
std::uint8_t ScrambleKey(const CatalogueBuffer& buffer);
// Restores a scrambled record in place: clears bytes 299..368, undoes the key on the display
// name, date, time and place, and sets the display name to DisplayName + "@" + Qualifier, cut to
// 100 characters. A record without the marker is left exactly as it is.
void UnscrambleRecord(CatalogueBuffer& buffer);
// Scrambles a plain record in place with key bytes derived from `seed` (never a key of 0).
// The time and place come back from unscrambling within about 1e-12 of their stored value:
// well below the 1e-4 resolution of packed values.
void ScrambleRecord(CatalogueBuffer& buffer, std::uint32_t seed);

}  // namespace zora

// The Windows-1252 code page of the data files (catalogues, models): letter case and conversion
// to and from UTF-8 (the encoding of the page, the terminal and the CSV sources).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zora {

// Upper case of one Windows-1252 character: a-z, the accented letters E0..FE (not F7), and
// š, œ, ž, ÿ; every other character unchanged (ß and µ have no single-character upper case).
char UpperCase1252(char c);
std::string UpperCase1252(std::string_view s);
// Whether s, upper-cased, is `upper` (the comparison of a name with an upper-cased one, without
// making the upper-cased copy). The lengths are compared here, inline: most names looked up
// differ in length from most names they are compared with.
bool EqualsUpperCase1252SameLength(std::string_view upper, std::string_view s);
inline bool EqualsUpperCase1252(std::string_view upper, std::string_view s) {
  return upper.size() == s.size() && EqualsUpperCase1252SameLength(upper, s);
}

// UTF-8 text of Windows-1252 bytes. The five bytes the code page leaves undefined (81, 8D, 8F, 90,
// 9D) map to the control characters of the same number, so every byte string converts.
std::string Utf8From1252(std::string_view s);

// Windows-1252 bytes of UTF-8 text; nullopt when the text is not valid UTF-8 or holds a
// character the code page cannot hold.
std::optional<std::string> Windows1252FromUtf8(std::string_view s);
// The same, with `replacement` for each character that cannot be converted (and for each byte
// of an invalid UTF-8 sequence).
std::string Windows1252FromUtf8Lossy(std::string_view s, char replacement = '?');

}  // namespace zora

// UTF-8 text: validity, a prefix of whole characters, and case folding for
// comparisons that ignore letter case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zora {

// True for well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The first max_chars characters of well-formed UTF-8 text (never a part of one).
std::string Utf8Prefix(std::string_view text, std::size_t max_chars);

// True when the text holds a control character: C0 (below U+0020), DEL
// (U+007F) or C1 (U+0080..U+009F).
bool HasControlCharacter(std::string_view utf8);

// The text with every letter replaced by its simple case folding (Unicode's
// CaseFolding.txt, status C and S, in every script): two texts that differ
// only in letter case fold to the same bytes. Bytes that are not well-formed
// UTF-8 are kept as they are.
std::string CaseFoldUtf8(std::string_view text);

}  // namespace zora

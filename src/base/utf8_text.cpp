#include "base/utf8_text.h"

#include <algorithm>
#include <iterator>

namespace zora {
namespace {

// Decodes one character at text[i]; its length, or 0 when the bytes there are
// not well-formed UTF-8.
std::size_t Decode(std::string_view text, std::size_t i, char32_t& cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const std::size_t left = text.size() - i;
  const unsigned char c = b(0);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t n;
  char32_t min;
  if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F, min = 0x80;
  else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F, min = 0x800;
  else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07, min = 0x10000;
  else return 0;
  if (left < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Unicode's simple case folding: each letter that folds, and the letter it folds to, in the
// order of the code points (generated from CaseFolding.txt at configure time).
struct FoldPair {
  char32_t from, to;
};
constexpr FoldPair kCaseFolding[] = {
#include "case_folding.inc"
};
static_assert(std::is_sorted(std::begin(kCaseFolding), std::end(kCaseFolding),
                             [](const FoldPair& a, const FoldPair& b) { return a.from < b.from; }));

char32_t Fold(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  const auto* it = std::lower_bound(std::begin(kCaseFolding), std::end(kCaseFolding), c,
                                    [](const FoldPair& p, char32_t v) { return p.from < v; });
  return it != std::end(kCaseFolding) && it->from == c ? it->to : c;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  char32_t cp;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Decode(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Utf8Prefix(std::string_view text, std::size_t max_chars) {
  std::size_t i = 0;
  char32_t cp;
  for (std::size_t chars = 0; i < text.size() && chars < max_chars; ++chars) {
    const std::size_t n = Decode(text, i, cp);
    i += n == 0 ? 1 : n;
  }
  return std::string(text.substr(0, i));
}

bool HasControlCharacter(std::string_view utf8) {
  char32_t cp;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = Decode(utf8, i, cp);
    if (n == 0) {
      ++i;
      continue;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
    i += n;
  }
  return false;
}

std::string CaseFoldUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t cp;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Decode(text, i, cp);
    if (n == 0) {
      out += text[i++];
      continue;
    }
    Encode(Fold(cp), out);
    i += n;
  }
  return out;
}

}  // namespace zora

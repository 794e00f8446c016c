#include "base/utf8_text.h"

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

bool Even(char32_t c) { return (c & 1) == 0; }

// Simple case folding of the Latin, Greek and Cyrillic letters.
char32_t Fold(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  // Latin-1 Supplement.
  if (c == 0xB5) return 0x3BC;  // micro sign -> Greek mu
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // Latin Extended-A.
  if (c >= 0x100 && c <= 0x12F) return Even(c) ? c + 1 : c;
  if (c >= 0x132 && c <= 0x137) return Even(c) ? c + 1 : c;
  if (c >= 0x139 && c <= 0x148) return Even(c) ? c : c + 1;
  if (c >= 0x14A && c <= 0x177) return Even(c) ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return Even(c) ? c : c + 1;
  if (c == 0x17F) return 's';
  // Latin Extended-B: the regular pairs.
  if (c >= 0x1CD && c <= 0x1DC) return Even(c) ? c : c + 1;
  if (c >= 0x1DE && c <= 0x1EF) return Even(c) ? c + 1 : c;
  if (c >= 0x1F8 && c <= 0x21F) return Even(c) ? c + 1 : c;
  if (c >= 0x222 && c <= 0x233) return Even(c) ? c + 1 : c;
  if (c == 0x1C4 || c == 0x1C5) return 0x1C6;
  if (c == 0x1C7 || c == 0x1C8) return 0x1C9;
  if (c == 0x1CA || c == 0x1CB) return 0x1CC;
  if (c == 0x1F1 || c == 0x1F2) return 0x1F3;
  // Greek.
  if (c == 0x345) return 0x3B9;
  if (c == 0x370 || c == 0x372 || c == 0x376) return c + 1;
  if (c == 0x37F) return 0x3F3;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c == 0x3C2) return 0x3C3;  // final sigma
  if (c == 0x3CF) return 0x3D7;
  if (c == 0x3D0) return 0x3B2;
  if (c == 0x3D1) return 0x3B8;
  if (c == 0x3D5) return 0x3C6;
  if (c == 0x3D6) return 0x3C0;
  if (c >= 0x3D8 && c <= 0x3EF) return Even(c) ? c + 1 : c;
  if (c == 0x3F0) return 0x3BA;
  if (c == 0x3F1) return 0x3C1;
  if (c == 0x3F4) return 0x3B8;
  if (c == 0x3F5) return 0x3B5;
  if (c == 0x3F7 || c == 0x3FA) return c + 1;
  if (c == 0x3F9) return 0x3F2;
  if (c >= 0x3FD && c <= 0x3FF) return c - 130;
  // Cyrillic.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x460 && c <= 0x481) return Even(c) ? c + 1 : c;
  if (c >= 0x48A && c <= 0x4BF) return Even(c) ? c + 1 : c;
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE) return Even(c) ? c : c + 1;
  if (c >= 0x4D0 && c <= 0x52F) return Even(c) ? c + 1 : c;
  // Latin Extended Additional and Greek Extended (the regular part).
  if (c >= 0x1E00 && c <= 0x1E95) return Even(c) ? c + 1 : c;
  if (c == 0x1E9B) return 0x1E61;
  if (c == 0x1E9E) return 0xDF;  // capital sharp s
  if (c >= 0x1EA0 && c <= 0x1EFF) return Even(c) ? c + 1 : c;
  if (c >= 0x1F08 && c <= 0x1F6F) {
    const char32_t low = c & 0xF;
    const char32_t row = c & ~char32_t{0xF};
    // Rows 1F0x..1F6x: capitals at 8..F of each row, small at 0..7.
    if (low >= 8 && row != 0x1F50) return c - 8;
    if (row == 0x1F50 && (c == 0x1F59 || c == 0x1F5B || c == 0x1F5D || c == 0x1F5F)) return c - 8;
  }
  return c;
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

// Text helpers on short strings (at most 255 single-byte characters) and on text of any length.
// Short-string helpers look at no more than the first 255 characters of their input and never
// return more than 255 characters. Characters are bytes of the Windows-1252 code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/set256.h"

namespace zora {

inline constexpr std::size_t kShortStringMax = 255;

// The first 255 characters of `s` (the conversion of any text into a short string).
std::string ShortString(std::string_view s);

// The n-th word (n from 1) of a short string: a word is a maximal run of characters not in
// `delimiters`; runs of delimiters only separate words. Empty when there are fewer than n words.
std::string WordOf(int n, std::string_view s, const CharSet& delimiters);
// The same on text of any length.
std::string WordOfText(int n, std::string_view text, const CharSet& delimiters);
// The number of words of `text`.
int WordCount(std::string_view text, const CharSet& delimiters);

// The first occurrence of `find` (case-sensitive) replaced by `replacement`; unchanged when absent
// or when `find` is empty.
std::string ReplaceFirst(std::string_view find, std::string_view replacement, std::string_view text);
// ReplaceFirst repeated until `find` no longer occurs in the result, so "  " -> " " collapses every
// run of spaces to one. When `replacement` itself contains `find` the repetition could never end,
// and when the text would grow by more than kReplaceAllMaxGrowth characters it might as well not;
// every occurrence of the original text is then replaced once, left to right.
inline constexpr std::size_t kReplaceAllMaxGrowth = 1 << 16;
std::string ReplaceAll(std::string_view find, std::string_view replacement, std::string_view text);

// Removes every character with a code below 33 (controls and space) from both ends.
std::string TrimBlanks(std::string_view s);
// Puts `fill` in front until the string is `width` long (at most 255); unchanged when it is
// already that long or 255 long.
std::string PadLeft(std::string_view s, char fill, int width);
// Every occurrence of `c` removed.
std::string RemoveChar(std::string_view s, char c);
// Every character in `chars` removed.
std::string RemoveChars(std::string_view s, const CharSet& chars);
// Appends "\" unless the string is empty or ends with "\", ":" or the character code 0.
std::string AddBackslash(std::string_view s);

// True when word 1 and word 2 of `s` split at "@" are non-empty and word 2 has two non-empty
// words split at ".". Only the first 255 characters count.
bool IsEmailAddress(std::string_view s);

}  // namespace zora

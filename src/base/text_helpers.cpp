#include "base/text_helpers.h"

#include <algorithm>

namespace zora {

namespace {

std::string_view ShortView(std::string_view s) { return s.substr(0, kShortStringMax); }

std::string WordOfView(int n, std::string_view s, const CharSet& delimiters) {
  std::string word;
  std::size_t p = 0;
  int k = 0;
  while (p < s.size() && k != n) {
    while (p < s.size() && delimiters.ContainsChar(s[p])) ++p;
    if (p >= s.size()) break;
    ++k;
    const std::size_t start = p;
    while (p < s.size() && !delimiters.ContainsChar(s[p])) ++p;
    if (k == n) word.assign(s.substr(start, p - start));
  }
  return word;
}

}  // namespace

std::string ShortString(std::string_view s) { return std::string(ShortView(s)); }

std::string WordOf(int n, std::string_view s, const CharSet& delimiters) {
  return WordOfView(n, ShortView(s), delimiters);
}

std::string WordOfText(int n, std::string_view text, const CharSet& delimiters) {
  return WordOfView(n, text, delimiters);
}

int WordCount(std::string_view text, const CharSet& delimiters) {
  int k = 0;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && delimiters.ContainsChar(text[p])) ++p;
    if (p >= text.size()) break;
    ++k;
    while (p < text.size() && !delimiters.ContainsChar(text[p])) ++p;
  }
  return k;
}

std::string ReplaceFirst(std::string_view find, std::string_view replacement, std::string_view text) {
  std::string result(text);
  if (find.empty()) return result;
  const std::size_t at = result.find(find);
  if (at != std::string::npos) result.replace(at, find.size(), replacement);
  return result;
}

namespace {

// Every occurrence of `find` replaced once, left to right (text produced by a replacement is not
// looked at again).
std::string ReplaceEachOnce(std::string_view find, std::string_view replacement, std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(find, from)) != std::string_view::npos; from = at + find.size()) {
    out.append(text, from, at - from);
    out.append(replacement);
  }
  out.append(text, from);
  return out;
}

}  // namespace

std::string ReplaceAll(std::string_view find, std::string_view replacement, std::string_view text) {
  if (find.empty()) return std::string(text);
  // Repeating would never end.
  if (replacement.find(find) != std::string_view::npos) return ReplaceEachOnce(find, replacement, text);
  // Same result as calling ReplaceFirst until nothing is found: the text before the first
  // occurrence is unchanged, so a new occurrence can start at most find.size() - 1 characters
  // before the spot just replaced.
  // A replacement longer than the find text can rebuild occurrences faster than it removes them
  // ("ab" -> "bbaa" on "aab" ends only after the text has grown exponentially), so growth is
  // bounded; past the bound the repetition is given up for the single pass.
  const std::size_t max_size = text.size() + kReplaceAllMaxGrowth;
  std::string result(text);
  std::size_t from = 0;
  for (std::size_t at; (at = result.find(find, from)) != std::string::npos;) {
    result.replace(at, find.size(), replacement);
    if (result.size() > max_size) return ReplaceEachOnce(find, replacement, text);
    from = at >= find.size() - 1 ? at - (find.size() - 1) : 0;
  }
  return result;
}

std::string TrimBlanks(std::string_view s) {
  s = ShortView(s);
  auto blank = [](char c) { return static_cast<unsigned char>(c) < 33; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string PadLeft(std::string_view s, char fill, int width) {
  s = ShortView(s);
  const std::size_t target =
      static_cast<std::size_t>(std::clamp(width, 0, static_cast<int>(kShortStringMax)));
  if (s.size() >= target || s.size() == kShortStringMax) return std::string(s);
  std::string result(target - s.size(), fill);
  result.append(s);
  return result;
}

std::string RemoveChar(std::string_view s, char c) {
  std::string result;
  for (char ch : ShortView(s))
    if (ch != c) result.push_back(ch);
  return result;
}

std::string RemoveChars(std::string_view s, const CharSet& chars) {
  std::string result;
  for (char ch : ShortView(s))
    if (!chars.ContainsChar(ch)) result.push_back(ch);
  return result;
}

std::string AddBackslash(std::string_view s) {
  std::string result(ShortView(s));
  if (result.empty()) return result;
  const char last = result.back();
  if (last != '\\' && last != ':' && last != '\0' && result.size() < kShortStringMax) result.push_back('\\');
  return result;
}

bool IsEmailAddress(std::string_view s) {
  static constexpr CharSet kAt = CharSet::OfChars("@");
  static constexpr CharSet kDot = CharSet::OfChars(".");
  const std::string local = WordOf(1, s, kAt);
  const std::string domain = WordOf(2, s, kAt);
  if (local.empty() || domain.empty()) return false;
  return !WordOf(1, domain, kDot).empty() && !WordOf(2, domain, kDot).empty();
}

}  // namespace zora

/*
 * Turns the raw text of an INI value into a real number, a set or an integer list. Each reader
 * looks its key up with FindValue, returns the default when nothing is found, and otherwise hands
 * the text to the matching free parser. Sets and lists share one word splitter and
 * ParseIniInteger, so a word that is not an integer costs only itself and not the whole value.
 */
#include "base/ini_values.h"

#include "base/number_helpers.h"
#include "base/text_helpers.h"

namespace zora {

namespace {

// Words of sets and integer lists are separated by blanks, commas and control characters.
const CharSet kListDelimiters = [] {
  CharSet s = CharSet::range(0, 32);
  s.insert(',');
  return s;
}();

// Calls f(word) for each word of `text` in order.
template <typename F>
void ForEachWord(std::string_view text, F&& f) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && kListDelimiters.ContainsChar(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !kListDelimiters.ContainsChar(text[i])) ++i;
    // Delimiters at the end of the text leave an empty last word, which must not reach f: "1, "
    // gives one word.
    if (i > start) f(text.substr(start, i - start));
  }
}

}  // namespace

std::optional<double> ParseIniReal(std::string_view text) {
  // TextToReal reads short strings: the first 255 characters count.
  std::string_view t = text.substr(0, kShortStringMax);
  std::size_t b = 0, e = t.size();
  while (b < e && (t[b] == ' ' || t[b] == '\t')) ++b;
  while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\t')) --e;
  if (b == e) return std::nullopt;
  TextRealResult r = TextToReal(t.substr(b, e - b));
  if (!r.ok) return std::nullopt;
  return r.value;
}

Set256 ParseIniSet(std::string_view text, const Set256& default_value) {
  // Only a text of length zero takes the default; one made of blanks alone gives an empty set.
  if (text.empty()) return default_value;
  Set256 s;
  ForEachWord(text, [&](std::string_view word) {
    auto n = ParseIniInteger(word);
    if (!n) return;
    // The low byte is the member, also for negative numbers: 300 adds 44, and -1 becomes 255 and
    // is dropped.
    const int member = static_cast<int>(static_cast<std::uint32_t>(*n) & 0xFFu);
    if (member != 255) s.insert(member);
  });
  return s;
}

std::vector<std::int32_t> ParseIniIntegerList(std::string_view text,
                                              const std::vector<std::int32_t>& default_value) {
  std::vector<std::int32_t> list = default_value;
  std::size_t i = 0;
  ForEachWord(text, [&](std::string_view word) {
    if (i < list.size()) {
      if (auto n = ParseIniInteger(word)) list[i] = *n;
    }
    // Words that are not integers count too, so later ones keep their places: "5 x 7" over the
    // default {1, 2, 3} gives {5, 2, 7}.
    ++i;
  });
  return list;
}

double TSpecIniFile::ReadReal(std::string_view section, std::string_view key, double default_value) const {
  auto v = FindValue(section, key);
  if (!v) return default_value;
  return ParseIniReal(*v).value_or(default_value);
}

Set256 TSpecIniFile::ReadSet(std::string_view section, std::string_view key,
                             const Set256& default_value) const {
  auto v = FindValue(section, key);
  if (!v) return default_value;
  return ParseIniSet(*v, default_value);
}

std::vector<std::int32_t> TSpecIniFile::ReadIntegerList(
    std::string_view section, std::string_view key, const std::vector<std::int32_t>& default_value) const {
  auto v = FindValue(section, key);
  if (!v) return default_value;
  return ParseIniIntegerList(*v, default_value);
}

}  // namespace zora

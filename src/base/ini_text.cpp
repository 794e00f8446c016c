/*
 * Reads INI text into sections of lines and answers lookups from that memory. Loading splits the
 * text once and stores upper-case section and key names, so lookups can ignore case without
 * converting the stored side again. The value readers build on one another: ReadBool calls
 * ReadInteger, which parses what FindValue returns, and FindValue relies on FindSection. Each load
 * replaces everything held before.
 */
#include "base/ini_text.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "base/windows1252.h"

namespace zora {

namespace {

constexpr char kEndOfFileMark = 26;

}  // namespace

TBigIniFile::TBigIniFile(const std::string& file_name) { LoadFromFile(file_name); }

// State is cleared before the file is opened, so a failed load leaves no sections and loaded_
// false, but keeps the new file name.
bool TBigIniFile::LoadFromFile(const std::string& file_name) {
  file_name_ = file_name;
  sections_.clear();
  dropped_.clear();
  last_section_ = 0;
  loaded_ = false;
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  // LoadFromText clears file_name_, so the name is saved here and put back afterwards.
  const std::string file_name_kept = file_name_;
  LoadFromText(text.str());
  file_name_ = file_name_kept;
  return true;
}

void TBigIniFile::LoadFromText(std::string_view text) {
  file_name_.clear();
  sections_.clear();
  dropped_.clear();
  last_section_ = 0;
  loaded_ = true;

  // Upper-case names of the sections kept so far, to drop later duplicates. Model files hold a
  // few hundred sections at most, but any file may hold a great many in any order: a hash set
  // keeps the reading linear.
  std::unordered_set<std::string> seen;
  bool in_dropped_section = false;
  Section* current = nullptr;

  std::size_t pos = 0;
  std::size_t number = 0;
  while (pos < text.size()) {
    // Counted before any line is skipped, so stored numbers match the file, blank lines included,
    // starting at 1.
    ++number;
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    if (end == text.size()) end = std::string_view::npos;
    std::string_view line = text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
    if (end == std::string_view::npos) {
      pos = text.size();
    } else {
      pos = end + 1;
      // CR LF counts as one line end; a lone CR or a lone LF also ends a line.
      if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    if (line.empty()) continue;
    if (line.size() == 1 && line[0] == kEndOfFileMark) continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string name(line.substr(1, line.size() - 2));
      std::string upper = UpperCase1252(name);
      // The first section of a name wins. A later one, say [abc] after [ABC], is only recorded in
      // dropped_, and its lines are skipped rather than merged.
      if (!seen.insert(upper).second) {
        dropped_.push_back({std::move(name), number});
        in_dropped_section = true;
        current = nullptr;
        continue;
      }
      in_dropped_section = false;
      sections_.push_back(Section{std::move(name), std::move(upper), {}, number});
      current = &sections_.back();
      continue;
    }
    // Lines ahead of the first section header are discarded here too.
    if (in_dropped_section || current == nullptr) continue;
    Line l;
    l.text.assign(line);
    // The first '=' splits the line, so a value may itself contain '='. Blanks around the key are
    // not trimmed and count in comparisons.
    l.eq = l.text.find('=');
    l.number = number;
    if (l.eq != std::string::npos) l.upper_name = UpperCase1252(std::string_view(l.text).substr(0, l.eq));
    current->lines.push_back(std::move(l));
  }
}

std::vector<std::string> TBigIniFile::ReadSections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

// Searches in a ring from the last hit, which makes repeated reads of one section cheap: with 5
// sections and last_section_ 3 the order is 3, 4, 0, 1, 2. Upper-case names are unique after
// loading, so the starting point cannot change the result. Though const, a hit updates
// last_section_.
const TBigIniFile::Section* TBigIniFile::FindSection(std::string_view section) const {
  if (sections_.empty()) return nullptr;
  const std::size_t n = sections_.size();
  if (last_section_ >= n) last_section_ = 0;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = last_section_ + k;
    if (i >= n) i -= n;
    if (EqualsUpperCase1252(sections_[i].upper_name, section)) {
      last_section_ = i;
      return &sections_[i];
    }
  }
  return nullptr;
}

bool TBigIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

std::vector<std::string> TBigIniFile::ReadSectionLines(std::string_view section) const {
  std::vector<std::string> lines;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines) lines.push_back(l.text);
  return lines;
}

// Repeated keys are all returned in file order, whereas FindValue stops at the first.
std::vector<TBigIniFile::KeyLine> TBigIniFile::ReadSectionKeys(std::string_view section) const {
  std::vector<KeyLine> keys;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (l.eq != std::string::npos)
        keys.push_back({l.text.substr(0, l.eq), l.text.substr(l.eq + 1), l.number});
  return keys;
}

std::size_t TBigIniFile::SectionLine(std::string_view section) const {
  const Section* s = FindSection(section);
  return s ? s->number : 0;
}

// The returned view points into the stored line, so it must not be used after another load.
std::optional<std::string_view> TBigIniFile::FindValue(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return std::nullopt;
  for (const Line& l : s->lines) {
    if (l.eq == std::string::npos || !EqualsUpperCase1252(l.upper_name, key)) continue;
    return std::string_view(l.text).substr(l.eq + 1);
  }
  return std::nullopt;
}

std::string TBigIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view default_value) const {
  auto v = FindValue(section, key);
  return std::string(v ? *v : default_value);
}

std::int32_t TBigIniFile::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t default_value) const {
  auto v = FindValue(section, key);
  if (!v) return default_value;
  // Unparsable text, including an empty value, gives the default just as a missing key does.
  return ParseIniInteger(*v).value_or(default_value);
}

bool TBigIniFile::ReadBool(std::string_view section, std::string_view key, bool default_value) const {
  // Any nonzero number is true; a word such as "yes" does not parse and gives the default.
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

// Accepts leading spaces, one sign, then decimal digits or hexadecimal after $ or 0x. Anything
// after the digits, even a space, rejects the text.
std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or hexadecimal prefix without digits is not a number.
  if (i >= text.size()) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Checking after each digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit accumulator cannot overflow however long the text is.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (hex) {
    // Hexadecimal text gives the 32-bit pattern: $FFFFFFFF is -1.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    // Unsigned negation wraps: -$1 becomes the pattern FFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  if (negative) {
    // The negative range reaches one further than the positive, so -2147483648 is accepted;
    // negating in 64 bits keeps that case from overflowing.
    if (value > 2147483648ull) return std::nullopt;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
  }
  if (value > 2147483647ull) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace zora

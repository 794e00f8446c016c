/*
 * Reads fundamental series in two forms: binary records of two 8-byte doubles, and text lines with
 * a date, an optional clock time and a value. The file functions fetch the whole content through
 * ReadWholeFile and pass it to the matching parser; an absent file gives an empty series, while
 * one that cannot be read throws. The binary parser rejects a cut-off record, whereas the text
 * parser replaces unreadable words with fallback values and goes on. In the text form, COL= and
 * TIME= lines set state that holds for the lines after them.
 */
#include "model/fundamental_files.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "astro/time_scales.h"
#include "base/number_helpers.h"
#include "base/text_helpers.h"
#include "base/windows1252.h"

namespace zora {

namespace {

// Returns false only when the file is there but cannot be read. An absent file returns true with
// `exists` false and `out` untouched, so callers must test both.
bool ReadWholeFile(const std::string& file_name, std::string& out, bool& exists) {
  std::error_code ec;
  exists = std::filesystem::exists(file_name, ec);
  if (!exists) return true;
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(text).str();
  return true;
}

double LoadDouble(const char* p) {
  std::uint64_t bits = 0;
  // Assembles the bytes from the last, most significant one down, so the format is little-endian
  // on any host. The unsigned char cast keeps bytes of 0x80 and above from sign-extending over the
  // bits already gathered.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(p[i]);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void StoreDouble(std::string& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Lowest byte first, the order LoadDouble expects: 1.0 is written as six zero bytes, then F0 and
  // 3F.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The words of a line separated by blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !Blank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// An integer word (blanks around allowed); `fallback` when it is not one.
int IntegerOr(std::string_view s, int fallback) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (Blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  // from_chars does not accept a leading plus sign, so it is removed here: "+7" gives 7.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word must be used up, so "12x" gives the fallback, as does a number too large for
  // int.
  return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? v : fallback;
}

double RealOr(std::string_view s, double fallback) {
  const TextRealResult r = TextToReal(TrimBlanks(s));
  return r.ok && std::isfinite(r.value) ? r.value : fallback;
}

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  // Only the line is upper-cased, so `prefix` must be passed in capitals.
  return UpperCase1252(line.substr(0, prefix.size())) == prefix;
}

// The parts of a word split at any of the separators; missing parts are empty.
std::vector<std::string_view> Split(std::string_view word, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= word.size(); ++i) {
    // The step at i == word.size() closes the last part. Neighbouring separators yield an empty
    // part, so "3//2001" gives "3", "" and "2001", and the year keeps its position.
    if (i == word.size() || separators.find(word[i]) != std::string_view::npos) {
      parts.push_back(word.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string_view PartOr(const std::vector<std::string_view>& parts, std::size_t i) {
  return i < parts.size() ? parts[i] : std::string_view{};
}
}  // namespace

std::string SeriesNameOfFile(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  // Cuts at the first dot, not the last: "data/gold.day.txt" gives "gold".
  return ShortString(file_name.substr(0, file_name.find('.')));
}

std::vector<TFundamentalSample> ReadContinuousSeriesBytes(std::string_view bytes) {
  // A size that is not a multiple of the record length is refused before anything is decoded: 20
  // bytes leave a remainder of 4.
  if (bytes.size() % kFundamentalRecordBytes != 0)
    throw FundamentalsIoError("the last record is cut short (" +
                              std::to_string(bytes.size() % kFundamentalRecordBytes) + " of 16 bytes)");
  std::vector<TFundamentalSample> samples(bytes.size() / kFundamentalRecordBytes);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const char* p = bytes.data() + i * kFundamentalRecordBytes;
    samples[i] = {LoadDouble(p), LoadDouble(p + 8), 0};
  }
  return samples;
}

std::string ContinuousSeriesBytes(const std::vector<std::pair<double, double>>& samples) {
  std::string out;
  out.reserve(samples.size() * kFundamentalRecordBytes);
  for (const auto& [x, y] : samples) {
    StoreDouble(out, x);
    StoreDouble(out, y);
  }
  return out;
}

std::vector<TFundamentalSample> ReadDiscreteSeriesText(std::string_view text) {
  std::vector<TFundamentalSample> samples;
  // Columns count from 1, with the date as word 1.
  int column = 0;  // 0: unset
  bool column_set = false;
  double time_of_day = 12.0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The cut comes before the line is examined, so directives and words see only what is left.
    line = line.substr(0, kShortStringMax);  // the rest of a longer line is not read
    if (!line.empty() && line.front() == '/') continue;
    if (StartsWithNoCase(line, "COL=")) {
      // An unreadable number becomes -1, for which word() returns an empty view instead of
      // indexing out of range.
      column = IntegerOr(line.substr(4), -1);
      column_set = true;
      continue;
    }
    if (StartsWithNoCase(line, "TIME=")) {
      time_of_day = RealOr(line.substr(5), 12.0);
      continue;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;  // a blank line holds no sample
    auto word = [&](int n) -> std::string_view {
      return n >= 1 && static_cast<std::size_t>(n) <= words.size() ? words[n - 1] : std::string_view{};
    };
    const std::vector<std::string_view> date = Split(word(1), "./");
    // The order is month, day, year: "3/15/2001" and "3.15.2001" both mean 15 March. A part that
    // is absent or not a number becomes -1.
    const int month = IntegerOr(PartOr(date, 0), -1);
    const int day = IntegerOr(PartOr(date, 1), -1);
    const int year = IntegerOr(PartOr(date, 2), -1);
    std::string_view value_word = word(2);
    // A colon marks the second word as a clock time and moves the value to the third: "9:30" gives
    // 9 + 30 / 60.0 = 9.5. The time is stored in the variable TIME= sets, so following lines
    // without a clock use it too.
    if (word(2).find(':') != std::string_view::npos) {
      const std::vector<std::string_view> clock = Split(word(2), ":");
      const int hour = IntegerOr(PartOr(clock, 0), 12);
      const int minute = IntegerOr(PartOr(clock, 1), 0);
      time_of_day = hour + minute / 60.0;
      value_word = word(3);
    }
    // COL= overrides the position chosen above and counts a clock time as a word of its own. With
    // COL=3, the line "3/15/2001 2.5 7%" yields 7 once the percent sign is removed.
    if (column_set) value_word = word(column);
    const double value = RealOr(RemoveChar(value_word, '%'), 1.0);
    samples.push_back({CalendarToTime(year, month, day, time_of_day), value, 0});
  }
  return samples;
}

std::vector<TFundamentalSample> ReadContinuousSeriesFile(const std::string& file_name) {
  std::string bytes;
  bool exists = false;
  if (!ReadWholeFile(file_name, bytes, exists)) throw FundamentalsIoError(file_name + ": cannot read");
  if (!exists) return {};
  try {
    return ReadContinuousSeriesBytes(bytes);
  } catch (const FundamentalsIoError& e) {
    // Rethrown to put the file name in front, since the byte parser knows only the content.
    throw FundamentalsIoError(file_name + ": " + e.what());
  }
}

std::vector<TFundamentalSample> ReadDiscreteSeriesFile(const std::string& file_name) {
  std::string text;
  bool exists = false;
  if (!ReadWholeFile(file_name, text, exists)) throw FundamentalsIoError(file_name + ": cannot read");
  if (!exists) return {};
  return ReadDiscreteSeriesText(text);
}

}  // namespace zora

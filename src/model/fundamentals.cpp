#include "model/fundamentals.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "astro/angles.h"
#include "astro/time_scales.h"
#include "base/no_value.h"
#include "base/number_helpers.h"
#include "base/text_helpers.h"
#include "base/windows1252.h"

namespace zora {

namespace {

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
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(p[i]);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void StoreDouble(std::string& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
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
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? v : fallback;
}

double RealOr(std::string_view s, double fallback) {
  const TextRealResult r = TextToReal(TrimBlanks(s));
  return r.ok && std::isfinite(r.value) ? r.value : fallback;
}

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  return UpperCase1252(line.substr(0, prefix.size())) == prefix;
}

// The parts of a word split at any of the separators; missing parts are empty.
std::vector<std::string_view> Split(std::string_view word, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= word.size(); ++i) {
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

// Names compared without regard to letter case, without making upper-cased copies.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperCase1252(a[i]) != UpperCase1252(b[i])) return false;
  return true;
}

}  // namespace

// ---- Reading the files.

std::string SeriesNameOfFile(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  return ShortString(file_name.substr(0, file_name.find('.')));
}

std::vector<TFundamentalSample> ReadContinuousSeriesBytes(std::string_view bytes) {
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
    line = line.substr(0, kShortStringMax);  // the rest of a longer line is not read
    if (!line.empty() && line.front() == '/') continue;
    if (StartsWithNoCase(line, "COL=")) {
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
    const int month = IntegerOr(PartOr(date, 0), -1);
    const int day = IntegerOr(PartOr(date, 1), -1);
    const int year = IntegerOr(PartOr(date, 2), -1);
    std::string_view value_word = word(2);
    if (word(2).find(':') != std::string_view::npos) {
      const std::vector<std::string_view> clock = Split(word(2), ":");
      const int hour = IntegerOr(PartOr(clock, 0), 12);
      const int minute = IntegerOr(PartOr(clock, 1), 0);
      time_of_day = hour + minute / 60.0;
      value_word = word(3);
    }
    if (column_set) value_word = word(column);
    const double value = RealOr(RemoveChar(value_word, '%'), 1.0);
    samples.push_back({CalendarToTime(year, month, day, time_of_day), value, 0});
  }
  return samples;
}

TOneFundamentalContinue::TOneFundamentalContinue(const std::string& file_name) {
  SeriesName = SeriesNameOfFile(file_name);
  std::string bytes;
  bool exists = false;
  if (!ReadWholeFile(file_name, bytes, exists)) throw FundamentalsIoError(file_name + ": cannot read");
  if (!exists) return;
  try {
    SetItems(ReadContinuousSeriesBytes(bytes));
  } catch (const FundamentalsIoError& e) {
    throw FundamentalsIoError(file_name + ": " + e.what());
  }
}

TOneFundamentalDisckret::TOneFundamentalDisckret(const std::string& file_name) {
  SeriesName = SeriesNameOfFile(file_name);
  std::string text;
  bool exists = false;
  if (!ReadWholeFile(file_name, text, exists)) throw FundamentalsIoError(file_name + ": cannot read");
  if (exists) SetItems(ReadDiscreteSeriesText(text));
}

// ---- Samples.

void TOneFundamentalSeries::SetItems(std::vector<TFundamentalSample> items) {
  items_.clear();
  sorted_ = true;
  items_.reserve(items.size());
  for (const TFundamentalSample& s : items) AddSample(s);
}

void TOneFundamentalSeries::AddSample(const TFundamentalSample& s) {
  if (!std::isfinite(s.x) || (!items_.empty() && s.x < items_.back().x)) sorted_ = false;
  items_.push_back(s);
}

// ---- Lookups.

namespace {

// The first index whose x is not below T (the samples sorted).
std::size_t FirstAtOrAfter(const std::vector<TFundamentalSample>& items, double T) {
  return static_cast<std::size_t>(
      std::lower_bound(items.begin(), items.end(), T,
                       [](const TFundamentalSample& s, double t) { return s.x < t; }) -
      items.begin());
}

}  // namespace

int TOneFundamentalContinue::Bracket(double T) const {
  const std::vector<TFundamentalSample>& items = items_;
  const int n = static_cast<int>(items.size());
  if (n < 2) return -1;
  auto holds = [&](int i) { return (items[i].x - T) * (items[i + 1].x - T) <= 0; };
  const double x0 = items.front().x, xn = items.back().x;
  // The search starts at index 0, or, in a long series, at the index estimated by proportion
  // less a tenth of the series; from there the first interval that holds T is taken, and the
  // whole series is searched when none is found.
  int start = 0;
  if (n > 200 && x0 < xn) {
    const double estimate = std::round((T - x0) * (n - 1) / (xn - x0)) - n / 10;
    start = std::isfinite(estimate) ? static_cast<int>(std::clamp(estimate, 0.0, static_cast<double>(n - 2)))
                                    : 0;
  }
  if (sorted_) {
    // The intervals that hold T are the run [first, last]: first is the earliest whose end is
    // not below T, last the latest whose start is not above it.
    if (std::isnan(T)) return -1;
    const int first = std::max(0, static_cast<int>(FirstAtOrAfter(items, T)) - 1);
    const int last =
        static_cast<int>(std::upper_bound(items.begin(), items.end(), T,
                                          [](double t, const TFundamentalSample& s) { return t < s.x; }) -
                         items.begin()) -
        1;
    if (first > std::min(last, n - 2)) return -1;
    if (start >= first && start <= std::min(last, n - 2)) return start;
    return first;  // the first from the start, or from index 0 when none lies after the start
  }
  for (int i = start; i <= n - 2; ++i)
    if (holds(i)) return i;
  for (int i = 0; i <= n - 2; ++i)
    if (holds(i)) return i;
  return -1;
}

double TOneFundamentalContinue::ValueAt(double T) const {
  const int i = Bracket(T);
  if (i < 0) return kNoValue;
  const TFundamentalSample& a = items_[i];
  const TFundamentalSample& b = items_[i + 1];
  return LinearInterpolation(T, b.x, a.x, b.y, a.y);
}

double TOneFundamentalContinue::StepAt(double T) const {
  const int i = Bracket(T);
  return i < 0 ? kNoValue : items_[i + 1].y - items_[i].y;
}

double TOneFundamentalDisckret::ValueIn(double& sample_time, double window, double T) const {
  // In sorted samples the first one in the window is the first not before T.
  const std::size_t from = sorted_ ? FirstAtOrAfter(items_, T) : 0;
  for (std::size_t i = from; i < items_.size(); ++i) {
    const TFundamentalSample& s = items_[i];
    if (T <= s.x && s.x < T + window) {
      sample_time = s.x;
      return s.y;
    }
    if (sorted_) break;
  }
  return kNoValue;
}

double TOneFundamentalDisckret::ChangeIn(int direction, double& sample_time, double window, double T) const {
  sample_time = kNoValue;
  const std::size_t from = sorted_ ? std::max<std::size_t>(1, FirstAtOrAfter(items_, T)) : 1;
  for (std::size_t c = from; c < items_.size(); ++c) {
    const TFundamentalSample& s = items_[c];
    if (!(T <= s.x && s.x < T + window)) {
      if (sorted_) break;
      continue;
    }
    const double before = items_[c - 1].y;
    if ((direction == 1 && s.y > before) || (direction == 2 && s.y < before)) {
      sample_time = s.x;
      return std::fabs(s.y - before);
    }
    return kNoValue;
  }
  return kNoValue;
}

const TOneFundamentalContinue* TFundamentalsList::FindContinuous(std::string_view name) const {
  for (const auto& s : Series)
    if (s->Continuous() && SameName(s->SeriesName, name))
      return static_cast<const TOneFundamentalContinue*>(s.get());
  return nullptr;
}

const TOneFundamentalDisckret* TFundamentalsList::FindDiscrete(std::string_view name) const {
  for (const auto& s : Series)
    if (!s->Continuous() && SameName(s->SeriesName, name))
      return static_cast<const TOneFundamentalDisckret*>(s.get());
  return nullptr;
}

double TFundamentalsList::FundamentalValue(std::string_view name, double T) const {
  const TOneFundamentalContinue* s = FindContinuous(name);
  return s ? s->ValueAt(T) : kNoValue;
}

double TFundamentalsList::FundamentalStep(std::string_view name, double T) const {
  const TOneFundamentalContinue* s = FindContinuous(name);
  return s ? s->StepAt(T) : kNoValue;
}

double TFundamentalsList::DiscreteValueIn(std::string_view name, double& sample_time, double window,
                                          double T) const {
  const TOneFundamentalDisckret* s = FindDiscrete(name);
  return s ? s->ValueIn(sample_time, window, T) : kNoValue;
}

double TFundamentalsList::DiscreteChangeIn(std::string_view name, int direction, double& sample_time,
                                           double window, double T) const {
  const TOneFundamentalDisckret* s = FindDiscrete(name);
  if (!s) {
    sample_time = kNoValue;
    return kNoValue;
  }
  return s->ChangeIn(direction, sample_time, window, T);
}

// ---- Loading a folder.

namespace {

std::vector<std::string> FilesWithExtension(const std::string& folder, std::string_view extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The extension as the folder listing matches it: without regard to letter case.
    if (name.size() > extension.size() && UpperCase1252(std::string_view(name).substr(
                                              name.size() - extension.size())) == UpperCase1252(extension))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

template <typename Series>
void LoadEvery(TFundamentalsList& list, const std::string& folder, std::string_view extension) {
  try {
    for (const std::string& name : FilesWithExtension(folder, extension))
      list.Series.push_back(std::make_unique<Series>(folder + "/" + name));
  } catch (const std::exception&) {
    // A file that cannot be read ends this part of the load; what was read stays.
  }
}

}  // namespace

std::unique_ptr<TFundamentalsList> LoadFundamentalsFolder(const std::string& folder) {
  auto list = std::make_unique<TFundamentalsList>();
  LoadEvery<TOneFundamentalContinue>(*list, folder, ".fnd");
  LoadEvery<TOneFundamentalDisckret>(*list, folder, ".fnd_d");
  return list;
}

// ---- The module-wide list.

namespace {

struct ModuleList {
  std::mutex guard;
  std::string folder;
  bool started = false;
  std::unique_ptr<TFundamentalsList> list;
  std::atomic<const TFundamentalsList*> ready{nullptr};
};

ModuleList& Module() {
  static ModuleList m;
  return m;
}

}  // namespace

void StartFundamentals(const std::string& start_folder) {
  ModuleList& m = Module();
  std::lock_guard lock(m.guard);
  m.ready.store(nullptr, std::memory_order_release);
  m.list.reset();
  m.folder = start_folder;
  if (!m.folder.empty() && m.folder.back() != '/') m.folder += '/';
  m.folder += kFundamentalsFolder;
  m.started = true;
}

void LoadFundamentals() {
  ModuleList& m = Module();
  if (m.ready.load(std::memory_order_acquire)) return;
  std::lock_guard lock(m.guard);
  if (m.list || !m.started) return;  // built while this caller waited, or never started
  m.list = LoadFundamentalsFolder(m.folder);
  m.ready.store(m.list.get(), std::memory_order_release);
}

void FreeFundamentals() {
  ModuleList& m = Module();
  std::lock_guard lock(m.guard);
  m.ready.store(nullptr, std::memory_order_release);
  m.list.reset();
  m.started = false;
}

const TFundamentalsList* ModuleFundamentals() { return Module().ready.load(std::memory_order_acquire); }

double FundamentalValue(std::string_view name, double T) {
  const TFundamentalsList* l = ModuleFundamentals();
  return l ? l->FundamentalValue(name, T) : kNoValue;
}

double FundamentalStep(std::string_view name, double T) {
  const TFundamentalsList* l = ModuleFundamentals();
  return l ? l->FundamentalStep(name, T) : kNoValue;
}

double DiscreteValueIn(std::string_view name, double& sample_time, double window, double T) {
  const TFundamentalsList* l = ModuleFundamentals();
  return l ? l->DiscreteValueIn(name, sample_time, window, T) : kNoValue;
}

double DiscreteChangeIn(std::string_view name, int direction, double& sample_time, double window, double T) {
  const TFundamentalsList* l = ModuleFundamentals();
  if (!l) {
    sample_time = kNoValue;
    return kNoValue;
  }
  return l->DiscreteChangeIn(name, direction, sample_time, window, T);
}

}  // namespace zora

/*
 * Keeps the samples of a series and answers the time lookups on them. Samples come in through
 * SetItems or Add, and both end in AddSample, which keeps sorted_ in step with the stored order.
 * The lookups read that flag to choose between bisection and a walk from the front.
 * TFundamentalsList finds a series by name and passes the question on; kNoValue is the common
 * answer for an unknown name and for a time without a fitting sample.
 */
#include "model/fundamental_series.h"

#include <algorithm>
#include <cmath>

#include "astro/angles.h"
#include "base/bracket_search.h"
#include "base/no_value.h"
#include "base/windows1252.h"

namespace zora {

namespace {

// Names compared without regard to letter case, without making upper-cased copies.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperCase1252(a[i]) != UpperCase1252(b[i])) return false;
  return true;
}

}  // namespace

// An exception of the reader leaves the constructor, so no series with half its samples comes into
// being.
TOneFundamentalContinue::TOneFundamentalContinue(const std::string& file_name) {
  SeriesName = SeriesNameOfFile(file_name);
  SetItems(ReadContinuousSeriesFile(file_name));
}

TOneFundamentalDisckret::TOneFundamentalDisckret(const std::string& file_name) {
  SeriesName = SeriesNameOfFile(file_name);
  SetItems(ReadDiscreteSeriesFile(file_name));
}

// ---- Samples.

void TOneFundamentalSeries::SetItems(const std::vector<TFundamentalSample>& items) {
  // The argument must not be this series' own Items(), which this clear would empty before the
  // copy.
  items_.clear();
  // An empty list counts as sorted; without this a series once out of order would be walked even
  // after sorted samples replaced the old ones.
  sorted_ = true;
  items_.reserve(items.size());
  for (const TFundamentalSample& s : items) AddSample(s);
}

void TOneFundamentalSeries::AddSample(const TFundamentalSample& s) {
  // Compares with the last stored sample, so it must come before the push. A NaN would pass the
  // "<" test, hence the separate finiteness test. Equal times keep the flag; times 1, 3, 2 clear
  // it at the 2, and later samples do not set it again.
  if (!std::isfinite(s.x) || (!items_.empty() && s.x < items_.back().x)) sorted_ = false;
  items_.push_back(s);
}

// ---- Lookups.

namespace {

// The first index whose x is not below T (the samples sorted).
std::size_t FirstAtOrAfter(const std::vector<TFundamentalSample>& items, double T) {
  return static_cast<std::size_t>(FirstIndexAtOrAfter(
      static_cast<int>(items.size()), [&](int i) { return items[static_cast<std::size_t>(i)].x; }, T));
}

}  // namespace

int TOneFundamentalContinue::Bracket(double T) const {
  return FindBracket(
      static_cast<int>(items_.size()), [&](int i) { return items_[static_cast<std::size_t>(i)].x; }, T,
      sorted_);
}

double TOneFundamentalContinue::ValueAt(double T) const {
  const int i = Bracket(T);
  if (i < 0) return kNoValue;
  // The index is the lower end of an interval, so i + 1 is a valid sample too.
  const TFundamentalSample& a = items_[i];
  const TFundamentalSample& b = items_[i + 1];
  // The later sample goes first in each pair. Samples (10, 2) and (20, 4) give 3 at T = 15.
  return LinearInterpolation(T, b.x, a.x, b.y, a.y);
}

double TOneFundamentalContinue::StepAt(double T) const {
  const int i = Bracket(T);
  return i < 0 ? kNoValue : items_[i + 1].y - items_[i].y;
}

// The window is half open: with T = 10 and window 1 a sample at 10 counts and one at 11 does not.
// Without a hit sample_time keeps what the caller put there, unlike in ChangeIn.
double TOneFundamentalDisckret::ValueIn(double& sample_time, double window, double T) const {
  // In sorted samples the first one in the window is the first not before T.
  const std::size_t from = sorted_ ? FirstAtOrAfter(items_, T) : 0;
  // Unsorted samples are tried in stored order, so the first stored one in the window wins even if
  // a later one has an earlier time.
  for (std::size_t i = from; i < items_.size(); ++i) {
    const TFundamentalSample& s = items_[i];
    if (T <= s.x && s.x < T + window) {
      sample_time = s.x;
      return s.y;
    }
    // The first sample not before T lies past the window, and so do those after it.
    if (sorted_) break;
  }
  return kNoValue;
}

double TOneFundamentalDisckret::ChangeIn(int direction, double& sample_time, double window, double T) const {
  sample_time = kNoValue;
  // Sample 0 has no predecessor to compare with, so the search starts at 1 at the earliest.
  const std::size_t from = sorted_ ? std::max<std::size_t>(1, FirstAtOrAfter(items_, T)) : 1;
  for (std::size_t c = from; c < items_.size(); ++c) {
    const TFundamentalSample& s = items_[c];
    if (!(T <= s.x && s.x < T + window)) {
      if (sorted_) break;
      continue;
    }
    // The predecessor in stored order; it may lie before the window.
    const double before = items_[c - 1].y;
    // Direction 1 asks for a rise, 2 for a fall; another direction gives no hit. The result is the
    // size of the change, without sign.
    if ((direction == 1 && s.y > before) || (direction == 2 && s.y < before)) {
      sample_time = s.x;
      return std::fabs(s.y - before);
    }
    // The first sample in the window decides alone. With values 5, 4, 6 and the last two in the
    // window, direction 1 fails on the fall to 4 and the rise to 6 is not tried.
    return kNoValue;
  }
  return kNoValue;
}

const TOneFundamentalContinue* TFundamentalsList::FindContinuous(std::string_view name) const {
  // Continuous() is tested before the cast because the list mixes both classes, and a continuous
  // and a discrete series may share a name. The pointer returned stays owned by the list.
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
    // Gives the same result as ChangeIn without a hit, so the caller sees no stale time.
    sample_time = kNoValue;
    return kNoValue;
  }
  return s->ChangeIn(direction, sample_time, window, T);
}

}  // namespace zora

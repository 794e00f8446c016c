#include "forecast/backtest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>

#include "astro/time_scales.h"
#include "events/position_snapshot.h"
#include "forecast/forecast_run.h"
#include "forecast/model_file_load.h"
#include "forecast/price_series.h"
#include "model/model_container.h"

namespace zora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kProgressEvery = 64;

int Sign(double x) { return (x > 0) - (x < 0); }

// ---- Turning points -------------------------------------------------------------------------

struct TTurningPoint {
  int Day = 0;
  int Kind = 0;  // +1 a top, -1 a bottom
};

// Days whose value is the highest (lowest) of the `reach` days on either side: strictly above
// (below) the earlier ones and at least as high (low) as the later ones, so that a flat top counts
// once, on its first day. Days without a full window on both sides are not considered.
std::vector<TTurningPoint> TurningPoints(const std::vector<double>& v, int reach) {
  std::vector<TTurningPoint> out;
  const int n = static_cast<int>(v.size());
  for (int i = reach; i + reach < n; ++i) {
    bool top = true, bottom = true;
    for (int j = i - reach; j < i && (top || bottom); ++j) {
      top = top && v[i] > v[j];
      bottom = bottom && v[i] < v[j];
    }
    for (int j = i + 1; j <= i + reach && (top || bottom); ++j) {
      top = top && v[i] >= v[j];
      bottom = bottom && v[i] <= v[j];
    }
    if (top) out.push_back({i, +1});
    if (bottom) out.push_back({i, -1});
  }
  return out;
}

// ---- Ranks ----------------------------------------------------------------------------------

// Ranks 1..n of the values, ties sharing their average rank.
std::vector<double> AverageRanks(const std::vector<double>& values) {
  std::vector<int> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
  std::vector<double> ranks(values.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    while (j < order.size() && values[order[j]] == values[order[i]]) ++j;
    const double average = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2.0;
    for (std::size_t k = i; k < j; ++k) ranks[order[k]] = average;
    i = j;
  }
  return ranks;
}

// ---- Scores prepared once per range ----------------------------------------------------------

struct TRangePlan {
  int First = 0, End = 0;
  // Direction: the days d with d + L in the range and a price move, and the sign of that move.
  std::vector<int> MoveDays;
  std::vector<signed char> MoveSigns;
  // Correlation: the days [CorrFirst, CorrEnd) with a detrended price, its rank centred on the
  // mean rank (0 elsewhere), and the sum of the squares.
  int CorrFirst = 0, CorrEnd = 0;
  std::vector<double> CentredPriceRank;
  double PriceRankSquares = 0;
};

// Everything about the forecast that the shifts read, prepared once.
struct TForecastPlan {
  int N = 0;
  // The sign of F's L-day change from each day, taken circularly, stored twice over so that the
  // shifted curve's sign at day d is Signs[d - s + N] for 0 <= s < N.
  std::vector<signed char> Signs;
  // F's days in ascending order of value, and where each group of equal values ends.
  std::vector<int> Order;
  std::vector<int> GroupEnd;
  std::vector<TTurningPoint> Turning;
  // For each day and kind, whether a price turning point of that kind lies within L/2 days.
  std::vector<unsigned char> NearTop, NearBottom;
};

TRangePlan PlanRange(int first, int end, const std::vector<double>& prices,
                     const std::vector<double>& detrended, int lead) {
  TRangePlan r;
  r.First = first;
  r.End = end;
  for (int d = first; d + lead < end; ++d) {
    const int s = Sign(prices[d + lead] - prices[d]);
    if (s == 0) continue;
    r.MoveDays.push_back(d);
    r.MoveSigns.push_back(static_cast<signed char>(s));
  }
  const int n = static_cast<int>(prices.size());
  r.CorrFirst = std::max(first, kDetrendHalfWindow);
  r.CorrEnd = std::max(r.CorrFirst, std::min(end, n - kDetrendHalfWindow));
  r.CentredPriceRank.assign(n, 0.0);
  if (r.CorrEnd > r.CorrFirst) {
    const std::vector<double> part(detrended.begin() + r.CorrFirst, detrended.begin() + r.CorrEnd);
    const std::vector<double> ranks = AverageRanks(part);
    const double mean = (static_cast<double>(part.size()) + 1.0) / 2.0;
    for (std::size_t k = 0; k < part.size(); ++k) {
      const double c = ranks[k] - mean;
      r.CentredPriceRank[r.CorrFirst + k] = c;
      r.PriceRankSquares += c * c;
    }
  }
  return r;
}

TForecastPlan PlanForecast(const std::vector<double>& forecast, const std::vector<double>& prices, int lead) {
  TForecastPlan f;
  const int n = static_cast<int>(forecast.size());
  f.N = n;
  f.Signs.resize(2 * static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const auto s = static_cast<signed char>(Sign(forecast[(j + lead) % n] - forecast[j]));
    f.Signs[j] = f.Signs[j + n] = s;
  }
  f.Order.resize(n);
  std::iota(f.Order.begin(), f.Order.end(), 0);
  std::stable_sort(f.Order.begin(), f.Order.end(), [&](int a, int b) { return forecast[a] < forecast[b]; });
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && forecast[f.Order[j]] == forecast[f.Order[i]]) ++j;
    f.GroupEnd.push_back(j);
    i = j;
  }
  f.Turning = TurningPoints(forecast, lead);

  const int half = lead / 2;
  std::vector<int> tops(n + 1, 0), bottoms(n + 1, 0);  // prefix counts of price turning points
  std::vector<int> top_at(n, 0), bottom_at(n, 0);
  for (const TTurningPoint& p : TurningPoints(prices, lead)) (p.Kind > 0 ? top_at : bottom_at)[p.Day] = 1;
  for (int d = 0; d < n; ++d) {
    tops[d + 1] = tops[d] + top_at[d];
    bottoms[d + 1] = bottoms[d] + bottom_at[d];
  }
  f.NearTop.resize(n);
  f.NearBottom.resize(n);
  for (int d = 0; d < n; ++d) {
    const int lo = std::max(0, d - half), hi = std::min(n, d + half + 1);
    f.NearTop[d] = tops[hi] - tops[lo] > 0;
    f.NearBottom[d] = bottoms[hi] - bottoms[lo] > 0;
  }
  return f;
}

// ---- The three scores of the forecast shifted by s --------------------------------------------

struct TValues {
  double Direction = kNaN, Correlation = kNaN, Turning = kNaN;
  int DirectionCount = 0, CorrelationCount = 0, TurningCount = 0;
};

TValues ScoreShift(const TForecastPlan& f, const TRangePlan& r, int s) {
  TValues v;
  const int n = f.N;

  int agree = 0;
  const signed char* signs = f.Signs.data() + (n - s);
  for (std::size_t k = 0; k < r.MoveDays.size(); ++k) agree += signs[r.MoveDays[k]] == r.MoveSigns[k];
  v.DirectionCount = static_cast<int>(r.MoveDays.size());
  if (v.DirectionCount > 0) v.Direction = static_cast<double>(agree) / v.DirectionCount;

  // Spearman on the range's days: F's ranks among the values that the shift moves into the
  // range, found by walking F's global order once (positions outside the range are passed over).
  const int m = r.CorrEnd - r.CorrFirst;
  v.CorrelationCount = m;
  if (m > 1 && r.PriceRankSquares > 0) {
    const double mean = (m + 1) / 2.0;
    double rank = 0, products = 0, squares = 0;
    int i = 0;
    for (int end : f.GroupEnd) {
      int count = 0;
      double centred_sum = 0;
      for (; i < end; ++i) {
        int d = f.Order[i] + s;
        if (d >= n) d -= n;
        if (d < r.CorrFirst || d >= r.CorrEnd) continue;
        ++count;
        centred_sum += r.CentredPriceRank[d];
      }
      if (count == 0) continue;
      const double average = rank + (count + 1) / 2.0;
      products += average * centred_sum;
      squares += count * (average - mean) * (average - mean);
      rank += count;
    }
    if (squares > 0) v.Correlation = products / std::sqrt(squares * r.PriceRankSquares);
  }

  int hits = 0, count = 0;
  for (const TTurningPoint& p : f.Turning) {
    int d = p.Day + s;
    if (d >= n) d -= n;
    if (d < r.First || d >= r.End) continue;
    ++count;
    hits += (p.Kind > 0 ? f.NearTop : f.NearBottom)[d];
  }
  v.TurningCount = count;
  if (count > 0) v.Turning = static_cast<double>(hits) / count;
  return v;
}

double Median(std::vector<double> values) {
  if (values.empty()) return kNaN;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  const double upper = values[mid];
  if (values.size() % 2) return upper;
  return (*std::max_element(values.begin(), values.begin() + mid) + upper) / 2.0;
}

// The true value with the baseline of the shifted values (NaN ones left out).
TScore WithBaseline(double value, int count, const std::vector<double>& shifted) {
  TScore score;
  score.Value = value;
  score.Count = count;
  std::vector<double> defined;
  for (double x : shifted)
    if (!std::isnan(x)) defined.push_back(x);
  score.BaselineMedian = Median(defined);
  if (std::isnan(value) || defined.empty()) {
    score.PValue = kNaN;
  } else {
    // "At least as well", allowing for rounding in sums that differ only in their order.
    const double tolerance = 1e-12 * std::max(1.0, std::fabs(value));
    const auto better = std::count_if(defined.begin(), defined.end(),
                                      [&](double x) { return x >= value - tolerance; });
    score.PValue = static_cast<double>(better) / static_cast<double>(defined.size());
  }
  return score;
}

}  // namespace

std::vector<double> BacktestForecast(const std::string& model_file, TChartSlots& slots,
                                     const std::vector<TDate>& days, const TBacktestProgress& progress) {
  std::vector<double> values;
  if (days.empty()) return values;
  TEvList model;
  LoadForecastModel(model, model_file);

  // One snapshot per calendar day from the day before the first trading day to two days after
  // the last; only the days some trading day needs are computed.
  const long first = DayNumber(days.front()) - 1;
  const long span = DayNumber(days.back()) + 2 - first + 1;
  std::vector<unsigned char> needed(span, 0);
  for (const TDate& day : days) {
    const long k = DayNumber(day) - first;
    for (long j = k - 1; j <= k + 2; ++j) needed[j] = 1;
  }
  const std::size_t total = std::count(needed.begin(), needed.end(), 1);
  std::vector<TPositionSnapshot> snaps(span);
  std::size_t done = 0;
  for (long k = 0; k < span; ++k) {
    if (!needed[k]) continue;
    const TDate date = DateOfDayNumber(first + k);
    TransitSnapshotAt(slots, CalendarToTime(date.Year, date.Month, date.Day, 12.0), snaps[k]);
    if (progress && ++done % kProgressEvery == 0) progress("charts", done, total);
  }

  const TChartRecord& natal = slots.Natal();
  values.reserve(days.size());
  for (std::size_t i = 0; i < days.size(); ++i) {
    const long k = DayNumber(days[i]) - first;
    const double t = CalendarToTime(days[i].Year, days[i].Month, days[i].Day, 12.0);
    values.push_back(
        EvaluateSample(model, natal, snaps[k - 1], snaps[k], snaps[k + 1], snaps[k + 2], t, 1.0));
    if (progress && (i + 1) % kProgressEvery == 0) progress("model", i + 1, days.size());
  }
  return values;
}

std::vector<double> DetrendedLogPrice(const std::vector<double>& prices) {
  const int n = static_cast<int>(prices.size());
  std::vector<double> out(n, kNoValue);
  std::vector<double> sums(n + 1, 0.0);
  for (int i = 0; i < n; ++i) sums[i + 1] = sums[i] + std::log(prices[i]);
  const int h = kDetrendHalfWindow;
  for (int i = h; i + h < n; ++i) {
    const double mean = (sums[i + h + 1] - sums[i - h]) / (2 * h + 1);
    out[i] = std::log(prices[i]) - mean;
  }
  return out;
}

TBacktestPeriod SelectBacktestPeriod(const TPriceSeries& series, const std::optional<TDate>& from,
                                     const std::optional<TDate>& to, const std::optional<TDate>& split) {
  TBacktestPeriod period;
  for (std::size_t k = 0; k < series.Dates.size(); ++k) {
    const long day = DayNumber(series.Dates[k]);
    if ((from && day < DayNumber(*from)) || (to && day > DayNumber(*to))) continue;
    period.Days.push_back(series.Dates[k]);
    period.Prices.push_back(series.Closes[k]);
  }
  if (period.Days.empty()) throw std::invalid_argument("no trading day in the period asked for");
  if (split) {
    const long split_day = DayNumber(*split);
    int first = 0;
    while (first < static_cast<int>(period.Days.size()) && DayNumber(period.Days[first]) < split_day) ++first;
    if (first == 0 || first == static_cast<int>(period.Days.size()))
      throw std::invalid_argument("the split " + IsoDate(*split) + " leaves no trading day on one side of " +
                                  IsoDate(period.Days.front()) + ".." + IsoDate(period.Days.back()));
    period.Split = first;
  }
  return period;
}

void CheckBacktest(int n, int split, const TBacktestOptions& options) {
  if (options.Lead < 1 || options.Lead > n / 4)
    throw std::invalid_argument("a lead of " + std::to_string(options.Lead) + " is too long for " +
                                std::to_string(n) + " trading days (at most " + std::to_string(n / 4) + ")");
  if (split != -1 && (split < 1 || split >= n))
    throw std::invalid_argument("the split leaves one side empty");
  if (options.Shifts < 0) throw std::invalid_argument("the number of shifts cannot be negative");
  if (options.Shifts > 0 && n < 2 * kMinimumShift + 1)
    throw std::invalid_argument("the baseline needs at least " + std::to_string(2 * kMinimumShift + 1) +
                                " trading days; the period has " + std::to_string(n) +
                                " (no shifts: scores without a baseline)");
}

TBacktestScores ScoreBacktest(const std::vector<double>& forecast, const std::vector<double>& prices,
                              int split, const TBacktestOptions& options, const TBacktestProgress& progress) {
  const int n = static_cast<int>(prices.size());
  if (static_cast<int>(forecast.size()) != n)
    throw std::invalid_argument("the forecast and the prices differ in length");
  CheckBacktest(n, split, options);

  const std::vector<double> detrended = DetrendedLogPrice(prices);
  const TForecastPlan plan = PlanForecast(forecast, prices, options.Lead);
  std::vector<TRangePlan> ranges{PlanRange(0, n, prices, detrended, options.Lead)};
  TBacktestScores result;
  result.Segments.push_back({"all", 0, n, {}, {}, {}});
  if (split != -1) {
    ranges.push_back(PlanRange(0, split, prices, detrended, options.Lead));
    ranges.push_back(PlanRange(split, n, prices, detrended, options.Lead));
    result.Segments.push_back({"before split", 0, split, {}, {}, {}});
    result.Segments.push_back({"after split", split, n, {}, {}, {}});
  }

  // Offsets uniform in [30, N - 30]: at least 30 trading days either way round the circle.
  std::mt19937_64 random(options.Seed);
  const std::uint64_t choices = static_cast<std::uint64_t>(n) - std::uint64_t{2} * kMinimumShift + 1;
  for (int k = 0; k < options.Shifts; ++k)
    result.ShiftOffsets.push_back(kMinimumShift + static_cast<int>(random() % choices));

  for (std::size_t r = 0; r < ranges.size(); ++r) {
    const TValues truth = ScoreShift(plan, ranges[r], 0);
    std::vector<double> direction, correlation, turning;
    direction.reserve(options.Shifts);
    correlation.reserve(options.Shifts);
    turning.reserve(options.Shifts);
    for (int k = 0; k < options.Shifts; ++k) {
      const TValues v = ScoreShift(plan, ranges[r], result.ShiftOffsets[k]);
      direction.push_back(v.Direction);
      correlation.push_back(v.Correlation);
      turning.push_back(v.Turning);
      if (progress && (k + 1) % kProgressEvery == 0)
        progress("baseline", r * options.Shifts + k + 1, ranges.size() * options.Shifts);
    }
    TSegmentScores& segment = result.Segments[r];
    segment.Direction = WithBaseline(truth.Direction, truth.DirectionCount, direction);
    segment.Correlation = WithBaseline(truth.Correlation, truth.CorrelationCount, correlation);
    segment.Turning = WithBaseline(truth.Turning, truth.TurningCount, turning);
  }
  return result;
}

}  // namespace zora

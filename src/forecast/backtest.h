// Scoring a forecast model against real prices.
//
// The model is evaluated for every trading day d at 12:00 universal time of its date, as a
// forecast sample is evaluated (EvaluateSample): the instrument's natal chart fixed, the transit
// snapshots of the calendar days d - 1, d, d + 1 and d + 2 as the previous, current, next and
// after-next moments, a step of one day. That gives the forecast curve F. Three scores compare F
// with the prices P over a range of trading days:
//
//   direction    the share of days d (d and d + L in the range, P(d + L) != P(d)) where
//                sign(F(d + L) - F(d)) equals sign(P(d + L) - P(d)); L is the lead in trading days
//   correlation  Spearman's rank correlation of F with the detrended log price (log P minus its
//                centred 21-day moving average; the 10 days at each end of the series have no
//                full window and are left out)
//   turning      the share of F's turning points (a day whose value is the highest, or the
//                lowest, of the L days on either side; the first day of a flat top counts) that
//                have a price turning point of the same kind (same rule on P) within L/2 days
//                (L/2 rounded down)
//
// The baseline: the same scores for F shifted circularly over the whole series by random offsets
// of at least 30 trading days (F_s(d) = F((d - s) mod N)); for each score the baseline median and
// the share of shifts that score at least as well as the true alignment (a permutation p-value).
// The shifts are cheap: the signs of F's L-day changes, F's rank order and its turning points are
// prepared once, and each shift only reads them at moved positions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "astro/chart_slots.h"
#include "base/calendar_date.h"
#include "forecast/price_series.h"

namespace zora {

inline constexpr int kDetrendHalfWindow = 10;  // the centred moving average spans 21 days
inline constexpr int kMinimumShift = 30;       // trading days
inline constexpr std::uint64_t kDefaultBacktestSeed = 1;

// Called now and then with the stage ("charts", "model", "baseline"), the work done and the
// total, so that a caller may show progress.
using TBacktestProgress = std::function<void(std::string_view stage, std::size_t done, std::size_t total)>;

// The model value of every trading day (see above). Slot 0 holds the natal chart (read only);
// slot 4 receives the transit charts. A missing model file is a model without objects (every
// value 0). Throws when the model file cannot be read or a chart cannot be computed.
std::vector<double> BacktestForecast(const std::string& model_file, TChartSlots& slots,
                                     const std::vector<TDate>& days, const TBacktestProgress& progress = {});

// log P minus its centred 21-day moving average; the no-value sentinel 1e10 for the days
// within 10 of either end.
std::vector<double> DetrendedLogPrice(const std::vector<double>& prices);

struct TBacktestOptions {
  int Lead = 5;       // trading days, at least 1
  int Shifts = 1000;  // random circular shifts of the baseline; 0: no baseline
  std::uint64_t Seed = kDefaultBacktestSeed;
};

// One score over one range. Value, BaselineMedian and PValue are NaN when undefined (a range
// without any day, pair or turning point to count; no baseline).
struct TScore {
  double Value = 0;
  double BaselineMedian = 0;
  double PValue = 0;
  int Count = 0;  // the days, pairs or turning points the value is the share or correlation of
};

// A range of trading days [First, End) and its three scores.
struct TSegmentScores {
  std::string Name;  // "all", "before split", "after split"
  int First = 0;
  int End = 0;
  TScore Direction;
  TScore Correlation;
  TScore Turning;
};

struct TBacktestScores {
  std::vector<TSegmentScores> Segments;  // all, then with a split: before and after it
  std::vector<int> ShiftOffsets;         // the offsets the baseline used, in trading days
};

// The trading days of a price series within [from, to] (either open), and with a split date the
// index of the first of them on or after it. Throws std::invalid_argument when no day is left or
// the split leaves one side without a day.
struct TBacktestPeriod {
  std::vector<TDate> Days;
  std::vector<double> Prices;
  int Split = -1;  // -1: no split
};
TBacktestPeriod SelectBacktestPeriod(const TPriceSeries& series, const std::optional<TDate>& from,
                                     const std::optional<TDate>& to, const std::optional<TDate>& split);

// Checks that N trading days with this split (-1: none) and these options can be scored: a lead
// of 1..N/4, a split of 1..N-1, shifts not negative, at least 2 * 30 + 1 days for a baseline.
// Throws std::invalid_argument saying what is wrong. A caller may check before computing the
// forecast; ScoreBacktest checks again.
void CheckBacktest(int trading_days, int split, const TBacktestOptions& options);

// Scores forecast against prices (one value each per trading day, same length N). split: the
// first trading day of the second range, or -1 for none. Throws std::invalid_argument for lengths
// that differ and whatever CheckBacktest refuses.
TBacktestScores ScoreBacktest(const std::vector<double>& forecast, const std::vector<double>& prices,
                              int split, const TBacktestOptions& options,
                              const TBacktestProgress& progress = {});

}  // namespace zora

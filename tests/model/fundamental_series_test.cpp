// The lookups of fundamentals series: continuous values and steps, discrete values and changes.
#include "model/fundamental_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace zora {
namespace {

constexpr double kNone = 1e10;

TOneFundamentalContinue Continuous(const std::vector<std::pair<double, double>>& samples) {
  TOneFundamentalContinue s;
  for (const auto& [x, y] : samples) s.Add(x, y);
  return s;
}

TEST(FundamentalSeries, ContinuousLookupsAtAndBetweenSamples) {
  const TOneFundamentalContinue s = Continuous({{0.0, 10.0}, {1.0, 20.0}, {3.0, 0.0}});
  struct Case {
    double t, value, step;
  } cases[] = {
      {0.0, 10.0, 10.0},  {0.5, 15.0, 10.0}, {1.0, 20.0, 10.0},  // the first interval holds 1.0
      {2.0, 10.0, -20.0}, {3.0, 0.0, -20.0}, {-0.1, kNone, kNone}, {3.1, kNone, kNone},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(s.ValueAt(c.t), c.value) << c.t;
    EXPECT_DOUBLE_EQ(s.StepAt(c.t), c.step) << c.t;
  }
  EXPECT_EQ(Continuous({{1.0, 5.0}}).ValueAt(1.0), kNone);  // one sample: never a value
  EXPECT_EQ(Continuous({}).StepAt(1.0), kNone);
}

TEST(FundamentalSeries, LongSeriesFindsTheSameIntervalFromItsProportionalStart) {
  // 1000 evenly spaced samples, and the same with a cluster that throws the estimate off.
  std::vector<std::pair<double, double>> even, uneven;
  for (int i = 0; i < 1000; ++i) {
    even.push_back({i * 0.01, i * 2.0});
    uneven.push_back({i < 100 ? i : 100.0 + (i - 100) * 1e-6, i * 2.0});
  }
  const TOneFundamentalContinue a = Continuous(even), b = Continuous(uneven);
  EXPECT_DOUBLE_EQ(a.ValueAt(5.005), 1001.0);
  EXPECT_EQ(a.Bracket(0.0), 0);
  EXPECT_EQ(a.Bracket(9.99), 998);
  EXPECT_EQ(a.Bracket(10.0), -1);
  // Below the cluster at the top the estimate lands far above T: the full search finds it.
  EXPECT_EQ(b.Bracket(50.5), 50);
  EXPECT_DOUBLE_EQ(b.ValueAt(50.5), 101.0);
}

// The lookups' rules walked sample by sample, to check the bisection of sorted series against.
int ReferenceBracket(const std::vector<TFundamentalSample>& x, double T) {
  const int n = static_cast<int>(x.size());
  if (n < 2) return -1;
  auto holds = [&](int i) { return (x[i].x - T) * (x[i + 1].x - T) <= 0; };
  if (n > 200 && x[0].x < x[n - 1].x) {
    const int step_back = n / 10;  // a tenth of the samples, whole
    const double k = std::round((T - x[0].x) * (n - 1) / (x[n - 1].x - x[0].x)) - step_back;
    const int start = std::isfinite(k) ? static_cast<int>(std::clamp(k, 0.0, n - 2.0)) : 0;
    for (int i = start; i <= n - 2; ++i)
      if (holds(i)) return i;
  }
  for (int i = 0; i <= n - 2; ++i)
    if (holds(i)) return i;
  return -1;
}

double ReferenceChange(const std::vector<TFundamentalSample>& x, int direction, double w, double T) {
  for (std::size_t c = 1; c < x.size(); ++c) {
    if (!(T <= x[c].x && x[c].x < T + w)) continue;
    const double d = x[c].y - x[c - 1].y;
    return (direction == 1 && d > 0) || (direction == 2 && d < 0) ? std::fabs(d) : kNone;
  }
  return kNone;
}

TEST(FundamentalSeries, LookupsAgreeWithTheSampleBySampleRules) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 40; ++round) {
    // Sorted series with repeated times and uneven steps, and unsorted ones.
    const int n = round % 2 ? 260 + round : 3 + round;
    const bool sorted = round % 4 != 3;
    std::vector<TFundamentalSample> items;
    double x = 0;
    for (int i = 0; i < n; ++i) {
      x += unit(random) < 0.1 ? 0 : unit(random) < 0.05 ? 5 : unit(random);
      items.push_back({sorted ? x : unit(random) * n, std::floor(unit(random) * 4), 0});
    }
    TOneFundamentalContinue c;
    TOneFundamentalDisckret d;
    c.SetItems(items);
    d.SetItems(items);
    for (int q = 0; q < 200; ++q) {
      const double T = q % 3 == 0 ? items[static_cast<std::size_t>(q) % items.size()].x
                                  : unit(random) * (x + 2) - 1;
      ASSERT_EQ(c.Bracket(T), ReferenceBracket(items, T)) << round << " " << T;
      const double w = unit(random) * 3;
      double at = 0;
      double want = kNone;
      for (const auto& s : items)
        if (T <= s.x && s.x < T + w) {
          want = s.y;
          break;
        }
      ASSERT_EQ(d.ValueIn(at, w, T), want) << round << " " << T;
      for (int direction : {1, 2})
        ASSERT_EQ(d.ChangeIn(direction, at, w, T), ReferenceChange(items, direction, w, T)) << round;
    }
  }
}

TEST(FundamentalSeries, DiscreteLookups) {
  TOneFundamentalDisckret s;
  s.SetItems({{1.0, 5.0, 0}, {2.0, 7.0, 0}, {3.0, 4.0, 0}, {4.0, 4.0, 0}});
  double at = 0;
  EXPECT_EQ(s.ValueIn(at, 0.5, 1.9), 7.0);
  EXPECT_EQ(at, 2.0);
  EXPECT_EQ(s.ValueIn(at, 0.5, 2.1), kNone);  // [2.1, 2.6) holds no sample
  EXPECT_EQ(s.ValueIn(at, 1.0, 1.0), 5.0);    // the start is inside, the end outside
  struct Case {
    int direction;
    double t, window, change, time;
  } cases[] = {
      {1, 1.5, 1.0, 2.0, 2.0},     {2, 1.5, 1.0, kNone, kNone},  // a rise at 2.0
      {2, 2.5, 1.0, 3.0, 3.0},     {1, 2.5, 1.0, kNone, kNone},  // a fall at 3.0
      {1, 3.5, 1.0, kNone, kNone}, {2, 3.5, 1.0, kNone, kNone},  // no change
      {1, 0.5, 1.0, kNone, kNone},                               // only the first sample
      {1, 0.5, 3.0, 2.0, 2.0},      // the first sample is passed over, the next one decides
      {2, 0.5, 3.0, kNone, kNone},  // ... even when a fall follows it in the window
  };
  for (const Case& c : cases) {
    double t = 0;
    EXPECT_EQ(s.ChangeIn(c.direction, t, c.window, c.t), c.change) << c.t << " " << c.direction;
    EXPECT_EQ(t, c.time) << c.t;
  }
}

}  // namespace
}  // namespace zora

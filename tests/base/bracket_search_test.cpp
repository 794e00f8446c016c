// The bracket search: which interval of a sampled series holds a time, from the proportional
// start of long series, walked or by bisection.
#include "base/bracket_search.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace zora {
namespace {

int Walked(const std::vector<double>& x, double t) {
  return FindBracket(
      static_cast<int>(x.size()), [&](int i) { return x[i]; }, t, false);
}
int Bisected(const std::vector<double>& x, double t) {
  return FindBracket(
      static_cast<int>(x.size()), [&](int i) { return x[i]; }, t, true);
}

TEST(BracketSearch, ShortSeries) {
  const std::vector<double> x = {0, 1, 1, 3};
  struct Case {
    double t;
    int index;
  } cases[] = {
      {0, 0}, {0.5, 0}, {1, 0},  // ends included: the first interval that holds 1
      {2, 2}, {3, 2},   {-0.1, -1}, {3.1, -1}, {std::numeric_limits<double>::quiet_NaN(), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walked(x, c.t), c.index) << c.t;
    EXPECT_EQ(Bisected(x, c.t), c.index) << c.t;
  }
  EXPECT_EQ(Walked({5}, 5), -1);
  EXPECT_EQ(Walked({}, 5), -1);
  // Unsorted samples: the first interval in order.
  EXPECT_EQ(Walked({0, 4, 0, 4}, 2), 0);
  EXPECT_EQ(Walked({4, 3, 0, 4}, 1), 1);
}

TEST(BracketSearch, ProportionalStart) {
  struct Case {
    int n;
    double x0, xn, t;
    int start;
  } cases[] = {
      {1001, 0, 1000, 500, 400},    // 500 less 1001 / 10
      {1001, 0, 1000, 500.5, 401},  // a half rounds away from zero
      {1001, 0, 1000, 150.5, 51},
      {1001, 0, 1000, 50, 0},       // clamped to 0 ..
      {1001, 0, 1000, 1e300, 999},  // .. n - 2
      {1001, 0, 1000, std::numeric_limits<double>::infinity(), 0},
      {1001, 0, 1000, std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BracketSearchStart(c.n, c.x0, c.xn, c.t), c.start) << c.t;
}

TEST(BracketSearch, StartDecidesBetweenIntervalsThatHoldTheTime) {
  // 1001 evenly spaced samples: t = 500 is the end of interval 499 and the start of interval 500;
  // the search starts at 400 and finds 499 first.
  std::vector<double> x;
  for (int i = 0; i <= 1000; ++i) x.push_back(i);
  EXPECT_EQ(Walked(x, 500), 499);
  EXPECT_EQ(Bisected(x, 500), 499);
  // A flat stretch: samples 100..300 all at 150. The start for 150 is 50, below the run 99..300.
  for (int i = 100; i <= 300; ++i) x[i] = 150;
  for (int i = 301; i <= 1000; ++i) x[i] = i;
  EXPECT_EQ(Walked(x, 150), 99);
  EXPECT_EQ(Bisected(x, 150), 99);
  // Samples 400..700 all at 600: the start for 600 (500) lies inside the run 399..700.
  for (int i = 0; i <= 1000; ++i) x[i] = i < 400 ? i * 1.5 : i <= 700 ? 600 : i;
  EXPECT_EQ(Walked(x, 600), 500);
  EXPECT_EQ(Bisected(x, 600), 500);
  // Above the start nothing holds the time: the search from 0 finds it.
  std::vector<double> bunched;
  for (int i = 0; i < 1000; ++i) bunched.push_back(i < 100 ? i : 100.0 + (i - 100) * 1e-6);
  EXPECT_EQ(Walked(bunched, 50.5), 50);
  EXPECT_EQ(Bisected(bunched, 50.5), 50);
}

TEST(BracketSearch, BisectionFindsWhatTheWalkFinds) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 30; ++round) {
    const int n = round % 2 ? 201 + round * 7 : 2 + round;
    std::vector<double> x;
    double at = 0;
    for (int i = 0; i < n; ++i) x.push_back(at += unit(random) < 0.2 ? 0 : unit(random));
    for (int q = 0; q < 300; ++q) {
      const double t = q % 2 ? x[static_cast<std::size_t>(q) % x.size()] : unit(random) * (at + 2) - 1;
      ASSERT_EQ(Bisected(x, t), Walked(x, t)) << round << " " << t;
    }
  }
}

}  // namespace
}  // namespace zora

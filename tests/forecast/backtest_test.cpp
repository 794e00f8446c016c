#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include <swephexp.h>

#include "astro/time_scales.h"
#include "fixtures/catalogue_record.h"
#include "fixtures/swiss_reference.h"
#include "forecast/backtest.h"
#include "forecast/forecast_run.h"
#include "forecast/price_series.h"

namespace zora::testing {
namespace {

namespace fs = std::filesystem;

// A deterministic random walk of log prices (no two days equal).
std::vector<double> RandomWalk(int n, std::uint32_t seed) {
  std::vector<double> p;
  double log_price = 5;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    log_price += ((seed >> 8) / 16777216.0 - 0.5) * 0.04;
    p.push_back(std::exp(log_price));
  }
  return p;
}

// Waves of 21 days: their centred 21-day average is flat, so the detrended log price keeps the
// wave's shape.
std::vector<double> Waves(int n) {
  std::vector<double> p;
  for (int i = 0; i < n; ++i) p.push_back(std::exp(4 + 0.1 * std::sin(2 * std::numbers::pi * i / 21)));
  return p;
}

std::vector<double> Negated(std::vector<double> v) {
  for (double& x : v) x = -x;
  return v;
}

// The detrended series with its undefined ends filled, usable as a forecast.
std::vector<double> DetrendedForecast(const std::vector<double>& prices) {
  std::vector<double> d = DetrendedLogPrice(prices);
  for (double& x : d)
    if (x == 1e10) x = 0;
  return d;
}

TBacktestOptions Options(int shifts = 200, std::uint64_t seed = 7) {
  TBacktestOptions o;
  o.Shifts = shifts;
  o.Seed = seed;
  return o;
}

TEST(DetrendedLogPrice, LogMinusTheCentredAverageAndNoValueAtTheEnds) {
  std::vector<double> p;
  for (int i = 0; i < 30; ++i) p.push_back(std::exp(0.5 * i));  // log-linear: the average is the middle
  const std::vector<double> d = DetrendedLogPrice(p);
  for (int i = 0; i < 30; ++i) {
    if (i < 10 || i >= 20) EXPECT_EQ(d[i], 1e10) << i;
    else EXPECT_NEAR(d[i], 0.0, 1e-12) << i;
  }
  p[15] *= std::exp(2.1);  // one day up by 2.1 in log: its own average rises by 0.1
  EXPECT_NEAR(DetrendedLogPrice(p)[15], 2.0, 1e-12);
}

TEST(ScoreBacktest, AForecastEqualToThePriceAgreesAndItsNegationDisagrees) {
  const std::vector<double> p = Waves(400);
  const TBacktestScores same = ScoreBacktest(p, p, -1, Options());
  ASSERT_EQ(same.Segments.size(), 1u);
  const TSegmentScores& s = same.Segments[0];
  EXPECT_EQ(s.Direction.Value, 1.0);
  EXPECT_EQ(s.Turning.Value, 1.0);
  EXPECT_GT(s.Correlation.Value, 0.95);   // ranks of P and of the detrended log P: equal but near-ties
  EXPECT_GT(s.Turning.Count, 30);         // two a wave
  EXPECT_EQ(s.Direction.Count, 400 - 5);  // every day with a move five days on
  EXPECT_EQ(s.Correlation.Count, 400 - 20);

  const TSegmentScores n = ScoreBacktest(Negated(p), p, -1, Options()).Segments[0];
  EXPECT_EQ(n.Direction.Value, 0.0);
  EXPECT_EQ(n.Turning.Value, 0.0);
  EXPECT_LT(n.Correlation.Value, -0.95);

  // Against the detrended price itself the ranks coincide exactly.
  const std::vector<double> w = RandomWalk(400, 3);
  EXPECT_NEAR(ScoreBacktest(DetrendedForecast(w), w, -1, Options()).Segments[0].Correlation.Value, 1.0,
              1e-12);
  EXPECT_NEAR(ScoreBacktest(Negated(DetrendedForecast(w)), w, -1, Options()).Segments[0].Correlation.Value,
              -1.0, 1e-12);
}

TEST(ScoreBacktest, TheTrueAlignmentOfACopyBeatsEveryShiftAndAShiftedCopyDoesNot) {
  const std::vector<double> p = RandomWalk(700, 11);
  const TBacktestScores copy = ScoreBacktest(p, p, -1, Options(500));
  const TSegmentScores& c = copy.Segments[0];
  EXPECT_EQ(c.Direction.PValue, 0.0);
  EXPECT_EQ(c.Turning.PValue, 0.0);
  EXPECT_NEAR(c.Direction.BaselineMedian, 0.5, 0.05);
  EXPECT_LT(c.Turning.BaselineMedian, 0.6);
  const TSegmentScores d = ScoreBacktest(DetrendedForecast(p), p, -1, Options(500)).Segments[0];
  EXPECT_EQ(d.Correlation.PValue, 0.0);
  EXPECT_NEAR(d.Correlation.BaselineMedian, 0.0, 0.1);

  // The same copy moved by 100 days: at the true alignment it is just another shift.
  std::vector<double> moved(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) moved[i] = p[(i + 100) % p.size()];
  const TSegmentScores m = ScoreBacktest(moved, p, -1, Options(500)).Segments[0];
  EXPECT_GT(m.Direction.PValue, 0.05);
  EXPECT_GT(m.Turning.PValue, 0.05);
  EXPECT_LT(m.Direction.Value, 0.6);
}

// The baseline's shifted scores come from prepared ranks and signs; they must equal the scores
// of a forecast rotated by hand. Tied forecast values exercise the shared ranks.
TEST(ScoreBacktest, ShiftedScoresEqualThoseOfTheRotatedForecast) {
  const std::vector<double> p = RandomWalk(300, 5);
  std::vector<double> f = RandomWalk(300, 99);
  for (double& x : f) x = std::round(x / 10);  // a few dozen distinct values
  for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
    TBacktestOptions one = Options(1, seed);
    const TBacktestScores shifted = ScoreBacktest(f, p, 120, one);
    const int s = shifted.ShiftOffsets.at(0);
    std::vector<double> rotated(f.size());
    for (std::size_t d = 0; d < f.size(); ++d) rotated[d] = f[(d + f.size() - s) % f.size()];
    const TBacktestScores by_hand = ScoreBacktest(rotated, p, 120, Options(0));
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(std::to_string(s) + " " + shifted.Segments[k].Name);
      EXPECT_NEAR(shifted.Segments[k].Direction.BaselineMedian, by_hand.Segments[k].Direction.Value, 1e-12);
      EXPECT_NEAR(shifted.Segments[k].Correlation.BaselineMedian, by_hand.Segments[k].Correlation.Value,
                  1e-12);
      EXPECT_TRUE(std::isnan(by_hand.Segments[k].Direction.PValue));  // no baseline
    }
  }
}

TEST(ScoreBacktest, SplitScoresEachSideOnItsOwn) {
  const std::vector<double> p = Waves(300);
  std::vector<double> f = p;
  for (int i = 150; i < 300; ++i) f[i] = -p[i];
  const TBacktestScores r = ScoreBacktest(f, p, 150, Options());
  ASSERT_EQ(r.Segments.size(), 3u);
  EXPECT_EQ(r.Segments[1].Name, "before split");
  EXPECT_EQ(r.Segments[1].First, 0);
  EXPECT_EQ(r.Segments[1].End, 150);
  EXPECT_EQ(r.Segments[2].First, 150);
  EXPECT_EQ(r.Segments[2].End, 300);
  EXPECT_EQ(r.Segments[1].Direction.Value, 1.0);
  EXPECT_EQ(r.Segments[2].Direction.Value, 0.0);
  // The jump at the split makes a turning point or two of its own.
  EXPECT_GT(r.Segments[1].Turning.Value, 0.9);
  EXPECT_LT(r.Segments[2].Turning.Value, 0.1);
  // A pair must lie within its side: 5 days of each side end have none.
  EXPECT_EQ(r.Segments[1].Direction.Count, 145);
  EXPECT_EQ(r.Segments[2].Direction.Count, 145);
  EXPECT_NEAR(r.Segments[0].Direction.Value, 0.5, 0.05);

  std::vector<double> g = DetrendedForecast(p);
  for (int i = 150; i < 300; ++i) g[i] = -g[i];
  const TBacktestScores c = ScoreBacktest(g, p, 150, Options());
  EXPECT_EQ(c.Segments[1].Correlation.Count, 140);  // the first 10 days have no full window
  EXPECT_EQ(c.Segments[2].Correlation.Count, 140);
  EXPECT_GT(c.Segments[1].Correlation.Value, 0.95);
  EXPECT_LT(c.Segments[2].Correlation.Value, -0.95);
}

TEST(ScoreBacktest, AFlatForecastHasNoCorrelationNorTurningPoints) {
  const std::vector<double> p = RandomWalk(200, 1);
  const TSegmentScores s = ScoreBacktest(std::vector<double>(200, 0.0), p, -1, Options()).Segments[0];
  EXPECT_EQ(s.Direction.Value, 0.0);  // no call is never a hit
  EXPECT_TRUE(std::isnan(s.Correlation.Value));
  EXPECT_TRUE(std::isnan(s.Correlation.PValue));
  EXPECT_TRUE(std::isnan(s.Turning.Value));
  EXPECT_EQ(s.Turning.Count, 0);
}

TEST(ScoreBacktest, ShiftsAreAtLeastThirtyDaysAndFollowTheSeed) {
  const std::vector<double> p = RandomWalk(100, 1);
  const TBacktestScores a = ScoreBacktest(p, p, -1, Options(1000, 42));
  ASSERT_EQ(a.ShiftOffsets.size(), 1000u);
  int lowest = 100, highest = 0;
  for (int s : a.ShiftOffsets) lowest = std::min(lowest, s), highest = std::max(highest, s);
  EXPECT_EQ(lowest, 30);
  EXPECT_EQ(highest, 70);
  EXPECT_EQ(ScoreBacktest(p, p, -1, Options(1000, 42)).ShiftOffsets, a.ShiftOffsets);
  EXPECT_NE(ScoreBacktest(p, p, -1, Options(1000, 43)).ShiftOffsets, a.ShiftOffsets);
}

TEST(ScoreBacktest, RefusesWhatCannotBeScored) {
  const std::vector<double> p = RandomWalk(100, 1);
  TBacktestOptions lead0 = Options(), lead26 = Options(), negative = Options(-1);
  lead0.Lead = 0;
  lead26.Lead = 26;
  EXPECT_THROW(ScoreBacktest(std::vector<double>(99, 1.0), p, -1, Options()), std::invalid_argument);
  EXPECT_THROW(ScoreBacktest(p, p, -1, lead0), std::invalid_argument);
  EXPECT_THROW(ScoreBacktest(p, p, -1, lead26), std::invalid_argument);
  EXPECT_THROW(ScoreBacktest(p, p, 0, Options()), std::invalid_argument);
  EXPECT_THROW(ScoreBacktest(p, p, 100, Options()), std::invalid_argument);
  EXPECT_THROW(ScoreBacktest(p, p, -1, negative), std::invalid_argument);
  const std::vector<double> short_p(RandomWalk(60, 1));
  EXPECT_THROW(ScoreBacktest(short_p, short_p, -1, Options()), std::invalid_argument);
  EXPECT_NO_THROW(ScoreBacktest(short_p, short_p, -1, Options(0)));
}

TEST(SelectBacktestPeriod, KeepsTheDaysWithinFromAndToAndFindsTheSplit) {
  TPriceSeries s;
  for (int day : {1, 2, 5, 6, 7, 8, 9}) {  // 2001-03-01 .. 09, a weekend missing
    s.Dates.push_back({2001, 3, day});
    s.Closes.push_back(10.0 + day);
  }
  const TBacktestPeriod all = SelectBacktestPeriod(s, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(all.Days.size(), 7u);
  EXPECT_EQ(all.Split, -1);
  // The split on a Saturday: the second side starts on the Monday.
  const TBacktestPeriod part = SelectBacktestPeriod(s, TDate{2001, 3, 2}, TDate{2001, 3, 8},
                                                    TDate{2001, 3, 3});
  EXPECT_EQ(part.Days,
            (std::vector<TDate>{{2001, 3, 2}, {2001, 3, 5}, {2001, 3, 6}, {2001, 3, 7}, {2001, 3, 8}}));
  EXPECT_EQ(part.Prices.front(), 12.0);
  EXPECT_EQ(part.Split, 1);
  EXPECT_THROW(SelectBacktestPeriod(s, TDate{2002, 1, 1}, std::nullopt, std::nullopt), std::invalid_argument);
  EXPECT_THROW(SelectBacktestPeriod(s, std::nullopt, std::nullopt, TDate{2001, 3, 1}), std::invalid_argument);
  EXPECT_THROW(SelectBacktestPeriod(s, std::nullopt, std::nullopt, TDate{2001, 3, 10}),
               std::invalid_argument);
}

// Longitude of a body from Debian's Swiss Ephemeris files at noon UT of a date.
double ReferenceLon(int body, const TDate& d) {
  return SwissReferenceLon(body, swe_julday(d.Year, d.Month, d.Day, 12.0, SE_GREG_CAL));
}

// Each trading day is evaluated with the calendar days around it as the previous and next
// moments, not the neighbouring trading days: a Moon ingress object (a crossing before the next
// moment) fires on a Friday when the Moon changes sign by Saturday noon, and a Mercury retrograde
// object on a Monday follows the movement since Sunday noon.
TEST(BacktestForecast, TradingDaysSeeTheNeighbouringCalendarDays) {
  const fs::path folder = fs::temp_directory_path() / ("zora_backtest_test_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path model = folder / "moon_mercury.HYP";
  std::ofstream(model) << "[OPTIONS]\nNObjMod=0\n"
                       << "[MoonIngress]\n_H=Moon enters a sign\n_T=0\n_CM=1\nWEIGHT=1\nP0=1\nP1=1\nP2=\n"
                       << "P3=1,2,3,4,5,6,7,8,9,10,11,12\nP4=0\nP5=0\n"
                       << "[MercuryRetrograde]\n_H=Mercury retrograde\n_T=1\n_CM=0\nWEIGHT=10\n"
                       << "V0=1\nV1=2\nV2=\nV3=\nV4=1\nV5=0\n";
  TChartSlots slots;
  ComputeNatalChart(slots, EncodeCatalogueRecord(catalogue_record(BirthData{.name = "Test Index"})));
  // The weekdays of February and March 2026 (Mercury retrograde from about 26 February to 20 March).
  std::vector<TDate> days;
  for (long n = DayNumber({2026, 2, 2}); n <= DayNumber({2026, 3, 31}); ++n)
    if (Weekday(DateOfDayNumber(n)) < 5) days.push_back(DateOfDayNumber(n));
  const std::vector<double> values = BacktestForecast(model.string(), slots, days);
  ASSERT_EQ(values.size(), days.size());

  int checked = 0, fridays_ingress = 0, mondays_retrograde = 0, retrograde = 0;
  for (std::size_t i = 0; i < days.size(); ++i) {
    const TDate d = days[i];
    const TDate prev = DateOfDayNumber(DayNumber(d) - 1), next = DateOfDayNumber(DayNumber(d) + 1);
    const double moon = ReferenceLon(SE_MOON, d), moon_next = ReferenceLon(SE_MOON, next);
    const double moved = std::remainder(ReferenceLon(SE_MERCURY, d) - ReferenceLon(SE_MERCURY, prev), 360.0);
    const auto near_cusp = [](double lon) { return std::fmod(lon, 30) < 0.01 || std::fmod(lon, 30) > 29.99; };
    if (near_cusp(moon) || near_cusp(moon_next) || std::fabs(moved) < 0.005) continue;
    const bool ingress = static_cast<int>(moon / 30) != static_cast<int>(moon_next / 30);
    EXPECT_EQ(values[i], (ingress ? 1.0 : 0.0) + (moved < 0 ? 10.0 : 0.0)) << IsoDate(d);
    ++checked;
    fridays_ingress += ingress && Weekday(d) == 4;
    mondays_retrograde += moved < 0 && Weekday(d) == 0;
    retrograde += moved < 0;
  }
  EXPECT_GE(checked, static_cast<int>(days.size()) - 3);
  EXPECT_GE(fridays_ingress, 2);
  EXPECT_GE(mondays_retrograde, 2);
  EXPECT_GE(retrograde, 14);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zora::testing

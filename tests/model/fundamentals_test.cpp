#include "model/fundamentals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "astro/time_scales.h"
#include "model/model_container.h"
#include "model/object_evaluation.h"

namespace zora {
namespace {

namespace fs = std::filesystem;

constexpr double kNone = 1e10;

fs::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::path(::testing::TempDir()) /
                 ("fundamentals_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / kFundamentalsFolder);
  return dir;
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TOneFundamentalContinue Continuous(const std::vector<std::pair<double, double>>& samples) {
  TOneFundamentalContinue s;
  for (const auto& [x, y] : samples) s.Add(x, y);
  return s;
}

TEST(Fundamentals, ContinuousLookupsAtAndBetweenSamples) {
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

TEST(Fundamentals, LongSeriesFindsTheSameIntervalFromItsProportionalStart) {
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
    const double k = std::round((T - x[0].x) * (n - 1) / (x[n - 1].x - x[0].x)) - n / 10;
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

TEST(Fundamentals, LookupsAgreeWithTheSampleBySampleRules) {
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

TEST(Fundamentals, FndFileRoundTripAndPartialRecord) {
  const std::string bytes = ContinuousSeriesBytes({{0.1, 1.5}, {0.2, -2.5}});
  ASSERT_EQ(bytes.size(), 32u);
  const auto samples = ReadContinuousSeriesBytes(bytes);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[1].x, 0.2);
  EXPECT_EQ(samples[1].y, -2.5);
  EXPECT_EQ(samples[1].tag, 0);
  EXPECT_THROW(ReadContinuousSeriesBytes(bytes + "12345"), FundamentalsIoError);
  EXPECT_TRUE(ReadContinuousSeriesBytes("").empty());
}

TEST(Fundamentals, DiscreteTextExamples) {
  const auto s = ReadDiscreteSeriesText(
      "/ comment line 1/1/2000 5\r\n"
      "TIME=9.5\n"
      "03/15/2006 2,5%\n"
      "03/16/2006 14:30 7\n"
      "03.17.2006 8\n"
      "\n"
      "time=junk\n"
      "3/18/2006 x\n"
      "aa/bb/2006\n");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_DOUBLE_EQ(s[0].x, CalendarToTime(2006, 3, 15, 9.5));
  EXPECT_DOUBLE_EQ(s[0].y, 2.5);
  EXPECT_DOUBLE_EQ(s[1].x, CalendarToTime(2006, 3, 16, 14.5));
  EXPECT_DOUBLE_EQ(s[1].y, 7.0);
  EXPECT_DOUBLE_EQ(s[2].x, CalendarToTime(2006, 3, 17, 14.5));  // the clock time carried on
  EXPECT_DOUBLE_EQ(s[2].y, 8.0);
  EXPECT_DOUBLE_EQ(s[3].x, CalendarToTime(2006, 3, 18, 12.0));   // TIME= not a number: 12.0
  EXPECT_DOUBLE_EQ(s[3].y, 1.0);                                 // value not a number: 1.0
  EXPECT_DOUBLE_EQ(s[4].x, CalendarToTime(2006, -1, -1, 12.0));  // date parts default to -1
  EXPECT_DOUBLE_EQ(s[4].y, 1.0);
}

TEST(Fundamentals, DiscreteValueColumnAndLongLines) {
  const auto s = ReadDiscreteSeriesText(
      "1/2/2001 5 6 7\n"
      "Col=3\n"
      "1/3/2001 5 6 7\n"
      "1/4/2001 10:00 6 7\n"
      "COL=x\n"
      "1/5/2001 5\n" +
      std::string("COL=2\n1/6/2001 ") + std::string(300, ' ') + "9\n");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].y, 5.0);
  EXPECT_EQ(s[1].y, 6.0);  // word 3
  EXPECT_EQ(s[2].y, 6.0);  // word 3 again, even after a clock time
  EXPECT_EQ(s[3].y, 1.0);  // COL= not a number: column -1, no such word
  EXPECT_EQ(s[4].y, 1.0);  // the value lies past the 255 characters read
}

TEST(Fundamentals, DiscreteLookups) {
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

TEST(Fundamentals, FolderLoadOrderNamesAndBadFiles) {
  const fs::path dir = TestFolder();
  const fs::path f = dir / kFundamentalsFolder;
  Write(f / "GDP.fnd", ContinuousSeriesBytes({{0.0, 1.0}, {1.0, 2.0}}));
  Write(f / "gdp.x.fnd", ContinuousSeriesBytes({{0.0, 5.0}, {1.0, 6.0}}));  // name "gdp"
  Write(f / "Rate.fnd_d", "1/1/2000 3\n");
  Write(f / "zz.fnd", ContinuousSeriesBytes({{0.0, 1.0}}) + "abc");  // partial record
  Write(f / "zzz.fnd", ContinuousSeriesBytes({{0.0, 1.0}, {1.0, 1.0}}));
  Write(f / "notes.txt", "x");
  const auto list = LoadFundamentalsFolder(f.string());
  std::vector<std::string> names;
  for (const auto& s : list->Series) names.push_back(s->SeriesName);
  // The .fnd files in name order until the unreadable one, then the .fnd_d files.
  EXPECT_EQ(names, (std::vector<std::string>{"GDP", "gdp", "Rate"}));
  EXPECT_DOUBLE_EQ(list->FundamentalValue("gdp", 0.5), 1.5);  // the first listed, any case
  EXPECT_DOUBLE_EQ(list->FundamentalStep("GdP", 0.5), 1.0);
  EXPECT_EQ(list->FundamentalValue("Rate", 0.5), kNone);  // a discrete series is not continuous
  double at = 0;
  EXPECT_EQ(list->DiscreteValueIn("RATE", at, 1.0, CalendarToTime(2000, 1, 1, 0)), 3.0);
  EXPECT_EQ(list->DiscreteValueIn("GDP", at, 1.0, 0.0), kNone);
  EXPECT_EQ(list->DiscreteChangeIn("none", 1, at, 1.0, 0.0), kNone);
  EXPECT_EQ(at, kNone);

  EXPECT_TRUE(LoadFundamentalsFolder((dir / "missing").string())->Series.empty());
}

TEST(Fundamentals, ModuleListIsBuiltOnceOnFirstUse) {
  const fs::path dir = TestFolder();
  Write(dir / kFundamentalsFolder / "CPI.fnd", ContinuousSeriesBytes({{0.0, 1.0}, {1.0, 3.0}}));
  EXPECT_EQ(ModuleFundamentals(), nullptr);
  EXPECT_EQ(FundamentalValue("CPI", 0.5), kNone);  // before the load: no list
  StartFundamentals(dir.string());
  EXPECT_EQ(ModuleFundamentals(), nullptr);  // built on first use, not at the start
  const fs::path before = fs::current_path();
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) threads.emplace_back([] { LoadFundamentals(); });
  for (auto& t : threads) t.join();
  const TFundamentalsList* list = ModuleFundamentals();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Series.size(), 1u);
  EXPECT_EQ(fs::current_path(), before);  // opened by full path
  // Files added later are not seen.
  Write(dir / kFundamentalsFolder / "PPI.fnd", ContinuousSeriesBytes({{0.0, 1.0}, {1.0, 3.0}}));
  LoadFundamentals();
  EXPECT_EQ(ModuleFundamentals(), list);
  EXPECT_DOUBLE_EQ(FundamentalValue("cpi", 0.5), 2.0);
  EXPECT_EQ(FundamentalValue("PPI", 0.5), kNone);
  FreeFundamentals();
  EXPECT_EQ(ModuleFundamentals(), nullptr);
}

TEST(Fundamentals, ModelObjectLoadsTheModuleListOnFirstEvaluation) {
  const fs::path dir = TestFolder();
  Write(dir / kFundamentalsFolder / "GDP.fnd", ContinuousSeriesBytes({{0.0, 10.0}, {1.0, 30.0}}));
  TEvList model;
  model.LoadModelText(
      "[OPTIONS]\n[g]\n_H=gdp\n_T=48\nWEIGHT=0.5\nF_1=gdp\nF_2=3652.5\n"
      "[r]\n_H=ranged\n_T=48\nWEIGHT=1\nF_1=GDP\nF_3=0\nF_4=15\nF_5=1\n",
      "m.HYP");
  ASSERT_EQ(model.Count(), 2);
  EventChart natal;
  TPositionSnapshot snap;
  auto value_at = [&](double t) {
    return model.Evaluate(snap, snap, snap, snap, natal, natal, 7.3, t, 0, false, 0, 0, 1);
  };
  EXPECT_EQ(value_at(0.5), 0.0);  // no list before the module starts it
  StartFundamentals(dir.string());
  // 0.5 x GDP a tenth of a century (3652.5 days) earlier, plus GDP itself while at most 15.
  EXPECT_NEAR(value_at(0.5), 0.5 * (10 + 20 * (0.5 - 3652.5 * kOneDay)) + 0.0, 1e-9);
  EXPECT_NE(ModuleFundamentals(), nullptr);
  EXPECT_NEAR(value_at(0.2), 0.5 * (10 + 20 * (0.2 - 3652.5 * kOneDay)) + 14.0, 1e-9);
  FreeFundamentals();
}

}  // namespace
}  // namespace zora

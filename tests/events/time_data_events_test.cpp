#include "events/time_data_events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "astro/planetary_time_series.h"
#include "astro/time_scales.h"
#include "event_fixture.h"
#include "events/bar_series.h"
#include "events/fundamental_lookups.h"
#include "events/wave_curve.h"

namespace zora {
namespace {

namespace fs = std::filesystem;
using test::Chart;
using test::Moments;
using test::Outcome;
using test::Snap;

constexpr double kNone = 1e10;

// The engine with everything a call can carry.
struct Call {
  Moments m = Moments::Same(Snap({}), Chart({}));
  double zone_hours = 0;
  const TBarSeries* bars = nullptr;
  const TFundamentalLookups* fundamentals = nullptr;

  Outcome Run(const TEventParams& p) const {
    const EventCall call{{&m.snaps[0], &m.snaps[1], &m.snaps[2], &m.snaps[3]},
                         {&m.charts[0], &m.charts[1], &m.charts[2], &m.charts[3]},
                         m.step_days,
                         m.chart_step_days,
                         m.sample_time,
                         m.chart_time,
                         zone_hours,
                         m.want_time,
                         m.chart_motion,
                         0,
                         0,
                         bars,
                         fundamentals};
    Outcome o;
    o.out = p;
    EventResult r{o.out};
    o.hit = DispatchEvent(p, call, r);
    o.strength = r.strength;
    o.measure = r.measure;
    return o;
  }
  Call& At(double t) {
    m.sample_time = t;
    return *this;
  }
};

TEventParams Kind(int kind, int mode = 0) {
  TEventParams p;
  p.Kind = static_cast<std::uint8_t>(kind);
  p.Mode = static_cast<std::uint8_t>(mode);
  return p;
}

// A bar series with only a bar number.
class Bars : public TBarSeries {
 public:
  explicit Bars(std::int32_t n) : n_(n) {}
  std::int32_t CurrentBar() const override { return n_; }
  std::int32_t BarNumber() const override { return n_; }
  std::int32_t FurtherCount() const override { return 0; }
  const std::vector<double>& BarValues() const override { return values_; }
  double TestPattern(std::int32_t, std::int32_t) const override { return 1; }
  double TestBarAgainst(std::int32_t, std::int32_t) const override { return 1; }
  double TestCondition1(std::int32_t, std::string_view) const override { return 1; }
  double TestCondition2(std::int32_t, std::string_view) const override { return 1; }
  double TestCondition3(std::int32_t, std::string_view) const override { return 1; }
  std::int32_t CyclePosition(std::int32_t) const override { return 0; }

 private:
  std::int32_t n_;
  std::vector<double> values_;
};

// ---- Kind 14.

TEventParams CalendarEvent(int test, int mode = 0) {
  TEventParams p = Kind(14, mode);
  p.Calendar.CalendarTest = static_cast<std::uint8_t>(test);
  return p;
}

TEST(TimeDataEvents, CalendarStateTests) {
  // 2026-12-24 is a Thursday (weekday 4).
  auto with = [](int test, auto set) {
    TEventParams p = CalendarEvent(test);
    set(p.Calendar);
    return p;
  };
  const TEventParams thursday = with(0, [](auto& q) { q.Weekday = 4; });
  const TEventParams friday = with(0, [](auto& q) { q.Weekday = 5; });
  const TEventParams day24 = with(1, [](auto& q) { q.DayOfMonth = 24; });
  const TEventParams december = with(2, [](auto& q) { q.MonthOfYear = 12; });
  const TEventParams morning = with(3, [](auto& q) {
    q.FromMinute = 600;
    q.ToMinute = 660;
  });
  const TEventParams last_minute = with(3, [](auto& q) {
    q.FromMinute = 1439;
    q.ToMinute = 1439;
  });
  const TEventParams digit6 = with(4, [](auto& q) { q.YearDigit = 6; });
  const TEventParams leap = CalendarEvent(5);
  struct Case {
    const TEventParams& p;
    int year, month, day;
    double hours, zone;
    bool hit;
  } cases[] = {
      {thursday, 2026, 12, 24, 10.5, 0, true},
      {friday, 2026, 12, 24, 10.5, 0, false},
      {friday, 2026, 12, 24, 23.0, 2, true},    // 01:00 on Friday local
      {thursday, 2026, 12, 25, 1.0, -3, true},  // 22:00 on Thursday local
      {day24, 2026, 12, 24, 0.01, 0, true},
      {day24, 2026, 12, 25, 0.01, 0, false},
      {december, 2026, 12, 31, 23.9, 0, true},
      {december, 2026, 12, 31, 23.9, 1, false},
      {morning, 2026, 12, 24, 10.5, 0, true},
      {morning, 2026, 12, 24, 11.02, 0, false},
      {morning, 2026, 12, 24, 9.99, 0, false},
      {last_minute, 2026, 12, 24, 23 + 59 / 60.0 + 40 / 3600.0, 0, true},  // minute 1440 is 1439
      {digit6, 2026, 6, 1, 12, 0, true},
      {digit6, 2027, 6, 1, 12, 0, false},
      {leap, 2024, 6, 1, 12, 0, true},
      {leap, 2026, 6, 1, 12, 0, false},
      {leap, 2000, 6, 1, 12, 0, true},
      {leap, 1900, 6, 1, 12, 0, false},
      {leap, 1500, 6, 1, 12, 0, true},  // Julian: every fourth year
      {leap, 1496, 6, 1, 12, 0, true},
      {leap, 1498, 6, 1, 12, 0, false},
  };
  for (const Case& c : cases) {
    Call call;
    call.zone_hours = c.zone;
    const Outcome o = call.At(CalendarToTime(c.year, c.month, c.day, c.hours)).Run(c.p);
    EXPECT_EQ(o.hit, c.hit) << int(c.p.Calendar.CalendarTest) << " " << c.year << "-" << c.month << "-"
                            << c.day << " " << c.hours << " zone " << c.zone;
    EXPECT_EQ(o.strength, 0);
    EXPECT_EQ(o.measure, 0);
  }
}

TEST(TimeDataEvents, CalendarChangeFindsTheLocalMidnight) {
  TEventParams p = CalendarEvent(1, 1);
  p.Calendar.DayOfMonth = 15;
  Call call;
  call.zone_hours = 3;
  call.m.step_days = 0.5;
  // 02:00 local on the 15th; the previous sample, half a day earlier, on the 14th.
  const double t = CalendarToTime(2026, 3, 14, 23.0);
  const Outcome o = call.At(t).Run(p);
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.out.EventTime, CalendarToTime(2026, 3, 15, 0.0) - 3 * kOneHour, 1e-12);
  EXPECT_FALSE(call.m.want_time);  // written all the same
  // The previous sample on the 15th too: no change.
  EXPECT_FALSE(call.At(t + 0.6 * kOneDay).Run(p).hit);
  // The state of the 14th: no change to the 15th.
  EXPECT_FALSE(call.At(t - kOneDay).Run(p).hit);
  // The clock-time window, the year digit and leap years have no change test.
  for (int test : {3, 4, 5}) EXPECT_FALSE(call.At(t).Run(CalendarEvent(test, 1)).hit) << test;
}

// ---- Kind 15.

TEST(TimeDataEvents, MoonWithoutAspectLooksAlongTheMoonsStep) {
  TEventParams p = Kind(15);
  p.VoidMoon.FromTransit = 1;
  p.VoidMoon.BodySet = Set256{0, 1};
  auto moon_at = [&](std::initializer_list<int> aspects, double sun_next) {
    p.VoidMoon.AspectSet = Set256(aspects);
    Call call;
    // The Moon at 10 Aries moving 12 degrees a step, the Sun at 80.
    call.m = Moments::Snaps(Snap({{0, 80}, {1, 0}}), Snap({{0, 80}, {1, 10}}),
                            Snap({{0, sun_next}, {1, 22}}));
    return call.Run(p).hit;
  };
  // The sextile (Moon 60 behind the Sun) is exact after 10 of the 20 degrees left in Aries.
  EXPECT_FALSE(moon_at({2}, 80));
  EXPECT_TRUE(moon_at({1, 3, 4, 5}, 80));  // conjunction 70 degrees on: past the sign's end
  // A Sun that runs ahead as fast as the Moon keeps the sextile from forming.
  EXPECT_TRUE(moon_at({2}, 92));
  // A Moon that does not move has no course: false; so has a missing Moon.
  Call still;
  still.m = Moments::Same(Snap({{0, 80}, {1, 10}}), Chart({}));
  p.VoidMoon.AspectSet = Set256{4};
  EXPECT_FALSE(still.Run(p).hit);
  still.m = Moments::Same(Snap({{0, 80}}), Chart({}));
  EXPECT_FALSE(still.Run(p).hit);
}

// ---- Kind 33 and the curve's series (the module's planetary time store).

class WithPlanetaryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("time_data_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream out(dir_ / kPlanetaryFileName, std::ios::binary | std::ios::trunc);
    for (auto [a, b, family, value] : {std::tuple{2, 5, 0, 390.0}, std::tuple{3, 4, 1, 45.0}}) {
      const auto bytes = PlanetaryRecordBytes(a, b, family,
                                              std::vector<double>(kPlanetarySampleCount, value));
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    out.close();
    CreatePlanetaryStore(dir_.string());
  }
  void TearDown() override {
    FreePlanetaryStore();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEventParams SeriesEvent(int function, int a, int b, int family, double factor, int modulo) {
  TEventParams p = Kind(33);
  p.TimeSeries = {static_cast<std::uint8_t>(family),
                  static_cast<std::uint8_t>(function),
                  static_cast<std::uint8_t>(a),
                  static_cast<std::uint8_t>(b),
                  factor,
                  static_cast<std::uint8_t>(modulo)};
  return p;
}

TEST_F(WithPlanetaryStore, TimeSeriesGivesTheSineOrCosineOfTheAngle) {
  Call call;
  call.At(0.25);
  constexpr double kDeg = std::numbers::pi / 180;
  struct Case {
    TEventParams p;
    bool hit;
    double strength;
  } cases[] = {
      {SeriesEvent(0, 5, 2, 0, 0.5, 1), true, std::sin(15 * kDeg)},   // 390 -> 30, times 0.5
      {SeriesEvent(0, 2, 5, 0, 0.5, 0), true, std::sin(195 * kDeg)},  // 390 times 0.5
      {SeriesEvent(1, 2, 5, 0, 1.0, 0), true, std::cos(30 * kDeg)},
      {SeriesEvent(0, 2, 5, 1, 1.0, 0), false, 0},  // no such series in family 1
      {SeriesEvent(0, 2, 5, 3, 1.0, 0), false, 0},
      {SeriesEvent(2, 2, 5, 0, 1.0, 0), false, 0},  // no such function
  };
  for (const Case& c : cases) {
    const Outcome o = call.Run(c.p);
    EXPECT_EQ(o.hit, c.hit);
    EXPECT_NEAR(o.strength, c.strength, 1e-9);
    EXPECT_EQ(o.measure, 0);
  }
  // Outside the grid: no value.
  EXPECT_FALSE(call.At(-1.0).Run(SeriesEvent(0, 2, 5, 0, 1, 0)).hit);
  FreePlanetaryStore();
  EXPECT_FALSE(call.At(0.25).Run(SeriesEvent(0, 2, 5, 0, 1, 0)).hit);
}

TWaveCurve SineCurve(int mode) {
  TWaveCurve c;
  c.WaveMode = static_cast<std::uint8_t>(mode);
  c.Period = 1.0;
  c.Terms[0] = {1.0f, 0.0f, 1.0f};
  return c;
}

TEventParams CurveEvent(const TWaveCurve& c) {
  TEventParams p = Kind(41);
  std::memcpy(p.Raw, &c, sizeof c);
  return p;
}

TEST_F(WithPlanetaryStore, CompositeAngleInItsFourModes) {
  Call call;
  call.m = Moments::Same(Snap({{0, 10}, {1, 100}, {4, 33}}), Chart({}));
  call.At(0.25);
  // Mode 0: Moon - Sun = 90 degrees fed to the curve.
  TWaveCurve c0 = SineCurve(0);
  const std::uint8_t bytes[9] = {1, 0xFF, 0, 0, 1, 0, 39, 39, 0};  // +1 Moon, -1 Sun; longitude
  std::memcpy(c0.WaveBytes, bytes, sizeof bytes);
  Outcome o = call.Run(CurveEvent(c0));
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.measure, 90, 1e-9);
  EXPECT_NEAR(o.strength, CurveAtAngle(c0, 90), 1e-12);
  EXPECT_NEAR(o.strength, 1.0, 1e-6);
  c0.WaveBytes[2] = 1;  // a third term on point 39, which has no position
  EXPECT_FALSE(call.Run(CurveEvent(c0)).hit);
  c0.WaveBytes[2] = 0;
  c0.WaveBytes[8] = 9;  // no such quantity
  EXPECT_FALSE(call.Run(CurveEvent(c0)).hit);

  // Mode 1: the curve at the sample time; mode 2 counts bars and needs the bar series.
  const TWaveCurve c1 = SineCurve(1);
  o = call.Run(CurveEvent(c1));
  ASSERT_TRUE(o.hit);
  EXPECT_DOUBLE_EQ(o.strength, CurveAtTime(c1, 0, 0.25));
  EXPECT_FALSE(call.Run(CurveEvent(SineCurve(2))).hit);
  const Bars bars(6);
  call.bars = &bars;
  TWaveCurve c2 = SineCurve(2);
  c2.Period = 24;
  o = call.Run(CurveEvent(c2));
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.strength, 1.0, 1e-6);  // bar 6 of 24: a quarter turn
  call.bars = nullptr;

  // Mode 3: the planetary series of bytes 1, 6 and 7 (family 1, pair 3-4, value 45).
  TWaveCurve c3 = SineCurve(3);
  c3.WaveBytes[1] = 1;
  c3.WaveBytes[6] = 4;
  c3.WaveBytes[7] = 3;
  EXPECT_NEAR(CurveSeriesValue(c3, 0.25), 45.0, 1e-9);
  o = call.Run(CurveEvent(c3));
  ASSERT_TRUE(o.hit);
  EXPECT_NEAR(o.strength, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(o.measure, 45.0, 1e-9);
  c3.WaveBytes[1] = 2;  // the curve takes families 0 and 1 only
  EXPECT_EQ(CurveSeriesValue(c3, 0.25), kNone);
  EXPECT_FALSE(call.Run(CurveEvent(c3)).hit);
}

// ---- Kinds 39, 40, 44.

TEST(TimeDataEvents, DateThreshold) {
  TEventParams before = Kind(39), after = Kind(39), other = Kind(39);
  before.DateThreshold = {0, 0.3};
  after.DateThreshold = {1, 0.3};
  other.DateThreshold = {2, 0.3};
  Call call;
  Outcome o = call.At(0.3).Run(before);
  EXPECT_TRUE(o.hit);
  EXPECT_EQ(o.strength, 1.0);
  EXPECT_FALSE(call.At(0.3).Run(after).hit);
  EXPECT_TRUE(call.At(0.30001).Run(after).hit);
  EXPECT_FALSE(call.At(0.30001).Run(before).hit);
  EXPECT_FALSE(call.At(0.2).Run(other).hit);
}

TEST(TimeDataEvents, CyclePhase) {
  auto cycle = [](double period, double target, double orb, int curve) {
    TEventParams p = Kind(40);
    p.CyclePhase = {period, target, orb, static_cast<std::uint8_t>(curve)};
    return p;
  };
  Call call;
  call.At(CycleEpoch() + 2.5 * kOneDay);  // a quarter of a 10-day cycle: phase 90
  struct Case {
    TEventParams p;
    bool hit;
    double strength, measure;
  } cases[] = {
      {cycle(10, 90, 10, 0), true, 1.0, 0.0},
      {cycle(10, 95, 10, 0), true, 0.5, 5.0},  // half way to the orb on the cosine curve
      {cycle(10, 85, 10, 0), true, 0.5, -5.0},
      {cycle(10, 90, 10, 1), true, 1.0, 0.0},
      {cycle(10, 101, 10, 0), false, 0, 0},
      {cycle(10, 90 + 360, 10, 0), true, 1.0, 0.0},
      {cycle(-12, 90, 10, 0), false, 0, 0},  // counted in bars: needs the bar series
  };
  for (const Case& c : cases) {
    const Outcome o = call.Run(c.p);
    EXPECT_EQ(o.hit, c.hit) << c.p.CyclePhase.TargetPhase;
    EXPECT_NEAR(o.strength, c.strength, 1e-6) << c.p.CyclePhase.TargetPhase;
    EXPECT_NEAR(o.measure, c.measure, 1e-6) << c.p.CyclePhase.TargetPhase;
  }
  const Bars bars(3);
  call.bars = &bars;
  const Outcome o = call.Run(cycle(-12, 90, 10, 0));  // bar 3 of 12: phase 90
  EXPECT_TRUE(o.hit);
  EXPECT_NEAR(o.strength, 1.0, 1e-9);
}

TEST(TimeDataEvents, SineCycleFunctions) {
  auto wave = [](int function, int source, double period, double phase) {
    TEventParams p = Kind(44);
    p.SineCycle = {function, source, period, phase, 0, 0};
    return p;
  };
  struct Case {
    int function;
    double days, strength;
  } cases[] = {
      {0, 2.5, 1.0},  {1, 2.5, 1.0},  {2, 2.5, 1.0}, {3, 2.5, -0.5}, {0, 7.5, -1.0},
      {1, 7.5, -1.0}, {2, 7.5, -1.0}, {3, 7.5, 0.5}, {2, 1.25, 0.5}, {3, 0.0, -1.0},
  };
  Call call;
  for (const Case& c : cases) {
    const Outcome o = call.At(c.days * kOneDay).Run(wave(c.function, 0, 10, 0));
    EXPECT_TRUE(o.hit);
    EXPECT_NEAR(o.strength, c.strength, 1e-9) << c.function << " at " << c.days;
  }
  // The phase shifts the wave: 90 degrees on from day 0 is the crest.
  EXPECT_NEAR(call.At(0).Run(wave(0, 0, 10, 90)).strength, 1.0, 1e-12);
  EXPECT_FALSE(call.Run(wave(0, 0, 0, 0)).hit);   // no period
  EXPECT_FALSE(call.Run(wave(4, 0, 10, 0)).hit);  // no such function
  EXPECT_FALSE(call.Run(wave(0, 1, 10, 0)).hit);  // counted in bars without a bar series
  const Bars bars(5);
  call.bars = &bars;
  EXPECT_NEAR(call.Run(wave(0, 1, 20, 0)).strength, 1.0, 1e-12);
}

TEST(TimeDataEvents, BarKindsAreFalseWithOrWithoutBars) {
  const Bars bars(1);
  for (const TBarSeries* b :
       {static_cast<const TBarSeries*>(nullptr), static_cast<const TBarSeries*>(&bars)}) {
    Call call;
    call.bars = b;
    for (int kind : {34, 35, 37}) {
      const Outcome o = call.Run(Kind(kind));
      EXPECT_FALSE(o.hit) << kind;
      EXPECT_EQ(o.strength, 0);
    }
  }
}

// ---- Kind 48.

class Series : public TFundamentalLookups {
 public:
  double FundamentalValue(std::string_view name, double T) const override {
    if (name != "GDP" || T < -1 || T > 1) return kNone;
    return 10 + 10 * T;
  }
  double FundamentalStep(std::string_view, double) const override { return kNone; }
  double DiscreteValueIn(std::string_view name, double& at, double window, double T) const override {
    if (name != "RATE" || !(T <= 0.5 && 0.5 < T + window)) return kNone;
    at = 0.5;
    return 0.25;
  }
  double DiscreteChangeIn(std::string_view name, int direction, double& at, double window,
                          double T) const override {
    at = kNone;
    if (name != "RATE" || direction != 1 || !(T <= 0.5 && 0.5 < T + window)) return kNone;
    at = 0.5;
    return 0.75;
  }
};

TEventParams FundamentalEvent(std::string_view name, int value_kind, int mode = 0) {
  TEventParams p = Kind(48, mode);
  p.Fundamental.SeriesName[0] = static_cast<char>(name.size());
  std::memcpy(p.Fundamental.SeriesName + 1, name.data(), name.size());
  p.Fundamental.ValueKind = value_kind;
  p.Fundamental.High = 1000;
  return p;
}

TEST(TimeDataEvents, FundamentalSeriesValueKindsAndRanges) {
  const Series series;
  Call call;
  call.fundamentals = &series;
  call.m.step_days = 2;
  auto ranged = [](TEventParams p, int test, double low, double high) {
    p.Fundamental.RangeTest = test;
    p.Fundamental.Low = low;
    p.Fundamental.High = high;
    return p;
  };
  TEventParams lagged = FundamentalEvent("GDP", 0);
  lagged.Fundamental.LagDays = 0.1 / kOneDay;
  const TEventParams gdp = FundamentalEvent("GDP", 0);
  struct Case {
    TEventParams p;
    bool hit;
    double strength;
  } cases[] = {
      {gdp, true, 15.0},
      {lagged, true, 14.0},  // the series 0.1 centuries before the sample
      {FundamentalEvent("GDP", 1), true, std::log(15.0)},
      {FundamentalEvent("gdp", 0), false, 0},  // the lookups compare names
      {ranged(gdp, 1, 0, 14), false, 0},       // outside [low, high]
      {ranged(gdp, 1, 15, 15), true, 15.0},
      {ranged(gdp, 2, 10, 20), false, 0},  // strictly inside
      {ranged(gdp, 2, 15, 20), true, 15.0},
      {FundamentalEvent("RATE", 2), true, 0.25},  // the sample at 0.5 in [0.5, 0.5 + 2 days)
      {FundamentalEvent("GDP", 3), false, 0},
  };
  for (const Case& c : cases) {
    const Outcome o = call.At(0.5).Run(c.p);
    EXPECT_EQ(o.hit, c.hit);
    EXPECT_NEAR(o.strength, c.strength, 1e-12);
    EXPECT_EQ(o.measure, 0);
  }
  EXPECT_TRUE(call.At(0.5 - kOneDay).Run(FundamentalEvent("RATE", 2)).hit);
  EXPECT_FALSE(call.At(0.5 + kOneDay).Run(FundamentalEvent("RATE", 2)).hit);
  // A value of 0 is no event.
  EXPECT_FALSE(call.At(-1.0).Run(gdp).hit);
  call.fundamentals = nullptr;
  EXPECT_FALSE(call.At(0.5).Run(gdp).hit);
}

TEST(TimeDataEvents, FundamentalCrossingWritesTheSampleTime) {
  const Series series;
  Call call;
  call.fundamentals = &series;
  call.m.step_days = 2;
  TEventParams rise = FundamentalEvent("RATE", 0, 1);
  rise.Fundamental.CrossingKind = 1;
  TEventParams fall = rise;
  fall.Fundamental.CrossingKind = 2;
  const Outcome o = call.At(0.5 - kOneDay).Run(rise);
  ASSERT_TRUE(o.hit);
  EXPECT_EQ(o.strength, 0.75);
  EXPECT_EQ(o.out.EventTime, 0.5);
  EXPECT_FALSE(call.Run(fall).hit);
  EXPECT_FALSE(call.At(0.5 + kOneDay).Run(rise).hit);  // the step ahead holds no change
}

}  // namespace
}  // namespace zora

// The chart computation: implied points, the settings restored, the computed
// points and the derived arrays, the busy lock and the scratch evaluators.
#include "astro/chart_compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "astro/angles.h"
#include "astro/chart_slots.h"
#include "astro/coordinates.h"
#include "astro/houses.h"
#include "astro/swiss_ephemeris.h"
#include "astro/time_scales.h"
#include "fixtures/birth_block.h"

namespace zora {
namespace {

// Berlin, 1990-06-15 14:30 local time (zone +2).
TChartRecord berlin(std::initializer_list<int> points) {
  return testing::chart_of({.year = 1990,
                            .month = 6,
                            .day = 15,
                            .local_time = 14.3,
                            .zone = 2,
                            .latitude = 52.31,
                            .longitude = 13.24},
                           points);
}

// The series alone, whatever the process has loaded.
const SwissEphemeris kNoSwiss;
ChartContext series_only(const ChartSettings* s = &kChartSettings) { return {s, &kNoSwiss}; }

void compute(TChartRecord& c, const ChartSettings& s = kChartSettings, int mode = 0) {
  ComputeChart(c, mode, 0.0, series_only(&s));
}

// The bodies of a moment computed once and copied into charts of that moment at other places
// give every field exactly as the whole computation, the topocentric setting included; a moment
// of another time or of other points is not taken.
TEST(ComputeChart, MomentBodiesSharedAcrossPlaces) {
  ChartSettings topocentric = kChartSettings;
  topocentric.Topocentric = true;
  const double t = 0.2694;  // 2026-12
  for (const ChartSettings* s : {&kChartSettings, static_cast<const ChartSettings*>(&topocentric)}) {
    TChartRecord points = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30, 32, 35, 37, 38, 39});
    TChartRecord moment = points;
    ComputeMomentBodies(moment, t, series_only(s));
    TChartRecord elsewhere = moment;
    ComputeMomentBodies(elsewhere, t + 0.001, series_only(s));
    for (const auto& [lat, lon] :
         {std::pair{52.31, 13.24}, std::pair{-33.52, 151.12}, std::pair{69.4, -18.5}}) {
      TChartRecord whole = points;
      whole.Birth.Latitude = lat;
      whole.Birth.Longitude = lon;
      whole.ChartTime = t;
      TChartRecord shared = whole, other_moment = whole;
      ComputeChart(whole, 1, t, series_only(s));
      ChartContext with_moment = series_only(s);
      with_moment.moment = &moment;
      ComputeChart(shared, 1, t, with_moment);
      EXPECT_EQ(std::memcmp(&whole, &shared, sizeof whole), 0)
          << lat << " " << lon << " topocentric " << s->Topocentric;
      with_moment.moment = &elsewhere;
      ComputeChart(other_moment, 1, t, with_moment);
      EXPECT_EQ(std::memcmp(&whole, &other_moment, sizeof whole), 0) << "a moment of another time was taken";
    }
  }
}

TEST(ComputeChart, NodeImpliesThePlanetsAndTheSettingsAreRestored) {
  TChartRecord c = berlin({30});
  compute(c);
  for (int p = 0; p < kPointCount; ++p) EXPECT_EQ(c.PointOn[p], p == 30 ? 1 : 0) << p;
  for (int b = 0; b <= 9; ++b) EXPECT_NE(c.Lon[b], kNoValue) << b;
  EXPECT_NE(c.HelioLon[point::kNorthNode], kNoValue);  // the centre of mass needs them
  EXPECT_NEAR(c.Lon[31], NormalizeDeg(c.Lon[30] + 180), 1e-9);
  EXPECT_EQ(c.Lon[18], kNoValue);
}

TEST(ComputeChart, AuxiliaryPointsAreComputedLikePrimaryOnes) {
  TChartRecord a = berlin({0, 1, 18});
  TChartRecord b = berlin({0, 1});
  b.PointOn[18] = kPointAuxiliary;
  compute(a);
  compute(b);
  EXPECT_EQ(a.Lon[18], b.Lon[18]);
  EXPECT_EQ(b.PointOn[18], kPointAuxiliary);
}

TEST(ComputeChart, PointsOffReadNoValueAfterAnEarlierChart) {
  TChartRecord c = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30, 35, 38});
  compute(c);
  std::fill(std::begin(c.PointOn), std::end(c.PointOn), kPointOff);
  c.PointOn[0] = kPointPrimary;
  compute(c);
  for (int p : {2, 18, 27, 35, 38}) {
    EXPECT_EQ(c.Lon[p], kNoValue) << p;
    EXPECT_EQ(c.Decl[p], kNoValue) << p;
  }
  EXPECT_EQ(c.RA[2], kNoValue);
  EXPECT_EQ(c.Altitude[2], kNoValue);
  EXPECT_EQ(c.Phase[2], kNoValueSingle);
  EXPECT_EQ(c.HelioLon[30], kNoValue);  // centre of mass: the planets are off
}

// Asking for the Part of Fortune alone computes the Ascendant and the Moon;
// the night formula reverses Moon and Sun.
TEST(ComputeChart, FortuneByDayAndNight) {
  struct Case {
    double local_time;
    bool day;
  };
  for (const Case& k : {Case{14.3, true}, Case{1.0, false}}) {
    TChartRecord c = berlin({35});
    c.Birth.LocalTime = k.local_time;
    compute(c);
    EXPECT_EQ(DayChart(c), k.day);
    const double asc = c.Lon[18], moon = c.Lon[1], sun = c.Lon[0];
    ASSERT_NE(asc, kNoValue);
    ASSERT_NE(moon, kNoValue);
    const double expected = k.day ? asc + moon - sun : asc - moon + sun;
    EXPECT_NEAR(c.Lon[35], NormalizeDeg(expected), 1e-9);
    EXPECT_EQ(c.PointOn[18], 0);

    ChartSettings always_day;
    always_day.FortuneMode = 0;
    TChartRecord d = berlin({35});
    d.Birth.LocalTime = k.local_time;
    compute(d, always_day);
    EXPECT_NEAR(d.Lon[35], NormalizeDeg(asc + moon - sun), 1e-9);
  }
}

TEST(ComputeChart, HeliocentricCuspsBySetting) {
  TChartRecord c = berlin({18, 27});
  compute(c);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(c.HelioLon[18 + k], 30.0 * k);
  ChartSettings copy;
  copy.HouseHelioMode = 2;
  compute(c, copy);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(c.HelioLon[18 + k], c.Lon[18 + k]);
  ChartSettings none;
  none.HouseHelioMode = 0;
  compute(c, none);
  EXPECT_EQ(c.HelioLon[18], kNoValue);
}

TEST(ComputeChart, PolarRuleAtSeventyNorthNotSouth) {
  ChartSettings day_ep;
  day_ep.HouseSystem = 9;
  for (double lat : {70.0, -70.0}) {
    TChartRecord a = berlin({18, 27}), b = berlin({18, 27});
    a.Birth.Latitude = b.Birth.Latitude = lat;
    compute(a);
    compute(b, day_ep);
    const bool same = std::equal(a.Lon + 18, a.Lon + 30, b.Lon + 18);
    EXPECT_EQ(same, lat > 0) << lat;
    for (int p = 18; p < 30; ++p) EXPECT_FALSE(std::isnan(a.Lon[p]));
  }
}

// The chart's Vertex is the point of the chart's own sidereal time and
// obliquity, near the equator as elsewhere.
TEST(ComputeChart, VertexOfTheChartsSiderealTimeAndObliquity) {
  for (double lat : {0.05, -0.0448, 0.0, 40.4223}) {
    TChartRecord c = berlin({39});
    c.Birth.Latitude = lat;
    compute(c);
    const double theta = 15 * LocalSiderealTime(UnpackSexagesimal(c.Birth.Longitude), c.ChartTime);
    const double eps = Obliquity(c.ChartTime);
    EXPECT_EQ(c.Lon[39], VertexDeg(theta, eps, UnpackSexagesimal(lat))) << lat;
    EXPECT_NEAR(c.Decl[39], std::asin(Sind(eps) * Sind(c.Lon[39])) * kRadToDeg, 1e-9) << lat;
  }
}

TEST(ComputeChart, LongitudeOfEqualDeclination) {
  TChartRecord c = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30});
  compute(c);
  const double eps = Obliquity(c.ChartTime);
  for (int b = 0; b <= 9; ++b) {
    if (std::fabs(c.Decl[b]) > eps) continue;
    // The ecliptic point at DeclLon has the body's declination, on the
    // body's side of the solstices.
    EXPECT_NEAR(std::asin(Sind(eps) * Sind(c.DeclLon[b])) * kRadToDeg, c.Decl[b], 1e-7) << b;
  }
  EXPECT_NEAR(c.DeclLon[0], c.Lon[0], 0.01);  // the Sun is on the ecliptic
  for (int p : {18, 27, 30, 31}) EXPECT_EQ(c.DeclLon[p], c.Lon[p]) << p;
}

TEST(ComputeChart, CentreOfMassNeedsEveryPlanet) {
  TChartRecord c = berlin({0, 2, 3, 4, 5, 6, 7, 8});  // Pluto off
  compute(c);
  EXPECT_EQ(c.HelioLon[30], kNoValue);
  c.PointOn[9] = kPointPrimary;
  compute(c);
  EXPECT_NE(c.HelioLon[30], kNoValue);
  // The Swiss Ephemeris puts the Sun at 59.45 deg (of date) from the
  // solar-system barycentre at this moment: the barycentre lies at 239.45
  // from the Sun.
  EXPECT_NEAR(SignedDifferenceDeg(c.HelioLon[30], 239.45), 0.0, 1.0);
}

TEST(ComputeChart, CompositeAndDerivedArrays) {
  TChartRecord c = berlin({34, 0});
  compute(c);
  EXPECT_EQ(c.PointOn[1], 0);  // members are computed, then turned off again
  EXPECT_NEAR(c.Lon[34], NormalizeDeg(c.Lon[0] + c.Lon[1] - c.Lon[2]), 1e-9);
  EXPECT_EQ(c.HelioLon[34], kNoValue);  // the Moon has no heliocentric longitude
  EXPECT_NEAR(c.SiderealOffset, -Ayanamsa(c.ChartTime), 1e-12);
  EXPECT_NEAR(c.SiderealLon[0], c.Lon[0] + c.SiderealOffset, 1e-12);
  EXPECT_NEAR(c.NodeLon[0], NormalizeDeg(c.Lon[0] - c.Lon[30]), 1e-12);
  EXPECT_EQ(c.Motion[0], kNoValue);
  EXPECT_EQ(c.Phase[0], 0.0f);
  EXPECT_NEAR(c.Phase[1], NormalizeDeg(c.Lon[1] - c.Lon[0]), 1e-4);
}

TEST(ComputeChart, ModesTakeTheMomentFromBirthOrTime) {
  TChartRecord c = berlin({0});
  compute(c, kChartSettings, 0);
  EXPECT_NEAR(c.ChartTime, CalendarToTime(1990, 6, 15, 12.5), 1e-12);
  c.ChartTime += kOneDay;
  compute(c, kChartSettings, 1);
  EXPECT_EQ(c.Birth.Day, 16);
  EXPECT_NEAR(c.Birth.LocalTime, 14.3, 1e-9);
  const double lon = c.Lon[0];
  c.ChartTime += kOneDay;  // mode 2: the record as it is
  compute(c, kChartSettings, 2);
  EXPECT_EQ(c.Birth.Day, 16);
  EXPECT_GT(SignedDifferenceDeg(c.Lon[0], lon), 0.9);
}

TEST(ComputeChart, MundanePositionsAndAltitudes) {
  TChartRecord c = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  compute(c);
  for (int b = 0; b <= 9; ++b) {
    ASSERT_NE(c.MundanePos[b], kNoValue) << b;
    // Above the horizon is mundane 180..360 (setting through culmination to rising).
    EXPECT_EQ(c.Altitude[b] > 0, c.MundanePos[b] > 180) << b;
  }
}

// Computations from several threads are serialised and give the results of
// one thread; the lock is free afterwards.
TEST(ComputeChart, ConcurrentComputationsAgree) {
  TChartRecord expected = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30});
  compute(expected);
  std::vector<TChartRecord> charts(8, berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30}));
  std::vector<std::thread> threads;
  for (auto& c : charts) threads.emplace_back([&c] { compute(c); });
  for (auto& t : threads) t.join();
  for (const auto& c : charts)
    for (int p = 0; p < kPointCount; ++p) EXPECT_EQ(c.Lon[p], expected.Lon[p]) << p;
  ASSERT_TRUE(ChartBusyLock().try_lock());
  ChartBusyLock().unlock();
}

// The busy state guards only the calls into the external library: a computation that makes none
// runs while the state is held elsewhere, one that makes some waits for it, and computations on
// many threads at once, with the library loaded, give what one thread gives.
TEST(ComputeChart, ConcurrentComputationsHoldTheLockOnlyForTheLibrary) {
  TChartRecord expected = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30});
  compute(expected);
  {
    std::unique_lock<std::shared_mutex> held(ChartBusyLock());
    TChartRecord c = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30});
    auto done = std::async(std::launch::async, [&] { compute(c); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "a computation without the library waited for the busy state";
    EXPECT_EQ(c.Lon[0], expected.Lon[0]);
  }

  SwissEphemeris swe;
  SwissSettings settings;
  if (!swe.load(settings)) GTEST_SKIP() << "libswe2.0 is not installed (scripts/setup.sh)";
  const ChartContext with_library{&kChartSettings, &swe};
  TChartRecord alone = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 27, 30});
  ComputeChart(alone, 0, 0.0, with_library);
  {
    std::unique_lock<std::shared_mutex> held(ChartBusyLock());
    TChartRecord c = alone;
    auto waiting = std::async(std::launch::async, [&] { ComputeChart(c, 0, 0.0, with_library); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "a computation called the library without the busy state";
    held.unlock();
    waiting.wait();
  }
  constexpr int kThreads = 16, kEach = 20;
  std::vector<std::vector<TChartRecord>> charts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        TChartRecord c = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 18, 27, 30});
        ComputeChart(c, 0, 0.0, with_library);
        charts[t].push_back(c);
      }
    });
  for (auto& t : threads) t.join();
  for (const auto& per_thread : charts)
    for (const TChartRecord& c : per_thread) {
      ASSERT_EQ(std::memcmp(c.Lon, alone.Lon, sizeof c.Lon), 0);
      ASSERT_EQ(std::memcmp(c.MundanePos, alone.MundanePos, sizeof c.MundanePos), 0);
    }
}

TEST(ComputeChart, ScratchValueUsesTheGivenSlot) {
  TChartSlots slots;
  TChartRecord& scratch = slots.Scratch();
  const double t = CalendarToTime(2001, 3, 4, 5.5);
  const double v = ScratchValue(scratch, 5, coord::kRA, 40.5, -73.75, t);
  EXPECT_EQ(scratch.ChartTime, t);
  EXPECT_EQ(scratch.PointOn[5], 1);
  EXPECT_EQ(scratch.PointOn[0], 0);
  EXPECT_EQ(scratch.Birth.Zone, 0);
  EXPECT_NEAR(UnpackSexagesimal(scratch.Birth.Latitude), 40.5, 1e-4);
  EXPECT_EQ(v, scratch.RA[5]);
  EXPECT_NE(v, kNoValue);
  EXPECT_EQ(ScratchValue(scratch, 20, coord::kRA, 40.5, -73.75, t), kNoValue);
  const double sid = ScratchSiderealLon(scratch, 27, 40.5, -73.75, t);
  EXPECT_NEAR(sid, scratch.Lon[27] - Ayanamsa(t), 1e-9);
}

TEST(ComputeChart, PhaseSector) {
  TChartRecord c = berlin({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  compute(c);
  for (int b = 1; b <= 9; ++b) {
    const PhaseSector ps = ChartPhaseSector(c, b);
    EXPECT_NEAR(ps.angle, c.Phase[b], 1e-3);
    EXPECT_EQ(ps.sector, int(ps.angle / 45) + 1);
  }
  EXPECT_EQ(ChartPhaseSector(c, 10).sector, -1);
}

// Berlin at 12:30 UT: the Swiss Ephemeris gives the Sun's altitude 56.767,
// the Moon's -19.372 (geocentric) and the topocentric Moon at 344.8795,
// +2.6637.
TEST(ComputeChart, AltitudesAndTopocentricMoon) {
  TChartRecord c = berlin({0, 1});
  compute(c);
  EXPECT_NEAR(c.Altitude[0], 56.767, 0.02);
  EXPECT_NEAR(c.Altitude[1], -19.372, 0.02);
  EXPECT_NEAR(c.TopoMoonLon, 344.8795, 0.02);
  EXPECT_NEAR(c.TopoMoonLat, 2.6637, 0.02);
  EXPECT_NEAR(c.Lon[1], 345.6365, 0.01);  // geocentric unless asked

  ChartSettings topo;
  topo.Topocentric = true;
  TChartRecord t = berlin({0, 1});
  compute(t, topo);
  EXPECT_NEAR(t.Lon[1], 344.8795, 0.02);
  EXPECT_EQ(t.TopoMoonLon, t.Lon[1]);

  TChartRecord no_moon = berlin({0});
  compute(no_moon);
  EXPECT_EQ(no_moon.TopoMoonLon, kNoValue);
}

TEST(ComputeChart, OtherComputedPoints) {
  TChartRecord c = berlin({17, 36, 37, 32});
  compute(c);
  EXPECT_NEAR(c.Lon[17], PrenatalNewMoon(c.ChartTime).moon_lon, 1e-9);
  EXPECT_NEAR(c.Lon[37], SlowCyclicPoint(1990, 6, 15), 1e-9);
  ASSERT_TRUE(DayChart(c));
  EXPECT_NEAR(c.Lon[36], NormalizeDeg(c.Lon[18] + c.Lon[4] - c.Lon[6]), 1e-9);
  EXPECT_EQ(c.PointOn[4], 0);
  EXPECT_NEAR(c.Lon[32], NormalizeDeg(c.Lon[33] + 180), 1e-9);

  ChartSettings linear;
  linear.PerigeeMode = 1;
  compute(c, linear);
  const double days = (c.ChartTime - CalendarToTime(1800, 1, 1, 0.0)) / kOneDay;
  EXPECT_NEAR(c.Lon[32], NormalizeDeg(days * 0.1408138 + 36.13333333333), 1e-6);
}

// 30-EP starts at the East Point; 1 DAY - 12 EP puts at cusp j the East Point
// of (j - 1) twelfths of a sidereal day later, i.e. RAMC + 30 (j - 1).
TEST(ComputeChart, EastPointHouseSystems) {
  TChartRecord c = berlin({18, 38});
  ChartSettings ep30;
  ep30.HouseSystem = 8;
  compute(c, ep30);
  EXPECT_NEAR(c.Lon[18], c.Lon[38], 1e-9);
  EXPECT_NEAR(c.Lon[21], NormalizeDeg(c.Lon[38] + 90), 1e-9);

  ChartSettings day;
  day.HouseSystem = 9;
  compute(c, day);
  const double theta = 15 * LocalSiderealTime(UnpackSexagesimal(c.Birth.Longitude), c.ChartTime);
  const double eps = Obliquity(c.ChartTime);
  EXPECT_NEAR(c.Lon[18], c.Lon[38], 1e-9);
  for (int j = 1; j <= 12; ++j)
    EXPECT_NEAR(SignedDifferenceDeg(c.Lon[17 + j], NormalizeDeg(EastPointDeg(theta + 30 * (j - 1), eps))), 0,
                0.01)
        << j;
}

// Every point on, every house system, at the poles, the polar circles and the
// equator: the computation ends and no NaN or infinity reaches the record.
TEST(ComputeChart, NoNaNAtAnyLatitudeOrHouseSystem) {
  auto finite_or_no_value = [](const double* a, int n) {
    for (int i = 0; i < n; ++i)
      if (!std::isfinite(a[i])) return false;
    return true;
  };
  for (double lat : {90.0, 89.5959, 66.33, 0.0, -0.0001, -66.33, -89.5959, -90.0}) {
    for (int system = 0; system < kHouseSystemCount; ++system) {
      ChartSettings s;
      s.HouseSystem = system;
      TChartRecord c = berlin({});
      std::fill(std::begin(c.PointOn), std::end(c.PointOn), kPointPrimary);
      c.PointOn[15] = c.PointOn[16] = kPointOff;  // the eclipse search is tested on its own
      c.Birth.Latitude = lat;
      compute(c, s);
      const std::string where = std::to_string(lat) + " system " + std::to_string(system);
      EXPECT_TRUE(finite_or_no_value(c.Lon, kPointCount)) << where;
      EXPECT_TRUE(finite_or_no_value(c.Decl, kPointCount)) << where;
      EXPECT_TRUE(finite_or_no_value(c.DeclLon, kPointCount)) << where;
      EXPECT_TRUE(finite_or_no_value(c.SiderealLon, kPointCount)) << where;
      EXPECT_TRUE(finite_or_no_value(c.NodeLon, kPointCount)) << where;
      EXPECT_TRUE(finite_or_no_value(c.HelioLon, kPointCount)) << where;
      EXPECT_TRUE(finite_or_no_value(c.MundanePos, kBodyCount)) << where;
      EXPECT_TRUE(finite_or_no_value(c.Altitude, kBodyCount)) << where;
      EXPECT_TRUE(std::isfinite(c.TopoMoonLon) && std::isfinite(c.TopoMoonLat)) << where;
      for (float ph : c.Phase) EXPECT_TRUE(std::isfinite(ph)) << where;
      for (int p = 0; p < kPointCount; ++p) {
        if (c.Lon[p] != kNoValue && p != point::kComposite) {
          EXPECT_TRUE(c.Lon[p] >= 0 && c.Lon[p] < 360) << where << " point " << p;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zora

#include "astro/chart_record.h"

#include <gtest/gtest.h>

#include <string>

#include "astro/chart_slots.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

// A chart whose every field holds a value telling which field and entry it is.
TChartRecord numbered_chart() {
  TChartRecord c;
  for (int i = 0; i < kPointCount; ++i) {
    c.Lon[i] = 1000 + i;
    c.HelioLon[i] = 4000 + i;
    c.SiderealLon[i] = 5000 + i;
    c.NodeLon[i] = 6000 + i;
    c.DeclLon[i] = 8000 + i;
    c.Decl[i] = 3000 + i;
  }
  for (int i = 0; i < kBodyCount; ++i) {
    c.Lat[i] = 1100 + i;
    c.RA[i] = 2000 + i;
    c.MundanePos[i] = 7000 + i;
    c.HelioLat[i] = 10000 + i;
    c.Dist[i] = c.Radius[i] = c.Motion[i] = c.Altitude[i] = 1;
  }
  for (int i = 0; i < kPhaseCount; ++i) c.Phase[i] = static_cast<float>(9000 + i);
  return c;
}

TEST(ChartValueTest, KindsAndTheirIndexRanges) {
  const TChartRecord c = numbered_chart();
  const struct {
    int kind, index;
    double expected;
  } cases[] = {
      {coord::kLon, 0, 1000},
      {coord::kLon, 39, 1039},
      {coord::kLon, 40, kNoValue},
      {coord::kLon, -1, kNoValue},
      {coord::kLat, 14, 1114},
      {coord::kLat, 15, kNoValue},
      {coord::kRA, 3, 2003},
      {coord::kRA, 15, kNoValue},
      {coord::kDecl, 14, 3014},
      {coord::kDecl, 15, kNoValue},
      {coord::kMundanePos, 7, 7007},
      {coord::kMundanePos, 15, kNoValue},
      {coord::kHelioLon, 0, 4000},
      {coord::kHelioLon, 1, kNoValue},  // no heliocentric Moon
      {coord::kHelioLon, 2, 4002},
      {coord::kHelioLon, 14, 4014},
      {coord::kHelioLon, 15, kNoValue},
      {coord::kHelioLon, 30, 4030},
      {coord::kHelioLon, 34, 4034},
      {coord::kHelioLon, 31, kNoValue},
      {coord::kSiderealLon, 39, 5039},
      {coord::kNodeLon, 20, 6020},
      {coord::kDeclLon, 35, 8035},
      {coord::kPhase, 9, 9009},
      {coord::kPhase, 10, kNoValue},
      {coord::kHelioLat, 2, 10002},
      {coord::kHelioLat, 0, kNoValue},
      {coord::kHelioLat, 1, kNoValue},
      {coord::kHelioLat, 15, kNoValue},
      {11, 0, kNoValue},
      {-1, 0, kNoValue},
  };
  for (const auto& t : cases)
    EXPECT_EQ(ChartValue(c, t.kind, t.index), t.expected) << "kind " << t.kind << " index " << t.index;
}

TEST(ChartValueTest, UncomputedFieldsReadNoValue) {
  TChartRecord c = numbered_chart();
  c.ChartTime = 0.9;
  c.PointOn[3] = kPointPrimary;
  c.Birth.SetName("Kept");
  c.ClearPositions();
  for (int kind = 0; kind < coord::kCount; ++kind)
    for (int i = 0; i < kPointCount; ++i) EXPECT_EQ(ChartValue(c, kind, i), kNoValue) << kind << " " << i;
  EXPECT_EQ(c.Phase[0], kNoValueSingle);
  EXPECT_EQ(c.SiderealOffset, kNoValue);
  EXPECT_EQ(c.TopoMoonLon, kNoValue);
  EXPECT_EQ(c.PrevEclipseTime, kNoValue);
  // The inputs survive.
  EXPECT_EQ(c.ChartTime, 0.9);
  EXPECT_EQ(c.PointOn[3], kPointPrimary);
  EXPECT_EQ(c.Birth.name(), "Kept");
  // A fresh record starts out the same way.
  const TChartRecord fresh;
  EXPECT_EQ(ChartValue(fresh, coord::kPhase, 5), kNoValue);
  EXPECT_EQ(fresh.Altitude[14], kNoValue);
}

TEST(ChartSettingsTest, PrimaryThenAuxiliary) {
  TChartRecord c;
  for (auto& f : c.PointOn) f = 5;  // stale values are all replaced
  Set256 primary = {0, 1, 2, 30, 45, 200};
  Set256 auxiliary = {2, 3, 39, 40};
  SetPointsFromSets(c, primary, auxiliary);
  for (int i = 0; i < kPointCount; ++i) {
    const int expected = (i <= 2 || i == 30) ? 1 : (i == 3 || i == 39) ? 9 : 0;
    EXPECT_EQ(c.PointOn[i], expected) << i;
  }
  std::int16_t flags[kPointCount];
  FillPointFlags(Set256{}, Set256::range(0, 255), flags);
  for (auto f : flags) EXPECT_EQ(f, kPointAuxiliary);
  EXPECT_EQ(SetSize(primary), 6);
  EXPECT_EQ(SetSize(Set256{}), 0);
}

TEST(BirthBlockTest, NameIsCutTo78Characters) {
  TBirthBlock b;
  b.SetName(std::string(100, 'x'));
  EXPECT_EQ(b.name(), std::string(78, 'x'));
  b.SetName("DAX");
  EXPECT_EQ(b.name(), "DAX");
  EXPECT_EQ(b.NameLength, 3);
}

TEST(BirthBlockTest, TimeFromBirthAndBack) {
  const struct {
    int year, month, day;
    double local_packed, zone_packed;
    double ut_jd;
  } cases[] = {
      {2000, 1, 1, 13.30, 1.30, 2451545.0},  // 13:30 at +1:30 is 12:00 UT
      {2000, 1, 2, 1.0, 13.0, 2451545.0},    // a zone ahead of UT crosses back a day
      {1999, 12, 31, 23.15, -12.45, 2451545.0},
      {1792, 5, 17, 10.0, -4.5602, 2375711.5 + (10 + 4 + 56 / 60.0 + 2 / 3600.0) / 24},
  };
  for (const auto& c : cases) {
    TBirthBlock b;
    b.Year = c.year;
    b.Month = c.month;
    b.Day = c.day;
    b.LocalTime = c.local_packed;
    b.Zone = c.zone_packed;
    b.Latitude = 40.4243;
    b.Longitude = -74.0023;
    b.Reserved = 0;
    b.SetName("Chart");
    const double t = BirthToTime(b);
    EXPECT_NEAR(JulianDayOf(t), c.ut_jd, 1e-6) << c.year << "-" << c.month << "-" << c.day;

    TBirthBlock back = b;
    back.Year = back.Month = back.Day = 0;
    back.LocalTime = 0;
    TimeToBirth(t, back);
    EXPECT_EQ(back.Year, c.year);
    EXPECT_EQ(back.Month, c.month);
    EXPECT_EQ(back.Day, c.day);
    EXPECT_NEAR(back.LocalTime, c.local_packed, 1e-9);
    EXPECT_EQ(back.Zone, c.zone_packed);
    EXPECT_EQ(back.name(), "Chart");
    EXPECT_EQ(back.Latitude, 40.4243);
  }
  TChartRecord chart;
  chart.Birth.Year = 2000;
  chart.Birth.Month = chart.Birth.Day = 1;
  chart.Birth.LocalTime = 12;
  SetTimeFromBirth(chart);
  EXPECT_NEAR(chart.ChartTime, 1.0, 1e-12);
  chart.ChartTime += 6 * kOneHour;
  SetBirthFromTime(chart);
  EXPECT_NEAR(chart.Birth.LocalTime, 18.0, 1e-9);
}

TEST(ChartSlotsTest, SixSlotsWithPageDefaults) {
  TChartSlots slots;
  const TChartRecord& natal = slots.Natal();
  for (int i = 0; i < kPointCount; ++i) {
    const bool primary = i <= 9 || i == 18 || i == 27 || i == 30;
    const bool auxiliary = (i >= 19 && i <= 29 && i != 27);
    EXPECT_EQ(natal.PointOn[i], primary ? 1 : auxiliary ? 9 : 0) << i;
  }
  for (int s = 0; s < kChartSlotCount; ++s) {
    EXPECT_EQ(slots[s].Birth.name(), "");
    EXPECT_EQ(slots[s].Lon[0], kNoValue);
  }
  EXPECT_EQ(&slots.Transit(), &slots[4]);
  EXPECT_EQ(&slots.Scratch(), &slots[5]);
  EXPECT_EQ(slots.ByNumber(6), &slots[5]);
  EXPECT_EQ(slots.ByNumber(1), &slots[0]);
  EXPECT_EQ(slots.ByNumber(0), nullptr);
  EXPECT_EQ(slots.ByNumber(7), nullptr);
  EXPECT_THROW(slots[6], std::out_of_range);
  EXPECT_THROW(slots[-1], std::out_of_range);

  // Two pages never share a slot.
  TChartSlots other;
  other.Natal().Birth.SetName("Other page");
  EXPECT_EQ(slots.Natal().Birth.name(), "");
}

TEST(ChartSlotsTest, BirthBlockCopiesWhole) {
  TChartSlots slots;
  slots[0].Birth.SetName("NYSE");
  slots[0].Birth.Reserved = 0;
  slots[0].Birth.Latitude = 40.4243;
  slots[4].Birth = slots[0].Birth;
  std::copy(std::begin(slots[0].PointOn), std::end(slots[0].PointOn), slots[4].PointOn);
  EXPECT_EQ(slots[4].Birth.name(), "NYSE");
  EXPECT_EQ(slots[4].Birth.Reserved, 0);
  EXPECT_EQ(slots[4].Birth.Latitude, 40.4243);
  EXPECT_EQ(slots[4].PointOn[27], 1);
  EXPECT_EQ(NatalPrimarySet().count(), 13);
}

}  // namespace
}  // namespace zora

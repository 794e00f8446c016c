/*
 * Maintains the chart record: names, cleared positions, point flags, checked reading by coordinate
 * kind, and conversion between the birth block and universal time. Readers go through ChartValue,
 * which relies on KindHasIndex to keep an index inside the array of its kind. The time conversions
 * take the zone from the birth block, so Zone must be set before either direction is used.
 */
#include "astro/chart_record.h"

#include <algorithm>
#include <cstring>

#include "astro/angles.h"
#include "astro/time_scales.h"

namespace zora {

std::string TBirthBlock::name() const {
  // The length byte can hold up to 255, so it is capped to keep the read inside NameChars.
  return std::string(NameChars, std::min<std::size_t>(NameLength, kBirthNameMax));
}

void TBirthBlock::SetName(std::string_view name) {
  const std::size_t n = std::min<std::size_t>(name.size(), kBirthNameMax);
  // Clearing first leaves no tail of a longer old name. The view must not point into this block's
  // own NameChars, which are wiped before the copy.
  std::memset(NameChars, 0, sizeof NameChars);
  std::memcpy(NameChars, name.data(), n);
  NameLength = static_cast<std::uint8_t>(n);
}

void TChartRecord::ClearPositions() {
  for (double* a : {Lon, HelioLon, SiderealLon, NodeLon, DeclLon, Decl})
    std::fill_n(a, kPointCount, kNoValue);
  for (double* a : {Lat, RA, Dist, HelioLat, Radius, MundanePos, Motion, Altitude})
    std::fill_n(a, kBodyCount, kNoValue);
  std::fill_n(Phase, kPhaseCount, kNoValueSingle);
  TopoMoonLon = TopoMoonLat = kNoValue;
  SiderealOffset = kNoValue;
  PrevEclipseTime = NextEclipseTime = kNoValue;
}

bool KindHasIndex(int kind, int index) {
  switch (kind) {
    case coord::kLon:
    case coord::kSiderealLon:
    case coord::kNodeLon:
    case coord::kDeclLon: return index >= 0 && index < kPointCount;
    case coord::kLat:
    case coord::kRA:
    case coord::kDecl:
    case coord::kMundanePos: return index >= 0 && index < kBodyCount;
    case coord::kHelioLon:
      // Index 1, the Moon, has no heliocentric longitude here, and index 0 stands for the Earth.
      return index == 0 || (index >= 2 && index < kBodyCount) || index == point::kNorthNode ||
             index == point::kComposite;
    case coord::kPhase: return index >= 0 && index < kPhaseCount;
    case coord::kHelioLat: return index >= 2 && index < kBodyCount;
    default: return false;
  }
}

double ChartValue(const TChartRecord& c, int kind, int index) {
  // This check must come before the switch, since the cases index arrays of 40, 15 or 10 entries
  // directly.
  if (!KindHasIndex(kind, index)) return kNoValue;
  switch (kind) {
    case coord::kLon: return c.Lon[index];
    case coord::kLat: return c.Lat[index];
    case coord::kRA: return c.RA[index];
    case coord::kDecl: return c.Decl[index];
    case coord::kHelioLon: return c.HelioLon[index];
    case coord::kSiderealLon: return c.SiderealLon[index];
    case coord::kNodeLon: return c.NodeLon[index];
    case coord::kMundanePos: return c.MundanePos[index];
    case coord::kDeclLon: return c.DeclLon[index];
    // Phase is a float array with its own sentinel, so a missing entry is mapped to the double
    // one.
    case coord::kPhase: return IsMissing(c.Phase[index]) ? kNoValue : c.Phase[index];
    case coord::kHelioLat: return c.HelioLat[index];
    default: return kNoValue;
  }
}

void FillPointFlags(const Set256& primary, const Set256& auxiliary, std::int16_t (&flags)[kPointCount]) {
  // An index in both sets becomes primary, and one in neither is switched off, so earlier flags do
  // not survive.
  for (int i = 0; i < kPointCount; ++i)
    flags[i] = primary.contains(i) ? kPointPrimary : auxiliary.contains(i) ? kPointAuxiliary : kPointOff;
}

void SetPointsFromSets(TChartRecord& chart, const Set256& primary, const Set256& auxiliary) {
  FillPointFlags(primary, auxiliary, chart.PointOn);
}

// Local time 14.30 with zone 2.00 means 14.5 - 2 = 12.5 hours UT.
double BirthToTime(const TBirthBlock& b) {
  return CalendarToTime(b.Year, b.Month, b.Day, UnpackSexagesimal(b.LocalTime)) -
         UnpackSexagesimal(b.Zone) * kOneDay / 24.0;
}

void TimeToBirth(double century_time_ut, TBirthBlock& b) {
  // The zone is added before the calendar split so that the date rolls over too: 23 h UT in zone
  // 2.00 is 1 h on the next day. A missing time skips the addition, which could shift the
  // sentinel.
  const double local = IsMissing(century_time_ut)
                           ? kNoValue
                           : century_time_ut + UnpackSexagesimal(b.Zone) * kOneDay / 24.0;
  const CalendarMoment m = TimeToCalendar(local);
  b.Year = m.year;
  b.Month = m.month;
  b.Day = m.day;
  b.LocalTime =
      PackSexagesimal(m.hours);  // packed here: the other readers of a calendar moment take decimal hours
}

// Only ChartTime changes; positions already in the record still belong to the earlier moment until
// they are computed again.
void SetTimeFromBirth(TChartRecord& chart) { chart.ChartTime = BirthToTime(chart.Birth); }
void SetBirthFromTime(TChartRecord& chart) { TimeToBirth(chart.ChartTime, chart.Birth); }

}  // namespace zora

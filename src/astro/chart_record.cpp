#include "astro/chart_record.h"

#include <algorithm>
#include <cstring>

#include "astro/angles.h"
#include "astro/time_scales.h"

namespace zora {

std::string TBirthBlock::name() const {
  return std::string(NameChars, std::min<std::size_t>(NameLength, kBirthNameMax));
}

void TBirthBlock::set_name(std::string_view name) {
  const std::size_t n = std::min<std::size_t>(name.size(), kBirthNameMax);
  std::memset(NameChars, 0, sizeof NameChars);
  std::memcpy(NameChars, name.data(), n);
  NameLength = static_cast<std::uint8_t>(n);
}

void TChartRecord::clear_positions() {
  for (double* a : {Lon, HelioLon, SiderealLon, NodeLon, DeclLon, Decl}) std::fill_n(a, kPointCount, kNoValue);
  for (double* a : {Lat, RA, Dist, HelioLat, Radius, MundanePos, Motion, Altitude})
    std::fill_n(a, kBodyCount, kNoValue);
  std::fill_n(Phase, kPhaseCount, kNoValueSingle);
  TopoMoonLon = TopoMoonLat = kNoValue;
  SiderealOffset = kNoValue;
  PrevEclipseTime = NextEclipseTime = kNoValue;
}

bool kind_has_index(int kind, int index) {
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
      return index == 0 || (index >= 2 && index < kBodyCount) || index == point::kNorthNode ||
             index == point::kComposite;
    case coord::kPhase: return index >= 0 && index < kPhaseCount;
    case coord::kHelioLat: return index >= 2 && index < kBodyCount;
    default: return false;
  }
}

double chart_value(const TChartRecord& c, int kind, int index) {
  if (!kind_has_index(kind, index)) return kNoValue;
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
    case coord::kPhase: return IsMissing(c.Phase[index]) ? kNoValue : c.Phase[index];
    case coord::kHelioLat: return c.HelioLat[index];
    default: return kNoValue;
  }
}

void fill_point_flags(const Set256& primary, const Set256& auxiliary, std::int16_t (&flags)[kPointCount]) {
  for (int i = 0; i < kPointCount; ++i)
    flags[i] = primary.contains(i) ? kPointPrimary : auxiliary.contains(i) ? kPointAuxiliary : kPointOff;
}

void set_points_from_sets(TChartRecord& chart, const Set256& primary, const Set256& auxiliary) {
  fill_point_flags(primary, auxiliary, chart.PointOn);
}

double birth_to_time(const TBirthBlock& b) {
  return calendar_to_time(b.Year, b.Month, b.Day, unpack_sexagesimal(b.LocalTime)) -
         unpack_sexagesimal(b.Zone) * kOneDay / 24.0;
}

void time_to_birth(double century_time_ut, TBirthBlock& b) {
  const double local = IsMissing(century_time_ut)
                           ? kNoValue
                           : century_time_ut + unpack_sexagesimal(b.Zone) * kOneDay / 24.0;
  const CalendarMoment m = time_to_calendar(local);
  b.Year = m.year;
  b.Month = m.month;
  b.Day = m.day;
  b.LocalTime = pack_sexagesimal(m.hours);  // packed here: the other readers of a calendar moment take decimal hours
}

void set_time_from_birth(TChartRecord& chart) { chart.ChartTime = birth_to_time(chart.Birth); }
void set_birth_from_time(TChartRecord& chart) { time_to_birth(chart.ChartTime, chart.Birth); }

}  // namespace zora

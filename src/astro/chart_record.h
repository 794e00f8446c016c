// The chart record: the moment and place of a chart (the birth block), the settings that say
// which of the 40 chart points are computed, and after a computation their positions in several
// coordinate systems. Every position field holds the no-value sentinel until it is computed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/no_value.h"
#include "base/set256.h"

namespace zora {

// ---- Point index: the numbering of the 40 chart points shared by charts, model objects and
// the event engine.
inline constexpr int kPointCount = 40;  // entries of the 40-point arrays
inline constexpr int kBodyCount = 15;   // entries of the body arrays (points 0..14)
inline constexpr int kPhaseCount = 10;  // entries of Phase (bodies 0..9; entry 0 is 0)

namespace point {
inline constexpr int kSun = 0, kMoon = 1, kMercury = 2, kVenus = 3, kMars = 4, kJupiter = 5, kSaturn = 6,
                     kUranus = 7, kNeptune = 8, kPluto = 9, kChiron = 10, kCeres = 11, kJuno = 12,
                     kPallas = 13, kVesta = 14;
// Longitude of the Moon at the last eclipse before / the first eclipse after the chart's moment.
inline constexpr int kPrevEclipse = 15, kNextEclipse = 16;
// Longitude of the Moon at the last new moon at or before the chart's moment.
inline constexpr int kPrenatalNewMoon = 17;
// House cusps 1..12 are points 18..29.
inline constexpr int kCusp1 = 18, kAscendant = 18, kCusp4 = 21, kCusp7 = 24, kMidheaven = 27, kCusp12 = 29;
constexpr int Cusp(int house) { return kCusp1 + house - 1; }  // house 1..12
inline constexpr int kNorthNode = 30, kSouthNode = 31;
inline constexpr int kPerigee = 32;        // lunar perigee (apogee + 180) or the perigee setting's point
inline constexpr int kApogee = 33;         // mean lunar apogee
inline constexpr int kComposite = 34;      // weighted combination of other points
inline constexpr int kFortune = 35;        // Part of Fortune
inline constexpr int kAscMarsSaturn = 36;  // Ascendant + Mars - Saturn
inline constexpr int kSlowCycle = 37;
inline constexpr int kEastPoint = 38, kVertex = 39;
}  // namespace point

// ---- Chart settings flags in PointOn.
inline constexpr std::int16_t kPointOff = 0;
inline constexpr std::int16_t kPointPrimary = 1;
inline constexpr std::int16_t kPointAuxiliary = 9;  // computed exactly like a primary point

// ---- Birth block: date, local clock time, zone, name and place of a chart. Copied whole
// between the catalogue, slot 0 and slot 4.
inline constexpr int kBirthNameMax = 78;

struct TBirthBlock {
  std::int32_t Year = 0;   // historical numbering: -1 is 1 BC, no year 0
  std::int32_t Month = 0;  // 1..12
  std::int32_t Day = 0;    // 1..31
  double LocalTime = 0;    // local clock time, packed H.MMSS
  double Zone = 0;         // hours ahead of UT, packed H.MMSS, east positive: UT = local - zone
  // Name as a length byte and up to 78 characters; use name() / SetName().
  std::uint8_t NameLength = 0;
  char NameChars[kBirthNameMax] = {};
  double Latitude = 0;   // packed D.MMSS, north positive
  double Longitude = 0;  // packed D.MMSS, east positive
  double Reserved = 0;   // always 0

  std::string name() const;
  void SetName(std::string_view name);  // cut to 78 characters
};

// ---- Chart record. Arrays are indexed by the point index. Inputs: ChartTime, Birth, PointOn.
struct TChartRecord {
  double ChartTime = kNoValue;  // the chart's moment, century time of universal time
  TBirthBlock Birth;
  std::int16_t PointOn[kPointCount] = {};  // 0 off, 1 primary, 9 auxiliary (test non-zero)

  double Lon[kPointCount];          // geocentric ecliptic longitude of date, [0, 360) (34 not reduced)
  double HelioLon[kPointCount];     // heliocentric ecliptic longitude (0: the Earth's)
  double SiderealLon[kPointCount];  // Lon + SiderealOffset, not reduced
  double NodeLon[kPointCount];      // Lon - Lon[30], [0, 360)
  double DeclLon[kPointCount];      // longitude with the body's declination (0..14), else Lon
  double Decl[kPointCount];         // declination, -90..90

  double Lat[kBodyCount];         // geocentric ecliptic latitude
  double RA[kBodyCount];          // right ascension, [0, 360)
  double Dist[kBodyCount];        // geocentric distance, AU
  double HelioLat[kBodyCount];    // heliocentric ecliptic latitude
  double Radius[kBodyCount];      // heliocentric distance, AU (0: the Earth's)
  double MundanePos[kBodyCount];  // place in the house circle, [0, 360): 0 rising, 270 culminating
  double Motion[kBodyCount];      // signed motion in longitude between two moments, direct > 0
  double Altitude[kBodyCount];    // altitude above the horizon of the chart's place

  float Phase[kPhaseCount];  // synodic phase angle of bodies 1..9, [0, 360); entry 0 is 0

  double TopoMoonLon = kNoValue;      // topocentric longitude of the Moon
  double TopoMoonLat = kNoValue;      // topocentric latitude of the Moon
  double SiderealOffset = kNoValue;   // minus the ayanamsa at ChartTime
  double PrevEclipseTime = kNoValue;  // century time of the eclipse behind point 15
  double NextEclipseTime = kNoValue;  // century time of the eclipse behind point 16

  TChartRecord() { ClearPositions(); }

  // Every position field back to no value (all 40 / 15 / 10 entries and the single values);
  // ChartTime, Birth and PointOn are kept. A computation starts with this.
  void ClearPositions();
};

// ---- Coordinate kinds by which a value is asked for, and the indices each one answers:
namespace coord {
inline constexpr int kLon = 0;          // Lon, 0..39
inline constexpr int kLat = 1;          // Lat, 0..14
inline constexpr int kRA = 2;           // RA, 0..14
inline constexpr int kDecl = 3;         // Decl, 0..14
inline constexpr int kHelioLon = 4;     // HelioLon, 0, 2..14, 30, 34
inline constexpr int kSiderealLon = 5;  // SiderealLon, 0..39
inline constexpr int kNodeLon = 6;      // NodeLon, 0..39
inline constexpr int kMundanePos = 7;   // MundanePos, 0..14
inline constexpr int kDeclLon = 8;      // DeclLon, 0..39
inline constexpr int kPhase = 9;        // Phase widened to double, 0..9
inline constexpr int kHelioLat = 10;    // HelioLat, 2..14
inline constexpr int kCount = 11;
}  // namespace coord

// True when the coordinate kind yields a value for the point index.
bool KindHasIndex(int kind, int index);

// The chart value reader: the field of the kind at the index, or kNoValue when the kind is not
// 0..10 or the index is outside its range. Computes nothing.
double ChartValue(const TChartRecord& chart, int kind, int index);

// ---- Chart settings from two sets of point indices (only 0..39 matter): each entry 1 when in
// the primary set, else 9 when in the auxiliary set, else 0.
void SetPointsFromSets(TChartRecord& chart, const Set256& primary, const Set256& auxiliary);
void FillPointFlags(const Set256& primary, const Set256& auxiliary, std::int16_t (&flags)[kPointCount]);
// Number of members of a set.
inline int SetSize(const Set256& set) { return set.count(); }

// ---- Birth block <-> time.
// Universal century time of the birth block: CalendarToTime(date, unpack(LocalTime))
// - unpack(Zone) hours.
double BirthToTime(const TBirthBlock& birth);
// Sets Year, Month, Day and LocalTime (packed) from universal century time T in the block's
// zone; Zone, Name, place and Reserved are left as they are.
void TimeToBirth(double century_time_ut, TBirthBlock& birth);
// chart.ChartTime from chart.Birth, and chart.Birth from chart.ChartTime.
void SetTimeFromBirth(TChartRecord& chart);
void SetBirthFromTime(TChartRecord& chart);

}  // namespace zora

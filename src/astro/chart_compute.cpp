#include "astro/chart_compute.h"

#include <cmath>
#include <cstring>

#include "astro/angles.h"
#include "astro/ayanamsa.h"
#include "astro/body_positions.h"
#include "astro/coordinates.h"
#include "astro/minor_planets.h"
#include "astro/sun_moon.h"
#include "astro/swiss_ephemeris.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

void CopyBody(TChartRecord& c, int i, const BodyPosition& p) {
  c.Lon[i] = p.lon_deg;
  c.Lat[i] = p.lat_deg;
  c.RA[i] = p.ra_deg;
  c.Decl[i] = p.decl_deg;
  c.Dist[i] = p.dist_au;
  c.HelioLon[i] = p.helio_lon_deg;
  c.HelioLat[i] = p.helio_lat_deg;
  c.Radius[i] = p.radius_au;
}

// Copies what the external ephemeris gave; a missing value keeps the field.
void CopyDefined(TChartRecord& c, int i, const ExternalPosition& p) {
  auto put = [](double& field, double v) {
    if (!IsMissing(v)) field = v;
  };
  put(c.Lon[i], p.lon);
  put(c.Lat[i], p.lat);
  put(c.Dist[i], p.dist);
  put(c.RA[i], p.ra);
  put(c.Decl[i], p.decl);
  put(c.HelioLon[i], p.helio_lon);
  put(c.HelioLat[i], p.helio_lat);
  put(c.Radius[i], p.radius);
}

// Lon[32] as the linear point of the perigee setting.
double LinearPerigeePoint(double t) {
  return (t - CalendarToTime(1800, 1, 1, 0.0)) / kOneDay * 0.1408138 + 36.13333333333;
}

// Records where a point's position came from, when the caller asked.
void NoteSource(PositionSources* sources, int p, PositionSource from) {
  if (sources) (*sources)[p] = from;
}

// The node from the external ephemeris (mean or true by the setting).
void ExternalNode(TChartRecord& c, const SwissEphemeris& swe, const ChartSettings& s, double t,
                  PositionSources* sources) {
  const ExternalPosition p = swe.position(s.MeanNode ? kSwissMeanNode : kSwissTrueNode, t,
                                          s.ApparentPositions == 0,
                                          /*heliocentric=*/false);  // the longitude alone is read
  if (!IsMissing(p.lon)) {
    c.Lon[point::kNorthNode] = p.lon;
    c.Lon[point::kSouthNode] = p.lon + 180.0;
    NoteSource(sources, point::kNorthNode, PositionSource::kExternal);
    NoteSource(sources, point::kSouthNode, PositionSource::kExternal);
  }
}

// "Day" or "night" form of a computed point A + B - C (Fortune, Asc + Mars - Saturn).
double Lot(const TChartRecord& c, int b, int cpt, bool day) {
  const double a = c.Lon[point::kAscendant];
  if (IsMissing(a) || IsMissing(c.Lon[b]) || IsMissing(c.Lon[cpt])) return kNoValue;
  return day ? a + c.Lon[b] - c.Lon[cpt] : a - c.Lon[b] + c.Lon[cpt];
}

// Minor bodies 10..14 from the external ephemeris, or from the built-in
// elements when it is absent or fails for one of them.
void MinorBodies(TChartRecord& c, const SwissEphemeris& swe, const ChartSettings& s, double t,
                 PositionSources* sources) {
  bool failed = false;
  if (swe.loaded()) {
    for (int p = 10; p <= 14; ++p) {
      if (!c.PointOn[p]) continue;
      const ExternalPosition e = swe.position(kSwissMinorBody[p - 10], t, s.ApparentPositions == 0);
      if (!e.ok || IsMissing(e.lon)) {
        failed = true;
        continue;
      }
      CopyDefined(c, p, e);
      NoteSource(sources, p, PositionSource::kExternal);
    }
  }
  if (swe.loaded() && !failed) return;

  bool marked[17] = {};
  for (int p = 10; p <= 14; ++p)
    if (c.PointOn[p]) marked[MinorBodyOfPoint(p)] = true;
  MinorPlanetObserver observer;
  observer.lat_rad = UnpackSexagesimal(c.Birth.Latitude) * kDegToRad;
  observer.lon_rad = UnpackSexagesimal(c.Birth.Longitude) * kDegToRad;
  // The preliminary call the library takes before moments around 2050.
  if (t > CalendarToTime(2049, 1, 1, 0.0) && t < CalendarToTime(2052, 1, 1, 0.0)) {
    const double jd2049 = JulianDayOf(CalendarToTime(2049, 1, 1, 0.0));
    for (int body = 0; body < 17; ++body) {
      if (!marked[body]) continue;
      MinorPlanetResult ignored;
      MinorPlanetCall(body, jd2049, kMinorGeocentric, observer, 0, ignored);
    }
  }
  const double jd = JulianDayOf(t);
  for (int body = 0; body < 17; ++body) {
    if (!marked[body]) continue;
    const int p = PointOfMinorBody(body);
    MinorPlanetResult geo{kNoValue, kNoValue, kNoValue, kNoValue};
    MinorPlanetCall(body, jd, kMinorGeocentric, observer, 0, geo);
    if (!IsMissing(geo.lon_rad)) {
      c.Lon[p] = geo.lon_rad * kRadToDegExact;
      c.Lat[p] = geo.lat_rad * kRadToDegExact;
      c.RA[p] = geo.ra_rad * kRadToDegExact;
      c.Decl[p] = geo.decl_rad * kRadToDegExact;
      NoteSource(sources, p, PositionSource::kMinorPlanets);
    }
    MinorPlanetResult helio{kNoValue, kNoValue, kNoValue, kNoValue};
    MinorPlanetCall(body, jd, kMinorHeliocentric, observer, 0, helio);
    if (!IsMissing(helio.lon_rad)) {
      c.HelioLon[p] = helio.lon_rad * kRadToDegExact;
      c.HelioLat[p] = helio.lat_rad * kRadToDegExact;
    }
  }
}

// What the stages of one computation share: the record, the settings and
// library it is made with, and its moment and place.
struct ChartPass {
  TChartRecord& c;
  const ChartSettings& s;
  const SwissEphemeris& swe;
  PositionSources* sources;
  bool swiss;       // the external library is loaded
  bool geometric;   // positions without light time and aberration
  double t;         // the chart's moment, universal century time
  double lat, lon;  // the place, decimal degrees
  double theta;     // local sidereal time of the moment and place, degrees
  double eps;       // obliquity of the ecliptic at the moment

  bool on(int p) const { return c.PointOn[p] != 0; }
  void from(int p, PositionSource source) const { NoteSource(sources, p, source); }
};

// The chart's moment from its birth block (mode 0) or the birth block from
// the moment (mode 1).
void SetMoment(TChartRecord& c, int mode) {
  if (mode == 0) SetTimeFromBirth(c);
  else if (mode == 1) SetBirthFromTime(c);
}

// The point flags as the caller set them: the computation switches on the
// points that others are built from, and gives the caller's flags back
// before the derived values are filled.
struct RequestedPoints {
  std::int16_t on[kPointCount];
};

// Clears every position and the eclipse times; returns the caller's flags.
RequestedPoints StartFreshRecord(TChartRecord& c) {
  c.PrevEclipseTime = kNoValue;
  c.NextEclipseTime = kNoValue;
  RequestedPoints requested;
  std::memcpy(requested.on, c.PointOn, sizeof requested.on);
  c.ClearPositions();
  return requested;
}

void RestoreRequestedPoints(TChartRecord& c, const RequestedPoints& requested) {
  std::memcpy(c.PointOn, requested.on, sizeof requested.on);
}

// The points the requested ones are built from: the Ascendant and the Moon
// for Fortune, Mars, Saturn and the Ascendant for Ascendant + Mars - Saturn,
// the composite point's members, and the Sun to Pluto for the node's centre
// of mass.
void SwitchOnBuildingPoints(ChartPass& p) {
  TChartRecord& c = p.c;
  if (p.on(point::kFortune)) c.PointOn[point::kAscendant] = c.PointOn[point::kMoon] = kPointPrimary;
  if (p.on(point::kAscMarsSaturn))
    c.PointOn[point::kMars] = c.PointOn[point::kSaturn] = c.PointOn[point::kAscendant] = kPointPrimary;
  if (p.on(point::kComposite)) {
    const std::bitset<40> members = CompositeMembers(p.s.CompositeFormula);
    for (int i = 0; i < kPointCount; ++i)
      if (members[i]) c.PointOn[i] = kPointPrimary;
  }
  if (p.on(point::kNorthNode))
    for (int i = 0; i <= 9; ++i) c.PointOn[i] = kPointPrimary;
}

// ---- Bodies.

// The series' Sun and Moon (always computed), the lunar apsides from the
// Moon, and the Earth seen from the Sun opposite the Sun.
void SeriesSunAndMoon(ChartPass& p, const SunPosition& sun, const MoonPosition& moon) {
  TChartRecord& c = p.c;
  CopyBody(c, point::kSun, sun.body);
  c.Dist[point::kSun] = c.Radius[point::kSun];
  c.HelioLon[point::kSun] = NormalizeDeg(c.Lon[point::kSun] + 180.0);
  CopyBody(c, point::kMoon, moon.body);
  c.Lon[point::kApogee] = moon.apogee_lon_deg;
  c.Lon[point::kPerigee] = c.Lon[point::kApogee] + 180.0;
  for (int i :
       {point::kSun, point::kMoon, point::kPerigee, point::kApogee, point::kNorthNode, point::kSouthNode})
    p.from(i, PositionSource::kSeries);
}

// The node from the lunar theory (mean, or true with the main periodic
// term), then from the library when it is loaded and the series bodies are
// kept; the linear point in place of the perigee when the setting asks.
void LunarNodeAndPerigee(ChartPass& p, const MoonPosition& moon, bool node_on) {
  TChartRecord& c = p.c;
  const double tn = p.t - 1.0000000127;
  double node = 125.044555 - 1934.1361849 * tn + 0.0020762 * tn * tn + tn * tn * tn / 467410.0 -
                tn * tn * tn * tn / 60616000.0;
  if (!p.s.MeanNode) node -= 1.6 * Sind(2 * moon.elongation_deg - 2 * moon.arg_latitude_deg);
  c.Lon[point::kNorthNode] = node;
  c.Lon[point::kSouthNode] = node + 180.0;

  if (p.s.EphemerisMode != 2 && p.swiss && node_on) ExternalNode(c, p.swe, p.s, p.t, p.sources);
  if (p.s.PerigeeMode == 1 && p.on(point::kPerigee)) {
    c.Lon[point::kPerigee] = LinearPerigeePoint(p.t);
    p.from(point::kPerigee, PositionSource::kNone);
  }
}

// Sun to Pluto, the node and the mean apogee from the library (ephemeris
// mode 2); a planet the library cannot give comes from the series.
void LibraryBodies(ChartPass& p, double te, const SunPosition& sun, const SeriesSettings& series,
                   bool node_on) {
  TChartRecord& c = p.c;
  for (int b = 0; b <= 9; ++b) {
    if (!p.on(b)) continue;
    const ExternalPosition e = p.swe.position(b, p.t, p.geometric);
    if (!e.ok && b >= 2) CopyBody(c, b, PlanetPositionEt(b, te, sun.basis, series));
    CopyDefined(c, b, e);
    p.from(b, IsMissing(e.lon) ? PositionSource::kSeries : PositionSource::kExternal);
  }
  // The library gives the Sun no heliocentric answer: the Earth is taken
  // opposite the library's Sun, as the series' Earth is taken opposite the series' Sun.
  if (p.on(point::kSun) && !IsMissing(c.Dist[point::kSun])) {
    c.HelioLon[point::kSun] = NormalizeDeg(c.Lon[point::kSun] + 180.0);
    c.Radius[point::kSun] = c.Dist[point::kSun];
  }
  if (node_on) ExternalNode(c, p.swe, p.s, p.t, p.sources);
  if (p.on(point::kPerigee) || p.on(point::kApogee)) {
    const ExternalPosition e = p.swe.position(kSwissMeanApogee, p.t, p.geometric);
    if (!IsMissing(e.lon)) {
      c.Lon[point::kApogee] = e.lon;
      c.Lon[point::kPerigee] = e.lon + 180.0;
      p.from(point::kApogee, PositionSource::kExternal);
      p.from(point::kPerigee, PositionSource::kExternal);
      if (p.s.PerigeeMode == 1) {
        c.Lon[point::kPerigee] = LinearPerigeePoint(p.t);
        p.from(point::kPerigee, PositionSource::kNone);
      }
    }
  }
}

// Mercury to Pluto from the series.
void SeriesPlanets(ChartPass& p, double te, const SunPosition& sun, const SeriesSettings& series) {
  for (int b = 2; b <= 9; ++b) {
    if (!p.on(b)) continue;
    CopyBody(p.c, b, PlanetPositionEt(b, te, sun.basis, series));
    p.from(b, PositionSource::kSeries);
  }
}

// Pluto from the library outside the years the series covers (ephemeris mode 1).
void LibraryPlutoOutsideSeries(ChartPass& p) {
  if (!p.on(point::kPluto) || !p.swiss || p.s.EphemerisMode != 1) return;
  if (!(p.t < CalendarToTime(1897, 1, 1, 0.0) || p.t > CalendarToTime(2050, 1, 1, 0.0))) return;
  const ExternalPosition e = p.swe.position(point::kPluto, p.t, p.geometric);
  CopyDefined(p.c, point::kPluto, e);
  if (!IsMissing(e.lon)) p.from(point::kPluto, PositionSource::kExternal);
}

// Topocentric longitudes and latitudes of the bodies 0..14 when the setting
// asks; the topocentric Moon is kept apart either way.
void TopocentricPositions(ChartPass& p) {
  TChartRecord& c = p.c;
  if (p.s.Topocentric) {
    for (int b = 0; b <= 14; ++b) {
      if (!p.on(b) || IsMissing(c.Lon[b]) || IsMissing(c.Lat[b]) || IsMissing(c.Dist[b])) continue;
      const EclipticPoint e = TopocentricPoint(c.Lon[b], c.Lat[b], c.Dist[b], p.t, p.lon, p.lat);
      c.Lon[b] = e.lon_deg;
      c.Lat[b] = e.lat_deg;
    }
    c.TopoMoonLon = c.Lon[point::kMoon];
    c.TopoMoonLat = c.Lat[point::kMoon];
  } else if (p.on(point::kMoon)) {
    const EclipticPoint e = TopocentricPoint(c.Lon[point::kMoon], c.Lat[point::kMoon], c.Dist[point::kMoon],
                                             p.t, p.lon, p.lat);
    c.TopoMoonLon = e.lon_deg;
    c.TopoMoonLat = e.lat_deg;
  }
}

// Sun, Moon, the node and apsides, and the planets, from the series or the
// library as the ephemeris mode says (the moment alone decides them).
void ComputeBodiesOfMoment(ChartPass& p) {
  const double te = EphemerisTime(p.t);
  SeriesSettings series;
  series.apparent_positions = p.s.ApparentPositions != 0;
  series.mean_node = p.s.MeanNode;
  const SunPosition sun = SunPositionEt(te, series);
  const MoonPosition moon = MoonPositionEt(te, series);
  SeriesSunAndMoon(p, sun, moon);

  const bool node_on = p.on(point::kNorthNode) || p.on(point::kSouthNode);
  LunarNodeAndPerigee(p, moon, node_on);
  if (p.s.EphemerisMode == 2 && p.swiss) LibraryBodies(p, te, sun, series, node_on);
  else SeriesPlanets(p, te, sun, series);
  LibraryPlutoOutsideSeries(p);
}

// The fields ComputeBodiesOfMoment fills, whole arrays (the entries it does not fill hold what a
// fresh record holds in both).
void CopyMomentBodies(TChartRecord& c, const TChartRecord& moment) {
  for (auto field : {&TChartRecord::Lon, &TChartRecord::HelioLon, &TChartRecord::Decl})
    std::memcpy(c.*field, moment.*field, sizeof(c.*field));
  for (auto field : {&TChartRecord::Lat, &TChartRecord::RA, &TChartRecord::Dist, &TChartRecord::HelioLat,
                     &TChartRecord::Radius})
    std::memcpy(c.*field, moment.*field, sizeof(c.*field));
}

// The bodies of the moment (computed, or copied from a moment computed before for the same
// points), then seen from the place if asked.
void ComputeBodies(ChartPass& p, const TChartRecord* moment) {
  if (moment && moment->ChartTime == p.t && !p.sources &&
      std::memcmp(moment->PointOn, p.c.PointOn, sizeof p.c.PointOn) == 0)
    CopyMomentBodies(p.c, *moment);
  else ComputeBodiesOfMoment(p);
  TopocentricPositions(p);
}

// ---- Houses: the twelve cusps, wanted for themselves or for the points
// reversed at night.
void ComputeHouseCusps(ChartPass& p) {
  TChartRecord& c = p.c;
  bool cusps_on = p.on(point::kFortune) || p.on(point::kAscMarsSaturn);
  for (int i = point::kCusp1; i <= point::kCusp12; ++i) cusps_on = cusps_on || p.on(i);
  if (!cusps_on) return;
  const Cusps cusps = Houses(p.lat, p.lon, p.t, c.Lon[point::kSun], p.s);
  for (int k = 0; k < 12; ++k)
    c.Lon[point::kCusp1 + k] = IsMissing(cusps[k]) ? kNoValue : NormalizeDeg(cusps[k]);
}

// ---- Computed points: the slow cyclic point, Part of Fortune and
// Ascendant + Mars - Saturn (reversed at night), East Point and Vertex.
void ComputePoints(ChartPass& p) {
  TChartRecord& c = p.c;
  if (p.on(point::kSlowCycle)) {
    const CalendarMoment cal = TimeToCalendar(p.t);
    c.Lon[point::kSlowCycle] = SlowCyclicPoint(cal.year, cal.month, cal.day);
  }
  if (p.on(point::kFortune) || p.on(point::kAscMarsSaturn)) {
    const bool day = p.s.FortuneMode == 0 || DayChart(c, p.s);
    if (p.on(point::kFortune)) c.Lon[point::kFortune] = Lot(c, point::kMoon, point::kSun, day);
    if (p.on(point::kAscMarsSaturn)) c.Lon[point::kAscMarsSaturn] = Lot(c, point::kMars, point::kSaturn, day);
  }
  if (p.on(point::kEastPoint)) c.Lon[point::kEastPoint] = EastPointDeg(p.theta, p.eps);
  if (p.on(point::kVertex)) c.Lon[point::kVertex] = VertexDeg(p.theta, p.eps, p.lat);
}

// ---- Lunations: the Moon at the prenatal new moon and at the eclipses
// before and after the moment.
void ComputeLunationPoints(ChartPass& p) {
  TChartRecord& c = p.c;
  if (p.on(point::kPrenatalNewMoon)) c.Lon[point::kPrenatalNewMoon] = PrenatalNewMoon(p.t).moon_lon;
  if (p.on(point::kPrevEclipse) || p.on(point::kNextEclipse)) {
    const EclipsePoints e = EclipseSearch(p.lon, p.lat, p.t, p.s.Eclipse);
    c.Lon[point::kPrevEclipse] = e.prev_moon_lon;
    c.Lon[point::kNextEclipse] = e.next_moon_lon;
    c.PrevEclipseTime = e.prev_time;
    c.NextEclipseTime = e.next_time;
  }
}

// ---- Minor planets 10..14, from the library or the built-in elements.
void ComputeMinorPlanets(ChartPass& p) {
  bool minor_on = false;
  for (int i = 10; i <= 14; ++i) minor_on = minor_on || p.on(i);
  if (minor_on) MinorBodies(p.c, p.swe, p.s, p.t, p.sources);
}

// ---- Derived values.

// Every longitude into [0, 360), the composite point excepted (it is made
// later from the others). This covers the points computed although not asked
// for (south node, apsides), whose values stay visible to readers of the
// record. The heliocentric values of the cusps by the setting.
void FinishLongitudes(ChartPass& p) {
  TChartRecord& c = p.c;
  if (p.sources)
    for (int i = 0; i < kPointCount; ++i)
      if (IsMissing(c.Lon[i])) (*p.sources)[i] = PositionSource::kNone;
  for (int i = 0; i < kPointCount; ++i)
    if (i != point::kComposite) c.Lon[i] = IsMissing(c.Lon[i]) ? kNoValue : NormalizeDeg(c.Lon[i]);
  for (int k = 0; k < 12; ++k) {
    double& h = c.HelioLon[point::kCusp1 + k];
    if (p.s.HouseHelioMode == 1) h = 30.0 * k;
    else if (p.s.HouseHelioMode == 2) h = c.Lon[point::kCusp1 + k];
    else h = kNoValue;
  }
}

// Altitude of each requested body above the horizon of the place.
void Altitudes(ChartPass& p) {
  TChartRecord& c = p.c;
  for (int b = 0; b < kBodyCount; ++b) {
    if (!p.on(b) || IsMissing(c.Lon[b]) || IsMissing(c.Decl[b]) || IsMissing(c.RA[b])) continue;
    const double v = Sind(c.Decl[b]) * Sind(p.lat) + Cosd(c.Decl[b]) * Cosd(p.lat) * Cosd(p.theta - c.RA[b]);
    try {
      c.Altitude[b] = 90.0 - Arccos(v) * kRadToDeg;
    } catch (const ArithmeticError&) {
      c.Altitude[b] = kNoValue;
    }
  }
}

// The values made from the positions, for the points the caller asked for:
// the planets' centre of mass seen from the Sun (in the node's heliocentric
// entry), the composite point, sidereal longitudes and longitudes from the
// node, altitudes, mundane positions (at the moment and place of the birth
// block), longitudes of equal declination, declinations of the ecliptic
// points, synodic phases.
void ComputeDerivedValues(ChartPass& p) {
  TChartRecord& c = p.c;
  c.HelioLon[point::kNorthNode] = CentreOfMassLon(IsMissing(c.Lon[0]) ? kNoValue : c.Lon[0] + 180.0,
                                                  c.Radius[0], c.HelioLon, c.Radius);

  if (p.on(point::kComposite)) {
    c.Lon[point::kComposite] = CompositeValue(p.s.CompositeFormula, c.Lon, p.t);
    c.HelioLon[point::kComposite] = CompositeValue(p.s.CompositeFormula, c.HelioLon, p.t);
  }

  c.SiderealOffset = -AyanamsaDeg(p.t, p.s.AyanamsaColumn);
  const double node = c.Lon[point::kNorthNode];
  for (int i = 0; i < kPointCount; ++i) {
    if (IsMissing(c.Lon[i])) continue;
    c.SiderealLon[i] = c.Lon[i] + c.SiderealOffset;
    if (!IsMissing(node)) c.NodeLon[i] = NormalizeDeg(c.Lon[i] - node);
  }

  Altitudes(p);

  MundanePositions(p.lat, 15.0 * LocalSiderealTime(p.lon, BirthToTime(c.Birth)), c.RA, c.Decl, c.MundanePos);

  std::memcpy(c.DeclLon, c.Lon, sizeof c.DeclLon);
  for (int b = 0; b < kBodyCount; ++b)
    if (p.on(b) && !IsMissing(c.Lon[b]) && !IsMissing(c.Decl[b]))
      c.DeclLon[b] = EqualDeclinationLon(c.Decl[b], c.RA[b], p.eps);

  // The cusps and the computed points on the ecliptic (latitude 0).
  static constexpr int kEclipticPoints[] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 38, 39};
  for (int i : kEclipticPoints) {
    if (!p.on(i) || IsMissing(c.Lon[i])) continue;
    c.Decl[i] = EclipticDeclinationDeg(c.Lon[i], 0.0, p.eps);
  }

  c.Phase[0] = 0.0f;
  for (int b = 1; b <= 9; ++b) {
    const double ph = SynodicPhase(b, c.Lon, c.HelioLon, c.HelioLat, c.Radius);
    c.Phase[b] = IsMissing(ph) ? kNoValueSingle : float(ph);
  }
}

void ComputeChartOfRecord(TChartRecord& c, int mode, const ChartContext& ctx) {
  const ChartSettings& s = ctx.settings ? *ctx.settings : ProcessChartSettings();
  const SwissEphemeris& swe = ctx.swiss ? *ctx.swiss : ProcessSwissEphemeris();
  if (ctx.sources) ctx.sources->fill(PositionSource::kNone);

  SetMoment(c, mode);
  const RequestedPoints requested = StartFreshRecord(c);
  const double t = c.ChartTime;
  const double lon = UnpackSexagesimal(c.Birth.Longitude);
  ChartPass pass{c,
                 s,
                 swe,
                 ctx.sources,
                 swe.loaded(),
                 s.ApparentPositions == 0,
                 t,
                 UnpackSexagesimal(c.Birth.Latitude),
                 lon,
                 15.0 * LocalSiderealTime(lon, t),
                 Obliquity(t)};

  SwitchOnBuildingPoints(pass);
  ComputeBodies(pass, ctx.moment);
  ComputeHouseCusps(pass);
  ComputePoints(pass);
  ComputeLunationPoints(pass);
  ComputeMinorPlanets(pass);
  FinishLongitudes(pass);
  RestoreRequestedPoints(c, requested);
  ComputeDerivedValues(pass);
}

}  // namespace

namespace {
ChartSettings& ProcessSettings() {
  static ChartSettings settings = kChartSettings;
  return settings;
}
}  // namespace

const ChartSettings& ProcessChartSettings() { return ProcessSettings(); }

void SetProcessChartSettings(const ChartSettings& settings) { ProcessSettings() = settings; }

const char* PositionSourceName(PositionSource source) {
  switch (source) {
    case PositionSource::kSeries: return "series";
    case PositionSource::kExternal: return "external library";
    case PositionSource::kMinorPlanets: return "minor-planet layer";
    case PositionSource::kNone: break;
  }
  return "";
}

void ComputeChart(TChartRecord& chart, int mode, double time) {
  ComputeChart(chart, mode, time, ChartContext{});
}

void ComputeChart(TChartRecord& chart, int mode, double, const ChartContext& context) {
  // Reentrant: everything here works on the record and the context; only the calls into the
  // external ephemeris library take the process-wide busy state (SwissEphemeris::position).
  ComputeChartOfRecord(chart, mode, context);
}

void ComputeMomentBodies(TChartRecord& c, double time, const ChartContext& ctx) {
  const ChartSettings& s = ctx.settings ? *ctx.settings : ProcessChartSettings();
  const SwissEphemeris& swe = ctx.swiss ? *ctx.swiss : ProcessSwissEphemeris();
  c.ChartTime = time;
  StartFreshRecord(c);
  ChartPass pass{c,    s,   swe, nullptr,  swe.loaded(), s.ApparentPositions == 0,
                 time, 0.0, 0.0, kNoValue, kNoValue};
  SwitchOnBuildingPoints(pass);
  ComputeBodiesOfMoment(pass);
}

double Ayanamsa(double t, const ChartSettings& s) { return AyanamsaDeg(t, s.AyanamsaColumn); }

PhaseSector ChartPhaseSector(const TChartRecord& chart, int body) {
  PhaseSector out;
  out.angle = SynodicPhase(body, chart.Lon, chart.HelioLon, chart.HelioLat, chart.Radius);
  out.sector = PhaseSectorOf(out.angle);
  if (out.sector < 0) out.angle = kNoValue;
  return out;
}

namespace {
void PrepareScratch(TChartRecord& scratch, int point, double lat, double lon, double t) {
  std::memset(scratch.PointOn, 0, sizeof scratch.PointOn);
  if (point >= 0 && point < kPointCount) scratch.PointOn[point] = kPointPrimary;
  scratch.ChartTime = t;
  scratch.Birth.Longitude = PackSexagesimal(lon);
  scratch.Birth.Latitude = PackSexagesimal(lat);
  scratch.Birth.Zone = 0;
}
}  // namespace

double ScratchValue(TChartRecord& scratch, int point, int kind, double lat, double lon, double t) {
  PrepareScratch(scratch, point, lat, lon, t);
  ComputeChart(scratch, 1, t);
  return ChartValue(scratch, kind, point);
}

double ScratchSiderealLon(TChartRecord& scratch, int point, double lat, double lon, double t) {
  PrepareScratch(scratch, point, lat, lon, t);
  ComputeChart(scratch, 1, t);
  return point >= 0 && point < kPointCount ? scratch.SiderealLon[point] : kNoValue;
}

}  // namespace zora

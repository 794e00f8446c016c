#include "astro/chart_compute.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "astro/swiss_ephemeris.h"
#include "astro/angles.h"
#include "astro/ayanamsa.h"
#include "astro/body_positions.h"
#include "astro/coordinates.h"
#include "astro/minor_planets.h"
#include "astro/sun_moon.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

void copy_body(TChartRecord& c, int i, const BodyPosition& p) {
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
void copy_defined(TChartRecord& c, int i, const ExternalPosition& p) {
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
double linear_perigee_point(double t) {
  return (t - calendar_to_time(1800, 1, 1, 0.0)) / kOneDay * 0.1408138 + 36.13333333333;
}

// Records where a point's position came from, when the caller asked.
void note_source(PositionSources* sources, int p, PositionSource from) {
  if (sources) (*sources)[p] = from;
}

// The node from the external ephemeris (mean or true by the setting).
void external_node(TChartRecord& c, const SwissEphemeris& swe, const ChartSettings& s, double t,
                   PositionSources* sources) {
  const ExternalPosition p =
      swe.position(s.MeanNode ? kSwissMeanNode : kSwissTrueNode, t, s.ApparentPositions == 0);
  if (!IsMissing(p.lon)) {
    c.Lon[point::kNorthNode] = p.lon;
    c.Lon[point::kSouthNode] = p.lon + 180.0;
    note_source(sources, point::kNorthNode, PositionSource::kExternal);
    note_source(sources, point::kSouthNode, PositionSource::kExternal);
  }
}

// "Day" or "night" form of a computed point A + B - C (Fortune, Asc + Mars - Saturn).
double lot(const TChartRecord& c, int b, int cpt, bool day) {
  const double a = c.Lon[point::kAscendant];
  if (IsMissing(a) || IsMissing(c.Lon[b]) || IsMissing(c.Lon[cpt])) return kNoValue;
  return day ? a + c.Lon[b] - c.Lon[cpt] : a - c.Lon[b] + c.Lon[cpt];
}

// Minor bodies 10..14 from the external ephemeris, or from the built-in
// elements when it is absent or fails for one of them.
void minor_bodies(TChartRecord& c, const SwissEphemeris& swe, const ChartSettings& s, double t,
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
      copy_defined(c, p, e);
      note_source(sources, p, PositionSource::kExternal);
    }
  }
  if (swe.loaded() && !failed) return;

  bool marked[17] = {};
  for (int p = 10; p <= 14; ++p)
    if (c.PointOn[p]) marked[minor_body_of_point(p)] = true;
  MinorPlanetObserver observer;
  observer.lat_rad = unpack_sexagesimal(c.Birth.Latitude) * kDegToRad;
  observer.lon_rad = unpack_sexagesimal(c.Birth.Longitude) * kDegToRad;
  // The preliminary call the library takes before moments around 2050.
  if (t > calendar_to_time(2049, 1, 1, 0.0) && t < calendar_to_time(2052, 1, 1, 0.0)) {
    const double jd2049 = julian_day_of(calendar_to_time(2049, 1, 1, 0.0));
    for (int body = 0; body < 17; ++body) {
      if (!marked[body]) continue;
      MinorPlanetResult ignored;
      minor_planet_call(body, jd2049, kMinorGeocentric, observer, 0, ignored);
    }
  }
  const double jd = julian_day_of(t);
  for (int body = 0; body < 17; ++body) {
    if (!marked[body]) continue;
    const int p = point_of_minor_body(body);
    MinorPlanetResult geo{kNoValue, kNoValue, kNoValue, kNoValue};
    minor_planet_call(body, jd, kMinorGeocentric, observer, 0, geo);
    if (!IsMissing(geo.lon_rad)) {
      c.Lon[p] = geo.lon_rad * kRadToDegExact;
      c.Lat[p] = geo.lat_rad * kRadToDegExact;
      c.RA[p] = geo.ra_rad * kRadToDegExact;
      c.Decl[p] = geo.decl_rad * kRadToDegExact;
      note_source(sources, p, PositionSource::kMinorPlanets);
    }
    MinorPlanetResult helio{kNoValue, kNoValue, kNoValue, kNoValue};
    minor_planet_call(body, jd, kMinorHeliocentric, observer, 0, helio);
    if (!IsMissing(helio.lon_rad)) {
      c.HelioLon[p] = helio.lon_rad * kRadToDegExact;
      c.HelioLat[p] = helio.lat_rad * kRadToDegExact;
    }
  }
}

double day_ramc(double lon_deg, double t, int j) {
  return 15.0 * local_sidereal_time(lon_deg, t + (1.0 - 1.0 / kTropicalYearDays) * kOneDay * j / 12.0);
}

void compute_locked(TChartRecord& c, int mode, const ChartContext& ctx) {
  const ChartSettings& s = ctx.settings ? *ctx.settings : process_chart_settings();
  const SwissEphemeris& swe = ctx.swiss ? *ctx.swiss : swiss_ephemeris();
  PositionSources* const sources = ctx.sources;
  if (sources) sources->fill(PositionSource::kNone);
  auto from = [&](int p, PositionSource source) { note_source(sources, p, source); };
  const bool swiss = swe.loaded();
  const bool geometric = s.ApparentPositions == 0;

  if (mode == 0)
    set_time_from_birth(c);
  else if (mode == 1)
    set_birth_from_time(c);

  // 1-3: fresh record; the settings are restored at the end.
  c.PrevEclipseTime = kNoValue;
  c.NextEclipseTime = kNoValue;
  std::int16_t saved_on[kPointCount];
  std::memcpy(saved_on, c.PointOn, sizeof saved_on);
  c.clear_positions();
  auto on = [&](int p) { return c.PointOn[p] != 0; };

  const double t = c.ChartTime;
  const double lat = unpack_sexagesimal(c.Birth.Latitude);
  const double lon = unpack_sexagesimal(c.Birth.Longitude);

  // 4: points the requested ones are built from.
  if (on(point::kFortune)) c.PointOn[point::kAscendant] = c.PointOn[point::kMoon] = kPointPrimary;
  if (on(point::kAscMarsSaturn))
    c.PointOn[point::kMars] = c.PointOn[point::kSaturn] = c.PointOn[point::kAscendant] = kPointPrimary;
  if (on(point::kComposite)) {
    const std::bitset<40> members = composite_members(s.CompositeFormula);
    for (int p = 0; p < kPointCount; ++p)
      if (members[p]) c.PointOn[p] = kPointPrimary;
  }
  if (on(point::kNorthNode))
    for (int p = 0; p <= 9; ++p) c.PointOn[p] = kPointPrimary;

  // 5-6: Sun and Moon, always.
  const double te = ephemeris_time(t);
  SeriesSettings series;
  series.apparent_positions = s.ApparentPositions != 0;
  series.mean_node = s.MeanNode;
  const SunPosition sun = sun_position_et(te, series);
  copy_body(c, point::kSun, sun.body);
  c.Dist[point::kSun] = c.Radius[point::kSun];
  c.HelioLon[point::kSun] = normalize_deg(c.Lon[point::kSun] + 180.0);
  const MoonPosition moon = moon_position_et(te, series);
  copy_body(c, point::kMoon, moon.body);
  c.Lon[point::kApogee] = moon.apogee_lon_deg;
  c.Lon[point::kPerigee] = c.Lon[point::kApogee] + 180.0;
  for (int p : {point::kSun, point::kMoon, point::kPerigee, point::kApogee, point::kNorthNode,
                point::kSouthNode})
    from(p, PositionSource::kSeries);

  // 7: the north node.
  {
    const double tn = t - 1.0000000127;
    double node = 125.044555 - 1934.1361849 * tn + 0.0020762 * tn * tn + tn * tn * tn / 467410.0 -
                  tn * tn * tn * tn / 60616000.0;
    if (!s.MeanNode) node -= 1.6 * sind(2 * moon.elongation_deg - 2 * moon.arg_latitude_deg);
    c.Lon[point::kNorthNode] = node;
    c.Lon[point::kSouthNode] = node + 180.0;
  }
  // 8-9
  const bool node_on = on(point::kNorthNode) || on(point::kSouthNode);
  if (s.EphemerisMode != 2 && swiss && node_on) external_node(c, swe, s, t, sources);
  if (s.PerigeeMode == 1 && on(point::kPerigee)) {
    c.Lon[point::kPerigee] = linear_perigee_point(t);
    from(point::kPerigee, PositionSource::kNone);
  }

  // 10: planets.
  if (s.EphemerisMode == 2 && swiss) {
    for (int b = 0; b <= 9; ++b) {
      if (!on(b)) continue;
      const ExternalPosition e = swe.position(b, t, geometric);
      if (!e.ok && b >= 2) copy_body(c, b, planet_position_et(b, te, sun.basis, series));
      copy_defined(c, b, e);
      from(b, IsMissing(e.lon) ? PositionSource::kSeries : PositionSource::kExternal);
    }
    // The library gives the Sun no heliocentric answer: the Earth is taken
    // opposite the library's Sun, as step 5 takes it opposite the series' Sun.
    if (on(point::kSun) && !IsMissing(c.Dist[point::kSun])) {
      c.HelioLon[point::kSun] = normalize_deg(c.Lon[point::kSun] + 180.0);
      c.Radius[point::kSun] = c.Dist[point::kSun];
    }
    if (node_on) external_node(c, swe, s, t, sources);
    if (on(point::kPerigee) || on(point::kApogee)) {
      const ExternalPosition e = swe.position(kSwissMeanApogee, t, geometric);
      if (!IsMissing(e.lon)) {
        c.Lon[point::kApogee] = e.lon;
        c.Lon[point::kPerigee] = e.lon + 180.0;
        from(point::kApogee, PositionSource::kExternal);
        from(point::kPerigee, PositionSource::kExternal);
        if (s.PerigeeMode == 1) {
          c.Lon[point::kPerigee] = linear_perigee_point(t);
          from(point::kPerigee, PositionSource::kNone);
        }
      }
    }
  } else {
    for (int b = 2; b <= 9; ++b) {
      if (!on(b)) continue;
      copy_body(c, b, planet_position_et(b, te, sun.basis, series));
      from(b, PositionSource::kSeries);
    }
  }

  // 11: Pluto outside the series' years.
  if (on(point::kPluto) && swiss && s.EphemerisMode == 1 &&
      (t < calendar_to_time(1897, 1, 1, 0.0) || t > calendar_to_time(2050, 1, 1, 0.0))) {
    const ExternalPosition e = swe.position(point::kPluto, t, geometric);
    copy_defined(c, point::kPluto, e);
    if (!IsMissing(e.lon)) from(point::kPluto, PositionSource::kExternal);
  }

  // 12: topocentric positions.
  if (s.Topocentric) {
    for (int b = 0; b <= 14; ++b) {
      if (!on(b) || IsMissing(c.Lon[b]) || IsMissing(c.Lat[b]) || IsMissing(c.Dist[b])) continue;
      const EclipticPoint p = topocentric_point(c.Lon[b], c.Lat[b], c.Dist[b], t, lon, lat);
      c.Lon[b] = p.lon_deg;
      c.Lat[b] = p.lat_deg;
    }
    c.TopoMoonLon = c.Lon[point::kMoon];
    c.TopoMoonLat = c.Lat[point::kMoon];
  } else if (on(point::kMoon)) {
    const EclipticPoint p =
        topocentric_point(c.Lon[point::kMoon], c.Lat[point::kMoon], c.Dist[point::kMoon], t, lon, lat);
    c.TopoMoonLon = p.lon_deg;
    c.TopoMoonLat = p.lat_deg;
  }

  // 13: slow cyclic point.
  if (on(point::kSlowCycle)) {
    const CalendarMoment cal = time_to_calendar(t);
    c.Lon[point::kSlowCycle] = slow_cyclic_point(cal.year, cal.month, cal.day);
  }

  // 14: house cusps.
  bool cusps_on = on(point::kFortune) || on(point::kAscMarsSaturn);
  for (int p = point::kCusp1; p <= point::kCusp12; ++p) cusps_on = cusps_on || on(p);
  if (cusps_on) {
    const Cusps cusps = Houses(lat, lon, t, c.Lon[point::kSun], s);
    for (int k = 0; k < 12; ++k)
      c.Lon[point::kCusp1 + k] = IsMissing(cusps[k]) ? kNoValue : normalize_deg(cusps[k]);
  }

  // 15-16: Part of Fortune and Ascendant + Mars - Saturn, reversed at night.
  if (on(point::kFortune) || on(point::kAscMarsSaturn)) {
    const bool day = s.FortuneMode == 0 || DayChart(c, s);
    if (on(point::kFortune)) c.Lon[point::kFortune] = lot(c, point::kMoon, point::kSun, day);
    if (on(point::kAscMarsSaturn))
      c.Lon[point::kAscMarsSaturn] = lot(c, point::kMars, point::kSaturn, day);
  }

  // 17: East Point and Vertex.
  const double theta = 15.0 * local_sidereal_time(lon, t);
  const double eps = obliquity(t);
  if (on(point::kEastPoint)) c.Lon[point::kEastPoint] = east_point_deg(theta, eps);
  if (on(point::kVertex)) c.Lon[point::kVertex] = vertex_deg(theta, eps, lat);
  // 18 (declinations of the ecliptic points) is done once, at 32.

  // 19-21: prenatal new moon, eclipses, minor bodies.
  if (on(point::kPrenatalNewMoon)) c.Lon[point::kPrenatalNewMoon] = prenatal_new_moon(t).moon_lon;
  if (on(point::kPrevEclipse) || on(point::kNextEclipse)) {
    const EclipsePoints e = eclipse_search(lon, lat, t, s.Eclipse);
    c.Lon[point::kPrevEclipse] = e.prev_moon_lon;
    c.Lon[point::kNextEclipse] = e.next_moon_lon;
    c.PrevEclipseTime = e.prev_time;
    c.NextEclipseTime = e.next_time;
  }
  bool minor_on = false;
  for (int p = 10; p <= 14; ++p) minor_on = minor_on || on(p);
  if (minor_on) minor_bodies(c, swe, s, t, sources);
  if (sources)
    for (int p = 0; p < kPointCount; ++p)
      if (IsMissing(c.Lon[p])) (*sources)[p] = PositionSource::kNone;

  // 22: longitudes into [0, 360), the composite point excepted. This covers
  // the points computed although not asked for (south node, apsides), whose
  // values stay visible to readers of the record.
  for (int p = 0; p < kPointCount; ++p)
    if (p != point::kComposite) c.Lon[p] = IsMissing(c.Lon[p]) ? kNoValue : normalize_deg(c.Lon[p]);

  // 23: heliocentric values of the cusps.
  for (int k = 0; k < 12; ++k) {
    double& h = c.HelioLon[point::kCusp1 + k];
    if (s.HouseHelioMode == 1)
      h = 30.0 * k;
    else if (s.HouseHelioMode == 2)
      h = c.Lon[point::kCusp1 + k];
    else
      h = kNoValue;
  }

  // 24: the settings as they were asked for.
  std::memcpy(c.PointOn, saved_on, sizeof saved_on);

  // 25: centre of mass of the planets seen from the Sun.
  c.HelioLon[point::kNorthNode] =
      centre_of_mass_lon(IsMissing(c.Lon[0]) ? kNoValue : c.Lon[0] + 180.0, c.Radius[0], c.HelioLon,
                         c.Radius);

  // 26: composite point.
  if (on(point::kComposite)) {
    c.Lon[point::kComposite] = composite_value(s.CompositeFormula, c.Lon, t);
    c.HelioLon[point::kComposite] = composite_value(s.CompositeFormula, c.HelioLon, t);
  }

  // 27-28: sidereal longitudes and longitudes from the node.
  c.SiderealOffset = -ayanamsa_deg(t, s.AyanamsaColumn);
  const double node = c.Lon[point::kNorthNode];
  for (int p = 0; p < kPointCount; ++p) {
    if (IsMissing(c.Lon[p])) continue;
    c.SiderealLon[p] = c.Lon[p] + c.SiderealOffset;
    if (!IsMissing(node)) c.NodeLon[p] = normalize_deg(c.Lon[p] - node);
  }

  // 29: altitudes.
  for (int b = 0; b < kBodyCount; ++b) {
    if (!on(b) || IsMissing(c.Lon[b]) || IsMissing(c.Decl[b]) || IsMissing(c.RA[b])) continue;
    const double v = sind(c.Decl[b]) * sind(lat) + cosd(c.Decl[b]) * cosd(lat) * cosd(theta - c.RA[b]);
    try {
      c.Altitude[b] = 90.0 - arccos(v) * kRadToDeg;
    } catch (const ArithmeticError&) {
      c.Altitude[b] = kNoValue;
    }
  }

  // 30: mundane positions, at the moment and place of the birth block.
  mundane_positions(lat, 15.0 * local_sidereal_time(lon, birth_to_time(c.Birth)), c.RA, c.Decl,
                    c.MundanePos);

  // 31: longitudes of equal declination.
  std::memcpy(c.DeclLon, c.Lon, sizeof c.DeclLon);
  for (int b = 0; b < kBodyCount; ++b)
    if (on(b) && !IsMissing(c.Lon[b]) && !IsMissing(c.Decl[b]))
      c.DeclLon[b] = equal_declination_lon(c.Decl[b], c.RA[b], eps);

  // 32: declinations of the ecliptic points.
  static constexpr int kEclipticPoints[] = {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 38, 39};
  for (int p : kEclipticPoints) {
    if (!on(p) || IsMissing(c.Lon[p])) continue;
    c.Decl[p] = ecliptic_declination_deg(c.Lon[p], 0.0, eps);
  }

  // 33: synodic phases.
  c.Phase[0] = 0.0f;
  for (int b = 1; b <= 9; ++b) {
    const double ph = synodic_phase(b, c.Lon, c.HelioLon, c.HelioLat, c.Radius);
    c.Phase[b] = IsMissing(ph) ? kNoValueSingle : float(ph);
  }
}

}  // namespace

namespace {
ChartSettings& process_settings() {
  static ChartSettings settings = kChartSettings;
  return settings;
}
}  // namespace

const ChartSettings& process_chart_settings() { return process_settings(); }

void set_process_chart_settings(const ChartSettings& settings) { process_settings() = settings; }

const char* position_source_name(PositionSource source) {
  switch (source) {
    case PositionSource::kSeries:
      return "series";
    case PositionSource::kExternal:
      return "external library";
    case PositionSource::kMinorPlanets:
      return "minor-planet layer";
    case PositionSource::kNone:
      break;
  }
  return "";
}

std::mutex& chart_busy_lock() {
  static std::mutex lock;
  return lock;
}

namespace {
constexpr int kBusySpinTries = 2000;

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Counted only when the lock is found taken, so an uncontended computation pays one try_lock.
std::atomic<std::uint64_t> busy_waits{0};
std::atomic<std::uint64_t> busy_wait_ns{0};
}  // namespace

ChartBusyWaits chart_busy_waits() {
  return {busy_waits.load(std::memory_order_relaxed), busy_wait_ns.load(std::memory_order_relaxed)};
}

void ComputeChart(TChartRecord& chart, int mode, double time) {
  ComputeChart(chart, mode, time, ChartContext{});
}

void ComputeChart(TChartRecord& chart, int mode, double, const ChartContext& context) {
  // Held for the whole computation and released however it ends.
  std::unique_lock<std::mutex> busy(chart_busy_lock(), std::try_to_lock);
  if (!busy.owns_lock()) {
    const auto t0 = std::chrono::steady_clock::now();
    // A computation holds the lock for some 25 µs, about as long as a sleeping thread takes to
    // be woken and scheduled. Blocking at once leaves the lock idle during every hand-over, so
    // a waiter first keeps trying for a few tens of microseconds (with 32 sessions calculating
    // at once this took the server from about 165 to about 260 calculations a second).
    for (int i = 0; i < kBusySpinTries && !busy.try_lock(); ++i) cpu_relax();
    if (!busy.owns_lock()) busy.lock();
    const auto waited = std::chrono::steady_clock::now() - t0;
    busy_waits.fetch_add(1, std::memory_order_relaxed);
    busy_wait_ns.fetch_add(
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count()),
        std::memory_order_relaxed);
  }
  compute_locked(chart, mode, context);
}

Cusps Houses(double lat_deg, double lon_deg, double t, double sun_lon, const ChartSettings& s) {
  HouseFrame f;
  f.ramc_deg = 15.0 * local_sidereal_time(lon_deg, t);
  f.obliquity_deg = obliquity(t);
  f.lat_deg = std::atan(tand(lat_deg)) * kRadToDeg;
  f.sun_lon_deg = sun_lon;
  const int system = polar_house_system(s.HouseSystem, f.lat_deg, s.PolarHouseMode);
  if (system == kHouseSystemDayEastPoints)
    for (int j = 0; j < 12; ++j) f.day_ramc_deg[j] = day_ramc(lon_deg, t, j);
  return house_cusps(system, f);
}

Cusps HousesFromMidheaven(double lat_deg, double t, double mc, double sun_lon,
                          const ChartSettings& s) {
  HouseFrame f;
  f.obliquity_deg = obliquity(t);
  f.ramc_deg = ramc_of_midheaven_deg(mc, f.obliquity_deg);
  f.lat_deg = std::atan(tand(lat_deg)) * kRadToDeg;
  f.sun_lon_deg = sun_lon;
  Cusps c;
  if (s.HouseSystem == 6) {
    for (int j = 1; j <= 12; ++j) c[j - 1] = normalize_deg(mc + 30.0 * (j - 10));
    return c;
  }
  if (s.HouseSystem == kHouseSystemDayEastPoints) {
    c.fill(normalize_deg(east_point_deg(f.ramc_deg, f.obliquity_deg)));
    return c;
  }
  c = house_cusps(s.HouseSystem, f);
  for (double& x : c) x = IsMissing(x) ? kNoValue : normalize_deg(x);
  return c;
}

int HouseOfLongitude(const double cusps[12], double lon, int mode) {
  for (int i = 0; i < 12; ++i)
    if (IsMissing(cusps[i])) return 0;
  if (mode == 1) {
    const int sign = sign_number(lon);
    for (int i = 0; i < 12; ++i)
      if (sign_number(cusps[i]) == sign) return i + 1;
    return 0;
  }
  for (int i = 0; i < 12; ++i) {
    double from = cusps[i], to = cusps[(i + 1) % 12];
    if (normalize_deg(to - from) > 180.0) std::swap(from, to);
    if (normalize_deg(lon - from) <= normalize_deg(to - from)) return i + 1;
  }
  return 0;
}

int HouseOfLongitude(const TChartRecord& chart, double lon, const ChartSettings& s) {
  return HouseOfLongitude(chart.Lon + point::kCusp1, lon, s.HouseOfPointMode);
}

bool DayChart(const TChartRecord& chart, const ChartSettings& s) {
  if (IsMissing(chart.Lon[point::kSun])) return false;
  const int house = HouseOfLongitude(chart, chart.Lon[point::kSun], s);
  return house >= 7 && house <= 12;
}

double SignToHouse(const TChartRecord& chart, double x) {
  const int b = sign_number(x);
  const int next = b % 12 + 1;
  const double cusp_b = chart.Lon[point::cusp(b)];
  const double cusp_next = chart.Lon[point::cusp(next)];
  if (IsMissing(chart.Lon[point::kCusp1]) || IsMissing(cusp_b) || IsMissing(cusp_next)) return kNoValue;
  // The sign runs from 30 (b - 1) to 30 b; the twelfth ends at 360, not 0.
  return angle_interpolation(normalize_deg(x), 30.0 * b, 30.0 * (b - 1), cusp_next, cusp_b);
}

double Ayanamsa(double t, const ChartSettings& s) { return ayanamsa_deg(t, s.AyanamsaColumn); }

PhaseSector ChartPhaseSector(const TChartRecord& chart, int body) {
  PhaseSector out;
  out.angle = synodic_phase(body, chart.Lon, chart.HelioLon, chart.HelioLat, chart.Radius);
  out.sector = phase_sector_of(out.angle);
  if (out.sector < 0) out.angle = kNoValue;
  return out;
}

namespace {
void prepare_scratch(TChartRecord& scratch, int point, double lat, double lon, double t) {
  std::memset(scratch.PointOn, 0, sizeof scratch.PointOn);
  if (point >= 0 && point < kPointCount) scratch.PointOn[point] = kPointPrimary;
  scratch.ChartTime = t;
  scratch.Birth.Longitude = pack_sexagesimal(lon);
  scratch.Birth.Latitude = pack_sexagesimal(lat);
  scratch.Birth.Zone = 0;
}
}  // namespace

double ScratchValue(TChartRecord& scratch, int point, int kind, double lat, double lon, double t) {
  prepare_scratch(scratch, point, lat, lon, t);
  ComputeChart(scratch, 1, t);
  return chart_value(scratch, kind, point);
}

double ScratchSiderealLon(TChartRecord& scratch, int point, double lat, double lon, double t) {
  prepare_scratch(scratch, point, lat, lon, t);
  ComputeChart(scratch, 1, t);
  return point >= 0 && point < kPointCount ? scratch.SiderealLon[point] : kNoValue;
}

}  // namespace zora

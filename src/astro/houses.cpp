#include "astro/houses.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

// The Regiomontanus-type formula: the ecliptic point on the great circle
// through the equator point at RAMC + a with pole term p.
double RFormula(const HouseFrame& f, double a, double p) {
  const double eps = f.obliquity_deg;
  return Atan2Deg(Cosd(eps) * Cosd(f.ramc_deg + a) - Sind(eps) * p, Sind(f.ramc_deg + a));
}

// H_j = 30 j + 60: 90 for cusp 1, 360 for cusp 10.
double HOf(int j) { return 30.0 * j + 60.0; }

Cusps AllNoValue() {
  Cusps c;
  c.fill(kNoValue);
  return c;
}

Cusps Topocentric(const HouseFrame& f) {
  Cusps c;
  const double tan_phi = Tand(f.lat_deg);
  for (int j = 1; j <= 6; ++j) {
    const double k = 1.0 - (j - 1) / 3.0;
    c[j - 1] = RFormula(f, HOf(j), k * tan_phi);
    c[j + 5] = c[j - 1] + 180.0;
  }
  return c;
}

// Placidus: the root d >= 0 of cos d + e sin(ramc + f d) by a stepping search
// that starts with 15-degree steps and divides the step by 3 at each sign
// change. At polar latitudes there may be no root; the search gives up past
// one full turn (or after a fixed number of steps) and the cusp has no value.
double PlacidusRoot(double e, double ramc, double fr) {
  auto g = [&](double d) { return Cosd(d) + e * Sind(ramc + fr * d); };
  const bool positive0 = g(0.0) > 0;
  double d = 0.0;
  double step = 15.0;
  for (int guard = 0; guard < 2000; ++guard) {
    const double next = d + step;
    if ((g(next) > 0) == positive0) {
      d = next;
      if (d > 360.0) return kNoValue;
      continue;
    }
    if (step <= 0.0001) return d;
    step /= 3.0;
  }
  return kNoValue;
}

Cusps Placidus(const HouseFrame& f) {
  Cusps c = AllNoValue();
  const double e = Tand(f.obliquity_deg) * Tand(f.lat_deg);
  for (int i = 7; i <= 12; ++i) {
    const double fr = (i - 10) / 3.0;
    // Cusp 10 (f = 0) is the Midheaven whatever the root: it needs no search,
    // and stays defined where the semi-arc equation has no solution.
    const double d = fr == 0.0 ? 0.0 : PlacidusRoot(e, f.ramc_deg, fr);
    if (IsMissing(d)) continue;
    const double a = f.ramc_deg + fr * d;
    c[i - 1] = Atan2Deg(Cosd(a) * Cosd(f.obliquity_deg), Sind(a));
    c[i - 7] = c[i - 1] + 180.0;
  }
  return c;
}

Cusps Regiomontanus(const HouseFrame& f) {
  Cusps c;
  const double tan_phi = Tand(f.lat_deg);
  for (int j = 1; j <= 12; ++j) c[j - 1] = RFormula(f, HOf(j), tan_phi * Sind(HOf(j)));
  return c;
}

Cusps Campanus(const HouseFrame& f) {
  Cusps c;
  const double tan_phi = Tand(f.lat_deg);
  for (int j = 1; j <= 12; ++j) {
    const double a = Atan2Deg(Cosd(HOf(j)), Cosd(f.lat_deg) * Sind(HOf(j)));
    c[j - 1] = RFormula(f, a, tan_phi * Sind(a));
  }
  return c;
}

// Koch: ascendants of the trisected semi-arc of the Midheaven. The
// ascensional difference of the Midheaven has no value where the Midheaven
// is circumpolar; every cusp that needs it then has no value.
Cusps Koch(const HouseFrame& f) {
  Cusps c = AllNoValue();
  const double tan_phi = Tand(f.lat_deg);
  const double v = tan_phi * Tand(f.obliquity_deg) * Sind(f.ramc_deg);
  const bool ad_defined = std::isfinite(v) && v >= -1.0 && v <= 1.0;
  const double ad = ad_defined ? std::asin(v) * kRadToDeg : 0.0;
  for (int j = 1; j <= 12; ++j) {
    const double h = NormalizeDeg(HOf(j));
    double g, s;
    if (h < 180.0) {
      g = h / 90.0 - 1.0;
      s = 1.0;
    } else {
      g = h / 90.0 - 3.0;
      s = -1.0;
    }
    if (g != 0.0 && !ad_defined) continue;
    c[j - 1] = RFormula(f, h + g * ad, s * tan_phi);
  }
  return c;
}

Cusps StepsFrom(double start, double offset_cusp) {
  Cusps c;
  for (int j = 1; j <= 12; ++j) c[j - 1] = start + 30.0 * (j - offset_cusp);
  return c;
}

Cusps Normalized(Cusps c) {
  for (double& x : c) x = IsMissing(x) ? kNoValue : NormalizeDeg(x);
  return c;
}

Cusps Porphyry(const HouseFrame& f) {
  Cusps c = Regiomontanus(f);
  // Angle interpolation from one angle toward the next quadrant's angle.
  auto toward = [](double from, double to, double fraction) {
    return NormalizeDeg(from + SignedDifferenceDeg(to, from) * fraction);
  };
  c[1] = toward(c[0], c[3], 30.0 / 90.0);
  c[2] = toward(c[0], c[3], 60.0 / 90.0);
  c[4] = toward(c[3], c[6], 30.0 / 90.0);
  c[5] = toward(c[3], c[6], 60.0 / 90.0);
  c[7] = c[1] + 180.0;
  c[8] = c[2] + 180.0;
  c[10] = c[4] + 180.0;
  c[11] = c[5] + 180.0;
  return c;
}

}  // namespace

const char* HouseSystemName(int system) {
  static constexpr const char* kNames[kHouseSystemCount] = {
      "TOPOCENTR",        "PLACIDUS",        "REGIMONT", "CAMPANUS", "KOCH",
      "EQUAL HOUSES ASC", "EQUAL HOUSES MC", "SOLAR",    "30-EP",    "1 DAY - 12 EP",
      "MORINUS",          "WHOLE HOUSE",     "PORPHYRY"};
  if (system < 0 || system >= kHouseSystemCount) return "";
  return kNames[system];
}

double AscendantDeg(double ramc_deg, double obliquity_deg, double lat_deg) {
  HouseFrame f;
  f.ramc_deg = ramc_deg;
  f.obliquity_deg = obliquity_deg;
  return RFormula(f, 90.0, Tand(lat_deg));
}

double MidheavenDeg(double ramc_deg, double obliquity_deg) {
  return NormalizeDeg(Atan2Deg(Cosd(obliquity_deg) * Cosd(ramc_deg), Sind(ramc_deg)));
}

double EastPointDeg(double ramc_deg, double obliquity_deg) {
  return Atan2Deg(-Sind(ramc_deg) * Cosd(obliquity_deg), Cosd(ramc_deg));
}

double RamcOfMidheavenDeg(double midheaven_lon_deg, double obliquity_deg) {
  return NormalizeDeg(Atan2Deg(Cosd(midheaven_lon_deg), Cosd(obliquity_deg) * Sind(midheaven_lon_deg)));
}

int PolarHouseSystem(int system, double lat_deg, int polar_mode) {
  const bool quadrant = system < 5 || system > 11;
  if (lat_deg > 66.0 && quadrant) return kHouseSystemDayEastPoints;
  (void)polar_mode;  // both modes use system 9: a server has no operator to ask
  return system;
}

Cusps HouseCusps(int system, const HouseFrame& f) {
  switch (system) {
    case 0: return Topocentric(f);
    case 1: return Placidus(f);
    case 2: return Regiomontanus(f);
    case 3: return Campanus(f);
    case 4: return Koch(f);
    case 5: return StepsFrom(AscendantDeg(f.ramc_deg, f.obliquity_deg, f.lat_deg), 1);
    case 6: return Normalized(StepsFrom(MidheavenDeg(f.ramc_deg, f.obliquity_deg), 10));
    case 7: return StepsFrom(f.sun_lon_deg, 1);
    case 8: return Normalized(StepsFrom(EastPointDeg(f.ramc_deg, f.obliquity_deg), 1));
    case 9: {
      Cusps c;
      for (int j = 0; j < 12; ++j) c[j] = NormalizeDeg(EastPointDeg(f.day_ramc_deg[j], f.obliquity_deg));
      return c;
    }
    case 10: {
      Cusps c;
      for (int j = 1; j <= 12; ++j) {
        const double a = f.ramc_deg + HOf(j);
        c[j - 1] = Atan2Deg(Cosd(a), Cosd(f.obliquity_deg) * Sind(a));
      }
      return c;
    }
    case 11: {
      const double asc = AscendantDeg(f.ramc_deg, f.obliquity_deg, f.lat_deg);
      return StepsFrom(30.0 * std::trunc(asc / 30.0), 1);
    }
    case 12: return Porphyry(f);
    default: return AllNoValue();
  }
}

namespace {

// RAMC of the system 9 frame at the j-th of twelve moments spread over one sidereal day.
double DayRamc(double lon_deg, double t, int j) {
  return 15.0 * LocalSiderealTime(lon_deg, t + (1.0 - 1.0 / kTropicalYearDays) * kOneDay * j / 12.0);
}

}  // namespace

Cusps Houses(double lat_deg, double lon_deg, double t, double sun_lon, const ChartSettings& s) {
  HouseFrame f;
  f.ramc_deg = 15.0 * LocalSiderealTime(lon_deg, t);
  f.obliquity_deg = Obliquity(t);
  f.lat_deg = std::atan(Tand(lat_deg)) * kRadToDeg;
  f.sun_lon_deg = sun_lon;
  const int system = PolarHouseSystem(s.HouseSystem, f.lat_deg, s.PolarHouseMode);
  if (system == kHouseSystemDayEastPoints)
    for (int j = 0; j < 12; ++j) f.day_ramc_deg[j] = DayRamc(lon_deg, t, j);
  return HouseCusps(system, f);
}

Cusps HousesFromMidheaven(double lat_deg, double t, double mc, double sun_lon, const ChartSettings& s) {
  HouseFrame f;
  f.obliquity_deg = Obliquity(t);
  f.ramc_deg = RamcOfMidheavenDeg(mc, f.obliquity_deg);
  f.lat_deg = std::atan(Tand(lat_deg)) * kRadToDeg;
  f.sun_lon_deg = sun_lon;
  Cusps c;
  if (s.HouseSystem == 6) {
    for (int j = 1; j <= 12; ++j) c[j - 1] = NormalizeDeg(mc + 30.0 * (j - 10));
    return c;
  }
  if (s.HouseSystem == kHouseSystemDayEastPoints) {
    c.fill(NormalizeDeg(EastPointDeg(f.ramc_deg, f.obliquity_deg)));
    return c;
  }
  c = HouseCusps(s.HouseSystem, f);
  for (double& x : c) x = IsMissing(x) ? kNoValue : NormalizeDeg(x);
  return c;
}

int HouseOfLongitude(const double cusps[12], double lon, int mode) {
  for (int i = 0; i < 12; ++i)
    if (IsMissing(cusps[i])) return 0;
  if (mode == 1) {
    const int sign = SignNumber(lon);
    for (int i = 0; i < 12; ++i)
      if (SignNumber(cusps[i]) == sign) return i + 1;
    return 0;
  }
  for (int i = 0; i < 12; ++i) {
    double from = cusps[i], to = cusps[(i + 1) % 12];
    if (NormalizeDeg(to - from) > 180.0) std::swap(from, to);
    if (NormalizeDeg(lon - from) <= NormalizeDeg(to - from)) return i + 1;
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
  const int b = SignNumber(x);
  const int next = b % 12 + 1;
  const double cusp_b = chart.Lon[point::Cusp(b)];
  const double cusp_next = chart.Lon[point::Cusp(next)];
  if (IsMissing(chart.Lon[point::kCusp1]) || IsMissing(cusp_b) || IsMissing(cusp_next)) return kNoValue;
  // The sign runs from 30 (b - 1) to 30 b; the twelfth ends at 360, not 0.
  return AngleInterpolation(NormalizeDeg(x), 30.0 * b, 30.0 * (b - 1), cusp_next, cusp_b);
}

}  // namespace zora

#include "astro/houses.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/time_scales.h"

namespace zora {
namespace {


// The Regiomontanus-type formula: the ecliptic point on the great circle
// through the equator point at RAMC + a with pole term p.
double r_formula(const HouseFrame& f, double a, double p) {
  const double eps = f.obliquity_deg;
  return atan2_deg(cosd(eps) * cosd(f.ramc_deg + a) - sind(eps) * p, sind(f.ramc_deg + a));
}

// H_j = 30 j + 60: 90 for cusp 1, 360 for cusp 10.
double h_of(int j) { return 30.0 * j + 60.0; }

Cusps all_no_value() {
  Cusps c;
  c.fill(kNoValue);
  return c;
}

Cusps topocentric(const HouseFrame& f) {
  Cusps c;
  const double tan_phi = tand(f.lat_deg);
  for (int j = 1; j <= 6; ++j) {
    const double k = 1.0 - (j - 1) / 3.0;
    c[j - 1] = r_formula(f, h_of(j), k * tan_phi);
    c[j + 5] = c[j - 1] + 180.0;
  }
  return c;
}

// Placidus: the root d >= 0 of cos d + e sin(ramc + f d) by a stepping search
// that starts with 15-degree steps and divides the step by 3 at each sign
// change. At polar latitudes there may be no root; the search gives up past
// one full turn (or after a fixed number of steps) and the cusp has no value.
double placidus_root(double e, double ramc, double fr) {
  auto g = [&](double d) { return cosd(d) + e * sind(ramc + fr * d); };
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

Cusps placidus(const HouseFrame& f) {
  Cusps c = all_no_value();
  const double e = tand(f.obliquity_deg) * tand(f.lat_deg);
  for (int i = 7; i <= 12; ++i) {
    const double fr = (i - 10) / 3.0;
    // Cusp 10 (f = 0) is the Midheaven whatever the root: it needs no search,
    // and stays defined where the semi-arc equation has no solution.
    const double d = fr == 0.0 ? 0.0 : placidus_root(e, f.ramc_deg, fr);
    if (IsMissing(d)) continue;
    const double a = f.ramc_deg + fr * d;
    c[i - 1] = atan2_deg(cosd(a) * cosd(f.obliquity_deg), sind(a));
    c[i - 7] = c[i - 1] + 180.0;
  }
  return c;
}

Cusps regiomontanus(const HouseFrame& f) {
  Cusps c;
  const double tan_phi = tand(f.lat_deg);
  for (int j = 1; j <= 12; ++j) c[j - 1] = r_formula(f, h_of(j), tan_phi * sind(h_of(j)));
  return c;
}

Cusps campanus(const HouseFrame& f) {
  Cusps c;
  const double tan_phi = tand(f.lat_deg);
  for (int j = 1; j <= 12; ++j) {
    const double a = atan2_deg(cosd(h_of(j)), cosd(f.lat_deg) * sind(h_of(j)));
    c[j - 1] = r_formula(f, a, tan_phi * sind(a));
  }
  return c;
}

// Koch: ascendants of the trisected semi-arc of the Midheaven. The
// ascensional difference of the Midheaven has no value where the Midheaven
// is circumpolar; every cusp that needs it then has no value.
Cusps koch(const HouseFrame& f) {
  Cusps c = all_no_value();
  const double tan_phi = tand(f.lat_deg);
  const double v = tan_phi * tand(f.obliquity_deg) * sind(f.ramc_deg);
  const bool ad_defined = std::isfinite(v) && v >= -1.0 && v <= 1.0;
  const double ad = ad_defined ? std::asin(v) * kRadToDeg : 0.0;
  for (int j = 1; j <= 12; ++j) {
    const double h = normalize_deg(h_of(j));
    double g, s;
    if (h < 180.0) {
      g = h / 90.0 - 1.0;
      s = 1.0;
    } else {
      g = h / 90.0 - 3.0;
      s = -1.0;
    }
    if (g != 0.0 && !ad_defined) continue;
    c[j - 1] = r_formula(f, h + g * ad, s * tan_phi);
  }
  return c;
}

Cusps steps_from(double start, double offset_cusp) {
  Cusps c;
  for (int j = 1; j <= 12; ++j) c[j - 1] = start + 30.0 * (j - offset_cusp);
  return c;
}

Cusps normalized(Cusps c) {
  for (double& x : c) x = IsMissing(x) ? kNoValue : normalize_deg(x);
  return c;
}

Cusps porphyry(const HouseFrame& f) {
  Cusps c = regiomontanus(f);
  // Angle interpolation from one angle toward the next quadrant's angle.
  auto toward = [](double from, double to, double fraction) {
    return normalize_deg(from + signed_difference_deg(to, from) * fraction);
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

const char* house_system_name(int system) {
  static constexpr const char* kNames[kHouseSystemCount] = {
      "TOPOCENTR",        "PLACIDUS", "REGIMONT", "CAMPANUS", "KOCH",
      "EQUAL HOUSES ASC", "EQUAL HOUSES MC",      "SOLAR",    "30-EP",
      "1 DAY - 12 EP",    "MORINUS",  "WHOLE HOUSE",          "PORPHYRY"};
  if (system < 0 || system >= kHouseSystemCount) return "";
  return kNames[system];
}

double ascendant_deg(double ramc_deg, double obliquity_deg, double lat_deg) {
  HouseFrame f;
  f.ramc_deg = ramc_deg;
  f.obliquity_deg = obliquity_deg;
  return r_formula(f, 90.0, tand(lat_deg));
}

double midheaven_deg(double ramc_deg, double obliquity_deg) {
  return normalize_deg(atan2_deg(cosd(obliquity_deg) * cosd(ramc_deg), sind(ramc_deg)));
}

double east_point_deg(double ramc_deg, double obliquity_deg) {
  return atan2_deg(-sind(ramc_deg) * cosd(obliquity_deg), cosd(ramc_deg));
}

double ramc_of_midheaven_deg(double midheaven_lon_deg, double obliquity_deg) {
  return normalize_deg(
      atan2_deg(cosd(midheaven_lon_deg), cosd(obliquity_deg) * sind(midheaven_lon_deg)));
}

int polar_house_system(int system, double lat_deg, int polar_mode) {
  const bool quadrant = system < 5 || system > 11;
  if (lat_deg > 66.0 && quadrant) return kHouseSystemDayEastPoints;
  (void)polar_mode;  // both modes use system 9: a server has no operator to ask
  return system;
}

Cusps house_cusps(int system, const HouseFrame& f) {
  switch (system) {
    case 0: return topocentric(f);
    case 1: return placidus(f);
    case 2: return regiomontanus(f);
    case 3: return campanus(f);
    case 4: return koch(f);
    case 5: return steps_from(ascendant_deg(f.ramc_deg, f.obliquity_deg, f.lat_deg), 1);
    case 6: return normalized(steps_from(midheaven_deg(f.ramc_deg, f.obliquity_deg), 10));
    case 7: return steps_from(f.sun_lon_deg, 1);
    case 8: return normalized(steps_from(east_point_deg(f.ramc_deg, f.obliquity_deg), 1));
    case 9: {
      Cusps c;
      for (int j = 0; j < 12; ++j)
        c[j] = normalize_deg(east_point_deg(f.day_ramc_deg[j], f.obliquity_deg));
      return c;
    }
    case 10: {
      Cusps c;
      for (int j = 1; j <= 12; ++j) {
        const double a = f.ramc_deg + h_of(j);
        c[j - 1] = atan2_deg(cosd(a), cosd(f.obliquity_deg) * sind(a));
      }
      return c;
    }
    case 11: {
      const double asc = ascendant_deg(f.ramc_deg, f.obliquity_deg, f.lat_deg);
      return steps_from(30.0 * std::trunc(asc / 30.0), 1);
    }
    case 12: return porphyry(f);
    default: return all_no_value();
  }
}

namespace {

// RAMC of the system 9 frame at the j-th of twelve moments spread over one sidereal day.
double day_ramc(double lon_deg, double t, int j) {
  return 15.0 * local_sidereal_time(lon_deg, t + (1.0 - 1.0 / kTropicalYearDays) * kOneDay * j / 12.0);
}

}  // namespace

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

}  // namespace zora

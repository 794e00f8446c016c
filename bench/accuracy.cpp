// zora_accuracy: compares this program's astronomy with the Swiss Ephemeris
// (Moshier mode, no data files) on a grid of moments and prints the largest
// and RMS differences per quantity.
//
//   zora_accuracy [--section NAME]... [--from YEAR] [--to YEAR] [--step-days N]
//
// Each comparison is one section in kSections below; without --section all
// of them run. A section gets the grid of ephemeris century times and prints
// its own table.
#include <swephexp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "astro/body_positions.h"
#include "astro/chart_compute.h"
#include "astro/houses.h"
#include "astro/lunations.h"
#include "astro/minor_planets.h"
#include "astro/outer_planets_kepler.h"
#include "astro/series.h"

namespace {

// Century time (centuries from JD 2415020.0) to Julian day.
double julian_day(double century_time) { return century_time * 36525.0 + 2415020.0; }

struct Grid {
  std::vector<double> century_times_et;  // ephemeris time
  int from_year = 1900;
  int to_year = 2100;
  double step_days = 5.0;
};

// Largest and RMS of a stream of differences.
struct Stats {
  double max = 0;
  double sum_sq = 0;
  long n = 0;
  double max_at_year = 0;
  void add(double diff, double century_time) {
    const double a = std::fabs(diff);
    if (a > max) {
      max = a;
      max_at_year = 1900.0 + century_time * 100.0;
    }
    sum_sq += diff * diff;
    ++n;
  }
  double rms() const { return n ? std::sqrt(sum_sq / n) : 0.0; }
};

double signed_angle_diff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

// Sun, Moon and Mercury..Pluto: geocentric apparent longitude and latitude of
// the true equinox of date, at the same ephemeris time.
int section_bodies(const Grid& grid) {
  static const char* kNames[] = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                                 "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto"};
  Stats lon[10], lat[10];
  char serr[AS_MAXCH];
  for (double te : grid.century_times_et) {
    zora::SeriesSettings settings;
    const zora::SunPosition sun = zora::SunPositionEt(te, settings);
    zora::BodyPosition ours[10];
    ours[0] = sun.body;
    ours[1] = zora::MoonPositionEt(te, settings).body;
    for (int b = 2; b <= 9; ++b) ours[b] = zora::PlanetPositionEt(b, te, sun.basis, settings);
    for (int b = 0; b <= 9; ++b) {
      double xx[6];
      if (swe_calc(julian_day(te), b, SEFLG_MOSEPH, xx, serr) < 0) {
        std::fprintf(stderr, "swe_calc(%d): %s\n", b, serr);
        return 1;
      }
      lon[b].add(signed_angle_diff(ours[b].lon_deg, xx[0]) * 3600.0, te);
      lat[b].add((ours[b].lat_deg - xx[1]) * 3600.0, te);
    }
  }
  std::printf(
      "Bodies: series vs Swiss Ephemeris (Moshier), apparent geocentric, %d..%d every %g days (%zu "
      "moments)\n",
      grid.from_year, grid.to_year, grid.step_days, grid.century_times_et.size());
  std::printf("%-8s %12s %12s %8s %12s %12s\n", "body", "lon max\"", "lon rms\"", "at", "lat max\"",
              "lat rms\"");
  for (int b = 0; b <= 9; ++b)
    std::printf("%-8s %12.3f %12.3f %8.0f %12.3f %12.3f\n", kNames[b], lon[b].max, lon[b].rms(),
                lon[b].max_at_year, lat[b].max, lat[b].rms());
  return 0;
}

// The same bodies in right ascension (the difference times cos of the
// declination, i.e. on the sky) and declination, true equator and equinox of
// date. (Distances are left to the "series" section: the reduced vector's
// length and the Swiss Ephemeris' apparent distance are defined differently.)
int section_equatorial(const Grid& grid) {
  static const char* kNames[] = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                                 "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto"};
  Stats ra[10], decl[10];
  char serr[AS_MAXCH];
  for (double te : grid.century_times_et) {
    const zora::SunPosition sun = zora::SunPositionEt(te);
    zora::BodyPosition ours[10];
    ours[0] = sun.body;
    ours[1] = zora::MoonPositionEt(te).body;
    for (int b = 2; b <= 9; ++b) ours[b] = zora::PlanetPositionEt(b, te, sun.basis);
    for (int b = 0; b <= 9; ++b) {
      double xx[6];
      if (swe_calc(julian_day(te), b, SEFLG_MOSEPH | SEFLG_EQUATORIAL, xx, serr) < 0) {
        std::fprintf(stderr, "swe_calc(%d): %s\n", b, serr);
        return 1;
      }
      ra[b].add(signed_angle_diff(ours[b].ra_deg, xx[0]) * 3600.0 * std::cos(xx[1] * M_PI / 180.0), te);
      decl[b].add((ours[b].decl_deg - xx[1]) * 3600.0, te);
    }
  }
  std::printf(
      "Bodies: right ascension and declination vs Swiss Ephemeris (Moshier), apparent,\n"
      "true equator of date, %d..%d every %g days (%zu moments)\n",
      grid.from_year, grid.to_year, grid.step_days, grid.century_times_et.size());
  std::printf("%-8s %12s %12s %12s %12s\n", "body", "ra max\"", "ra rms\"", "decl max\"", "decl rms\"");
  for (int b = 0; b <= 9; ++b)
    std::printf("%-8s %12.3f %12.3f %12.3f %12.3f\n", kNames[b], ra[b].max, ra[b].rms(), decl[b].max,
                decl[b].rms());
  return 0;
}

// The book's planet numbers of chart bodies 0..9 (the chart numbers are also
// the Swiss Ephemeris body numbers; the Moon, -1, has no planet number).
const int kBookNumber[10] = {0, -1, 1, 2, 4, 5, 6, 7, 8, 9};

// The series on their own, before any reduction: the heliocentric planets, the
// geocentric Sun and Moon, all geometric, mean ecliptic and equinox of date.
// A large difference here lies in a series; one only in "bodies" lies in the
// reduction.
int section_series(const Grid& grid) {
  static const char* kNames[] = {"SUN200", "MOON",   "MER200", "VEN200", "MAR200",
                                 "JUP200", "SAT200", "URA200", "NEP200", "PLU200"};
  Stats lon[10], lat[10], rad[10];
  char serr[AS_MAXCH];
  for (double te : grid.century_times_et) {
    const double t = te - 1.0;
    for (int b = 0; b <= 9; ++b) {
      const zora::series::Spherical s = b == 0   ? zora::series::Sun200(t)
                                        : b == 1 ? zora::series::MoonSeries(t)
                                                 : zora::series::PlanetSeries(kBookNumber[b], t);
      const int flags = SEFLG_MOSEPH | SEFLG_TRUEPOS | SEFLG_NONUT | (b >= 2 ? SEFLG_HELCTR : 0);
      double xx[6];
      if (swe_calc(julian_day(te), b, flags, xx, serr) < 0) {
        std::fprintf(stderr, "swe_calc(%d): %s\n", b, serr);
        return 1;
      }
      // The lunar series gives Earth radii.
      const double dist = b == 1 ? s.dist * 4.26346e-5 : s.dist;
      lon[b].add(signed_angle_diff(s.lon_deg, xx[0]) * 3600.0, te);
      lat[b].add((s.lat_deg - xx[1]) * 3600.0, te);
      rad[b].add((dist - xx[2]) / xx[2] * 1e6, te);
    }
  }
  std::printf(
      "Series alone vs Swiss Ephemeris (Moshier), geometric, mean equinox of date, heliocentric planets,\n"
      "%d..%d every %g days (%zu moments)\n",
      grid.from_year, grid.to_year, grid.step_days, grid.century_times_et.size());
  std::printf("%-8s %12s %12s %8s %12s %12s %12s\n", "routine", "lon max\"", "lon rms\"", "at", "lat max\"",
              "lat rms\"", "dist max ppm");
  for (int b = 0; b <= 9; ++b)
    std::printf("%-8s %12.3f %12.3f %8.0f %12.3f %12.3f %12.2f\n", kNames[b], lon[b].max, lon[b].rms(),
                lon[b].max_at_year, lat[b].max, lat[b].rms(), rad[b].max);
  return 0;
}

// The Keplerian longitudes of Uranus and Neptune (which replace the series'
// before 1600) next to the series' own, both geometric geocentric longitudes of
// the mean equinox of date. Run it over the years where the chart uses it, e.g.
// --from 1000 --to 1600.
int section_kepler(const Grid& grid) {
  static const char* kNames[] = {"Uranus", "Neptune"};
  Stats kepler[2], series[2];
  char serr[AS_MAXCH];
  for (double te : grid.century_times_et) {
    const double t = te - 1.0;
    zora::SeriesSettings geometric;
    geometric.apparent_positions = false;
    const zora::SunPosition sun = zora::SunPositionEt(te, geometric);
    const zora::series::Spherical sun_series = zora::series::Sun200(t);
    for (int k = 0; k < 2; ++k) {
      const int b = 7 + k;
      double xx[6];
      if (swe_calc(julian_day(te), b, SEFLG_MOSEPH | SEFLG_TRUEPOS | SEFLG_NONUT, xx, serr) < 0) {
        std::fprintf(stderr, "swe_calc(%d): %s\n", b, serr);
        return 1;
      }
      const zora::OuterKeplerResult kep = zora::OuterPlanetKepler(b, te, sun.basis.lon_deg,
                                                                  sun.basis.series_radius_au);
      kepler[k].add(signed_angle_diff(kep.geo_lon_deg, xx[0]) * 3600.0, te);
      const zora::series::GeocentricVectors g = zora::series::Geocen(
          t, zora::series::PlanetSeries(kBookNumber[b], t), sun_series, kBookNumber[b],
          zora::series::Reduction::kGeometric);
      series[k].add(signed_angle_diff(zora::series::Polar(g.geo).lon_deg, xx[0]) * 3600.0, te);
    }
  }
  std::printf(
      "Uranus and Neptune, Keplerian path and series vs Swiss Ephemeris (Moshier), geometric\n"
      "geocentric longitude of date, %d..%d every %g days (%zu moments)\n",
      grid.from_year, grid.to_year, grid.step_days, grid.century_times_et.size());
  std::printf("%-8s %12s %12s %8s %12s %12s %8s\n", "body", "kepler max\"", "kepler rms\"", "at",
              "series max\"", "series rms\"", "at");
  for (int k = 0; k < 2; ++k)
    std::printf("%-8s %12.1f %12.1f %8.0f %12.1f %12.1f %8.0f\n", kNames[k], kepler[k].max, kepler[k].rms(),
                kepler[k].max_at_year, series[k].max, series[k].rms(), series[k].max_at_year);
  return 0;
}

// House cusps of systems 0..4, 10 and 12 and the Ascendant and Midheaven
// against swe_houses at a grid of places, every 97th day of the range (the
// Swiss values use the true obliquity and apparent sidereal time).
int section_houses(const Grid& grid) {
  struct System {
    int ours;
    int swiss;
    const char* name;
  };
  const System systems[] = {{0, 'T', "TOPOCENTR"}, {1, 'P', "PLACIDUS"}, {2, 'R', "REGIMONT"},
                            {3, 'C', "CAMPANUS"},  {4, 'K', "KOCH"},     {10, 'M', "MORINUS"},
                            {12, 'O', "PORPHYRY"}};
  const double lats[] = {-60, -45, -30, -15, 0, 15, 30, 45, 60};
  const double lons[] = {-120, -3.7, 13.4, 77.2, 151.2};
  Stats cusp[7], asc, mc;
  long undefined = 0, moments = 0;
  for (std::size_t k = 0; k < grid.century_times_et.size(); k += 97 / std::max(1.0, grid.step_days) + 1) {
    const double t = grid.century_times_et[k];  // taken as universal time here
    ++moments;
    for (double lat : lats) {
      for (double lon : lons) {
        for (int s = 0; s < 7; ++s) {
          double cusps[13], ascmc[10];
          swe_houses(julian_day(t), lat, lon, systems[s].swiss, cusps, ascmc);
          zora::ChartSettings settings;
          settings.HouseSystem = systems[s].ours;
          const zora::Cusps ours = zora::Houses(lat, lon, t, 0.0, settings);
          for (int i = 0; i < 12; ++i) {
            if (ours[i] == 1e10) {
              ++undefined;
              continue;
            }
            cusp[s].add(signed_angle_diff(ours[i], cusps[i + 1]) * 3600.0, t);
          }
          if (s == 2) {
            asc.add(signed_angle_diff(ours[0], ascmc[0]) * 3600.0, t);
            mc.add(signed_angle_diff(ours[9], ascmc[1]) * 3600.0, t);
          }
        }
      }
    }
  }
  std::printf("Houses: cusps vs swe_houses, latitudes -60..60, 5 longitudes, %ld moments %d..%d\n", moments,
              grid.from_year, grid.to_year);
  std::printf("%-12s %12s %12s %8s\n", "system", "max\"", "rms\"", "at");
  for (int s = 0; s < 7; ++s)
    std::printf("%-12s %12.2f %12.2f %8.0f\n", systems[s].name, cusp[s].max, cusp[s].rms(),
                cusp[s].max_at_year);
  std::printf("%-12s %12.2f %12.2f %8.0f\n", "Ascendant", asc.max, asc.rms(), asc.max_at_year);
  std::printf("%-12s %12.2f %12.2f %8.0f\n", "Midheaven", mc.max, mc.rms(), mc.max_at_year);
  std::printf("cusps without a value: %ld\n", undefined);
  return 0;
}

// Largest obscuration (percent) of a Swiss eclipse on the search's grid of
// places (longitudes 0..180 east, all latitudes; coarser than the search's),
// over two hours either side of the greatest eclipse.
double swiss_grid_obscuration(double jd_max) {
  double best = 0;
  char serr[AS_MAXCH];
  for (int i = 0; i <= 20; ++i) {
    for (int j = 0; j <= 20; ++j) {
      double geopos[3] = {180.0 * i / 20, -90.0 + 180.0 * j / 20, 0};
      for (int m = -6; m <= 6; ++m) {
        double attr[20];
        if (swe_sol_eclipse_how(jd_max + m * 20.0 / 1440, SEFLG_MOSEPH, geopos, attr, serr) > 0)
          best = std::max(best, attr[2] * 100);
      }
    }
  }
  return best;
}

// The eclipses the search finds (default settings: anywhere on the grid, at
// least 50 %) against the Swiss global solar eclipse search.
int section_eclipses(const Grid& grid) {
  const double start = (grid.from_year - 1900) / 100.0, end = (grid.to_year - 1900) / 100.0;
  std::vector<double> ours;
  for (double t = start;;) {
    const zora::EclipsePoints e = zora::EclipseSearch(0, 0, t);
    if (e.next_time == 1e10 || e.next_time > end) break;
    ours.push_back(e.next_time);
    t = e.next_time + 2.0 / 36525.0;
  }
  struct SwissEclipse {
    double jd_max;
    int type;
    double grid_obscuration;
    bool found = false;
  };
  std::vector<SwissEclipse> swiss;
  char serr[AS_MAXCH];
  for (double jd = julian_day(start);;) {
    double tret[10];
    const int type = swe_sol_eclipse_when_glob(jd, SEFLG_MOSEPH, 0, tret, 0, serr);
    if (type <= 0 || tret[0] > julian_day(end)) break;
    swiss.push_back({tret[0], type, swiss_grid_obscuration(tret[0])});
    jd = tret[0] + 10;
  }
  Stats dt;
  long unmatched = 0;
  for (double t : ours) {
    SwissEclipse* best = nullptr;
    for (SwissEclipse& s : swiss)
      if (!best || std::fabs(s.jd_max - julian_day(t)) < std::fabs(best->jd_max - julian_day(t))) best = &s;
    if (!best || std::fabs(best->jd_max - julian_day(t)) > 1.0) {
      ++unmatched;
      std::printf("  found, no Swiss eclipse within a day: JD %.3f\n", julian_day(t));
      continue;
    }
    best->found = true;
    dt.add((julian_day(t) - best->jd_max) * 1440.0, t);
  }
  long missed_clear = 0, found_faint = 0;
  for (const SwissEclipse& s : swiss) {
    if (!s.found && s.grid_obscuration >= 60) {
      ++missed_clear;
      std::printf("  missed: JD %.3f, %.0f %% on the grid (type flags %d)\n", s.jd_max, s.grid_obscuration,
                  s.type);
    }
    if (s.found && s.grid_obscuration < 40) ++found_faint;
  }
  std::printf("Eclipses %d..%d: Swiss %zu solar eclipses, search found %zu (%ld without a Swiss match)\n",
              grid.from_year, grid.to_year, swiss.size(), ours.size(), unmatched);
  std::printf("found moment (new moon) - Swiss greatest eclipse: max %.1f min, rms %.1f min\n", dt.max,
              dt.rms());
  std::printf("Swiss eclipses with >= 60 %% on the grid not found: %ld; found with < 40 %%: %ld\n",
              missed_clear, found_faint);
  return 0;
}

// The minor-planet layer (built-in osculating elements) against the Swiss
// Ephemeris asteroid file: apparent geocentric longitude of date.
int section_minor(const Grid& grid) {
  static const char* kNames[] = {"Chiron", "Ceres", "Juno", "Pallas", "Vesta"};
  static const int kSwissBody[] = {15, 17, 19, 18, 20};
  swe_set_ephe_path("/usr/share/libswe/ephe");
  Stats lon[5], lat[5];
  char serr[AS_MAXCH];
  for (double t : grid.century_times_et) {  // taken as universal time
    const double jd = julian_day(t);
    for (int k = 0; k < 5; ++k) {
      double xx[6];
      if (swe_calc(jd + swe_deltat(jd), kSwissBody[k], SEFLG_SWIEPH, xx, serr) < 0) {
        std::fprintf(stderr, "swe_calc(%d): %s\n", kSwissBody[k], serr);
        return 1;
      }
      const zora::MinorPlanetPosition p = zora::MinorPlanetPositionUt(10 + k, t);
      lon[k].add(signed_angle_diff(p.lon, xx[0]), t);
      lat[k].add(p.lat - xx[1], t);
    }
  }
  swe_set_ephe_path(nullptr);
  std::printf("Minor planets: elements layer vs Swiss Ephemeris (seas_18), %d..%d every %g days, degrees\n",
              grid.from_year, grid.to_year, grid.step_days);
  std::printf("%-8s %12s %12s %8s %12s\n", "body", "lon max", "lon rms", "at", "lat max");
  for (int k = 0; k < 5; ++k)
    std::printf("%-8s %12.4f %12.4f %8.0f %12.4f\n", kNames[k], lon[k].max, lon[k].rms(), lon[k].max_at_year,
                lat[k].max);
  return 0;
}

struct Section {
  const char* name;
  int (*run)(const Grid&);
  const char* summary;
};

const Section kSections[] = {
    {"bodies", section_bodies, "Sun, Moon, Mercury..Pluto longitude and latitude"},
    {"equatorial", section_equatorial, "the same bodies in right ascension and declination"},
    {"series", section_series, "each series alone, before the reduction (planets heliocentric)"},
    {"kepler", section_kepler, "Uranus and Neptune: Keplerian path and series, geometric"},
    {"houses", section_houses, "house cusps, Ascendant and Midheaven against swe_houses"},
    {"eclipses", section_eclipses, "eclipse search against the Swiss global eclipse search"},
    {"minor", section_minor, "minor-planet layer against the Swiss asteroid file"},
};

void usage() {
  std::fprintf(stderr,
               "usage: zora_accuracy [--section NAME]... [--from YEAR] [--to YEAR] [--step-days N]\n"
               "sections:\n");
  for (const Section& s : kSections) std::fprintf(stderr, "  %-11s %s\n", s.name, s.summary);
}

}  // namespace

int main(int argc, char** argv) {
  Grid grid;
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--section") && has_value) {
      wanted.push_back(argv[++i]);
    } else if (!std::strcmp(argv[i], "--from") && has_value) {
      grid.from_year = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--to") && has_value) {
      grid.to_year = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--step-days") && has_value) {
      grid.step_days = std::atof(argv[++i]);
    } else {
      usage();
      return 2;
    }
  }
  if (!(grid.step_days > 0) || grid.to_year < grid.from_year) {
    usage();
    return 2;
  }
  const double start = (grid.from_year - 1900) / 100.0;
  const double end = (grid.to_year - 1900) / 100.0;
  const double step = grid.step_days / 36525.0;
  for (double te = start; te <= end + 1e-12; te += step) grid.century_times_et.push_back(te);

  int rc = 0;
  bool ran = false;
  for (const Section& s : kSections) {
    bool on = wanted.empty();
    for (const std::string& w : wanted) on = on || w == s.name;
    if (!on) continue;
    ran = true;
    rc |= s.run(grid);
    std::printf("\n");
  }
  swe_close();
  if (!ran) {
    usage();
    return 2;
  }
  return rc;
}

// Reproduces every reference vector of the analytical series (series,
// geocentric reduction, equatorial rotations) to 1e-9 degrees and 1e-9
// relative in distance.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "astro/series.h"
#include "base/csv_row.h"

namespace zora::series {
namespace {

constexpr double kAngleTol = 1e-9;
constexpr double kRelTol = 1e-9;

struct Vector {
  std::string kind, routine, body;
  double t = 0;
  int mode = -1;
  std::map<std::string, double> v;  // the filled numeric columns
  int line = 0;
};

std::vector<Vector> load_vectors() {
  std::ifstream in(std::string(ZORA_SOURCE_DIR) + "/tests/astro/data/series_vectors.csv");
  std::vector<Vector> out;
  std::vector<std::string> names;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    SplitCsvRow(line, f);
    if (names.empty()) {
      names = f;
      continue;
    }
    Vector r;
    r.line = n;
    r.kind = f[0];
    r.routine = f[1];
    r.body = f[2];
    r.t = std::stod(f[3]);
    if (!f[4].empty()) r.mode = std::stoi(f[4]);
    for (size_t i = 5; i < f.size() && i < names.size(); ++i)
      if (!f[i].empty()) r.v[names[i]] = std::stod(f[i]);
    out.push_back(r);
  }
  return out;
}

int PlanetNumber(const std::string& body) {
  static const std::map<std::string, int> k = {{"SUN", 0},    {"MERCURY", 1}, {"VENUS", 2},
                                               {"MARS", 4},   {"JUPITER", 5}, {"SATURN", 6},
                                               {"URANUS", 7}, {"NEPTUNE", 8}, {"PLUTO", 9}};
  return k.at(body);
}

Spherical run_series(const std::string& routine, double t) {
  if (routine == "SUN200") return Sun200(t);
  if (routine == "MOON") return MoonSeries(t);
  static const std::map<std::string, int> k = {{"MER200", 1}, {"VEN200", 2}, {"MAR200", 4}, {"JUP200", 5},
                                               {"SAT200", 6}, {"URA200", 7}, {"NEP200", 8}, {"PLU200", 9}};
  return PlanetSeries(k.at(routine), t);
}

double angle_diff(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

void expect_angle(const Vector& r, const char* col, double got) {
  ASSERT_TRUE(r.v.count(col)) << "line " << r.line << " " << col;
  EXPECT_LE(angle_diff(got, r.v.at(col)), kAngleTol)
      << "line " << r.line << " " << r.routine << " " << r.body << " t=" << r.t << " " << col << ": got "
      << got << " want " << r.v.at(col);
}

void expect_rel(const Vector& r, const char* col, double got) {
  ASSERT_TRUE(r.v.count(col)) << "line " << r.line << " " << col;
  const double want = r.v.at(col);
  EXPECT_LE(std::fabs(got - want), kRelTol * std::fabs(want))
      << "line " << r.line << " " << r.routine << " " << r.body << " t=" << r.t << " " << col << ": got "
      << got << " want " << want;
}

TEST(SeriesVectors, FileHasEveryKind) {
  const auto rows = load_vectors();
  std::map<std::string, int> kinds;
  for (const auto& r : rows) ++kinds[r.kind];
  EXPECT_EQ(kinds["series"], 100);
  EXPECT_EQ(kinds["geocen"], 72);
  EXPECT_EQ(kinds["equ"], 12);
}

TEST(SeriesVectors, SeriesRoutines) {
  for (const Vector& r : load_vectors()) {
    if (r.kind != "series") continue;
    const Spherical s = run_series(r.routine, r.t);
    expect_angle(r, "lon_deg", s.lon_deg);
    expect_angle(r, "lat_deg", s.lat_deg);
    expect_rel(r, "dist", s.dist);
  }
}

TEST(SeriesVectors, GeocentricReduction) {
  for (const Vector& r : load_vectors()) {
    if (r.kind != "geocen") continue;
    const int planet = PlanetNumber(r.body);
    const Spherical sun = Sun200(r.t);
    const Spherical body = planet == 0 ? Spherical{} : PlanetSeries(planet, r.t);
    const GeocentricVectors g = Geocen(r.t, body, sun, planet,
                                       r.mode == 2 ? Reduction::kApparent : Reduction::kGeometric);
    const Spherical p = Polar(g.geo);
    expect_angle(r, "lon_deg", p.lon_deg);
    expect_angle(r, "lat_deg", p.lat_deg);
    expect_rel(r, "dist", p.dist);
    expect_rel(r, "delta0_au", g.delta0_au);
  }
}

TEST(SeriesVectors, EquatorialRotations) {
  for (const Vector& r : load_vectors()) {
    if (r.kind != "equ") continue;
    Vec3 v;
    if (r.body == "SUN") {
      const Spherical s = Sun200(r.t);
      v = Cart(s.dist, s.lat_deg, s.lon_deg);
    } else if (r.body == "MOON") {
      const Spherical s = MoonSeries(r.t);
      v = Cart(s.dist, s.lat_deg, s.lon_deg);
    } else if (r.body == "MARS") {
      v = Geocen(r.t, Mar200(r.t), Sun200(r.t), 4, Reduction::kApparent).geo;
    } else {
      v = Cart(1.0, -5.5, 123.456);
    }
    const Vec3 mean = EclEqu(r.t, v);
    const Spherical pm = Polar(mean);
    expect_angle(r, "ra_mean_deg", pm.lon_deg);
    expect_angle(r, "dec_mean_deg", pm.lat_deg);
    const Spherical pt = Polar(NutEqu(r.t, mean));
    expect_angle(r, "ra_true_deg", pt.lon_deg);
    expect_angle(r, "dec_true_deg", pt.lat_deg);
    expect_rel(r, "dist", pt.dist);
  }
}

// Angle between two vectors in arc seconds.
double arcsec_between(const Vec3& a, const Vec3& b) {
  const Vec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
  return std::atan2(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), dot) * 206264.806;
}

// The astrometric mode (no reference vector has it) moves the planet back
// along its heliocentric motion by the light time: it must match the series
// itself evaluated that much earlier, seen from the Earth of now. The light
// time of the Sun itself is not applied in this mode.
TEST(SeriesGeocentric, AstrometricModeIsThePlanetOneLightTimeEarlier) {
  for (int planet : {1, 2, 4, 5, 6, 7, 8, 9}) {
    for (double t : {-0.7, 0.0, 0.33, 0.9}) {
      const Spherical sun = Sun200(t);
      const GeocentricVectors now = Geocen(t, PlanetSeries(planet, t), sun, planet, Reduction::kGeometric);
      const GeocentricVectors astrometric = Geocen(t, PlanetSeries(planet, t), sun, planet,
                                                   Reduction::kAstrometric);
      const double light_time_centuries = 0.00578 * now.delta0_au / 36525.0;
      const double then = t - light_time_centuries;
      const Vec3 planet_then =
          Geocen(then, PlanetSeries(planet, then), Sun200(then), planet, Reduction::kGeometric).helio_planet;
      const Vec3 expected{planet_then.x + now.geo_sun.x, planet_then.y + now.geo_sun.y,
                          planet_then.z + now.geo_sun.z};
      // The shift itself is 2..26"; the rate formulas are good to a few per cent of it.
      EXPECT_LT(arcsec_between(astrometric.geo, expected), 0.5) << planet << " t=" << t;
      EXPECT_GT(arcsec_between(astrometric.geo, now.geo), 1.0) << planet << " t=" << t;
      EXPECT_EQ(astrometric.delta0_au, now.delta0_au);
    }
  }
  const Spherical sun = Sun200(0.2);
  const GeocentricVectors sun_geo = Geocen(0.2, {}, sun, 0, Reduction::kGeometric);
  const GeocentricVectors sun_astrometric = Geocen(0.2, {}, sun, 0, Reduction::kAstrometric);
  EXPECT_EQ(sun_astrometric.geo.x, sun_geo.geo.x);
  EXPECT_EQ(sun_astrometric.geo.y, sun_geo.geo.y);
  EXPECT_EQ(sun_astrometric.geo.z, sun_geo.geo.z);
}

TEST(SeriesHelpers, Atn2QuadrantsAndPolarRange) {
  struct Case {
    double y, x, want;
  };
  const Case cases[] = {{0, 0, 0},    {1, 1, 45},   {1, -1, 135}, {-1, -1, -135},
                        {-1, 1, -45}, {0, -1, 180}, {2, 0, 90},   {-2, 0, -90}};
  for (const Case& c : cases) EXPECT_NEAR(Atn2(c.y, c.x), c.want, 1e-12) << c.y << "," << c.x;
  const Spherical p = Polar({0.5, -0.5, 0});
  EXPECT_NEAR(p.lon_deg, 315.0, 1e-12);
  const Vec3 back = Cart(p.dist, p.lat_deg, p.lon_deg);
  EXPECT_NEAR(back.x, 0.5, 1e-15);
  EXPECT_NEAR(back.y, -0.5, 1e-15);
}

}  // namespace
}  // namespace zora::series

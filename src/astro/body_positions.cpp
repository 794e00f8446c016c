#include "astro/body_positions.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/chart_record.h"
#include "astro/coordinates.h"
#include "astro/outer_planets_kepler.h"
#include "astro/series.h"

namespace zora {
namespace {

// One Earth radius in AU, for the Moon's distance.
constexpr double kEarthRadiusAu = 4.26346e-5;

series::Reduction ReductionOf(const SeriesSettings& s) {
  return s.apparent_positions ? series::Reduction::kApparent : series::Reduction::kGeometric;
}

// The book's planet number of a chart body index 2..9, or -1.
int PlanetNumber(int body_index) {
  static constexpr int kNumbers[] = {-1, -1, 1, 2, 4, 5, 6, 7, 8, 9};
  return body_index >= point::kSun && body_index <= point::kPluto ? kNumbers[body_index] : -1;
}

// Geocentric ecliptic vector (mean equinox of date) to right ascension,
// declination and distance on the true equator of date, then back to the
// ecliptic with the obliquity of the chart.
void EquatorialFromVector(double century_time_et, const series::Vec3& ecliptic, BodyPosition& out,
                          double dist_scale) {
  const double t = century_time_et - 1.0;
  const series::Spherical eq = series::Polar(series::NutEqu(t, series::EclEqu(t, ecliptic)));
  out.ra_deg = eq.lon_deg;
  out.decl_deg = eq.lat_deg;
  out.dist_au = eq.dist * dist_scale;
  const EclipticCoords ecl = EquatorialToEcliptic(out.decl_deg, out.ra_deg, century_time_et);
  out.lon_deg = ecl.lon_deg;
  out.lat_deg = ecl.lat_deg;
}

}  // namespace

SunPosition SunPositionEt(double century_time_et, const SeriesSettings& settings) {
  const double t = century_time_et - 1.0;
  const series::Spherical sun = series::Sun200(t);
  SunPosition out;
  out.body.helio_lon_deg = sun.lon_deg;
  out.body.helio_lat_deg = -sun.lat_deg;
  out.body.radius_au = sun.dist;
  const series::GeocentricVectors g = series::Geocen(t, {}, sun, 0, ReductionOf(settings));
  EquatorialFromVector(century_time_et, g.geo, out.body, 1.0);
  out.body.dist_au = kNoValue;  // the chart takes the Earth-Sun distance
  out.basis = {century_time_et, sun.lon_deg, sun.lat_deg, sun.dist, out.body.lon_deg};
  return out;
}

MoonPosition MoonPositionEt(double century_time_et, const SeriesSettings& settings) {
  const double te = century_time_et;
  MoonPosition out;
  const double d = 350.737486 + 445267.1142 * te - 0.001436 * te * te + 0.0000019 * te * te * te;
  const double f = 11.250889 + 483202.0251 * te - 0.003211 * te * te - 0.0000003 * te * te * te;
  out.elongation_deg = NormalizeDeg(d);
  out.arg_latitude_deg = NormalizeDeg(f);
  double node = 259.183275 - 1934.142 * te + 0.002078 * te * te + 0.0000022 * te * te * te;
  if (!settings.mean_node) node -= 1.6 * Sind(2.0 * d - 2.0 * f);
  out.node_lon_deg = NormalizeDeg(node);
  out.apogee_lon_deg = NormalizeDeg(334.329555 + 4069.03503 * te + 180.0);

  const series::Spherical moon = series::MoonSeries(te - 1.0);
  const series::Vec3 v = series::Cart(moon.dist, moon.lat_deg, moon.lon_deg);
  EquatorialFromVector(te, v, out.body, kEarthRadiusAu);
  return out;
}

BodyPosition PlanetPositionEt(int body_index, double century_time_et, const SunBasis& sun,
                              const SeriesSettings& settings) {
  const int number = PlanetNumber(body_index);
  if (number < 0) return {};
  SunBasis basis = sun;
  if (basis.century_time_et != century_time_et) basis = SunPositionEt(century_time_et, settings).basis;

  const double t = century_time_et - 1.0;
  const series::Spherical helio = series::PlanetSeries(number, t);
  const series::Spherical sun_series{basis.series_lon_deg, basis.series_lat_deg, basis.series_radius_au};
  const series::GeocentricVectors g = series::Geocen(t, helio, sun_series, number, ReductionOf(settings));

  BodyPosition out;
  const series::Spherical hp = series::Polar(g.helio_planet);
  out.helio_lon_deg = hp.lon_deg;
  out.helio_lat_deg = hp.lat_deg;
  out.radius_au = hp.dist;
  EquatorialFromVector(century_time_et, g.geo, out, 1.0);

  // The outer planets' series do not reach back before 1600.
  if ((body_index == point::kUranus || body_index == point::kNeptune) &&
      century_time_et < kOuterKeplerBeforeEt) {
    out.lon_deg =
        OuterPlanetKepler(body_index, century_time_et, basis.lon_deg, basis.series_radius_au).geo_lon_deg;
  }
  return out;
}

SunPosition SunPositionUt(double century_time_ut, const SeriesSettings& settings) {
  return SunPositionEt(EphemerisTime(century_time_ut, settings.delta_t_setting), settings);
}

MoonPosition MoonPositionUt(double century_time_ut, const SeriesSettings& settings) {
  return MoonPositionEt(EphemerisTime(century_time_ut, settings.delta_t_setting), settings);
}

BodyPosition PlanetPosition(int body_index, double century_time_ut, const SunBasis& sun,
                            const SeriesSettings& settings) {
  return PlanetPositionEt(body_index, EphemerisTime(century_time_ut, settings.delta_t_setting), sun,
                          settings);
}

}  // namespace zora

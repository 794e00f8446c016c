#include "astro/outer_planets_kepler.h"

#include <algorithm>
#include <cmath>

#include "astro/angles.h"
#include "astro/chart_record.h"

namespace zora {
namespace {

double Poly(const double (&c)[4], double t) { return c[0] + t * (c[1] + t * (c[2] + t * c[3])); }

struct Elements {
  double mean_lon[4], ecc[4], incl[4], node[4], mean_anom[4];
  double axis;
};

// Mean elements, centuries of ephemeris time from 1900.
constexpr Elements kUranus = {{244.19747, 429.863546, 0.000316, -0.0000006},
                              {0.0463444, -0.00002658, 0.000000077, 0},
                              {0.772464, 0.0006253, 0.0000395, 0},
                              {73.477111, 0.4986678, 0.0013117, 0},
                              {72.64878, 428.37911, 0.000079, 0},
                              19.21814};
constexpr Elements kNeptune = {{84.457994, 219.885914, 0.0003205, -0.0000006},
                               {0.00899704, 0.00000633, -0.000000002, 0},
                               {1.779242, -0.0095436, -0.0000091, 0},
                               {130.681389, 1.098935, 0.00024987, -0.000004718},
                               {37.73063, 218.46134, -0.00007, 0},
                               30.10957};

// Perturbations: of the mean longitude (a), the perihelion term (b), the
// eccentricity, the semi-major axis (AU), the heliocentric longitude and
// latitude (degrees) and the radius vector (AU).
struct Perturbations {
  double a = 0, b = 0, de = 0, da = 0, dl = 0, db = 0, dr = 0;
};

Perturbations UranusPerturbations(double t) {
  const double nu = t / 5.0 + 0.1;
  const double p = 237.47555 + 3034.9061 * t;
  const double q = 265.91650 + 1222.1139 * t;
  const double s = 243.51721 + 428.4677 * t;
  const double w = 2.0 * p - 6.0 * q + 3.0 * s;
  const double g = 83.76922 + 218.4901 * t;
  const double h = 2.0 * g - s;
  const double zeta = s - p, eta = s - q, theta = g - s;
  Perturbations r;
  r.a = (0.864319 - 0.001583 * nu) * Sind(h) + (0.082222 - 0.006833 * nu) * Cosd(h) + 0.036017 * Sind(2 * h) -
        0.003019 * Cosd(2 * h) + 0.008122 * Sind(w);
  r.b = 0.120303 * Sind(h) + (0.019472 - 0.000947 * nu) * Cosd(h) + 0.006197 * Sind(2 * h);
  r.de = ((-3349 + 163 * nu) * Sind(h) + 20981 * Cosd(h) + 1311 * Cosd(2 * h)) * 1e-7;
  r.da = -0.003825 * Cosd(h);
  r.dl = (0.010122 - 0.000988 * nu) * Sind(s + eta) +
         (-0.038581 + 0.002031 * nu - 0.001910 * nu * nu) * Cosd(s + eta) +
         (0.034964 - 0.001038 * nu + 0.000868 * nu * nu) * Cosd(2 * s + eta) +
         0.005594 * Sind(s + 3 * theta) - 0.014808 * Sind(zeta) - 0.005794 * Sind(eta) +
         0.002347 * Cosd(eta) + 0.009872 * Sind(theta) + 0.008803 * Sind(2 * theta) -
         0.004308 * Sind(3 * theta);
  r.db = (0.000458 * Sind(eta) - 0.000642 * Cosd(eta) - 0.000517 * Cosd(4 * theta)) * Sind(s) -
         (0.000347 * Sind(eta) + 0.000853 * Cosd(eta) + 0.000517 * Sind(4 * eta)) * Cosd(s) +
         0.000403 * (Cosd(2 * theta) * Sind(2 * s) + Sind(2 * theta) * Cosd(2 * s));
  r.dr = (-25948 + 4985 * Cosd(zeta) - 1230 * Cosd(s) + 3354 * Cosd(eta) + 904 * Cosd(2 * theta) +
          894 * (Cosd(theta) - Cosd(3 * theta)) +
          (5795 * Cosd(s) - 1165 * Sind(s) + 1388 * Cosd(2 * s)) * Sind(eta) +
          (1351 * Cosd(s) + 5702 * Sind(s) + 1388 * Sind(2 * s)) * Cosd(eta)) *
         1e-6;
  return r;
}

Perturbations NeptunePerturbations(double t) {
  const double nu = t / 5.0 + 0.1;
  const double p = 237.47555 + 3034.9061 * t;
  const double q = 265.91650 + 1222.1139 * t;
  const double s = 243.51721 + 428.4677 * t;
  const double g = 83.76922 + 218.4901 * t;
  const double h = 2.0 * g - s;
  const double zeta = g - p, eta = g - q, theta = g - s;
  Perturbations r;
  r.a = (-0.589833 + 0.001089 * nu) * Sind(h) + (-0.056094 + 0.004658 * nu) * Cosd(h) -
        0.024286 * Sind(2 * h);
  r.b = 0.024039 * Sind(h) - 0.025303 * Cosd(h) + 0.006206 * Sind(2 * h) - 0.005992 * Cosd(2 * h);
  r.de = (4389 * Sind(h) + 4262 * Cosd(h) + 1129 * Sind(2 * h) + 1089 * Cosd(2 * h)) * 1e-7;
  r.da = (-817 * Sind(h) + 8189 * Cosd(h) + 781 * Cosd(2 * h)) * 1e-6;
  r.dl = -0.009556 * Sind(zeta) - 0.005178 * Sind(eta) + 0.002572 * Sind(2 * theta) -
         0.002972 * Cosd(2 * theta) * Sind(g) - 0.002833 * Sind(2 * theta) * Cosd(g);
  r.db = 0.000336 * Cosd(2 * theta) * Sind(g) + 0.000364 * Sind(2 * theta) * Cosd(g);
  r.dr = (-40596 + 4992 * Cosd(zeta) + 2744 * Cosd(eta) + 2044 * Cosd(theta) + 1051 * Cosd(2 * theta)) * 1e-6;
  return r;
}

}  // namespace

OuterKeplerResult OuterPlanetKepler(int body_index, double century_time_et, double sun_lon_deg,
                                    double sun_radius_au) {
  if (body_index != point::kUranus && body_index != point::kNeptune) return {};
  const double t = century_time_et;
  const Elements& el = body_index == point::kUranus ? kUranus : kNeptune;
  const Perturbations pert = body_index == point::kUranus ? UranusPerturbations(t) : NeptunePerturbations(t);

  const double e0 = Poly(el.ecc, t);
  const double mean_lon = Poly(el.mean_lon, t) + pert.a;
  const double mean_anom = Poly(el.mean_anom, t) + pert.a - pert.b / e0;
  const double e = e0 + pert.de;
  const double axis = el.axis + pert.da;
  const double incl = Poly(el.incl, t);
  const double node = Poly(el.node, t);

  // Kepler's equation in degrees; the eccentricities are small, so a few
  // steps reach 1e-5 degrees. The step count is bounded all the same.
  const double m = NormalizeDeg(mean_anom);
  double ecc_anom = m;
  for (int i = 0; i < 50; ++i) {
    const double next = m + e * kRadToDeg * Sind(ecc_anom);
    const bool done = std::fabs(next - ecc_anom) <= 1e-5;
    ecc_anom = next;
    if (done) break;
  }
  const double half = ecc_anom * kDegToRad / 2.0;
  const double v =
      2.0 * std::atan2(std::sqrt(1.0 + e) * std::sin(half), std::sqrt(1.0 - e) * std::cos(half)) * kRadToDeg;
  const double r = axis * (1.0 - e * Cosd(ecc_anom)) + pert.dr;
  const double u = mean_lon + v - mean_anom - node;

  OuterKeplerResult out;
  out.helio_lon_deg = NormalizeDeg(Atan2Deg(Cosd(u), Sind(u) * Cosd(incl)) + node + pert.dl);
  out.helio_lat_deg = std::asin(std::clamp(Sind(u) * Sind(incl), -1.0, 1.0)) * kRadToDeg + pert.db;
  out.radius_au = r;
  const double rc = r * Cosd(out.helio_lat_deg);
  const double x = rc * Cosd(out.helio_lon_deg - sun_lon_deg) + sun_radius_au;
  const double y = rc * Sind(out.helio_lon_deg - sun_lon_deg);
  out.geo_lon_deg = NormalizeDeg(Atan2Deg(x, y) + sun_lon_deg);
  return out;
}

}  // namespace zora

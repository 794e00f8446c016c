#include "astro/lunations.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "astro/sun_moon.h"
#include "astro/time_scales.h"

namespace zora {
namespace {

constexpr double kTwoHoursCenturies = 2.2815423225e-6;
constexpr double kFixedObliquityRad = 0.4092061221480831068;
constexpr double kKmPerAu = 149587870.0;

constexpr double kRootTolerance = 1e-10;

// Root of f on [a, b] by false position, when f changes sign there. An end
// where f is zero within the tolerance is a root at the end (a body on the
// horizon) and gives none: rounding noise there must not count as a sign
// change. The iterations are bounded: where the tolerance cannot be met
// within floating-point resolution the last estimate (still inside the
// bracket) stands.
template <typename F>
bool FalsePosition(F f, double a, double b, double& root) {
  double fa = f(a), fb = f(b);
  if (std::fabs(fa) < kRootTolerance || std::fabs(fb) < kRootTolerance) return false;
  if (!(fa * fb < 0)) return false;
  double d = a;
  for (int it = 0; it < 500; ++it) {
    d = (b * fa - a * fb) / (fa - fb);
    const double fd = f(d);
    if (std::fabs(fd) < kRootTolerance) break;
    if ((fd < 0) == (fa < 0)) {
      a = d;
      fa = fd;
    } else {
      b = d;
      fb = fd;
    }
  }
  root = d;
  return std::isfinite(d);
}

double SunRadiusDeg(double r_au) { return 39877862.54110529533 / (r_au * kKmPerAu); }
double MoonRadiusDeg(double dist_au) { return 99580.064793737073686 / (dist_au * kKmPerAu); }

// Angular distance of the topocentric Moon from the Sun, degrees.
double SunMoonGap(const SunMoon& sm, const EclipticPoint& moon) {
  const double c = std::fabs(Cosd(moon.lon_deg - sm.sun_lon) * Cosd(moon.lat_deg - sm.sun_lat));
  return std::acos(std::fmin(1.0, c)) * kRadToDeg;
}

}  // namespace

int EclipseSearchRange(int eclipse_mode) { return eclipse_mode == 0 ? 5000 : 200; }

// --- Mundane positions ---------------------------------------------------

std::array<double, 4> MundaneCrossings(double lat_deg, double decl_deg, double ra_deg, double ramc_deg) {
  std::array<double, 4> out;
  out.fill(kNoValue);
  const double h = ramc_deg - ra_deg;
  const bool below = Cosd(lat_deg) * Cosd(decl_deg) * Cosd(h) + Sind(lat_deg) * Sind(decl_deg) <= 0;
  const double k = Tand(lat_deg) * Tand(decl_deg);
  if (!std::isfinite(k)) return out;

  if (k >= -kPi / 2 && k <= kPi / 2) {
    double k1, k2, lo, hi;
    if (!below) {
      k1 = k / 90.0;
      k2 = 0.0;
      lo = -90.0;
      hi = 90.0;
    } else {
      k1 = -k / 90.0;
      k2 = 2.0 * k;
      lo = 90.0;
      hi = 270.0;
    }
    auto f = [&](double x) { return Sind(x + h) + k2 + k1 * x; };
    const double a = std::acos(std::fmax(-1.0, std::fmin(1.0, -k1 * 180.0 / kPi))) * kRadToDeg;
    double r1 = std::floor((h + hi) / 360.0 - a / 360.0) * 360.0 - h + a;
    double r2 = std::floor((h + hi) / 360.0 + a / 360.0) * 360.0 - h - a;
    const bool keep1 = lo < r1 && r1 <= hi;
    const bool keep2 = lo < r2 && r2 <= hi;
    double cuts[4];
    int n = 0;
    cuts[n++] = lo;
    if (keep1 && keep2) {
      cuts[n++] = std::fmin(r1, r2);
      cuts[n++] = std::fmax(r1, r2);
    } else if (keep1) {
      cuts[n++] = r1;
    } else if (keep2) {
      cuts[n++] = r2;
    }
    cuts[n++] = hi;
    int found = 0;
    for (int p = 0; p + 1 < n && found < 4; ++p) {
      double root;
      if (FalsePosition(f, cuts[p], cuts[p + 1], root)) out[found++] = NormalizeDeg(root - 90.0);
    }
    return out;
  }

  // Circumpolar above (k > pi/2) or never rising (k < -pi/2): Newton-type
  // iteration on the semi-arc equation.
  double l = NormalizeDeg(ra_deg - ramc_deg + 270.0);
  double decl = decl_deg;
  double x0 = 0.0;
  bool from_formula = false;
  if (k > kPi / 2) {
    if (l > 180.0) {
      l -= 180.0;
      decl = -decl;
      from_formula = true;
    } else {
      x0 = l <= 90.0 ? kPi : 0.0;
    }
  } else {
    if (l <= 180.0) {
      from_formula = true;
    } else {
      l -= 180.0;
      decl = -decl;
      x0 = l <= 90.0 ? kPi : 0.0;
    }
  }
  const double n_term = Tand(lat_deg) * Tand(decl);
  const double m = 2.0 * n_term / kPi;
  const double lr = l * kDegToRad;
  if (from_formula) x0 = (lr - n_term) / (1.0 - m);
  double x = x0;
  for (int it = 0; it < 10; ++it) {
    const double s = std::sin(x - lr);
    const double g = m * x - n_term - s;
    const double hh = std::cos(x - lr) - m;
    x = x + g / hh + 0.5 * s * g * g / (hh * hh * hh);
  }
  double result = x * kRadToDeg;
  if (!below) result += 180.0;
  if (std::isfinite(result)) out[0] = result;
  return out;
}

void MundanePositions(double lat_deg, double ramc_deg, const double ra_deg[15], const double decl_deg[15],
                      double mundane_out[15]) {
  for (int b = 0; b < 15; ++b) {
    mundane_out[b] = kNoValue;
    if (IsMissing(ra_deg[b]) || IsMissing(decl_deg[b])) continue;
    const double v = MundaneCrossings(lat_deg, decl_deg[b], ra_deg[b], ramc_deg)[0];
    if (!IsMissing(v)) mundane_out[b] = NormalizeDeg(v);
  }
}

// --- New moons -----------------------------------------------------------

double MeanNewMoon(std::int64_t offset, double t) {
  double c = (t / (365.2558 * kOneDay)) * 12.3685;
  if (c < 0) c -= 1.0;
  const double k = double(std::int64_t(std::trunc(c)) + 1 + offset);
  const double f = k / 1236.85;
  const double m = 359.2242 + 29.10535608 * k - 0.0000333 * f * f - 0.00000347 * f * f * f;
  const double mp = 306.0253 + 385.81691806 * k + 0.0107306 * f * f + 0.00001236 * f * f * f;
  const double ff = 21.2964 + 390.67050646 * k - 0.0016528 * f * f - 0.00000239 * f * f * f;
  const double corr = (0.1734 - 0.000393 * f) * Sind(m) + 0.0021 * Sind(2 * m) - 0.4068 * Sind(mp) +
                      0.0161 * Sind(2 * mp) - 0.0004 * Sind(3 * mp) + 0.0104 * Sind(2 * ff) -
                      0.0051 * Sind(m + mp) - 0.0074 * Sind(m - mp) + 0.0004 * Sind(2 * ff + m) -
                      0.0004 * Sind(2 * ff - m) - 0.0006 * Sind(2 * ff + mp) + 0.0010 * Sind(2 * ff - mp) +
                      0.0005 * Sind(m + 2 * mp);
  const double jde = 2415020.75933 + 29.53058868 * k + 0.0001178 * t * t - 0.000000155 * t * t * t +
                     0.00033 * Sind(166.56 + 132.87 * t - 0.009173 * t * t * t) + corr;
  return (jde - 2415020.0) / 36525.0;
}

double RefinedNewMoon(double t0) {
  auto e = [](double t) { return SignedDifferenceDeg(MoonLonAt(t), SunLonAt(t)); };
  double h = kOneDay / 24.0;
  double t = t0;
  for (int pass = 0; pass < 2; ++pass) {
    const double ta = t - h, tb = t + h;
    t = LinearInterpolation(0.0, e(tb), e(ta), tb, ta);
    h /= 5.0;
  }
  return t;
}

NewMoon PrenatalNewMoon(double t) {
  double moons[4];
  for (int i = 0; i < 4; ++i) moons[i] = RefinedNewMoon(MeanNewMoon(i - 2, t));
  double chosen = t;
  bool near = false;
  for (double x : moons) {
    if (std::fabs(t - x) <= kTwoHoursCenturies) {
      chosen = x;
      near = true;
      break;
    }
  }
  if (!near) {
    for (int i = 0; i < 3; ++i) {
      if (moons[i] <= t && t < moons[i + 1]) {
        chosen = moons[i];
        break;
      }
    }
  }
  return NewMoon{MoonLonAt(chosen), chosen};
}

// --- Eclipses ------------------------------------------------------------

double SolarObscuration(double rs, double rm, double d) {
  if (!(rs + rm > d)) return 0.0;
  const double q = std::sqrt(std::fabs(rs * rs - d * d / 4.0));
  const double alpha = Atan2Full(d / 2.0, q);
  return 200.0 * (rs * rs * alpha - (d / 2.0) * q) / (kPi * rs * rs);
}

int SolarEclipseType(double obscuration, double rs, double rm, double min_obscuration) {
  if (obscuration < min_obscuration) return -1;
  if (obscuration < 95.0) return kEclipsePartial;
  const double ratio = rs > rm ? rs / rm : rm / rs;
  if (ratio < 1.008) return kEclipseCentralEqual;
  return rs < rm ? kEclipseTotal : kEclipseAnnular;
}

bool SolarEclipseAt(double t, double lon_deg, double lat_deg, const EclipseSettings& s) {
  if (s.mode == 1) {
    const SunMoon sm = SunAndMoon(t);
    if (IsMissing(sm.sun_lon) || IsMissing(sm.moon_lon)) return false;
    const double rs = SunRadiusDeg(sm.sun_dist_au), rm = MoonRadiusDeg(sm.moon_dist_au);
    const int steps = s.min_obscuration > 94.0 ? 161 : 81;
    for (int i = 0; i < steps; ++i) {
      const double glon = 180.0 * i / steps;
      for (int j = 0; j < steps; ++j) {
        const double glat = -90.0 + 180.0 * j / steps;
        const EclipticPoint moon = TopocentricPoint(sm.moon_lon, sm.moon_lat, sm.moon_dist_au, t, glon, glat);
        const double d = SunMoonGap(sm, moon);
        if (d > 2.5) return false;
        if (!(rs + rm > d)) continue;
        const int type = SolarEclipseType(SolarObscuration(rs, rm, d), rs, rm, s.min_obscuration);
        if (type >= 0 && (s.accepted_types >> type) & 1) return true;
      }
    }
    return false;
  }
  const int half = s.min_obscuration > 94.0 ? 18 : 9;
  const double step = 1.45 * (kOneDay / 24.0) / half;
  for (int k = -half; k <= half; ++k) {
    const double tk = t + k * step;
    const SunMoon sm = SunAndMoon(tk);
    if (IsMissing(sm.sun_lon) || IsMissing(sm.moon_lon)) continue;
    const double rs = SunRadiusDeg(sm.sun_dist_au), rm = MoonRadiusDeg(sm.moon_dist_au);
    const EclipticPoint moon = TopocentricPoint(sm.moon_lon, sm.moon_lat, sm.moon_dist_au, tk, lon_deg,
                                                lat_deg);
    const double d = SunMoonGap(sm, moon);
    if (!(rs + rm > d)) continue;
    if (SignedDifferenceDeg(sm.sun_lon, AscendantAtPlace(lon_deg, lat_deg, tk)) > 0) continue;
    if (SolarObscuration(rs, rm, d) >= s.min_obscuration) return true;
  }
  return false;
}

EclipsePoints EclipseSearch(double lon_deg, double lat_deg, double t, const EclipseSettings& s) {
  EclipsePoints out;
  const std::int64_t range = EclipseSearchRange(s.mode);
  for (std::int64_t o = 0; o > -(range + 1); --o) {
    const double nm = MeanNewMoon(o, t);
    if (!SolarEclipseAt(nm, lon_deg, lat_deg, s)) continue;
    const double refined = RefinedNewMoon(nm);
    if (refined <= t) {
      out.prev_time = refined;
      out.prev_moon_lon = MoonLonAt(refined);
      break;
    }
  }
  for (std::int64_t o = -1; o < range + 1; ++o) {
    const double nm = MeanNewMoon(o, t);
    if (!SolarEclipseAt(nm, lon_deg, lat_deg, s)) continue;
    const double refined = RefinedNewMoon(nm);
    if (refined >= t) {
      out.next_time = refined;
      out.next_moon_lon = MoonLonAt(refined);
      break;
    }
  }
  return out;
}

// --- Small routines ------------------------------------------------------

double AscendantAtPlace(double lon_deg, double lat_deg, double t) {
  const double theta = 15.0 * LocalSiderealTime(lon_deg, t);
  const double eps = Obliquity(t);
  const double phi = std::atan(Tand(lat_deg)) * kRadToDeg;
  return NormalizeDeg(Atan2Deg(-Sind(theta) * Cosd(eps) - Tand(phi) * Sind(eps), Cosd(theta)));
}

double SunMoonDistance(int body, double t) {
  const SunMoon sm = SunAndMoon(t);
  return body == 0 ? sm.sun_dist_au : sm.moon_dist_au;
}

double RaToLon(double ra_deg) {
  const double ce = std::cos(kFixedObliquityRad);
  return NormalizeDeg(Atan2Deg(Cosd(ra_deg) * ce, Sind(ra_deg)));
}

double LonToRa(double lon_deg) {
  const double ce = std::cos(kFixedObliquityRad);
  return NormalizeDeg(Atan2Deg(Cosd(lon_deg), Sind(lon_deg) * ce));
}

double Midpoint(double a, double b) {
  double m = (a + b) / 2.0;
  if (SeparationDeg(m - b) > 90.0) m = NormalizeDeg(m + 180.0);
  return m;
}

double HarmonicMidpoint(int n, double a, double b) {
  const double m = Midpoint(a, b);
  return n == 1 ? m : NormalizeDeg(n * m);
}

bool ClosestConjunction(double a, double b, double t1, double dlon1, double dlat1, double t2, double dlon2,
                        double dlat2, double* minimum_out) {
  (void)t1;
  (void)t2;
  double minimum = a;
  if (minimum_out) *minimum_out = minimum;
  if (GreatCircleDistanceDeg(dlon1, dlat1) > a || GreatCircleDistanceDeg(dlon2, dlat2) > a) return false;
  for (int i = 0; i < 50; ++i) {
    const double f = i / 49.0;
    const double d = GreatCircleDistanceDeg(dlon1 + (dlon2 - dlon1) * f, dlat1 + (dlat2 - dlat1) * f);
    if (d < minimum) minimum = d;
  }
  if (minimum_out) *minimum_out = minimum;
  return minimum < b;
}

bool ClosestOpposition(double a, double b, double t1, double lon_a1, double lat_a1, double lon_b1,
                       double lat_b1, double t2, double lon_a2, double lat_a2, double lon_b2, double lat_b2,
                       double* minimum_out) {
  (void)t1;
  (void)t2;
  auto dist = [](double la, double ba, double lb, double bb) {
    return GreatCircleDistanceDeg(SignedDifferenceDeg(la, lb), SignedDifferenceDeg(ba, bb));
  };
  double minimum = a;
  if (minimum_out) *minimum_out = minimum;
  if (180.0 - a > dist(lon_a1, lat_a1, lon_b1, lat_b1) || 180.0 - a > dist(lon_a2, lat_a2, lon_b2, lat_b2))
    return false;
  // Longitudes move along the shorter arc between the two moments, so that a
  // body passing 0 degrees does not sweep round the circle.
  const double step_a = SignedDifferenceDeg(lon_a2, lon_a1);
  const double step_b = SignedDifferenceDeg(lon_b2, lon_b1);
  for (int i = 0; i < 50; ++i) {
    const double f = i / 49.0;
    const double d = dist(lon_a1 + step_a * f, lat_a1 + (lat_a2 - lat_a1) * f, lon_b1 + step_b * f,
                          lat_b1 + (lat_b2 - lat_b1) * f);
    if (180.0 - d < minimum) minimum = 180.0 - d;
  }
  if (minimum_out) *minimum_out = minimum;
  return minimum < b;
}

}  // namespace zora

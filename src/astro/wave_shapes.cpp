#include "astro/wave_shapes.h"

#include <cmath>

#include "astro/angles.h"

namespace zora {

double triangle_wave(double exponent, double x_deg) {
  double c = normalize(360, x_deg);
  if (IsMissing(c)) return 0.0;
  double s = 1.0;
  if (c > 180.0) {
    c -= 180.0;
    s = -1.0;
  }
  double f = (90.0 - std::fabs(c - 90.0)) / 90.0;
  if (exponent != 1.0) f = exponent > 0 ? std::pow(f, exponent) : 1.0;
  return s * f;
}

double cosine_triangle_wave(double exponent, double x_deg) { return triangle_wave(exponent, x_deg + 90.0); }

namespace {
double sawtooth(double a) { return linear_interpolation(a, 360.0, 0.0, 1.0, -1.0); }
}  // namespace

double sine_phase_wave(int kind, double x_deg) {
  const double a = normalize(360, x_deg);
  if (IsMissing(a)) return 0.0;
  switch (kind) {
    case 0: return sind(a);
    case 1: return sind(a) >= 0 ? 1.0 : -1.0;
    case 2: return triangle_wave(1.0, a);
    case 3: return sawtooth(a);
    default: return 0.0;
  }
}

double cosine_phase_wave(int kind, double x_deg) {
  const double a = normalize(360, x_deg);
  if (IsMissing(a)) return 0.0;
  switch (kind) {
    case 0: return cosd(a);
    case 1: return cosd(a) >= 0 ? 1.0 : -1.0;
    case 2: return cosine_triangle_wave(1.0, a);
    case 3: return sawtooth(normalize(360, a + 90.0));
    default: return 0.0;
  }
}

}  // namespace zora

#include "astro/wave_shapes.h"

#include <cmath>

#include "astro/angles.h"

namespace zora {

double TriangleWave(double exponent, double x_deg) {
  double c = Normalize(360, x_deg);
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

double CosineTriangleWave(double exponent, double x_deg) { return TriangleWave(exponent, x_deg + 90.0); }

namespace {
double Sawtooth(double a) { return LinearInterpolation(a, 360.0, 0.0, 1.0, -1.0); }
}  // namespace

double SinePhaseWave(int kind, double x_deg) {
  const double a = Normalize(360, x_deg);
  if (IsMissing(a)) return 0.0;
  switch (kind) {
    case 0: return Sind(a);
    case 1: return Sind(a) >= 0 ? 1.0 : -1.0;
    case 2: return TriangleWave(1.0, a);
    case 3: return Sawtooth(a);
    default: return 0.0;
  }
}

double CosinePhaseWave(int kind, double x_deg) {
  const double a = Normalize(360, x_deg);
  if (IsMissing(a)) return 0.0;
  switch (kind) {
    case 0: return Cosd(a);
    case 1: return Cosd(a) >= 0 ? 1.0 : -1.0;
    case 2: return CosineTriangleWave(1.0, a);
    case 3: return Sawtooth(Normalize(360, a + 90.0));
    default: return 0.0;
  }
}

}  // namespace zora

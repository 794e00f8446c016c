#include "events/wave_curve.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/planetary_time_series.h"
#include "astro/time_scales.h"
#include "astro/wave_shapes.h"
#include "base/no_value.h"

namespace zora {

namespace {

// A * W(f, a + phi): the term as one shifted wave with the amplitude and phase of (x, y).
double ShiftedTerm(const TWaveTerm& t, int f, double a_deg) {
  const double x = t.x, y = t.y;
  const double amplitude = std::sqrt(x * x + y * y);
  const double phase_deg = Atan2Deg(x, y);
  return amplitude * SinePhaseWave(f, a_deg + phase_deg);
}

// W(f, a) x + Q(f, a) y.
double SplitTerm(const TWaveTerm& t, int f, double a_deg) {
  return SinePhaseWave(f, a_deg) * t.x + CosinePhaseWave(f, a_deg) * t.y;
}

}  // namespace

double TermValue(const TWaveTerm& term, int wave_function, double angle_deg) {
  const double a = angle_deg * term.z;
  if (wave_function == 2) return ShiftedTerm(term, wave_function, a);
  return SplitTerm(term, wave_function, a);
}

double CurveAtAngle(const TWaveCurve& curve, double angle_deg) {
  double sum = 0;
  for (const TWaveTerm& t : curve.Terms) sum += TermValue(t, curve.WaveFunction, angle_deg);
  return sum;
}

double CurveOfValue(const TWaveCurve& curve, double v) {
  const double a = NormalizeDeg(curve.Period * v);
  if (IsMissing(a)) return kNoValue;
  return CurveAtAngle(curve, a);
}

double CurveAtTime(const TWaveCurve& curve, int bar, double century_time) {
  const int f = curve.WaveFunction;
  const bool by_bar = curve.WaveMode == 2;
  double sum = 0;
  for (const TWaveTerm& t : curve.Terms) {
    if (t.x == 0 && t.y == 0) continue;
    const double turns_deg = by_bar ? t.z * 360.0 * bar / curve.Period
                                    : t.z * 360.0 * century_time / (curve.Period * kOneDay);
    const double a = NormalizeDeg(turns_deg);
    if (IsMissing(a)) return kNoValue;
    const bool shifted = f == 2 || (!by_bar && f == 3);
    sum += shifted ? ShiftedTerm(t, f, a) : SplitTerm(t, f, a);
  }
  return sum;
}

double CurveSeriesValue(const TWaveCurve& curve, double century_time) {
  TPlanetary_T* store = PlanetaryStore();
  const int family = curve.WaveBytes[1];
  if (store == nullptr || (family != 0 && family != 1)) return kNoValue;
  return store->SeriesValue(curve.WaveBytes[6], curve.WaveBytes[7], century_time, family);
}

}  // namespace zora

// The wave curve of a model object (event kind 41): up to 12 harmonic terms of a periodic wave
// shape, evaluated at an angle, at a value or at a moment. The model reader fills it from the
// object's "UWAVE" text; the engine's kind 41 evaluates it.
#pragma once

#include <cstdint>

namespace zora {

#pragma pack(push, 1)
struct TWaveTerm {
  float x = 0;  // cosine amplitude
  float y = 0;  // sine amplitude
  float z = 1;  // frequency multiplier
};

struct TWaveCurve {
  std::uint8_t WaveMode = 0;      // the kind-41 mode
  double Period = 30.0;           // days
  std::int32_t WaveFunction = 0;  // 0 sine/cosine, 1 their signs, 2 triangle pair, 3 sawtooth pair
  // Mode 0: coefficients, body numbers and a quantity code of the angle fed to the curve;
  // mode 3: byte 1 the source selector (0 or 1), bytes 6 and 7 the planetary series indices.
  std::uint8_t WaveBytes[9] = {};
  TWaveTerm Terms[12];
};
#pragma pack(pop)
static_assert(sizeof(TWaveCurve) == 1 + 8 + 4 + 9 + 12 * 12);

// With W the sine-phase and Q the cosine-phase wave of shape f = WaveFunction:
// a' = a * z; f = 2: A * W(2, a' + phi) with A, phi the length and direction (degrees) of (x, y);
// otherwise W(f, a') * x + Q(f, a') * y.
double TermValue(const TWaveTerm& term, int wave_function, double angle_deg);
// The sum of TermValue over the 12 terms at the angle.
double CurveAtAngle(const TWaveCurve& curve, double angle_deg);
// The curve at the angle (Period * v) reduced to 0..360.
double CurveOfValue(const TWaveCurve& curve, double v);
// The curve at bar number `bar` (WaveMode 2) or century time `century_time` (other modes): each
// term with x or y nonzero at a = z * 360 * bar / Period, or z * 360 * t / (Period in centuries).
double CurveAtTime(const TWaveCurve& curve, int bar, double century_time);
// The module's planetary time series (PlanetaryStore) named by WaveBytes 1 (the family),
// 6 and 7 (the pair) at century time t; 1e10 while the module has no store, or when byte 1 is
// neither 0 nor 1. May throw PlanetaryIoError as the store's first lookup does.
double CurveSeriesValue(const TWaveCurve& curve, double century_time);

}  // namespace zora

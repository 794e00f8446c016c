// Periodic wave shapes of an angle in degrees, used by model-object curves. Every shape has
// period 360 and values in [-1, 1].
#pragma once

namespace zora {

// Triangle: 0 at 0, 1 at 90, 0 at 180, -1 at 270. With exponent e != 1 the magnitude f becomes
// f^e when e > 0 and 1 when e <= 0 (a square wave).
double TriangleWave(double exponent, double x_deg);
// The triangle of x + 90 (1 at 0).
double CosineTriangleWave(double exponent, double x_deg);

// Sine-phase wave of kind 0 sine, 1 square (+1 when sin >= 0), 2 triangle, 3 sawtooth
// (-1 at 0 rising to 1 at 360); any other kind gives 0.
double SinePhaseWave(int kind, double x_deg);
// Cosine-phase wave: cosine, square of the cosine's sign, cosine triangle, sawtooth of x + 90.
double CosinePhaseWave(int kind, double x_deg);

}  // namespace zora

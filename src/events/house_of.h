#pragma once
// The house of a longitude among twelve house cusps.

namespace zora {

// How a point's house is found: by the arc between consecutive cusps, or by
// the sign on the Cusp (whole-sign houses).
enum class HouseOfPoint : int { kByCusps = 0, kBySignOfCusp = 1 };

// House 1..12 of the longitude; cusps[0] is the cusp of house 1. By cusps:
// the house n whose arc from cusp n up to (not including) cusp n + 1 holds the
// longitude (cusp 13 = cusp 1). By sign of the cusp: the first house whose cusp lies in
// the longitude's sign. 0 when none is found, and whenever the longitude or
// any of the twelve cusps has no value (1e10).
//
// The chart computation has its own house of a longitude, HouseOfLongitude
// (astro/houses.h), with closed arcs taken the short way round, so that a
// point on a cusp counts in the house that ends there; its day-or-night test
// rests on that rule. The engine's event tests need the half-open arcs here:
// they give every longitude exactly one house, so a body crossing a cusp
// changes house once.
int HouseOf(const double cusps[12], double lon_deg, HouseOfPoint mode);

// The same with the chart computation's house-of-point setting.
int HouseOf(const double cusps[12], double lon_deg);

}  // namespace zora

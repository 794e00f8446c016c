#include "events/rulerships.h"

#include <cmath>

#include "astro/angles.h"  // Fmod360, SignedDiff
#include "base/number_helpers.h"
#include "events/house_of.h"

namespace zora {

namespace {

constexpr int Su = 0, Mo = 1, Me = 2, Ve = 3, Ma = 4, Ju = 5, Sa = 6, Ur = 7, Ne = 8, Pl = 9, No = kNoRuler;

constexpr std::uint32_t B(int body) { return std::uint32_t{1} << body; }

// Class tables by sign 1..12 (index 0 unused): rulers, exaltation,
// detriment, fall.
constexpr std::uint32_t kDignity[4][13] = {
    {0, B(Ma), B(Ve), B(Me), B(Mo), B(Su), B(Me), B(Ve), B(Pl), B(Ju), B(Sa), B(Ur), B(Ne)},
    {0, B(Su), B(Mo), 0, B(Ju) | B(Ne), B(Pl), B(Me), B(Sa), B(Ur), 0, B(Ma), B(Me) | B(Ne), B(Ve)},
    {0, B(Ve), B(Ma), B(Ju), B(Sa), B(Sa), B(Ju), B(Ma), B(Ve), B(Me), B(Mo), B(Mo), B(Me)},
    {0, B(Sa), B(Ma), B(Ju), B(Ma), B(Sa), B(Ve), B(Su), B(Mo), B(Me), B(Ju), B(Mo), B(Me)},
};

// One range of a degree system inside a sign: its ruler and the degree
// within the sign where it ends.
struct Range {
  int ruler;
  int end;
};

// Degree systems given as ranges per sign; up to five ranges per sign, the
// last one ending at 30.
struct SignRanges {
  int count;
  Range ranges[5];
};

using SystemTable = SignRanges[12];

constexpr SignRanges One(int ruler) { return {1, {{ruler, 30}}}; }
constexpr SignRanges Three(int a, int b, int c) { return {3, {{a, 10}, {b, 20}, {c, 30}}}; }
constexpr SignRanges Five(int a, int ea, int b, int eb, int c, int ec, int d, int ed, int e) {
  return {5, {{a, ea}, {b, eb}, {c, ec}, {d, ed}, {e, 30}}};
}

constexpr SystemTable kSystems[10] = {
    // 0 domicile, classical rulers
    {One(Ma), One(Ve), One(Me), One(Mo), One(Su), One(Me), One(Ve), One(Ma), One(Ju), One(Sa), One(Sa),
     One(Ju)},
    // 1 detriment, classical
    {One(Ve), One(Ma), One(Ju), One(Sa), One(Sa), One(Ju), One(Ma), One(Ve), One(Me), One(Mo), One(Su),
     One(Me)},
    // 2 Egyptian terms
    {Five(Ju, 6, Ve, 12, Me, 20, Ma, 25, Sa), Five(Ve, 8, Me, 14, Ju, 22, Sa, 27, Ma),
     Five(Me, 6, Ju, 12, Ve, 17, Ma, 24, Sa), Five(Ma, 7, Ve, 13, Me, 19, Ju, 26, Sa),
     Five(Ju, 6, Ve, 11, Sa, 18, Me, 24, Ma), Five(Me, 7, Ve, 17, Ju, 21, Ma, 28, Sa),
     Five(Sa, 6, Me, 14, Ju, 21, Ve, 28, Ma), Five(Ma, 7, Ve, 11, Me, 19, Ju, 24, Sa),
     Five(Ju, 12, Ve, 17, Me, 21, Sa, 26, Ma), Five(Me, 7, Ju, 14, Ve, 22, Sa, 26, Ma),
     Five(Me, 7, Ve, 13, Ju, 20, Ma, 25, Sa), Five(Ve, 12, Ju, 16, Me, 19, Ma, 28, Sa)},
    // 3 Ptolemaic terms
    {Five(Ju, 6, Ve, 14, Me, 21, Ma, 26, Sa), Five(Ve, 8, Me, 15, Ju, 22, Sa, 26, Ma),
     Five(Me, 7, Ju, 14, Ve, 21, Sa, 25, Ma), Five(Ma, 6, Ju, 13, Me, 20, Ve, 27, Sa),
     Five(Sa, 6, Me, 13, Ve, 19, Ju, 25, Ma), Five(Me, 7, Ve, 13, Ju, 18, Sa, 24, Ma),
     Five(Sa, 6, Ve, 11, Ju, 19, Ve, 24, Ma), Five(Ma, 6, Ju, 14, Ve, 21, Me, 27, Sa),
     Five(Ju, 8, Ve, 14, Me, 19, Sa, 25, Ma), Five(Ve, 6, Me, 12, Ju, 19, Ma, 25, Sa),
     Five(Sa, 6, Me, 12, Ve, 20, Ju, 25, Ma), Five(Ve, 8, Ju, 14, Me, 20, Ma, 26, Sa)},
    // 4 faces in the descending order of the planets, from 0 Aries
    {Three(Ma, Su, Ve), Three(Me, Mo, Sa), Three(Ju, Ma, Su), Three(Ve, Me, Mo), Three(Sa, Ju, Ma),
     Three(Su, Ve, Me), Three(Mo, Sa, Ju), Three(Ma, Su, Ve), Three(Me, Mo, Sa), Three(Ju, Ma, Su),
     Three(Ve, Me, Mo), Three(Sa, Ju, Ma)},
    // 5 decanates
    {Three(Ma, Su, Ju), Three(Ve, Me, Sa), Three(Me, Ve, Sa), Three(Mo, Ma, Ju), Three(Su, Ju, Ma),
     Three(Me, Sa, Ve), Three(Ve, Sa, Me), Three(Ma, Ju, Mo), Three(Ju, Ma, Su), Three(Ju, Ma, Su),
     Three(Sa, Me, Ve), Three(Ju, Mo, Ma)},
    // 6 exaltation
    {One(Su), One(Mo), One(No), One(Ju), One(No), One(Me), One(Sa), One(No), One(No), One(Ma), One(Me),
     One(Ve)},
    // 7 fall
    {One(Sa), One(No), One(No), One(Ma), One(Me), One(Ve), One(Su), One(Mo), One(No), One(Ju), One(No),
     One(Me)},
    // 8 domicile, modern rulers
    {One(Ma), One(Ve), One(Me), One(Mo), One(Su), One(Me), One(Ve), One(Pl), One(Ju), One(Sa), One(Ur),
     One(Ne)},
    // 9 detriment, modern rulers
    {One(Ve), One(Pl), One(Ju), One(Sa), One(Ur), One(Ne), One(Ma), One(Ve), One(Me), One(Mo), One(Su),
     One(Me)},
};

// Sign rulers of the twelfth-part systems 10 (classical) and 11 (modern).
constexpr int kTwelfthRulers[2][12] = {
    {Ma, Ve, Me, Mo, Su, Me, Ve, Ma, Ju, Sa, Sa, Ju},
    {Ma, Ve, Me, Mo, Su, Me, Ve, Pl, Ju, Sa, Ur, Ne},
};

int SignOf(double lon_deg) {
  int s = static_cast<int>(std::trunc(lon_deg / 30.0)) + 1;
  return s == 13 ? 1 : s;
}

// Highest class listing the body for a sign (or house) number 1..12.
int HighestClass(int body, int index) {
  if (index < 1 || index > 12 || body < 0 || body > 31) return -1;
  for (int cls = 3; cls >= 0; --cls)
    if (kDignity[cls][index] & B(body)) return cls;
  return -1;
}

// True when x lies on the shorter arc between a and b, endpoints included.
bool OnShorterArc(double x, double a, double b) {
  double span = Fmod360(b - a);
  if (span <= 180.0) return Fmod360(x - a) <= span;
  return Fmod360(a - x) <= 360.0 - span;
}

}  // namespace

std::uint32_t DignityMask(int dignity_class, int sign) {
  if (dignity_class < 0 || dignity_class > 3 || sign < 1 || sign > 12) return 0;
  return kDignity[dignity_class][sign];
}

bool IsSignRuler(int body, int sign) {
  return body >= 0 && body < 32 && (DignityMask(kDignityRuler, sign) & B(body));
}

int DignityBySign(int body, double lon_deg) {
  if (IsMissing(lon_deg)) return -1;
  return HighestClass(body, SignOf(Fmod360(lon_deg)));
}

int DignityByHouse(int body, const double cusps[12], double lon_deg) {
  int house = HouseOf(cusps, lon_deg);
  if (house == 0) return -1;
  return HighestClass(body, house);
}

int DegreeRuler(int system, double lon_deg) {
  if (system < 0 || system >= kDegreeSystemCount || IsMissing(lon_deg)) return kNoRuler;
  if (system >= 10) {
    double within = Fmod360(lon_deg);
    int sign = SignOf(within);
    int part = static_cast<int>(std::trunc(std::fmod(within, 30.0) / 2.5));
    if (part > 11) part = 11;
    int ruled_sign = (sign - 1 + part) % 12;
    return kTwelfthRulers[system - 10][ruled_sign];
  }
  if (lon_deg < 0 || lon_deg >= 360) lon_deg = Fmod360(lon_deg);
  int sign = static_cast<int>(lon_deg / 30.0);
  if (sign > 11) sign = 11;
  double within = lon_deg - 30.0 * sign;
  const SignRanges& sr = kSystems[system][sign];
  for (int i = 0; i < sr.count; ++i)
    if (within < sr.ranges[i].end) return sr.ranges[i].ruler;
  return sr.ranges[sr.count - 1].ruler;
}

double CrossedBoundary(int system, double a_deg, double b_deg) {
  constexpr double kNone = kNoValue;
  if (system < 0 || system >= kDegreeSystemCount || IsMissing(a_deg) || IsMissing(b_deg)) return kNone;
  if (system >= 10) {
    const double d = SignedDiff(a_deg, b_deg);
    if (std::fabs(d) > 2.5) return kNone;
    int a = static_cast<int>(std::trunc(Fmod360(a_deg) / 2.5));
    int b = static_cast<int>(std::trunc(Fmod360(b_deg) / 2.5));
    if (a == b) return kNone;
    return d > 0 ? 2.5 * a : 2.5 * b;
  }
  for (int sign = 0; sign < 12; ++sign) {
    const SignRanges& sr = kSystems[system][sign];
    for (int i = 0; i < sr.count; ++i) {
      double upper = 30.0 * sign + sr.ranges[i].end;
      if (OnShorterArc(Fmod360(upper), a_deg, b_deg)) return upper;
    }
  }
  return kNone;
}

}  // namespace zora

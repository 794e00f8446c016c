#include "astro/series.h"

#include <cmath>
#include <span>

#include "astro/angles.h"
#include "astro/series_tables.h"

namespace zora::series {
namespace {

using namespace zora::series_tables;

// The series' own constants, kept as written: the planetary series, the
// geocentric reduction and the nutation use a 2pi rounded to ten digits, the
// lunar theory one rounded up in the last digit, and the degree conversions
// a 16-digit pi/180. At the 1e-9 degree level the difference shows.
constexpr double kP2 = 6.283185307;
constexpr double kMoonPi2 = 6.283185308;
constexpr double kMoonArc = 206264.81;
constexpr double kNutArc = 206264.8062;
constexpr double kRad = kDegToRad;  // 0.0174532925199433

// Fractional part in [0, 1).
double FractionalPart(double x) {
  double f = x - std::trunc(x);
  if (f < 0) f += 1.0;
  return f;
}

double CosDeg(double deg) { return std::cos(deg * kRad); }
double SinDeg(double deg) { return std::sin(deg * kRad); }

double MeanArg(const MeanArgument& a, double t_j2000_et, double two_pi = kP2) {
  return two_pi * FractionalPart(a.c0_rev + a.c1_rev_per_century * t_j2000_et +
                                 a.c2_rev_per_century2 * (t_j2000_et * t_j2000_et));
}

struct CosSin {
  double c = 1.0;
  double s = 0.0;
};

// cos and sin of the sum of two angles from those of the angles.
CosSin Addthe(CosSin a, CosSin b) { return {a.c * b.c - a.s * b.s, a.s * b.c + a.c * b.s}; }
CosSin Conjugate(CosSin a) { return {a.c, -a.s}; }

// cos(i M) and sin(i M) for i in [-kLow, kHigh), filled by the routines.
struct Harmonics {
  static constexpr int kLow = 12;
  static constexpr int kHigh = 18;
  CosSin e[kLow + kHigh];
  CosSin& operator[](int i) { return e[i + kLow]; }
  const CosSin& operator[](int i) const { return e[i + kLow]; }
};

// The own planet's table: 0..max by recurrence from (cos M, sin M), then the
// conjugates down to -neg.
Harmonics OwnHarmonics(double m, int max, int neg) {
  Harmonics h;
  h[0] = {1.0, 0.0};
  h[1] = {std::cos(m), std::sin(m)};
  for (int j = 2; j <= max; ++j) h[j] = Addthe(h[j - 1], h[1]);
  for (int j = 1; j <= neg; ++j) h[-j] = Conjugate(h[j]);
  return h;
}

// The standard perturber fill: entry -1 is (cos M, -sin M), entries -2..-depth
// by recurrence; entry 0 is reset to (1, 0) when asked.
void FillPerturber(Harmonics& p, double m, int depth, bool reset_zero) {
  if (reset_zero) p[0] = {1.0, 0.0};
  p[-1] = {std::cos(m), -std::sin(m)};
  for (int i = -1; i > -depth; --i) p[i - 1] = Addthe(p[i], p[-1]);
}

// The positive-start fill: entry +1 is (cos M, sin M) and each entry i-1 for
// i = 0 down to -(depth-1) is entry i rotated back by M.
void FillPerturberFromPlus(Harmonics& p, double m, int depth) {
  p[1] = {std::cos(m), std::sin(m)};
  for (int i = 0; i > -depth; --i) p[i - 1] = Addthe(p[i], Conjugate(p[1]));
}

struct Accumulators {
  double dl = 0;
  double dr = 0;
  double db = 0;
  CosSin uv;  // the current term's cos and sin
};

void RunTerms(std::span<const SeriesTerm> rows, const Harmonics& own, const Harmonics& pert,
              double t_j2000_et, Accumulators& a) {
  for (const SeriesTerm& r : rows) {
    if (r.it == 0) {
      a.uv = Addthe(own[r.i1], pert[r.i]);
    } else {
      a.uv.c *= t_j2000_et;
      a.uv.s *= t_j2000_et;
    }
    a.dl += r.dlc * a.uv.c + r.dls * a.uv.s;
    a.dr += r.drc * a.uv.c + r.drs * a.uv.s;
    a.db += r.dbc * a.uv.c + r.dbs * a.uv.s;
  }
}

// Arguments available to the explicit terms of one routine (radians), and
// the cos/sin of a three-body argument and its rotations.
struct ExplicitArgs {
  double t_j2000_et = 0;
  double two_pi = kP2;
  double d = 0, a = 0, m3 = 0, uu = 0;  // SUN200's lunar arguments
  double nut_ls = 0, nut_d = 0, nut_f = 0, nut_n = 0;
  CosSin three_body[3];
};

double ExplicitAngle(const ExplicitTerm& e, const ExplicitArgs& x) {
  switch (e.arg) {
    case Arg::kD: return x.d;
    case Arg::kDMinusA: return x.d - x.a;
    case Arg::kDPlusA: return x.d + x.a;
    case Arg::kDMinusM3: return x.d - x.m3;
    case Arg::kDPlusM3: return x.d + x.m3;
    case Arg::kUU: return x.uu;
    case Arg::kLongPeriod: return kP2 * (e.phase_rev + e.rate_rev_per_century * x.t_j2000_et);
    case Arg::kFracPeriodic:
      return x.two_pi * FractionalPart(e.phase_rev + e.rate_rev_per_century * x.t_j2000_et);
    case Arg::kNutN: return x.nut_n;
    case Arg::kNut2FMinusDPlusN: return 2.0 * (x.nut_f - x.nut_d + x.nut_n);
    case Arg::kNut2FPlusN: return 2.0 * (x.nut_f + x.nut_n);
    case Arg::kNut2N: return 2.0 * x.nut_n;
    case Arg::kNutLS: return x.nut_ls;
    default: return 0.0;
  }
}

// Sums explicit terms into their accumulators, indexed by Target.
void RunExplicit(std::span<const ExplicitTerm> rows, const ExplicitArgs& x, double* acc) {
  constexpr int kArgs = static_cast<int>(Arg::kNutLS) + 1;
  CosSin memo[kArgs];
  bool have[kArgs] = {};
  for (const ExplicitTerm& e : rows) {
    double coeff = e.c0 + e.c1 * x.t_j2000_et + e.c2 * (x.t_j2000_et * x.t_j2000_et);
    double f;
    if (e.func == Func::kPoly) {
      f = 1.0;
    } else if (e.arg == Arg::kThreeBody0 || e.arg == Arg::kThreeBody1 || e.arg == Arg::kThreeBody2) {
      const CosSin& cs3 = x.three_body[static_cast<int>(e.arg) - static_cast<int>(Arg::kThreeBody0)];
      f = e.func == Func::kSin ? cs3.s : cs3.c;
    } else if (e.arg == Arg::kLongPeriod || e.arg == Arg::kFracPeriodic) {
      const double ang = ExplicitAngle(e, x);
      f = e.func == Func::kSin ? std::sin(ang) : std::cos(ang);
    } else {
      // Fixed arguments recur within a block (the nutation uses each twice):
      // their cosine and sine are formed once.
      const int k = static_cast<int>(e.arg);
      if (!have[k]) {
        const double ang = ExplicitAngle(e, x);
        memo[k] = {std::cos(ang), std::sin(ang)};
        have[k] = true;
      }
      f = e.func == Func::kSin ? memo[k].s : memo[k].c;
    }
    acc[static_cast<int>(e.target)] += coeff * f;
  }
}

void RunExplicit(std::span<const ExplicitTerm> rows, const ExplicitArgs& x, Accumulators& a) {
  double acc[6] = {a.dl, a.dr, a.db, 0, 0, 0};
  RunExplicit(rows, x, acc);
  a.dl = acc[0];
  a.dr = acc[1];
  a.db = acc[2];
}

// L in degrees from the own mean anomaly, the constant, the secular rates and DL.
double FinalLongitude(double l0_rev, double m, double s1, double s2, double t_j2000_et, double dl) {
  return 360.0 * FractionalPart(l0_rev + m / kP2 + ((s1 + s2 * t_j2000_et) * t_j2000_et + dl) / 1296000.0);
}

}  // namespace

Spherical Sun200(double t_j2000_et) {
  const double m2 = MeanArg(kMeanSun200M2, t_j2000_et), m3 = MeanArg(kMeanSun200M3, t_j2000_et),
               m4 = MeanArg(kMeanSun200M4, t_j2000_et), m5 = MeanArg(kMeanSun200M5, t_j2000_et),
               m6 = MeanArg(kMeanSun200M6, t_j2000_et);
  const Harmonics own = OwnHarmonics(m3, 7, 1);
  Harmonics p;
  Accumulators a;
  FillPerturber(p, m2, 6, true);
  RunTerms(kSun200PertVen, own, p, t_j2000_et, a);
  FillPerturber(p, m4, 8, false);
  RunTerms(kSun200PertMar, own, p, t_j2000_et, a);
  FillPerturber(p, m5, 4, false);
  RunTerms(kSun200PertJup, own, p, t_j2000_et, a);
  FillPerturber(p, m6, 2, false);
  RunTerms(kSun200PertSat, own, p, t_j2000_et, a);
  ExplicitArgs x;
  x.t_j2000_et = t_j2000_et;
  x.d = MeanArg(kMeanSun200D, t_j2000_et);
  x.a = MeanArg(kMeanSun200A, t_j2000_et);
  x.uu = MeanArg(kMeanSun200Uu, t_j2000_et);
  x.m3 = m3;
  RunExplicit(kSun200ExplicitPertMoo, x, a);
  RunExplicit(kSun200ExplicitLongPeriod, x, a);
  return {FinalLongitude(0.7859453, m3, 6191.2, 1.1, t_j2000_et, a.dl), a.db / 3600.0,
          1.0001398 - 0.0000007 * t_j2000_et + a.dr * 1e-6};
}

Spherical Mer200(double t_j2000_et) {
  const double m1 = MeanArg(kMeanMer200M1, t_j2000_et), m2 = MeanArg(kMeanMer200M2, t_j2000_et),
               m3 = MeanArg(kMeanMer200M3, t_j2000_et), m5 = MeanArg(kMeanMer200M5, t_j2000_et),
               m6 = MeanArg(kMeanMer200M6, t_j2000_et);
  const Harmonics own = OwnHarmonics(m1, 9, 1);
  Harmonics p;
  Accumulators a;
  FillPerturber(p, m2, 5, true);
  RunTerms(kMer200PertVen, own, p, t_j2000_et, a);
  FillPerturber(p, m3, 4, false);
  RunTerms(kMer200PertEar, own, p, t_j2000_et, a);
  FillPerturber(p, m5, 3, false);
  RunTerms(kMer200PertJup, own, p, t_j2000_et, a);
  p[-2] = {std::cos(2.0 * m6), -std::sin(2.0 * m6)};
  RunTerms(kMer200PertSat, own, p, t_j2000_et, a);
  ExplicitArgs x;
  x.t_j2000_et = t_j2000_et;
  RunExplicit(kMer200ExplicitSecular, x, a);
  return {FinalLongitude(0.2151379, m1, 5601.7, 1.1, t_j2000_et, a.dl),
          (-2522.15 + (-30.18 + 0.04 * t_j2000_et) * t_j2000_et + a.db) / 3600.0,
          0.3952829 + 0.0000016 * t_j2000_et + a.dr * 1e-6};
}

Spherical Ven200(double t_j2000_et) {
  const double m1 = MeanArg(kMeanVen200M1, t_j2000_et), m2 = MeanArg(kMeanVen200M2, t_j2000_et),
               m3 = MeanArg(kMeanVen200M3, t_j2000_et), m4 = MeanArg(kMeanVen200M4, t_j2000_et),
               m5 = MeanArg(kMeanVen200M5, t_j2000_et), m6 = MeanArg(kMeanVen200M6, t_j2000_et);
  const Harmonics own = OwnHarmonics(m2, 8, 0);
  Harmonics p;
  Accumulators a;
  FillPerturber(p, m1, 2, true);
  RunTerms(kVen200PertMer, own, p, t_j2000_et, a);
  FillPerturber(p, m3, 8, false);
  RunTerms(kVen200PertEar, own, p, t_j2000_et, a);
  FillPerturber(p, m4, 3, false);
  RunTerms(kVen200PertMar, own, p, t_j2000_et, a);
  FillPerturber(p, m5, 3, false);
  RunTerms(kVen200PertJup, own, p, t_j2000_et, a);
  FillPerturber(p, m6, 1, false);
  RunTerms(kVen200PertSat, own, p, t_j2000_et, a);
  ExplicitArgs x;
  x.t_j2000_et = t_j2000_et;
  RunExplicit(kVen200ExplicitLongPeriod, x, a);
  RunExplicit(kVen200ExplicitSecular, x, a);
  return {FinalLongitude(0.3654783, m2, 5071.2, 1.1, t_j2000_et, a.dl),
          (-67.70 + (0.04 + 0.01 * t_j2000_et) * t_j2000_et + a.db) / 3600.0,
          0.7233482 - 0.0000002 * t_j2000_et + a.dr * 1e-6};
}

Spherical Mar200(double t_j2000_et) {
  const double m2 = MeanArg(kMeanMar200M2, t_j2000_et), m3 = MeanArg(kMeanMar200M3, t_j2000_et),
               m4 = MeanArg(kMeanMar200M4, t_j2000_et), m5 = MeanArg(kMeanMar200M5, t_j2000_et),
               m6 = MeanArg(kMeanMar200M6, t_j2000_et);
  const Harmonics own = OwnHarmonics(m4, 16, 2);
  Harmonics p;
  Accumulators a;
  FillPerturber(p, m2, 2, true);
  RunTerms(kMar200PertVen, own, p, t_j2000_et, a);
  FillPerturber(p, m3, 9, false);
  RunTerms(kMar200PertEar, own, p, t_j2000_et, a);
  FillPerturber(p, m5, 5, false);
  RunTerms(kMar200PertJup, own, p, t_j2000_et, a);
  FillPerturber(p, m6, 4, false);
  RunTerms(kMar200PertSat, own, p, t_j2000_et, a);
  ExplicitArgs x;
  x.t_j2000_et = t_j2000_et;
  RunExplicit(kMar200ExplicitLongPeriod, x, a);
  RunExplicit(kMar200ExplicitSecular, x, a);
  return {FinalLongitude(0.9334591, m4, 6615.5, 1.1, t_j2000_et, a.dl),
          (596.32 + (-2.92 - 0.10 * t_j2000_et) * t_j2000_et + a.db) / 3600.0,
          1.5303352 + 0.0000131 * t_j2000_et + a.dr * 1e-6};
}

Spherical Jup200(double t_j2000_et) {
  const double m5 = MeanArg(kMeanJup200M5, t_j2000_et), m6 = MeanArg(kMeanJup200M6, t_j2000_et),
               m7 = MeanArg(kMeanJup200M7, t_j2000_et);
  const Harmonics own = OwnHarmonics(m5, 5, 1);
  Harmonics p;
  Accumulators a;
  FillPerturber(p, m6, 10, true);
  RunTerms(kJup200PertSat, own, p, t_j2000_et, a);
  FillPerturber(p, m7, 2, false);
  RunTerms(kJup200PertUra, own, p, t_j2000_et, a);
  ExplicitArgs x;
  x.t_j2000_et = t_j2000_et;
  const double phi = 2.0 * m5 - 6.0 * m6 + 3.0 * m7;
  x.three_body[0] = {std::cos(phi), std::sin(phi)};
  x.three_body[1] = Addthe(x.three_body[0], own[1]);
  RunExplicit(kJup200ExplicitPertSur, x, a);
  return {FinalLongitude(0.0388910, m5, 5025.2, 0.8, t_j2000_et, a.dl),
          (227.3 - 0.3 * t_j2000_et + a.db) / 3600.0, 5.208873 + 0.000041 * t_j2000_et + a.dr * 1e-5};
}

Spherical Sat200(double t_j2000_et) {
  const double m5 = MeanArg(kMeanSat200M5, t_j2000_et), m6 = MeanArg(kMeanSat200M6, t_j2000_et),
               m7 = MeanArg(kMeanSat200M7, t_j2000_et), m8 = MeanArg(kMeanSat200M8, t_j2000_et);
  const Harmonics own = OwnHarmonics(m6, 11, 0);
  Harmonics p;
  Accumulators a;
  p[0] = {1.0, 0.0};
  FillPerturberFromPlus(p, m5, 6);
  RunTerms(kSat200PertJup, own, p, t_j2000_et, a);
  FillPerturber(p, m7, 5, false);
  RunTerms(kSat200PertUra, own, p, t_j2000_et, a);
  FillPerturber(p, m8, 2, false);
  RunTerms(kSat200PertNep, own, p, t_j2000_et, a);
  ExplicitArgs x;
  x.t_j2000_et = t_j2000_et;
  const double phi = -2.0 * m5 + 5.0 * m6 - 3.0 * m7;
  x.three_body[0] = {std::cos(phi), std::sin(phi)};
  x.three_body[1] = Addthe(x.three_body[0], own[1]);
  x.three_body[2] = Addthe(x.three_body[1], own[1]);
  RunExplicit(kSat200ExplicitPertJur, x, a);
  return {FinalLongitude(0.2561136, m6, 5018.6, 1.9, t_j2000_et, a.dl),
          (175.1 - 10.2 * t_j2000_et + a.db) / 3600.0, 9.557584 - 0.000186 * t_j2000_et + a.dr * 1e-5};
}

Spherical Ura200(double t_j2000_et) {
  const double m5 = MeanArg(kMeanUra200M5, t_j2000_et), m6 = MeanArg(kMeanUra200M6, t_j2000_et),
               m7 = MeanArg(kMeanUra200M7, t_j2000_et), m8 = MeanArg(kMeanUra200M8, t_j2000_et);
  const Harmonics own = OwnHarmonics(m7, 7, 2);
  Harmonics p;
  Accumulators a;
  FillPerturber(p, m5, 2, true);
  RunTerms(kUra200PertJup, own, p, t_j2000_et, a);
  FillPerturber(p, m6, 4, false);
  RunTerms(kUra200PertSat, own, p, t_j2000_et, a);
  FillPerturber(p, m8, 8, false);
  RunTerms(kUra200PertNep, own, p, t_j2000_et, a);
  // Jupiter and Saturn together: arguments 2 M5 - k M6 for k = 4, 5, 6.
  p[-1] = {std::cos(m6), -std::sin(m6)};
  p[-4] = {std::cos(2.0 * m5 - 4.0 * m6), std::sin(2.0 * m5 - 4.0 * m6)};
  p[-5] = Addthe(p[-4], p[-1]);
  p[-6] = Addthe(p[-5], p[-1]);
  RunTerms(kUra200PertJsu, own, p, t_j2000_et, a);
  return {FinalLongitude(0.4734843, m7, 5082.3, 34.2, t_j2000_et, a.dl),
          (-130.61 + (-0.54 + 0.04 * t_j2000_et) * t_j2000_et + a.db) / 3600.0,
          19.211991 + (-0.000333 - 0.000005 * t_j2000_et) * t_j2000_et + a.dr * 1e-5};
}

Spherical Nep200(double t_j2000_et) {
  const double m5 = MeanArg(kMeanNep200M5, t_j2000_et), m6 = MeanArg(kMeanNep200M6, t_j2000_et),
               m7 = MeanArg(kMeanNep200M7, t_j2000_et), m8 = MeanArg(kMeanNep200M8, t_j2000_et);
  const Harmonics own = OwnHarmonics(m8, 6, 0);
  Harmonics p;
  Accumulators a;
  FillPerturber(p, m5, 2, true);
  RunTerms(kNep200PertJup, own, p, t_j2000_et, a);
  FillPerturber(p, m6, 2, true);
  RunTerms(kNep200PertSat, own, p, t_j2000_et, a);
  FillPerturber(p, m7, 6, true);
  RunTerms(kNep200PertUra, own, p, t_j2000_et, a);
  return {FinalLongitude(0.1254046, m8, 4982.8, -21.3, t_j2000_et, a.dl),
          (54.77 + (0.26 + 0.06 * t_j2000_et) * t_j2000_et + a.db) / 3600.0,
          30.072984 + (0.001234 + 0.000003 * t_j2000_et) * t_j2000_et + a.dr * 1e-5};
}

Spherical Plu200(double t_j2000_et) {
  const double m5 = MeanArg(kMeanPlu200M5, t_j2000_et), m6 = MeanArg(kMeanPlu200M6, t_j2000_et),
               m9 = MeanArg(kMeanPlu200M9, t_j2000_et);
  const Harmonics own = OwnHarmonics(m9, 6, 0);
  Harmonics p;
  Accumulators a;
  p[0] = {1.0, 0.0};
  FillPerturberFromPlus(p, m5, 2);
  p[2] = Addthe(p[1], p[1]);
  RunTerms(kPlu200PertJup, own, p, t_j2000_et, a);
  FillPerturberFromPlus(p, m6, 2);
  RunTerms(kPlu200PertSat, own, p, t_j2000_et, a);
  ExplicitArgs x;
  x.t_j2000_et = t_j2000_et;
  const double phi = m5 - m6;
  x.three_body[0] = {std::cos(phi), std::sin(phi)};
  x.three_body[1] = Addthe(x.three_body[0], own[1]);
  RunExplicit(kPlu200ExplicitPertJus, x, a);

  // The series is referred to B1950; precess to the ecliptic and equinox of date.
  const double l = 360.0 * FractionalPart(0.6232469 + m9 / kP2 + a.dl / 1296000.0);
  const double b = -3.909434 + a.db / 3600.0;
  const double r = 40.7247248 + a.dr * 1e-5;
  constexpr double kDeg = 57.2957795;
  const double d = t_j2000_et + 0.5;
  const double node = 3.044;
  const double incl = 2.28e-4 * d;
  const double prec = (0.0243764 + 5.39e-6 * d) * d;
  const double lr = l / kDeg, br = b / kDeg;
  const double c1 = std::cos(incl), s1 = std::sin(incl);
  const double c2 = std::cos(br), s2 = std::sin(br);
  const double c3 = std::cos(node - lr), s3 = std::sin(node - lr);
  const double xx = c2 * c3;
  const double yy = c1 * c2 * s3 - s1 * s2;
  const double zz = s1 * c2 * s3 + c1 * s2;
  const double lat = kDeg * std::atan(zz / std::sqrt((1.0 - zz) * (1.0 + zz)));
  double rev = (node + prec - std::atan(yy / xx)) / kP2;
  if (!(xx > 0)) rev += 0.5;
  return {360.0 * FractionalPart(rev), lat, r};
}

Spherical PlanetSeries(int planet_number, double t_j2000_et) {
  switch (planet_number) {
    case 1: return Mer200(t_j2000_et);
    case 2: return Ven200(t_j2000_et);
    case 4: return Mar200(t_j2000_et);
    case 5: return Jup200(t_j2000_et);
    case 6: return Sat200(t_j2000_et);
    case 7: return Ura200(t_j2000_et);
    case 8: return Nep200(t_j2000_et);
    case 9: return Plu200(t_j2000_et);
    default: return {};
  }
}

namespace {

// The lunar theory's table of multiples of l, l', F, D (columns 0..3),
// each multiple scaled by the column factor to its power.
struct MoonTable {
  static constexpr int kMax = 6;
  CosSin e[4][2 * kMax + 1];
  const CosSin& at(int col, int mult) const { return e[col][mult + kMax]; }
  CosSin& at(int col, int mult) { return e[col][mult + kMax]; }
};

CosSin MoonTerm(const MoonTable& tab, int p, int q, int r, int s) {
  CosSin xy{1.0, 0.0};
  if (p != 0) xy = Addthe(xy, tab.at(0, p));
  if (q != 0) xy = Addthe(xy, tab.at(1, q));
  if (r != 0) xy = Addthe(xy, tab.at(2, r));
  if (s != 0) xy = Addthe(xy, tab.at(3, s));
  return xy;
}

double MoonSine(double phi_rev) { return std::sin(kMoonPi2 * FractionalPart(phi_rev)); }

}  // namespace

Spherical MoonSeries(double t_j2000_et) {
  // Long-period corrections of the mean elements (arc seconds).
  double s[7];
  for (int k = 0; k < 7; ++k) {
    const MoonLongPeriodicArg& g = kMoonLongPeriodicArgs[k];
    s[k] = MoonSine(g.phase_rev + g.rate_rev_per_century * t_j2000_et);
  }
  double dl0 = 0, dl = 0, dls = 0, df = 0;
  for (int k = 0; k < 7; ++k) {
    dl0 += kMoonLongPeriodicArgs[k].dl0 * s[k];
    dl += kMoonLongPeriodicArgs[k].dl * s[k];
    dls += kMoonLongPeriodicArgs[k].dls * s[k];
    df += kMoonLongPeriodicArgs[k].df * s[k];
  }
  const double dd = dl0 - dls;
  ExplicitArgs x;
  x.t_j2000_et = t_j2000_et;
  x.two_pi = kMoonPi2;
  double acc[6] = {0, 0, 0, 0, 0, 0};
  RunExplicit(kMoonExplicitLongPeriodic, x, acc);
  const double dgam = acc[static_cast<int>(Target::kDGam)];

  const double l0 = MeanArg(kMeanMoonL0, t_j2000_et, kMoonPi2) + dl0 / kMoonArc;
  const double l = MeanArg(kMeanMoonL, t_j2000_et, kMoonPi2) + dl / kMoonArc;
  const double ls = MeanArg(kMeanMoonLs, t_j2000_et, kMoonPi2) + dls / kMoonArc;
  const double f = MeanArg(kMeanMoonF, t_j2000_et, kMoonPi2) + df / kMoonArc;
  const double d = MeanArg(kMeanMoonD, t_j2000_et, kMoonPi2) + dd / kMoonArc;

  MoonTable tab;
  const double args[4] = {l, ls, f, d};
  const int maxes[4] = {4, 3, 4, 6};
  const double facs[4] = {1.000002208, 0.997504612 - 0.002495388 * t_j2000_et, 1.000002708 + 139.978 * dgam,
                          1.0};
  for (int col = 0; col < 4; ++col) {
    tab.at(col, 0) = {1.0, 0.0};
    tab.at(col, 1) = {std::cos(args[col]) * facs[col], std::sin(args[col]) * facs[col]};
    for (int j = 2; j <= maxes[col]; ++j) tab.at(col, j) = Addthe(tab.at(col, j - 1), tab.at(col, 1));
    for (int j = 1; j <= maxes[col]; ++j) tab.at(col, -j) = Conjugate(tab.at(col, j));
  }

  double dlam = 0, ds = 0, gam1c = 0, sinpi = 3422.7000;
  for (auto rows : {std::span<const MoonSolarTerm>(kMoonSolar1), std::span<const MoonSolarTerm>(kMoonSolar2),
                    std::span<const MoonSolarTerm>(kMoonSolar3)}) {
    for (const MoonSolarTerm& r : rows) {
      const CosSin xy = MoonTerm(tab, r.p, r.q, r.r, r.s);
      dlam += r.coeff_l * xy.s;
      ds += r.coeff_s * xy.s;
      gam1c += r.coeff_g * xy.c;
      sinpi += r.coeff_p * xy.c;
    }
  }
  double n = 0;
  for (const MoonSolarNTerm& r : kMoonSolarN) n += r.coeff_n * MoonTerm(tab, r.p, r.q, r.r, r.s).s;
  for (const MoonPlanetaryTerm& r : kMoonPlanetary)
    dlam += r.coeff_arcsec * MoonSine(r.phase_rev + r.rate_rev_per_century * t_j2000_et);

  const double sarg = f + ds / kMoonArc;
  const double fac = 1.000002708 + 139.978 * dgam;
  Spherical out;
  out.lon_deg = 360.0 * FractionalPart((l0 + dlam / kMoonArc) / kMoonPi2);
  out.lat_deg = (fac * (18518.511 + 1.189 + gam1c) * std::sin(sarg) - 6.24 * std::sin(3.0 * sarg) + n) /
                3600.0;
  out.dist = kMoonArc / (sinpi * 0.999953253);
  return out;
}

namespace {

struct Rates {
  double dl = 0;  // 1e-4 rad/day
  double dr = 0;  // 1e-4 AU/day
  double db = 0;  // 1e-4 rad/day
};

Rates BodyRates(std::span<const VelocityTerm> rows, const MeanArgument& arg, double t_j2000_et) {
  const double m = MeanArg(arg, t_j2000_et);
  CosSin h[5];
  h[0] = {1.0, 0.0};
  h[1] = {std::cos(m), std::sin(m)};
  for (int k = 2; k < 5; ++k) h[k] = Addthe(h[k - 1], h[1]);
  Rates r;
  for (const VelocityTerm& v : rows) {
    double f = v.func == RateFunc::kConst ? 1.0
               : v.func == RateFunc::kSin ? h[v.multiple].s
                                          : h[v.multiple].c;
    double term = v.coef * f;
    if (v.quantity == Rate::kDL) r.dl += term;
    else if (v.quantity == Rate::kDR) r.dr += term;
    else r.db += term;
  }
  return r;
}

Rates PlanetRates(int planet_number, double t_j2000_et) {
  switch (planet_number) {
    case 1: return BodyRates(kVelocityMercury, kMeanGeocenMercury, t_j2000_et);
    case 2: return BodyRates(kVelocityVenus, kMeanGeocenVenus, t_j2000_et);
    case 4: return BodyRates(kVelocityMars, kMeanGeocenMars, t_j2000_et);
    case 5: return BodyRates(kVelocityJupiter, kMeanGeocenJupiter, t_j2000_et);
    case 6: return BodyRates(kVelocitySaturn, kMeanGeocenSaturn, t_j2000_et);
    case 7: return BodyRates(kVelocityUranus, kMeanGeocenUranus, t_j2000_et);
    case 8: return BodyRates(kVelocityNeptune, kMeanGeocenNeptune, t_j2000_et);
    case 9: return BodyRates(kVelocityPluto, kMeanGeocenPluto, t_j2000_et);
    default: return {};
  }
}

// Position and velocity (1e-4 AU/day) from spherical coordinates and rates.
void Posvel(const Spherical& p, const Rates& r, Vec3& pos, Vec3& vel) {
  const double cl = CosDeg(p.lon_deg), sl = SinDeg(p.lon_deg);
  const double cb = CosDeg(p.lat_deg), sb = SinDeg(p.lat_deg);
  pos = {p.dist * cl * cb, p.dist * sl * cb, p.dist * sb};
  vel.x = r.dr * cl * cb - r.dl * p.dist * sl * cb - r.db * p.dist * cl * sb;
  vel.y = r.dr * sl * cb + r.dl * p.dist * cl * cb - r.db * p.dist * sl * sb;
  vel.z = r.dr * sb + r.db * p.dist * cb;
}

}  // namespace

GeocentricVectors Geocen(double t_j2000_et, const Spherical& planet, const Spherical& sun, int planet_number,
                         Reduction mode) {
  // The Sun's rates are the book's: 172.00 + 5.75 sin M and 2.87 cos M. For
  // elliptic motion the periodic parts would go with cos M and sin M the other
  // way round; the interchange moves the aberration by up to 0.9" and is kept
  // so that the results stay the book's.
  Rates sun_r, planet_r;
  if (mode != Reduction::kGeometric) {
    sun_r = BodyRates(kVelocitySun, kMeanGeocenSun, t_j2000_et);
    if (planet_number == 3) {
      planet_r = {sun_r.dl, sun_r.dr, -sun_r.db};
    } else if (planet_number != 0) {
      planet_r = PlanetRates(planet_number, t_j2000_et);
    }
  }
  GeocentricVectors g;
  Vec3 vs, vp;
  Posvel(sun, sun_r, g.geo_sun, vs);
  Posvel(planet, planet_r, g.helio_planet, vp);
  g.geo = {g.helio_planet.x + g.geo_sun.x, g.helio_planet.y + g.geo_sun.y, g.helio_planet.z + g.geo_sun.z};
  g.delta0_au = std::sqrt(g.geo.x * g.geo.x + g.geo.y * g.geo.y + g.geo.z * g.geo.z);
  if (planet_number == 3) {
    g.geo = {};
    g.delta0_au = 0;
  }
  const double fac = 0.00578 * g.delta0_au * 1e-4;
  if (mode == Reduction::kAstrometric) {
    g.geo.x -= fac * vp.x;
    g.geo.y -= fac * vp.y;
    g.geo.z -= fac * vp.z;
  } else if (mode == Reduction::kApparent) {
    g.geo.x -= fac * (vp.x + vs.x);
    g.geo.y -= fac * (vp.y + vs.y);
    g.geo.z -= fac * (vp.z + vs.z);
  }
  return g;
}

Vec3 EclEqu(double t_j2000_et, const Vec3& v) {
  const double eps = 23.43929111 -
                     (46.8150 + (0.00059 - 0.001813 * t_j2000_et) * t_j2000_et) * t_j2000_et / 3600.0;
  const double c = CosDeg(eps), s = SinDeg(eps);
  return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}

Vec3 NutEqu(double t_j2000_et, const Vec3& v) {
  // The nutation arguments are reduced without the shift into [0, 1).
  auto arg = [t_j2000_et](const MeanArgument& a) {
    const double x = a.c0_rev + a.c1_rev_per_century * t_j2000_et;
    return kP2 * (x - std::trunc(x));
  };
  ExplicitArgs x;
  x.t_j2000_et = t_j2000_et;
  x.nut_ls = arg(kMeanNutequLs);
  x.nut_d = arg(kMeanNutequD);
  x.nut_f = arg(kMeanNutequF);
  x.nut_n = arg(kMeanNutequN);
  double acc[6] = {0, 0, 0, 0, 0, 0};
  RunExplicit(kNutequExplicitNutation, x, acc);
  const double dpsi = acc[static_cast<int>(Target::kDPsi)] / kNutArc;
  const double deps = acc[static_cast<int>(Target::kDEps)] / kNutArc;
  const double eps = 0.4090928 - 2.2696e-4 * t_j2000_et;
  const double c = dpsi * std::cos(eps), s = dpsi * std::sin(eps);
  const double dx = -(c * v.y + s * v.z);
  const double dy = c * v.x - deps * v.z;
  const double dz = s * v.x + deps * v.y;
  return {v.x + dx, v.y + dy, v.z + dz};
}

Vec3 Cart(double r, double theta_deg, double phi_deg) {
  const double rcst = r * CosDeg(theta_deg);
  return {rcst * CosDeg(phi_deg), rcst * SinDeg(phi_deg), r * SinDeg(theta_deg)};
}

double Atn2(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (ax == 0 && ay == 0) return 0.0;
  double phi = ax > ay ? std::atan(ay / ax) / kRad : 90.0 - std::atan(ax / ay) / kRad;
  if (x < 0) phi = 180.0 - phi;
  if (y < 0) phi = -phi;
  return phi;
}

Spherical Polar(const Vec3& v) {
  const double rho2 = v.x * v.x + v.y * v.y;
  Spherical p;
  p.dist = std::sqrt(rho2 + v.z * v.z);
  p.lon_deg = Atn2(v.y, v.x);
  if (p.lon_deg < 0) p.lon_deg += 360.0;
  p.lat_deg = Atn2(v.z, std::sqrt(rho2));
  return p;
}

}  // namespace zora::series

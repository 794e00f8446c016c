// Aspect figures: planetary pictures over pairs of bodies (kind 43), figures
// of three or four bodies (kind 45) and the pair figure (kind 47).
//
// Kind 43, planetary pictures. The bodies of the set are read at the current
// moment (Option 1: from the snapshot, otherwise from the chart). Every two
// different pairs (a, b) and (c, d) of set members (a < b, c < d; a pair is
// named by 10000 x smaller + larger + 10001, and the two names must differ)
// are measured by the figure's deviation in degrees; the figure holds when
// the deviation is below Orb. With sep the angular distance (0..180), D the
// signed difference (-180..180), mid the nearer midpoint:
//   0  equal distances               |sep(a,b) - sep(c,d)|
//   1  as 0 without the Moon
//   2  equal signed distances        |D(D(b,a), D(d,c))|
//   3  as 2 without the Moon
//   4  distances adding to 90        |sep(a,b) + sep(c,d) - 90|
//   5  distances adding to 180       |sep(a,b) + sep(c,d) - 180|
//   6  distances 90 apart            ||sep(a,b) - sep(c,d)| - 90|
//   7  sums square                   ||D(a+b, c+d)| - 90|
//   8  sums opposite                 ||D(a+b, c+d)| - 180|
//   9  signed distances square       ||D(D(b,a), D(d,c))| - 90|
//   10 equal midpoints               |D(mid(a,b), mid(c,d))|
//   11 as 10 without the Moon
//   12 midpoints on one axis         min(|D|, 180 - |D|) of the midpoints
//   13 midpoints square              ||D(mid(a,b), mid(c,d))| - 90|
//   14 signed distances opposite     ||D(D(b,a), D(d,c))| - 180|
//   15 midpoints mirrored about 0 Aries (contra-antiscia)  |D(mid + mid, 0)|
//   16 needs a chart configuration score this system does not have: false
//   17 midpoints mirrored about 0 Cancer (antiscia)        |D(mid + mid, 180)|
//   18 signed distances adding to 180 |D(D(b,a) + D(d,c), 180)|
// The best (smallest) deviation over all pairs of pairs is the result:
// Measure = that deviation, Strength = the weighting curve of it with Orb.
//
// Kind 45, aspect figures. The walked three or four bodies are read at the
// current moment (FromTransit 1: snapshot, else chart) and matched, in every
// order, against the figures of FigureSet (empty: all figures of the size):
//   three bodies: 1 grand trine (120, 120, 120), 2 T-square (180, 90, 90),
//                 3 finger of God (60, 150, 150), 4 small trine (60, 60, 120)
//   four bodies:  5 grand cross (90 x 4 around, 180 x 2 across), 6 kite
//                 (grand trine with an opposition and two sextiles),
//                 7 mystic rectangle (60, 120, 60, 120 around, 180 x 2 across)
// Each aspect of a figure has an orb of OrbFactor x (8 for 90, 120 and 180;
// 6 for 60; 3 for 150 degrees) and is graded by the straight line
// 1 - deviation / orb; a figure's value is the smallest grade of its aspects
// (0 when one aspect is out of orb). Strength = the best figure value; the
// result is true when it is above 0. Measure stays 0.
//
// Kind 47, pair figure. A (from the snapshots) and B (from the snapshots)
// within 30 degrees of each other at the current moment, whose midpoint
// returns to the midpoint of the same two bodies in the current chart (the
// reference): deviation = angular distance of the two midpoints, true when it
// is below Orb; Strength = the weighting curve of the deviation with Orb.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "astro/lunations.h"
#include "events/aspects.h"
#include "events/event_kinds.h"
#include "events/event_settings.h"

namespace zora {

namespace {

double Sep(double a, double b) { return std::fabs(SignedDiff(a, b)); }

double Mid(double a, double b) { return Wrap360(Midpoint(a, b)); }

double PictureDeviation(int figure, double a, double b, double c, double d) {
  switch (figure) {
    case 0:
    case 1: return std::fabs(Sep(a, b) - Sep(c, d));
    case 2:
    case 3: return Sep(SignedDiff(b, a), SignedDiff(d, c));
    case 4: return std::fabs(Sep(a, b) + Sep(c, d) - 90.0);
    case 5: return std::fabs(Sep(a, b) + Sep(c, d) - 180.0);
    case 6: return std::fabs(std::fabs(Sep(a, b) - Sep(c, d)) - 90.0);
    case 7: return std::fabs(Sep(a + b, c + d) - 90.0);
    case 8: return std::fabs(Sep(a + b, c + d) - 180.0);
    case 9: return std::fabs(Sep(SignedDiff(b, a), SignedDiff(d, c)) - 90.0);
    case 10:
    case 11: return Sep(Mid(a, b), Mid(c, d));
    case 12: {
      double s = Sep(Mid(a, b), Mid(c, d));
      return std::min(s, 180.0 - s);
    }
    case 13: return std::fabs(Sep(Mid(a, b), Mid(c, d)) - 90.0);
    case 14: return std::fabs(Sep(SignedDiff(b, a), SignedDiff(d, c)) - 180.0);
    case 15: return Sep(Mid(a, b) + Mid(c, d), 0.0);
    case 17: return Sep(Mid(a, b) + Mid(c, d), 180.0);
    case 18: return Sep(SignedDiff(b, a) + SignedDiff(d, c), 180.0);
    default: return kNoValue;
  }
}

bool WithoutMoon(int figure) { return figure == 1 || figure == 3 || figure == 11; }

double ReadCurrentLon(const EventCall& call, bool from_snapshot, int body) {
  return ReadQuantity(call, BodySource{from_snapshot, false}, body, Quantity::Longitude, kCur);
}

}  // namespace

// Kind 43.
bool EvaluatePlanetaryPictures(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TPicturesParams& k = p.Pictures;
  if (k.Figure < 0 || k.Figure > 18 || k.Figure == 16 || !(k.Orb > 0)) return false;
  struct Body {
    int number;
    double lon;
  };
  std::array<Body, 40> bodies;
  int count = 0;
  for (int n = 0; n < 40; ++n) {
    if (!k.BodySet.contains(n) || (n == 1 && WithoutMoon(k.Figure))) continue;
    double lon = ReadCurrentLon(call, k.Option == 1, n);
    if (!IsMissing(lon)) bodies[count++] = {n, lon};
  }
  struct Pair {
    int key;
    double a, b;
  };
  std::vector<Pair> pairs;
  pairs.reserve(count * (count - 1) / 2 + 1);
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      pairs.push_back({10000 * bodies[i].number + bodies[j].number + 10001, bodies[i].lon, bodies[j].lon});
  double best = kNoValue;
  for (size_t i = 0; i < pairs.size(); ++i)
    for (size_t j = i + 1; j < pairs.size(); ++j) {
      if (pairs[i].key == pairs[j].key) continue;
      best = std::min(best, PictureDeviation(k.Figure, pairs[i].a, pairs[i].b, pairs[j].a, pairs[j].b));
    }
  if (!(best < k.Orb)) return false;
  r.measure = best;
  r.strength = WeightCurve(kCurveKind, best, kCurveShape, 0, k.Orb);
  return true;
}

namespace {

struct FigureAspect {
  int i, j;
  double angle;
};

struct FigureShape {
  int id;
  int size;
  int count;
  FigureAspect aspects[6];
};

constexpr FigureShape kFigures[] = {
    {1, 3, 3, {{0, 1, 120}, {1, 2, 120}, {0, 2, 120}}},
    {2, 3, 3, {{0, 1, 180}, {0, 2, 90}, {1, 2, 90}}},
    {3, 3, 3, {{0, 1, 60}, {0, 2, 150}, {1, 2, 150}}},
    {4, 3, 3, {{0, 1, 60}, {1, 2, 60}, {0, 2, 120}}},
    {5, 4, 6, {{0, 1, 90}, {1, 2, 90}, {2, 3, 90}, {3, 0, 90}, {0, 2, 180}, {1, 3, 180}}},
    {6, 4, 6, {{0, 1, 120}, {1, 2, 120}, {0, 2, 120}, {0, 3, 180}, {1, 3, 60}, {2, 3, 60}}},
    {7, 4, 6, {{0, 1, 60}, {1, 2, 120}, {2, 3, 60}, {3, 0, 120}, {0, 2, 180}, {1, 3, 180}}},
};

double BaseOrb(double angle) {
  if (angle == 60) return 6.0;
  if (angle == 150) return 3.0;
  return 8.0;
}

double FigureValue(const FigureShape& f, const double* lon, const int* order, double factor) {
  double value = 1.0;
  for (int n = 0; n < f.count; ++n) {
    const FigureAspect& a = f.aspects[n];
    double orb = BaseOrb(a.angle) * factor;
    double dev = std::fabs(Sep(lon[order[a.i]], lon[order[a.j]]) - a.angle);
    if (!(orb > 0) || !(dev < orb)) return 0.0;
    value = std::min(value, 1.0 - dev / orb);
  }
  return value;
}

}  // namespace

// Kind 45.
bool EvaluateAspectFigure(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TAspectFigureParams& k = p.AspectFigure;
  if (k.FigureSize != 3 && k.FigureSize != 4) return false;
  double lon[4];
  for (int i = 0; i < k.FigureSize; ++i) {
    lon[i] = ReadCurrentLon(call, k.FromTransit == 1, k.Bodies[i]);
    if (IsMissing(lon[i])) return false;
  }
  const double factor = k.OrbFactor;
  int order[4] = {0, 1, 2, 3};
  double best = 0.0;
  for (const FigureShape& f : kFigures) {
    if (f.size != k.FigureSize) continue;
    if (!k.FigureSet.empty() && !k.FigureSet.contains(f.id)) continue;
    for (int i = 0; i < 4; ++i) order[i] = i;
    do {
      best = std::max(best, FigureValue(f, lon, order, factor));
    } while (std::next_permutation(order, order + k.FigureSize));
  }
  if (!(best > 0)) return false;
  r.strength = best;
  return true;
}

// Kind 47.
bool EvaluatePairFigure(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TPairFigureParams& k = p.PairFigure;
  if (k.BodyA == k.BodyB || !(k.Orb > 0)) return false;
  double a = ReadCurrentLon(call, true, k.BodyA), b = ReadCurrentLon(call, true, k.BodyB);
  double ra = ReadCurrentLon(call, false, k.BodyA), rb = ReadCurrentLon(call, false, k.BodyB);
  if (IsMissing(a) || IsMissing(b) || IsMissing(ra) || IsMissing(rb)) return false;
  if (!(Sep(a, b) < 30.0)) return false;
  double dev = Sep(Mid(a, b), Mid(ra, rb));
  if (!(dev < k.Orb)) return false;
  r.strength = WeightCurve(kCurveKind, dev, kCurveShape, 0, k.Orb);
  return true;
}

}  // namespace zora

// Position events: sign and house (kind 0), degree range (4, and the degree
// marks of 49 which the model turns into kind 4), figure templates (10), the
// next body ahead (17), intercepted signs (18), receptions (19, 20),
// dispositors (21), clusters (23), dignities (24), the Moon's next aspect
// (25) and sign or house distances (27).

#include "events/position_events.h"

#include <cmath>
#include <cstring>

#include "astro/angles.h"
#include "astro/ayanamsa.h"
#include "astro/chart_compute.h"
#include "astro/chart_record.h"
#include "events/aspects.h"
#include "events/body_condition.h"
#include "events/event_kinds.h"
#include "events/event_settings.h"
#include "events/house_of.h"
#include "events/rulerships.h"

namespace zora {

const TFigureTemplate FigureTemplates[kFigureTemplateCount + 1] = {
    {"", "", "", 0, 1, {}},
    {"GRAND TRINE", "Grand Trine", "gr trine", 2, 1, {120, 240}},
    {"GRAND SQUARE", "Grand Square", "gr sqr", 3, 1, {90, 180, 270}},
    {"MYSTIC RECTANGLE", "Mystic Rectangle", "mystic r", 3, 0, {60, 180, 240}},
    {"KITE", "Kite", "Kite", 3, 1, {120, 180, 240}},
    {"T SQUARE", "T Square", "T Square", 2, 1, {90, 270}},
    {"THE FINGER OF GOD", "Finger of God", "Finger of God 150-150-6", 2, 1, {150, 210}},
    {"60-60-120", "60-60-120", "60-60-120", 2, 1, {60, 300}},
    {"120-60-180", "120-60-180", "120-60-180", 2, 0, {60, 240}},
    {"GRAND QUINTILE", "Grand Quintile", "gr quintile", 4, 1, {72, 144, 216, 288}},
    {"GRAND SEXTILE", "Grand Sextile", "gr sextile", 5, 1, {60, 120, 180, 240, 300}},
};

namespace {

// Bodies that may rule a sign (Sun .. Pluto).
constexpr int kRulerBodies = 10;

double LonAt(const EventCall& call, BodySource src, int body, int moment) {
  return ReadQuantity(call, src, body, Quantity::Longitude, moment);
}

// The twelve cusps (points 18..29) of the snapshot or the chart of a moment;
// false when one of them has no value.
bool CuspsAt(const EventCall& call, bool from_snapshot, int moment, double (&cusps)[12]) {
  const BodySource src{from_snapshot, false};
  for (int h = 0; h < 12; ++h) {
    cusps[h] = LonAt(call, src, point::Cusp(h + 1), moment);
    if (IsMissing(cusps[h])) return false;
  }
  return true;
}

// The sign of a longitude (1..12); 0 for a missing one.
int SignOf(double lon) { return IsMissing(lon) ? 0 : SignNumber(Wrap360(lon)); }

// x on the arc travelled from a to b (the shorter one), both ends included.
bool OnArc(double x, double a, double b) {
  const double d = SignedDiff(b, a), e = SignedDiff(x, a);
  return d >= 0 ? (e >= 0 && e <= d) : (e <= 0 && e >= d);
}

// x between a and b, both ends included.
bool Between(double x, double a, double b) { return a <= b ? (x >= a && x <= b) : (x >= b && x <= a); }

// The members of a set among 0..limit-1 as a bit mask.
std::uint64_t MaskOf(const Set256& set, int limit) {
  std::uint64_t m = 0;
  for (int i = 0; i < limit; ++i)
    if (set.contains(i)) m |= std::uint64_t{1} << i;
  return m;
}

// A body's dignity value as a model gives it in a byte: 255 is "none" (-1).
int DignityValueOf(std::uint8_t v) { return static_cast<std::int8_t>(v); }

}  // namespace

// ---- Kind 0: sign and house position.

bool EvaluateSignHouse(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TSignHouseParams& k = p.SignHouse;
  const Quantity q = QuantityOf(k.Quantity);
  switch (q) {
    case Quantity::Longitude:
    case Quantity::RightAscension:
    case Quantity::HelioLongitude:
    case Quantity::MundanePosition:
    case Quantity::SiderealLongitude: break;
    default: return false;
  }
  const BodySource src = LoneSource(k.FromTransit);
  const bool crossing = p.Mode == 1;
  const bool sidereal = q == Quantity::SiderealLongitude;
  const Quantity read_q = sidereal ? Quantity::Longitude : q;
  // The house half of the test needs a longitude (or, crossing, the mundane
  // position); for other quantities it is dropped.
  const bool house_quantity = q == Quantity::Longitude || q == Quantity::SiderealLongitude ||
                              (crossing && q == Quantity::MundanePosition);
  const bool sign_given = !k.SignSet.empty();
  const bool house_given = house_quantity && !k.HouseSet.empty();
  const bool cusps_from_snapshot = k.HouseSource == 1;

  // The tested value (sidereal for quantity 10) and the plain value that the
  // houses are found for, at the current and (crossing) the next moment. The
  // ayanamsa is that of the current moment for both (it moves 50" a year).
  const int last = crossing ? kNext : kCur;
  double value[3] = {kNoValue, kNoValue, kNoValue}, plain[3] = {kNoValue, kNoValue, kNoValue};
  const double ayanamsa = sidereal ? Ayanamsa(CurrentTime(call, src.from_snapshot)) : 0;
  for (int m = kCur; m <= last; ++m) {
    plain[m] = ReadQuantity(call, src, k.Body, read_q, m);
    if (IsMissing(plain[m])) return false;
    value[m] = sidereal ? Wrap360(plain[m] - ayanamsa) : plain[m];
  }

  TSignHouseParams& out = r.out.SignHouse;
  out.SignSet.clear();
  out.HouseSet.clear();

  if (!crossing) {
    const int s = sign_given ? SignOf(value[kCur]) : 0;
    r.strength = value[kCur];
    int h = 0;
    if (house_given) {
      double cusps[12];
      if (CuspsAt(call, cusps_from_snapshot, kCur, cusps)) h = HouseOf(cusps, plain[kCur]);
    }
    r.measure = h;
    if (k.SignSet.contains(s)) out.SignSet.insert(s);
    if (house_given && k.HouseSet.contains(h)) out.HouseSet.insert(h);
  } else {
    const bool snap_times = src.from_snapshot;
    const double t1 = CurrentTime(call, snap_times), t2 = NextTime(call, snap_times);
    const int s1 = SignOf(value[kCur]), s2 = SignOf(value[kNext]);
    if (s1 != s2 && k.SignSet.contains(s2)) {
      const bool forward = SignedDiff(30.0 * s2, 30.0 * s1) >= 0;
      out.SignSet.insert(s2);
      if (call.want_time) {
        const double boundary = (s2 - 1) * 30.0 + (forward ? 0.0 : 30.0);
        r.out.EventTime = ZeroCrossingTime(SignedDiff(value[kCur], boundary),
                                           SignedDiff(value[kNext], boundary), t1, t2);
      }
    }
    if (house_given) {
      // Houses of the value at both moments: against the current chart's
      // cusps, or against the current and the next snapshot's.
      const double* lon = q == Quantity::MundanePosition ? value : plain;
      double cusps1[12], cusps2[12];
      int h1 = 0, h2 = 0;
      if (cusps_from_snapshot) {
        if (CuspsAt(call, true, kCur, cusps1) && CuspsAt(call, true, kNext, cusps2)) {
          h1 = HouseOf(cusps1, lon[kCur]);
          h2 = HouseOf(cusps2, lon[kNext]);
        }
      } else if (CuspsAt(call, false, kCur, cusps1)) {
        std::memcpy(cusps2, cusps1, sizeof cusps1);
        h1 = HouseOf(cusps1, lon[kCur]);
        h2 = HouseOf(cusps1, lon[kNext]);
      }
      if (h1 != 0 && h2 != 0 && h1 != h2 && k.HouseSet.contains(h2)) {
        const bool forward = SignedDiff(30.0 * h2, 30.0 * h1) >= 0;
        out.HouseSet.insert(h2);
        if (call.want_time) {
          // The cusp crossed: that of the house entered going forward, that of
          // the house left going backward; snapshot cusps move with the
          // moments. The distance to it is taken signed (-180..180) so that
          // it passes zero where the body meets the cusp.
          const int cusp = (forward ? h2 : h1) - 1;
          r.out.EventTime = ZeroCrossingTime(SignedDiff(lon[kCur], cusps1[cusp]),
                                             SignedDiff(lon[kNext], cusps2[cusp]), t1, t2);
        }
      }
    }
  }
  const bool sign_found = !out.SignSet.empty(), house_found = !out.HouseSet.empty();
  if (!sign_given && !house_given) return true;
  if (!sign_given) return house_found;
  if (!house_given) return sign_found;
  return sign_found || house_found;
}

// ---- Kind 4: degree range (and kind 49 made into kind 4 by the model).

namespace {

// Points that jump from one value to the next instead of moving: the eclipse
// and syzygy points and points 35 and 36.
bool JumpingPoint(int body) { return body == 15 || body == 16 || body == 17 || body == 35 || body == 36; }

}  // namespace

bool EvaluateDegreeRange(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TDegreeRangeParams& k = p.DegreeRange;
  const int q = k.Quantity;
  bool linear;
  switch (QuantityOf(q)) {
    case Quantity::Longitude:
    case Quantity::RightAscension:
    case Quantity::HelioLongitude:
    case Quantity::SynodicPhase: linear = false; break;
    case Quantity::Latitude:
    case Quantity::Declination:
    case Quantity::HelioLatitude: linear = true; break;
    default: return false;
  }
  if (k.SignBase > 12) return false;
  const double base = k.SignBase == 0 ? 0.0 : (k.SignBase - 1) * 30.0;
  double lo = base + k.Low, hi = base + k.High;
  if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
  if (!linear) {
    lo = Wrap360(lo);
    hi = Wrap360(hi);
  }
  // The limits decide the mode: one limit is a crossing, two a range.
  const bool crossing = k.Low == k.High;
  const BodySource src = LoneSource(k.FromTransit);
  auto read = [&](int moment) { return ReadQuantity(call, src, k.Body, q, moment); };
  // Angular ranges are the shorter arc between the limits, both included.
  auto in_range = [&](double x) { return linear ? Between(x, lo, hi) : OnArc(x, lo, hi); };

  bool hit;
  if (JumpingPoint(k.Body)) {
    // Only the value the point will have counts. As a crossing: the point
    // jumped (its value changed) into the degree that begins at the limit.
    const double next = read(kNext);
    if (IsMissing(next)) return false;
    if (crossing) {
      const double cur = read(kCur);
      if (IsMissing(cur)) return false;
      const double into = linear ? next - lo : Wrap360(next - lo);
      hit = cur != next && into >= 0 && into < 1.0;
    } else {
      hit = in_range(next);
    }
  } else if (crossing) {
    const double v1 = read(kCur), v2 = read(kNext);
    if (IsMissing(v1) || IsMissing(v2)) return false;
    // The limit reached from the current moment on, before the next: the
    // arc [v1, v2) holds it, so a body standing at the limit at one sample is
    // counted once.
    const double s1 = linear ? v1 - lo : SignedDiff(v1, lo);
    const double s2 = linear ? v2 - lo : SignedDiff(v2, lo);
    const double moved = linear ? v2 - v1 : SignedDiff(v2, v1);
    hit = moved > 0 ? (s1 <= 0 && s2 > 0) : moved < 0 ? (s1 >= 0 && s2 < 0) : false;
    // An angular value far from the limit changes sign at the opposite point.
    if (hit && !linear && std::fabs(s1) > std::fabs(moved)) hit = false;
    if (hit && call.want_time)
      r.out.EventTime = ZeroCrossingTime(s1, s2, CurrentTime(call, src.from_snapshot),
                                         NextTime(call, src.from_snapshot));
  } else {
    const double v0 = read(kPrev), v1 = read(kCur);
    if (IsMissing(v0) || IsMissing(v1)) return false;
    const double width = linear ? std::fabs(hi - lo) : std::fabs(SignedDiff(hi, lo));
    const double moved = linear ? std::fabs(v1 - v0) : std::fabs(SignedDiff(v1, v0));
    if (width > moved) {
      hit = in_range(v1);
    } else {
      // The body moves farther in a step than the range is wide: it counts
      // when it swept over the range.
      const double v2 = read(kNext);
      if (IsMissing(v2)) return false;
      auto on = [&](double x, double a, double b) { return linear ? Between(x, a, b) : OnArc(x, a, b); };
      hit = on(lo, v0, v1) && (on(hi, v1, v2) || on(hi, v0, v1));
    }
  }
  if (!hit) return false;
  r.strength = 1.0;
  return true;
}

// ---- Kind 10: point against a set of bodies through a figure template.
//
// The figure is laid from the body's position: its points follow one another
// around the circle at the template's offsets (for templates that are not
// symmetric also at the mirrored offsets, the better of the two counting).
// Matching is chained: the first point is the body itself; each further
// point is looked for at the template's step from the body found at the point
// before it, and the closing step from the last point back to the body must
// hold as well. Every step must come within the orb (strictly) of its
// template angle; a body of the set fills at most one point. Each step is
// weighted by the raised-cosine curve of its deviation over the orb, the
// figure's value is its weakest step, and when several bodies could fill the
// points the best-valued filling counts. So a figure is exactly as good as
// its loosest link, and deviations cannot add up around the figure.

namespace {

struct FigureSearch {
  const double* steps;  // template steps between consecutive points, then the closing step
  int points;           // further points
  const double* pos;
  int n;
  double orb;
  double origin;
  double best = 0;

  void Extend(int k, double from, std::uint64_t used, double weakest) {
    if (k == points) {
      const double dev = SignedDiff(origin, from + steps[k]);
      if (!(std::fabs(dev) < orb)) return;
      const double w = std::fmin(weakest, WeightCurve(kCurveKind, dev, kCurveShape, 0, orb));
      if (w > best) best = w;
      return;
    }
    for (int j = 0; j < n; ++j) {
      if ((used >> j) & 1 || IsMissing(pos[j])) continue;
      const double dev = SignedDiff(pos[j], from + steps[k]);
      if (!(std::fabs(dev) < orb)) continue;
      const double w = std::fmin(weakest, WeightCurve(kCurveKind, dev, kCurveShape, 0, orb));
      if (w <= best) continue;  // cannot beat the filling found already
      Extend(k + 1, pos[j], used | (std::uint64_t{1} << j), w);
    }
  }
};

}  // namespace

double FigureValue(const TFigureTemplate& figure, double origin, const double* others, int n, double orb) {
  const int points = figure.FurtherPoints;
  if (IsMissing(origin) || !(orb > 0) || points < 1 || points > 5 || n > 64) return 0;
  double best = 0;
  for (int dir = 0; dir < (figure.Symmetric == 1 ? 1 : 2); ++dir) {
    const double sign = dir == 0 ? 1.0 : -1.0;
    double steps[6];
    double prev = 0;
    for (int i = 0; i < points; ++i) {
      steps[i] = sign * (figure.Offsets[i] - prev);
      prev = figure.Offsets[i];
    }
    steps[points] = sign * (360.0 - prev);
    FigureSearch s{steps, points, others, n, orb, origin};
    s.best = best;
    s.Extend(0, origin, 0, 1.0);
    best = s.best;
  }
  return best;
}

bool EvaluateFigureTemplate(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TFigureTemplateParams& k = p.FigureTemplate;
  if (k.Template < 1 || k.Template > kFigureTemplateCount) return false;
  Quantity q;
  switch (k.Quantity) {  // the kind's own codes
    case 0: q = Quantity::Longitude; break;
    case 1: q = Quantity::HelioLongitude; break;
    default: return false;
  }
  const double origin = ReadQuantity(call, LoneSource(k.FromTransit), k.Body, q, kCur);
  if (IsMissing(origin)) return false;
  const BodySource set_src = LoneSource(k.SetSource);
  double pos[kPointCount];
  int n = 0;
  for (int b = 0; b < kPointCount; ++b) {
    if (!k.BodySet.contains(b)) continue;
    if (b == k.Body && k.SetSource == k.FromTransit) continue;  // the body itself
    const double v = ReadQuantity(call, set_src, b, q, kCur);
    if (!IsMissing(v)) pos[n++] = v;
  }
  const double value = FigureValue(FigureTemplates[k.Template], origin, pos, n, k.Orb);
  if (!(value > 0)) return false;
  r.strength = value;
  return true;
}

// ---- Kind 17: the next body ahead.

bool EvaluateNextBodyAhead(const TEventParams& p, const EventCall& call, EventResult& /*r*/) {
  const TBodyPairParams& k = p.BodyPair;
  const BodySource src = LoneSource(k.FromTransit);
  const double a = LonAt(call, src, k.BodyA, kCur);
  if (IsMissing(a)) return false;
  int nearest = -1;
  double nearest_d = 0;
  for (int b = 0; b < kRulerBodies; ++b) {
    if (b == k.BodyA) continue;
    const double v = LonAt(call, src, b, kCur);
    if (IsMissing(v)) continue;
    const double d = SignedDiff(v, a);
    if (d > 0 && (nearest < 0 || d < nearest_d)) {  // ties keep the lower number
      nearest = b;
      nearest_d = d;
    }
  }
  return nearest >= 0 && nearest == k.BodyB;
}

// ---- Kind 18: house cusp signs (intercepted signs).

bool InInterceptedSign(const double cusps[12], double lon_deg) {
  const int h = HouseOf(cusps, lon_deg);
  if (h == 0) return false;
  const int s = SignOf(lon_deg);
  return s != SignOf(cusps[h - 1]) && s != SignOf(cusps[h % 12]);
}

namespace {

// True when the house (1..12) has a whole sign inside it: the signs on its
// cusp and on the next cusp are neither equal nor consecutive.
bool HouseHoldsInterceptedSign(const double cusps[12], int house) {
  const int s1 = SignOf(cusps[house - 1]), s2 = SignOf(cusps[house % 12]);
  const int step = (s2 - s1 + 12) % 12;
  return step != 0 && step != 1;
}

}  // namespace

bool EvaluateCuspSigns(const TEventParams& p, const EventCall& call, EventResult& /*r*/) {
  const TCuspSignParams& k = p.CuspSign;
  double cusps[12];
  if (!CuspsAt(call, k.CuspSource == 1, kCur, cusps)) return false;
  switch (k.TestMode) {
    case 0: {
      const double lon = LonAt(call, LoneSource(k.BodySource), k.Body, kCur);
      return !IsMissing(lon) && InInterceptedSign(cusps, lon);
    }
    case 1:
      for (int h = 1; h <= 12; ++h)
        if (k.HouseSet.contains(h) && HouseHoldsInterceptedSign(cusps, h)) return true;
      return false;
    default: return false;
  }
}

// ---- Kind 19: mutual reception.

bool EvaluateMutualReception(const TEventParams& p, const EventCall& call, EventResult& /*r*/) {
  const TBodyPairParams& k = p.BodyPair;
  const BodySource src = LoneSource(k.FromTransit);
  const double a = LonAt(call, src, k.BodyA, kCur), b = LonAt(call, src, k.BodyB, kCur);
  if (IsMissing(a) || IsMissing(b)) return false;
  return IsSignRuler(k.BodyB, SignOf(a)) && IsSignRuler(k.BodyA, SignOf(b));
}

// ---- Kind 20: mutual reception of houses.

namespace {

// The rulers (bodies 0..9) of the sign on the cusp of a house 1..12.
std::uint32_t CuspRulers(const double cusps[12], int house) {
  if (house < 1 || house > 12) return 0;
  return DignityMask(kDignityRuler, SignOf(cusps[house - 1])) & ((1u << kRulerBodies) - 1);
}

// Whether some body of the mask stands in the house (cusps and bodies from
// one source).
bool SomeBodyInHouse(const EventCall& call, BodySource src, std::uint32_t bodies, const double cusps[12],
                     int house) {
  for (int b = 0; b < kRulerBodies; ++b)
    if ((bodies >> b) & 1 && HouseOf(cusps, LonAt(call, src, b, kCur)) == house) return true;
  return false;
}

}  // namespace

bool EvaluateHouseReception(const TEventParams& p, const EventCall& call, EventResult& /*r*/) {
  const THouseReceptionParams& k = p.HouseReception;
  if (k.House1 < 1 || k.House1 > 12 || k.House2 < 1 || k.House2 > 12) return false;
  const BodySource src = LoneSource(k.FromTransit);
  double cusps[12];
  if (!CuspsAt(call, src.from_snapshot, kCur, cusps)) return false;
  return SomeBodyInHouse(call, src, CuspRulers(cusps, k.House1), cusps, k.House2) &&
         SomeBodyInHouse(call, src, CuspRulers(cusps, k.House2), cusps, k.House1);
}

// ---- Kind 21: dispositor conditions.

bool EvaluateDispositor(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TDispositorParams& k = p.Dispositor;
  const BodySource src = LoneSource(k.FromTransit);
  double cusps[12];
  if (!CuspsAt(call, k.CuspSource == 1, kCur, cusps)) return false;
  const std::uint32_t rulers = CuspRulers(cusps, k.House);
  if (k.SubMode == 1) r.out.Dispositor.HouseSet.clear();
  for (int b = 0; b < kRulerBodies; ++b) {
    if (!((rulers >> b) & 1)) continue;
    const double lon = LonAt(call, src, b, kCur);
    if (IsMissing(lon)) continue;
    switch (k.SubMode) {
      case 0:
        if (k.SignSet.contains(SignOf(lon))) return true;
        break;
      case 1: {
        const int h = HouseOf(cusps, lon);
        if (h != 0 && k.HouseSet.contains(h)) {
          r.out.Dispositor.HouseSet.insert(h);
          return true;
        }
        break;
      }
      case 2: {
        // A ruler that does not move between the moments moves neither way.
        if (b < 2) break;
        const double next = LonAt(call, src, b, kNext);
        if (IsMissing(next)) break;
        const double d = SignedDiff(next, lon);
        if (k.Direction == 1 ? d < 0 : k.Direction == 0 && d > 0) return true;
        break;
      }
      case 3: {
        const std::uint32_t others = CuspRulers(cusps, k.House2);
        const AspectTypeMask types = static_cast<AspectTypeMask>(MaskOf(k.AspectSet, 32));
        for (int c = 0; c < kRulerBodies; ++c) {
          if (c == b || !((others >> c) & 1)) continue;
          const double lon_c = LonAt(call, src, c, kCur);
          if (!IsMissing(lon_c) && AnyAspect(types, lon, lon_c, k.Orb)) return true;
        }
        break;
      }
      case 4:
        if (DignityBySign(b, lon) == DignityValueOf(k.DignityValue)) return true;
        break;
      case 5:
        if (DignityByHouse(b, cusps, lon) == DignityValueOf(k.DignityValue)) return true;
        break;
      case 6:
        if (InInterceptedSign(cusps, lon)) return true;
        break;
      default: return false;
    }
  }
  return false;
}

// ---- Kind 23: cluster.

bool ClusterAnywhere(const double* positions, int n, int min_count, double half_width) {
  if (min_count <= 0) return true;
  if (n < min_count || !(half_width >= 0)) return false;
  // The scan's centres are i / 10 for i = 0..3599. Each position covers a run
  // of consecutive centres; the runs are added up in one pass instead of
  // testing every centre against every position.
  constexpr int kCentres = 3600;
  auto covers = [&](double pos, int i) { return std::fabs(SignedDiff(pos, i / 10.0)) <= half_width; };
  int diff[kCentres + 1] = {};
  int everywhere = 0;
  for (int j = 0; j < n; ++j) {
    const double pos = positions[j];
    if (half_width >= 180) {
      ++everywhere;
      continue;
    }
    long lo = static_cast<long>(std::floor((pos - half_width) * 10)) - 1;
    long hi = static_cast<long>(std::ceil((pos + half_width) * 10)) + 1;
    auto wrap = [](long i) { return static_cast<int>(((i % kCentres) + kCentres) % kCentres); };
    while (lo <= hi && !covers(pos, wrap(lo))) ++lo;
    while (hi >= lo && !covers(pos, wrap(hi))) --hi;
    if (lo > hi) continue;
    if (hi - lo + 1 >= kCentres) {
      ++everywhere;
      continue;
    }
    const int a = wrap(lo), b = wrap(hi);
    if (a <= b) {
      ++diff[a];
      --diff[b + 1];
    } else {  // the run passes 0
      ++diff[a];
      --diff[kCentres];
      ++diff[0];
      --diff[b + 1];
    }
  }
  if (everywhere >= min_count) return true;
  int count = everywhere;
  for (int i = 0; i < kCentres; ++i) {
    count += diff[i];
    if (count >= min_count) return true;
  }
  return false;
}

bool EvaluateCluster(const TEventParams& p, const EventCall& call, EventResult& /*r*/) {
  const TClusterParams& k = p.Cluster;
  if (k.Quantity > 1 || !(k.Width >= 0)) return false;
  // A harmonic of 0 would put every body on one point; it is taken as 1.
  const int harmonic = k.Harmonic == 0 ? 1 : k.Harmonic;
  const BodySource src = LoneSource(k.FromTransit);
  double pos[kPointCount];
  int n = 0;
  for (int b = 0; b < kPointCount; ++b) {
    if (!k.BodySet.contains(b)) continue;
    // Heliocentric longitudes exist for bodies 0..14 except the Moon.
    if (k.Quantity == 1 && (b == 1 || b >= kBodyCount)) continue;
    const double v = ReadQuantity(call, src, b,
                                  k.Quantity == 1 ? Quantity::HelioLongitude : Quantity::Longitude, kCur);
    if (IsMissing(v)) continue;  // a member without a position is left out of the count
    pos[n++] = Wrap360(v * harmonic);
  }
  const double half = k.Width / 2;
  if (IsMissing(k.Centre)) return ClusterAnywhere(pos, n, k.MinCount, half);
  if (!std::isfinite(k.Centre)) return false;
  const double centre = Wrap360(k.Centre);
  int count = 0;
  for (int j = 0; j < n; ++j)
    if (std::fabs(SignedDiff(pos[j], centre)) <= half) ++count;
  return count >= k.MinCount;
}

// ---- Kind 24: dignity class.

bool EvaluateDignity(const TEventParams& p, const EventCall& call, EventResult& /*r*/) {
  const TDignityParams& k = p.Dignity;
  const BodySource src = LoneSource(k.FromTransit);
  const double lon = LonAt(call, src, k.Body, kCur);
  if (IsMissing(lon)) return false;
  int dignity;
  switch (k.Method) {
    case 0: dignity = DignityBySign(k.Body, lon); break;
    case 1: {
      // By the house among the cusps of the body's own source.
      double cusps[12];
      if (!CuspsAt(call, src.from_snapshot, kCur, cusps)) return false;
      dignity = DignityByHouse(k.Body, cusps, lon);
      break;
    }
    default: return false;
  }
  return dignity == DignityValueOf(k.Value);
}

// ---- Kind 25: the Moon's next aspect before it leaves its sign.
//
// From the current and the next positions every body moves on linearly (the
// house cusps and points 35..39 would be held, but only bodies 0..9 count).
// The moment the Moon reaches the end of its sign (the start of it, should it
// move backward) is found the same way. Aspects are exact ones: every type of
// the aspect-type set with a fixed angle (the antiscia and parallels have no
// exact moment and are skipped) to every body 0..9 of the body set, the Moon
// excepted, becoming exact at or after the current moment and before the
// Moon leaves its sign. The earliest one is the Moon's next aspect; at one
// moment the lower body number, then the lower type number, comes first. The
// event holds when there is one; the body found is written into the body
// set, the type into the further set. A condition block in the record is
// tested on the Moon first.

bool EvaluateMoonNextAspect(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TMoonNextAspectParams& k = p.MoonNextAspect;
  const BodySource src = LoneSource(k.FromTransit);
  const double m1 = LonAt(call, src, point::kMoon, kCur), m2 = LonAt(call, src, point::kMoon, kNext);
  if (IsMissing(m1) || IsMissing(m2)) return false;
  const double dm = SignedDiff(m2, m1);  // degrees per step
  if (dm == 0) return false;
  if (!BodyConditionEmpty(k.Condition) &&
      !CheckBodyCondition(point::kMoon, src.from_snapshot, k.Condition, 0, *call.snaps[kNext],
                          *call.snaps[kCur], *call.charts[kNext], *call.charts[kCur]))
    return false;
  // Steps until the Moon leaves its sign.
  const double in_sign = std::fmod(Wrap360(m1), 30.0);
  const double exit = dm > 0 ? (30.0 - in_sign) / dm : in_sign / -dm;

  int found_body = -1, found_type = 0;
  double found_at = exit;
  for (int b = 0; b < kRulerBodies; ++b) {
    if (b == point::kMoon || !k.BodySet.contains(b)) continue;
    const double b1 = LonAt(call, src, b, kCur), b2 = LonAt(call, src, b, kNext);
    if (IsMissing(b1) || IsMissing(b2)) continue;
    const double v = dm - SignedDiff(b2, b1);  // relative motion per step
    if (v == 0) continue;
    const double x0 = Wrap360(m1 - b1);
    for (int t = 1; t <= kAspectTypeCount; ++t) {
      const double angle = AspectTable[t].Angle;
      if (!k.AspectSet.contains(t) || angle >= 500) continue;
      // The separation Moon - body reaches +angle or -angle (mod 360).
      for (double g : {angle, 360.0 - angle}) {
        const double ahead = v > 0 ? Wrap360(g - x0) : Wrap360(x0 - g);
        const double at = ahead / std::fabs(v);
        if (at < found_at) {
          found_at = at;
          found_body = b;
          found_type = t;
        }
      }
    }
  }
  if (found_body < 0) return false;
  TMoonNextAspectParams& out = r.out.MoonNextAspect;
  out.BodySet = Set256{found_body};
  out.FurtherSet = Set256{found_type};
  return true;
}

// ---- Kind 27: sign or house distance.

bool EvaluateTwelfthDistance(const TEventParams& p, const EventCall& call, EventResult& /*r*/) {
  const TTwelfthDistanceParams& k = p.TwelfthDistance;
  const BodySource sa = LoneSource(k.FromTransitA), sb = LoneSource(k.FromTransitB);
  auto condition_holds = [&](int body, bool from_snapshot, const TBodyCondition& c) {
    return BodyConditionEmpty(c) ||
           CheckBodyCondition(body, from_snapshot, c, 0, *call.snaps[kNext], *call.snaps[kCur],
                              *call.charts[kNext], *call.charts[kCur]);
  };
  if (!condition_holds(k.BodyA, sa.from_snapshot, k.ConditionA) ||
      !condition_holds(k.BodyB, sb.from_snapshot, k.ConditionB))
    return false;
  const double a = LonAt(call, sa, k.BodyA, kCur), b = LonAt(call, sb, k.BodyB, kCur);
  if (IsMissing(a) || IsMissing(b)) return false;
  int ta, tb;
  switch (k.CountMode) {
    case 0:
      ta = SignOf(a);
      tb = SignOf(b);
      break;
    case 1: {
      double cusps[12];
      if (!CuspsAt(call, k.CuspSource == 1, kCur, cusps)) return false;
      ta = HouseOf(cusps, a);
      tb = HouseOf(cusps, b);
      break;
    }
    case 2: {
      // Sidereal signs, each body at the time of its own source.
      const int column = kChartSettings.AyanamsaColumn;
      ta = SiderealSignNumber(CurrentTime(call, sa.from_snapshot), a, column);
      tb = SiderealSignNumber(CurrentTime(call, sb.from_snapshot), b, column);
      break;
    }
    default: return false;
  }
  if (ta == 0 || tb == 0) return false;
  return (ta - tb + 60) % 12 == k.Count;
}

}  // namespace zora

// Aspect events: a body and a body (kind 2), a body and a midpoint (3), a
// formula point (16), an object of the external ephemeris (26), bodies of two
// listed charts (46), and the simpler relations of kinds 11, 12 and 13.

#include <cmath>

#include "astro/lunations.h"
#include "events/aspect_events.h"
#include "events/aspects.h"
#include "events/event_kinds.h"
#include "events/event_settings.h"

namespace zora {

namespace {

struct Series3 {
  double v[3] = {kNoValue, kNoValue, kNoValue};
};

constexpr int kLongitude = QuantityCode(Quantity::Longitude);

// Reads a quantity at the moments [from, to] (prev = 0, cur = 1, next = 2);
// false when one of them is missing.
bool ReadMoments(const EventCall& call, BodySource src, int body, int quantity, int from, int to,
                 Series3& out) {
  for (int m = from; m <= to; ++m) {
    out.v[m] = ReadQuantity(call, src, body, quantity, m);
    if (IsMissing(out.v[m])) return false;
  }
  return true;
}

}  // namespace

AspectOutcome AspectProcedure(int type, const double a[3], const double b[3], double orb,
                              bool five_degree_rule, int harmonic, int mode, double t1, double t2) {
  AspectOutcome o;
  const AspectTypeMask mask = AspectBit(type);
  if (mode == 0) {
    auto detect = [&](double d, int& t_cur, int& code) {
      t_cur = FindAspect(mask, a[kCur], b[kCur], d);
      if (t_cur == 0) return false;
      const int t_prev = FindAspect(mask, a[kPrev], b[kPrev], d);
      if (t_prev != t_cur) return false;
      double s_prev = SignedOrb(t_prev, a[kPrev], b[kPrev]);
      double s_cur = SignedOrb(t_cur, a[kCur], b[kCur]);
      code = std::fabs(s_cur) < std::fabs(s_prev) ? 1 : 2;
      o.orb_sign_changed = s_prev * s_cur < 0;
      return true;
    };
    const bool small_orb = five_degree_rule && orb < 5;
    int t = 0, code = 0;
    if (!detect(small_orb ? 5.0 : orb, t, code)) return o;
    o.type = t;
    o.apply_code = code;
    if (small_orb && o.orb_sign_changed) {
      // The exact aspect fell between the previous and the current moment.
      o.hit = true;
      o.strength = 1.0;
      return o;
    }
    if (small_orb && !detect(orb, t, code)) return o;
    o.type = t;
    o.apply_code = code;
    o.measure = SignedOrb(t, a[kCur], b[kCur]);
    o.strength = WeightCurve(kCurveKind, o.measure, kCurveShape, 0, orb);
    o.hit = true;
    return o;
  }
  const double wide = harmonic == 1 ? kWideOrb : kWideOrbHarmonic;
  int t_cur = FindAspect(mask, a[kCur], b[kCur], wide);
  int t_next = FindAspect(mask, a[kNext], b[kNext], wide);
  if (t_next == 0 || t_cur != t_next) return o;
  double s1 = SignedOrb(t_cur, a[kCur], b[kCur]);
  double s2 = SignedOrb(t_next, a[kNext], b[kNext]);
  if (!(s1 * s2 < 0) || !CrossingIsReal(t_cur, a[kNext], b[kNext], a[kCur], b[kCur])) return o;
  o.hit = true;
  o.type = t_next;
  o.strength = 1.0;
  o.event_time = ZeroCrossingTime(s1, s2, t1, t2);
  return o;
}

double AspectCurrentValue(const EventCall& call, std::uint8_t from_transit, int body, int quantity,
                          int harmonic) {
  // At the current moment a chart body is read from the current chart whether
  // or not it is held there, so the other body's source does not matter.
  return ApplyHarmonic(ReadQuantity(call, LoneSource(from_transit), body, quantity, kCur), harmonic,
                       quantity);
}

bool AspectMayHold(const TEventParams& p, double a_cur, double b_cur) {
  return AspectCurrentTest(p).MayHold(a_cur, b_cur);
}

namespace {

// The midpoint of A and B as kind 3 compares it with C, from the values as read.
double MidpointOf(double a, double b, int harmonic, int quantity) {
  if (kHarmonicMidpoint) return HarmonicMidpoint(harmonic, a, b);
  return HarmonicMidpoint(1, ApplyHarmonic(a, harmonic, quantity), ApplyHarmonic(b, harmonic, quantity));
}

}  // namespace

double MidpointCurrentValue(const EventCall& call, std::uint8_t from_transit_ab, int body_a, int body_b,
                            int quantity, int harmonic) {
  const BodySource src = LoneSource(from_transit_ab);
  const double a = ReadQuantity(call, src, body_a, quantity, kCur);
  const double b = ReadQuantity(call, src, body_b, quantity, kCur);
  if (IsMissing(a) || IsMissing(b)) return kNoValue;
  return MidpointOf(a, b, harmonic, quantity);
}

bool MidpointMayHold(const TEventParams& p, double mid_cur, double c_cur) {
  const TMidpointParams& k = p.Midpoint;
  const int q = k.Quantity;
  if (q > 8 && q != 13) return false;
  if (IsMissing(mid_cur) || IsMissing(c_cur)) return false;
  // The aspect procedure without the five-degree rule: state mode detects at
  // the current moment within the orb, crossing mode within the wide orb.
  const double orb = p.Mode == 0 ? k.Orb : (k.Harmonic == 1 ? kWideOrb : kWideOrbHarmonic);
  return FindAspect(AspectBit(k.AspectType), mid_cur, c_cur, orb) != 0;
}

// Kind 2.
bool EvaluateAspect(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TAspectParams& k = p.Aspect;
  const int q = k.Quantity;
  if (q > 8 && q != 13) return false;
  const BodySource sa = SourceOf(k.FromTransitA, k.FromTransitB, call);
  const BodySource sb = SourceOf(k.FromTransitB, k.FromTransitA, call);
  const bool any_snapshot = sa.from_snapshot || sb.from_snapshot;

  if (QuantityOf(q) == Quantity::LongitudeWithLatitude) {
    // Longitude with latitude: only the conjunction and the opposition,
    // judged on the sphere, in state mode.
    if (p.Mode != 0 || (k.AspectType != 1 && k.AspectType != 5)) return false;
    Series3 la, lb, ba, bb;
    constexpr int kLat = QuantityCode(Quantity::Latitude);
    if (!ReadMoments(call, sa, k.BodyA, kLongitude, kCur, kNext, la) ||
        !ReadMoments(call, sb, k.BodyB, kLongitude, kCur, kNext, lb) ||
        !ReadMoments(call, sa, k.BodyA, kLat, kCur, kNext, ba) ||
        !ReadMoments(call, sb, k.BodyB, kLat, kCur, kNext, bb))
      return false;
    double distance = 0;
    bool found = SphericalAspect(k.AspectType, k.Orb, CurrentTime(call, any_snapshot),
                                 NextTime(call, any_snapshot), la.v, ba.v, lb.v, bb.v, distance);
    if (!found) return false;
    r.out.Aspect.ApplyFilter = 0;
    r.out.Aspect.AspectType = k.AspectType;
    r.measure = distance;
    r.strength = WeightCurve(kCurveKind, distance, kCurveShape, 0, k.Orb);
    return true;
  }

  // The current moment first: most pairs of a model's walk are in no
  // aspect at all, and the state test ends there without reading the
  // previous moment.
  Series3 a, b;
  double ah[3], bh[3];
  if (!ReadMoments(call, sa, k.BodyA, q, kCur, kCur, a) || !ReadMoments(call, sb, k.BodyB, q, kCur, kCur, b))
    return false;
  ah[kCur] = ApplyHarmonic(a.v[kCur], k.Harmonic, q);
  bh[kCur] = ApplyHarmonic(b.v[kCur], k.Harmonic, q);
  if (!AspectMayHold(p, ah[kCur], bh[kCur])) return false;
  const int other = p.Mode == 0 ? kPrev : kNext;
  if (!ReadMoments(call, sa, k.BodyA, q, other, other, a) ||
      !ReadMoments(call, sb, k.BodyB, q, other, other, b))
    return false;
  ah[other] = ApplyHarmonic(a.v[other], k.Harmonic, q);
  bh[other] = ApplyHarmonic(b.v[other], k.Harmonic, q);

  bool side_ok = true;
  if (k.SideFilter == 1) side_ok = SignedDiff(b.v[kCur], a.v[kCur]) <= 0;
  if (k.SideFilter == 2) side_ok = SignedDiff(b.v[kCur], a.v[kCur]) > 0;
  AspectOutcome o = AspectProcedure(k.AspectType, ah, bh, k.Orb, true, k.Harmonic, p.Mode,
                                    CurrentTime(call, any_snapshot), NextTime(call, any_snapshot));
  if (!o.hit) return false;
  r.out.Aspect.AspectType = static_cast<std::uint8_t>(o.type);
  r.strength = o.strength;
  r.measure = o.measure;
  if (p.Mode == 0) {
    const int masked = o.apply_code & k.ApplyFilter;
    r.out.Aspect.ApplyFilter = static_cast<std::uint8_t>(masked);
    const bool apply_ok = masked != 0 || k.ApplyFilter == 0;
    return apply_ok && side_ok;
  }
  if (call.want_time) r.out.EventTime = o.event_time;
  return side_ok;
}

// Kind 3.
bool EvaluateMidpointAspect(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TMidpointParams& k = p.Midpoint;
  const int q = k.Quantity;
  if (q > 8 && q != 13) return false;
  const BodySource sab = SourceOf(k.FromTransitAB, k.FromTransitC, call);
  const BodySource sc = SourceOf(k.FromTransitC, k.FromTransitAB, call);
  const bool any_snapshot = sab.from_snapshot || sc.from_snapshot;
  const int from = p.Mode == 0 ? kPrev : kCur;
  const int to = p.Mode == 0 ? kCur : kNext;
  Series3 a, b, c;
  if (!ReadMoments(call, sab, k.BodyA, q, from, to, a) || !ReadMoments(call, sab, k.BodyB, q, from, to, b) ||
      !ReadMoments(call, sc, k.BodyC, q, from, to, c))
    return false;
  const int h = k.Harmonic;
  double mid[3], ch[3];
  for (int m = from; m <= to; ++m) {
    mid[m] = MidpointOf(a.v[m], b.v[m], h, q);
    ch[m] = ApplyHarmonic(c.v[m], h, q);
  }
  if (!MidpointMayHold(p, mid[kCur], ch[kCur])) return false;
  AspectOutcome o = AspectProcedure(k.AspectType, mid, ch, k.Orb, false, h, p.Mode,
                                    CurrentTime(call, any_snapshot), NextTime(call, any_snapshot));
  if (!o.hit) return false;
  // A body in conjunction with a midpoint of itself is no event.
  if (o.type == 1 && (k.BodyC == k.BodyA || k.BodyC == k.BodyB) && k.FromTransitAB == k.FromTransitC)
    return false;
  r.out.Midpoint.AspectType = static_cast<std::uint8_t>(o.type);
  r.strength = o.strength;
  r.measure = o.measure;
  if (p.Mode == 1 && call.want_time) r.out.EventTime = o.event_time;
  return true;
}

// Kind 16.
bool EvaluateFormulaPoint(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TFormulaPointParams& k = p.FormulaPoint;
  const int q = k.Quantity;
  switch (QuantityOf(q)) {
    case Quantity::Longitude:
    case Quantity::RightAscension:
    case Quantity::HelioLongitude:
    case Quantity::Latitude:
    case Quantity::Declination: break;
    default: return false;
  }
  if (k.Source > 3) return false;
  const bool point_snap = k.Source == 0 || k.Source == 2;
  const bool b_snap = k.Source == 1 || k.Source == 2;
  const BodySource sp = SourceOf(point_snap, b_snap, call);
  const BodySource sb = SourceOf(b_snap, point_snap, call);
  static constexpr double kCoefficient[7] = {1.0, -1.0, 0.0, 0.5, -0.5, 1.0 / 3.0, -1.0 / 3.0};
  const int from = p.Mode == 0 ? kPrev : kCur;
  const int to = p.Mode == 0 ? kCur : kNext;
  double point[3], bh[3];
  for (int m = from; m <= to; ++m) {
    double sum = k.Constant;
    for (int i = 0; i < 4; ++i) {
      const int code = k.Coefficients[i];
      const double coef = code < 7 ? kCoefficient[code] : 0.0;
      if (coef == 0.0) continue;
      double v = ReadQuantity(call, sp, k.Bodies[i], q, m);
      if (IsMissing(v)) return false;
      sum += coef * v;
    }
    if (!std::isfinite(sum)) return false;
    point[m] = ApplyHarmonic(Wrap360(sum), k.Harmonic, q);
    double vb = ReadQuantity(call, sb, k.BodyB, q, m);
    if (IsMissing(vb)) return false;
    bh[m] = ApplyHarmonic(vb, k.Harmonic, q);
  }
  const bool any_snapshot = point_snap || b_snap;
  AspectOutcome o = AspectProcedure(k.AspectType, point, bh, k.Orb, true, k.Harmonic, p.Mode,
                                    CurrentTime(call, any_snapshot), NextTime(call, any_snapshot));
  if (!o.hit) return false;
  r.out.FormulaPoint.AspectType = static_cast<std::uint8_t>(o.type);
  r.strength = o.strength;
  r.measure = o.measure;
  if (p.Mode == 1 && call.want_time) r.out.EventTime = o.event_time;
  return true;
}

// Kind 11.
bool EvaluateConjunctionSide(const TEventParams& p, const EventCall& call, EventResult& /*r*/) {
  const TConjunctionSideParams& k = p.ConjunctionSide;
  const double a = ReadQuantity(call, SourceOf(k.FromTransitA, k.FromTransitB, call), k.BodyA, kLongitude,
                                kCur);
  const double b = ReadQuantity(call, SourceOf(k.FromTransitB, k.FromTransitA, call), k.BodyB, kLongitude,
                                kCur);
  if (IsMissing(a) || IsMissing(b)) return false;
  const double d = SignedDiff(b, a);
  const bool side = k.Side == 0 ? d <= 0 : d > 0;
  return side && std::fabs(d) < k.Orb;
}

// Kind 12.
bool EvaluateEnclosure(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TEnclosureParams& k = p.Enclosure;
  const BodySource sa = SourceOf(k.FromTransitA, k.FromTransitBC, call);
  const BodySource sbc = SourceOf(k.FromTransitBC, k.FromTransitA, call);
  const int from = k.ApproachMode >= 1 && k.ApproachMode <= 4 ? kPrev : kCur;
  Series3 a, b, c;
  if (!ReadMoments(call, sa, k.BodyA, kLongitude, from, kCur, a) ||
      !ReadMoments(call, sbc, k.BodyB, kLongitude, from, kCur, b) ||
      !ReadMoments(call, sbc, k.BodyC, kLongitude, from, kCur, c))
    return false;
  const double width = SignedDiff(c.v[kCur], b.v[kCur]);  // C relative to B
  const double x = SignedDiff(a.v[kCur], b.v[kCur]);      // A relative to B
  const bool on_arc = width >= 0 ? (x >= 0 && x <= width) : (x <= 0 && x >= width);
  const double span = std::fabs(width);
  if (!on_arc || !(span < k.Orb)) return false;
  if (k.ApproachMode >= 1 && k.ApproachMode <= 4) {
    auto dist = [](double u, double v) { return std::fabs(SignedDiff(u, v)); };
    const bool to_b = dist(a.v[kCur], b.v[kCur]) < dist(a.v[kPrev], b.v[kPrev]);
    const bool to_c = dist(a.v[kCur], c.v[kCur]) < dist(a.v[kPrev], c.v[kPrev]);
    const bool ok = k.ApproachMode == 1   ? to_b && to_c
                    : k.ApproachMode == 2 ? !to_b && !to_c
                    : k.ApproachMode == 3 ? to_b && !to_c
                                          : !to_b && to_c;
    if (!ok) return false;
  }
  if (span == 0) {
    r.strength = 1.0;
  } else {
    const double mid = HarmonicMidpoint(1, b.v[kCur], c.v[kCur]);
    r.strength = (span - std::fabs(SignedDiff(mid, a.v[kCur]))) / span;
  }
  return true;
}

// Kind 13. Its quantity codes: 0 longitude, 1 heliocentric longitude,
// 2 synodic phase, 3 longitude of equal declination, 4 declination.
bool EvaluateCustomAngle(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TCustomAngleParams& k = p.CustomAngle;
  static constexpr int kQuantity[5] = {
      QuantityCode(Quantity::Longitude), QuantityCode(Quantity::HelioLongitude),
      QuantityCode(Quantity::SynodicPhase), QuantityCode(Quantity::EqualDeclinationLongitude),
      QuantityCode(Quantity::Declination)};
  if (k.Quantity > 4 || k.BodyA == k.BodyB) return false;
  const int q = kQuantity[k.Quantity];
  const BodySource sa = SourceOf(k.FromTransitA, k.FromTransitB, call);
  const BodySource sb = SourceOf(k.FromTransitB, k.FromTransitA, call);
  Series3 a, b;
  if (k.Quantity == 4) {
    // Declinations converging (direction 0) or diverging (1), read from
    // the snapshots.
    if (k.FromTransitA != 1 || k.FromTransitB != 1) return false;
    if (!ReadMoments(call, sa, k.BodyA, q, kCur, kNext, a) ||
        !ReadMoments(call, sb, k.BodyB, q, kCur, kNext, b))
      return false;
    const double now = std::fabs(a.v[kCur] - b.v[kCur]);
    const double next = std::fabs(a.v[kNext] - b.v[kNext]);
    const bool hit = k.Direction == 0 ? next < now : next > now;
    if (hit) r.strength = 1.0;
    return hit;
  }
  if (!ReadMoments(call, sa, k.BodyA, q, kCur, kNext, a) ||
      !ReadMoments(call, sb, k.BodyB, q, kCur, kNext, b))
    return false;
  double ah[3], bh[3];
  for (int m = kCur; m <= kNext; ++m) {
    ah[m] = ApplyHarmonic(a.v[m], k.Harmonic, q);
    bh[m] = ApplyHarmonic(b.v[m], k.Harmonic, q);
  }
  if (k.Angle < 0) {
    // Conjunction within |Angle| at the current moment.
    if (!(std::fabs(SignedDiff(ah[kCur], bh[kCur])) < -k.Angle)) return false;
    r.strength = 1.0;
    return true;
  }
  const double orb_now = std::fabs(AngleOrb(k.Angle, ah[kCur], bh[kCur]));
  const double orb_next = std::fabs(AngleOrb(k.Angle, ah[kNext], bh[kNext]));
  const bool hit = k.Direction == 0 ? orb_next < orb_now : orb_next > orb_now;
  if (!hit) return false;
  if (kAngleRamp) {
    const double separation = std::fabs(SignedDiff(ah[kNext], bh[kNext]));
    const double largest = separation > k.Angle ? 180.0 - k.Angle : k.Angle;
    r.strength = orb_next < largest / 2 ? 1.0 : orb_next < largest ? 0.5 : 0.0;
  } else {
    r.strength = 1.0;
  }
  return true;
}

// Kind 26.
bool EvaluateExternalAspect(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TExternalAspectParams& k = p.ExternalAspect;
  const bool object_snap = k.FromTransit == 1;
  const BodySource sb = SourceOf(k.FromTransitB, k.FromTransit, call);
  const double t1 = CurrentTime(call, object_snap), t2 = NextTime(call, object_snap);
  const AspectTypeMask mask = AspectBit(k.AspectType);
  double x1 = ExternalObjectLongitude(k.ObjectNumber, t1);
  double b1 = ReadQuantity(call, sb, k.BodyB, kLongitude, kCur);
  if (IsMissing(x1) || IsMissing(b1)) return false;
  if (p.Mode == 0) {
    int t = FindAspect(mask, x1, b1, k.Orb);
    if (t == 0 || t != k.AspectType) return false;
    r.measure = SignedOrb(t, x1, b1);
    r.strength = WeightCurve(kCurveKind, r.measure, kCurveShape, 0, k.Orb);
    r.out.ExternalAspect.AspectType = static_cast<std::uint8_t>(t);
    return true;
  }
  double x2 = ExternalObjectLongitude(k.ObjectNumber, t2);
  double b2 = ReadQuantity(call, sb, k.BodyB, kLongitude, kNext);
  if (IsMissing(x2) || IsMissing(b2)) return false;
  int tc = FindAspect(mask, x1, b1, kWideOrb), tn = FindAspect(mask, x2, b2, kWideOrb);
  if (tn == 0 || tc != tn) return false;
  double s1 = SignedOrb(tc, x1, b1), s2 = SignedOrb(tn, x2, b2);
  if (!(s1 * s2 < 0) || !CrossingIsReal(tc, x2, b2, x1, b1)) return false;
  r.strength = 1.0;
  r.out.ExternalAspect.AspectType = static_cast<std::uint8_t>(tn);
  if (call.want_time) r.out.EventTime = ZeroCrossingTime(s1, s2, t1, t2);
  return true;
}

// Kind 46 through the engine: the model has no chart list here.
bool EvaluateChartListAspect(const TEventParams& /*p*/, const EventCall& /*call*/, EventResult& /*r*/) {
  return false;
}

namespace {

double ListedValue(const EventChart& chart, int body, int quantity) {
  if (body < 0 || body >= 40) return kNoValue;
  double v = quantity == 1 ? chart.HelioLon[body] : chart.Lon[body];
  return IsMissing(v) ? kNoValue : v;
}

}  // namespace

bool EvaluateChartListAspect(const TEventParams& p, std::span<const ListedChart> charts,
                             const EventChart& chart_cur, const EventChart& chart_next, double chart_time,
                             double chart_step_days, bool want_time, TEventParams& out, long double& strength,
                             long double& measure) {
  strength = 0;
  measure = 0;
  out = p;
  const TChartListAspectParams& k = p.ChartListAspect;
  if (k.Quantity > 1) return false;
  const ListedChart current{&chart_cur, &chart_next};
  auto pick = [&](int number) -> const ListedChart* {
    if (number == 0) return &current;
    if (number < 1 || number > static_cast<int>(charts.size())) return nullptr;
    return &charts[number - 1];
  };
  const ListedChart* ca = pick(k.ChartA);
  const ListedChart* cb = pick(k.ChartB);
  if (!ca || !cb || !ca->current || !cb->current) return false;
  const ListedChart& a_chart = *ca;
  const AspectTypeMask mask = AspectBit(k.AspectType);
  double a1 = ListedValue(*a_chart.current, k.BodyA, k.Quantity);
  double b1 = ListedValue(*cb->current, k.BodyB, k.Quantity);
  if (IsMissing(a1) || IsMissing(b1)) return false;
  if (p.Mode == 0) {
    int t = FindAspect(mask, a1, b1, k.Orb);
    if (t == 0 || t != k.AspectType) return false;
    measure = SignedOrb(t, a1, b1);
    strength = WeightCurve(kCurveKind, static_cast<double>(measure), kCurveShape, 0, k.Orb);
    out.ChartListAspect.AspectType = static_cast<std::uint8_t>(t);
    return true;
  }
  if (!a_chart.next || !cb->next) return false;
  double a2 = ListedValue(*a_chart.next, k.BodyA, k.Quantity);
  double b2 = ListedValue(*cb->next, k.BodyB, k.Quantity);
  if (IsMissing(a2) || IsMissing(b2)) return false;
  int tc = FindAspect(mask, a1, b1, k.Orb), tn = FindAspect(mask, a2, b2, k.Orb);
  if (tn == 0 || tc != tn) return false;
  double s1 = SignedOrb(tc, a1, b1), s2 = SignedOrb(tn, a2, b2);
  if (!(s1 * s2 < 0) || !CrossingIsReal(tc, a2, b2, a1, b1)) return false;
  strength = 1.0;
  out.ChartListAspect.AspectType = static_cast<std::uint8_t>(tn);
  if (want_time) out.EventTime = ZeroCrossingTime(s1, s2, chart_time, chart_time + chart_step_days * kOneDay);
  return true;
}

}  // namespace zora

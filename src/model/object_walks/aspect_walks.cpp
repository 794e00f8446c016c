// The walks of the aspect events.

#include <memory>

#include "events/aspect_events.h"
#include "model/object_walks/family_walks.h"

namespace zora::walk {

namespace {

// Turns the stored parameters of the aspect-like kinds into event records and hands them to the
// runner one at a time. A walk gets its TEventParams by value, fills the fields that all its
// combinations share once, and then overwrites only the body, aspect type or object number inside
// its loops. The aspect walk tests conditions and availability itself and ends in run.Call, while
// the other walks end in run.Try. When run.direct() is true, the aspect and midpoint walks also
// drop combinations that fail a test on the current moment, using values read ahead of the inner
// loops.
bool ConditionsEqual(const TBodyCondition& a, const TBodyCondition& b) {
  return a == b || (IsEmptyCondition(a) && IsEmptyCondition(b));
}

// ---- Motion synthesis of the aspect kind: the previous, next and after-next positions are
// made from the current ones at the bodies' typical speeds.
struct SynthesisedSources {
  // Both arrays are indexed by the same moment constants as the arrays in in.call, so they can
  // take the place of those arrays as they are.
  TPositionSnapshot snaps[4];
  EventChart charts[4];
};

// Copies all four moments first, then overwrites only the longitudes of the previous, next and
// after-next ones. The current moment stays as given, and it is the only one the new values are
// made from. For a body at 359 degrees with a typical motion of 1 degree a day and a step of one
// day, the results are 358, 0 and 1.
void Synthesise(const ObjectInputs& in, SynthesisedSources& out) {
  for (int m = 0; m < 4; ++m) {
    out.snaps[m] = *in.call.snaps[m];
    out.charts[m] = *in.call.charts[m];
  }
  const EventChart& chart = *in.call.charts[kCur];
  const TPositionSnapshot& snap = *in.call.snaps[kCur];
  constexpr int kMoments[3] = {kPrev, kNext, kNext2};
  constexpr double kSteps[3] = {-1.0, 1.0, 2.0};
  for (int i = 0; i < kPointCount; ++i) {
    const double v = TypicalDailyMotion(i);
    const double lon = chart.Lon[i];
    // A body with no current longitude has nothing to move from, so its copied values stay as they
    // were at every moment.
    if (!IsMissing(lon)) {
      for (int k = 0; k < 3; ++k)
        out.charts[kMoments[k]].Lon[i] = Wrap360(lon + kSteps[k] * v * in.call.chart_step_days);
    }
    // Snapshots are handled apart from charts because they move by step_days instead of
    // chart_step_days, and each table has its own missing test.
    const double slon = SnapLonOf(snap, i);
    if (!IsMissing(slon)) {
      for (int k = 0; k < 3; ++k)
        out.snaps[kMoments[k]].SnapLon[i] = DoubleToReal48(Wrap360(slon + kSteps[k] * v * in.call.step_days));
    }
  }
}

}  // namespace

void WalkAspect(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Aspect;
  q.FromTransitA = k.u8("A0");
  q.FromTransitB = k.u8("A3");
  q.ApplyFilter = k.u8("A5");
  q.Orb = k.real("A6");
  q.Quantity = k.u8("V7");
  q.SideFilter = k.u8("A8");
  q.Harmonic = k.I32("A9");
  const bool synthesis = k.u8("A55") == 1;
  const Set256 set_a = k.set("A1"), set_b = k.set("A4");
  const TBodyCondition cond_a = k.cond("A11"), cond_b = k.cond("A44");
  // Swapping A and B gives the same combination only when both sides read the same source under
  // equal conditions. Two empty conditions count as equal even if their stored bytes differ.
  const bool ordered_pairs_only = q.FromTransitA == q.FromTransitB && ConditionsEqual(cond_a, cond_b);
  const Members bodies_a = BodiesOf(set_a), bodies_b = BodiesOf(set_b);
  const Members types = AspectTypesOf(k.set("A2"));
  if (types.n == 0) return;

  // Declared outside the branch so that the arrays given to UsePositions stay alive until the last
  // run.Call of this walk.
  std::unique_ptr<SynthesisedSources> synthesised;
  if (synthesis) {
    synthesised = std::make_unique<SynthesisedSources>();
    Synthesise(run.in(), *synthesised);
    run.UsePositions(synthesised->snaps, synthesised->charts);
  }
  // Taken after UsePositions, so the conditions, the availability tests and the references below
  // look at the positions the runner now works with.
  const ObjectInputs& in = run.in();
  const bool empty_a = IsEmptyCondition(cond_a), empty_b = IsEmptyCondition(cond_b);
  // An empty condition holds for every body without a check. Otherwise the body is judged from the
  // next and current moments of the source chosen by from.
  auto condition_holds = [&](int body, std::uint8_t from, const TBodyCondition& c, bool empty) {
    return empty || CheckBodyCondition(body, from == 1, c, q.Quantity, *in.call.snaps[kNext],
                                       *in.call.snaps[kCur], *in.call.charts[kNext], *in.call.charts[kCur]);
  };

  if (!AspectConditionsAllowed(q.Quantity, empty_a && empty_b)) return;
  // The availability check splits into one test per body: made once per body here instead of
  // once per combination (the same result as CanEvaluate on each record).
  const TPositionSnapshot& snap = *in.call.snaps[kCur];
  const EventChart& chart = *in.call.charts[kCur];
  // Only the slots of bodies in bodies_b are set. The rest stay uninitialised, so an index must
  // come from that list.
  bool b_ok[kPointCount];
  for (int b : bodies_b)
    b_ok[b] = AspectBodyAvailable(q.FromTransitB, b, q.Quantity, snap, chart) &&
              condition_holds(b, q.FromTransitB, cond_b, empty_b);

  // With the engine itself, its first test (on the current moment alone) is made here with
  // values read once per body: most combinations end there, without an engine call. Another
  // engine is called for every combination.
  const bool prefilter = run.direct();
  // Stays unset without the prefilter; the inner loop tests prefilter first and so never reads it
  // then.
  double b_cur[kPointCount];
  AspectCurrentTest tests[kAspectTypeCount];  // the first types.n are set
  if (prefilter) {
    for (int b : bodies_b)
      b_cur[b] = AspectCurrentValue(run.call(), q.FromTransitB, b, q.Quantity, q.Harmonic);
    // tests[i] belongs to types.v[i]. Each test is built from the whole record, so the orb,
    // quantity and harmonic must already be in q here.
    for (int i = 0; i < types.n; ++i) {
      q.AspectType = types.v[i];
      tests[i] = AspectCurrentTest(p);
    }
  }

  for (int a : bodies_a) {
    const bool a_in_both = set_b.contains(a);
    if (!condition_holds(a, q.FromTransitA, cond_a, empty_a)) continue;
    if (!AspectBodyAvailable(q.FromTransitA, a, q.Quantity, snap, chart)) continue;
    q.BodyA = U8(a);
    const double a_cur = prefilter ? AspectCurrentValue(run.call(), q.FromTransitA, a, q.Quantity, q.Harmonic)
                                   : 0;
    for (int b : bodies_b) {
      // Drops the mirrored pair, and a body paired with itself, but only if both bodies are in
      // both sets. With A and B both {1,2}, only (1,2) is left. With A {3} and B {1}, the pair
      // (3,1) stays, because (1,3) would never come up.
      if (ordered_pairs_only && a_in_both && set_a.contains(b) && a >= b) continue;
      if (!b_ok[b]) continue;
      q.BodyB = U8(b);
      for (int i = 0; i < types.n; ++i) {
        // This test can only rule a combination out; one that passes still goes through the full
        // call.
        if (prefilter && !tests[i].MayHold(a_cur, b_cur[b])) continue;
        q.AspectType = types.v[i];
        run.Call(p);
      }
    }
  }
}

// Walks pairs A and B, then each body C against their midpoint, then the aspect types. A and B
// share one source flag, so the order within a pair makes no difference to the midpoint.
void WalkMidpointAspect(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Midpoint;
  q.FromTransitAB = k.u8("M0");
  q.FromTransitC = k.u8("M4");
  q.Orb = k.real("M6");
  q.Quantity = k.u8("M7");
  q.Harmonic = k.u8("M8");
  const bool ranking = k.u8("M9") == 1;
  const bool same_sources = q.FromTransitAB == q.FromTransitC;
  const Set256 set_a = k.set("M1"), set_b = k.set("M2");
  const Members types = AspectTypesOf(k.set("M3"));
  const Members bodies_c = BodiesOf(k.set("M5"));
  // With the engine itself, its first test (the current moment alone) is made here, as for the
  // aspect kind: C's values once per body, the midpoint once per pair.
  const bool prefilter = run.direct();
  double c_cur[kPointCount];
  if (prefilter)
    for (int c : bodies_c)
      c_cur[c] = AspectCurrentValue(run.call(), q.FromTransitC, c, q.Quantity, q.Harmonic);
  for (int a : BodiesOf(set_a)) {
    q.BodyA = U8(a);
    for (int b : BodiesOf(set_b)) {
      // Because of the shared source no further flag is needed here: of two mirrored pairs only
      // the one with a < b is kept, and a body is never paired with itself.
      if (set_b.contains(a) && set_a.contains(b) && a >= b) continue;
      q.BodyB = U8(b);
      const double mid_cur =
          prefilter ? MidpointCurrentValue(run.call(), q.FromTransitAB, a, b, q.Quantity, q.Harmonic) : 0;
      for (int c : bodies_c) {
        // With one source for all three, C would be compared with a midpoint that it helps to
        // form. With different sources the same body number stands for two positions and is kept.
        if (same_sources && (c == a || c == b)) continue;
        // With ranking on, C's cycle may not be longer than that of A or of B; equal lengths pass.
        // A C of 12 against lengths 30 and 10 is skipped because 12 > 10.
        if (ranking && (CycleLengthOf(c) > CycleLengthOf(a) || CycleLengthOf(c) > CycleLengthOf(b))) continue;
        q.BodyC = U8(c);
        for (int t : types) {
          q.AspectType = U8(t);
          // The test reads the aspect type and orb from p, so q.AspectType has to be set before
          // it.
          if (prefilter && !MidpointMayHold(p, mid_cur, c_cur[c])) continue;
          run.Try(p);
        }
      }
    }
  }
}

void WalkConjunctionSide(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.ConjunctionSide;
  q.FromTransitA = k.u8("LR1");
  q.FromTransitB = k.u8("LR3");
  q.BodyB = k.u8("LR4");
  q.Side = k.u8("LR5");
  q.Orb = k.real("LR6");
  const bool same_sources = q.FromTransitA == q.FromTransitB;
  for (int a : BodiesOf(k.set("LR2"))) {
    // A body is not compared with itself within one source; across two sources the same body is a
    // real pair.
    if (same_sources && a == q.BodyB) continue;
    q.BodyA = U8(a);
    run.Try(p);
  }
}

void WalkEnclosure(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Enclosure;
  q.FromTransitA = k.u8("BT1");
  q.FromTransitBC = k.u8("BT3");
  q.BodyB = k.u8("BT4");
  q.BodyC = k.u8("BT5");
  q.Orb = k.real("BT6");
  q.ApproachMode = k.I32("BT7");
  const bool same_sources = q.FromTransitA == q.FromTransitBC;
  for (int a : BodiesOf(k.set("BT2"))) {
    // A body cannot be enclosed by itself, so within one source both B and C are left out of the
    // candidates for A.
    if (same_sources && (a == q.BodyB || a == q.BodyC)) continue;
    q.BodyA = U8(a);
    run.Try(p);
  }
}

void WalkCustomAngle(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.CustomAngle;
  q.Quantity = k.u8("CT0");
  q.FromTransitA = k.u8("CT1");
  q.FromTransitB = k.u8("CT3");
  q.BodyB = k.u8("CT4");
  q.Direction = k.u8("CT5");
  q.Angle = k.real("CT6");
  q.Harmonic = k.I32("CT7");
  for (int a : BodiesOf(k.set("CT2"))) {
    q.BodyA = U8(a);
    run.Try(p);
  }
}

// The point's four bodies, coefficients and constant are fixed for the object; only body B and the
// aspect type vary. Three bodies and five types make fifteen tries.
void WalkFormulaPoint(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.FormulaPoint;
  q.Bodies[0] = k.u8("PT1");
  q.Bodies[1] = k.u8("PT2");
  q.Bodies[2] = k.u8("PT3");
  q.Bodies[3] = k.u8("PT35");
  q.Coefficients[0] = k.u8("PT4");
  q.Coefficients[1] = k.u8("PT5");
  q.Coefficients[2] = k.u8("PT6");
  q.Coefficients[3] = k.u8("PT65");
  q.Constant = k.real("PT100");
  q.Source = k.u8("PT9");
  q.Orb = k.real("PT10");
  q.Harmonic = k.u8("PT11");
  q.Quantity = k.u8("PT12");
  const Members types = AspectTypesOf(k.set("PT7"));
  for (int b : BodiesOf(k.set("PT8"))) {
    q.BodyB = U8(b);
    for (int t : types) {
      q.AspectType = U8(t);
      run.Try(p);
    }
  }
}

void WalkExternalAspect(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.ExternalAspect;
  q.FromTransit = k.u8("ATA1");
  q.FromTransitB = k.u8("ATA4");
  q.Orb = k.real("ATA6");
  // Zeroed first, so a layout without the key leaves a list of zeros and the walk tries nothing.
  std::int32_t objects[70] = {};
  if (const std::uint8_t* list = k.block("ATA2", sizeof objects)) std::memcpy(objects, list, sizeof objects);
  const Members types = AspectTypesOf(k.set("ATA3"));
  for (int b : BodiesOf(k.set("ATA5"))) {
    q.BodyB = U8(b);
    for (int t : types) {
      q.AspectType = U8(t);
      for (std::int32_t object : objects) {
        // Zero marks an unused slot, not the end of the list, so numbers after a gap are still
        // tried.
        if (object == 0) continue;
        q.ObjectNumber = object;
        run.Try(p);
      }
    }
  }
}

void WalkPlanetaryPictures(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Pictures;
  q.Figure = k.I32("I_1");
  q.Orb = k.real("I_2");
  q.BodySet = k.set("I_3");
  q.Option = k.I32("I_4");
  run.Try(p);
}

// Tries each combination of distinct bodies once, by keeping the indexes rising. Five bodies give
// 10 triples or 5 groups of four. A size other than 3 or 4 tries nothing, and so does a set with
// fewer bodies than the size.
void WalkAspectFigure(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.AspectFigure;
  q.FigureSize = k.I32("C_2");
  q.FigureSet = k.set("C_3");
  q.FromTransit = k.I32("C_4");
  q.OrbFactor = k.real("C_5");
  q.Option6 = k.I32("C_6");
  q.Option7 = k.I32("C_7");
  const Members m = BodiesOf(k.set("C_1"));
  if (q.FigureSize == 3) {
    // A triple leaves the fourth slot unused, so it is marked once here and the loops never write
    // it.
    q.Bodies[3] = kNoBody;
    for (int i = 0; i < m.n; ++i)
      for (int j = i + 1; j < m.n; ++j)
        for (int l = j + 1; l < m.n; ++l) {
          q.Bodies[0] = m.v[i];
          q.Bodies[1] = m.v[j];
          q.Bodies[2] = m.v[l];
          run.Try(p);
        }
  } else if (q.FigureSize == 4) {
    for (int i = 0; i < m.n; ++i)
      for (int j = i + 1; j < m.n; ++j)
        for (int l = j + 1; l < m.n; ++l)
          for (int o = l + 1; o < m.n; ++o) {
            q.Bodies[0] = m.v[i];
            q.Bodies[1] = m.v[j];
            q.Bodies[2] = m.v[l];
            q.Bodies[3] = m.v[o];
            run.Try(p);
          }
  }
}

void WalkPairFigure(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.PairFigure;
  q.Orb = k.real("U_3");
  const Set256 set_a = k.set("U_1"), set_b = k.set("U_2");
  for (int a : BodiesOf(set_a)) {
    q.BodyA = U8(a);
    for (int b : BodiesOf(set_b)) {
      // Same pair rule as the midpoint walk. With sets {1,2} and {2,3} the pairs (1,2), (1,3) and
      // (2,3) are tried, and (2,2) is dropped.
      if (set_b.contains(a) && set_a.contains(b) && a >= b) continue;
      q.BodyB = U8(b);
      run.Try(p);
    }
  }
}

}  // namespace zora::walk

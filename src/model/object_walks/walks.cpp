#include "model/object_walks/walks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "astro/angles.h"
#include "events/aspect_events.h"
#include "events/event_call.h"
#include "events/event_settings.h"
#include "model/object_evaluation.h"

namespace zora {

namespace {

// ---- Reading an object's parameters by key.

// True when the layout's key (a C string) spells key, compared without measuring the C string.
bool SameKey(const char* field_key, std::string_view key) {
  for (char c : key)
    if (*field_key == '\0' || *field_key++ != c) return false;
  return *field_key == '\0';
}

// A key of up to eight characters as one number (0 for a longer one): keys hold no NUL, so two
// keys that fit are equal exactly when their numbers are.
constexpr std::size_t kPackedKeyChars = 8;
std::uint64_t PackKey(std::string_view key) {
  if (key.size() > kPackedKeyChars) return 0;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < key.size(); ++i)
    packed |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
  return packed;
}

// Each kind's fields as packed keys with their offsets in the parameter block, made once (the
// layouts are fixed) and only read afterwards.
struct KeyEntry {
  std::uint64_t packed;
  std::uint16_t offset;
  const char* key;
};
struct KeyIndex {
  std::vector<KeyEntry> entries;
};
const KeyIndex& IndexOfKind(int kind) {
  static const std::array<KeyIndex, kKindCount> kIndex = [] {
    std::array<KeyIndex, kKindCount> index;
    for (int k = 0; k < kKindCount; ++k) {
      std::size_t offset = 0;
      for (const FieldDef& f : LayoutOfKind(k).fields) {
        index[static_cast<std::size_t>(k)].entries.push_back(
            {PackKey(f.key), static_cast<std::uint16_t>(offset), f.key});
        offset += FieldSize(f);
      }
    }
    return index;
  }();
  static const KeyIndex kNone;
  return kind >= 0 && kind < kKindCount ? kIndex[static_cast<std::size_t>(kind)] : kNone;
}

class Keys {
 public:
  explicit Keys(const TModelObjectDef& def) : def_(def), index_(IndexOfKind(def.Kind)) {}

  template <typename T>
  T get(std::string_view key) const {
    T v{};
    if (const std::uint8_t* p = at(key)) std::memcpy(&v, p, sizeof(T));
    return v;
  }
  std::uint8_t u8(std::string_view key) const { return get<std::uint8_t>(key); }
  std::int8_t s8(std::string_view key) const { return get<std::int8_t>(key); }
  std::int32_t i32(std::string_view key) const { return get<std::int32_t>(key); }
  double real(std::string_view key) const { return get<double>(key); }
  Set256 set(std::string_view key) const { return Set256::from_bytes(get<Set256::Bytes>(key)); }
  TBodyCondition cond(std::string_view key) const { return get<TBodyCondition>(key); }
  // Start of a field in the parameter block (nullptr when the kind has no such key).
  const std::uint8_t* at(std::string_view key) const {
    const std::uint64_t packed = PackKey(key);
    for (const KeyEntry& e : index_.entries) {
      const bool same = packed != 0 ? e.packed == packed : SameKey(e.key, key);
      if (same) return def_.KindParams + e.offset;
    }
    return nullptr;
  }

 private:
  const TModelObjectDef& def_;
  const KeyIndex& index_;
};

// ---- The members of a set within a range, in increasing order.
struct Members {
  std::uint8_t v[256];
  int n = 0;
  Members(const Set256& s, int lo, int hi) {
    // A byte of the set at a time, its members by their bits.
    const Set256::Bytes& bytes = s.bytes();
    const int first = std::max(lo, 0), last = std::min(hi, 255);
    for (int i = first >> 3; i <= last >> 3 && first <= last; ++i) {
      for (unsigned bits = bytes[static_cast<std::size_t>(i)]; bits != 0; bits &= bits - 1) {
        const int m = i * 8 + std::countr_zero(bits);
        if (m >= first && m <= last) v[n++] = static_cast<std::uint8_t>(m);
      }
    }
  }
  const std::uint8_t* begin() const { return v; }
  const std::uint8_t* end() const { return v + n; }
};
// Walked body sets: chart points 0..39 only (no other number has a position anywhere).
Members BodiesOf(const Set256& s) { return Members(s, 0, kPointCount - 1); }
Members AspectTypesOf(const Set256& s) { return Members(s, 1, kAspectTypeCount); }

std::uint8_t U8(int v) { return static_cast<std::uint8_t>(v); }

bool ConditionsEqual(const TBodyCondition& a, const TBodyCondition& b) {
  return a == b || (IsEmptyCondition(a) && IsEmptyCondition(b));
}

// Kinds whose hit adds its strength to the object value (the others add 1.0).
bool ValueIsStrength(int kind) {
  switch (kind) {
    case 2: case 3: case 8: case 10: case 13: case 16: case 26: case 50: return true;
    default: return kind >= 30 && kind <= 48;
  }
}

// ---- Motion synthesis of the aspect kind: the previous, next and after-next positions are
// made from the current ones at the bodies' typical speeds.
struct SynthesisedSources {
  TPositionSnapshot snaps[4];
  EventChart charts[4];
};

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
    if (!IsMissing(lon)) {
      for (int k = 0; k < 3; ++k)
        out.charts[kMoments[k]].Lon[i] = Wrap360(lon + kSteps[k] * v * in.call.chart_step_days);
    }
    const double slon = SnapLonOf(snap, i);
    if (!IsMissing(slon)) {
      for (int k = 0; k < 3; ++k)
        out.snaps[kMoments[k]].SnapLon[i] = DoubleToReal48(Wrap360(slon + kSteps[k] * v * in.call.step_days));
    }
  }
}

// ---- One object's engine calls.
class Runner {
 public:
  Runner(const ObjectInputs& in, ObjectTally& tally, int object_kind)
      : in_(in),
        tally_(tally),
        by_strength_(ValueIsStrength(object_kind)),
        direct_(in.engine == &EvaluateEvent),
        call_(in.call) {}

  void UseSources(const SynthesisedSources& s) {
    for (int m = 0; m < 4; ++m) {
      call_.snaps[m] = &s.snaps[m];
      call_.charts[m] = &s.charts[m];
    }
  }

  bool Available(const TEventParams& p, bool conditions_empty = true) const {
    return CanEvaluate(p, *in_.call.snaps[kCur], *in_.call.charts[kCur], conditions_empty);
  }

  // The availability check, then the engine.
  void Try(const TEventParams& p, bool conditions_empty = true) {
    if (Available(p, conditions_empty)) Call(p);
  }

  // The engine, for a combination already checked.
  void Call(const TEventParams& p) {
    if (direct_) {
      // The engine itself, with the positions and options gathered once for the object. Its
      // extras are always 0, as the tally's are from the start.
      if (in_.found) out_ = p;  // the output record is only read when it is kept
      EventResult result{out_};
      if (DispatchEvent(p, call_, result)) Hit(out_, p.Mode, result.strength, result.measure);
      return;
    }
    long double strength = 0, measure = 0;
    if (!in_.engine(p, *call_.snaps[kPrev], *call_.snaps[kCur], *call_.snaps[kNext],
                    *call_.snaps[kNext2], *call_.charts[kPrev], *call_.charts[kCur],
                    *call_.charts[kNext], *call_.charts[kNext2], out_, strength, measure,
                    tally_.extra1, tally_.extra2, in_.call.step_days, in_.call.chart_step_days,
                    in_.call.sample_time, in_.call.chart_time, in_.call.zone_hours, in_.call.want_time,
                    in_.call.chart_motion, in_.call.observer_lat, in_.call.observer_lon, in_.call.bars))
      return;
    Hit(out_, p.Mode, strength, measure);
  }

  void Hit(TEventParams& out, int mode, long double strength, long double measure) {
    ++tally_.hits;
    out.HitMark = kHitMark;
    if (mode == 0) {
      tally_.strength += strength;
      tally_.measure += measure;
    }
    tally_.value += by_strength_ ? strength : 1.0L;
    if (in_.found) in_.found->push_back(out);
  }

  const ObjectInputs& in() const { return in_; }
  // True when the engine is EvaluateEvent itself; the positions it is called with.
  bool direct() const { return direct_; }
  const EventCall& call() const { return call_; }

 private:
  const ObjectInputs& in_;
  ObjectTally& tally_;
  bool by_strength_;
  bool direct_;     // the engine is EvaluateEvent: called without its argument list
  EventCall call_;  // the positions the engine reads (synthesised ones for motion synthesis)
  TEventParams out_;  // the engine's output record, reused across calls
};

// The parameter record with the common fields of the object.
TEventParams Base(const TModelObjectDef& def, int kind) {
  TEventParams p;
  p.ObjectTag = def.Lag;
  p.Mode = def.Mode;
  p.ObjectByte = 0;
  p.Kind = U8(kind);
  return p;
}

// ---- Walks, one function per kind or group of kinds.

void WalkSignHouse(const Keys& k, TEventParams p, Runner& run) {  // 0
  auto& q = p.SignHouse;
  q.FromTransit = k.u8("P0");
  q.HouseSet = k.set("P2");
  q.SignSet = k.set("P3");
  q.Quantity = k.u8("P4");
  q.HouseSource = k.u8("P5");
  q.Unused = k.u8("P6");
  for (int b : BodiesOf(k.set("P1"))) {
    q.Body = U8(b);
    run.Try(p);
  }
}

void WalkMotionState(const Keys& k, TEventParams p, Runner& run) {  // 1
  auto& q = p.MotionState;
  q.FromTransit = k.u8("V0");
  q.SpeedClassMask = k.u8("V2");
  q.AccelMask = k.u8("V3");
  q.DirectionMask = k.u8("V4");
  q.Quantity = k.u8("V5");
  for (int b : BodiesOf(k.set("V1"))) {
    q.Body = U8(b);
    run.Try(p);
  }
}

void WalkAspect(const Keys& k, TEventParams p, Runner& run) {  // 2
  auto& q = p.Aspect;
  q.FromTransitA = k.u8("A0");
  q.FromTransitB = k.u8("A3");
  q.ApplyFilter = k.u8("A5");
  q.Orb = k.real("A6");
  q.Quantity = k.u8("V7");
  q.SideFilter = k.u8("A8");
  q.Harmonic = k.i32("A9");
  const Set256 set_a = k.set("A1"), set_b = k.set("A4");
  const TBodyCondition cond_a = k.cond("A11"), cond_b = k.cond("A44");
    const bool ordered_pairs_only = q.FromTransitA == q.FromTransitB && ConditionsEqual(cond_a, cond_b);
  const Members bodies_a = BodiesOf(set_a), bodies_b = BodiesOf(set_b);
  const Members types = AspectTypesOf(k.set("A2"));
  if (types.n == 0) return;

  std::unique_ptr<SynthesisedSources> synthesised;
  if (k.u8("A55") == 1) {
    synthesised = std::make_unique<SynthesisedSources>();
    Synthesise(run.in(), *synthesised);
    run.UseSources(*synthesised);
  }
  const ObjectInputs& in = run.in();
  const bool empty_a = IsEmptyCondition(cond_a), empty_b = IsEmptyCondition(cond_b);
  auto condition_holds = [&](int body, std::uint8_t from, const TBodyCondition& c, bool empty) {
    return empty ||
           CheckBodyCondition(body, from == 1, c, q.Quantity, *in.call.snaps[kNext], *in.call.snaps[kCur],
                              *in.call.charts[kNext], *in.call.charts[kCur]);
  };

  if (!AspectConditionsAllowed(q.Quantity, empty_a && empty_b)) return;
  // The availability check splits into one test per body: made once per body here instead of
  // once per combination (the same result as CanEvaluate on each record).
  const TPositionSnapshot& snap = *in.call.snaps[kCur];
  const EventChart& chart = *in.call.charts[kCur];
  bool b_ok[kPointCount];
  for (int b : bodies_b)
    b_ok[b] = AspectBodyAvailable(q.FromTransitB, b, q.Quantity, snap, chart) &&
              condition_holds(b, q.FromTransitB, cond_b, empty_b);

  // With the engine itself, its first test (on the current moment alone) is made here with
  // values read once per body: most combinations end there, without an engine call. Another
  // engine is called for every combination.
  const bool prefilter = run.direct();
  double b_cur[kPointCount];
  AspectCurrentTest tests[kAspectTypeCount];  // the first types.n are set
  if (prefilter) {
    for (int b : bodies_b)
      b_cur[b] = AspectCurrentValue(run.call(), q.FromTransitB, b, q.Quantity, q.Harmonic);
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
    const double a_cur =
        prefilter ? AspectCurrentValue(run.call(), q.FromTransitA, a, q.Quantity, q.Harmonic) : 0;
    for (int b : bodies_b) {
      if (ordered_pairs_only && a_in_both && set_a.contains(b) && a >= b) continue;
      if (!b_ok[b]) continue;
      q.BodyB = U8(b);
      for (int i = 0; i < types.n; ++i) {
        if (prefilter && !tests[i].MayHold(a_cur, b_cur[b])) continue;
        q.AspectType = types.v[i];
        run.Call(p);
      }
    }
  }
}

void WalkMidpoint(const Keys& k, TEventParams p, Runner& run) {  // 3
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
      if (set_b.contains(a) && set_a.contains(b) && a >= b) continue;
      q.BodyB = U8(b);
      const double mid_cur =
          prefilter
              ? MidpointCurrentValue(run.call(), q.FromTransitAB, a, b, q.Quantity, q.Harmonic)
              : 0;
      for (int c : bodies_c) {
        if (same_sources && (c == a || c == b)) continue;
        if (ranking && (CycleLengthOf(c) > CycleLengthOf(a) || CycleLengthOf(c) > CycleLengthOf(b)))
          continue;
        q.BodyC = U8(c);
        for (int t : types) {
          q.AspectType = U8(t);
          if (prefilter && !MidpointMayHold(p, mid_cur, c_cur[c])) continue;
          run.Try(p);
        }
      }
    }
  }
}

void WalkDegreeRange(const Keys& k, TEventParams p, Runner& run) {  // 4
  auto& q = p.DegreeRange;
  q.FromTransit = k.u8("C0");
  q.Quantity = k.u8("C3");
  q.Low = k.real("C4");
  q.High = k.real("C5");
  Set256 bases;
  switch (q.Quantity) {
    case 0: case 1: case 2: case 7: bases = k.set("C2"); break;
    case 4: case 5: case 6: bases = Set256{1}; break;
    default: return;  // no sign bases are defined for the other quantities
  }
  const Members sign_bases(bases, 1, 12);
  for (int b : BodiesOf(k.set("C1"))) {
    q.Body = U8(b);
    for (int s : sign_bases) {
      q.SignBase = U8(s);
      run.Try(p);
    }
  }
}

void WalkSpeedRange(const Keys& k, TEventParams p, Runner& run) {  // 5
  auto& q = p.SpeedRange;
  q.FromTransit = k.u8("V1");
  q.Quantity = k.u8("V3");
  q.Low = k.real("V4");
  q.High = k.real("V5");
  q.Direction = k.u8("V6");
  for (int b : BodiesOf(k.set("V2"))) {
    q.Body = U8(b);
    run.Try(p);
  }
}

void WalkRelativeSpeed(const Keys& k, TEventParams p, Runner& run) {  // 6
  auto& q = p.RelativeSpeed;
  q.FromTransit = k.u8("D1");
  q.BodyA = k.u8("D2");
  q.Quantity = k.u8("D4");
  q.Low = k.real("D5");
  q.High = k.real("D6");
  q.Direction = k.u8("D7");
  for (int b : BodiesOf(k.set("D3"))) {
    q.BodyB = U8(b);
    run.Try(p);
  }
}

void WalkPhaseOctant(const Keys& k, TEventParams p, Runner& run) {  // 7
  auto& q = p.PhaseOctant;
  q.Body = k.u8("F0");
  q.FromTransit = k.u8("F1");
  q.Thirds = k.set("F3");
  for (int o : Members(k.set("F2"), 0, 8)) {
    q.Octant = U8(o);
    run.Try(p);
  }
}

void WalkDiffMidpoint(const Keys& k, TEventParams p, Runner& run) {  // 8
  auto& q = p.DiffMidpoint;
  q.FromTransitA = k.u8("AN1");
  q.FromTransitB = k.u8("AN3");
  q.Target = k.real("AN5");
  q.Orb = k.real("AN6");
  q.Operation = k.s8("AN61");
  q.Quantity = k.u8("AN7");
  q.PassMask = k.u8("AN8");
  const bool same_sources = q.FromTransitA == q.FromTransitB;
  const Set256 set_a = k.set("AN2"), set_b = k.set("AN4");
  for (int a : BodiesOf(set_a)) {
    q.BodyA = U8(a);
    for (int b : BodiesOf(set_b)) {
      if (same_sources && set_b.contains(a) && set_a.contains(b) && a < b) continue;
      q.BodyB = U8(b);
      run.Try(p);
    }
  }
}

void WalkOrbitPoint(const Keys& k, TEventParams p, Runner& run) {  // 9
  auto& q = p.OrbitPoint;
  q.FromTransit = k.u8("O1");
  q.Orb = k.real("O4");
  const Members bodies = BodiesOf(k.set("O2"));
  for (int point : Members(k.set("O3"), 0, 7)) {
    q.Point = U8(point);
    for (int b : bodies) {
      q.Body = U8(b);
      run.Try(p);
    }
  }
}

// Bodies 0 and 2..14: the bodies with a heliocentric longitude.
Set256 LimitToHelioBodies(Set256 s) {
  Set256 out;
  for (int b : Members(s, 0, 14))
    if (b != 1) out.insert(b);
  return out;
}

void WalkFigureTemplate(const Keys& k, TEventParams p, Runner& run) {  // 10
  auto& q = p.FigureTemplate;
  p.Mode = 0;  // always a state test
  q.FromTransit = k.u8("F1");
  q.SetSource = k.u8("F3");
  q.Orb = k.real("F6");
  q.Quantity = k.u8("F7");
  const bool limited = q.Quantity == 1;
  Set256 bodies = k.set("F2");
  Set256 others = k.set("F4");
  if (limited) {
    bodies = LimitToHelioBodies(bodies);
    others = LimitToHelioBodies(others);
  }
  const TBodyCondition cond = k.cond("F2A");
  const ObjectInputs& in = run.in();
  const Members walked = BodiesOf(bodies);
  for (int t : Members(k.set("F5"), 1, 10)) {
    q.Template = U8(t);
    for (int b : walked) {
      if (!IsEmptyCondition(cond) &&
          !CheckBodyCondition(b, q.FromTransit == 1, cond, 0, *in.call.snaps[kNext], *in.call.snaps[kCur],
                              *in.call.charts[kNext], *in.call.charts[kCur]))
        continue;
      q.Body = U8(b);
      q.BodySet = others;
      if (q.SetSource == q.FromTransit) q.BodySet.erase(b);
      run.Try(p);
    }
  }
}

void WalkConjunctionSide(const Keys& k, TEventParams p, Runner& run) {  // 11
  auto& q = p.ConjunctionSide;
  q.FromTransitA = k.u8("LR1");
  q.FromTransitB = k.u8("LR3");
  q.BodyB = k.u8("LR4");
  q.Side = k.u8("LR5");
  q.Orb = k.real("LR6");
  const bool same_sources = q.FromTransitA == q.FromTransitB;
  for (int a : BodiesOf(k.set("LR2"))) {
    if (same_sources && a == q.BodyB) continue;
    q.BodyA = U8(a);
    run.Try(p);
  }
}

void WalkEnclosure(const Keys& k, TEventParams p, Runner& run) {  // 12
  auto& q = p.Enclosure;
  q.FromTransitA = k.u8("BT1");
  q.FromTransitBC = k.u8("BT3");
  q.BodyB = k.u8("BT4");
  q.BodyC = k.u8("BT5");
  q.Orb = k.real("BT6");
  q.ApproachMode = k.i32("BT7");
  const bool same_sources = q.FromTransitA == q.FromTransitBC;
  for (int a : BodiesOf(k.set("BT2"))) {
    if (same_sources && (a == q.BodyB || a == q.BodyC)) continue;
    q.BodyA = U8(a);
    run.Try(p);
  }
}

void WalkCustomAngle(const Keys& k, TEventParams p, Runner& run) {  // 13
  auto& q = p.CustomAngle;
  q.Quantity = k.u8("CT0");
  q.FromTransitA = k.u8("CT1");
  q.FromTransitB = k.u8("CT3");
  q.BodyB = k.u8("CT4");
  q.Direction = k.u8("CT5");
  q.Angle = k.real("CT6");
  q.Harmonic = k.i32("CT7");
  for (int a : BodiesOf(k.set("CT2"))) {
    q.BodyA = U8(a);
    run.Try(p);
  }
}

void WalkCalendar(const Keys& k, TEventParams p, Runner& run) {  // 14
  auto& q = p.Calendar;
  q.CalendarTest = k.u8("DAY1");
  q.FromMinute = k.i32("DAY5");
  q.ToMinute = k.i32("DAY6");
  switch (q.CalendarTest) {
    case 0:
      for (int d : Members(k.set("DAY2"), 0, 7)) { q.Weekday = U8(d); run.Try(p); }
      break;
    case 1:
      for (int d : Members(k.set("DAY3"), 0, 31)) { q.DayOfMonth = U8(d); run.Try(p); }
      break;
    case 2:
      for (int m : Members(k.set("DAY4"), 0, 12)) { q.MonthOfYear = U8(m); run.Try(p); }
      break;
    case 4:
      for (int y : Members(k.set("DAY7"), 0, 9)) { q.YearDigit = U8(y); run.Try(p); }
      break;
    case 3:
    case 5:
      run.Try(p);
      break;
    default:
      break;
  }
}

void WalkFormulaPoint(const Keys& k, TEventParams p, Runner& run) {  // 16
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

void WalkDignity(const Keys& k, TEventParams p, Runner& run) {  // 24
  auto& q = p.Dignity;
  q.FromTransit = k.u8("PD1");
  q.Method = k.u8("PD2");
  q.Value = k.u8("PD3");
  for (int b : BodiesOf(k.set("PD4"))) {
    q.Body = U8(b);
    run.Try(p);
  }
}

void WalkExternalAspect(const Keys& k, TEventParams p, Runner& run) {  // 26
  auto& q = p.ExternalAspect;
  q.FromTransit = k.u8("ATA1");
  q.FromTransitB = k.u8("ATA4");
  q.Orb = k.real("ATA6");
  std::int32_t objects[70] = {};
  if (const std::uint8_t* list = k.at("ATA2")) std::memcpy(objects, list, sizeof objects);
  const Members types = AspectTypesOf(k.set("ATA3"));
  for (int b : BodiesOf(k.set("ATA5"))) {
    q.BodyB = U8(b);
    for (int t : types) {
      q.AspectType = U8(t);
      for (std::int32_t object : objects) {
        if (object == 0) continue;
        q.ObjectNumber = object;
        run.Try(p);
      }
    }
  }
}

void WalkTwelfthDistance(const Keys& k, TEventParams p, Runner& run) {  // 27
  auto& q = p.TwelfthDistance;
  q.FromTransitA = k.u8("ZA1");
  q.ConditionA = k.cond("ZA3");
  q.FromTransitB = k.u8("ZA4");
  q.ConditionB = k.cond("ZA6");
  q.CountMode = k.u8("ZA7");
  q.CuspSource = k.u8("ZA8");
  const Members bodies_b = BodiesOf(k.set("ZA5"));
  const Members counts(k.set("ZA9"), 0, 11);
  for (int a : BodiesOf(k.set("ZA2"))) {
    q.BodyA = U8(a);
    for (int b : bodies_b) {
      q.BodyB = U8(b);
      for (int c : counts) {
        q.Count = U8(c);
        run.Try(p);
      }
    }
  }
}

void WalkLunation(const Keys& k, TEventParams p, Runner& run) {  // 32
  auto& q = p.Lunation;
  q.Selector = k.u8("PL_HOURS2");
  q.EclipseCode = k.u8("PL_HOURS3");
  for (int code : Members(k.set("PL_HOURS1"), 0, 9)) {
    q.LunationCode = U8(code);
    run.Try(p);
  }
}

void WalkPhaseSector(const Keys& k, TEventParams p, Runner& run) {  // 42
  auto& q = p.PhaseSector;
  q.FromTransit = k.u8("U_R_1");
  q.BodyA = k.u8("U_R_2");
  q.SectorTable = k.u8("U_R_3");
  q.Sector = k.u8("U_R_4");
  q.Quantity = k.u8("U_R_6");
  q.Harmonic = k.i32("U_R_7");
  for (int b : BodiesOf(k.set("U_R_5"))) {
    q.BodyB = U8(b);
    run.Try(p);
  }
}

void WalkAspectFigure(const Keys& k, TEventParams p, Runner& run) {  // 45
  auto& q = p.AspectFigure;
  q.FigureSize = k.i32("C_2");
  q.FigureSet = k.set("C_3");
  q.FromTransit = k.i32("C_4");
  q.OrbFactor = k.real("C_5");
  q.Option6 = k.i32("C_6");
  q.Option7 = k.i32("C_7");
  const Members m = BodiesOf(k.set("C_1"));
  if (q.FigureSize == 3) {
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

void WalkPairFigure(const Keys& k, TEventParams p, Runner& run) {  // 47
  auto& q = p.PairFigure;
  q.Orb = k.real("U_3");
  const Set256 set_a = k.set("U_1"), set_b = k.set("U_2");
  for (int a : BodiesOf(set_a)) {
    q.BodyA = U8(a);
    for (int b : BodiesOf(set_b)) {
      if (set_b.contains(a) && set_a.contains(b) && a >= b) continue;
      q.BodyB = U8(b);
      run.Try(p);
    }
  }
}

// The pair test of the degree marks: whether mark k of body b in quantity q is moved into the
// sign it falls in.
bool MarkPairTest(int a, int b, int q) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  switch (q) {
    case 0: case 1: case 8: case 10:
      return !((lo == 0 && hi == 2) || (lo == 0 && hi == 3) || (lo == 2 && hi == 3));
    case 4: case 5: case 6: return false;
    case 2: return !(lo == 5 && hi == 30);
    case 13: return lo <= 9 && hi <= 9;
    default: return true;
  }
}

// Mark numbers beyond this many on either side of zero are not walked: a tenth-degree spacing
// round the whole circle needs 3600; a model file with an absurd mark count would otherwise keep
// the evaluation busy for hours.
constexpr std::int64_t kMarkLimit = 3600;

void WalkDegreeMarks(const Keys& k, TEventParams p, Runner& run) {  // 49, as kind 4
  p.Kind = 4;
  p.Mode = 1;
  auto& q = p.DegreeRange;
  q.FromTransit = 1;
  q.Quantity = k.u8("ST_2");
  const double first = k.real("ST_3"), spacing = k.real("ST_4");
  const std::int64_t from = std::max<std::int64_t>(-std::int64_t{k.i32("ST_6")}, -kMarkLimit);
  const std::int64_t to = std::min<std::int64_t>(k.i32("ST_5"), kMarkLimit);
  for (int b : BodiesOf(k.set("ST_1"))) {
    q.Body = U8(b);
    for (std::int64_t mark = from; mark <= to; ++mark) {
      double x = static_cast<double>(mark) * spacing + first;
      q.SignBase = 1;
      const int mark_byte = static_cast<int>(static_cast<std::uint8_t>(mark & 0xFF));
      if (MarkPairTest(b, mark_byte, q.Quantity)) {
        x = normalize_deg(x);
        if (IsMissing(x)) continue;
        q.SignBase = U8(sign_number(x));
        x = std::fmod(x, 30.0);
      }
      q.Low = q.High = x;
      run.Try(p);
    }
  }
}

// Kind 29, the age test: the sample moment against ages counted from the chart's moment.
void DecideAgeTest(const TModelObjectDef& def, const Keys& k, const ObjectInputs& in,
                   ObjectTally& tally) {
  if (IsMissing(in.call.sample_time) || IsMissing(in.call.chart_time)) return;
  const double x2 = in.call.chart_time + k.real("TST2") * kTropicalYearDays * kOneDay;
  const double x3 = in.call.chart_time + k.real("TST3") * kTropicalYearDays * kOneDay;
  bool hit = false;
  switch (k.u8("TST1")) {
    case 0: hit = x2 >= in.call.sample_time; break;
    case 1: hit = x2 < in.call.sample_time; break;
    case 2: hit = x2 < in.call.sample_time && in.call.sample_time <= x3; break;
    default: break;
  }
  if (!hit) return;
  ++tally.hits;
  tally.value += 1.0L;
  if (def.Mode == 0) {
    tally.strength += 1.0L;
    tally.measure += 1.0L;
  }
  if (in.found) {
    TEventParams out = Base(def, 29);
    out.AgeTest.Test = k.u8("TST1");
    out.AgeTest.AgeYears1 = k.real("TST2");
    out.AgeTest.AgeYears2 = k.real("TST3");
    out.HitMark = kHitMark;
    in.found->push_back(out);
  }
}

// ---- Records of the kinds that make one call.

void FillOneCall(const Keys& k, int kind, const TModelObjectDef& def, TEventParams& p) {
  switch (kind) {
    case 15: {
      auto& q = p.VoidMoon;
      q.FromTransit = k.u8("VC0");
      q.BodySet = k.set("VC1");
      q.AspectSet = k.set("VC2");
      break;
    }
    case 17: case 19: {
      auto& q = p.BodyPair;
      const char* keys[2][3] = {{"FPB1", "FPB2", "FPB3"}, {"ZR1", "ZR2", "ZR3"}};
      const auto& key = keys[kind == 17 ? 0 : 1];
      q.FromTransit = k.u8(key[0]);
      q.BodyA = k.u8(key[1]);
      q.BodyB = k.u8(key[2]);
      break;
    }
    case 18: {
      auto& q = p.CuspSign;
      q.TestMode = k.u8("IPL4");
      q.HouseSet = k.set("IPL5");
      q.BodySource = k.u8("IPL1");
      q.Body = k.u8("IPL2");
      q.CuspSource = k.u8("IPL3");
      break;
    }
    case 20: {
      auto& q = p.HouseReception;
      q.FromTransit = k.u8("HR1");
      q.House1 = k.u8("HR2");
      q.House2 = k.u8("HR3");
      break;
    }
    case 21: {
      auto& q = p.Dispositor;
      q.FromTransit = k.u8("RS1");
      q.CuspSource = k.u8("RS1A");
      q.House = k.u8("RS2");
      q.SubMode = k.u8("RS3");
      q.SignSet = k.set("RS4");
      q.HouseSet = k.set("RS5");
      q.Direction = k.u8("RS6");
      q.House2 = k.u8("RS7");
      q.AspectSet = k.set("RS8");
      q.Orb = k.real("RS9");
      q.DignityValue = k.u8("RS10");
      break;
    }
    case 23: {
      auto& q = p.Cluster;
      q.FromTransit = k.u8("IS1");
      q.Harmonic = k.u8("IS2");
      q.BodySet = k.set("IS3");
      q.MinCount = k.u8("IS4");
      q.Width = k.real("IS5");
      q.Centre = k.real("IS6");
      q.Quantity = k.u8("IS7");
      break;
    }
    case 25: {
      auto& q = p.MoonNextAspect;
      q.FromTransit = k.u8("MA1");
      q.Selector = k.u8("MA2");
      q.BodySet = k.set("MA3");
      q.FurtherSet = k.set("MA3A");
      q.Condition = k.cond("MA4");
      q.AspectSet = k.set("MA5");
      break;
    }
    case 30: {
      auto& q = p.Physical;
      q.SubKind = k.u8("NEV1");
      q.Source = k.u8("NEV2");
      q.Value3 = k.real("NEV3");
      q.Value4 = k.real("NEV4");
      q.Byte5 = k.u8("NEV5");
      q.BodyA = k.u8("NEV6");
      q.BodyB = k.u8("NEV7");
      q.Byte8 = k.u8("NEV8");
      q.Value9 = k.real("NEV9");
      break;
    }
    case 31: {
      auto& q = p.Diurnal;
      q.FromTransit = k.u8("NUMANGL1");
      q.BodyA = k.u8("NUMANGL2");
      q.BodyB = k.u8("NUMANGL3");
      q.Quantity = k.u8("NUMANGL4");
      q.Byte5 = k.u8("NUMANGL5");
      q.SubKind = k.u8("NUMANGL6");
      q.Byte7 = k.u8("NUMANGL7");
      q.Value8 = k.real("NUMANGL8");
      q.Value9 = k.real("NUMANGL9");
      break;
    }
    case 33: {
      auto& q = p.TimeSeries;
      q.Source = k.u8("METR1");
      q.Function = k.u8("METR11");
      q.Index1 = k.u8("METR2");
      q.Index2 = k.u8("METR3");
      q.Factor = k.real("METR4");
      q.ModuloFlag = k.u8("METR5");
      break;
    }
    case 37: {
      auto& q = p.BarCycle;
      q.CycleLength = k.i32("PR_M0");
      q.Offset = k.i32("PR_M1");
      q.Positions = k.set("PR_M2");
      break;
    }
    case 39: {
      auto& q = p.DateThreshold;
      q.Direction = k.i32("IMPORTANT_T1");
      q.Moment = k.real("IMPORTANT_T2");
      break;
    }
    case 40: {
      auto& q = p.CyclePhase;
      q.PeriodDays = k.real("INTERACT_1");
      q.TargetPhase = k.real("INTERACT_2");
      q.Orb = k.real("INTERACT_3");
      q.CurveChoice = k.u8("INTERACT_4");
      break;
    }
    case 43: {
      auto& q = p.Pictures;
      q.Figure = k.i32("I_1");
      q.Orb = k.real("I_2");
      q.BodySet = k.set("I_3");
      q.Option = k.i32("I_4");
      break;
    }
    case 44: {
      auto& q = p.SineCycle;
      q.Function = k.i32("W_1");
      q.Source = k.i32("W_2");
      q.PeriodDays = k.real("W_3");
      q.PhaseDeg = k.real("W_4");
      q.Window = k.real("W_5");
      q.WindowOption = k.i32("W_6");
      break;
    }
    case 48: {
      auto& q = p.Fundamental;
      std::memset(q.SeriesName, 0, sizeof q.SeriesName);
      if (const std::uint8_t* name = k.at("F_1")) std::memcpy(q.SeriesName, name, 51);
      q.ValueKind = k.i32("F_6");
      q.LagDays = k.real("F_2");
      q.Low = k.real("F_3");
      q.High = k.real("F_4");
      q.RangeTest = k.i32("F_5");
      q.CrossingKind = k.i32("F_7");
      break;
    }
    case 50: {
      auto& q = p.Parallax;
      q.Body = k.i32("PAR_1");
      q.Unit = k.i32("PAR_2");
      break;
    }
    default:
      // Kinds 34, 35 and 41 keep their parameters as laid out in the object (bar conditions,
      // the wave curve).
      std::memcpy(p.Raw, def.KindParams, sizeof p.Raw);
      break;
  }
}

}  // namespace

void WalkObject(const TModelObjectDef& def, const ObjectInputs& in, ObjectTally& tally) {
  const int kind = def.Kind;
  const Keys k(def);
  if (kind == 29) {
    DecideAgeTest(def, k, in, tally);
    return;
  }
  Runner run(in, tally, kind);
  // Each walk takes its own record, made in place.
  switch (kind) {
    case 0: WalkSignHouse(k, Base(def, kind), run); break;
    case 1: WalkMotionState(k, Base(def, kind), run); break;
    case 2: WalkAspect(k, Base(def, kind), run); break;
    case 3: WalkMidpoint(k, Base(def, kind), run); break;
    case 4: WalkDegreeRange(k, Base(def, kind), run); break;
    case 5: WalkSpeedRange(k, Base(def, kind), run); break;
    case 6: WalkRelativeSpeed(k, Base(def, kind), run); break;
    case 7: WalkPhaseOctant(k, Base(def, kind), run); break;
    case 8: WalkDiffMidpoint(k, Base(def, kind), run); break;
    case 9: WalkOrbitPoint(k, Base(def, kind), run); break;
    case 10: WalkFigureTemplate(k, Base(def, kind), run); break;
    case 11: WalkConjunctionSide(k, Base(def, kind), run); break;
    case 12: WalkEnclosure(k, Base(def, kind), run); break;
    case 13: WalkCustomAngle(k, Base(def, kind), run); break;
    case 14: WalkCalendar(k, Base(def, kind), run); break;
    case 16: WalkFormulaPoint(k, Base(def, kind), run); break;
    case 24: WalkDignity(k, Base(def, kind), run); break;
    case 26: WalkExternalAspect(k, Base(def, kind), run); break;
    case 27: WalkTwelfthDistance(k, Base(def, kind), run); break;
    case 32: WalkLunation(k, Base(def, kind), run); break;
    case 42: WalkPhaseSector(k, Base(def, kind), run); break;
    case 45: WalkAspectFigure(k, Base(def, kind), run); break;
    case 47: WalkPairFigure(k, Base(def, kind), run); break;
    case 49: WalkDegreeMarks(k, Base(def, kind), run); break;
    // Kinds without an engine computation never hit; kind 46 needs the model's chart list,
    // which this system does not have; kind 28 and unknown kinds do nothing.
    case 22: case 28: case 36: case 38: case 46: break;
    case 15: case 17: case 18: case 19: case 20: case 21: case 23: case 25:
    case 30: case 31: case 33: case 34: case 35: case 37: case 39: case 40:
    case 41: case 43: case 44: case 48: case 50: {
      TEventParams one = Base(def, kind);
      FillOneCall(k, kind, def, one);
      run.Try(one);
      break;
    }
    default: break;
  }
}

}  // namespace zora

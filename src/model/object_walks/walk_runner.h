// What every walk works with: the members of a walked set, and the runner that makes one
// object's engine calls (the availability check, the engine, the tally of the hits).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "base/set256.h"
#include "events/evaluate_event.h"
#include "events/event_call.h"
#include "events/event_kinds.h"
#include "events/event_settings.h"
#include "model/object_evaluation.h"
#include "model/object_walks/param_keys.h"
#include "model/object_walks/walks.h"

namespace zora::walk {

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
inline Members BodiesOf(const Set256& s) { return Members(s, 0, kPointCount - 1); }
inline Members AspectTypesOf(const Set256& s) { return Members(s, 1, kAspectTypeCount); }

inline std::uint8_t U8(int v) { return static_cast<std::uint8_t>(v); }

// ---- One object's engine calls.
class Runner {
 public:
  Runner(const ObjectInputs& in, ObjectTally& tally, bool value_is_strength)
      : in_(in),
        tally_(tally),
        by_strength_(value_is_strength),
        direct_(in.engine == &DispatchEvent),
        keep_(in.found != nullptr || in.found_hits != nullptr),
        call_(in.call) {}

  // The engine reads these positions from now on (the aspect kind's motion synthesis).
  void UsePositions(const TPositionSnapshot (&snaps)[4], const EventChart (&charts)[4]) {
    for (int m = 0; m < 4; ++m) {
      call_.snaps[m] = &snaps[m];
      call_.charts[m] = &charts[m];
    }
  }

  // The engine reads the fundamentals series from these from now on (the fundamental kind).
  void UseFundamentals(const TFundamentalLookups* fundamentals) { call_.fundamentals = fundamentals; }

  bool Available(const TEventParams& p, bool conditions_empty = true) const {
    return CanEvaluate(p, *in_.call.snaps[kCur], *in_.call.charts[kCur], conditions_empty);
  }

  // The availability check, then the engine.
  void Try(const TEventParams& p, bool conditions_empty = true) {
    if (Available(p, conditions_empty)) Call(p);
  }

  // The engine, for a combination already checked. Its output record is only read when it is
  // kept, and so only made a copy of the combination's record then.
  void Call(const TEventParams& p) {
    if (keep_) out_ = p;
    EventResult result{out_};
    const bool hit = direct_ ? DispatchEvent(p, call_, result) : in_.engine(p, call_, result);
    if (hit) Hit(out_, p.Mode, result.strength, result.measure);
  }

  // Counts one hit with its output record.
  void Hit(TEventParams& out, int mode, long double strength, long double measure) {
    ++tally_.hits;
    out.HitMark = kHitMark;
    if (mode == 0) {
      tally_.strength += strength;
      tally_.measure += measure;
    }
    tally_.value += by_strength_ ? strength : 1.0L;
    if (keep_) {
      if (in_.found) in_.found->push_back(out);
      if (in_.found_hits)
        in_.found_hits->push_back({out, static_cast<double>(strength), static_cast<double>(measure)});
    }
  }

  const ObjectInputs& in() const { return in_; }
  // True when the engine is DispatchEvent itself (the walks then make its first test on the
  // current moment themselves); the positions it is called with.
  bool direct() const { return direct_; }
  const EventCall& call() const { return call_; }

 private:
  const ObjectInputs& in_;
  ObjectTally& tally_;
  bool by_strength_;
  bool direct_;       // the engine is DispatchEvent: called directly
  bool keep_;         // the hits' output records are kept (found or found_hits given)
  EventCall call_;    // the positions the engine reads (synthesised ones for motion synthesis)
  TEventParams out_;  // the engine's output record, reused across calls
};

// A kind's walk: fills the walked members of the record (made with the object's common
// fields) and hands each combination to the runner.
using KindWalk = void (*)(const Keys& k, TEventParams p, Runner& run);

}  // namespace zora::walk

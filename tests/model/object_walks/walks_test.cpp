// The walk calls the event engine directly, with the positions gathered once per object, and
// makes the engine's first test itself; any other engine is called for every combination. Both
// ways must give the same hits, sums and output records as the engine's entry, EvaluateEvent.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/object_def_builder.h"
#include "model/object_evaluation.h"

namespace zora {
namespace {

using testing::Put;
using testing::PutSet;

// The real engine behind another function pointer, through its entry EvaluateEvent: the walk
// calls it for every combination.
bool ThroughEntry(const TEventParams& p, const EventCall& c, EventResult& r) {
  long double strength = -1, measure = -1;
  const bool hit = EvaluateEvent(p, c, r.out, strength, measure);
  r.strength = static_cast<double>(strength);
  r.measure = static_cast<double>(measure);
  return hit;
}

// Positions moving between the four moments, fast enough for aspects to form and perfect
// between them.
struct Moving {
  TPositionSnapshot snaps[4];
  EventChart charts[4];
  Moving() {
    for (int m = 0; m < 4; ++m) {
      TPositionSnapshot& s = snaps[m];
      EventChart& c = charts[m];
      s.SnapTime = 0.2 + 0.001 * m;
      s.SnapObliquity = SnapshotObliquity(s.SnapTime);
      c.ChartTime = -0.3 + 0.001 * m;
      for (int i = 0; i < 40; ++i) {
        s.SnapLon[i] = DoubleToReal48(std::fmod(3.0 + 41.3 * i + (1.5 + 0.7 * i) * m, 360.0));
        c.Lon[i] = std::fmod(17.0 + 47.3 * i + 0.4 * i * m, 360.0);
        c.PointOn[i] = 1;
      }
      for (int i = 0; i < 15; ++i) {
        s.SnapLat[i] = static_cast<float>(0.3 * (i % 5) - 0.6);
        s.SnapHelioLon[i] = static_cast<float>(std::fmod(11.0 + 29.0 * i + 2.0 * m, 360.0));
        c.Lat[i] = 0.2 * (i % 3);
        c.RA[i] = c.Lon[i];
        c.HelioLon[i] = c.Lon[i];
        c.Decl[i] = 1.5 * (i % 7) - 4;
      }
    }
  }
};

struct Outcome {
  int hits;
  long double value, strength, measure;
  std::vector<TEventParams> found;
};

// With no engine given, the object goes through EvaluateObject (the engine itself, called
// directly).
Outcome WalkWith(EventEngine engine, const TModelObjectDef& d, const Moving& w, bool keep_found,
                 bool want_time) {
  Outcome o{};
  std::vector<TEventParams>* found = keep_found ? &o.found : nullptr;
  const EventCall call{.snaps = {&w.snaps[0], &w.snaps[1], &w.snaps[2], &w.snaps[3]},
                       .charts = {&w.charts[0], &w.charts[1], &w.charts[2], &w.charts[3]},
                       .step_days = 7.3,
                       .chart_step_days = 0.365,
                       .sample_time = w.snaps[1].SnapTime,
                       .chart_time = w.charts[1].ChartTime,
                       .want_time = want_time};
  if (engine == nullptr) o.hits = EvaluateObject(d, call, found, o.strength, o.measure, o.value);
  else o.hits = EvaluateObjectWith(engine, d, call, found, o.strength, o.measure, o.value);
  return o;
}

void ExpectSameRecord(const TEventParams& a, const TEventParams& b) {
  EXPECT_EQ(a.ObjectTag, b.ObjectTag);
  EXPECT_EQ(a.Mode, b.Mode);
  EXPECT_EQ(a.EventTime, b.EventTime);
  EXPECT_EQ(a.HitMark, b.HitMark);
  EXPECT_EQ(a.ObjectByte, b.ObjectByte);
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(0, std::memcmp(a.Raw, b.Raw, sizeof a.Raw));
}

TModelObjectDef AspectObject(int mode, int quantity, int synthesis, int apply, double orb = 4.0,
                             int harmonic = 1, const Set256& types = Set256::range(1, 9)) {
  TModelObjectDef d;
  d.Kind = 2;
  d.Mode = static_cast<std::uint8_t>(mode);
  d.Lag = 7;
  Put<std::uint8_t>(d, "A0", 1);
  PutSet(d, "A1", Set256::range(0, 9));
  PutSet(d, "A2", types);
  Put<std::uint8_t>(d, "A3", 0);
  PutSet(d, "A4", Set256::range(0, 12));
  Put<std::uint8_t>(d, "A5", static_cast<std::uint8_t>(apply));
  Put(d, "A6", orb);
  Put<std::uint8_t>(d, "V7", static_cast<std::uint8_t>(quantity));
  Put<std::int32_t>(d, "A9", harmonic);
  Put<std::uint8_t>(d, "A55", static_cast<std::uint8_t>(synthesis));
  return d;
}

TModelObjectDef MidpointObject(int mode, int harmonic = 1, int from_c = 0, double orb = 3.0) {
  TModelObjectDef d;
  d.Kind = 3;
  d.Mode = static_cast<std::uint8_t>(mode);
  Put<std::uint8_t>(d, "M0", 1);
  PutSet(d, "M1", Set256::range(0, 5));
  PutSet(d, "M2", Set256::range(0, 5));
  PutSet(d, "M3", Set256{1, 3, 5});
  Put<std::uint8_t>(d, "M4", static_cast<std::uint8_t>(from_c));
  PutSet(d, "M5", Set256::range(0, 9));
  Put(d, "M6", orb);
  Put<std::uint8_t>(d, "M8", static_cast<std::uint8_t>(harmonic));
  return d;
}

TModelObjectDef CustomAngleObject(double angle) {
  TModelObjectDef d;
  d.Kind = 13;
  Put<std::uint8_t>(d, "CT1", 1);
  PutSet(d, "CT2", Set256::range(0, 9));
  Put<std::uint8_t>(d, "CT3", 1);
  Put<std::uint8_t>(d, "CT4", 0);
  Put(d, "CT6", angle);
  Put<std::int32_t>(d, "CT7", 1);
  return d;
}

TEST(WalkEngine, DirectCallsGiveWhatTheArgumentListGives) {
  struct Case {
    const char* name;
    TModelObjectDef def;
    bool want_time;
  };
  const Case cases[] = {
      {"aspect state", AspectObject(0, 0, 0, 0), false},
      {"aspect state, applying only", AspectObject(0, 0, 0, 1), false},
      {"aspect crossing with times", AspectObject(1, 0, 0, 0), true},
      {"aspect, small orb", AspectObject(0, 0, 0, 0, 1.5), false},
      {"aspect, wide orb", AspectObject(0, 0, 0, 2, 9.0), false},
      {"aspect at harmonic 3", AspectObject(0, 0, 0, 0, 4.0, 3), false},
      {"aspect crossing at harmonic 2", AspectObject(1, 0, 0, 0, 4.0, 2), true},
      {"aspect, mirror and parallel types", AspectObject(0, 0, 0, 0, 4.0, 1, {19, 20, 22, 23, 24}), false},
      {"aspect crossing, mirror types", AspectObject(1, 0, 0, 0, 4.0, 1, {19, 20, 24}), true},
      {"aspect, orb not a number", AspectObject(0, 0, 0, 0, std::nan("")), false},
      {"aspect on the sphere", AspectObject(0, 3, 0, 0), false},
      {"aspect of declinations", AspectObject(0, 5, 0, 0), false},
      {"aspect with synthesised motion", AspectObject(0, 0, 1, 0), false},
      {"aspect crossing, synthesised motion", AspectObject(1, 0, 1, 0), true},
      {"midpoint state", MidpointObject(0), false},
      {"midpoint crossing with times", MidpointObject(1), true},
      {"midpoint at harmonic 2", MidpointObject(0, 2), false},
      {"midpoint crossing at harmonic 2", MidpointObject(1, 2), true},
      {"midpoint, all from the snapshots", MidpointObject(0, 1, 1, 6.0), false},
      {"midpoint, orb not a number", MidpointObject(0, 1, 0, std::nan("")), false},
      {"custom angle", CustomAngleObject(33.0), false},
      {"kind without a computation",
       [] {
         TModelObjectDef d;
         d.Kind = 22;
         return d;
       }(),
       false},
  };
  const Moving w;
  int cases_with_hits = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome general = WalkWith(&ThroughEntry, c.def, w, true, c.want_time);
    const Outcome direct = WalkWith(nullptr, c.def, w, true, c.want_time);
    const Outcome unkept = WalkWith(&DispatchEvent, c.def, w, false, c.want_time);
    for (const Outcome* o : {&direct, &unkept}) {
      EXPECT_EQ(o->hits, general.hits);
      EXPECT_EQ(o->value, general.value);
      EXPECT_EQ(o->strength, general.strength);
      EXPECT_EQ(o->measure, general.measure);
    }
    ASSERT_EQ(direct.found.size(), general.found.size());
    for (std::size_t i = 0; i < general.found.size(); ++i)
      ExpectSameRecord(direct.found[i], general.found[i]);
    if (general.hits > 0) ++cases_with_hits;
  }
  // The positions must make the comparison mean something.
  EXPECT_GE(cases_with_hits, 17);
}

}  // namespace
}  // namespace zora

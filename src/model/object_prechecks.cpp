// The checks made before an engine call: body availability and quantity tests per kind.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>

#include "astro/angles.h"
#include "astro/chart_compute.h"
#include "astro/chart_points.h"
#include "astro/time_scales.h"
#include "events/event_kinds.h"
#include "model/object_evaluation.h"

namespace zora {

namespace {

// Answers, before an engine call, whether the current snapshot and chart hold what an event needs,
// and serves two small tables indexed by body or point number. CanEvaluate switches on the event
// kind, and most cases combine two questions: is the body present in its source (Available), and
// does the quantity exist for that body (QuantityDefined). Phase and mundane quantities need a
// further value, tested by HasPhase and HasMundane. The aspect check is split into public halves
// so that a walk can test each body once instead of once per pair.
constexpr double kTypicalMotion[10] = {1.0, 12.0, 2.0, 1.5, 0.5, 0.3, 0.2, 0.1, 0.07, 0.05};

// Cycle lengths in centuries by point (the composite point 34 is filled in from its members).
constexpr double kDayCycle = kOneDay;  // the angles and houses turn once a day
constexpr std::array<double, 40> kCycleTable = {0.0100001742910986,
                                                0.0007480263257681514,
                                                0.0100001742910986,
                                                0.0100001742910986,
                                                0.0188084873365326,
                                                0.11860194824889758,
                                                0.2944748372753193,
                                                0.8401607989190789,
                                                1.647957070639172,
                                                2.4792407259584053,
                                                0.5069999999755372,
                                                0.0459999999977805,
                                                0.0435999999978963,
                                                0.04609999999777568,
                                                0.036299999998248525,
                                                0.00999315537255,
                                                0.00999315537255,
                                                0.00999315537255,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                kDayCycle,
                                                0.1798767967059,
                                                0.1798767967059,
                                                0.08993839835295,
                                                0.08993839835295,
                                                0.0 /* 34 */,
                                                kDayCycle,
                                                kDayCycle,
                                                4.996577686275,
                                                kDayCycle,
                                                kDayCycle};

std::array<double, 40> BuildCycleLengths() {
  std::array<double, 40> t = kCycleTable;
  const std::bitset<40> members = CompositeMembers(kChartSettings.CompositeFormula);
  double shortest = 0;
  bool any = false;
  for (int i = 0; i < 40; ++i) {
    if (!members[static_cast<std::size_t>(i)] || i == 34) continue;
    if (!any || kCycleTable[static_cast<std::size_t>(i)] < shortest)
      shortest = kCycleTable[static_cast<std::size_t>(i)];
    any = true;
  }
  t[34] = shortest;
  return t;
}

// Available from a source: 0 the chart (its PointOn flag), 1 the snapshot (a longitude); any
// other source flag skips the test.
bool Available(int source, int body, const TPositionSnapshot& snap, const EventChart& chart) {
  // The range test must come before the index into PointOn, since body numbers arrive here
  // straight from the event record.
  if (source == 0) return body >= 0 && body < kPointCount && chart.PointOn[body] != 0;
  if (source == 1) return !IsMissing(SnapLonOf(snap, body));
  // CanEvaluate relies on this for formula points, where source -1 stands for "do not test".
  return true;
}

// Phase of a body: from the chart's Phase entry, or computed from the snapshot (Moon minus Sun
// for the Moon, heliocentric longitude minus the Sun for the others).
bool HasPhase(int source, int body, const TPositionSnapshot& snap, const EventChart& chart,
              bool snapshot_only_1_to_9 = false) {
  // Phase has its own, separate bound, kPhaseCount, so passing Available does not by itself make
  // this index valid.
  if (source == 0) return body >= 0 && body < kPhaseCount && !IsMissing(chart.Phase[body]);
  if (source == 1) {
    if (body < 1 || body > 9) return snapshot_only_1_to_9;
    const double sun = SnapLonOf(snap, 0);
    const double other = body == 1 ? SnapLonOf(snap, 1) : SnapFloatOf(snap.SnapHelioLon, body);
    return !IsMissing(sun) && !IsMissing(other);
  }
  return true;
}

// The range test comes first for every source, so a body outside 0..kBodyCount-1 fails even with a
// source flag that otherwise skips the test.
bool HasMundane(int source, int body, const TPositionSnapshot& snap, const EventChart& chart) {
  if (body < 0 || body >= kBodyCount) return false;
  if (source == 0) return !IsMissing(chart.MundanePos[body]);
  if (source == 1) return !IsMissing(SnapFloatOf(snap.SnapMundanePos, body));
  return true;
}

bool Bodies0And2To9(int b) { return b == 0 || (b >= 2 && b <= 9); }

bool CanEvaluateAspect(const TAspectParams& q, const TPositionSnapshot& snap, const EventChart& chart,
                       bool conditions_empty) {
  return AspectBodyAvailable(q.FromTransitA, q.BodyA, q.Quantity, snap, chart) &&
         AspectBodyAvailable(q.FromTransitB, q.BodyB, q.Quantity, snap, chart) &&
         AspectConditionsAllowed(q.Quantity, conditions_empty);
}

bool AllAvailable(const Set256& bodies, int source, const TPositionSnapshot& snap, const EventChart& chart) {
  for (int b : bodies)
    if (!Available(source, b, snap, chart)) return false;
  return true;
}

// ---- The checks each kind makes before its engine call.
//
// A kind names up to three bodies that must be available, each with the flag that says where it
// is taken from (0 the chart, 1 the snapshot), and may name a quantity that must then be
// defined for every one of them. A kind whose rules go further adds a check of its own. The
// numbers are read from single bytes of the kind's parameter record.

// A number a kind's row names: a byte of its parameter record, or a fixed body.
struct Field {
  enum Where : std::uint8_t { kNone, kByte, kFixed };
  Where where = kNone;
  std::uint8_t value = 0;  // the byte's offset in the record, or the fixed body

  int Read(const TEventParams& p) const {
    if (where == kFixed) return value;
    if (where == kNone) return 0;
    return reinterpret_cast<const unsigned char*>(&p.Raw)[value];
  }
};

// The byte `member` of record type R (the member's type is checked to be one byte).
template <class R>
constexpr Field ByteAt(std::size_t offset, std::uint8_t R::*) {
  return {Field::kByte, static_cast<std::uint8_t>(offset)};
}
#define ZORA_BYTE(record, member) ByteAt(offsetof(record, member), &record::member)

constexpr Field Fixed(int body) { return {Field::kFixed, static_cast<std::uint8_t>(body)}; }

struct BodyNeed {
  Field source, body;
};

using OwnCheck = bool (*)(const TEventParams&, const TPositionSnapshot&, const EventChart&, bool);

struct KindChecks {
  int count = 0;  // bodies[0..count) must be available
  std::array<BodyNeed, 3> bodies{};
  Field quantity{};        // when named: defined for each of those bodies
  OwnCheck own = nullptr;  // the kind's own rule, when it has one
};

// Kind 2: both bodies' halves and the rule on body conditions.
bool AspectRule(const TEventParams& p, const TPositionSnapshot& snap, const EventChart& chart,
                bool conditions_empty) {
  return CanEvaluateAspect(p.Aspect, snap, chart, conditions_empty);
}

// Kind 8: a synodic phase must be known for both bodies (for bodies 1..9 from the snapshot).
bool DiffMidpointPhases(const TEventParams& p, const TPositionSnapshot& snap, const EventChart& chart, bool) {
  const auto& q = p.DiffMidpoint;
  if (QuantityOf(q.Quantity) != Quantity::SynodicPhase) return true;
  return HasPhase(q.FromTransitA, q.BodyA, snap, chart, true) &&
         HasPhase(q.FromTransitB, q.BodyB, snap, chart, true);
}

// Kind 9: perihelion and nodes of the planets (and the Moon) only.
bool OrbitOfPlanet(const TEventParams& p, const TPositionSnapshot&, const EventChart&, bool) {
  return p.OrbitPoint.Body >= 1 && p.OrbitPoint.Body <= 9;
}

// Kind 10: the whole set available; with the kind's heliocentric code 1, the point and the set
// only of bodies with a heliocentric longitude.
bool FigureTemplateSet(const TEventParams& p, const TPositionSnapshot& snap, const EventChart& chart, bool) {
  const auto& q = p.FigureTemplate;
  auto helio = [](int b) { return b == 0 || (b >= 2 && b <= 14); };
  if (q.Quantity == 1) {
    if (!helio(q.Body)) return false;
    for (int b : q.BodySet)
      if (!helio(b)) return false;
  }
  return AllAvailable(q.BodySet, q.SetSource, snap, chart);
}

// Kind 13: the bodies the kind's own quantity codes are defined for (see EvaluateCustomAngle).
bool CustomAngleBodies(const TEventParams& p, const TPositionSnapshot&, const EventChart&, bool) {
  const auto& q = p.CustomAngle;
  auto both = [&](auto pred) { return pred(q.BodyA) && pred(q.BodyB); };
  switch (q.Quantity) {
    case 1: return both(Bodies0And2To9);
    case 2: return both([](int b) { return b >= 1 && b <= 9; });
    case 3:
    case 4: return both([](int b) { return b >= 0 && b <= 9; });
    default: return true;
  }
}

// Kind 15: every body the Moon may aspect available.
bool VoidMoonSet(const TEventParams& p, const TPositionSnapshot& snap, const EventChart& chart, bool) {
  return AllAvailable(p.VoidMoon.BodySet, p.VoidMoon.FromTransit, snap, chart);
}

// Kind 16: the point's three bodies and body B, from the sources the Source code names (codes
// above 3 make no availability test), the quantity defined for each.
bool FormulaPointBodies(const TEventParams& p, const TPositionSnapshot& snap, const EventChart& chart, bool) {
  const auto& q = p.FormulaPoint;
  constexpr int kPointSource[4] = {1, 0, 1, 0}, kBSource[4] = {0, 1, 1, 0};
  const int point_source = q.Source < 4 ? kPointSource[q.Source] : -1;
  const int b_source = q.Source < 4 ? kBSource[q.Source] : -1;
  for (int i = 0; i < 3; ++i)
    if (!Available(point_source, q.Bodies[i], snap, chart) || !QuantityDefined(q.Quantity, q.Bodies[i]))
      return false;
  return Available(b_source, q.BodyB, snap, chart) && QuantityDefined(q.Quantity, q.BodyB);
}

// Kind 18: in test mode 0 the body as well.
bool CuspSignBody(const TEventParams& p, const TPositionSnapshot& snap, const EventChart& chart, bool) {
  const auto& q = p.CuspSign;
  return q.TestMode != 0 || Available(q.BodySource, q.Body, snap, chart);
}

// Kind 30: sub-kinds 1..4 need the Sun and the planets 2..9.
bool PhysicalBodies(const TEventParams& p, const TPositionSnapshot& snap, const EventChart& chart, bool) {
  const auto& q = p.Physical;
  if (q.SubKind < 1 || q.SubKind > 4) return true;
  for (int b = 0; b <= 9; ++b)
    if (b != 1 && !Available(q.Source, b, snap, chart)) return false;
  return true;
}

bool Never(const TEventParams&, const TPositionSnapshot&, const EventChart&, bool) { return false; }

// One body from a source of record R: ZORA_NEED(R, source member, body member).
#define ZORA_NEED(record, source, body) \
  BodyNeed { ZORA_BYTE(record, source), ZORA_BYTE(record, body) }
#define ZORA_NEED_FIXED(record, source, body) \
  BodyNeed { ZORA_BYTE(record, source), Fixed(body) }

// One body and its quantity (kinds 0, 1, 4, 5).
template <class R>
constexpr KindChecks OneBodyWithQuantity() {
  return {1, {BodyNeed{ZORA_BYTE(R, FromTransit), ZORA_BYTE(R, Body)}}, ZORA_BYTE(R, Quantity)};
}

constexpr std::array<KindChecks, kEventKindCount> BuildKindChecks() {
  std::array<KindChecks, kEventKindCount> t{};  // kinds not set here have no checks
  auto at = [&t](EventKind kind) -> KindChecks& { return t[KindIndex(kind)]; };
  at(EventKind::SignHouse) = OneBodyWithQuantity<TSignHouseParams>();
  at(EventKind::MotionState) = OneBodyWithQuantity<TMotionStateParams>();
  at(EventKind::DegreeRange) = OneBodyWithQuantity<TDegreeRangeParams>();
  at(EventKind::SpeedRange) = OneBodyWithQuantity<TSpeedRangeParams>();
  at(EventKind::Aspect) = {0, {}, {}, AspectRule};
  at(EventKind::MidpointAspect) = {
      3,
      {ZORA_NEED(TMidpointParams, FromTransitAB, BodyA), ZORA_NEED(TMidpointParams, FromTransitAB, BodyB),
       ZORA_NEED(TMidpointParams, FromTransitC, BodyC)},
      ZORA_BYTE(TMidpointParams, Quantity)};
  at(EventKind::RelativeSpeed) = {2,
                                  {ZORA_NEED(TRelativeSpeedParams, FromTransit, BodyA),
                                   ZORA_NEED(TRelativeSpeedParams, FromTransit, BodyB)},
                                  ZORA_BYTE(TRelativeSpeedParams, Quantity)};
  at(EventKind::PhaseOctant) = {3,
                                {ZORA_NEED_FIXED(TPhaseOctantParams, FromTransit, 0),
                                 ZORA_NEED_FIXED(TPhaseOctantParams, FromTransit, 1),
                                 ZORA_NEED(TPhaseOctantParams, FromTransit, Body)}};
  at(EventKind::DiffMidpoint) = {2,
                                 {ZORA_NEED(TDiffMidpointParams, FromTransitA, BodyA),
                                  ZORA_NEED(TDiffMidpointParams, FromTransitB, BodyB)},
                                 ZORA_BYTE(TDiffMidpointParams, Quantity),
                                 DiffMidpointPhases};
  at(EventKind::OrbitPoint) = {1, {ZORA_NEED(TOrbitPointParams, FromTransit, Body)}, {}, OrbitOfPlanet};
  at(EventKind::FigureTemplate) = {
      1, {ZORA_NEED(TFigureTemplateParams, FromTransit, Body)}, {}, FigureTemplateSet};
  at(EventKind::ConjunctionSide) = {2,
                                    {ZORA_NEED(TConjunctionSideParams, FromTransitA, BodyA),
                                     ZORA_NEED(TConjunctionSideParams, FromTransitB, BodyB)}};
  at(EventKind::Enclosure) = {
      3,
      {ZORA_NEED(TEnclosureParams, FromTransitA, BodyA), ZORA_NEED(TEnclosureParams, FromTransitBC, BodyB),
       ZORA_NEED(TEnclosureParams, FromTransitBC, BodyC)}};
  at(EventKind::CustomAngle) = {2,
                                {ZORA_NEED(TCustomAngleParams, FromTransitA, BodyA),
                                 ZORA_NEED(TCustomAngleParams, FromTransitB, BodyB)},
                                {},
                                CustomAngleBodies};
  at(EventKind::VoidMoon) = {1, {ZORA_NEED_FIXED(TVoidMoonParams, FromTransit, 1)}, {}, VoidMoonSet};
  at(EventKind::FormulaPoint) = {0, {}, {}, FormulaPointBodies};
  at(EventKind::NextBodyAhead) = {
      2, {ZORA_NEED(TBodyPairParams, FromTransit, BodyA), ZORA_NEED(TBodyPairParams, FromTransit, BodyB)}};
  at(EventKind::MutualReception) = at(EventKind::NextBodyAhead);
  at(EventKind::CuspSign) = {
      1, {ZORA_NEED_FIXED(TCuspSignParams, CuspSource, point::kCusp1)}, {}, CuspSignBody};
  at(EventKind::HouseReception) = {1, {ZORA_NEED_FIXED(THouseReceptionParams, FromTransit, point::kCusp1)}};
  at(EventKind::Dispositor) = {1, {ZORA_NEED_FIXED(TDispositorParams, CuspSource, point::kCusp1)}};
  at(EventKind::None22) = {0, {}, {}, Never};
  at(EventKind::Dignity) = {1, {ZORA_NEED(TDignityParams, FromTransit, Body)}};
  at(EventKind::MoonNextAspect) = {1, {ZORA_NEED_FIXED(TMoonNextAspectParams, FromTransit, 1)}};
  at(EventKind::ExternalAspect) = {1, {ZORA_NEED(TExternalAspectParams, FromTransitB, BodyB)}};
  at(EventKind::TwelfthDistance) = {2,
                                    {ZORA_NEED(TTwelfthDistanceParams, FromTransitA, BodyA),
                                     ZORA_NEED(TTwelfthDistanceParams, FromTransitB, BodyB)}};
  at(EventKind::Physical) = {0, {}, {}, PhysicalBodies};
  at(EventKind::Diurnal) = {
      2,
      {ZORA_NEED(TDiurnalParams, FromTransit, BodyA), ZORA_NEED(TDiurnalParams, FromTransit, BodyB)},
      ZORA_BYTE(TDiurnalParams, Quantity)};
  return t;
}

#undef ZORA_NEED_FIXED
#undef ZORA_NEED
#undef ZORA_BYTE

constexpr std::array<KindChecks, kEventKindCount> kKindChecks = BuildKindChecks();

}  // namespace

bool AspectBodyAvailable(int source, int body, int quantity, const TPositionSnapshot& snap,
                         const EventChart& chart) {
  // QuantityDefined comes first so that the lookups below see only bodies the quantity allows. For
  // SynodicPhase, body 12 is refused here before any phase is looked up. A longitude or PointOn
  // flag is required even when the quantity itself is a phase or mundane position.
  if (!QuantityDefined(quantity, body) || !Available(source, body, snap, chart)) return false;
  if (QuantityOf(quantity) == Quantity::SynodicPhase) return HasPhase(source, body, snap, chart);
  if (QuantityOf(quantity) == Quantity::MundanePosition) return HasMundane(source, body, snap, chart);
  return true;
}

bool AspectConditionsAllowed(int quantity, bool conditions_empty) {
  switch (QuantityOf(quantity)) {
    case Quantity::Longitude:
    case Quantity::RightAscension:
    case Quantity::HelioLongitude:
    case Quantity::LongitudeWithLatitude:
    case Quantity::MundanePosition:
    case Quantity::EqualDeclinationLongitude: return true;  // quantities with a sign
    default: return conditions_empty;
  }
}

double TypicalDailyMotion(int body) { return body >= 0 && body < 10 ? kTypicalMotion[body] : 0.0; }

double CycleLengthOf(int point) {
  // Built on the first call and kept for the life of the program, so the composite formula is read
  // just once.
  static const std::array<double, 40> kLengths = BuildCycleLengths();
  return point >= 0 && point < 40 ? kLengths[static_cast<std::size_t>(point)] : 0.0;
}

bool QuantityDefined(int q, int b) {
  switch (QuantityOf(q)) {
    case Quantity::Longitude:
    case Quantity::SiderealLongitude: return b >= 0 && b < kPointCount;
    case Quantity::RightAscension:
    case Quantity::LongitudeWithLatitude:
    case Quantity::Latitude:
    case Quantity::Declination:
    case Quantity::HelioLatitude:
    case Quantity::MundanePosition: return b >= 0 && b <= 14;
    case Quantity::HelioLongitude: return b == 0 || (b >= 2 && b <= 14);
    case Quantity::SynodicPhase:
    case Quantity::Code11: return b >= 1 && b <= 9;
    case Quantity::AngleAtBody: return b >= 2 && b <= 9;
    case Quantity::Code12: return Bodies0And2To9(b);
    case Quantity::EqualDeclinationLongitude: return b >= 0 && b <= 9;
    default: return false;
  }
}

bool CanEvaluate(const TEventParams& params, const TPositionSnapshot& snap, const EventChart& chart,
                 bool conditions_empty) {
  if (params.Kind >= kEventKindCount) return true;
  const KindChecks& k = kKindChecks[params.Kind];
  const int quantity = k.quantity.Read(params);
  for (int i = 0; i < k.count; ++i) {
    const int body = k.bodies[i].body.Read(params);
    if (!Available(k.bodies[i].source.Read(params), body, snap, chart)) return false;
    if (k.quantity.where != Field::kNone && !QuantityDefined(quantity, body)) return false;
  }
  return k.own == nullptr || k.own(params, snap, chart, conditions_empty);
}

}  // namespace zora

// The checks made before an engine call: body availability and quantity tests per kind.

#include <algorithm>
#include <array>
#include <bitset>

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
// The position in the list is the point number, so an entry inserted or dropped shifts every later
// point. Several points share one length (0, 2 and 3, for example), and callers that compare
// lengths must expect such ties.
constexpr std::array<double, 40> kCycleTable = {
    0.0100001742910986,   0.0007480263257681514, 0.0100001742910986,  0.0100001742910986,
    0.0188084873365326,   0.11860194824889758,   0.2944748372753193,  0.8401607989190789,
    1.647957070639172,    2.4792407259584053,    0.5069999999755372,  0.0459999999977805,
    0.0435999999978963,   0.04609999999777568,   0.036299999998248525, 0.00999315537255,
    0.00999315537255,     0.00999315537255,      kDayCycle, kDayCycle, kDayCycle, kDayCycle,
    kDayCycle, kDayCycle, kDayCycle, kDayCycle, kDayCycle, kDayCycle, kDayCycle, kDayCycle,
    0.1798767967059,      0.1798767967059,       0.08993839835295,    0.08993839835295,
    0.0 /* 34 */,         kDayCycle,             kDayCycle,           4.996577686275,
    kDayCycle,            kDayCycle};

// Copies the table and fills entry 34 with the smallest length among the composite formula's
// members. With members 0 (0.0100) and 1 (0.00075), entry 34 becomes 0.00075. With no other member
// it stays 0.
std::array<double, 40> BuildCycleLengths() {
  std::array<double, 40> t = kCycleTable;
  const std::bitset<40> members = composite_members(kChartSettings.CompositeFormula);
  double shortest = 0;
  bool any = false;
  for (int i = 0; i < 40; ++i) {
    // Point 34 may not count as its own member: its placeholder 0.0 would beat every real length.
    if (!members[static_cast<std::size_t>(i)] || i == 34) continue;
    // `any` lets the first member in unconditionally; comparing with the initial 0 alone would
    // never accept a length.
    if (!any || kCycleTable[static_cast<std::size_t>(i)] < shortest) shortest = kCycleTable[static_cast<std::size_t>(i)];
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

// Each body is judged against its own source, so a chart body can be paired with a snapshot body.
// The condition rule belongs to the pair as a whole.
bool CanEvaluateAspect(const TAspectParams& q, const TPositionSnapshot& snap,
                       const EventChart& chart, bool conditions_empty) {
  return AspectBodyAvailable(q.FromTransitA, q.BodyA, q.Quantity, snap, chart) &&
         AspectBodyAvailable(q.FromTransitB, q.BodyB, q.Quantity, snap, chart) &&
         AspectConditionsAllowed(q.Quantity, conditions_empty);
}

// Stops at the first absent body. An empty set counts as available, so callers that need a
// particular body must test it separately.
bool AllAvailable(const Set256& bodies, int source, const TPositionSnapshot& snap,
                  const EventChart& chart) {
  for (int b : bodies)
    if (!Available(source, b, snap, chart)) return false;
  return true;
}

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

// For a pair, pass true only when both sides' conditions are empty. With Declination, a condition
// on body A alone is enough to refuse the pair, while Longitude is allowed either way.
bool AspectConditionsAllowed(int quantity, bool conditions_empty) {
  switch (QuantityOf(quantity)) {
    case Quantity::Longitude: case Quantity::RightAscension: case Quantity::HelioLongitude:
    case Quantity::LongitudeWithLatitude: case Quantity::MundanePosition:
    case Quantity::EqualDeclinationLongitude:
      return true;  // quantities with a sign
    default:
      return conditions_empty;
  }
}

double TypicalDailyMotion(int body) { return body >= 0 && body < 10 ? kTypicalMotion[body] : 0.0; }

double CycleLengthOf(int point) {
  // Built on the first call and kept for the life of the program, so the composite formula is read
  // just once.
  static const std::array<double, 40> kLengths = BuildCycleLengths();
  return point >= 0 && point < 40 ? kLengths[static_cast<std::size_t>(point)] : 0.0;
}

// Gives the body range per quantity. The gaps matter: HelioLongitude leaves out body 1,
// SynodicPhase leaves out body 0, and AngleAtBody leaves out both. An unknown code is defined for
// no body, so an event carrying one is refused wherever this test is used.
bool QuantityDefined(int q, int b) {
  switch (QuantityOf(q)) {
    case Quantity::Longitude: case Quantity::SiderealLongitude: return b >= 0 && b < kPointCount;
    case Quantity::RightAscension: case Quantity::LongitudeWithLatitude: case Quantity::Latitude:
    case Quantity::Declination: case Quantity::HelioLatitude: case Quantity::MundanePosition:
      return b >= 0 && b <= 14;
    case Quantity::HelioLongitude: return b == 0 || (b >= 2 && b <= 14);
    case Quantity::SynodicPhase: case Quantity::Code11: return b >= 1 && b <= 9;
    case Quantity::AngleAtBody: return b >= 2 && b <= 9;
    case Quantity::Code12: return Bodies0And2To9(b);
    case Quantity::EqualDeclinationLongitude: return b >= 0 && b <= 9;
    default: return false;
  }
}

bool CanEvaluate(const TEventParams& params, const TPositionSnapshot& snap,
                 const EventChart& chart, bool conditions_empty) {
  auto avail = [&](int source, int body) { return Available(source, body, snap, chart); };
  switch (KindOf(params.Kind)) {
    case EventKind::SignHouse: {
      const auto& q = params.SignHouse;
      return avail(q.FromTransit, q.Body) && QuantityDefined(q.Quantity, q.Body);
    }
    case EventKind::MotionState: {
      const auto& q = params.MotionState;
      return avail(q.FromTransit, q.Body) && QuantityDefined(q.Quantity, q.Body);
    }
    case EventKind::DegreeRange: {
      const auto& q = params.DegreeRange;
      return avail(q.FromTransit, q.Body) && QuantityDefined(q.Quantity, q.Body);
    }
    case EventKind::SpeedRange: {
      const auto& q = params.SpeedRange;
      return avail(q.FromTransit, q.Body) && QuantityDefined(q.Quantity, q.Body);
    }
    // The one kind that looks at conditions_empty; the others ignore it.
    case EventKind::Aspect: return CanEvaluateAspect(params.Aspect, snap, chart, conditions_empty);
    // A and B share one source flag and C has its own, but all three must support the same
    // quantity.
    case EventKind::MidpointAspect: {
      const auto& q = params.Midpoint;
      return avail(q.FromTransitAB, q.BodyA) && avail(q.FromTransitAB, q.BodyB) &&
             avail(q.FromTransitC, q.BodyC) && QuantityDefined(q.Quantity, q.BodyA) &&
             QuantityDefined(q.Quantity, q.BodyB) && QuantityDefined(q.Quantity, q.BodyC);
    }
    case EventKind::RelativeSpeed: {
      const auto& q = params.RelativeSpeed;
      return avail(q.FromTransit, q.BodyA) && avail(q.FromTransit, q.BodyB) &&
             QuantityDefined(q.Quantity, q.BodyA) && QuantityDefined(q.Quantity, q.BodyB);
    }
    // Bodies 0 and 1 are needed whatever Body is, so both are tested along with it.
    case EventKind::PhaseOctant: {
      const auto& q = params.PhaseOctant;
      return avail(q.FromTransit, 0) && avail(q.FromTransit, 1) && avail(q.FromTransit, q.Body);
    }
    case EventKind::DiffMidpoint: {
      const auto& q = params.DiffMidpoint;
      if (!QuantityDefined(q.Quantity, q.BodyA) || !QuantityDefined(q.Quantity, q.BodyB)) return false;
      if (!avail(q.FromTransitA, q.BodyA) || !avail(q.FromTransitB, q.BodyB)) return false;
      // Both phases are required, each from its own body's source. The other quantities need no
      // more than the tests above.
      if (QuantityOf(q.Quantity) == Quantity::SynodicPhase)
        return HasPhase(q.FromTransitA, q.BodyA, snap, chart, true) &&
               HasPhase(q.FromTransitB, q.BodyB, snap, chart, true);
      return true;
    }
    case EventKind::OrbitPoint: {
      const auto& q = params.OrbitPoint;
      return q.Body >= 1 && q.Body <= 9 && avail(q.FromTransit, q.Body);
    }
    case EventKind::FigureTemplate: {
      const auto& q = params.FigureTemplate;
      // Quantity here is not the shared code list, so QuantityDefined would give wrong answers.
      // Code 1 restricts Body and every member of BodySet to 0 and 2..14; other codes add no
      // restriction.
      if (q.Quantity == 1) {  // the kind's own code: heliocentric longitude
        if (!(q.Body == 0 || (q.Body >= 2 && q.Body <= 14))) return false;
        for (int b : q.BodySet)
          if (!(b == 0 || (b >= 2 && b <= 14))) return false;
      }
      return avail(q.FromTransit, q.Body) && AllAvailable(q.BodySet, q.SetSource, snap, chart);
    }
    case EventKind::ConjunctionSide: {
      const auto& q = params.ConjunctionSide;
      return avail(q.FromTransitA, q.BodyA) && avail(q.FromTransitB, q.BodyB);
    }
    case EventKind::Enclosure: {
      const auto& q = params.Enclosure;
      return avail(q.FromTransitA, q.BodyA) && avail(q.FromTransitBC, q.BodyB) &&
             avail(q.FromTransitBC, q.BodyC);
    }
    case EventKind::CustomAngle: {
      const auto& q = params.CustomAngle;
      if (!avail(q.FromTransitA, q.BodyA) || !avail(q.FromTransitB, q.BodyB)) return false;
      auto both = [&](auto pred) { return pred(q.BodyA) && pred(q.BodyB); };
      // Both bodies must fit the code: with code 2, bodies 1 and 5 pass, while 0 and 5 fail
      // because 0 lies outside 1..9. Codes not listed rely on availability alone.
      switch (q.Quantity) {  // the kind's own codes (see EvaluateCustomAngle)
        case 1: return both(Bodies0And2To9);
        case 2: return both([](int b) { return b >= 1 && b <= 9; });
        case 3: case 4: return both([](int b) { return b >= 0 && b <= 9; });
        default: return true;
      }
    }
    case EventKind::VoidMoon: {
      const auto& q = params.VoidMoon;
      // Body 1 is tested on its own because the set need not contain it, and an empty set would
      // pass.
      return AllAvailable(q.BodySet, q.FromTransit, snap, chart) && avail(q.FromTransit, 1);
    }
    case EventKind::FormulaPoint: {
      const auto& q = params.FormulaPoint;
      const int point_bodies[3] = {q.Bodies[0], q.Bodies[1], q.Bodies[2]};
      // Source packs two choices into one code: where the point's bodies come from and where BodyB
      // comes from. Source 0 takes the point's bodies from the snapshot (1) and BodyB from the
      // chart (0); source 1 is the reverse. Any other code leaves both at -1, which switches off
      // availability but not the quantity test.
      int point_source = -1, b_source = -1;
      switch (q.Source) {
        case 0: point_source = 1; b_source = 0; break;
        case 1: point_source = 0; b_source = 1; break;
        case 2: point_source = 1; b_source = 1; break;
        case 3: point_source = 0; b_source = 0; break;
        default: break;  // no availability test
      }
      for (int b : point_bodies)
        if (!avail(point_source, b) || !QuantityDefined(q.Quantity, b)) return false;
      return avail(b_source, q.BodyB) && QuantityDefined(q.Quantity, q.BodyB);
    }
    case EventKind::NextBodyAhead: case EventKind::MutualReception: {
      const auto& q = params.BodyPair;
      return avail(q.FromTransit, q.BodyA) && avail(q.FromTransit, q.BodyB);
    }
    case EventKind::CuspSign: {
      const auto& q = params.CuspSign;
      // Body matters only in test mode 0; in the other modes an absent body must not block the
      // event. The cusp is needed in every mode.
      if (q.TestMode == 0 && !avail(q.BodySource, q.Body)) return false;
      return avail(q.CuspSource, point::kCusp1);
    }
    // The first cusp alone is tested, as in the cases for CuspSign and Dispositor.
    case EventKind::HouseReception: return avail(params.HouseReception.FromTransit, point::kCusp1);
    case EventKind::Dispositor: return avail(params.Dispositor.CuspSource, point::kCusp1);
    case EventKind::None22: return false;
    case EventKind::Dignity: return avail(params.Dignity.FromTransit, params.Dignity.Body);
    case EventKind::MoonNextAspect: return avail(params.MoonNextAspect.FromTransit, 1);
    // Only BodyB can be tested here, as the other side is given by an object number rather than a
    // body.
    case EventKind::ExternalAspect: return avail(params.ExternalAspect.FromTransitB, params.ExternalAspect.BodyB);
    case EventKind::TwelfthDistance: {
      const auto& q = params.TwelfthDistance;
      return avail(q.FromTransitA, q.BodyA) && avail(q.FromTransitB, q.BodyB);
    }
    case EventKind::Physical: {
      const auto& q = params.Physical;
      // Sub-kinds 1..4 need bodies 0 and 2..9 all present, so one absent body refuses the event.
      // Other sub-kinds are not tested.
      if (q.SubKind < 1 || q.SubKind > 4) return true;
      for (int b = 0; b <= 9; ++b)
        if (b != 1 && !avail(q.Source, b)) return false;
      return true;
    }
    case EventKind::Diurnal: {
      const auto& q = params.Diurnal;
      return QuantityDefined(q.Quantity, q.BodyA) && QuantityDefined(q.Quantity, q.BodyB) &&
             avail(q.FromTransit, q.BodyA) && avail(q.FromTransit, q.BodyB);
    }
    // A kind with no case is reported as evaluable, so a new kind that depends on bodies needs its
    // own case above.
    default: return true;
  }
}

}  // namespace zora

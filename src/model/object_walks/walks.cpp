// The walk of one object: its kind's walk from the table, with the object's common fields.

#include "model/object_walks/walks.h"

#include <array>

#include "events/event_kinds.h"
#include "model/object_walks/family_walks.h"

namespace zora {

namespace {

using walk::KindWalk;

// Kinds whose hit adds its strength to the object value (the others add 1.0).
bool ValueIsStrength(int kind) {
  switch (KindOf(static_cast<std::uint8_t>(kind))) {
    case EventKind::Aspect:
    case EventKind::MidpointAspect:
    case EventKind::DiffMidpoint:
    case EventKind::FigureTemplate:
    case EventKind::CustomAngle:
    case EventKind::FormulaPoint:
    case EventKind::ExternalAspect:
    case EventKind::Parallax: return true;
    default: return kind >= KindNumber(EventKind::Physical) && kind <= KindNumber(EventKind::Fundamental);
  }
}

// One walk per kind; nullptr for the kinds that never hit: those without an engine computation
// (None22, None28, None36, None38), ChartListAspect (it needs the model's chart list, which this
// system does not have) and any unknown number.
using WalkTable = std::array<KindWalk, kEventKindCount>;
constexpr void Put(WalkTable& table, EventKind kind, KindWalk walk) { table[KindIndex(kind)] = walk; }
constexpr WalkTable kWalks = [] {
  using namespace walk;
  WalkTable w{};
  // Aspect events.
  Put(w, EventKind::Aspect, WalkAspect);
  Put(w, EventKind::MidpointAspect, WalkMidpointAspect);
  Put(w, EventKind::ConjunctionSide, WalkConjunctionSide);
  Put(w, EventKind::Enclosure, WalkEnclosure);
  Put(w, EventKind::CustomAngle, WalkCustomAngle);
  Put(w, EventKind::FormulaPoint, WalkFormulaPoint);
  Put(w, EventKind::ExternalAspect, WalkExternalAspect);
  Put(w, EventKind::PlanetaryPictures, WalkPlanetaryPictures);
  Put(w, EventKind::AspectFigure, WalkAspectFigure);
  Put(w, EventKind::PairFigure, WalkPairFigure);
  // Position events.
  Put(w, EventKind::SignHouse, WalkSignHouse);
  Put(w, EventKind::DegreeRange, WalkDegreeRange);
  Put(w, EventKind::FigureTemplate, WalkFigureTemplate);
  Put(w, EventKind::NextBodyAhead, WalkNextBodyAhead);
  Put(w, EventKind::CuspSign, WalkCuspSign);
  Put(w, EventKind::MutualReception, WalkMutualReception);
  Put(w, EventKind::HouseReception, WalkHouseReception);
  Put(w, EventKind::Dispositor, WalkDispositor);
  Put(w, EventKind::Cluster, WalkCluster);
  Put(w, EventKind::Dignity, WalkDignity);
  Put(w, EventKind::MoonNextAspect, WalkMoonNextAspect);
  Put(w, EventKind::TwelfthDistance, WalkTwelfthDistance);
  Put(w, EventKind::DegreeMarks, WalkDegreeMarks);
  // Motion and phase events.
  Put(w, EventKind::MotionState, WalkMotionState);
  Put(w, EventKind::SpeedRange, WalkSpeedRange);
  Put(w, EventKind::RelativeSpeed, WalkRelativeSpeed);
  Put(w, EventKind::PhaseOctant, WalkPhaseOctant);
  Put(w, EventKind::DiffMidpoint, WalkDiffMidpoint);
  Put(w, EventKind::OrbitPoint, WalkOrbitPoint);
  Put(w, EventKind::Physical, WalkPhysical);
  Put(w, EventKind::Diurnal, WalkDiurnal);
  Put(w, EventKind::Lunation, WalkLunation);
  Put(w, EventKind::PhaseSector, WalkPhaseSector);
  Put(w, EventKind::Parallax, WalkParallax);
  // Time, cycle and data events.
  Put(w, EventKind::Calendar, WalkCalendar);
  Put(w, EventKind::VoidMoon, WalkVoidMoon);
  Put(w, EventKind::AgeTest, WalkAgeTest);
  Put(w, EventKind::TimeSeries, WalkTimeSeries);
  Put(w, EventKind::BarPattern, WalkAsLaidOut);
  Put(w, EventKind::BarFilters, WalkAsLaidOut);
  Put(w, EventKind::BarCycle, WalkBarCycle);
  Put(w, EventKind::DateThreshold, WalkDateThreshold);
  Put(w, EventKind::CyclePhase, WalkCyclePhase);
  Put(w, EventKind::CompositeAngle, WalkAsLaidOut);
  Put(w, EventKind::SineCycle, WalkSineCycle);
  Put(w, EventKind::Fundamental, WalkFundamental);
  return w;
}();

// The parameter record with the common fields of the object.
TEventParams Base(const TModelObjectDef& def) {
  TEventParams p;
  p.ObjectTag = def.Lag;
  p.Mode = def.Mode;
  p.ObjectByte = 0;
  p.Kind = def.Kind;
  return p;
}

}  // namespace

void WalkObject(const TModelObjectDef& def, const ObjectInputs& in, ObjectTally& tally,
                walk::KeyReads* reads) {
  if (def.Kind >= kWalks.size()) return;
  const KindWalk kind_walk = kWalks[def.Kind];
  if (kind_walk == nullptr) return;
  const walk::Keys k(def, reads);
  walk::Runner run(in, tally, ValueIsStrength(def.Kind));
  // Each walk takes its own record, made in place.
  kind_walk(k, Base(def), run);
}

}  // namespace zora

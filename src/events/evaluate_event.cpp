#include "events/evaluate_event.h"

#include <array>

#include "events/event_call.h"
#include "events/event_kinds.h"
#include "events/motion_events.h"
#include "events/time_data_events.h"

namespace zora {

namespace {

// One entry per kind; nullptr where the engine has no computation: None22, None28, None36 and
// None38, and AgeTest and DegreeMarks, which the object evaluation decides itself.
using KindTable = std::array<EventKindFn, kEventKindCount>;
constexpr void Put(KindTable& table, EventKind kind, EventKindFn fn) { table[KindIndex(kind)] = fn; }
constexpr KindTable kKinds = [] {
  KindTable k{};
  // Aspect events.
  Put(k, EventKind::Aspect, EvaluateAspect);
  Put(k, EventKind::MidpointAspect, EvaluateMidpointAspect);
  Put(k, EventKind::ConjunctionSide, EvaluateConjunctionSide);
  Put(k, EventKind::Enclosure, EvaluateEnclosure);
  Put(k, EventKind::CustomAngle, EvaluateCustomAngle);
  Put(k, EventKind::FormulaPoint, EvaluateFormulaPoint);
  Put(k, EventKind::ExternalAspect, EvaluateExternalAspect);
  Put(k, EventKind::PlanetaryPictures, EvaluatePlanetaryPictures);
  Put(k, EventKind::AspectFigure, EvaluateAspectFigure);
  Put(k, EventKind::ChartListAspect, EvaluateChartListAspect);
  Put(k, EventKind::PairFigure, EvaluatePairFigure);
  // Position events.
  Put(k, EventKind::SignHouse, EvaluateSignHouse);
  Put(k, EventKind::DegreeRange, EvaluateDegreeRange);
  Put(k, EventKind::FigureTemplate, EvaluateFigureTemplate);
  Put(k, EventKind::NextBodyAhead, EvaluateNextBodyAhead);
  Put(k, EventKind::CuspSign, EvaluateCuspSigns);
  Put(k, EventKind::MutualReception, EvaluateMutualReception);
  Put(k, EventKind::HouseReception, EvaluateHouseReception);
  Put(k, EventKind::Dispositor, EvaluateDispositor);
  Put(k, EventKind::Cluster, EvaluateCluster);
  Put(k, EventKind::Dignity, EvaluateDignity);
  Put(k, EventKind::MoonNextAspect, EvaluateMoonNextAspect);
  Put(k, EventKind::TwelfthDistance, EvaluateTwelfthDistance);
  // Motion and phase events.
  Put(k, EventKind::MotionState, EvaluateMotionState);
  Put(k, EventKind::SpeedRange, EvaluateSpeedRange);
  Put(k, EventKind::RelativeSpeed, EvaluateRelativeSpeed);
  Put(k, EventKind::PhaseOctant, EvaluatePhaseOctant);
  Put(k, EventKind::DiffMidpoint, EvaluateDiffMidpoint);
  Put(k, EventKind::OrbitPoint, EvaluateOrbitPoint);
  Put(k, EventKind::Physical, EvaluatePhysical);
  Put(k, EventKind::Diurnal, EvaluateDiurnal);
  Put(k, EventKind::Lunation, EvaluateLunation);
  Put(k, EventKind::PhaseSector, EvaluatePhaseSector);
  Put(k, EventKind::Parallax, EvaluateParallax);
  // Time, cycle and data events.
  Put(k, EventKind::Calendar, EvaluateCalendar);
  Put(k, EventKind::VoidMoon, EvaluateVoidMoon);
  Put(k, EventKind::TimeSeries, EvaluateTimeSeries);
  Put(k, EventKind::BarPattern, EvaluateBarPattern);
  Put(k, EventKind::BarFilters, EvaluateBarFilters);
  Put(k, EventKind::BarCycle, EvaluateBarCycle);
  Put(k, EventKind::DateThreshold, EvaluateDateThreshold);
  Put(k, EventKind::CyclePhase, EvaluateCyclePhase);
  Put(k, EventKind::CompositeAngle, EvaluateCompositeAngle);
  Put(k, EventKind::SineCycle, EvaluateSineCycle);
  Put(k, EventKind::Fundamental, EvaluateFundamentalSeries);
  return k;
}();

}  // namespace

bool EventKindBuilt(int kind) {
  return kind >= 0 && kind < static_cast<int>(kKinds.size()) && kKinds[kind] != nullptr;
}

bool DispatchEvent(const TEventParams& Params, const EventCall& call, EventResult& result) {
  if (!EventKindBuilt(Params.Kind) || !kKinds[Params.Kind](Params, call, result)) {
    // A miss reports nothing: the strength and measure of a test that failed
    // part-way are not the event's.
    result.strength = 0;
    result.measure = 0;
    return false;
  }
  return true;
}

bool EvaluateEvent(const TEventParams& Params, const EventCall& Call, TEventParams& OutParams,
                   long double& Strength, long double& Measure) {
  if (&Params == &OutParams) {
    // The record is an input by value: a caller that reuses it for the
    // output must not see the kind read its own outputs back.
    const TEventParams copy = Params;
    return EvaluateEvent(copy, Call, OutParams, Strength, Measure);
  }
  OutParams = Params;
  EventResult result{OutParams};
  const bool hit = DispatchEvent(Params, Call, result);
  Strength = result.strength;
  Measure = result.measure;
  return hit;
}

}  // namespace zora

#include "events/evaluate_event.h"

#include <array>
#include <cstring>

#include "events/event_call.h"
#include "events/event_kinds.h"
#include "events/time_data_events.h"

namespace zora {

namespace {

// One entry per kind 0..50; nullptr where the engine has no computation
// (22, 28, 29 and 36, 38, 49 by design; the others until their family is
// built).
constexpr std::array<EventKindFn, 51> kKinds = [] {
  std::array<EventKindFn, 51> k{};
  k[2] = EvaluateAspect;
  k[3] = EvaluateMidpointAspect;
  k[11] = EvaluateConjunctionSide;
  k[12] = EvaluateEnclosure;
  k[13] = EvaluateCustomAngle;
  k[14] = EvaluateCalendar;
  k[15] = EvaluateVoidMoon;
  k[16] = EvaluateFormulaPoint;
  k[26] = EvaluateExternalAspect;
  k[33] = EvaluateTimeSeries;
  k[34] = EvaluateBarPattern;
  k[35] = EvaluateBarFilters;
  k[37] = EvaluateBarCycle;
  k[39] = EvaluateDateThreshold;
  k[40] = EvaluateCyclePhase;
  k[41] = EvaluateCompositeAngle;
  k[43] = EvaluatePlanetaryPictures;
  k[44] = EvaluateSineCycle;
  k[45] = EvaluateAspectFigure;
  k[46] = EvaluateChartListAspect;
  k[47] = EvaluatePairFigure;
  k[48] = EvaluateFundamentalSeries;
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

bool EvaluateEvent(const TEventParams& Params, const TPositionSnapshot& SnapPrev,
                   const TPositionSnapshot& SnapCur, const TPositionSnapshot& SnapNext,
                   const TPositionSnapshot& SnapNext2, const EventChart& ChartPrev,
                   const EventChart& ChartCur, const EventChart& ChartNext,
                   const EventChart& ChartNext2, TEventParams& OutParams,
                   long double& Strength, long double& Measure, long double& Extra1,
                   long double& Extra2, double StepDays, double ChartStepDays,
                   double SampleTime, double ChartTime, double ZoneHours, bool WantTime,
                   bool ChartMotion, double ObserverLat, double ObserverLon,
                   const TBarSeries* BarSeries) {
  if (&Params == &OutParams) {
    // The record is an input by value: a caller that reuses it for the
    // output must not see the kind read its own outputs back.
    const TEventParams copy = Params;
    return EvaluateEvent(copy, SnapPrev, SnapCur, SnapNext, SnapNext2, ChartPrev, ChartCur,
                         ChartNext, ChartNext2, OutParams, Strength, Measure, Extra1, Extra2,
                         StepDays, ChartStepDays, SampleTime, ChartTime, ZoneHours, WantTime,
                         ChartMotion, ObserverLat, ObserverLon, BarSeries);
  }
  // The zeros are copied in as bytes: stored and read back as extended reals
  // they cost a stall on every call.
  static constexpr long double kZero = 0;
  std::memcpy(&Extra1, &kZero, sizeof kZero);
  std::memcpy(&Extra2, &kZero, sizeof kZero);
  OutParams = Params;
  const EventCall call{{&SnapPrev, &SnapCur, &SnapNext, &SnapNext2},
                       {&ChartPrev, &ChartCur, &ChartNext, &ChartNext2},
                       StepDays,
                       ChartStepDays,
                       SampleTime,
                       ChartTime,
                       ZoneHours,
                       WantTime,
                       ChartMotion,
                       ObserverLat,
                       ObserverLon,
                       BarSeries};
  EventResult result{OutParams};
  const bool hit = DispatchEvent(Params, call, result);
  Strength = result.strength;
  Measure = result.measure;
  return hit;
}

}  // namespace zora

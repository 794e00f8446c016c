#pragma once
// The event engine: tests one event of a model object at one moment.

#include "events/chart_access.h"
#include "events/event_params.h"
#include "events/position_snapshot.h"

namespace zora {

// Optional price bar series for the bar kinds; this system never supplies
// one, and the kinds that need it are false without it.
class TBarSeries;

// Tests event Params.Kind with its parameters at the current moment.
//
// Positions come from four snapshots and four charts standing for the
// previous, current, next and after-next moments. Snapshots are StepDays
// apart and charts ChartStepDays apart; SampleTime and ChartTime are the
// century times of the current snapshot and chart. OutParams receives a copy
// of Params with the kind's outputs (found aspect type, applying code,
// EventTime when WantTime is set). Strength (0..1 for most kinds) and Measure
// are set to 0 on entry and written on a hit; Extra1 and Extra2 are set to 0
// and never written. ChartMotion uses the previous and next charts even when
// the other body of a pair comes from the snapshots. ZoneHours shifts the
// calendar kinds to local time, ObserverLat/ObserverLon (degrees) place the
// observer. Returns true when the event is present; a kind without a
// computation returns false with the outputs at 0.
bool EvaluateEvent(const TEventParams& Params, const TPositionSnapshot& SnapPrev,
                   const TPositionSnapshot& SnapCur, const TPositionSnapshot& SnapNext,
                   const TPositionSnapshot& SnapNext2, const EventChart& ChartPrev,
                   const EventChart& ChartCur, const EventChart& ChartNext, const EventChart& ChartNext2,
                   TEventParams& OutParams, long double& Strength, long double& Measure, long double& Extra1,
                   long double& Extra2, double StepDays, double ChartStepDays, double SampleTime,
                   double ChartTime, double ZoneHours, bool WantTime, bool ChartMotion, double ObserverLat,
                   double ObserverLon, const TBarSeries* BarSeries);

// The engine inside (event_call.h): DispatchEvent with the positions and options gathered
// once into an EventCall by GatherCall; EvaluateEvent is that, for one call.

// True when the engine has a computation for the kind.
bool EventKindBuilt(int kind);

}  // namespace zora

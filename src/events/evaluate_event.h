#pragma once
// The event engine: tests one event of a model object at one moment.

#include "events/event_call.h"
#include "events/event_params.h"

namespace zora {

// Tests event Params.Kind with its parameters at the moment Call stands for: positions from its
// four snapshots and four charts (previous, current, next and after-next moment), with its
// moments and options (event_call.h). OutParams receives a copy of Params with the kind's
// outputs (found aspect type, applying code, EventTime when Call.want_time is set); Params and
// OutParams may be one record. Strength (0..1 for most kinds) and Measure are set to 0 on entry
// and written on a hit. Returns true when the event is present; a kind without a computation
// returns false with the outputs at 0. This is DispatchEvent (event_call.h) with the output record
// made a copy of Params first.
bool EvaluateEvent(const TEventParams& Params, const EventCall& Call, TEventParams& OutParams,
                   long double& Strength, long double& Measure);

// True when the engine has a computation for the kind.
bool EventKindBuilt(int kind);

}  // namespace zora

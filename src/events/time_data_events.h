#pragma once
// Time, cycle and data events: the calendar (14), the Moon without aspect (15), the planetary
// time series (33), the bar kinds (34, 35, 37), the date threshold (39), the cycle phase (40),
// the composite angle fed to a wave curve (41), the sine cycle (44) and the fundamental series
// (48).

#include "events/event_call.h"

namespace zora {

bool EvaluateCalendar(const TEventParams& p, const EventCall& call, EventResult& r);           // 14
bool EvaluateVoidMoon(const TEventParams& p, const EventCall& call, EventResult& r);           // 15
bool EvaluateTimeSeries(const TEventParams& p, const EventCall& call, EventResult& r);         // 33
bool EvaluateBarPattern(const TEventParams& p, const EventCall& call, EventResult& r);         // 34
bool EvaluateBarFilters(const TEventParams& p, const EventCall& call, EventResult& r);         // 35
bool EvaluateBarCycle(const TEventParams& p, const EventCall& call, EventResult& r);           // 37
bool EvaluateDateThreshold(const TEventParams& p, const EventCall& call, EventResult& r);      // 39
bool EvaluateCyclePhase(const TEventParams& p, const EventCall& call, EventResult& r);         // 40
bool EvaluateCompositeAngle(const TEventParams& p, const EventCall& call, EventResult& r);     // 41
bool EvaluateSineCycle(const TEventParams& p, const EventCall& call, EventResult& r);          // 44
bool EvaluateFundamentalSeries(const TEventParams& p, const EventCall& call, EventResult& r);  // 48

// The calendar moment of 1900-01-01 0 h, the zero phase of the fixed-period cycles.
double CycleEpoch();

}  // namespace zora

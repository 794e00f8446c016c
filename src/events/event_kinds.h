#pragma once
// The event kinds each family computes, for the dispatch table.

#include "events/event_call.h"

namespace zora {

// Aspect events (aspect_events.cpp).
bool EvaluateAspect(const TEventParams& p, const EventCall& call, EventResult& r);           // 2
bool EvaluateMidpointAspect(const TEventParams& p, const EventCall& call, EventResult& r);   // 3
bool EvaluateConjunctionSide(const TEventParams& p, const EventCall& call, EventResult& r);  // 11
bool EvaluateEnclosure(const TEventParams& p, const EventCall& call, EventResult& r);        // 12
bool EvaluateCustomAngle(const TEventParams& p, const EventCall& call, EventResult& r);      // 13
bool EvaluateFormulaPoint(const TEventParams& p, const EventCall& call, EventResult& r);     // 16
bool EvaluateExternalAspect(const TEventParams& p, const EventCall& call, EventResult& r);   // 26
bool EvaluateChartListAspect(const TEventParams& p, const EventCall& call, EventResult& r);  // 46

// Aspect figures (aspect_figures.cpp).
bool EvaluatePlanetaryPictures(const TEventParams& p, const EventCall& call, EventResult& r);  // 43
bool EvaluateAspectFigure(const TEventParams& p, const EventCall& call, EventResult& r);       // 45
bool EvaluatePairFigure(const TEventParams& p, const EventCall& call, EventResult& r);         // 47

// Position events (position_events.cpp).
bool EvaluateSignHouse(const TEventParams& p, const EventCall& call, EventResult& r);        // 0
bool EvaluateDegreeRange(const TEventParams& p, const EventCall& call, EventResult& r);      // 4
bool EvaluateFigureTemplate(const TEventParams& p, const EventCall& call, EventResult& r);   // 10
bool EvaluateNextBodyAhead(const TEventParams& p, const EventCall& call, EventResult& r);    // 17
bool EvaluateCuspSigns(const TEventParams& p, const EventCall& call, EventResult& r);        // 18
bool EvaluateMutualReception(const TEventParams& p, const EventCall& call, EventResult& r);  // 19
bool EvaluateHouseReception(const TEventParams& p, const EventCall& call, EventResult& r);   // 20
bool EvaluateDispositor(const TEventParams& p, const EventCall& call, EventResult& r);       // 21
bool EvaluateCluster(const TEventParams& p, const EventCall& call, EventResult& r);          // 23
bool EvaluateDignity(const TEventParams& p, const EventCall& call, EventResult& r);          // 24
bool EvaluateMoonNextAspect(const TEventParams& p, const EventCall& call, EventResult& r);   // 25
bool EvaluateTwelfthDistance(const TEventParams& p, const EventCall& call, EventResult& r);  // 27

}  // namespace zora

// Evaluating one model object at one moment: the walk of an object's combinations of bodies,
// aspect types and other members, the checks made before each engine call, and the chart
// extrapolation that the container's evaluation needs.
#pragma once

#include <cstdint>
#include <vector>

#include "events/body_condition.h"
#include "events/evaluate_event.h"
#include "events/event_call.h"
#include "model/model_call.h"
#include "model/model_object.h"

namespace zora {

// Typical daily motion in degrees of body 0..9 (0 for every other point), used when an aspect
// object asks for motion to be synthesised.
double TypicalDailyMotion(int body);

// Length in centuries of the cycle of point 0..39 (only their order matters). Point 34 takes the
// shortest cycle among the members of the composite point's expression. 0 for other numbers.
double CycleLengthOf(int point);

// The quantity test: true when quantity code q is defined for body b.
bool QuantityDefined(int q, int b);

// The availability pre-check made before every engine call, with the current snapshot and the
// current chart. `conditions_empty` tells whether the object's body condition blocks are empty
// (kind 2 refuses quantities without a sign for non-empty conditions).
bool CanEvaluate(const TEventParams& params, const TPositionSnapshot& SnapCur, const EventChart& ChartCur,
                 bool conditions_empty = true);

// The two halves of the aspect kind's check: one body's quantity and availability (with the
// phase or mundane position it needs), and whether body conditions are allowed with the
// quantity. CanEvaluate of an aspect is both bodies' halves and the condition rule.
bool AspectBodyAvailable(int source, int body, int quantity, const TPositionSnapshot& SnapCur,
                         const EventChart& ChartCur);
bool AspectConditionsAllowed(int quantity, bool conditions_empty);

// The chart at position 1 (previous) or 4 (after-next) of the line through ChartCur (position 2)
// and ChartNext (position 3): a copy of ChartCur with ChartTime moved by -dT or +2 dT and Lon,
// RA, HelioLon (angles) and Lat (linear) extrapolated wherever ChartCur has a value. An entry
// whose extrapolation fails, or whose value is missing from ChartNext, becomes 1e10.
EventChart ExtrapolateChart(const EventChart& ChartCur, const EventChart& ChartNext, int position);

// True when an object's sum of measures means something: state objects of kinds 16 and 40, and
// of kinds 2, 3, 8 and 26 with single members in the sets that make the measure one number.
bool MeasureIsMeaningful(const TModelObjectDef& def);

// The engine as the evaluation calls it, with the positions and options gathered (DispatchEvent,
// whose contract another engine keeps: the strength and measure 0 unless the event is present,
// only the kind's outputs written into the output record). The evaluation can be given another
// engine in its place, to test or measure the walks.
using EventEngine = decltype(&DispatchEvent);

// Evaluates one object at the moment Call stands for, with Engine: walks its combinations,
// checks each, calls the engine and sums the hits. Returns the hit count; SumStrength and
// SumMeasure sum the strength and measure of state hits, ObjectValue sums 1.0 or the strength per
// hit depending on the kind. Every hit's output record (with HitMark 1) is appended to
// FoundEvents when given.
int EvaluateObjectWith(EventEngine Engine, const TModelObjectDef& Def, const EventCall& Call,
                       std::vector<TEventParams>* FoundEvents, long double& SumStrength,
                       long double& SumMeasure, long double& ObjectValue);

// EvaluateObjectWith with the event engine itself.
int EvaluateObject(const TModelObjectDef& Def, const EventCall& Call, std::vector<TEventParams>* FoundEvents,
                   long double& SumStrength, long double& SumMeasure, long double& ObjectValue);

class TEvList;
struct TEvInfoElementAbout;

// TEvList::Evaluate with another engine.
double EvaluateModelWith(EventEngine Engine, const TEvList& Model, const ModelCall& Call,
                         std::uint8_t ValueMode, std::vector<TEvInfoElementAbout>* InfoList, bool ClearInfo);

// The value written into HitMark of every hit's record.
inline constexpr std::uint8_t kHitMark = 1;

}  // namespace zora

#pragma once
// The event kinds: their numbers, and the computation each family provides for the dispatch
// table.

#include <cstddef>
#include <cstdint>

#include "events/event_call.h"

namespace zora {

// Event kinds by number, as stored in a model object and in TEventParams::Kind, each with its
// family: aspect (aspect_events.cpp, aspect_figures.cpp), position (position_events.cpp), motion
// and phase (motion_events.cpp), time, cycle and data (time_data_events.cpp). The kinds marked
// "none" have no computation.
enum class EventKind : std::uint8_t {
  SignHouse = 0,           // position
  MotionState = 1,         // motion
  Aspect = 2,              // aspect
  MidpointAspect = 3,      // aspect
  DegreeRange = 4,         // position
  SpeedRange = 5,          // motion
  RelativeSpeed = 6,       // motion
  PhaseOctant = 7,         // motion
  DiffMidpoint = 8,        // motion
  OrbitPoint = 9,          // motion
  FigureTemplate = 10,     // position
  ConjunctionSide = 11,    // aspect
  Enclosure = 12,          // aspect
  CustomAngle = 13,        // aspect
  Calendar = 14,           // time
  VoidMoon = 15,           // time
  FormulaPoint = 16,       // aspect
  NextBodyAhead = 17,      // position
  CuspSign = 18,           // position
  MutualReception = 19,    // position
  HouseReception = 20,     // position
  Dispositor = 21,         // position
  None22 = 22,             // none
  Cluster = 23,            // position
  Dignity = 24,            // position
  MoonNextAspect = 25,     // position
  ExternalAspect = 26,     // aspect
  TwelfthDistance = 27,    // position
  None28 = 28,             // none
  AgeTest = 29,            // decided by the object evaluator
  Physical = 30,           // motion
  Diurnal = 31,            // motion
  Lunation = 32,           // motion
  TimeSeries = 33,         // time
  BarPattern = 34,         // time (needs a bar series)
  BarFilters = 35,         // time (needs a bar series)
  None36 = 36,             // none
  BarCycle = 37,           // time (needs a bar series)
  None38 = 38,             // none
  DateThreshold = 39,      // time
  CyclePhase = 40,         // time
  CompositeAngle = 41,     // time
  PhaseSector = 42,        // motion
  PlanetaryPictures = 43,  // aspect
  SineCycle = 44,          // time
  AspectFigure = 45,       // aspect
  ChartListAspect = 46,    // aspect
  PairFigure = 47,         // aspect
  Fundamental = 48,        // data
  DegreeMarks = 49,        // evaluated as DegreeRange
  Parallax = 50,           // motion
};

// Kinds 0..50.
inline constexpr int kEventKindCount = 51;

// The kind of a stored kind number (numbers above 50 stay what they are and match no kind).
constexpr EventKind KindOf(std::uint8_t kind) { return static_cast<EventKind>(kind); }
constexpr std::uint8_t KindNumber(EventKind kind) { return static_cast<std::uint8_t>(kind); }
constexpr std::size_t KindIndex(EventKind kind) { return static_cast<std::size_t>(kind); }

// Aspect events (aspect_events.cpp).
bool EvaluateAspect(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateMidpointAspect(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateConjunctionSide(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateEnclosure(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateCustomAngle(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateFormulaPoint(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateExternalAspect(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateChartListAspect(const TEventParams& p, const EventCall& call, EventResult& r);

// Aspect figures (aspect_figures.cpp).
bool EvaluatePlanetaryPictures(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateAspectFigure(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluatePairFigure(const TEventParams& p, const EventCall& call, EventResult& r);

// Position events (position_events.cpp).
bool EvaluateSignHouse(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateDegreeRange(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateFigureTemplate(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateNextBodyAhead(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateCuspSigns(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateMutualReception(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateHouseReception(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateDispositor(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateCluster(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateDignity(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateMoonNextAspect(const TEventParams& p, const EventCall& call, EventResult& r);
bool EvaluateTwelfthDistance(const TEventParams& p, const EventCall& call, EventResult& r);

}  // namespace zora

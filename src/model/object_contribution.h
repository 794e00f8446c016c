// What one model object added to a model value, kept when an evaluation is asked to explain
// itself: the object's weight, its value and their product as the model value adds it, and every
// hit behind it with the engine's output record.
#pragma once

#include <cstdint>
#include <vector>

#include "events/event_params.h"

namespace zora {

// One hit of an object's walk: the engine's output record of the combination that hit (its
// walked members, and what the kind writes back, such as the aspect type found), with the hit's
// strength and measure (for the aspect kinds in state mode the signed orb at the moment).
struct TFoundEvent {
  TEventParams Event;
  double Strength = 0;
  double Measure = 0;
};

// One object's share of a model value.
struct TObjectContribution {
  std::int32_t Index = 0;           // position in the model's objects
  double Weight = 0;                // the object's weight
  std::int32_t Hits = 0;            // the hits of its walk
  long double ObjectValue = 0;      // the object value (value mode) or hit count (count mode)
  long double Contribution = 0;     // Weight x ObjectValue, the term the model value adds
  std::vector<TFoundEvent> Events;  // every hit, in the walk's order
};

}  // namespace zora

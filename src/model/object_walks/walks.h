// The walk of one model object: one engine call per combination of the members that the
// object's kind walks, each after its pre-checks, with the hits summed.
#pragma once

#include <vector>

#include "events/evaluate_event.h"
#include "events/event_call.h"
#include "model/model_object.h"
#include "model/object_contribution.h"
#include "model/object_evaluation.h"
#include "model/object_walks/param_keys.h"

namespace zora {

// The positions, moments and options of one object evaluation.
struct ObjectInputs {
  // As given to the evaluation (read by the body condition tests and the availability check),
  // in the form the event engine reads them.
  EventCall call;
  std::vector<TEventParams>* found = nullptr;
  // Every hit's output record with its strength and measure, when given.
  std::vector<TFoundEvent>* found_hits = nullptr;
  // The event engine called for each combination.
  EventEngine engine = &DispatchEvent;
};

// What the hits of one object add up to.
struct ObjectTally {
  int hits = 0;
  long double value = 0;
  long double strength = 0;
  long double measure = 0;
};

// Walks the object's combinations (the kind's walk and extra checks) and calls the engine for
// each combination that passes; adds every hit to the tally. The age test, decided without the
// engine, and kinds that never hit are handled here too. Every parameter read is noted in
// `reads` when given.
void WalkObject(const TModelObjectDef& def, const ObjectInputs& in, ObjectTally& tally,
                walk::KeyReads* reads = nullptr);

}  // namespace zora

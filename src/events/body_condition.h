#pragma once
// The body condition test: one body's sign, house, the rulers of chosen houses and its direction
// of motion, checked against a condition block. Used by the model evaluation before the engine
// is called and by the position kinds that carry condition blocks.

#include "events/chart_access.h"
#include "events/event_params.h"
#include "events/position_snapshot.h"

namespace zora {

// True when the condition tests nothing: its three sets are empty and it has no motion test.
bool BodyConditionEmpty(const TBodyCondition& condition);

// The body's position is its longitude in SnapCur (from_snapshot) or ChartCur. Each test whose
// set is empty (or whose cusps are not all known) takes the default: false when any test may
// hold (AllRequired 0), true when all must (AllRequired 1). The motion test compares the
// longitude at the next moment (SnapNext or ChartNext) with the current one. Quantity 1 (right
// ascension) and 2 (heliocentric longitude) reduce the result to the sign test of that value.
// An empty condition passes.
bool CheckBodyCondition(int body, bool from_snapshot, const TBodyCondition& condition, int quantity,
                        const TPositionSnapshot& SnapNext, const TPositionSnapshot& SnapCur,
                        const EventChart& ChartNext, const EventChart& ChartCur);

}  // namespace zora

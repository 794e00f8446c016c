#pragma once
// Filling a position snapshot from a computed chart.

#include "events/chart_access.h"
#include "events/position_snapshot.h"

namespace zora {

// Fills the snapshot from a computed chart at century time t: the 40
// longitudes as six-byte reals (a value that cannot be converted becomes the
// sentinel), the six single-precision arrays of bodies 0..14, the obliquity
// at t, lunation and eclipse codes 0 with no time.
void FillSnapshot(TPositionSnapshot& snap, const EventChart& chart, double century_time);

}  // namespace zora

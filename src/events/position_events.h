#pragma once
// Pieces of the position events (where a body stands: signs, houses, degree
// ranges, rulers, clusters, figures) that tests and other families reuse.

#include <cstdint>

#include "events/event_call.h"

namespace zora {

// An aspect-figure template of kind 10: the points of the figure as offsets
// from its first point, in order around the circle. Symmetric templates are
// laid in one direction only; the others also with the offsets mirrored.
struct TFigureTemplate {
  const char* Name;  // upper case
  const char* DisplayName;
  const char* ShortName;
  std::uint8_t FurtherPoints;  // points besides the first one (2..5)
  std::uint8_t Symmetric;      // 1: one direction only
  double Offsets[5];
};

// Templates 1..10; index 0 is unused.
inline constexpr int kFigureTemplateCount = 10;
extern const TFigureTemplate FigureTemplates[kFigureTemplateCount + 1];

// Value 0..1 of a figure laid from the position `origin` and filled by the
// positions `others` (count n, missing values skipped), each within `orb` of
// its link (see position_events.cpp); 0 when the figure does not hold.
double FigureValue(const TFigureTemplate& figure, double origin, const double* others, int n, double orb);

// Whether some centre of the scan 0.0, 0.1, ..., 359.9 holds at least
// min_count of the positions (count n, in [0, 360)) within half_width of it.
bool ClusterAnywhere(const double* positions, int n, int min_count, double half_width);

// The sign on each cusp 1..12 (cusps[0] = house 1): true when the house of a
// longitude holds an intercepted sign, i.e. the sign of the longitude is that
// of neither cusp of its house. False when the house is 0.
bool InInterceptedSign(const double cusps[12], double lon_deg);

}  // namespace zora

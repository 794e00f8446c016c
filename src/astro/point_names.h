// Names of the 40 chart points (0..39) as the model files, the charts and the tools number them.
#pragma once

#include "astro/chart_record.h"  // kPointCount

namespace zora {

// "Sun", "Moon", ..., "cusp 1 (Ascendant)", ..., "Vertex"; nullptr outside 0..39.
const char* PointName(int point);

// "Aries", ..., "Pisces" for signs 1..12; nullptr outside.
const char* SignName(int sign);

}  // namespace zora

// The settings of the chart computation: house system, node, ephemeris and the other choices a
// computation is made with.
#pragma once

#include <string_view>

#include "astro/chart_points.h"  // kDefaultCompositeFormula
#include "astro/lunations.h"     // EclipseSettings

namespace zora {

// Computation settings. The process uses kChartSettings; a tool may pass its
// own copy for its own run. Nothing changes them while serving.
struct ChartSettings {
  int HouseSystem = 1;        // 0..12
  int PolarHouseMode = 0;     // 0 ask the operator (a server has none: system 9), 1 system 9
  bool MeanNode = false;      // false: true node (approximate)
  bool Topocentric = false;   // topocentric positions for bodies 0..14
  int FortuneMode = 1;        // 0 day formula always, 1 reversed at night
  int PerigeeMode = 0;        // 0 perigee, 1 the linear point
  int HouseHelioMode = 1;     // 0 none, 1 30-degree steps from 0, 2 copy of the cusp
  int EphemerisMode = 1;      // 0 series, 1 + Swiss Pluto outside 1897..2050, 2 Swiss bodies
  int ApparentPositions = 1;  // 0 geometric, 1 light time and aberration
  int AyanamsaColumn = 1;     // 0..17
  int HouseOfPointMode = 0;   // 0 by cusps, 1 by the sign of the cusp
  std::string_view CompositeFormula = kDefaultCompositeFormula;
  EclipseSettings Eclipse{};
};
inline constexpr ChartSettings kChartSettings{};

}  // namespace zora

// A chart as a table a person reads: each point's name, sign, degree and minute in the sign,
// house and speed (retrograde marked), then the house cusps, under a heading with the moment,
// the place, delta T, the house system and the ephemeris.
#pragma once

#include <string>
#include <vector>

#include "astro/chart_compute.h"
#include "astro/chart_record.h"
#include "astro/chart_settings.h"
#include "astro/swiss_ephemeris.h"

namespace zora {

// The daily motion in longitude of each point switched on in the chart (degrees per day,
// negative when retrograde), from charts half a day before and after it; no value for the cusps
// and for points without a longitude.
std::vector<double> ChartSpeeds(const TChartRecord& c, const ChartContext& context);

// The table, ending with a line end. `speeds` as ChartSpeeds gives them (or empty: no speeds).
std::string ChartTable(const TChartRecord& c, const std::vector<double>& speeds,
                       const ChartSettings& settings, const SwissEphemeris& swiss, int mode,
                       const std::vector<std::string>& warnings);

}  // namespace zora

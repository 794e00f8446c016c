// A chart of one moment and place as JSON, and the readers of the chart's inputs as the chart
// command and the API take them: the chart record with the no-value sentinel as null, every
// number so that it reads back exactly, with the ephemeris the computation used and the source
// of each body's position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "astro/chart_compute.h"
#include "astro/chart_record.h"
#include "astro/swiss_ephemeris.h"

namespace zora {

// Whole numbers and finite reals, the whole text.
std::optional<long> ParseChartInt(std::string_view s);
std::optional<double> ParseChartReal(std::string_view s);
// "YYYY-MM-DD" (a leading '-' for years before 1) into the birth block's date.
bool ParseChartDate(std::string_view s, TBirthBlock& b);
// "HH:MM[:SS]" to packed H.MMSS.
bool ParseChartClock(std::string_view s, double& packed);
// Point numbers and ranges, "0-9,18,27,30": those points on (primary), every other off.
bool ParseChartPoints(std::string_view s, std::int16_t (&on)[kPointCount]);

// The chart's JSON text (an object, ending with a line end).
std::string ChartJson(const TChartRecord& c, const SwissEphemeris& swiss, int mode,
                      const PositionSources& sources);

}  // namespace zora

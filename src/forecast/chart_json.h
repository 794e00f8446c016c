// A chart of one moment and place as JSON, and the readers of the chart's inputs as the chart
// command and the API take them: the chart record with the no-value sentinel as null, every
// number so that it reads back exactly, with the ephemeris the computation used and the source
// of each body's position.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A chart input that cannot be read: the input's name ("zone", "lat", "lon") and what was wrong.
class ChartInputError : public std::invalid_argument {
 public:
  ChartInputError(std::string input, const std::string& message)
      : std::invalid_argument(message), input_(std::move(input)) {}
  const std::string& input() const { return input_; }

 private:
  std::string input_;
};

// The zone, latitude and longitude as typed, into the birth block's packed fields (see
// base/sexagesimal_text.h for the forms): decimal degrees, D:MM[:SS], 40N43; a zone as +H:MM,
// whole or quarter decimal hours, or a tz database name taken at the block's date and local time
// (set those first). packed: all three are packed H.MMSS / D.MMSS as catalogue records hold them.
// Throws ChartInputError.
void ReadChartPlace(std::string_view zone, std::string_view lat, std::string_view lon, bool packed,
                    TBirthBlock& b);

// What the reader of a chart should know: a date outside the years of the ephemeris files in
// use (the library then falls back to a less precise theory of its own).
std::vector<std::string> ChartWarnings(const TChartRecord& c, const SwissEphemeris& swiss);

// The chart's JSON text (an object, ending with a line end), with the ephemeris time and delta T
// of its moment and the warnings given.
std::string ChartJson(const TChartRecord& c, const SwissEphemeris& swiss, int mode,
                      const PositionSources& sources, const std::vector<std::string>& warnings = {});

}  // namespace zora

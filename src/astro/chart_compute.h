// The chart computation: one call fills a chart record from its moment and
// place (bodies, house cusps, nodes and apsides, computed points and the
// derived arrays), plus the chart-level helpers built on it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "astro/chart_busy.h"  // ChartBusyLock, chart_busy_waits
#include "astro/chart_points.h"
#include "astro/chart_record.h"
#include "astro/chart_settings.h"  // ChartSettings, kChartSettings
#include "astro/houses.h"          // Houses, DayChart, HouseOfLongitude, SignToHouse
#include "astro/lunations.h"

namespace zora {

class SwissEphemeris;

// The settings of the process's computations (ComputeChart without its own
// settings): kChartSettings unless the start sets others (the configured
// ephemeris mode), once, before the first computation; read-only afterwards.
const ChartSettings& ProcessChartSettings();
void SetProcessChartSettings(const ChartSettings& settings);

// Where a computed position came from.
enum class PositionSource : std::uint8_t {
  kNone,          // not computed, or not a body's position (cusps, computed points)
  kSeries,        // the analytical series (the node and apsides: the lunar theory's formulas)
  kExternal,      // the external ephemeris library
  kMinorPlanets,  // the built-in minor-planet layer
};
using PositionSources = std::array<PositionSource, kPointCount>;
// "series", "external library", "minor-planet layer"; "" for kNone.
const char* PositionSourceName(PositionSource source);

// What a computation works with. Null settings: ProcessChartSettings();
// null swiss: the process-wide handle (ProcessSwissEphemeris()). When `sources` is
// given it receives the source of the positions of the bodies 0..14, the
// nodes and the lunar apsides (every other entry kNone).
//
// `moment`: the bodies of the chart's moment as ComputeMomentBodies left them, made with the same
// settings, library and requested points. They are copied instead of computed again (the
// topocentric corrections, houses and everything else of the place are computed as always): many
// charts of one moment at different places (a catalogue screened) share the work that does not
// depend on the place. A moment of another time or other points is not used, nor any when
// `sources` is asked for.
struct ChartContext {
  const ChartSettings* settings = nullptr;
  const SwissEphemeris* swiss = nullptr;
  PositionSources* sources = nullptr;
  const TChartRecord* moment = nullptr;
};

// Compute chart. Mode 0: ChartTime from the birth block, then compute.
// Mode 1: the birth block's date and local time from ChartTime, then compute.
// Any other mode: compute with the record as it is. `time` is not used.
// Computations may run on any number of threads at once; the calls into the external ephemeris
// library hold the process-wide busy state (ChartBusyLock()) shared, so that closing the
// library waits for them.
void ComputeChart(TChartRecord& chart, int mode, double time);
void ComputeChart(TChartRecord& chart, int mode, double time, const ChartContext& context);

// The part of a chart that depends on its moment alone: the bodies, nodes and apsides of the
// series or the library, before they are seen from a place. `chart` brings the requested points
// (PointOn); it receives the moment (ChartTime = time) and those positions, for ChartContext's
// `moment`. Nothing of a place (houses, topocentric positions, sidereal time) is in it.
void ComputeMomentBodies(TChartRecord& chart, double time, const ChartContext& context = {});

// Ayanamsa at T in the settings' column.
double Ayanamsa(double century_time, const ChartSettings& settings = kChartSettings);

// Synodic phase angle and sector of body 1..9 in a computed chart.
struct PhaseSector {
  double angle = 1e10;
  int sector = -1;
};
PhaseSector ChartPhaseSector(const TChartRecord& chart, int body);

// Scratch evaluators: compute `scratch` (the page's slot 5) for one point at
// a moment and place, and read one value of it.
double ScratchValue(TChartRecord& scratch, int point, int kind, double lat_deg, double lon_deg,
                    double century_time);
double ScratchSiderealLon(TChartRecord& scratch, int point, double lat_deg, double lon_deg,
                          double century_time);

}  // namespace zora

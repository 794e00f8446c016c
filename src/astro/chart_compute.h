// The chart computation: one call fills a chart record from its moment and
// place (bodies, house cusps, nodes and apsides, computed points and the
// derived arrays), plus the chart-level helpers built on it.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "astro/chart_points.h"
#include "astro/chart_record.h"
#include "astro/houses.h"
#include "astro/lunations.h"

namespace zora {

class SwissEphemeris;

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

// The settings of the process's computations (ComputeChart without its own
// settings): kChartSettings unless the start sets others (the configured
// ephemeris mode), once, before the first computation; read-only afterwards.
const ChartSettings& process_chart_settings();
void set_process_chart_settings(const ChartSettings& settings);

// Where a computed position came from.
enum class PositionSource : std::uint8_t {
  kNone,          // not computed, or not a body's position (cusps, computed points)
  kSeries,        // the analytical series (the node and apsides: the lunar theory's formulas)
  kExternal,      // the external ephemeris library
  kMinorPlanets,  // the built-in minor-planet layer
};
using PositionSources = std::array<PositionSource, kPointCount>;
// "series", "external library", "minor-planet layer"; "" for kNone.
const char* position_source_name(PositionSource source);

// What a computation works with. Null settings: process_chart_settings();
// null swiss: the process-wide handle (swiss_ephemeris()). When `sources` is
// given it receives the source of the positions of the bodies 0..14, the
// nodes and the lunar apsides (every other entry kNone).
struct ChartContext {
  const ChartSettings* settings = nullptr;
  const SwissEphemeris* swiss = nullptr;
  PositionSources* sources = nullptr;
};

// Compute chart. Mode 0: ChartTime from the birth block, then compute.
// Mode 1: the birth block's date and local time from ChartTime, then compute.
// Any other mode: compute with the record as it is. `time` is not used.
// Computations of the whole process are serialised (chart_busy_lock()).
void ComputeChart(TChartRecord& chart, int mode, double time);
void ComputeChart(TChartRecord& chart, int mode, double time, const ChartContext& context);

// The busy state: one lock for the whole process, held for a whole
// computation (the external library is not re-entrant).
std::mutex& chart_busy_lock();

// How long chart computations have waited for the busy state since the start of the process:
// the number of computations that found it taken and their total wait. Read by load tests to
// tell waiting for the lock from other delays.
struct ChartBusyWaits {
  std::uint64_t Waits = 0;
  std::uint64_t WaitNanoseconds = 0;
};
ChartBusyWaits chart_busy_waits();

// Houses for a place and moment with the settings' system and the polar rule.
// Cusps 1..12 (not normalised); 1e10 where a cusp cannot be computed.
Cusps Houses(double lat_deg, double lon_deg, double century_time, double sun_lon,
             const ChartSettings& settings = kChartSettings);
// Houses from a given Midheaven (model objects): RAMC from the Midheaven, no
// polar rule; system 6 counts from that Midheaven and system 9 gives every
// cusp the East Point. Cusps in [0, 360).
Cusps HousesFromMidheaven(double lat_deg, double century_time, double midheaven_lon,
                          double sun_lon, const ChartSettings& settings = kChartSettings);

// True when the Sun stands in houses 7..12.
bool DayChart(const TChartRecord& chart, const ChartSettings& settings = kChartSettings);
// House 1..12 of a longitude, 0 when a cusp is undefined or no house holds it.
int HouseOfLongitude(const TChartRecord& chart, double lon,
                     const ChartSettings& settings = kChartSettings);
// The same over twelve cusp longitudes (cusp 1 first).
int HouseOfLongitude(const double cusps[12], double lon, int house_of_point_mode);
// Sign-to-house mapping of a longitude onto the chart's cusps; 1e10 when
// cusp 1 is undefined.
double SignToHouse(const TChartRecord& chart, double lon);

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

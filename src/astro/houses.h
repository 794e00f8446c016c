// House cusps in thirteen house systems, from the right ascension of the
// meridian (RAMC), the obliquity and the geographic latitude; and the houses
// of a chart: its cusps with the settings' system, the house of a longitude,
// day or night, and the sign-to-house mapping.
#pragma once

#include <array>

#include "astro/chart_record.h"
#include "astro/chart_settings.h"

namespace zora {

inline constexpr int kHouseSystemCount = 13;
inline constexpr int kHouseSystemDayEastPoints = 9;  // "1 DAY - 12 EP", the polar fallback

// Cusps 1..12 at indices 0..11, degrees; 1e10 for a cusp that cannot be
// computed (quadrant systems at polar latitudes).
using Cusps = std::array<double, 12>;

// The name each system bears in the system's texts ("PLACIDUS", ...); "" for
// a number outside 0..12.
const char* HouseSystemName(int system);

// What the cusp formulas need. `day_ramc_deg` (system 9 only) holds the RAMC
// at the twelve moments T + (1 - 1/kTropicalYearDays) day x (j - 1)/12.
struct HouseFrame {
  double ramc_deg = 0;
  double obliquity_deg = 0;
  double lat_deg = 0;
  double sun_lon_deg = 0;
  std::array<double, 12> day_ramc_deg{};
};

// Cusps of one system (0..12) for the frame; not normalised (some systems
// give values past 360). A system outside 0..12 gives all cusps at 1e10.
Cusps HouseCusps(int system, const HouseFrame& frame);

// The system a computation uses at this latitude: above 66 degrees north a
// quadrant system (0..4, 12) gives way to system 9. `polar_mode` 1 always
// does so; mode 0 would ask an operator, and a server has none, so it does
// the same for this computation only and leaves the configured system alone.
int PolarHouseSystem(int system, double lat_deg, int polar_mode);

// Points of the frame, degrees in [0, 360).
double AscendantDeg(double ramc_deg, double obliquity_deg, double lat_deg);
double MidheavenDeg(double ramc_deg, double obliquity_deg);
double EastPointDeg(double ramc_deg, double obliquity_deg);
// Right ascension of the meridian whose Midheaven is the given longitude.
double RamcOfMidheavenDeg(double midheaven_lon_deg, double obliquity_deg);

// ---- The houses of a chart.

// Houses for a place and moment with the settings' system and the polar rule.
// Cusps 1..12 (not normalised); 1e10 where a cusp cannot be computed.
Cusps Houses(double lat_deg, double lon_deg, double century_time, double sun_lon,
             const ChartSettings& settings = kChartSettings);
// Houses from a given Midheaven (model objects): RAMC from the Midheaven, no
// polar rule; system 6 counts from that Midheaven and system 9 gives every
// cusp the East Point. Cusps in [0, 360).
Cusps HousesFromMidheaven(double lat_deg, double century_time, double midheaven_lon, double sun_lon,
                          const ChartSettings& settings = kChartSettings);

// House 1..12 of a longitude among twelve cusp longitudes (cusp 1 first), as
// the chart computation reckons it; 0 when a cusp has no value or no house
// holds the longitude. Mode 0 (by cusps): each house's arc is taken the short
// way round between its two cusps and holds both its ends, and the first
// house in order that holds the longitude wins, so a longitude exactly on a
// cusp counts in the house that ends there (on the Descendant: house 6).
// Mode 1 (by the sign of the cusp): the first house whose cusp lies in the
// longitude's sign.
//
// The event engine's HouseOf (events/house_of.h) reckons by cusps with
// half-open arcs instead, from cusp n up to but not including cusp n + 1:
// there every longitude lies in exactly one house, so a body crossing a cusp
// changes house once, and a point on a cusp counts in the house it begins.
// The two stay apart because the chart's own results rest on this one: the
// day-or-night test of the Part of Fortune and of Ascendant + Mars - Saturn
// (DayChart), where a Sun exactly on the Descendant makes a night chart.
int HouseOfLongitude(const double cusps[12], double lon, int house_of_point_mode);
// The same over the chart's cusps with the settings' house-of-point mode.
int HouseOfLongitude(const TChartRecord& chart, double lon, const ChartSettings& settings = kChartSettings);

// True when the Sun stands in houses 7..12 (HouseOfLongitude).
bool DayChart(const TChartRecord& chart, const ChartSettings& settings = kChartSettings);

// Sign-to-house mapping of a longitude onto the chart's cusps; 1e10 when
// cusp 1 is undefined.
double SignToHouse(const TChartRecord& chart, double lon);

}  // namespace zora

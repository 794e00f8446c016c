#include "events/house_of.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/chart_compute.h"
#include "base/number_helpers.h"

namespace zora {

int HouseOf(const double cusps[12], double lon_deg, HouseOfPoint mode) {
  if (IsMissing(lon_deg)) return 0;
  for (int i = 0; i < 12; ++i)
    if (IsMissing(cusps[i])) return 0;
  if (mode == HouseOfPoint::kBySignOfCusp) {
    const int sign = SignNumber(NormalizeDeg(lon_deg));
    for (int n = 0; n < 12; ++n)
      if (SignNumber(NormalizeDeg(cusps[n])) == sign) return n + 1;
    return 0;
  }
  // House n begins at its cusp and runs up to the next one.
  for (int n = 0; n < 12; ++n) {
    const double from = cusps[n];
    const double span = std::fmod(NormalizeDeg(cusps[(n + 1) % 12] - from), 360.0);
    if (span > 0 && std::fmod(NormalizeDeg(lon_deg - from), 360.0) < span) return n + 1;
  }
  return 0;
}

int HouseOf(const double cusps[12], double lon_deg) {
  return HouseOf(cusps, lon_deg, static_cast<HouseOfPoint>(kChartSettings.HouseOfPointMode));
}

}  // namespace zora

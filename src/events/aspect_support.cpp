// The spherical conjunction and opposition of kind 2 and the external
// ephemeris objects of kind 26.

#include <mutex>

#include "astro/chart_compute.h"
#include "astro/lunations.h"
#include "astro/swiss_ephemeris.h"
#include "events/aspect_events.h"
#include "events/aspects.h"
#include "events/event_settings.h"

namespace zora {

bool SphericalAspect(int type, double orb, double t1, double t2, const double lon_a[3], const double lat_a[3],
                     const double lon_b[3], const double lat_b[3], double& distance) {
  if (type == 1) {
    return ClosestConjunction(kWideOrb, orb, t1, SignedDiff(lon_b[kCur], lon_a[kCur]),
                              lat_b[kCur] - lat_a[kCur], t2, SignedDiff(lon_b[kNext], lon_a[kNext]),
                              lat_b[kNext] - lat_a[kNext], &distance);
  }
  if (type == 5) {
    return ClosestOpposition(kWideOrb, orb, t1, lon_a[kCur], lat_a[kCur], lon_b[kCur], lat_b[kCur], t2,
                             lon_a[kNext], lat_a[kNext], lon_b[kNext], lat_b[kNext], &distance);
  }
  return false;
}

double ExternalObjectLongitude(int object_number, double century_time) {
  const SwissEphemeris& swiss = ProcessSwissEphemeris();
  if (!swiss.loaded() || IsMissing(century_time)) return kNoValue;
  // The library is not re-entrant: the call takes the chart computation's busy state itself.
  ExternalPosition pos = swiss.position(10000 + object_number, century_time,
                                        kChartSettings.ApparentPositions == 0);
  return pos.ok && !IsMissing(pos.lon) ? pos.lon : kNoValue;
}

}  // namespace zora

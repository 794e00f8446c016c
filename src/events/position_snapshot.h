#pragma once
// The position snapshot: a compact copy of one chart taken for each sample
// moment of a forecast, and the reading of its values.

#include <cmath>
#include <cstdint>

#include "base/no_value.h"
#include "events/six_byte_real.h"

namespace zora {

struct TPositionSnapshot {
  double SnapTime = 1e10;         // century time of the positions
  double SnapObliquity = 1e10;    // true obliquity of the ecliptic, degrees
  std::uint8_t LunationCode = 0;  // code of the next lunation
  std::uint8_t EclipseCode = 0;   // code of the next eclipse
  double LunationTime = 1e10;     // century time of that lunation
  double EclipseTime = 1e10;      // century time of that eclipse
  TReal48 SnapLon[40];            // ecliptic longitude of points 0..39
  float SnapHelioLon[15];
  float SnapLat[15];
  float SnapDist[15];
  float SnapRadius[15];
  float SnapHelioLat[15];
  float SnapMundanePos[15];

  TPositionSnapshot();
};

// True obliquity of the ecliptic in degrees at century time t: the mean
// obliquity plus the nutation term in obliquity.
double SnapshotObliquity(double century_time);

// Puts the no-value sentinel into every position of the snapshot, code 0 and
// no time into its lunation and eclipse fields.
void ClearSnapshot(TPositionSnapshot& snap);

// Longitude of point 0..39 (1e10 for any other index or a missing value).
inline double SnapLonOf(const TPositionSnapshot& snap, int point) {
  if (point < 0 || point >= 40) return kNoValue;
  const double v = Real48ToDouble(snap.SnapLon[point]);
  return IsMissing(v) ? kNoValue : v;
}

// Value of one of the single-precision arrays at body 0..14, widened; 1e10
// for any other index.
double SnapFloatOf(const float (&values)[15], int body);

// Right ascension (0..360) and declination of a body computed from the
// snapshot's longitude, latitude and obliquity; 1e10 when one is missing.
double SnapRightAscension(const TPositionSnapshot& snap, int body);
double SnapDeclination(const TPositionSnapshot& snap, int body);

}  // namespace zora

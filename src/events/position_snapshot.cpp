#include "events/position_snapshot.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/coordinates.h"
#include "base/number_helpers.h"

namespace zora {

namespace {

// The snapshot converts with the full-precision factor, the chart with the fifteen-digit one.
constexpr double kRad = kDegToRadExact;

}  // namespace

TPositionSnapshot::TPositionSnapshot() { ClearSnapshot(*this); }

double SnapshotObliquity(double t) { return Obliquity(t, kRad); }

void ClearSnapshot(TPositionSnapshot& snap) {
  snap.SnapTime = kNoValue;
  snap.SnapObliquity = kNoValue;
  snap.LunationCode = 0;
  snap.EclipseCode = 0;
  snap.LunationTime = kNoValue;
  snap.EclipseTime = kNoValue;
  for (auto& lon : snap.SnapLon) lon = kReal48NoValue;
  const float none = kNoValueSingle;
  for (int i = 0; i < 15; ++i) {
    snap.SnapHelioLon[i] = snap.SnapLat[i] = snap.SnapDist[i] = none;
    snap.SnapRadius[i] = snap.SnapHelioLat[i] = snap.SnapMundanePos[i] = none;
  }
}

double SnapFloatOf(const float (&values)[15], int body) {
  if (body < 0 || body >= 15) return kNoValue;
  double v = values[body];
  return IsMissing(v) ? kNoValue : v;
}

double SnapRightAscension(const TPositionSnapshot& snap, int body) {
  double lon = SnapLonOf(snap, body), lat = SnapFloatOf(snap.SnapLat, body);
  double eps = snap.SnapObliquity;
  if (IsMissing(lon) || IsMissing(lat) || IsMissing(eps)) return kNoValue;
  double l = lon * kRad, b = lat * kRad, e = eps * kRad;
  double y = std::sin(l) * std::cos(b) * std::cos(e) - std::sin(b) * std::sin(e);
  double x = std::cos(l) * std::cos(b);
  return NormalizeDeg(std::atan2(y, x) / kRad);  // atan2 lies in [-180, 180] here
}

double SnapDeclination(const TPositionSnapshot& snap, int body) {
  double lon = SnapLonOf(snap, body), lat = SnapFloatOf(snap.SnapLat, body);
  double eps = snap.SnapObliquity;
  if (IsMissing(lon) || IsMissing(lat) || IsMissing(eps)) return kNoValue;
  double l = lon * kRad, b = lat * kRad, e = eps * kRad;
  double s = std::sin(l) * std::cos(b) * std::sin(e) + std::cos(e) * std::sin(b);
  if (s > 1.0 || s < -1.0) return kNoValue;
  return std::asin(s) / kRad;
}

}  // namespace zora

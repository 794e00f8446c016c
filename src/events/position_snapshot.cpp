#include "events/position_snapshot.h"

#include <cmath>

#include "base/number_helpers.h"
#include <numbers>

namespace zora {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

bool Missing(double x) { return x == kNoValue || !std::isfinite(x); }

double Wrap360(double x) {
  double r = std::fmod(x, 360.0);
  return r < 0 ? r + 360.0 : r;
}

}  // namespace

TPositionSnapshot::TPositionSnapshot() { ClearSnapshot(*this); }

double SnapshotObliquity(double t) {
  double mean = 23.452294 - 0.0130125 * t - 1.64e-6 * t * t + 5.03e-7 * t * t * t;
  double node = 259.1833 - 1934.142 * t + 0.002078 * t * t;
  double nutation_arcsec = (9.21 + 9.1e-4 * t) * std::cos(node * kRad);
  return mean + nutation_arcsec / 3600.0;
}

void ClearSnapshot(TPositionSnapshot& snap) {
  snap.SnapTime = kNoValue;
  snap.SnapObliquity = kNoValue;
  snap.LunationCode = 0;
  snap.EclipseCode = 0;
  snap.LunationTime = kNoValue;
  snap.EclipseTime = kNoValue;
  for (auto& lon : snap.SnapLon) lon = kReal48NoValue;
  const float none = static_cast<float>(kNoValue);
  for (int i = 0; i < 15; ++i) {
    snap.SnapHelioLon[i] = snap.SnapLat[i] = snap.SnapDist[i] = none;
    snap.SnapRadius[i] = snap.SnapHelioLat[i] = snap.SnapMundanePos[i] = none;
  }
}

double SnapFloatOf(const float (&values)[15], int body) {
  if (body < 0 || body >= 15) return kNoValue;
  double v = values[body];
  return Missing(v) ? kNoValue : v;
}

double SnapRightAscension(const TPositionSnapshot& snap, int body) {
  double lon = SnapLonOf(snap, body), lat = SnapFloatOf(snap.SnapLat, body);
  double eps = snap.SnapObliquity;
  if (Missing(lon) || Missing(lat) || Missing(eps)) return kNoValue;
  double l = lon * kRad, b = lat * kRad, e = eps * kRad;
  double y = std::sin(l) * std::cos(b) * std::cos(e) - std::sin(b) * std::sin(e);
  double x = std::cos(l) * std::cos(b);
  return Wrap360(std::atan2(y, x) / kRad);
}

double SnapDeclination(const TPositionSnapshot& snap, int body) {
  double lon = SnapLonOf(snap, body), lat = SnapFloatOf(snap.SnapLat, body);
  double eps = snap.SnapObliquity;
  if (Missing(lon) || Missing(lat) || Missing(eps)) return kNoValue;
  double l = lon * kRad, b = lat * kRad, e = eps * kRad;
  double s = std::sin(l) * std::cos(b) * std::sin(e) + std::cos(e) * std::sin(b);
  if (s > 1.0 || s < -1.0) return kNoValue;
  return std::asin(s) / kRad;
}

}  // namespace zora

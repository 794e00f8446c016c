#include "events/snapshot_fill.h"

#include <cmath>

#include "base/number_helpers.h"

namespace zora {

namespace {

// A value that a single cannot hold becomes the sentinel.
float ToSingle(double x) {
  if (IsMissing(x) || std::fabs(x) > 3.0e38) return kNoValueSingle;
  return static_cast<float>(x);
}

}  // namespace

void FillSnapshot(TPositionSnapshot& snap, const EventChart& chart, double century_time) {
  snap.SnapTime = century_time;
  snap.SnapObliquity = SnapshotObliquity(century_time);
  snap.LunationCode = 0;
  snap.EclipseCode = 0;
  snap.LunationTime = kNoValue;
  snap.EclipseTime = kNoValue;
  for (int i = 0; i < 40; ++i) snap.SnapLon[i] = DoubleToReal48(chart.Lon[i]);
  for (int i = 0; i < 15; ++i) {
    snap.SnapHelioLon[i] = ToSingle(chart.HelioLon[i]);
    snap.SnapLat[i] = ToSingle(chart.Lat[i]);
    snap.SnapDist[i] = ToSingle(chart.Dist[i]);
    snap.SnapRadius[i] = ToSingle(chart.Radius[i]);
    snap.SnapHelioLat[i] = ToSingle(chart.HelioLat[i]);
    snap.SnapMundanePos[i] = ToSingle(chart.MundanePos[i]);
  }
}

}  // namespace zora

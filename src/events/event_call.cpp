#include "events/event_call.h"

#include "astro/chart_points.h"

#include <cmath>

namespace zora {

namespace {

double Body15(const double (&values)[15], int body) {
  if (body < 0 || body >= 15) return kNoValue;
  return IsMissing(values[body]) ? kNoValue : values[body];
}

double Point40(const double (&values)[40], int body) {
  if (body < 0 || body >= 40) return kNoValue;
  return IsMissing(values[body]) ? kNoValue : values[body];
}

double ChartQuantity(const EventChart& chart, int body, int quantity) {
  switch (QuantityOf(quantity)) {
    case Quantity::Longitude:
    case Quantity::LongitudeWithLatitude: return Point40(chart.Lon, body);
    case Quantity::RightAscension: return Body15(chart.RA, body);
    case Quantity::HelioLongitude: return Point40(chart.HelioLon, body);
    case Quantity::Latitude: return Body15(chart.Lat, body);
    case Quantity::Declination: return Point40(chart.Decl, body);
    case Quantity::HelioLatitude: return Body15(chart.HelioLat, body);
    case Quantity::SynodicPhase: {
      // Bodies 1..9 have a phase; the Sun's entry holds a plain 0.
      if (body < 1 || body >= 10) return kNoValue;
      double v = chart.Phase[body];
      return IsMissing(v) ? kNoValue : v;
    }
    case Quantity::MundanePosition: return Body15(chart.MundanePos, body);
    case Quantity::EqualDeclinationLongitude: return Point40(chart.DeclLon, body);
    default: return kNoValue;
  }
}

double SnapQuantity(const TPositionSnapshot& snap, int body, int quantity) {
  switch (QuantityOf(quantity)) {
    case Quantity::Longitude:
    case Quantity::LongitudeWithLatitude: return SnapLonOf(snap, body);
    case Quantity::RightAscension: return SnapRightAscension(snap, body);
    case Quantity::HelioLongitude: return SnapFloatOf(snap.SnapHelioLon, body);
    case Quantity::Latitude: return SnapFloatOf(snap.SnapLat, body);
    case Quantity::Declination: return SnapDeclination(snap, body);
    case Quantity::HelioLatitude: return SnapFloatOf(snap.SnapHelioLat, body);
    case Quantity::SynodicPhase: {
      if (body < 1 || body > 9) return kNoValue;
      double sun = SnapLonOf(snap, 0);
      double other = body == 1 ? SnapLonOf(snap, 1) : SnapFloatOf(snap.SnapHelioLon, body);
      if (IsMissing(sun) || IsMissing(other)) return kNoValue;
      return Wrap360(other - sun);
    }
    case Quantity::MundanePosition: return SnapFloatOf(snap.SnapMundanePos, body);
    case Quantity::EqualDeclinationLongitude: {
      if (body >= 15) return SnapLonOf(snap, body);
      double ra = SnapRightAscension(snap, body), decl = SnapDeclination(snap, body);
      if (IsMissing(ra) || IsMissing(decl) || IsMissing(snap.SnapObliquity)) return kNoValue;
      return EqualDeclinationLon(decl, ra, snap.SnapObliquity);
    }
    default: return kNoValue;
  }
}

}  // namespace

double ReadQuantity(const EventCall& call, BodySource src, int body, int quantity, int moment) {
  if (QuantityOf(quantity) == Quantity::Longitude) {
    // The longitude, read for most events, before the switches of the other codes.
    if (src.from_snapshot) return SnapLonOf(*call.snaps[moment], body);
    return Point40(call.charts[src.hold_chart ? kCur : moment]->Lon, body);
  }
  if (src.from_snapshot) return SnapQuantity(*call.snaps[moment], body, quantity);
  return ChartQuantity(*call.charts[src.hold_chart ? kCur : moment], body, quantity);
}

double CurrentTime(const EventCall& call, bool snapshots) {
  return snapshots ? call.sample_time : call.chart_time;
}

double NextTime(const EventCall& call, bool snapshots) {
  return snapshots ? call.sample_time + call.step_days * kOneDay
                   : call.chart_time + call.chart_step_days * kOneDay;
}

double ZeroCrossingTime(double s1, double s2, double t1, double t2) {
  double denom = s2 - s1;
  if (denom == 0 || IsMissing(t1) || IsMissing(t2)) return t1;
  double t = t1 + (-s1) / denom * (t2 - t1);
  return std::isfinite(t) ? t : t1;
}

}  // namespace zora

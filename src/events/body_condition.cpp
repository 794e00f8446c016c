#include "events/body_condition.h"

#include <cmath>

#include "astro/angles.h"
#include "astro/chart_record.h"
#include "events/event_call.h"
#include "events/house_of.h"
#include "events/rulerships.h"

namespace zora {

namespace {

// The current longitude of a body for the condition tests.
double LonOf(int body, bool from_snapshot, const TPositionSnapshot& snap, const EventChart& chart) {
  if (from_snapshot) return SnapLonOf(snap, body);
  if (body < 0 || body >= kPointCount || IsMissing(chart.Lon[body])) return kNoValue;
  return chart.Lon[body];
}

// The twelve cusps (points 18..29) of a snapshot or chart; false when one has no value.
bool CuspsOf(bool from_snapshot, const TPositionSnapshot& snap, const EventChart& chart,
             double (&cusps)[12]) {
  for (int h = 0; h < 12; ++h) {
    cusps[h] = LonOf(point::kCusp1 + h, from_snapshot, snap, chart);
    if (IsMissing(cusps[h])) return false;
  }
  return true;
}

}  // namespace

bool BodyConditionEmpty(const TBodyCondition& c) {
  return c.SignSet.empty() && c.HouseSet.empty() && c.RuledHouseSet.empty() && c.MotionTest == 0;
}

bool CheckBodyCondition(int body, bool from_snapshot, const TBodyCondition& c, int quantity,
                        const TPositionSnapshot& SnapNext, const TPositionSnapshot& SnapCur,
                        const EventChart& ChartNext, const EventChart& ChartCur) {
  if (BodyConditionEmpty(c)) return true;
  const bool all = c.AllRequired == 1;
  const bool d = all;
  auto sign_test = [&](double lon) {
    if (c.SignSet.empty()) return d;
    return !IsMissing(lon) && c.SignSet.contains(SignNumber(lon));
  };

  const Quantity q = QuantityOf(quantity);
  if (q == Quantity::RightAscension || q == Quantity::HelioLongitude) {
    double v = kNoValue;
    if (q == Quantity::RightAscension) {
      if (from_snapshot) v = SnapRightAscension(SnapCur, body);
      else if (body >= 0 && body < kBodyCount) v = ChartCur.RA[body];
    } else {
      if (from_snapshot) v = SnapFloatOf(SnapCur.SnapHelioLon, body);
      else if (body >= 0 && body < kPointCount) v = ChartCur.HelioLon[body];
    }
    return sign_test(IsMissing(v) ? kNoValue : v);
  }

  const double p = LonOf(body, from_snapshot, SnapCur, ChartCur);
  const bool sign = sign_test(p);

  bool house = d;
  if (!c.HouseSet.empty()) {
    double cusps[12];
    if (CuspsOf(c.HouseFromTransit != 0, SnapCur, ChartCur, cusps))
      house = !IsMissing(p) && c.HouseSet.contains(HouseOf(cusps, p));
  }

  bool ruler = d;
  if (!c.RuledHouseSet.empty()) {
    double cusps[12];
    if (CuspsOf(c.RuledFromTransit != 0, SnapCur, ChartCur, cusps)) {
      bool rules = false;
      for (int h : c.RuledHouseSet)
        if (h >= 1 && h <= 12 && IsSignRuler(body, SignNumber(cusps[h - 1]))) rules = true;
      ruler = c.InvertRuled == 1 ? !rules : rules;
    }
  }

  bool motion = d;
  if (c.MotionTest != 0) {
    const double next = from_snapshot ? SnapLonOf(SnapNext, body) : LonOf(body, false, SnapNext, ChartNext);
    if (IsMissing(p) || IsMissing(next)) {
      motion = false;
    } else {
      const double s = SignedDifferenceDeg(next, p);
      motion = c.MotionTest == 1 ? s >= 0 : c.MotionTest == 2 ? s < 0 : d;
    }
  }

  return all ? (sign && house && ruler && motion) : (sign || house || ruler || motion);
}

}  // namespace zora

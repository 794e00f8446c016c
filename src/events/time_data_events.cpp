#include "events/time_data_events.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

#include "astro/angles.h"
#include "astro/planetary_time_series.h"
#include "astro/time_scales.h"
#include "astro/wave_shapes.h"
#include "events/aspects.h"
#include "events/bar_series.h"
#include "events/event_settings.h"
#include "events/fundamental_lookups.h"
#include "events/wave_curve.h"

namespace zora {

namespace {

// ---- Calendar.

bool IsLeapYear(int year) {
  // The calendar's own rule: Julian before the reform, Gregorian from 1583 on.
  if (year <= 1582) return year % 4 == 0;
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Test 0, 1 or 2 of the calendar at a local moment.
bool DateTestHolds(const TCalendarParams& q, const CalendarMoment& m) {
  switch (q.CalendarTest) {
    case 0: return DayOfWeek(m.year, m.month, m.day) == q.Weekday;
    case 1: return m.day == q.DayOfMonth;
    case 2: return m.month == q.MonthOfYear;
    default: return false;
  }
}

bool StateHolds(const TCalendarParams& q, const CalendarMoment& m) {
  switch (q.CalendarTest) {
    case 0:
    case 1:
    case 2: return DateTestHolds(q, m);
    case 3: {
      int minute = static_cast<int>(std::lround(m.hours * 60.0));
      if (minute >= 1440) minute = 1439;
      return q.FromMinute <= minute && minute <= q.ToMinute;
    }
    case 4: return m.year % 10 == q.YearDigit;
    case 5: return IsLeapYear(m.year);
    default: return false;
  }
}

// ---- Reading bodies for the Moon's course and the composite angle.

double Longitude(const EventCall& call, BodySource src, int body, int moment) {
  return ReadQuantity(call, src, body, Quantity::Longitude, moment);
}

}  // namespace

double CycleEpoch() { return CalendarToTime(1900, 1, 1, 0.0); }

bool EvaluateCalendar(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TCalendarParams& q = p.Calendar;
  if (IsMissing(call.sample_time) || IsMissing(call.zone_hours)) return false;
  const double zone = call.zone_hours / 24.0 * kOneDay;
  const double local = call.sample_time + zone;
  const CalendarMoment now = TimeToCalendar(local);
  if (p.Mode == 0) return StateHolds(q, now);
  if (p.Mode != 1 || q.CalendarTest > 2) return false;
  // A change: the test holds at this sample and did not hold at the previous one.
  if (!DateTestHolds(q, now)) return false;
  const CalendarMoment before = TimeToCalendar(local - call.step_days * kOneDay);
  if (DateTestHolds(q, before)) return false;
  // The local midnight that began the day found, in universal time.
  r.out.EventTime = CalendarToTime(now.year, now.month, now.day, 0.0) - zone;
  return true;
}

bool EvaluateVoidMoon(const TEventParams& p, const EventCall& call, EventResult& r) {
  // The Moon, moving on from its current position at the pace of its step to the next, is
  // looked at until it leaves its sign: the event holds when no body of the set reaches an exact
  // aspect of the set with it before then. Each body is carried on at its own pace over the
  // same step.
  const TVoidMoonParams& q = p.VoidMoon;
  const BodySource src = LoneSource(q.FromTransit);
  const double m0 = Longitude(call, src, 1, kCur);
  const double m1 = Longitude(call, src, 1, kNext);
  if (IsMissing(m0) || IsMissing(m1)) return false;
  const double moon_step = SignedDiff(m1, m0);
  // A Moon that does not move ahead has no course to look along.
  if (!(moon_step > 0)) return false;
  const double to_sign_end = SignNumber(m0) * 30.0 - m0;  // (0, 30]
  for (int b = 0; b < kPointCount; ++b) {
    if (b == 1 || !q.BodySet.contains(b)) continue;
    const double b0 = Longitude(call, src, b, kCur);
    const double b1 = Longitude(call, src, b, kNext);
    if (IsMissing(b0) || IsMissing(b1)) return false;
    const double closing = moon_step - SignedDiff(b1, b0);  // elongation gained per step
    if (closing == 0) continue;
    const double elongation = Wrap360(m0 - b0);
    for (int t = 1; t <= kAspectTypeCount; ++t) {
      if (!q.AspectSet.contains(t)) continue;
      const double angle = AspectTable[t].Angle;
      if (angle >= 500) continue;  // mirror points and parallels are not elongations
      for (const double target : {angle, 360.0 - angle}) {
        const double to_go = closing > 0 ? Wrap360(target - elongation) : Wrap360(elongation - target);
        const double steps = to_go / std::fabs(closing);
        if (steps * moon_step < to_sign_end) return false;  // exact before the sign ends
      }
    }
  }
  (void)r;
  return true;
}

bool EvaluateTimeSeries(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TTimeSeriesParams& q = p.TimeSeries;
  TPlanetary_T* store = PlanetaryStore();
  if (store == nullptr || q.Function > 1) return false;
  double v = store->SeriesValue(q.Index1, q.Index2, call.sample_time, q.Source);
  if (IsMissing(v)) return false;
  if (q.ModuloFlag == 1) v = Wrap360(v);
  const double angle = Wrap360(v * q.Factor);
  if (IsMissing(angle)) return false;
  const double radians = angle * kDegToRad;
  r.strength = q.Function == 0 ? std::sin(radians) : std::cos(radians);
  return true;
}

// The bar kinds read a price bar series; this system never has one, and what they test is
// not defined beyond needing it, so they are false either way.
bool EvaluateBarPattern(const TEventParams&, const EventCall&, EventResult&) { return false; }
bool EvaluateBarFilters(const TEventParams&, const EventCall&, EventResult&) { return false; }
bool EvaluateBarCycle(const TEventParams&, const EventCall&, EventResult&) { return false; }

bool EvaluateDateThreshold(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TDateThresholdParams& q = p.DateThreshold;
  if (IsMissing(call.sample_time) || IsMissing(q.Moment)) return false;
  bool hit;
  switch (q.Direction) {
    case 0: hit = call.sample_time <= q.Moment; break;
    case 1: hit = call.sample_time > q.Moment; break;
    default: return false;
  }
  if (hit) r.strength = 1.0;
  return hit;
}

bool EvaluateCyclePhase(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TCyclePhaseParams& q = p.CyclePhase;
  double phase;
  if (q.PeriodDays > 0) {
    if (IsMissing(call.sample_time)) return false;
    phase = Wrap360((call.sample_time - CycleEpoch()) * 360.0 / (q.PeriodDays * kOneDay));
  } else {
    // The phase counted in bars needs the bar series.
    if (call.bars == nullptr || q.PeriodDays == 0) return false;
    const std::int32_t bar = call.bars->BarNumber();
    if (bar < 0) return false;
    phase = Wrap360(bar * 360.0 / std::fabs(q.PeriodDays));
  }
  if (IsMissing(phase)) return false;
  const double d = SignedDiff(q.TargetPhase, phase);
  if (!(std::fabs(d) <= q.Orb)) return false;
  r.measure = d;
  r.strength = q.CurveChoice == 1 ? WeightCurve(4, d, 2.0, kNoValue, q.Orb)
                                  : WeightCurve(1, d, 1.0, kNoValue, q.Orb);
  return true;
}

bool EvaluateCompositeAngle(const TEventParams& p, const EventCall& call, EventResult& r) {
  TWaveCurve curve;
  static_assert(sizeof curve <= sizeof p.Raw);
  std::memcpy(&curve, p.Raw, sizeof curve);
  switch (curve.WaveMode) {
    case 0: {
      // Coefficients (signed bytes 0..3) times a quantity of bodies (bytes 4..7) at the
      // current snapshot; byte 8 chooses the quantity.
      Quantity code;
      switch (curve.WaveBytes[8]) {
        case 0: code = Quantity::Longitude; break;
        case 1: code = Quantity::HelioLongitude; break;
        case 2: code = Quantity::MundanePosition; break;
        case 3: code = Quantity::SynodicPhase; break;
        default: return false;
      }
      double sum = 0;
      for (int i = 0; i < 4; ++i) {
        const auto coefficient = static_cast<std::int8_t>(curve.WaveBytes[i]);
        if (coefficient == 0) continue;  // a term that is not there reads no body
        const double v = ReadQuantity(call, BodySource{true, false}, curve.WaveBytes[4 + i], code, kCur);
        if (IsMissing(v)) return false;
        sum += coefficient * v;
      }
      const double angle = Wrap360(sum);
      if (IsMissing(angle)) return false;
      r.strength = CurveAtAngle(curve, angle);
      r.measure = angle;
      return !IsMissing(r.strength);
    }
    case 1:
    case 2: {
      // Mode 2 counts the wave in bars and needs the bar series; mode 1 counts it in time.
      const std::int32_t bar = call.bars ? call.bars->BarNumber() : -1;
      if (curve.WaveMode == 2 && bar < 0) return false;
      if (IsMissing(call.sample_time)) return false;
      r.strength = CurveAtTime(curve, std::max(bar, 0), call.sample_time);
      return !IsMissing(r.strength);
    }
    case 3: {
      // The planetary time series named by the curve, fed to the curve as a value.
      const double v = CurveSeriesValue(curve, call.sample_time);
      if (IsMissing(v)) return false;
      r.strength = CurveOfValue(curve, v);
      r.measure = v;
      return !IsMissing(r.strength);
    }
    default: return false;
  }
}

bool EvaluateSineCycle(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TSineCycleParams& q = p.SineCycle;
  if (q.PeriodDays == 0 || IsMissing(q.PeriodDays) || IsMissing(q.PhaseDeg)) return false;
  double angle;  // radians
  if (q.Source == 0) {
    if (IsMissing(call.sample_time)) return false;
    angle = 2 * std::numbers::pi * call.sample_time / (q.PeriodDays * kOneDay) + q.PhaseDeg * kDegToRad;
  } else if (q.Source == 1) {
    if (call.bars == nullptr || call.bars->BarNumber() < 0) return false;
    angle = 2 * std::numbers::pi * call.bars->BarNumber() / q.PeriodDays + q.PhaseDeg * kDegToRad;
  } else {
    return false;
  }
  if (!std::isfinite(angle)) return false;
  const double s = std::sin(angle);
  const double degrees = Wrap360(angle / kDegToRad);
  switch (q.Function) {
    case 0: r.strength = s; break;
    case 1: r.strength = s > 0 ? 1.0 : -1.0; break;
    // Function 2: the triangle wave of the angle (0 at 0, 1 at 90, -1 at 270), the
    // sine-shaped member of the system's wave shapes.
    case 2: r.strength = TriangleWave(1.0, degrees); break;
    case 3: r.strength = -1.0 + degrees / 180.0; break;
    default: return false;
  }
  // The bar-window options only act on a bar series.
  return true;
}

bool EvaluateFundamentalSeries(const TEventParams& p, const EventCall& call, EventResult& r) {
  const TFundamentalParams& q = p.Fundamental;
  const TFundamentalLookups* series = call.fundamentals;
  if (series == nullptr || IsMissing(call.sample_time)) return false;
  const auto length = std::min<std::size_t>(static_cast<unsigned char>(q.SeriesName[0]),
                                            sizeof q.SeriesName - 1);
  const std::string_view name(q.SeriesName + 1, length);
  const double T = call.sample_time - q.LagDays * kOneDay;
  const double window = call.step_days * kOneDay;
  double v;
  if (p.Mode == 0) {
    double sample_time = kNoValue;
    switch (q.ValueKind) {
      case 0: v = series->FundamentalValue(name, T); break;
      case 1:
        v = series->FundamentalValue(name, T);
        if (v > 0 && !IsMissing(v)) v = std::log(v);
        break;
      case 2: v = series->DiscreteValueIn(name, sample_time, window, T); break;
      default: return false;
    }
    if (!IsMissing(v)) {
      if (q.RangeTest == 1 && (v < q.Low || v > q.High)) v = kNoValue;
      if (q.RangeTest == 2 && v > q.Low && v < q.High) v = kNoValue;
    }
  } else if (p.Mode == 1) {
    // A rise (crossing kind 1) or fall (2) of the discrete series within the coming step.
    double sample_time = kNoValue;
    v = series->DiscreteChangeIn(name, q.CrossingKind, sample_time, window, T);
    if (!IsMissing(v) && v != 0) r.out.EventTime = sample_time;
  } else {
    return false;
  }
  if (IsMissing(v) || v == 0) return false;
  r.strength = v;
  return true;
}

}  // namespace zora

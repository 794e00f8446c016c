// The walks of the time, cycle and data events, and the age test that the walk decides itself.

#include <cstring>

#include "model/fundamentals.h"
#include "model/object_walks/family_walks.h"

namespace zora::walk {

void WalkCalendar(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Calendar;
  q.CalendarTest = k.u8("DAY1");
  q.FromMinute = k.I32("DAY5");
  q.ToMinute = k.I32("DAY6");
  const Set256 weekdays = k.set("DAY2"), days = k.set("DAY3"), months = k.set("DAY4"), digits = k.set("DAY7");
  switch (q.CalendarTest) {
    case 0:
      for (int d : Members(weekdays, 0, 7)) {
        q.Weekday = U8(d);
        run.Try(p);
      }
      break;
    case 1:
      for (int d : Members(days, 0, 31)) {
        q.DayOfMonth = U8(d);
        run.Try(p);
      }
      break;
    case 2:
      for (int m : Members(months, 0, 12)) {
        q.MonthOfYear = U8(m);
        run.Try(p);
      }
      break;
    case 4:
      for (int y : Members(digits, 0, 9)) {
        q.YearDigit = U8(y);
        run.Try(p);
      }
      break;
    case 3:
    case 5: run.Try(p); break;
    default: break;
  }
}

void WalkVoidMoon(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.VoidMoon;
  q.FromTransit = k.u8("VC0");
  q.BodySet = k.set("VC1");
  q.AspectSet = k.set("VC2");
  run.Try(p);
}

// The age test: the sample moment against ages counted from the chart's moment. Decided here,
// without the engine; a hit counts 1 for the value, the strength and the measure.
void WalkAgeTest(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.AgeTest;
  q.Test = k.u8("TST1");
  q.AgeYears1 = k.real("TST2");
  q.AgeYears2 = k.real("TST3");
  const EventCall& call = run.in().call;
  if (IsMissing(call.sample_time) || IsMissing(call.chart_time)) return;
  const double x2 = call.chart_time + q.AgeYears1 * kTropicalYearDays * kOneDay;
  const double x3 = call.chart_time + q.AgeYears2 * kTropicalYearDays * kOneDay;
  bool hit = false;
  switch (q.Test) {
    case 0: hit = x2 >= call.sample_time; break;
    case 1: hit = x2 < call.sample_time; break;
    case 2: hit = x2 < call.sample_time && call.sample_time <= x3; break;
    default: break;
  }
  if (hit) run.Hit(p, p.Mode, 1.0L, 1.0L);
}

void WalkTimeSeries(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.TimeSeries;
  q.Source = k.u8("METR1");
  q.Function = k.u8("METR11");
  q.Index1 = k.u8("METR2");
  q.Index2 = k.u8("METR3");
  q.Factor = k.real("METR4");
  q.ModuloFlag = k.u8("METR5");
  run.Try(p);
}

void WalkBarCycle(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.BarCycle;
  q.CycleLength = k.I32("PR_M0");
  q.Offset = k.I32("PR_M1");
  q.Positions = k.set("PR_M2");
  run.Try(p);
}

void WalkDateThreshold(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.DateThreshold;
  q.Direction = k.I32("IMPORTANT_T1");
  q.Moment = k.real("IMPORTANT_T2");
  run.Try(p);
}

void WalkCyclePhase(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.CyclePhase;
  q.PeriodDays = k.real("INTERACT_1");
  q.TargetPhase = k.real("INTERACT_2");
  q.Orb = k.real("INTERACT_3");
  q.CurveChoice = k.u8("INTERACT_4");
  run.Try(p);
}

void WalkSineCycle(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.SineCycle;
  q.Function = k.I32("W_1");
  q.Source = k.I32("W_2");
  q.PeriodDays = k.real("W_3");
  q.PhaseDeg = k.real("W_4");
  q.Window = k.real("W_5");
  q.WindowOption = k.I32("W_6");
  run.Try(p);
}

void WalkFundamental(const Keys& k, TEventParams p, Runner& run) {
  auto& q = p.Fundamental;
  // The stored name: a length byte and up to 50 characters.
  constexpr std::size_t kNameBytes = 51;
  std::memset(q.SeriesName, 0, sizeof q.SeriesName);
  if (const std::uint8_t* name = k.block("F_1", kNameBytes)) std::memcpy(q.SeriesName, name, kNameBytes);
  q.ValueKind = k.I32("F_6");
  q.LagDays = k.real("F_2");
  q.Low = k.real("F_3");
  q.High = k.real("F_4");
  q.RangeTest = k.I32("F_5");
  q.CrossingKind = k.I32("F_7");
  // The module's series, built by the first object that needs them.
  LoadFundamentals();
  run.UseFundamentals(ModuleFundamentals());
  run.Try(p);
}

void WalkAsLaidOut(const Keys& k, TEventParams p, Runner& run) {
  std::memcpy(p.Raw, k.params(), sizeof p.Raw);
  run.Try(p);
}

}  // namespace zora::walk

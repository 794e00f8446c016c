// The model value at one moment: the weighted sum of the values of the model's objects.

#include "model/object_evaluation.h"

#include <cmath>
#include <memory>

#include "astro/angles.h"
#include "events/event_call.h"
#include "events/event_kinds.h"
#include "model/model_container.h"
#include "model/object_walks/walks.h"

namespace zora {

namespace {

// Position 1 (previous) or 4 (after-next) of an angle on the line through cur (position 2) and
// next (position 3).
double ExtrapolateAngle(double cur, double next, int position) {
  if (next == cur) return cur;  // no motion: the copy keeps the value as it is
  if (IsMissing(next)) return kNoValue;
  const double v = AngleInterpolation(position, 3, 2, next, cur);
  return IsMissing(v) ? kNoValue : v;
}

double ExtrapolateLinear(double cur, double next, int position) {
  if (next == cur) return cur;
  if (IsMissing(next)) return kNoValue;
  const double v = LinearInterpolation(position, 3, 2, next, cur);
  return IsMissing(v) ? kNoValue : v;
}

// dT between the two charts in centuries; 0 when either has no moment.
double ChartInterval(const EventChart& cur, const EventChart& next) {
  if (IsMissing(cur.ChartTime) || IsMissing(next.ChartTime)) return 0;
  return next.ChartTime - cur.ChartTime;
}

int SingleMember(const Set256& s) { return s.count() == 1; }

}  // namespace

EventChart ExtrapolateChart(const EventChart& cur, const EventChart& next, int position) {
  EventChart out(cur);
  out.ChartTime = cur.ChartTime + (position - 2) * ChartInterval(cur, next);
  for (int i = 0; i < kPointCount; ++i)
    if (!IsMissing(cur.Lon[i])) out.Lon[i] = ExtrapolateAngle(cur.Lon[i], next.Lon[i], position);
  for (int i = 0; i < kBodyCount; ++i) {
    if (!IsMissing(cur.RA[i])) out.RA[i] = ExtrapolateAngle(cur.RA[i], next.RA[i], position);
    if (!IsMissing(cur.HelioLon[i]))
      out.HelioLon[i] = ExtrapolateAngle(cur.HelioLon[i], next.HelioLon[i], position);
    if (!IsMissing(cur.Lat[i])) out.Lat[i] = ExtrapolateLinear(cur.Lat[i], next.Lat[i], position);
  }
  return out;
}

bool MeasureIsMeaningful(const TModelObjectDef& def) {
  if (def.Mode != 0) return false;
  switch (KindOf(def.Kind)) {
    case EventKind::Aspect: return SingleMember(SetParamOf(def, "A1")) && SingleMember(SetParamOf(def, "A4"));
    case EventKind::MidpointAspect:
      return SingleMember(SetParamOf(def, "M1")) && SingleMember(SetParamOf(def, "M2")) &&
             SingleMember(SetParamOf(def, "M5"));
    case EventKind::DiffMidpoint:
      return SingleMember(SetParamOf(def, "AN2")) && SingleMember(SetParamOf(def, "AN4"));
    case EventKind::FormulaPoint:
    case EventKind::CyclePhase: return true;
    case EventKind::ExternalAspect: {
      const KindLayout layout = LayoutOfKind(26);
      const std::size_t at = layout.Offset(static_cast<std::size_t>(layout.Find("ATA2")));
      int nonzero = 0;
      for (int i = 0; i < 70; ++i)
        if (LoadParam<std::int32_t>(def, at + 4 * static_cast<std::size_t>(i)) != 0) ++nonzero;
      return nonzero == 1;
    }
    default: return false;
  }
}

int EvaluateObject(const TModelObjectDef& Def, const TPositionSnapshot& SnapPrev,
                   const TPositionSnapshot& SnapCur, const TPositionSnapshot& SnapNext,
                   const TPositionSnapshot& SnapNext2, const EventChart& ChartPrev,
                   const EventChart& ChartCur, const EventChart& ChartNext, const EventChart& ChartNext2,
                   std::vector<TEventParams>* FoundEvents, long double& SumStrength, long double& SumMeasure,
                   long double& Extra1, long double& Extra2, double StepDays, double ChartStepDays,
                   double SampleTime, double ChartTime, double ZoneHours, bool WantTime, bool ChartMotion,
                   long double& ObjectValue, double ObserverLat, double ObserverLon,
                   const TBarSeries* BarSeries) {
  // No kind writes the engine's two further outputs: they stay 0.
  Extra1 = 0;
  Extra2 = 0;
  return EvaluateObjectWith(&DispatchEvent, Def,
                            GatherCall(SnapPrev, SnapCur, SnapNext, SnapNext2, ChartPrev, ChartCur, ChartNext,
                                       ChartNext2, StepDays, ChartStepDays, SampleTime, ChartTime, ZoneHours,
                                       WantTime, ChartMotion, ObserverLat, ObserverLon, BarSeries),
                            FoundEvents, SumStrength, SumMeasure, ObjectValue);
}

int EvaluateObjectWith(EventEngine Engine, const TModelObjectDef& Def, const EventCall& Call,
                       std::vector<TEventParams>* FoundEvents, long double& SumStrength,
                       long double& SumMeasure, long double& ObjectValue) {
  const ObjectInputs in{Call, FoundEvents, Engine};
  ObjectTally tally;
  WalkObject(Def, in, tally);
  SumStrength = tally.strength;
  SumMeasure = tally.measure;
  ObjectValue = tally.value;
  return tally.hits;
}

double TEvList::Evaluate(const TPositionSnapshot& SnapPrev, const TPositionSnapshot& SnapCur,
                         const TPositionSnapshot& SnapNext, const TPositionSnapshot& SnapNext2,
                         const TChartRecord& ChartCur, const TChartRecord& ChartNext, double StepDays,
                         double SampleTime, double ZoneHours, bool ChartMotion, double ObserverLat,
                         double ObserverLon, std::uint8_t ValueMode,
                         std::vector<TEvInfoElementAbout>* InfoList, bool ClearInfo) const {
  return EvaluateModelWith(&DispatchEvent, *this, SnapPrev, SnapCur, SnapNext, SnapNext2, ChartCur, ChartNext,
                           StepDays, SampleTime, ZoneHours, ChartMotion, ObserverLat, ObserverLon, ValueMode,
                           InfoList, ClearInfo);
}

double EvaluateModelWith(EventEngine Engine, const TEvList& Model, const TPositionSnapshot& SnapPrev,
                         const TPositionSnapshot& SnapCur, const TPositionSnapshot& SnapNext,
                         const TPositionSnapshot& SnapNext2, const EventChart& ChartCur,
                         const EventChart& ChartNext, double StepDays, double SampleTime, double ZoneHours,
                         bool ChartMotion, double ObserverLat, double ObserverLon, std::uint8_t ValueMode,
                         std::vector<TEvInfoElementAbout>* InfoList, bool ClearInfo) {
  if (InfoList && ClearInfo) InfoList->clear();

  const double t0 = ChartCur.ChartTime;
  // One chart given for both moments (the forecast run) is its own extrapolation: the previous
  // and after-next charts are then the chart itself, without copies.
  const bool fixed_chart = &ChartCur == &ChartNext;
  std::unique_ptr<TChartRecord> made_prev, made_next2;
  if (!fixed_chart) {
    made_prev = std::make_unique<TChartRecord>(ExtrapolateChart(ChartCur, ChartNext, 1));
    made_next2 = std::make_unique<TChartRecord>(ExtrapolateChart(ChartCur, ChartNext, 4));
  }
  const TChartRecord& chart_prev = fixed_chart ? ChartCur : *made_prev;
  const TChartRecord& chart_next2 = fixed_chart ? ChartCur : *made_next2;
  const double chart_step_days = ChartInterval(ChartCur, ChartNext) / kOneDay;

  // The same positions and options for every object: gathered once, each object walked with
  // them (what EvaluateObjectWith does for one object).
  const ObjectInputs in{
      GatherCall(SnapPrev, SnapCur, SnapNext, SnapNext2, chart_prev, ChartCur, ChartNext, chart_next2,
                 StepDays, chart_step_days, SampleTime, t0, ZoneHours, /*WantTime=*/false, ChartMotion,
                 ObserverLat, ObserverLon, /*BarSeries=*/nullptr),
      /*found=*/nullptr, Engine};
  long double total = 0;
  for (std::int32_t i = 0; i < Model.Count(); ++i) {
    const TModelObject& object = Model.Items(i);
    if (!InfoList && object.Weight == 0) continue;
    ObjectTally tally;
    WalkObject(object.Def, in, tally);
    const int hits = tally.hits;
    const long double value = tally.value, measure = tally.measure;
    // Any mode other than 0 counts as the value mode.
    const long double object_value = ValueMode == 0 ? static_cast<long double>(hits) : value;
    total += object.Weight * object_value;
    if (InfoList && hits > 0)
      InfoList->emplace_back(i, 0, static_cast<double>(object_value),
                             MeasureIsMeaningful(object.Def) ? static_cast<double>(measure) : kNoValue, 0.0f,
                             0.0f);
  }
  return static_cast<double>(total);
}

}  // namespace zora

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

int EvaluateObjectWith(EventEngine Engine, const TModelObjectDef& Def, const EventCall& Call,
                       std::vector<TEventParams>* FoundEvents, long double& SumStrength,
                       long double& SumMeasure, long double& ObjectValue) {
  const ObjectInputs in{Call, FoundEvents, /*found_hits=*/nullptr, Engine};
  ObjectTally tally;
  WalkObject(Def, in, tally);
  SumStrength = tally.strength;
  SumMeasure = tally.measure;
  ObjectValue = tally.value;
  return tally.hits;
}

int EvaluateObject(const TModelObjectDef& Def, const EventCall& Call, std::vector<TEventParams>* FoundEvents,
                   long double& SumStrength, long double& SumMeasure, long double& ObjectValue) {
  return EvaluateObjectWith(&DispatchEvent, Def, Call, FoundEvents, SumStrength, SumMeasure, ObjectValue);
}

double TEvList::Evaluate(const ModelCall& Call, std::uint8_t ValueMode,
                         std::vector<TEvInfoElementAbout>* InfoList, bool ClearInfo) const {
  return EvaluateModelWith(&DispatchEvent, *this, Call, ValueMode, InfoList, ClearInfo);
}

double EvaluateModelWith(EventEngine Engine, const TEvList& Model, const ModelCall& Call,
                         std::uint8_t ValueMode, std::vector<TEvInfoElementAbout>* InfoList, bool ClearInfo) {
  if (InfoList && ClearInfo) InfoList->clear();

  const EventChart& chart_cur = *Call.chart_cur;
  const EventChart& chart_next = *Call.chart_next;
  // One chart given for both moments (the forecast run) is its own extrapolation: the previous
  // and after-next charts are then the chart itself, without copies.
  const bool fixed_chart = &chart_cur == &chart_next;
  std::unique_ptr<TChartRecord> made_prev, made_next2;
  if (!fixed_chart) {
    made_prev = std::make_unique<TChartRecord>(ExtrapolateChart(chart_cur, chart_next, 1));
    made_next2 = std::make_unique<TChartRecord>(ExtrapolateChart(chart_cur, chart_next, 4));
  }
  const TChartRecord& chart_prev = fixed_chart ? chart_cur : *made_prev;
  const TChartRecord& chart_next2 = fixed_chart ? chart_cur : *made_next2;

  // The same positions and options for every object: gathered once, each object walked with
  // them (what EvaluateObjectWith does for one object).
  ObjectInputs in{
      EventCall{.snaps = {Call.snaps[kPrev], Call.snaps[kCur], Call.snaps[kNext], Call.snaps[kNext2]},
                .charts = {&chart_prev, &chart_cur, &chart_next, &chart_next2},
                .step_days = Call.step_days,
                .chart_step_days = ChartInterval(chart_cur, chart_next) / kOneDay,
                .sample_time = Call.sample_century_time_ut,
                .chart_time = chart_cur.ChartTime,
                .zone_hours = Call.zone_hours,
                .want_time = false,
                .chart_motion = Call.chart_motion,
                .observer_lat = Call.observer_lat_deg,
                .observer_lon = Call.observer_lon_deg,
                .bars = nullptr},
      /*found=*/nullptr, /*found_hits=*/nullptr, Engine};
  // Explaining: each object's hits are gathered by its walk itself, into `events`.
  std::vector<TObjectContribution>* const explain = Call.contributions;
  std::vector<TFoundEvent> events;
  if (explain) {
    explain->clear();
    in.found_hits = &events;
  }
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
    const long double contribution = object.Weight * object_value;
    total += contribution;
    if (explain) {
      if (hits > 0 || contribution != 0)
        explain->push_back({i, object.Weight, hits, object_value, contribution, std::move(events)});
      events.clear();
    }
    if (InfoList && hits > 0)
      InfoList->emplace_back(i, 0, static_cast<double>(object_value),
                             MeasureIsMeaningful(object.Def) ? static_cast<double>(measure) : kNoValue, 0.0f,
                             0.0f);
  }
  return static_cast<double>(total);
}

}  // namespace zora

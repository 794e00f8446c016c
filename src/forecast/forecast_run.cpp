#include "forecast/forecast_run.h"

#include <cstring>

#include "astro/chart_compute.h"
#include "astro/time_scales.h"
#include "events/position_snapshot.h"
#include "events/snapshot_fill.h"
#include "forecast/model_file_load.h"
#include "forecast/transit_table.h"
#include "model/model_container.h"
#include "plot/forecast_picture.h"
#include "plot/number_lists.h"
#include "plot/picture_output.h"

namespace zora {

TForecastHorizon ForecastHorizon(const TDate& today, int horizon_item) {
  const double noon = CalendarToTime(today.Year, today.Month, today.Day, 12.0);
  TForecastHorizon h;
  h.Start = noon - 7 * kOneDay;
  h.End = h.Start + (horizon_item == 1 ? 16 + 7 : 8 + 7) * kOneDay;
  return h;
}

double ForecastSampleTime(const TForecastHorizon& horizon, int i) {
  return horizon.Start + (horizon.End - horizon.Start) * (i - 1) / (kForecastSamples - 1);
}

TBirthBlock RecordToBirthBlock(const CatalogueBuffer& buffer) {
  const CatalogueRecord record = DecodeCatalogueRecord(buffer);
  TBirthBlock birth;
  birth.Year = record.Year;  // 16 bits, sign-extended
  birth.Month = record.Month;
  birth.Day = record.Day;
  birth.LocalTime = record.LocalTime;
  birth.Zone = record.Zone;
  birth.SetName(record.Name);
  birth.Latitude = record.Latitude;
  birth.Longitude = record.Longitude;
  // The eight reserved bytes travel unchanged.
  static_assert(sizeof birth.Reserved == 8);
  std::memcpy(&birth.Reserved, buffer.data() + catalogue_layout::kReserved1, sizeof birth.Reserved);
  return birth;
}

void ComputeNatalChart(TChartSlots& slots, const CatalogueBuffer& record) {
  TChartRecord& natal = slots.Natal();
  natal.Birth = RecordToBirthBlock(record);
  SetPointsFromSets(natal, NatalPrimarySet(), Set256{});
  ComputeChart(natal, 0, kNoValue);
}

void TransitSnapshotAt(TChartSlots& slots, double t, TPositionSnapshot& snap, const TChartRecord* moment) {
  const TChartRecord& natal = slots.Natal();
  TChartRecord& transit = slots.Transit();
  transit.Birth = natal.Birth;
  std::memcpy(transit.PointOn, natal.PointOn, sizeof transit.PointOn);
  transit.ChartTime = t;
  ChartContext context;
  context.moment = moment;
  ComputeChart(transit, 1, t, context);
  ClearSnapshot(snap);
  FillSnapshot(snap, transit, t);
}

double EvaluateSample(const TEvList& model, const TChartRecord& natal, const TPositionSnapshot& prev,
                      const TPositionSnapshot& cur, const TPositionSnapshot& next,
                      const TPositionSnapshot& after_next, double sample_time, double step_days,
                      std::vector<TObjectContribution>* contributions) {
  // The natal chart stands for all four chart moments; no local clock, no observer, the
  // charts' bodies held where they are.
  const ModelCall call{.snaps = {&prev, &cur, &next, &after_next},
                       .chart_cur = &natal,
                       .chart_next = &natal,
                       .step_days = step_days,
                       .sample_century_time_ut = sample_time,
                       .contributions = contributions};
  return model.Evaluate(call, /*ValueMode=*/1, /*InfoList=*/nullptr, /*ClearInfo=*/true);
}

std::vector<TPositionSnapshot> TransitSnapshots(TChartSlots& slots, const TForecastHorizon& horizon,
                                                const std::vector<TChartRecord>* moments) {
  std::vector<TPositionSnapshot> snaps(kTransitSnapshotCount);
  auto take = [&](int i) {
    const TChartRecord* moment = moments && moments->size() == static_cast<std::size_t>(kTransitSnapshotCount)
                                     ? &(*moments)[i]
                                     : nullptr;
    TransitSnapshotAt(slots, ForecastSampleTime(horizon, i), snaps[i], moment);
  };
  // The moments outside the horizon first, so that slot 4 ends with the last sample's chart.
  take(0);
  take(kForecastSamples + 1);
  take(kForecastSamples + 2);
  for (int i = 1; i <= kForecastSamples; ++i) take(i);
  return snaps;
}

std::vector<TChartRecord> TransitMoments(const TForecastHorizon& horizon,
                                         const std::int16_t (&point_on)[kPointCount]) {
  std::vector<TChartRecord> moments(kTransitSnapshotCount);
  for (int i = 0; i < kTransitSnapshotCount; ++i) {
    std::memcpy(moments[i].PointOn, point_on, sizeof point_on);
    ComputeMomentBodies(moments[i], ForecastSampleTime(horizon, i));
  }
  return moments;
}

// Sample i is evaluated with the snapshots of samples i - 1, i, i + 1 and i + 2 as its previous,
// current, next and after-next moments. The snapshots are (end - start) / 49 days apart, while
// StepDays, the step the engine divides motions by, stays (end - start) / 50 days as the page has
// always passed it: speeds read about 2 % above the true figure (a speed class or range near its
// limit may tip), directions and crossings are unaffected.
// Whoever checks these values independently (a golden test of the demo models) must evaluate with
// the same neighbouring snapshots and StepDays, not with the sample's snapshot four times.
TForecastCurve ForecastValues(const std::string& model_file, TChartSlots& slots,
                              const TForecastHorizon& horizon) {
  const std::vector<TPositionSnapshot> snaps = TransitSnapshots(slots, horizon);
  return ForecastValues(model_file, slots, horizon, snaps);
}

TForecastCurve ForecastValues(const std::string& model_file, const TChartSlots& slots,
                              const TForecastHorizon& horizon, const std::vector<TPositionSnapshot>& snaps) {
  TEvList model;
  LoadForecastModel(model, model_file);
  return ForecastValuesOf(model, slots.Natal(), horizon, snaps);
}

TForecastCurve ForecastValuesOf(const TEvList& model, const TChartRecord& natal,
                                const TForecastHorizon& horizon, const std::vector<TPositionSnapshot>& snaps,
                                std::vector<std::vector<TObjectContribution>>* shares) {
  TForecastCurve curve;
  curve.Times.reserve(kForecastSamples);
  curve.Values.reserve(kForecastSamples);

  if (shares) shares->assign(kForecastSamples, {});
  // By 50, not by the 49 gaps between the samples: the step the page has always passed (see above).
  const double step_days = (horizon.End - horizon.Start) / (kForecastSamples * kOneDay);
  for (int i = 1; i <= kForecastSamples; ++i) {
    const double t = ForecastSampleTime(horizon, i);
    const double value = EvaluateSample(model, natal, snaps[i - 1], snaps[i], snaps[i + 1], snaps[i + 2], t,
                                        step_days, shares ? &(*shares)[i - 1] : nullptr);
    curve.Times.push_back(t);
    curve.Values.push_back(value);
  }
  return curve;
}

TBitmap ForecastPicture(const TForecastCurve& curve, const TForecastHorizon& horizon) {
  TZoraDoubleList values;
  for (double v : curve.Values) values.Add(v);
  return DrawForecastPicture(values, horizon.Start, horizon.End);
}

TSavedPicture ForecastRunPicture(const std::string& model_file, TChartSlots& slots, int horizon_item,
                                 const TDate& today, const std::string& temp_folder, TTransitTable* transits,
                                 const TPictureNaming& naming) {
  const TForecastHorizon horizon = ForecastHorizon(today, horizon_item);
  const TForecastCurve curve = transits ? ForecastValues(model_file, slots, horizon,
                                                         transits->Get(slots, horizon, today)->Snapshots)
                                        : ForecastValues(model_file, slots, horizon);
  TBitmap picture;
  if (transits) {
    TZoraDoubleList values;
    for (double v : curve.Values) values.Add(v);
    picture = DrawForecastPicture(values, *transits->Background(horizon, today));
  } else {
    picture = ForecastPicture(curve, horizon);
  }
  return SaveNewPicture(picture, temp_folder, kPicturePrefix, kPictureExtension, naming);
}

std::string ForecastRun(const std::string& model_file, TChartSlots& slots, int horizon_item,
                        const TDate& today, const std::string& temp_folder, TTransitTable* transits) {
  return ForecastRunPicture(model_file, slots, horizon_item, today, temp_folder, transits, {}).Name;
}

}  // namespace zora

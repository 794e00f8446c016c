#include "forecast/forecast_run.h"

#include <cstring>

#include "astro/chart_compute.h"
#include "astro/time_scales.h"
#include "events/position_snapshot.h"
#include "events/snapshot_fill.h"
#include "model/model_container.h"
#include "plot/number_lists.h"
#include "plot/forecast_picture.h"
#include "plot/picture_output.h"

namespace zora {

TForecastHorizon ForecastHorizon(const TDate& today, int horizon_item) {
  const double noon = calendar_to_time(today.Year, today.Month, today.Day, 12.0);
  TForecastHorizon h;
  h.Start = noon - 7 * kOneDay;
  h.End = h.Start + (horizon_item == 1 ? 16 + 7 : 8 + 7) * kOneDay;
  return h;
}

double ForecastSampleTime(const TForecastHorizon& horizon, int i) {
  return horizon.Start + (horizon.End - horizon.Start) * (i - 1) / (kForecastSamples - 1);
}

TBirthBlock RecordToBirthBlock(const CatalogueBuffer& buffer) {
  const CatalogueRecord record = decode_catalogue_record(buffer);
  TBirthBlock birth;
  birth.Year = record.Year;  // 16 bits, sign-extended
  birth.Month = record.Month;
  birth.Day = record.Day;
  birth.LocalTime = record.LocalTime;
  birth.Zone = record.Zone;
  birth.set_name(record.Name);
  birth.Latitude = record.Latitude;
  birth.Longitude = record.Longitude;
  // The eight reserved bytes travel unchanged.
  static_assert(sizeof birth.Reserved == 8);
  std::memcpy(&birth.Reserved, buffer.data() + catalogue_layout::kReserved1, sizeof birth.Reserved);
  return birth;
}

void ComputeNatalChart(TChartSlots& slots, const CatalogueBuffer& record) {
  TChartRecord& natal = slots.natal();
  natal.Birth = RecordToBirthBlock(record);
  set_points_from_sets(natal, natal_primary_set(), Set256{});
  ComputeChart(natal, 0, kNoValue);
}

TForecastCurve ForecastValues(const std::string& model_file, TChartSlots& slots,
                              const TForecastHorizon& horizon) {
  TEvList model;
  model.LoadModel(model_file, {}, 0);

  TForecastCurve curve;
  curve.Times.reserve(kForecastSamples);
  curve.Values.reserve(kForecastSamples);

  TPositionSnapshot snap;
  ClearSnapshot(snap);
  const TChartRecord& natal = slots.natal();
  TChartRecord& transit = slots.transit();
  const double step_days = (horizon.End - horizon.Start) / (kForecastSamples * kOneDay);
  for (int i = 1; i <= kForecastSamples; ++i) {
    const double t = ForecastSampleTime(horizon, i);
    transit.Birth = natal.Birth;
    std::memcpy(transit.PointOn, natal.PointOn, sizeof transit.PointOn);
    transit.ChartTime = t;
    ComputeChart(transit, 1, t);
    FillSnapshot(snap, transit, t);
    const double value = model.Evaluate(snap, snap, snap, snap, natal, natal, step_days, t,
                                        /*ZoneHours=*/0.0, /*ChartMotion=*/false, 0.0, 0.0,
                                        /*ValueMode=*/1, nullptr, /*ClearInfo=*/true);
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

std::string ForecastRun(const std::string& model_file, TChartSlots& slots, int horizon_item,
                        const TDate& today, const std::string& temp_folder) {
  const TForecastHorizon horizon = ForecastHorizon(today, horizon_item);
  const TForecastCurve curve = ForecastValues(model_file, slots, horizon);
  const TBitmap picture = ForecastPicture(curve, horizon);
  return SaveNewPicture(picture, temp_folder, kPicturePrefix, kPictureExtension).Name;
}

}  // namespace zora

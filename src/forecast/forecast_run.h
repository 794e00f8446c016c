// The forecast run: one model evaluated at 50 moments around today against the natal chart of
// an instrument, drawn as a curve over a dated time axis and saved as a GIF picture.
// Everything here works on the chart slots it is given (the page's, or a tool's own).
#pragma once

#include <string>
#include <vector>

#include "astro/chart_slots.h"
#include "base/calendar_date.h"
#include "catalogue/catalogue_record.h"
#include "events/position_snapshot.h"
#include "model/model_container.h"
#include "model/object_contribution.h"
#include "plot/picture_output.h"
#include "plot/raster.h"

namespace zora {

inline constexpr int kForecastSamples = 50;
inline constexpr const char* kShortTermModel = "ZR_TN05varByAsp_nohs.HYP";
inline constexpr const char* kLongTermModel = "ZR_TN10varByAsp_nohs.HYP";
inline constexpr const char* kPicturePrefix = "trade_1_";
inline constexpr const char* kPictureExtension = ".gif";

// The horizon in century time: from a week before today noon to 8 (item 0, one week) or 16
// (item 1, two weeks) days after it. Any other item is read as one week.
struct TForecastHorizon {
  double Start = 0;
  double End = 0;
};
TForecastHorizon ForecastHorizon(const TDate& today, int horizon_item);

// Sample moment i = 1..50: Start for 1, End for 50, evenly spaced between. The same spacing
// continues outside: i = 0 is one step before Start, 51 and 52 are after End.
double ForecastSampleTime(const TForecastHorizon& horizon, int i);

// A catalogue record as the birth block of a chart (date, local time, zone, name, place).
TBirthBlock RecordToBirthBlock(const CatalogueBuffer& record);

// The natal chart of a record in slot 0: its birth block, the primary set {0..9, 18, 27, 30},
// computed from the birth block's date and time.
void ComputeNatalChart(TChartSlots& slots, const CatalogueBuffer& record);

// The transit step of one moment t (century time): slot 4 receives the natal birth block and
// chart settings with ChartTime t and is computed; the snapshot is filled from it (lunation and
// eclipse codes 0, so kind-32 events are false). Throws when the chart cannot be computed.
// `moment`: the place-independent bodies at t for the natal chart's points (TransitMoments),
// copied instead of computed.
void TransitSnapshotAt(TChartSlots& slots, double t, TPositionSnapshot& snap,
                       const TChartRecord* moment = nullptr);

// One forecast value: the model evaluated at sample_time with the transit snapshots of the
// previous, current, next and after-next moments (step_days apart) against the natal chart,
// which stands for all four chart moments. Every forecast value (the page's 50 samples, a
// backtest's trading days) is evaluated through here. With `contributions`, the evaluation also
// gives every object's share of the value (ModelCall::contributions).
double EvaluateSample(const TEvList& model, const TChartRecord& natal, const TPositionSnapshot& prev,
                      const TPositionSnapshot& cur, const TPositionSnapshot& next,
                      const TPositionSnapshot& after_next, double sample_time, double step_days,
                      std::vector<TObjectContribution>* contributions = nullptr);

// The transit snapshots of a horizon: entry i is sample i's (ForecastSampleTime), for i = 0 (one
// sample step before the first) to kForecastSamples + 2 (two after the last), so that every sample
// has its previous, next and after-next moment. Slot 4 receives each transit chart in turn and
// keeps the last sample's (i = kForecastSamples). Throws when a chart cannot be computed.
// With `moments` (TransitMoments of the horizon for the natal chart's points), the bodies of each
// moment are taken from there: the same snapshots, without computing what does not depend on the place.
inline constexpr int kTransitSnapshotCount = kForecastSamples + 3;
std::vector<TPositionSnapshot> TransitSnapshots(TChartSlots& slots, const TForecastHorizon& horizon,
                                                const std::vector<TChartRecord>* moments = nullptr);

// The place-independent bodies (ComputeMomentBodies) of the transit charts of a horizon, entry i
// at sample moment i as TransitSnapshots numbers them, for natal charts with the given points:
// computed once, they serve every instrument of a catalogue whatever its place.
std::vector<TChartRecord> TransitMoments(const TForecastHorizon& horizon,
                                         const std::int16_t (&point_on)[kPointCount]);

struct TForecastCurve {
  std::vector<double> Times;   // the 50 sample moments, century time
  std::vector<double> Values;  // the model value at each
};

// Loads the model file (a missing file is a model without objects: every value 0) and evaluates
// it at the 50 sample moments. Each sample is evaluated with the snapshots of its neighbouring
// samples as its previous, next and after-next moments, so motions and crossings are seen; the
// natal chart stands for all four chart moments (ChartStepDays 0). Slot 0 holds the natal chart
// (read only); slot 4 receives the transit chart of each sample and keeps the last one. Throws when the file
// cannot be read or a chart cannot be computed.
TForecastCurve ForecastValues(const std::string& model_file, TChartSlots& slots,
                              const TForecastHorizon& horizon);
// The same with the transit snapshots given (as TransitSnapshots computes them); slot 0 holds the
// natal chart.
TForecastCurve ForecastValues(const std::string& model_file, const TChartSlots& slots,
                              const TForecastHorizon& horizon, const std::vector<TPositionSnapshot>& snaps);
// A loaded model evaluated at the 50 sample moments, the transit snapshots given; the natal chart
// is slot 0's. With `shares`, entry i receives the objects' shares of sample i's value, from the
// same evaluation. The model is only read: threads may share it.
TForecastCurve ForecastValuesOf(const TEvList& model, const TChartRecord& natal,
                                const TForecastHorizon& horizon, const std::vector<TPositionSnapshot>& snaps,
                                std::vector<std::vector<TObjectContribution>>* shares = nullptr);

// The picture of a curve: the 600 × 300 white bitmap with the axis and the curve.
TBitmap ForecastPicture(const TForecastCurve& curve, const TForecastHorizon& horizon);

// The whole run: values, picture, saved under a fresh name in temp_folder. Returns the picture's
// file name (no folder), or the empty text when no picture could be written.
// With a transit table, the snapshots come from it (computed there by the first run that needs
// them); without one, the run computes them itself.
class TTransitTable;
std::string ForecastRun(const std::string& model_file, TChartSlots& slots, int horizon_item,
                        const TDate& today, const std::string& temp_folder,
                        TTransitTable* transits = nullptr);
// The same run with the picture named by `naming`, answering all the save says: the name and
// size, or why nothing was written.
TSavedPicture ForecastRunPicture(const std::string& model_file, TChartSlots& slots, int horizon_item,
                                 const TDate& today, const std::string& temp_folder, TTransitTable* transits,
                                 const TPictureNaming& naming);

}  // namespace zora

// The transit snapshots of a horizon (and the pictures' background of a horizon), computed once and shared:
// every forecast run of the same day, horizon and place (both models, every visitor of that instrument) reads
// the same 53 snapshots, so the first run that needs them computes them and the others wait for that and read
// them. The table holds the current day only: a run for another day drops it.
//
// The snapshots carry the transit chart's house cusps and mundane positions, which belong to
// the place (and time zone) of the natal chart; that is why the place is part of the key.
#pragma once

#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "astro/chart_slots.h"
#include "base/calendar_date.h"
#include "events/position_snapshot.h"
#include "forecast/forecast_run.h"
#include "plot/forecast_picture.h"

namespace zora {

// What one entry holds: the snapshots of samples 0 .. kForecastSamples + 2 (as
// TransitSnapshots computes them) and the transit chart of the last sample.
struct TTransitSnapshots {
  std::vector<TPositionSnapshot> Snapshots;
  TChartRecord LastChart;
};

class TTransitTable {
 public:
  // At most this many entries of one day are kept (about 40 kB each: 1024 places and horizons
  // take some 40 MB); beyond, the finished ones are dropped and computed again when asked for.
  explicit TTransitTable(std::size_t max_entries = 1024) : max_entries_(max_entries) {}

  // The snapshots of the horizon for the natal chart in slot 0 (its place, zone and points).
  // Computed here, with the slots' transit slot, when no run of `today` has done so yet; while
  // another run computes them this waits for it. Slot 4 ends with the last sample's chart either
  // way. Throws what the computation threw (and a later call tries again).
  // The bodies that do not depend on the place come from `moments` (TransitMoments of the
  // horizon) when given, else from the table's own, computed once per day, horizon and points
  // for every place: a place's first run computes only what its place adds.
  std::shared_ptr<const TTransitSnapshots> Get(TChartSlots& slots, const TForecastHorizon& horizon,
                                               const TDate& today,
                                               const std::vector<TChartRecord>* moments = nullptr);

  // The pictures' background of a horizon of `today` (its white bitmap and dated axis), drawn by
  // the first run that asks and shared by every later one: no run converts the axis's times again.
  std::shared_ptr<const TForecastBackground> Background(const TForecastHorizon& horizon, const TDate& today);

  // Entries of the current day, how many were computed since the table was made, and how many
  // times one was asked for (Get).
  std::size_t Size() const;
  std::size_t Computed() const;
  std::size_t Lookups() const;

 private:
  using Value = std::shared_ptr<const TTransitSnapshots>;
  const std::size_t max_entries_;
  mutable std::mutex lock_;
  TDate day_{};
  std::map<std::string, std::shared_future<Value>> entries_;
  std::map<std::pair<double, double>, std::shared_ptr<const TForecastBackground>> backgrounds_;
  std::map<std::string, std::shared_ptr<const std::vector<TChartRecord>>> moments_;
  std::shared_ptr<const std::vector<TChartRecord>> MomentsOf(const TChartRecord& natal,
                                                             const TForecastHorizon& horizon,
                                                             const TDate& today);
  void StartDay(const TDate& today);  // with the lock held
  std::size_t computed_ = 0;
  std::size_t lookups_ = 0;
};

}  // namespace zora

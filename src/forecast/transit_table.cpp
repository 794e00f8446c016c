/*
 * Shares costly forecast inputs between concurrent runs of one day: transit snapshots per horizon
 * and place, moment charts per horizon and points, and picture backgrounds per horizon. Get
 * publishes a future under the lock and computes outside it, so runs with the same key wait for
 * one computation while other keys proceed. MomentsOf and Background instead let simultaneous
 * first runs compute twice and keep one result. One mutex guards the maps, the day and the
 * counters, and each access goes through StartDay first, which empties the maps when the day
 * changes.
 */
#include "forecast/transit_table.h"

#include <cstring>

namespace zora {
namespace {

// Everything the transit charts of a run depend on besides the computation settings (fixed for
// the process): the horizon, and the natal chart's zone, place and requested points.
std::string KeyOf(const TChartRecord& natal, const TForecastHorizon& h) {
  // The parts are appended as raw bytes without separators, which stays unambiguous because each
  // has a fixed size. Values match only when their bytes do, so two horizons that differ in the
  // last bit are separate entries.
  std::string key;
  auto put = [&key](const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); };
  put(&h.Start, sizeof h.Start);
  put(&h.End, sizeof h.End);
  put(&natal.Birth.Zone, sizeof natal.Birth.Zone);
  put(&natal.Birth.Latitude, sizeof natal.Birth.Latitude);
  put(&natal.Birth.Longitude, sizeof natal.Birth.Longitude);
  put(natal.PointOn, sizeof natal.PointOn);
  return key;
}

bool SameDay(const TDate& a, const TDate& b) { return a == b; }

}  // namespace

std::shared_ptr<const TTransitSnapshots> TTransitTable::Get(TChartSlots& slots,
                                                            const TForecastHorizon& horizon,
                                                            const TDate& today,
                                                            const std::vector<TChartRecord>* moments) {
  const std::string key = KeyOf(slots.Natal(), horizon);
  std::promise<Value> promise;
  std::shared_future<Value> future;
  bool mine = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    ++lookups_;
    StartDay(today);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      // Only entries whose future is ready are dropped; dropping one still being computed would
      // make the next run with that key start the same work again. The map can therefore exceed
      // max_entries_ while many are in progress. Runs already holding a dropped value keep it
      // through their shared_ptr.
      if (entries_.size() >= max_entries_) {
        for (auto e = entries_.begin(); e != entries_.end();)
          e = e->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? entries_.erase(e)
                                                                                       : ++e;
      }
      // The future goes into the map before the lock is released, so a second run with this key
      // finds it and waits instead of computing.
      future = promise.get_future().share();
      entries_.emplace(key, future);
      mine = true;
    } else {
      future = it->second;
    }
  }

  if (mine) {
    try {
      auto value = std::make_shared<TTransitSnapshots>();
      const auto own = moments ? nullptr : MomentsOf(slots.Natal(), horizon, today);
      value->Snapshots = TransitSnapshots(slots, horizon, moments ? moments : own.get());
      // Kept because runs that find the entry never compute in their own slots; they copy this
      // chart into their transit slot below.
      value->LastChart = slots.Transit();
      promise.set_value(std::move(value));
      std::lock_guard<std::mutex> g(lock_);
      ++computed_;
    } catch (...) {
      // Runs already waiting receive this exception from their future. The entry is then removed,
      // since a stored failure would be rethrown to later callers too. If the day has changed,
      // StartDay already emptied the map and an entry under this key belongs to another run.
      promise.set_exception(std::current_exception());
      std::lock_guard<std::mutex> g(lock_);
      auto it = entries_.find(key);
      if (it != entries_.end() && SameDay(day_, today)) entries_.erase(it);  // the next run tries again
    }
    return future.get();
  }
  Value value = future.get();  // waits while the first run computes; rethrows its failure
  slots.Transit() = value->LastChart;
  return value;
}

void TTransitTable::StartDay(const TDate& today) {
  // day_ starts as a default TDate, so a table always called with that value, as in
  // ScreenCatalogue, is never emptied here.
  if (SameDay(day_, today)) return;
  entries_.clear();  // a new day: yesterday's horizons are never asked for again
  backgrounds_.clear();
  moments_.clear();
  day_ = today;
}

std::shared_ptr<const std::vector<TChartRecord>> TTransitTable::MomentsOf(const TChartRecord& natal,
                                                                          const TForecastHorizon& horizon,
                                                                          const TDate& today) {
  // The place is left out of this key, unlike KeyOf, so natal charts of different places share one
  // set of moments.
  std::string key;
  key.append(reinterpret_cast<const char*>(&horizon.Start), sizeof horizon.Start);
  key.append(reinterpret_cast<const char*>(&horizon.End), sizeof horizon.End);
  key.append(reinterpret_cast<const char*>(natal.PointOn), sizeof natal.PointOn);
  {
    std::lock_guard<std::mutex> g(lock_);
    StartDay(today);
    const auto it = moments_.find(key);
    if (it != moments_.end()) return it->second;
  }
  // Computed outside the lock; two first runs at once may both compute them, the first kept.
  auto computed = std::make_shared<const std::vector<TChartRecord>>(TransitMoments(horizon, natal.PointOn));
  std::lock_guard<std::mutex> g(lock_);
  // Another run may have moved the table to a new day during the computation; the result still
  // serves this caller but must not enter the new day's map.
  if (!SameDay(day_, today)) return computed;
  return moments_.emplace(std::move(key), std::move(computed)).first->second;
}

std::shared_ptr<const TForecastBackground> TTransitTable::Background(const TForecastHorizon& horizon,
                                                                     const TDate& today) {
  const std::pair<double, double> key{horizon.Start, horizon.End};
  {
    std::lock_guard<std::mutex> g(lock_);
    StartDay(today);
    const auto it = backgrounds_.find(key);
    if (it != backgrounds_.end()) return it->second;
  }
  // Drawn outside the lock; two first runs at once may both draw it, the first kept.
  auto drawn =
      std::make_shared<const TForecastBackground>(DrawForecastBackground(horizon.Start, horizon.End));
  std::lock_guard<std::mutex> g(lock_);
  if (!SameDay(day_, today)) return drawn;
  return backgrounds_.emplace(key, std::move(drawn)).first->second;
}

std::size_t TTransitTable::Size() const {
  std::lock_guard<std::mutex> g(lock_);
  // Counts entries still being computed as well as finished ones.
  return entries_.size();
}

std::size_t TTransitTable::Computed() const {
  std::lock_guard<std::mutex> g(lock_);
  return computed_;
}

std::size_t TTransitTable::Lookups() const {
  std::lock_guard<std::mutex> g(lock_);
  return lookups_;
}

}  // namespace zora

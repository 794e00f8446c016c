#include "forecast/screening.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include "astro/chart_slots.h"
#include "forecast/model_file_load.h"
#include "forecast/transit_table.h"

namespace zora {

std::vector<TScreenedInstrument> ScreenCatalogue(
    const std::vector<CatalogueBuffer>& records, const std::vector<std::string>& model_files,
    const TForecastHorizon& horizon, unsigned threads,
    const std::function<void(std::size_t, const TScreenedInstrument&)>& each) {
  std::vector<TScreenedInstrument> out(records.size());
  if (records.empty()) return out;

  std::vector<std::unique_ptr<TEvList>> models;
  for (const std::string& file : model_files) {
    models.push_back(std::make_unique<TEvList>());
    LoadForecastModel(*models.back(), file);
  }

  // Every natal chart has the same points (ComputeNatalChart's primary set), so one set of moment
  // bodies serves all; a natal chart with other points computes its transit charts whole.
  TChartRecord points;
  SetPointsFromSets(points, NatalPrimarySet(), Set256{});
  const std::vector<TChartRecord> moments = TransitMoments(horizon, points.PointOn);

  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, records.size()));

  // The natal charts are computed on this thread, one after another in the catalogue's order, and
  // the workers take each as soon as it is there. The external library keeps a state per thread
  // whose history can move its last digits; with all its calls made in one order on one thread
  // (the moments above, then the natal charts), the values are those of a run on one thread,
  // whatever the number of workers: the transit charts of the workers call it no more.
  std::vector<std::unique_ptr<TChartRecord>> natal(records.size());
  // Instruments of one place (and zone) have the same transit snapshots: computed once, by the
  // first worker that needs them. The table's day is only a key here.
  TTransitTable places;
  const TDate day{};
  std::atomic<std::size_t> ready{0};
  std::atomic<std::size_t> next{0};
  auto one = [&](std::size_t i, TChartSlots& slots) {
    TScreenedInstrument& result = out[i];
    if (result.Error.empty()) {
      try {
        slots.Natal() = *natal[i];
        const std::shared_ptr<const TTransitSnapshots> transits = places.Get(slots, horizon, day, &moments);
        for (const auto& model : models)
          result.Curves.push_back(ForecastValuesOf(*model, slots.Natal(), horizon, transits->Snapshots));
      } catch (const std::exception& e) {
        result.Curves.clear();
        result.Error = e.what();
      }
    }
    natal[i].reset();  // done with: its memory goes
    if (each) each(i, result);
  };
  auto work = [&] {
    TChartSlots slots;
    for (std::size_t i; (i = next.fetch_add(1)) < records.size();) {
      while (ready.load(std::memory_order_acquire) <= i) std::this_thread::yield();
      one(i, slots);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  // At most this many natal charts wait for the workers at once (their memory); with no workers
  // this thread takes each instrument as soon as its chart is there.
  constexpr std::size_t kLead = 1024;
  TChartSlots own, slots;
  for (std::size_t i = 0; i < records.size(); ++i) {
    while (!pool.empty() && i >= next.load() + kLead)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    try {
      ComputeNatalChart(own, records[i]);
      natal[i] = std::make_unique<TChartRecord>(own.Natal());
    } catch (const std::exception& e) {
      out[i].Error = e.what();
    }
    ready.store(i + 1, std::memory_order_release);
    if (pool.empty()) one(next.fetch_add(1), slots);
  }
  work();  // this thread joins the workers once every natal chart is there
  for (std::thread& t : pool) t.join();
  return out;
}

}  // namespace zora

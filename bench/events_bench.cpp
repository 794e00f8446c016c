// Cost of the event engine: one kind-2 call, and the 650 kind-2 calls of an
// aspect model (aspect types 1..5, transit bodies 0..9 against natal bodies
// 0..9, Ascendant, Midheaven and north node) at one moment.

#include <benchmark/benchmark.h>

#include <cmath>

#include "events/evaluate_event.h"
#include "events/snapshot_fill.h"

namespace zora {
namespace {

constexpr int kNatalPoints[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30};

struct Setup {
  TPositionSnapshot snap;
  TChartRecord natal;
  TChartRecord transit;

  Setup() {
    // Spread positions so that some pairs are in aspect and most are not.
    for (int i = 0; i < 40; ++i) {
      natal.Lon[i] = std::fmod(17.0 + 47.3 * i, 360.0);
      transit.Lon[i] = std::fmod(5.0 + 61.7 * i, 360.0);
    }
    for (int p : kNatalPoints) natal.PointOn[p] = 1;
    for (int i = 0; i < 15; ++i) {
      transit.Lat[i] = 0.5;
      transit.HelioLon[i] = transit.Lon[i];
    }
    FillSnapshot(snap, transit, 1.26);
  }
  // The engine's call record: the snapshot and the natal chart for all four moments.
  EventCall EngineCall() const {
    return EventCall{.snaps = {&snap, &snap, &snap, &snap},
                     .charts = {&natal, &natal, &natal, &natal},
                     .step_days = 0.3,
                     .sample_time = 1.26,
                     .chart_time = 0.5};
  }
};

TEventParams Kind2(int type, int a, int b) {
  TEventParams p;
  p.Kind = 2;
  p.Aspect.FromTransitA = 1;
  p.Aspect.BodyA = static_cast<std::uint8_t>(a);
  p.Aspect.AspectType = static_cast<std::uint8_t>(type);
  p.Aspect.FromTransitB = 0;
  p.Aspect.BodyB = static_cast<std::uint8_t>(b);
  p.Aspect.Orb = 5;
  p.Aspect.Harmonic = 1;
  return p;
}

void BM_EvaluateEventKind2(benchmark::State& state) {
  const Setup s;
  const EventCall call = s.EngineCall();
  TEventParams p = Kind2(3, 0, 5), out;
  long double strength, measure;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EvaluateEvent(p, call, out, strength, measure));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_EvaluateEventKind2);

void BM_AspectModelOneMoment(benchmark::State& state) {
  const Setup s;
  const EventCall call = s.EngineCall();
  TEventParams out;
  long double strength, measure;
  // One record whose walked fields change per combination, as the model's
  // walk does.
  TEventParams p = Kind2(1, 0, 0);
  for (auto _ : state) {
    double total = 0;
    for (int type = 1; type <= 5; ++type) {
      p.Aspect.AspectType = static_cast<std::uint8_t>(type);
      for (int a = 0; a < 10; ++a) {
        p.Aspect.BodyA = static_cast<std::uint8_t>(a);
        for (int b : kNatalPoints) {
          p.Aspect.BodyB = static_cast<std::uint8_t>(b);
          if (EvaluateEvent(p, call, out, strength, measure)) total += static_cast<double>(strength);
        }
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 650);
}
BENCHMARK(BM_AspectModelOneMoment);

}  // namespace
}  // namespace zora

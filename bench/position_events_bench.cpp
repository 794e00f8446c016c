// Cost of the position events: one object of each position kind evaluated at one moment, with
// distinct previous, current and next snapshots (transit bodies moving at typical speeds) and a
// natal chart with house cusps. The argument is the kind; kind 23 runs twice, with a fixed
// centre (23) and with the scan of the circle (1023).

#include <benchmark/benchmark.h>

#include <cmath>

#include "events/evaluate_event.h"
#include "events/snapshot_fill.h"

namespace zora {
namespace {

constexpr double kSpeed[10] = {1.0, 13.2, 1.4, 1.2, 0.6, 0.2, 0.1, 0.05, 0.03, 0.02};
constexpr double kTime = 1.26, kStepDays = 0.42, kDay = 2.737850787e-05;

struct Setup {
  TPositionSnapshot snaps[3];
  TChartRecord natal;

  Setup() {
    for (int m = 0; m < 3; ++m) {
      TChartRecord transit;
      for (int i = 0; i < 40; ++i) {
        const double speed = i < 10 ? kSpeed[i] : 0.0;
        transit.Lon[i] = std::fmod(5.0 + 61.7 * i + speed * kStepDays * (m - 1) + 720, 360.0);
      }
      for (int h = 0; h < 12; ++h) transit.Lon[18 + h] = std::fmod(200.0 + 31.0 * h, 360.0);
      for (int i = 0; i < 15; ++i) {
        transit.Lat[i] = 0.5;
        transit.HelioLon[i] = transit.Lon[i];
      }
      FillSnapshot(snaps[m], transit, kTime + (m - 1) * kStepDays * kDay);
    }
    for (int i = 0; i < 40; ++i) {
      natal.Lon[i] = std::fmod(17.0 + 47.3 * i, 360.0);
      natal.PointOn[i] = 1;
    }
    for (int h = 0; h < 12; ++h) natal.Lon[18 + h] = std::fmod(100.0 + 29.0 * h, 360.0);
  }
  // The engine's call record: the previous, current and next snapshot (the next one also as the
  // after-next) and the natal chart for all four moments, with crossing times asked for.
  EventCall EngineCall() const {
    return EventCall{.snaps = {&snaps[0], &snaps[1], &snaps[2], &snaps[2]},
                     .charts = {&natal, &natal, &natal, &natal},
                     .step_days = kStepDays,
                     .sample_time = kTime,
                     .chart_time = 0.5,
                     .want_time = true};
  }
};

// A typical record of each kind (the bodies from the snapshots, houses of the natal chart).
TEventParams Record(int kind) {
  TEventParams p;
  p.Kind = static_cast<std::uint8_t>(kind == 1023 ? 23 : kind);
  switch (kind) {
    case 0: p.SignHouse = {1, 1, Set256{1, 4, 7, 10}, Set256{2, 5, 8, 11}, 0, 0, 0}; break;
    case 4: p.DegreeRange = {1, 1, 3, 0, 10, 20}; break;
    case 10: p.FigureTemplate = {1, 0, 1, Set256{1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 8.0, 0}; break;
    case 17:
    case 19: p.BodyPair = {1, 0, 4}; break;
    case 18: p.CuspSign = {0, Set256{}, 1, 4, 0}; break;
    case 20: p.HouseReception = {0, 1, 7}; break;
    case 21:
      p.Dispositor.FromTransit = 1;
      p.Dispositor.House = 10;
      p.Dispositor.SubMode = 3;
      p.Dispositor.House2 = 4;
      p.Dispositor.AspectSet = Set256{1, 2, 3, 4, 5};
      p.Dispositor.Orb = 5;
      break;
    case 23:
    case 1023:
      p.Cluster = {1, 1, Set256{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 10.0, kind == 23 ? 120.0 : 1e10, 0};
      p.Cluster.MinCount = 4;  // not found: the scan runs to the end
      break;
    case 24: p.Dignity = {1, 0, 0, 4}; break;
    case 25:
      p.MoonNextAspect.FromTransit = 1;
      p.MoonNextAspect.BodySet = Set256{0, 2, 3, 4, 5, 6, 7, 8, 9};
      p.MoonNextAspect.AspectSet = Set256{1, 2, 3, 4, 5};
      break;
    case 27:
      p.TwelfthDistance.FromTransitA = 1;
      p.TwelfthDistance.BodyA = 1;
      p.TwelfthDistance.FromTransitB = 0;
      p.TwelfthDistance.BodyB = 0;
      p.TwelfthDistance.CountMode = 1;
      p.TwelfthDistance.Count = 3;
      break;
  }
  return p;
}

void BM_PositionKind(benchmark::State& state) {
  const Setup s;
  const EventCall call = s.EngineCall();
  const TEventParams p = Record(static_cast<int>(state.range(0)));
  TEventParams out;
  long double strength, measure;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EvaluateEvent(p, call, out, strength, measure));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PositionKind)
    ->Arg(0)
    ->Arg(4)
    ->Arg(10)
    ->Arg(17)
    ->Arg(18)
    ->Arg(19)
    ->Arg(20)
    ->Arg(21)
    ->Arg(23)
    ->Arg(1023)
    ->Arg(24)
    ->Arg(25)
    ->Arg(27);

}  // namespace
}  // namespace zora

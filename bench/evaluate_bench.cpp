// Cost of the model value at one moment, in the forecast run's setting: a model of five kind-2
// objects (aspect types 1..5), each between transit bodies 0..9 and natal bodies 0..9,
// Ascendant, Midheaven and north node (5 x 10 x 13 combinations). Also the cost of one engine
// call and of the walk with another engine (one that does nothing).

#include <benchmark/benchmark.h>

#include <cmath>

#include "events/evaluate_event.h"
#include "events/snapshot_fill.h"
#include "model/model_container.h"
#include "model/object_evaluation.h"

namespace zora {
namespace {

constexpr int kNatalPoints[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30};
constexpr double kSampleTime = 0.26;

template <typename T>
void Put(TModelObjectDef& d, const char* key, T v) {
  const KindLayout layout = LayoutOfKind(d.Kind);
  StoreParam(d, layout.Offset(static_cast<std::size_t>(layout.Find(key))), v);
}

struct Setup {
  TPositionSnapshot snap;
  TChartRecord natal;
  TEvList model;

  Setup() {
    TChartRecord transit;
    for (int i = 0; i < 40; ++i) {
      natal.Lon[i] = std::fmod(17.0 + 47.3 * i, 360.0);
      transit.Lon[i] = std::fmod(5.0 + 61.7 * i, 360.0);
      transit.PointOn[i] = 1;
    }
    for (int p : kNatalPoints) natal.PointOn[p] = 1;
    natal.ChartTime = -0.3;
    for (int i = 0; i < 15; ++i) {
      transit.Lat[i] = 0.5;
      transit.HelioLon[i] = transit.Lon[i];
    }
    FillSnapshot(snap, transit, kSampleTime);

    Set256 natal_set;
    for (int p : kNatalPoints) natal_set.insert(p);
    for (int type = 1; type <= 5; ++type) {
      TModelObjectDef d;
      d.Kind = 2;
      Put<std::uint8_t>(d, "A0", 1);
      Put(d, "A1", Set256::range(0, 9).bytes());
      Put(d, "A2", Set256{type}.bytes());
      Put<std::uint8_t>(d, "A3", 0);
      Put(d, "A4", natal_set.bytes());
      Put(d, "A6", 5.0);
      Put<std::int32_t>(d, "A9", 1);
      model.AddObject(d, "aspect", 1.0, 1e10, 1e10, 2.7);
    }
  }
};

constexpr double kStepDays = 365.25 / 50;

// The model's call record: the snapshot for all four moments, the natal chart fixed.
ModelCall CallOf(const Setup& s) {
  return ModelCall{.snaps = {&s.snap, &s.snap, &s.snap, &s.snap},
                   .chart_cur = &s.natal,
                   .chart_next = &s.natal,
                   .step_days = kStepDays,
                   .sample_century_time_ut = kSampleTime};
}

void BM_ModelValueKind2(benchmark::State& state) {
  Setup s;
  const ModelCall call = CallOf(s);
  double v = 0;
  for (auto _ : state) {
    v = s.model.Evaluate(call, 1);
    benchmark::DoNotOptimize(v);
  }
  state.counters["value"] = v;
}
BENCHMARK(BM_ModelValueKind2);

// A model of many small objects: 250 kind-2 objects, each of one transit body, one natal point
// and one aspect type (the same 5 x 10 x 5 combinations of transit body, type and natal body as
// one aspect type's worth of the model above, one object each). Shows the cost per object.
void BM_ModelValueManyObjects(benchmark::State& state) {
  Setup s;
  TEvList model;
  for (int type = 1; type <= 5; ++type)
    for (int a = 0; a < 10; ++a)
      for (int b = 0; b < 5; ++b) {
        TModelObjectDef d;
        d.Kind = 2;
        Put<std::uint8_t>(d, "A0", 1);
        Put(d, "A1", Set256{a}.bytes());
        Put(d, "A2", Set256{type}.bytes());
        Put<std::uint8_t>(d, "A3", 0);
        Put(d, "A4", Set256{kNatalPoints[b]}.bytes());
        Put(d, "A6", 5.0);
        Put<std::int32_t>(d, "A9", 1);
        model.AddObject(d, "aspect", 1.0, 1e10, 1e10, 2.7);
      }
  const ModelCall call = CallOf(s);
  double v = 0;
  for (auto _ : state) {
    v = model.Evaluate(call, 1);
    benchmark::DoNotOptimize(v);
  }
  state.counters["value"] = v;
  state.SetItemsProcessed(state.iterations() * model.Count());
}
BENCHMARK(BM_ModelValueManyObjects);

// A midpoint model: one kind-3 object, every midpoint of transit bodies 0..9 against the natal
// points above, types 1..5 (45 x 13 x 5 combinations).
void BM_ModelValueMidpoints(benchmark::State& state) {
  Setup s;
  TEvList model;
  TModelObjectDef d;
  d.Kind = 3;
  Put<std::uint8_t>(d, "M0", 1);
  Put(d, "M1", Set256::range(0, 9).bytes());
  Put(d, "M2", Set256::range(0, 9).bytes());
  Put(d, "M3", Set256::range(1, 5).bytes());
  Put<std::uint8_t>(d, "M4", 0);
  Set256 natal_set;
  for (int p : kNatalPoints) natal_set.insert(p);
  Put(d, "M5", natal_set.bytes());
  Put(d, "M6", 1.5);
  Put<std::uint8_t>(d, "M8", 1);
  model.AddObject(d, "midpoints", 1.0, 1e10, 1e10, 2.7);
  const ModelCall call = CallOf(s);
  double v = 0;
  for (auto _ : state) {
    v = model.Evaluate(call, 1);
    benchmark::DoNotOptimize(v);
  }
  state.counters["value"] = v;
}
BENCHMARK(BM_ModelValueMidpoints);

bool NoEvent(const TEventParams&, const EventCall&, EventResult&) { return false; }

// The walk and the checks with another engine (one that finds nothing): every combination is
// passed to the engine, as for a test engine. With the engine itself the walk makes the engine's
// first test itself, so this is no part of the figure above.
void BM_ModelWalkOnly(benchmark::State& state) {
  Setup s;
  const ModelCall call = CallOf(s);
  for (auto _ : state) {
    double v = EvaluateModelWith(&NoEvent, s.model, call, 1, nullptr, true);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ModelWalkOnly);

void BM_EngineCallKind2(benchmark::State& state) {
  Setup s;
  TEventParams p, out;
  p.Kind = 2;
  p.Aspect.FromTransitA = 1;
  p.Aspect.BodyA = 0;
  p.Aspect.AspectType = 3;
  p.Aspect.BodyB = 5;
  p.Aspect.Orb = 5;
  p.Aspect.Harmonic = 1;
  const EventCall call{.snaps = {&s.snap, &s.snap, &s.snap, &s.snap},
                       .charts = {&s.natal, &s.natal, &s.natal, &s.natal},
                       .step_days = kStepDays,
                       .sample_time = kSampleTime,
                       .chart_time = s.natal.ChartTime};
  long double strength, measure;
  for (auto _ : state) {
    bool hit = EvaluateEvent(p, call, out, strength, measure);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_EngineCallKind2);

}  // namespace
}  // namespace zora

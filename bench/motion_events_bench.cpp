// Cost of one model object of each motion and phase kind at one moment, in the forecast run's
// setting: four transit snapshots of consecutive samples (0.3 days apart) and a natal chart, the
// object loaded from model text and evaluated by the model container (walk, pre-checks, engine).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "astro/chart_compute.h"
#include "astro/time_scales.h"
#include "events/snapshot_fill.h"
#include "model/model_container.h"

namespace zora {
namespace {

constexpr double kSampleTime = 1.2696;  // late 2026
constexpr double kStepDays = 0.3;

struct Moments {
  TPositionSnapshot snaps[4];
  TChartRecord natal;

  Moments() {
    natal.Birth.Year = 1990;
    natal.Birth.Month = 5;
    natal.Birth.Day = 17;
    natal.Birth.Latitude = 40.4251;
    natal.Birth.Longitude = -73.5959;
    for (int p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 30}) natal.PointOn[p] = 1;
    ComputeChart(natal, 0, 1e10);
    for (int i = 0; i < 4; ++i) {
      TChartRecord transit = natal;
      const double t = kSampleTime + (i - 1) * kStepDays * kOneDay;
      transit.ChartTime = t;
      ComputeChart(transit, 1, t);
      FillSnapshot(snaps[i], transit, t);
    }
  }
  // The model's call record: the four snapshots, the natal chart fixed.
  ModelCall Call() const {
    return ModelCall{.snaps = {&snaps[0], &snaps[1], &snaps[2], &snaps[3]},
                     .chart_cur = &natal,
                     .chart_next = &natal,
                     .step_days = kStepDays,
                     .sample_century_time_ut = kSampleTime};
  }
};

const Moments& Shared() {
  static const Moments m;
  return m;
}

// One object of the kind, as model text (walked sets of one member).
const char* ObjectKeys(int kind) {
  switch (kind) {
    case 1: return "V0=1\nV1=2\nV2=\nV3=\nV4=1\nV5=0\n";
    case 5: return "V1=1\nV2=2\nV3=0\nV4=0,5\nV5=2\nV6=2\n";
    case 6: return "D1=1\nD2=0\nD3=1\nD4=0\nD5=11\nD6=14\nD7=2\n";
    case 7: return "F0=1\nF1=1\nF2=3\nF3=1,2,3\n";
    case 8: return "AN1=1\nAN2=0\nAN3=1\nAN4=1\nAN5=90\nAN6=10\nAN61=-1\nAN7=0\n";
    case 9: return "O1=1\nO2=4\nO3=0\nO4=5\n";
    case 30: return "NEV1=2\nNEV2=1\nNEV3=0\nNEV4=0\nNEV5=0\nNEV6=0\nNEV7=0\nNEV8=0\nNEV9=0\n";
    case 31: return "NUMANGL1=1\nNUMANGL2=0\nNUMANGL3=1\nNUMANGL4=0\nNUMANGL6=5\nNUMANGL8=10\n";
    case 32: return "PL_HOURS1=1\nPL_HOURS2=0\nPL_HOURS3=1\n";
    case 42: return "U_R_1=1\nU_R_2=0\nU_R_3=0\nU_R_4=1\nU_R_5=1\nU_R_6=0\nU_R_7=1\n";
    case 50: return "PAR_1=1\nPAR_2=0\n";
    default: return "";
  }
}

void BM_MotionObject(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const Moments& m = Shared();
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() /
                        ("zora_motion_bench_" + std::to_string(::getpid()) + ".HYP");
  {
    std::ofstream out(file);
    out << "[OPTIONS]\nNObjMod=0\n[Object]\n_H=object\n_T=" << kind << "\n_CM=0\nWEIGHT=1\n"
        << ObjectKeys(kind);
  }
  TEvList model;
  model.LoadModel(file.string(), {}, 0);
  fs::remove(file);
  const ModelCall call = m.Call();
  double v = 0;
  for (auto _ : state) {
    v = model.Evaluate(call, 1);
    benchmark::DoNotOptimize(v);
  }
  state.counters["value"] = v;
  state.counters["objects"] = static_cast<double>(model.Count());
}
BENCHMARK(BM_MotionObject)
    ->ArgName("kind")
    ->Arg(1)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Arg(9)
    ->Arg(30)
    ->Arg(31)
    ->Arg(32)
    ->Arg(42)
    ->Arg(50)
    ->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace zora

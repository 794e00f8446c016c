// The forecast picture: drawing (axis and a 50-value curve) and GIF encoding, together and apart;
// encoding with cold caches; and interpolation on a long evenly spaced series.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "astro/time_scales.h"
#include "plot/forecast_picture.h"
#include "plot/gif_writer.h"
#include "plot/number_lists.h"

namespace {

using namespace zora;

const double kStart = CalendarToTime(2026, 12, 12, 12);
const double kEnd = kStart + 23 * kOneDay;

TZoraDoubleList Values() {
  TZoraDoubleList values;
  for (int i = 0; i < 50; ++i) values.Add(10 * std::cos(i / 49.0 * 3.14159) + 3 * std::sin(i / 5.0));
  return values;
}

void BM_DrawAndEncodeForecastPicture(benchmark::State& state) {
  const TZoraDoubleList values = Values();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const TBitmap picture = DrawForecastPicture(values, kStart, kEnd);
    const auto gif = EncodeGif(picture);
    bytes = gif ? gif->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["gif_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DrawAndEncodeForecastPicture)->Unit(benchmark::kMicrosecond);

void BM_DrawForecastPicture(benchmark::State& state) {
  const TZoraDoubleList values = Values();
  for (auto _ : state) {
    TBitmap picture = DrawForecastPicture(values, kStart, kEnd);
    benchmark::DoNotOptimize(picture.Pixels().data());
  }
}
BENCHMARK(BM_DrawForecastPicture)->Unit(benchmark::kMicrosecond);

void BM_EncodeForecastPicture(benchmark::State& state) {
  const TBitmap picture = DrawForecastPicture(Values(), kStart, kEnd);
  for (auto _ : state) {
    auto gif = EncodeGif(picture);
    benchmark::DoNotOptimize(gif);
  }
}
BENCHMARK(BM_EncodeForecastPicture)->Unit(benchmark::kMicrosecond);

// The same with the caches cold, as in the server, which draws, writes files and serves requests
// between encodes: before each encode (untimed) 4 MiB are written, more than L1 and L2 hold, so the
// picture and the encoder's tables come from the shared cache or memory.
void BM_EncodeForecastPictureCold(benchmark::State& state) {
  const TBitmap picture = DrawForecastPicture(Values(), kStart, kEnd);
  std::vector<std::uint8_t> evict(std::size_t{4} << 20);
  std::uint8_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (std::size_t k = 0; k < evict.size(); k += 64) evict[k] = round;
    benchmark::ClobberMemory();
    state.ResumeTiming();
    auto gif = EncodeGif(picture);
    benchmark::DoNotOptimize(gif);
  }
}
BENCHMARK(BM_EncodeForecastPictureCold)->Unit(benchmark::kMicrosecond);

// 64 different forecast pictures (curves of their own, as the server's instruments and models
// give), encoded in turn: encoding one picture over and over lets the branch predictors learn
// its every turn, which no server sees.
void BM_EncodeForecastPicturesInTurn(benchmark::State& state) {
  std::vector<TBitmap> pictures;
  for (int k = 0; k < 64; ++k) {
    TZoraDoubleList values;
    for (int i = 0; i < 50; ++i)
      values.Add(10 * std::cos(i / 49.0 * 3.14159 * (1 + k % 5)) + (3 + k % 7) * std::sin(i / (2.0 + k % 9)) +
                 std::sin(i * 1.7 + k));
    pictures.push_back(DrawForecastPicture(values, kStart, kEnd));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    auto gif = EncodeGif(pictures[next]);
    benchmark::DoNotOptimize(gif);
    next = (next + 1) % pictures.size();
  }
}
BENCHMARK(BM_EncodeForecastPicturesInTurn)->Unit(benchmark::kMicrosecond);

void BM_ValueAtLongSeries(benchmark::State& state) {
  TZoraDoubleAndDoubleList series;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) series.Add(0, std::sin(i * 0.01), 100.0 + i);
  double x = 100.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(series.ValueAt(x));
    x += 7.25;
    if (x > 99.0 + n) x = 100.5;
  }
}
BENCHMARK(BM_ValueAtLongSeries)->Arg(5000)->Arg(50000);

}  // namespace

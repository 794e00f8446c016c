// What the figures cost a request: a counter bump and a histogram observation (atomics only),
// a request through the observing wrapper, and one scrape of a registry the size of the
// server's.
#include <benchmark/benchmark.h>

#include "base/metrics.h"
#include "web/request_observer.h"

namespace zora {
namespace {

void BM_CounterAdd(benchmark::State& state) {
  static TMetricRegistry metrics;
  TCounter& c = metrics.Counter("zora_bench_total", "bench");
  for (auto _ : state) c.Add();
  benchmark::DoNotOptimize(c.Value());
}
BENCHMARK(BM_CounterAdd)->Threads(1)->Threads(8);

void BM_HistogramObserve(benchmark::State& state) {
  static TMetricRegistry metrics;
  THistogram& h = metrics.Histogram("zora_bench_seconds", "bench", DurationBuckets());
  double v = 0.0001;
  for (auto _ : state) {
    h.Observe(v);
    v = v < 10 ? v * 1.5 : 0.0001;
  }
}
BENCHMARK(BM_HistogramObserve)->Threads(1)->Threads(8);

// The wrapper around every route: an id, the time, the request counter, the header.
void BM_ObservedRequest(benchmark::State& state) {
  TMetricRegistry metrics;
  THttpHandler handler = Observed(
      "session_get",
      [](const THttpRequest&, const THttpReply& reply) { reply(PlainTextResponse(200, "ok")); }, metrics,
      {"/EXEC/", true});
  THttpRequest req;
  req.Method = "GET";
  req.Path = "/EXEC/0123456789abcdef0123456789abcdef";
  int answered = 0;
  for (auto _ : state) handler(req, [&answered](const THttpResponse&) { ++answered; });
  benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_ObservedRequest);

// A scrape: 20 routes with 3 statuses each, their histograms, and a few gauges.
void BM_Scrape(benchmark::State& state) {
  TMetricRegistry metrics;
  for (int r = 0; r < 20; ++r) {
    const std::string route = "route_" + std::to_string(r);
    for (const char* status : {"200", "303", "404"})
      metrics.Counter("zora_http_requests_total", "requests", {{"route", route}, {"status", status}}).Add(r);
    metrics.Histogram("zora_http_request_duration_seconds", "times", DurationBuckets(), {{"route", route}})
        .Observe(0.002);
  }
  for (int g = 0; g < 10; ++g)
    metrics.Sampled("zora_gauge_" + std::to_string(g), "gauge", TMetricRegistry::TKind::Gauge, {},
                    [] { return 1.0; });
  std::size_t bytes = 0;
  for (auto _ : state) bytes += metrics.Text().size();
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_Scrape);

}  // namespace
}  // namespace zora

/*
 * Exercises the metric registry from registration to text output. A caller asks the registry for a
 * counter, gauge or histogram by name and labels, keeps the returned reference and bumps it, while
 * a sampled series holds a function whose result appears in the text. The tests compare the whole
 * output, check that name and labels identify one series, and bump shared metrics from several
 * threads.
 */
#include "base/metrics.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace zora {
namespace {

TEST(MetricRegistryTest, WritesFamiliesInTheTextFormat) {
  TMetricRegistry m;
  m.Counter("zora_requests_total", "Requests answered.", {{"route", "page"}, {"status", "200"}}).Add(3);
  m.Counter("zora_requests_total", "Requests answered.", {{"route", "api"}, {"status", "404"}}).Add();
  m.Gauge("zora_temp_bytes", "Bytes in Temp.").Set(1.5);
  m.Sampled("zora_sessions", "Sessions.", TMetricRegistry::TKind::Gauge, {{"kind", "a\"b\\c"}},
            [] { return 7.0; });
  // The bounds 0.1 and 1 give two buckets, and the text adds +Inf for the rest. Bucket lines are
  // cumulative: 0.05 and 0.1 fall in the first, nothing more up to 1, and 5 only in +Inf, so the
  // counts read 2, 2, 3 and the sum 5.15.
  THistogram& h = m.Histogram("zora_calc_seconds", "Calculate.", {0.1, 1}, {{"event", "calculate"}});
  h.Observe(0.05);
  h.Observe(0.1);  // on a bound: counted in that bucket
  h.Observe(5);
  // Families come out sorted by name and series by labels, not in the order registered above: api
  // precedes page although it was added later.
  EXPECT_EQ(m.Text(),
            "# HELP zora_calc_seconds Calculate.\n"
            "# TYPE zora_calc_seconds histogram\n"
            "zora_calc_seconds_bucket{event=\"calculate\",le=\"0.1\"} 2\n"
            "zora_calc_seconds_bucket{event=\"calculate\",le=\"1\"} 2\n"
            "zora_calc_seconds_bucket{event=\"calculate\",le=\"+Inf\"} 3\n"
            "zora_calc_seconds_sum{event=\"calculate\"} 5.15\n"
            "zora_calc_seconds_count{event=\"calculate\"} 3\n"
            "# HELP zora_requests_total Requests answered.\n"
            "# TYPE zora_requests_total counter\n"
            "zora_requests_total{route=\"api\",status=\"404\"} 1\n"
            "zora_requests_total{route=\"page\",status=\"200\"} 3\n"
            "# HELP zora_sessions Sessions.\n"
            "# TYPE zora_sessions gauge\n"
            "zora_sessions{kind=\"a\\\"b\\\\c\"} 7\n"
            "# HELP zora_temp_bytes Bytes in Temp.\n"
            "# TYPE zora_temp_bytes gauge\n"
            "zora_temp_bytes 1.5\n");
}

TEST(MetricRegistryTest, OneSeriesPerLabelsAndOneKindPerName) {
  TMetricRegistry m;
  TCounter& a = m.Counter("c_total", "c", {{"x", "1"}});
  // Comparing addresses shows that asking again returns the same object, so separate callers add
  // to one count.
  EXPECT_EQ(&a, &m.Counter("c_total", "c", {{"x", "1"}}));
  EXPECT_NE(&a, &m.Counter("c_total", "c", {{"x", "2"}}));
  EXPECT_THROW(m.Gauge("c_total", "c"), std::logic_error);
  // A sampled series given again reads the new function.
  m.Sampled("s", "s", TMetricRegistry::TKind::Counter, {}, [] { return 1.0; });
  m.Sampled("s", "s", TMetricRegistry::TKind::Counter, {}, [] { return 2.0; });
  // The leading newline anchors the match to the start of a line, so the HELP and TYPE lines
  // cannot satisfy it.
  EXPECT_NE(m.Text().find("\ns 2\n"), std::string::npos) << m.Text();
}

TEST(MetricRegistryTest, BumpsFromManyThreadsAreAllCounted) {
  TMetricRegistry m;
  // The references are taken once, before the threads start, so the loops test only the bumps and
  // not registration.
  TCounter& c = m.Counter("c_total", "c");
  THistogram& h = m.Histogram("h", "h", DurationBuckets());
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        c.Add();
        h.Observe(0.002);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(c.Value(), 80000u);
  std::uint64_t total = 0;
  // Counts() holds plain counts per bucket, unlike the cumulative text lines. Adding them
  // therefore gives the number of observations, 8 times 10000.
  for (auto n : h.Counts()) total += n;
  EXPECT_EQ(total, 80000u);
}

}  // namespace
}  // namespace zora

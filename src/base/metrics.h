// Counters, gauges and histograms of a running program, written out in the Prometheus text
// exposition format. A module asks the registry once for its series (a name, a help line and
// labels) and keeps the reference: bumping one is an atomic add, with no lock. Values that a
// module already keeps (open connections, sessions) are read at each scrape instead, through a
// function given to Sampled. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zora {

using TMetricLabels = std::vector<std::pair<std::string, std::string>>;

class TCounter {
 public:
  void Add(std::uint64_t n = 1) { value_.fetch_add(n, std::memory_order_relaxed); }
  std::uint64_t Value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> value_{0};
};

class TGauge {
 public:
  void Set(double v) { value_.store(v, std::memory_order_relaxed); }
  void Add(double v) { value_.fetch_add(v, std::memory_order_relaxed); }
  double Value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<double> value_{0};
};

class THistogram {
 public:
  // bounds: the buckets' upper bounds, ascending (the "+Inf" bucket is added).
  explicit THistogram(std::vector<double> bounds);
  void Observe(double v);

  const std::vector<double>& Bounds() const { return bounds_; }
  // Observations at or below each bound (not cumulative), the last entry those above all.
  std::vector<std::uint64_t> Counts() const;
  double Sum() const { return sum_.load(std::memory_order_relaxed); }

 private:
  std::vector<double> bounds_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> counts_;
  std::atomic<double> sum_{0};
};

// Bucket bounds in seconds for request and calculation times: 1 ms to 30 s.
const std::vector<double>& DurationBuckets();

class TMetricRegistry {
 public:
  enum class TKind { Counter, Gauge, Histogram };

  // The series of the family `name` with these labels, made at the first call. A name asked for
  // as two kinds is a programming error (std::logic_error).
  TCounter& Counter(const std::string& name, const std::string& help, const TMetricLabels& labels = {});
  TGauge& Gauge(const std::string& name, const std::string& help, const TMetricLabels& labels = {});
  THistogram& Histogram(const std::string& name, const std::string& help, const std::vector<double>& bounds,
                        const TMetricLabels& labels = {});
  // A series whose value `read` gives at each scrape (a counter or a gauge); given again for the
  // same labels, the new function replaces the old one. `read` must stay callable as long as the
  // registry may be written out.
  void Sampled(const std::string& name, const std::string& help, TKind kind, const TMetricLabels& labels,
               std::function<double()> read);

  // Every family in name order, each with its HELP and TYPE lines, in the text exposition
  // format (version 0.0.4).
  std::string Text() const;

 private:
  struct TSeries {
    std::unique_ptr<TCounter> Counter;
    std::unique_ptr<TGauge> Gauge;
    std::unique_ptr<THistogram> Histogram;
    std::function<double()> Read;
  };
  struct TFamily {
    std::string Help;
    TKind Kind;
    std::map<std::string, TSeries> Series;  // by the labels as written: {a="x",b="y"}
  };
  TSeries& Series(const std::string& name, const std::string& help, TKind kind, const TMetricLabels& labels);

  mutable std::mutex lock_;
  std::map<std::string, TFamily> families_;
};

// The content type of TMetricRegistry::Text.
inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace zora

/*
 * Keeps named metric families, hands out references to their series and writes them out as
 * Prometheus text. A registration call takes the lock, finds or makes the family and the series in
 * two nested maps, and returns an object that is updated through atomics, without the lock. Text
 * copies the series pointers and read functions under the lock, then fetches and formats the
 * values after releasing it. The label text serves both as the key of a series within its family
 * and as its output.
 */
#include "base/metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace zora {
namespace {

// A label value or a help text with its backslashes, quotes (label values only) and line ends
// escaped.
std::string Escaped(const std::string& text, bool quotes) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '"' && quotes) out += "\\\"";
    else out += c;
  }
  return out;
}

// The result is also the map key, so the same labels given in another order make a separate
// series.
std::string LabelText(const TMetricLabels& labels) {
  if (labels.empty()) return {};
  std::string out = "{";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i) out += ',';
    out += labels[i].first + "=\"" + Escaped(labels[i].second, true) + "\"";
  }
  return out + "}";
}

// The labels with one more (a histogram's "le").
std::string WithLabel(const std::string& labels, const std::string& extra) {
  if (labels.empty()) return "{" + extra + "}";
  // Cuts the closing brace off and puts it back after the new label: {a="x"} becomes
  // {a="x",le="1"}.
  return labels.substr(0, labels.size() - 1) + "," + extra + "}";
}

std::string Number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  char text[40];
  // Whole values below 1e15 keep all their digits; with %.9g, 12345678901 would come out as
  // 1.23456789e+10.
  if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(text, sizeof text, "%.0f", v);
  else std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

const char* KindName(TMetricRegistry::TKind kind) {
  switch (kind) {
    case TMetricRegistry::TKind::Counter: return "counter";
    case TMetricRegistry::TKind::Gauge: return "gauge";
    case TMetricRegistry::TKind::Histogram: return "histogram";
  }
  return "untyped";
}

}  // namespace

// The size of counts_ is taken from bounds_, not from the moved-from parameter, so bounds_ must
// stay declared before counts_ in the class. The extra slot is for values above the last bound.
THistogram::THistogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), counts_(new std::atomic<std::uint64_t>[bounds_.size() + 1]) {
  std::sort(bounds_.begin(), bounds_.end());
  for (std::size_t i = 0; i <= bounds_.size(); ++i) counts_[i].store(0);
}

void THistogram::Observe(double v) {
  // Finds the first bound that is not below v, so a value equal to a bound belongs to that bucket.
  // With bounds {1, 5}, the value 1 goes to slot 0, 3 to slot 1 and 9 to slot 2, the extra one.
  const auto at = std::lower_bound(bounds_.begin(), bounds_.end(), v) - bounds_.begin();
  counts_[static_cast<std::size_t>(at)].fetch_add(1, std::memory_order_relaxed);
  sum_.fetch_add(v, std::memory_order_relaxed);
}

std::vector<std::uint64_t> THistogram::Counts() const {
  std::vector<std::uint64_t> out(bounds_.size() + 1);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = counts_[i].load(std::memory_order_relaxed);
  return out;
}

const std::vector<double>& DurationBuckets() {
  static const std::vector<double> kBounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                              0.25,  0.5,    1,     2.5,  5,     10,   30};
  return kBounds;
}

// The caller must hold lock_. The returned reference outlives the lock because std::map does not
// move its entries when others are inserted.
TMetricRegistry::TSeries& TMetricRegistry::Series(const std::string& name, const std::string& help,
                                                  TKind kind, const TMetricLabels& labels) {
  // An existing family is left as it is, so the help text of the first registration stays in use.
  auto [family, made] = families_.try_emplace(name, TFamily{help, kind, {}});
  if (!made && family->second.Kind != kind)
    throw std::logic_error("metric " + name + " is a " + KindName(family->second.Kind) + ", not a " +
                           KindName(kind));
  return family->second.Series[LabelText(labels)];
}

TCounter& TMetricRegistry::Counter(const std::string& name, const std::string& help,
                                   const TMetricLabels& labels) {
  std::lock_guard<std::mutex> g(lock_);
  TSeries& s = Series(name, help, TKind::Counter, labels);
  if (!s.Counter) s.Counter = std::make_unique<TCounter>();
  return *s.Counter;
}

TGauge& TMetricRegistry::Gauge(const std::string& name, const std::string& help,
                               const TMetricLabels& labels) {
  std::lock_guard<std::mutex> g(lock_);
  TSeries& s = Series(name, help, TKind::Gauge, labels);
  if (!s.Gauge) s.Gauge = std::make_unique<TGauge>();
  return *s.Gauge;
}

THistogram& TMetricRegistry::Histogram(const std::string& name, const std::string& help,
                                       const std::vector<double>& bounds, const TMetricLabels& labels) {
  std::lock_guard<std::mutex> g(lock_);
  TSeries& s = Series(name, help, TKind::Histogram, labels);
  // The bounds count only when the series is made; a later call with other bounds gets the
  // existing histogram unchanged.
  if (!s.Histogram) s.Histogram = std::make_unique<THistogram>(bounds);
  return *s.Histogram;
}

void TMetricRegistry::Sampled(const std::string& name, const std::string& help, TKind kind,
                              const TMetricLabels& labels, std::function<double()> read) {
  // A histogram is written as several lines of buckets, sum and count, which one function
  // returning a double cannot supply.
  if (kind == TKind::Histogram)
    throw std::logic_error("metric " + name + ": a sampled series is a counter or a gauge");
  std::lock_guard<std::mutex> g(lock_);
  Series(name, help, kind, labels).Read = std::move(read);
}

std::string TMetricRegistry::Text() const {
  // What to write, taken under the lock; the values are read after it, so that a slow read (a
  // folder counted) never holds up the requests bumping their series. Series are never removed,
  // so the pointers stay good.
  struct TItem {
    std::string Name;
    std::string Help;
    TKind Kind;
    std::string Labels;
    const TCounter* Counter;
    const TGauge* Gauge;
    const THistogram* Histogram;
    std::function<double()> Read;
  };
  std::vector<TItem> items;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& [name, family] : families_)
      for (const auto& [labels, s] : family.Series)
        items.push_back({name, family.Help, family.Kind, labels, s.Counter.get(), s.Gauge.get(),
                         s.Histogram.get(), s.Read});
  }
  std::string out;
  auto add = [&out](std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out += part;
  };
  // The maps are sorted, so the series of one family stand together and comparing with the
  // previous name is enough to write its HELP and TYPE lines once. The pointer into items stays
  // valid because the vector no longer grows.
  const std::string* last = nullptr;
  for (const TItem& item : items) {
    const std::string& name = item.Name;
    const std::string& labels = item.Labels;
    if (!last || *last != name) {
      add({"# HELP ", name, " ", Escaped(item.Help, false), "\n"});
      add({"# TYPE ", name, " ", KindName(item.Kind), "\n"});
      last = &item.Name;
    }
    if (const THistogram* h = item.Histogram) {
      const auto counts = h->Counts();
      const auto& bounds = h->Bounds();
      // Counts() is per bucket while the format wants running totals: {2, 3, 1} is written as 2,
      // 5, 6. The final total doubles as _count, which therefore always agrees with the "+Inf"
      // bucket.
      std::uint64_t total = 0;
      for (std::size_t i = 0; i < counts.size(); ++i) {
        total += counts[i];
        const std::string le = i < bounds.size() ? Number(bounds[i]) : "+Inf";
        add({name, "_bucket", WithLabel(labels, "le=\"" + le + "\""), " ", Number(static_cast<double>(total)),
             "\n"});
      }
      add({name, "_sum", labels, " ", Number(h->Sum()), "\n"});
      add({name, "_count", labels, " ", Number(static_cast<double>(total)), "\n"});
      continue;
    }
    double v = 0;
    // A read function goes before a counter or gauge object registered under the same name and
    // labels.
    if (item.Read) v = item.Read();
    else if (item.Counter) v = static_cast<double>(item.Counter->Value());
    else if (item.Gauge) v = item.Gauge->Value();
    add({name, labels, " ", Number(v), "\n"});
  }
  return out;
}

}  // namespace zora

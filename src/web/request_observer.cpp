#include "web/request_observer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

#include "base/metrics.h"
#include "web/server_log.h"

namespace zora {

std::string RequestIdOf(const std::string& sent) {
  bool usable = !sent.empty() && sent.size() <= 64;
  for (char c : sent) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    usable = usable && ok;
  }
  if (usable) return sent;
  // A random start, so that the ids of two runs (or two servers) do not repeat each other.
  static const std::uint32_t start = std::random_device{}();
  static std::atomic<std::uint32_t> next{0};
  char id[20];
  std::snprintf(id, sizeof id, "%08x%08x", start, next.fetch_add(1, std::memory_order_relaxed));
  return id;
}

std::string LoggedPath(const std::string& path, const std::string& session_prefix) {
  if (session_prefix.empty() || path.size() <= session_prefix.size() || path.rfind(session_prefix, 0) != 0)
    return path;
  // Only the identifier goes: what follows it (a details view, its downloads) stays.
  const std::size_t end = path.find('/', session_prefix.size());
  return session_prefix + "-" + (end == std::string::npos ? std::string() : path.substr(end));
}

THttpHandler Observed(const std::string& route, THttpHandler handler, TMetricRegistry& metrics,
                      TObserveOptions options) {
  THistogram& seconds = metrics.Histogram("zora_http_request_duration_seconds",
                                          "Time from a request's dispatch to its answer, by route.",
                                          DurationBuckets(), {{"route", route}});
  return [route, handler = std::move(handler), &metrics, &seconds, options = std::move(options)](
             THttpRequest req, THttpReply reply) {
    req.RequestId = RequestIdOf(req.RequestId);
    req.Route = route;
    const auto start = std::chrono::steady_clock::now();
    TAccessRecord record;
    record.RequestId = req.RequestId;
    record.ClientAddress = req.ClientAddress;
    record.Method = req.Method;
    record.Path = LoggedPath(req.Path, options.SessionPrefix);
    THttpReply observed = [route, &metrics, &seconds, start, record = std::move(record), id = req.RequestId,
                           log = options.AccessLog,
                           reply = std::move(reply)](THttpResponse response) mutable {
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      seconds.Observe(took);
      metrics
          .Counter("zora_http_requests_total", "Requests answered, by route and status.",
                   {{"route", route}, {"status", std::to_string(response.Status)}})
          .Add();
      if (log && AccessLogFormat() != TAccessLogFormat::Off) {
        record.Status = response.Status;
        record.Bytes = response.Body.size();
        record.Seconds = took;
        LogAccess(record);
      }
      response.SetHeader("X-Request-Id", id);
      reply(std::move(response));
    };
    const std::string id = req.RequestId;
    // The reply may only be called once: after a throw it is called here only when the handler
    // has not already handed it on (it then holds no copy that could still answer).
    auto shared = std::make_shared<THttpReply>(std::move(observed));
    auto answered = std::make_shared<std::atomic<bool>>(false);
    THttpReply once = [shared, answered](THttpResponse response) {
      if (!answered->exchange(true)) (*shared)(std::move(response));
    };
    try {
      handler(std::move(req), once);
    } catch (...) {
      LogHandlerError("the route's handler", route, id, CaughtText());
      once(PlainTextResponse(500, "Internal error"));
    }
  };
}

}  // namespace zora

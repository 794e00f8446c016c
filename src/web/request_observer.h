// What the server notes of every request: an id for the logs (the trusted proxy's, or one of its
// own), the answer's status, size and time in the figures (web/server_metrics.h), a line in the
// access log, and the id on the answer (X-Request-Id), so that a visitor's report, the proxy's
// log and the server's log meet.
#pragma once

#include <string>

#include "web/http_transport.h"

namespace zora {

class TMetricRegistry;

// The request id to use: the one sent when it is 1 to 64 letters, digits, '-', '_' or '.',
// else a fresh one (16 hex digits, unique within the process).
std::string RequestIdOf(const std::string& sent);

// The path as the access log shows it: a session's URL with "-" for the session's identifier
// (/EXEC/-/details/1.csv).
std::string LoggedPath(const std::string& path, const std::string& session_prefix);

struct TObserveOptions {
  std::string SessionPrefix;  // "/EXEC/": the identifier after it is not logged
  bool AccessLog = true;      // false: the request leaves no line (the health check)
};

// The handler that does all that around `handler`, which runs as the route `route`. An
// exception the handler throws on the I/O thread is logged with the route and the id and
// answered with 500.
THttpHandler Observed(const std::string& route, THttpHandler handler, TMetricRegistry& metrics,
                      TObserveOptions options);

}  // namespace zora

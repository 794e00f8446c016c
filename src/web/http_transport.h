// HTTP/1.1 over TCP, event-driven: a few I/O threads serve every connection,
// and a connection that is slow or idle holds no thread. Requests are read
// within the configured limits and handed, whole, to the application's
// handler; the handler answers through a reply function that may be called
// later and from any thread (typically a worker of the pool).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "web/server_config.h"

namespace zora {

struct THttpRequest {
  std::string Method;         // "GET", "HEAD", "POST", ...
  std::string Path;           // percent-decoded, without the query
  std::string Query;          // after "?", as sent
  std::string ContentType;    // the Content-Type header, as sent
  std::string Authorization;  // the Authorization header, as sent (the JSON API's key)
  std::string Body;
  std::string ClientAddress;  // the peer's IP address as text
  // The request's id in the logs: as a trusted proxy sent it (X-Request-Id), until the server
  // checks it or gives one of its own.
  std::string RequestId;
  std::string Route;  // the name of the route that took it (for the logs and the figures)
};

struct THttpResponse {
  int Status = 200;
  std::string ContentType;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;

  void SetHeader(std::string name, std::string value) {
    Headers.emplace_back(std::move(name), std::move(value));
  }
};

// A plain-text answer ("text" and a line end).
THttpResponse PlainTextResponse(int status, const std::string& text);

// Answers one request; call it exactly once.
using THttpReply = std::function<void(THttpResponse)>;
// Runs on an I/O thread and must not block: work that may take time goes to
// the worker pool, which calls the reply when done.
using THttpHandler = std::function<void(THttpRequest, THttpReply)>;

// The listener's own answer to a request it refuses (400, 413, 431), given the request's
// path as far as it was read (percent-decoded when it could be) and the reason; none: plain
// text.
using THttpRefusal =
    std::function<THttpResponse(const std::string& path, int status, const std::string& text)>;

// The I/O threads of a setting: the setting, or for 0 a quarter of the CPUs (rounded up), at
// least 2. Each carries a share of the reading, the parsing, the answers written and the
// pictures read; with two on a machine of many cores they were what bounded the calculations a
// second.
int IoThreadsFor(int setting, unsigned cpus);

// The process's limit of open files (descriptors).
struct TOpenFileLimit {
  std::size_t Soft = 0, Hard = 0;
};
TOpenFileLimit CurrentOpenFileLimit();
// Raises the soft limit to the hard one (what a server does at start); the limit then.
TOpenFileLimit RaiseOpenFileLimit();
// The limits with the connection counts kept below the given number of open files, with a
// reserve for the files that requests read and write (a quarter, at least 64): connections
// alone never take the descriptors a picture, a catalogue or the e-mail list needs.
THttpLimits FitToOpenFiles(THttpLimits limits, std::size_t open_files);

class THttpListener {
 public:
  // common_headers go on every response, also the listener's own error answers. The limits
  // are fitted to the process's open-file limit as it is when the listener is made.
  THttpListener(std::string address, int port, const THttpLimits& limits, THttpHandler handler,
                std::vector<std::pair<std::string, std::string>> common_headers = {},
                THttpRefusal refusal = {});
  ~THttpListener();
  THttpListener(const THttpListener&) = delete;
  THttpListener& operator=(const THttpListener&) = delete;

  // Binds and listens; returns the port (the chosen one for port 0). Throws
  // std::runtime_error when the address cannot be bound, also when another
  // program listens on the port (the port is never shared).
  int Bind();
  // Serves on the I/O threads until Stop; returns when every connection has
  // closed (requests being handled are answered first).
  void Run();
  // Stops accepting, closes idle and half-read connections, and lets the
  // requests being handled finish. Safe from any thread, also before Run.
  void Stop();

  // Open connections (for tests and the figures).
  std::size_t Connections() const;
  // What the listener has turned away since it was made (for the figures): connections refused
  // at the limit per address, per prefix, and in all when none could make room; connections
  // closed to make room; requests it answered itself with 400, 413 or 431.
  struct TRefusals {
    std::uint64_t PerAddress = 0, PerPrefix = 0, Full = 0, Evicted = 0;
    std::uint64_t BadRequest = 0, TooLarge = 0, HeaderTooLarge = 0;
  };
  TRefusals Refusals() const;
  // The limits in force (those given, fitted to the open-file limit).
  const THttpLimits& Limits() const;

  struct Core;  // the context, the acceptor and the open connections

 private:
  std::unique_ptr<Core> core_;
};

}  // namespace zora

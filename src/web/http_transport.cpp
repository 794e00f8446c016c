#include "web/http_transport.h"

#include "web/percent_decoding.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zora {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

THttpResponse PlainTextResponse(int status, const std::string& text) {
  THttpResponse r;
  r.Status = status;
  r.ContentType = "text/plain; charset=utf-8";
  r.Body = text + "\n";
  return r;
}

namespace {

// The path of a request target, percent-decoded; false for a malformed escape
// or a NUL byte.
bool DecodePath(std::string_view target, std::string& path) {
  return PercentDecode(target, false, path) && path.find('\0') == std::string::npos;
}

class TConnection;

}  // namespace

struct THttpListener::Core {
  Core(std::string a, int p, const THttpLimits& l, THttpHandler h,
       std::vector<std::pair<std::string, std::string>> c)
      : address(std::move(a)),
        port(p),
        limits(l),
        handler(std::move(h)),
        common_headers(std::move(c)),
        acceptor(ioc),
        retry_timer(ioc),
        work(asio::make_work_guard(ioc)) {}

  const std::string address;
  int port;
  const THttpLimits limits;
  const THttpHandler handler;
  const std::vector<std::pair<std::string, std::string>> common_headers;

  // Open connections, in all and per client address. Declared before the
  // context: a connection still queued there when the context goes forgets
  // itself here.
  mutable std::mutex lock;
  std::unordered_map<TConnection*, std::weak_ptr<TConnection>> open;
  std::unordered_map<std::string, std::size_t> per_address;

  asio::io_context ioc;
  tcp::acceptor acceptor;
  asio::steady_timer retry_timer;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::atomic<bool> stopping{false};

  // Counts a new connection in, or refuses it. At the limit in all, the
  // connection that has waited longest for a request is closed to make room.
  bool Admit(const std::string& client);
  bool Trusted(const std::string& client) const {
    return std::find(limits.TrustedProxies.begin(), limits.TrustedProxies.end(), client) !=
           limits.TrustedProxies.end();
  }
  void Register(const std::shared_ptr<TConnection>& c);
  void Forget(TConnection* c, const std::string& client) {
    std::lock_guard<std::mutex> g(lock);
    open.erase(c);
    auto it = per_address.find(client);
    if (it != per_address.end() && --it->second == 0) per_address.erase(it);
  }

  void Accept();
  void DoStop();
};

namespace {

class TConnection : public std::enable_shared_from_this<TConnection> {
 public:
  TConnection(tcp::socket socket, THttpListener::Core& core, std::string client)
      : stream_(std::move(socket)), core_(core), client_(std::move(client)) {}
  ~TConnection() { core_.Forget(this, client_); }

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
  }

  // Idle: waiting for a request to begin, since the steady-clock count given.
  bool Idle() const { return idle_since_ != kBusy; }
  std::int64_t IdleSince() const { return idle_since_; }
  // Closes the connection if it is still idle (to make room for a new one);
  // false when it has already been chosen or is no longer idle.
  bool TakeForClosing() {
    std::int64_t since = idle_since_;
    if (since == kBusy || !idle_since_.compare_exchange_strong(since, kBusy)) return false;
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->state_ == kWaiting) self->Close();
    });
    return true;
  }

  // At shutdown: a connection that waits for or reads a request is closed
  // now; one whose request is being handled closes after its answer.
  void Shutdown() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->state_ == kWaiting || self->state_ == kReading) self->Close();
    });
  }

 private:
  enum State { kWaiting, kReading, kHandling, kWriting, kClosed };

  const THttpLimits& Limits() const { return core_.limits; }

  void Close() {
    if (state_ == kClosed) return;
    state_ = kClosed;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  // Waits for the first byte of the next request: the keep-alive idle time
  // (the request deadline for a connection's first request).
  void WaitForRequest() {
    if (core_.stopping) return Close();
    state_ = kWaiting;
    if (buffer_.size() > 0) return ReadHeader();
    stream_.expires_after(first_ ? Limits().RequestDeadline : Limits().KeepAliveTimeout);
    idle_since_ = std::chrono::steady_clock::now().time_since_epoch().count();
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->idle_since_ = kBusy;
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->ReadHeader();
                            });
  }

  // From the first byte on, the whole request (header and body) must arrive
  // within the deadline, however it is spread over reads.
  void ReadHeader() {
    state_ = kReading;
    parser_.emplace();
    parser_->header_limit(
        static_cast<std::uint32_t>(std::min<std::size_t>(Limits().MaxHeaderBytes, UINT32_MAX)));
    parser_->body_limit(Limits().MaxBodyBytes);
    stream_.expires_after(Limits().RequestDeadline);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->ReadFailed(ec);
                              self->HeaderRead();
                            });
  }

  void HeaderRead() {
    const auto& req = parser_->get();
    std::size_t fields = 0;
    for (auto it = req.begin(); it != req.end(); ++it) ++fields;
    if (fields > Limits().MaxHeaderCount) return Refuse(431, "Too many request header fields");
    if (parser_->is_done()) return Dispatch();
    if (beast::iequals(req[http::field::expect], "100-continue")) {
      auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, req.version());
      state_ = kWriting;
      http::async_write(stream_, *cont, [self = shared_from_this(), cont](beast::error_code ec, std::size_t) {
        if (ec) return self->Close();
        self->state_ = kReading;
        self->ReadBody();
      });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->ReadFailed(ec);
                       self->Dispatch();
                     });
  }

  void ReadFailed(beast::error_code ec) {
    if (state_ == kClosed) return;
    if (ec == http::error::header_limit) return Refuse(431, "Request header fields too large");
    if (ec == http::error::body_limit) return Refuse(413, "Request too large");
    // A timeout has closed the stream already; an end of stream or a reset
    // leaves nobody to answer.
    if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
        ec == http::error::partial_message ||
        ec.category() != beast::error_code(http::error::bad_target).category())
      return Close();
    Refuse(400, "Bad request");
  }

  void Dispatch() {
    state_ = kHandling;
    stream_.expires_never();
    auto& req = parser_->get();
    keep_alive_ = req.keep_alive();
    version_ = req.version();
    head_ = req.method() == http::verb::head;

    THttpRequest request;
    request.Method = std::string(req.method_string());
    const std::string_view target = req.target();
    const auto q = target.find('?');
    if (!DecodePath(target.substr(0, q), request.Path) || request.Path.empty() || request.Path[0] != '/')
      return Refuse(400, "Bad request");
    if (q != std::string_view::npos) request.Query = std::string(target.substr(q + 1));
    request.ContentType = std::string(req[http::field::content_type]);
    request.Authorization = std::string(req[http::field::authorization]);
    request.Body = std::move(req.body());
    request.ClientAddress = client_;
    if (core_.Trusted(client_)) {
      // The visitor behind a trusted proxy: X-Real-IP, or the address the
      // proxy appended last to X-Forwarded-For.
      std::string named(req["X-Real-IP"]);
      if (named.empty()) {
        const std::string_view forwarded = req["X-Forwarded-For"];
        named = std::string(
            forwarded.substr(forwarded.rfind(',') == std::string_view::npos ? 0 : forwarded.rfind(',') + 1));
      }
      named.erase(0, named.find_first_not_of(' '));
      named.erase(named.find_last_not_of(' ') + 1);
      beast::error_code bad;
      const auto ip = asio::ip::make_address(named, bad);
      if (!bad) request.ClientAddress = ip.to_string();
    }
    parser_.reset();

    // The I/O threads keep running until the answer is written.
    auto guard = std::make_shared<asio::executor_work_guard<asio::io_context::executor_type>>(
        asio::make_work_guard(core_.ioc));
    auto answered = std::make_shared<std::atomic<bool>>(false);
    THttpReply reply = [self = shared_from_this(), guard, answered](THttpResponse response) {
      if (answered->exchange(true)) return;
      asio::post(self->stream_.get_executor(), [self, guard, response = std::move(response)]() mutable {
        self->Write(std::move(response));
      });
    };
    try {
      core_.handler(std::move(request), reply);
    } catch (...) {
      reply(PlainTextResponse(500, "Internal error"));
    }
  }

  // The listener's own answer to a request it will not hand on; the
  // connection closes after it.
  void Refuse(int status, const std::string& text) {
    keep_alive_ = false;
    if (parser_) version_ = parser_->get().version() ? parser_->get().version() : 11;
    parser_.reset();
    head_ = false;
    Write(PlainTextResponse(status, text));
  }

  void Write(THttpResponse response) {
    if (state_ == kClosed) return;
    state_ = kWriting;
    auto res = std::make_shared<http::response<http::string_body>>();
    res->version(version_);
    res->result(static_cast<unsigned>(response.Status));
    for (const auto& [name, value] : core_.common_headers) res->set(name, value);
    for (const auto& [name, value] : response.Headers) res->set(name, value);
    if (!response.ContentType.empty()) res->set(http::field::content_type, response.ContentType);
    const bool keep = keep_alive_ && !core_.stopping;
    res->keep_alive(keep);
    const std::size_t length = response.Body.size();
    if (!head_) res->body() = std::move(response.Body);
    res->content_length(length);
    stream_.expires_after(Limits().RequestDeadline);
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res, keep](beast::error_code ec, std::size_t) {
                        if (ec || !keep || self->core_.stopping) return self->Close();
                        self->first_ = false;
                        self->WaitForRequest();
                      });
  }

  beast::tcp_stream stream_;
  THttpListener::Core& core_;
  const std::string client_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  State state_ = kWaiting;
  static constexpr std::int64_t kBusy = INT64_MAX;
  std::atomic<std::int64_t> idle_since_{kBusy};
  bool first_ = true;
  bool keep_alive_ = false;
  bool head_ = false;
  unsigned version_ = 11;
};

}  // namespace

bool THttpListener::Core::Admit(const std::string& client) {
  // The connections looked at are held until the lock is released: a connection that closes
  // meanwhile on another thread may leave the last reference here, and its destructor takes the
  // lock (Forget).
  std::vector<std::shared_ptr<TConnection>> looked_at;
  std::lock_guard<std::mutex> g(lock);
  auto it = per_address.find(client);
  if (it != per_address.end() && it->second >= limits.MaxConnectionsPerAddress && !Trusted(client))
    return false;
  if (open.size() >= limits.MaxConnections) {
    // Room is made only by a connection that holds nothing but a socket; one
    // whose request is being read or handled keeps its place.
    looked_at.reserve(open.size());
    TConnection* oldest = nullptr;
    for (auto& [p, weak] : open) {
      auto c = weak.lock();
      if (!c) continue;
      if (c->Idle() && (!oldest || c->IdleSince() < oldest->IdleSince())) oldest = c.get();
      looked_at.push_back(std::move(c));
    }
    if (!oldest || !oldest->TakeForClosing()) return false;
  }
  ++per_address[client];
  return true;
}

void THttpListener::Core::Register(const std::shared_ptr<TConnection>& c) {
  std::lock_guard<std::mutex> g(lock);
  open.emplace(c.get(), c);
}

void THttpListener::Core::Accept() {
  acceptor.async_accept(asio::make_strand(ioc), [self = this](beast::error_code ec, tcp::socket socket) {
    if (self->stopping || !self->acceptor.is_open()) return;
    if (ec) {
      // Out of file descriptors or the like: try again shortly, without spinning.
      self->retry_timer.expires_after(std::chrono::milliseconds(50));
      self->retry_timer.async_wait([self](beast::error_code e) {
        if (!e) self->Accept();
      });
      return;
    }
    beast::error_code e;
    const auto peer = socket.remote_endpoint(e);
    const std::string client = e ? std::string() : peer.address().to_string();
    if (!e && self->Admit(client)) {
      socket.set_option(tcp::no_delay(true), e);
      auto connection = std::make_shared<TConnection>(std::move(socket), *self, client);
      self->Register(connection);
      connection->Start();
    } else {
      socket.close(e);
    }
    self->Accept();
  });
}

void THttpListener::Core::DoStop() {
  if (stopping.exchange(true)) return;
  beast::error_code ec;
  acceptor.close(ec);
  retry_timer.cancel();
  std::vector<std::shared_ptr<TConnection>> live;
  {
    std::lock_guard<std::mutex> g(lock);
    for (auto& [p, weak] : open)
      if (auto c = weak.lock()) live.push_back(std::move(c));
  }
  for (auto& c : live) c->Shutdown();
  work.reset();
}

THttpListener::THttpListener(std::string address, int port, const THttpLimits& limits, THttpHandler handler,
                             std::vector<std::pair<std::string, std::string>> common_headers)
    : core_(std::make_unique<Core>(std::move(address), port, limits, std::move(handler),
                                   std::move(common_headers))) {}

THttpListener::~THttpListener() = default;

int THttpListener::Bind() {
  const std::string where = core_->address + ":" + std::to_string(core_->port);
  auto fail = [&](const std::string& why) -> int {
    throw std::runtime_error("cannot listen on " + where + " (" + why + ")");
  };
  beast::error_code ec;
  tcp::endpoint endpoint;
  const auto ip = asio::ip::make_address(core_->address, ec);
  if (!ec) {
    endpoint = tcp::endpoint(ip, static_cast<unsigned short>(core_->port));
  } else {
    tcp::resolver resolver(core_->ioc);
    auto found = resolver.resolve(core_->address, std::to_string(core_->port), ec);
    if (ec || found.empty()) return fail("the address is not available");
    endpoint = found.begin()->endpoint();
  }
  auto& a = core_->acceptor;
  a.open(endpoint.protocol(), ec);
  if (ec) return fail(ec.message());
  // Lets a restarted server bind while old connections linger in TIME_WAIT;
  // it never lets two servers listen on one port (no SO_REUSEPORT).
  a.set_option(asio::socket_base::reuse_address(true), ec);
  a.bind(endpoint, ec);
  if (ec == asio::error::address_in_use) return fail("the port is in use");
  if (ec) return fail("the address is not available: " + ec.message());
  a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return fail(ec.message());
  core_->port = a.local_endpoint().port();
  return core_->port;
}

void THttpListener::Run() {
  if (core_->acceptor.is_open()) core_->Accept();
  const int extra = std::max(0, core_->limits.IoThreads - 1);
  std::vector<std::thread> threads;
  for (int i = 0; i < extra; ++i) threads.emplace_back([this] { core_->ioc.run(); });
  core_->ioc.run();
  for (auto& t : threads) t.join();
}

void THttpListener::Stop() {
  asio::post(core_->ioc, [core = core_.get()] { core->DoStop(); });
}

std::size_t THttpListener::Connections() const {
  std::lock_guard<std::mutex> g(core_->lock);
  return core_->open.size();
}

}  // namespace zora

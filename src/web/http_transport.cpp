#include "web/http_transport.h"

#include "web/address_prefix.h"
#include "web/percent_decoding.h"
#include "web/server_log.h"
#include "web/worker_pool.h"

#include <sys/resource.h>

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
#include <unordered_set>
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

// The origin form of a request target: an absolute-form target ("http://host/path?q", what a
// client sends to a proxy, and what a server must accept as well) without its scheme and
// authority.
std::string_view OriginForm(std::string_view target) {
  if (target.empty() || target[0] == '/') return target;
  const auto scheme_end = target.find("://");
  if (scheme_end == std::string_view::npos) return target;
  const std::string_view scheme = target.substr(0, scheme_end);
  if (!beast::iequals(scheme, "http") && !beast::iequals(scheme, "https")) return target;
  const std::string_view rest = target.substr(scheme_end + 3);
  const auto path = rest.find_first_of("/?");
  if (path == std::string_view::npos) return "/";
  return rest.substr(path);  // "?q" for "http://host?q": the path "/" then
}

// The path of a request target as far as it has arrived, for a refusal's answer: decoded when
// it can be, as sent otherwise.
std::string RefusedPath(std::string_view target) {
  target = OriginForm(target);
  target = target.substr(0, target.find('?'));
  std::string path;
  if (!DecodePath(target, path)) path = std::string(target);
  return path;
}

std::int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

class TConnection;

}  // namespace

struct THttpListener::Core {
  Core(std::string a, int p, const THttpLimits& l, THttpHandler h,
       std::vector<std::pair<std::string, std::string>> c, THttpRefusal r)
      : address(std::move(a)),
        port(p),
        limits(FitToOpenFiles(l, CurrentOpenFileLimit().Soft)),
        handler(std::move(h)),
        common_headers(std::move(c)),
        refusal(std::move(r)),
        contexts(MakeContexts(IoThreadsFor(limits.IoThreads, UsableCpus()))),
        acceptor(*contexts[0]),
        retry_timer(*contexts[0]) {
    for (auto& c : contexts) work.push_back(asio::make_work_guard(*c));
  }

  const std::string address;
  int port;
  const THttpLimits limits;
  const THttpHandler handler;
  const std::vector<std::pair<std::string, std::string>> common_headers;
  const THttpRefusal refusal;

  // Open connections, in all, per client address and per address prefix.
  // Declared before the context: a connection still queued there when the
  // context goes forgets itself here.
  mutable std::mutex lock;
  std::unordered_map<TConnection*, std::weak_ptr<TConnection>> open;
  std::unordered_map<std::string, std::size_t> per_address;
  std::unordered_map<std::string, std::unordered_set<TConnection*>> per_prefix;

  // One context per I/O thread, each run by that thread alone. A connection belongs to one of
  // them (handed out in turn), so its handlers run one at a time without a strand, and an
  // answer posted from a worker wakes the one thread that serves the connection, never a
  // second thread of a shared context.
  static std::vector<std::unique_ptr<asio::io_context>> MakeContexts(int threads) {
    std::vector<std::unique_ptr<asio::io_context>> c;
    for (int i = 0; i < std::max(1, threads); ++i) c.push_back(std::make_unique<asio::io_context>(1));
    return c;
  }
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::atomic<std::size_t> next_context{0};
  asio::io_context& NextContext() { return *contexts[next_context++ % contexts.size()]; }
  tcp::acceptor acceptor;  // on the first context, with the retry timer
  asio::steady_timer retry_timer;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::atomic<bool> stopping{false};

  // What the listener turned away, for the figures.
  std::atomic<std::uint64_t> refused_per_address{0}, refused_per_prefix{0}, refused_full{0}, evicted{0};
  std::atomic<std::uint64_t> refused_400{0}, refused_413{0}, refused_431{0};

  // Counts a new connection in, or refuses it (false). At the limit in all a
  // connection makes room: see Evict.
  bool Admit(const std::shared_ptr<TConnection>& c);
  // Chooses the connection to close for a new one and closes it; false when
  // every connection is busy with a request. Called with the lock held; the
  // connections looked at are held in held until the lock is released (a
  // connection closing meanwhile on another thread may leave the last
  // reference there, and its destructor takes the lock).
  bool Evict(std::vector<std::shared_ptr<TConnection>>& held);
  bool Trusted(const std::string& client) const {
    return std::find(limits.TrustedProxies.begin(), limits.TrustedProxies.end(), client) !=
           limits.TrustedProxies.end();
  }
  void Forget(TConnection* c, const std::string& client, const std::string& prefix);

  void Accept();
  void DoStop();
};

namespace {

class TConnection : public std::enable_shared_from_this<TConnection> {
 public:
  // What a connection is doing, as the listener sees it when it must make room.
  enum Phase : std::int64_t {
    kPhaseReading = 0,  // a request has begun (or the first is awaited) and is not read whole
    kPhaseIdle = 1,     // kept open between two requests
    kPhaseBusy = 2,     // its request is being handled or answered
    kPhaseTaken = 3,    // chosen to close
  };
  // The phase and the steady-clock count since when, in one word.
  static std::int64_t Pack(Phase phase, std::int64_t since) { return since * 4 + phase; }
  static Phase PhaseOf(std::int64_t word) { return static_cast<Phase>(word & 3); }
  static std::int64_t SinceOf(std::int64_t word) { return word >> 2; }

  TConnection(tcp::socket socket, asio::io_context& context, THttpListener::Core& core, std::string client)
      : stream_(std::move(socket)),
        context_(context),
        core_(core),
        client_(std::move(client)),
        prefix_(AddressPrefix(client_, core.limits.Ipv4PrefixLength, core.limits.Ipv6PrefixLength)),
        accepted_(Now()),
        phase_(Pack(kPhaseReading, accepted_)) {}
  ~TConnection() {
    if (registered_) core_.Forget(this, client_, prefix_);
  }

  const std::string& Client() const { return client_; }
  const std::string& Prefix() const { return prefix_; }
  void SetRegistered() { registered_ = true; }
  std::int64_t PhaseWord() const { return phase_.load(); }

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
  }

  // Closes the connection to make room for a new one, if it is still in the
  // phase seen (word); false when it has changed meanwhile.
  bool TakeForClosing(std::int64_t word) {
    if (PhaseOf(word) == kPhaseBusy || PhaseOf(word) == kPhaseTaken) return false;
    if (!phase_.compare_exchange_strong(word, Pack(kPhaseTaken, 0))) return false;
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->Close(); });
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

  // Moves to another phase; false when the connection has been chosen to
  // close (it is closed then).
  bool Enter(Phase phase, std::int64_t since) {
    std::int64_t word = phase_.load();
    do {
      if (PhaseOf(word) == kPhaseTaken) {
        Close();
        return false;
      }
    } while (!phase_.compare_exchange_weak(word, Pack(phase, since)));
    return true;
  }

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
    // Until its first request has been read, a connection counts as reading
    // one (since it was opened); after an answer it is idle.
    if (!(first_ ? Enter(kPhaseReading, accepted_) : Enter(kPhaseIdle, Now()))) return;
    if (buffer_.size() > 0) return StartRequest();
    stream_.expires_after(first_ ? Limits().RequestDeadline : Limits().KeepAliveTimeout);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->StartRequest();
                            });
  }

  // From the first byte on, the whole request (header and body) must arrive
  // within the deadline, however it is spread over reads.
  void StartRequest() {
    if (state_ == kClosed) return;
    state_ = kReading;
    if (!Enter(kPhaseReading, first_ ? accepted_ : Now())) return;
    stream_.expires_after(Limits().RequestDeadline);
    scanned_ = 0;
    ReadHeader();
  }

  // Reads until the buffer holds the whole header block (up to the empty line
  // that ends it), and refuses it once it is longer than the limit: the limit
  // counts the request line, every field and the line ends, however the
  // block arrives.
  void ReadHeader() {
    const auto data = buffer_.data();
    const std::string_view text(static_cast<const char*>(data.data()), data.size());
    const auto end = text.find("\r\n\r\n", scanned_ >= 3 ? scanned_ - 3 : 0);
    if (end != std::string_view::npos) {
      if (end + 4 > Limits().MaxHeaderBytes) return Refuse(431, "Request header fields too large");
      return ParseHeader(end + 4);
    }
    if (text.size() >= Limits().MaxHeaderBytes) return Refuse(431, "Request header fields too large");
    scanned_ = text.size();
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec || self->state_ == kClosed) return self->Close();
                              self->buffer_.commit(n);
                              self->ReadHeader();
                            });
  }

  void ParseHeader(std::size_t block) {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(block, UINT32_MAX)));
    parser_->body_limit(Limits().MaxBodyBytes);
    beast::error_code ec;
    const std::size_t used = parser_->put(asio::buffer(buffer_.data().data(), block), ec);
    if (ec == http::error::body_limit) return Refuse(413, "Request too large");
    if (ec || !parser_->is_header_done()) return Refuse(400, "Bad request");
    buffer_.consume(used);
    HeaderRead();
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
        if (ec || self->state_ == kClosed) return self->Close();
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
    if (state_ == kClosed || !Enter(kPhaseBusy, Now())) return;
    state_ = kHandling;
    stream_.expires_never();
    auto& req = parser_->get();
    keep_alive_ = req.keep_alive();
    version_ = req.version();
    head_ = req.method() == http::verb::head;

    THttpRequest request;
    request.Method = std::string(req.method_string());
    const std::string_view target = OriginForm(req.target());
    const auto q = target.find('?');
    if (!DecodePath(target.substr(0, q), request.Path) || request.Path.empty() || request.Path[0] != '/') {
      if (target.empty() || target[0] != '?') return Refuse(400, "Bad request");
      request.Path = "/";  // "http://host?query"
    }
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
      // The proxy's request id, so that its log and the server's name the same request.
      request.RequestId = std::string(req["X-Request-Id"]);
    }
    parser_.reset();

    // The I/O threads keep running until the answer is written.
    auto guard = std::make_shared<asio::executor_work_guard<asio::io_context::executor_type>>(
        asio::make_work_guard(context_));
    auto answered = std::make_shared<std::atomic<bool>>(false);
    THttpReply reply = [self = shared_from_this(), guard, answered](THttpResponse response) {
      if (answered->exchange(true)) return;
      asio::post(self->stream_.get_executor(), [self, guard, response = std::move(response)]() mutable {
        self->Write(std::move(response));
      });
    };
    const std::string path = request.Path;
    try {
      core_.handler(std::move(request), reply);
    } catch (...) {
      LogHandlerError("the transport's dispatch", path, {}, CaughtText());
      reply(PlainTextResponse(500, "Internal error"));
    }
  }

  // The request's target as far as it has been read: from the parser once
  // the request line is parsed, else from the start of the buffer.
  std::string TargetSoFar() const {
    if (parser_ && parser_->got_some() && !parser_->get().target().empty())
      return RefusedPath(parser_->get().target());
    const auto data = buffer_.data();
    std::string_view text(static_cast<const char*>(data.data()), data.size());
    text = text.substr(0, text.find("\r\n"));
    const auto sp = text.find(' ');
    if (sp == std::string_view::npos) return {};
    text = text.substr(sp + 1);
    return RefusedPath(text.substr(0, text.find(' ')));
  }

  // The listener's own answer to a request it will not hand on; the
  // connection closes after it.
  void Refuse(int status, const std::string& text) {
    if (state_ == kClosed || !Enter(kPhaseBusy, Now())) return;
    ++(status == 413 ? core_.refused_413 : status == 431 ? core_.refused_431 : core_.refused_400);
    keep_alive_ = false;
    if (parser_ && parser_->got_some()) version_ = parser_->get().version() ? parser_->get().version() : 11;
    THttpResponse response = core_.refusal ? core_.refusal(TargetSoFar(), status, text)
                                           : PlainTextResponse(status, text);
    parser_.reset();
    head_ = false;
    Write(std::move(response));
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
  asio::io_context& context_;  // the connection's context: its socket's, and its handlers'
  THttpListener::Core& core_;
  const std::string client_;
  const std::string prefix_;
  const std::int64_t accepted_;
  beast::flat_buffer buffer_;
  std::size_t scanned_ = 0;  // bytes of the buffer searched for the header's end
  std::optional<http::request_parser<http::string_body>> parser_;
  State state_ = kWaiting;
  std::atomic<std::int64_t> phase_;
  bool registered_ = false;
  bool first_ = true;
  bool keep_alive_ = false;
  bool head_ = false;
  unsigned version_ = 11;
};

}  // namespace

bool THttpListener::Core::Admit(const std::shared_ptr<TConnection>& c) {
  std::vector<std::shared_ptr<TConnection>> looked_at;
  std::lock_guard<std::mutex> g(lock);
  if (!Trusted(c->Client())) {
    auto a = per_address.find(c->Client());
    if (a != per_address.end() && a->second >= limits.MaxConnectionsPerAddress) {
      ++refused_per_address;
      return false;
    }
    auto p = per_prefix.find(c->Prefix());
    if (p != per_prefix.end() && p->second.size() >= limits.MaxConnectionsPerPrefix) {
      ++refused_per_prefix;
      return false;
    }
  }
  if (open.size() >= limits.MaxConnections) {
    if (!Evict(looked_at)) {
      ++refused_full;
      return false;
    }
    ++evicted;
  }
  open.emplace(c.get(), c);
  ++per_address[c->Client()];
  per_prefix[c->Prefix()].insert(c.get());
  c->SetRegistered();
  return true;
}

bool THttpListener::Core::Evict(std::vector<std::shared_ptr<TConnection>>& held) {
  // First a connection still reading its request, else one idle between
  // requests; of those, one of the prefix that holds the most connections,
  // and of its connections the one in that phase longest. A request being
  // handled is never cut off. A connection closing meanwhile (its destructor
  // waits for the lock) is passed over.
  std::size_t most = 0;
  for (const auto& [prefix, members] : per_prefix) most = std::max(most, members.size());
  for (auto wanted : {TConnection::kPhaseReading, TConnection::kPhaseIdle}) {
    // A connection whose phase changes between the look and the choice is
    // looked at again.
    for (int attempt = 0; attempt < 4; ++attempt) {
      TConnection* best = nullptr;
      std::size_t best_size = 0;
      std::int64_t best_word = 0;
      // The prefixes holding the most are looked at first (under an attack,
      // the attacker's), all of them only when those have none in the phase.
      for (const bool all : {false, true}) {
        for (const auto& [prefix, members] : per_prefix) {
          if (members.size() < best_size || (!all && members.size() < most)) continue;
          for (TConnection* m : members) {
            const std::int64_t word = m->PhaseWord();
            if (TConnection::PhaseOf(word) != wanted) continue;
            if (!best || members.size() > best_size ||
                TConnection::SinceOf(word) < TConnection::SinceOf(best_word)) {
              best = m;
              best_size = members.size();
              best_word = word;
            }
          }
        }
        if (best) break;
      }
      if (!best) break;
      const auto found = open.find(best);
      auto victim = found == open.end() ? nullptr : found->second.lock();
      if (!victim) return true;  // it is closing already: its place is free
      held.push_back(victim);
      if (victim->TakeForClosing(best_word)) return true;
    }
  }
  return false;
}

void THttpListener::Core::Forget(TConnection* c, const std::string& client, const std::string& prefix) {
  std::lock_guard<std::mutex> g(lock);
  open.erase(c);
  auto a = per_address.find(client);
  if (a != per_address.end() && --a->second == 0) per_address.erase(a);
  auto p = per_prefix.find(prefix);
  if (p != per_prefix.end()) {
    p->second.erase(c);
    if (p->second.empty()) per_prefix.erase(p);
  }
}

void THttpListener::Core::Accept() {
  asio::io_context& context = NextContext();
  acceptor.async_accept(context, [self = this, &context](beast::error_code ec, tcp::socket socket) {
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
    if (!e) {
      socket.set_option(tcp::no_delay(true), e);
      auto connection = std::make_shared<TConnection>(std::move(socket), context, *self, client);
      // One that is refused closes with its last reference, here.
      if (self->Admit(connection)) connection->Start();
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
  for (auto& w : work) w.reset();
}

THttpListener::THttpListener(std::string address, int port, const THttpLimits& limits, THttpHandler handler,
                             std::vector<std::pair<std::string, std::string>> common_headers,
                             THttpRefusal refusal)
    : core_(std::make_unique<Core>(std::move(address), port, limits, std::move(handler),
                                   std::move(common_headers), std::move(refusal))) {}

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
    tcp::resolver resolver(*core_->contexts[0]);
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
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < core_->contexts.size(); ++i)
    threads.emplace_back([c = core_->contexts[i].get()] {
      NameThisThread("zora-io");
      c->run();
    });
  core_->contexts[0]->run();
  for (auto& t : threads) t.join();
}

void THttpListener::Stop() {
  asio::post(*core_->contexts[0], [core = core_.get()] { core->DoStop(); });
}

std::size_t THttpListener::Connections() const {
  std::lock_guard<std::mutex> g(core_->lock);
  return core_->open.size();
}

const THttpLimits& THttpListener::Limits() const { return core_->limits; }

THttpListener::TRefusals THttpListener::Refusals() const {
  const Core& c = *core_;
  return {c.refused_per_address, c.refused_per_prefix, c.refused_full, c.evicted,
          c.refused_400,         c.refused_413,        c.refused_431};
}

int IoThreadsFor(int setting, unsigned cpus) {
  if (setting > 0) return setting;
  return std::max(2, static_cast<int>((cpus + 3) / 4));
}

TOpenFileLimit CurrentOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
  auto count = [](rlim_t v) {
    return v == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(std::min<rlim_t>(v, SIZE_MAX));
  };
  return {count(limit.rlim_cur), count(limit.rlim_max)};
}

TOpenFileLimit RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  return CurrentOpenFileLimit();
}

THttpLimits FitToOpenFiles(THttpLimits limits, std::size_t open_files) {
  if (open_files == 0) return limits;  // not known
  const std::size_t reserve = std::max<std::size_t>(64, open_files / 4);
  const std::size_t most = open_files > reserve + 1 ? open_files - reserve : 1;
  limits.MaxConnections = std::min(limits.MaxConnections, most);
  limits.MaxConnectionsPerPrefix = std::min(limits.MaxConnectionsPerPrefix, limits.MaxConnections);
  limits.MaxConnectionsPerAddress = std::min(limits.MaxConnectionsPerAddress, limits.MaxConnectionsPerPrefix);
  return limits;
}

}  // namespace zora

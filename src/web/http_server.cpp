#include "web/http_server.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "astro/swiss_ephemeris.h"
#include "base/json_text.h"
#include "base/metrics.h"
#include "forecast/transit_table.h"
#include "web/email_list.h"
#include "web/http_transport.h"
#include "web/json_api.h"
#include "web/picture_keeper.h"
#include "web/request_observer.h"
#include "web/served_files.h"
#include "web/server_log.h"
#include "web/server_routes.h"
#include "web/session_pages.h"
#include "web/start_checks.h"
#include "web/worker_pool.h"

namespace zora {
namespace {

// On every answer, also the transport's own error answers.
const std::vector<std::pair<std::string, std::string>> kCommonHeaders = {
    {"Referrer-Policy", "no-referrer"}, {"X-Content-Type-Options", "nosniff"}};

// The settings a reload takes (as TServerConfig::Keys names them); any other that changed needs
// a restart.
const std::set<std::string> kReloadable = {
    "api.key_hash",         "api.max_concurrent_per_key", "page.access_password_hash",
    "server.login_backoff", "server.login_backoff_max",   "server.new_sessions_per_minute",
    "server.max_sessions"};

// The plain files in Temp and their bytes, counted at most once a second (a scrape asks twice).
class TFolderCount {
 public:
  explicit TFolderCount(std::string folder) : folder_(std::move(folder)) {}
  std::pair<double, double> FilesAndBytes() {
    std::lock_guard<std::mutex> g(lock_);
    const auto now = std::chrono::steady_clock::now();
    if (!counted_ || now - at_ > std::chrono::seconds(1)) {
      last_ = Count();
      at_ = now;
      counted_ = true;
    }
    return last_;
  }

 private:
  std::pair<double, double> Count() const;

  std::mutex lock_;
  const std::string folder_;
  bool counted_ = false;
  std::chrono::steady_clock::time_point at_;
  std::pair<double, double> last_;
};

std::pair<double, double> TFolderCount::Count() const {
  const std::string& folder = folder_;
  namespace fs = std::filesystem;
  double files = 0, bytes = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code size_ec;
    if (it->symlink_status(size_ec).type() != fs::file_type::regular) continue;  // the pictures, not links
    const auto size = it->file_size(size_ec);
    if (size_ec) continue;
    files += 1;
    bytes += static_cast<double>(size);
  }
  return {files, bytes};
}

// The lines of a file that only grows (the e-mail list), counted from where the last count
// stopped; from the start again when the file has shrunk (replaced).
class TLineCount {
 public:
  explicit TLineCount(std::string path) : path_(std::move(path)) {}
  double Lines() {
    std::lock_guard<std::mutex> g(lock_);
    std::ifstream in(path_, std::ios::binary);
    if (!in) return 0;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < offset_) offset_ = lines_ = 0;
    in.seekg(offset_);
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      lines_ += static_cast<double>(std::count(buffer, buffer + in.gcount(), '\n'));
      offset_ += in.gcount();
    }
    return lines_;
  }

 private:
  std::mutex lock_;
  std::string path_;
  std::streamoff offset_ = 0;
  double lines_ = 0;
};

}  // namespace

struct TWebServer::Impl {
  Impl(const TServerConfig& c, TIWServerController& ctl)
      : started(std::time(nullptr)),
        config(c),
        email_lines(c.Page.EmailListFile),
        temp_files(c.Page.TempFolder()),
        keys(c.Keys),
        controller(ctl),
        pictures(std::make_shared<TPictureKeeper>(
            c.Page.TempFolder(), std::chrono::seconds(static_cast<long long>(c.PictureKeepMinutes * 60)),
            TempLimits(c))),
        settings(WithKeeper(c.Page, pictures, c.SessionIdPrefix)),
        listener(
            c.Listen, c.Port, c.Http,
            [this](THttpRequest req, THttpReply reply) { routes.Dispatch(std::move(req), std::move(reply)); },
            kCommonHeaders,
            [this](const std::string& path, int status, const std::string& text) {
              return routes.Refusal(path, status, text);
            }),
        logins(std::make_shared<TLoginThrottle>(Seconds(c.LoginBackoffSeconds),
                                                Seconds(c.LoginBackoffMaxSeconds))),
        sessions(ctl, settings, static_cast<std::size_t>(c.MaxSessions), TSessionStore::Clock::now,
                 SessionPolicy(c, logins)),
        api(c.Api, settings, pool, kPageSecurityHeaders),
        pages(ctl, settings, sessions, pool, password_checks,
              static_cast<std::size_t>(std::max(0, c.PasswordCheckQueue)), &metrics),
        routes(ServerRoutes(Handlers(), {pages.SessionPrefix(), c.Page.HelpDocumentURL, c.Page.PublicTempURL,
                                         c.InducedErrorRoute})),
        pool(static_cast<std::size_t>(std::max(0, c.Threads))),
        password_checks(PasswordCheckThreads(c.PasswordCheckThreads, UsableCpus()), "zora-password") {
    Figures();
  }

  // The password checks end first (what they still hand to the workers is run), so that no
  // worker asks them for a check after they have gone: a login then gets the back-off's answer.
  ~Impl() { password_checks.Stop(); }

  static TSessionPolicy SessionPolicy(const TServerConfig& c, std::shared_ptr<TLoginThrottle> logins) {
    TSessionPolicy p;
    p.AnonymousTimeout =
        std::chrono::duration_cast<std::chrono::milliseconds>(Seconds(c.AnonymousSessionTimeoutSeconds));
    p.NewSessionsPerMinute = static_cast<std::size_t>(std::max(0, c.NewSessionsPerMinute));
    p.NewSessionsPerMinutePerPrefix = static_cast<std::size_t>(std::max(0, c.NewSessionsPerMinutePerPrefix));
    p.Ipv4PrefixLength = c.Http.Ipv4PrefixLength;  // the prefixes of the connections' limits
    p.Ipv6PrefixLength = c.Http.Ipv6PrefixLength;
    p.Logins = std::move(logins);
    p.IdPrefix = c.SessionIdPrefix;
    return p;
  }

  static TLoginThrottle::Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<TLoginThrottle::Clock::duration>(std::chrono::duration<double>(s));
  }

  static TTempLimits TempLimits(const TServerConfig& c) {
    TTempLimits l;
    l.MaxBytes = static_cast<std::uint64_t>(std::max(0L, c.TempMaxMegabytes)) << 20;
    l.MaxFiles = static_cast<std::size_t>(std::max(0L, c.TempMaxFiles));
    l.Grace = std::chrono::seconds(std::llround(c.PictureGraceSeconds));
    return l;
  }

  // The page settings as the server's pages see them: its keeper, its transit table, its e-mail
  // list, and its pictures named after the instance.
  static std::shared_ptr<const TPageSettings> WithKeeper(TPageSettings page,
                                                         std::shared_ptr<TPictureKeeper> keeper,
                                                         const std::string& instance) {
    page.Pictures = std::move(keeper);
    page.PictureNaming.Instance = instance;
    page.Transits = std::make_shared<TTransitTable>();
    page.EmailList = std::make_shared<TEmailList>(page.EmailListFile);
    page.LiveAccessPasswordHash = std::make_shared<TLiveText>(page.AccessPasswordHash);
    return std::make_shared<const TPageSettings>(std::move(page));
  }

  TServerHandlers Handlers();
  // The figures read at each scrape of /metrics.
  void Figures();
  void Health(const THttpReply& reply);
  void Metrics(const THttpRequest& req, THttpReply reply);
  THttpHandler Observe(const std::string& route, THttpHandler handler, bool access_log = true) {
    return Observed(route, std::move(handler), metrics, {pages.SessionPrefix(), access_log});
  }

  // First made, last destroyed: every other member may keep a reference to its series.
  TMetricRegistry metrics;
  const std::time_t started;
  const TServerConfig config;
  // Read by the figures, which a task of the pool may still write out: made before the pool.
  TLineCount email_lines;
  TFolderCount temp_files;
  std::mutex keys_lock;
  std::map<std::string, std::string> keys;  // the configuration's keys as the last reload saw them
  TIWServerController& controller;
  std::shared_ptr<TPictureKeeper> pictures;  // the pictures of ended sessions, removed in time
  std::shared_ptr<const TPageSettings> settings;
  // Destroyed in reverse: the pool first (its last tasks may still use the
  // sessions and answer), then the sessions, then the listener.
  THttpListener listener;
  std::shared_ptr<TLoginThrottle> logins;
  TSessionStore sessions;
  // The API's calls and the pages run on the pool, which is made after them (they only keep
  // the reference) and ended before them, so that no task outlives them.
  TJsonApi api;
  TSessionPages pages;
  TRouteTable routes;
  TWorkerPool pool;
  TWorkerPool password_checks;  // the logins' password checks, slow by design

  std::mutex reaper_lock;
  std::condition_variable reaper_wake;
  bool stopping = false;

  void Reap();
  std::chrono::seconds LeftoverAge() const;
};

TServerHandlers TWebServer::Impl::Handlers() {
  TServerHandlers h;
  h.ApiChart = Observe("api_chart", api.Route(ChartCall));
  h.ApiCatalogues = Observe("api_catalogues", api.Route(CataloguesCall));
  h.ApiForecast = Observe("api_forecast", api.Route(ForecastCall));
  h.ApiNotFound = Observe("api_not_found", api.NotFound());
  h.ApiMethodNotAllowed = Observe("api_method_not_allowed", api.MethodNotAllowed());
  h.ApiRefusal = [this](int status, const std::string& text) { return api.Refusal(status, text); };
  h.NewSession = Observe("new_session", pages.NewSession());
  h.SessionGet = Observe("session_get", pages.SessionGet());
  h.SessionPost = Observe("session_post", pages.SessionPost());
  h.SessionDetails = Observe("session_details", pages.SessionDetails());
  h.PageScript = Observe("page_script", pages.PageScript());
  // The document states the session length that the sessions keep.
  h.HelpDocument = Observe("help", [this](const THttpRequest&, const THttpReply& reply) {
    reply(HelpDocumentResponse(config.HelpDocumentFile, controller.SessionTimeout));
  });
  h.TempFile = Observe("picture", [this](const THttpRequest& req, const THttpReply& reply) {
    reply(TempFileResponse(settings->TempFolder(), req.Path.substr(config.Page.PublicTempURL.size())));
  });
  h.Health = Observe(
      "healthz", [this](const THttpRequest&, const THttpReply& reply) { Health(reply); }, false);
  h.Metrics = Observe("metrics",
                      [this](const THttpRequest& req, THttpReply reply) { Metrics(req, std::move(reply)); });
  h.InducedError = Observe("induced_error", [this](const THttpRequest& req, THttpReply reply) {
    pool.Post([route = req.Route, id = req.RequestId, reply = std::move(reply)] {
      try {
        throw std::runtime_error("an error induced for the tests");
      } catch (...) {
        LogHandlerError("the induced-error task", route, id, CaughtText());
        reply(PlainTextResponse(500, "Internal error"));
      }
    });
  });
  h.NotFound = Observe("not_found", [](const THttpRequest&, const THttpReply& reply) {
    reply(PlainTextResponse(404, "Not found"));
  });
  h.MethodNotAllowed = Observe("method_not_allowed", [](const THttpRequest&, const THttpReply& reply) {
    reply(PlainTextResponse(405, "Method not allowed"));
  });
  return h;
}

void TWebServer::Impl::Figures() {
  using enum TMetricRegistry::TKind;
  metrics.Sampled("process_start_time_seconds", "Start time of the process since the Unix epoch, in seconds.",
                  Gauge, {}, [this] { return static_cast<double>(started); });
  metrics.Sampled(
      "zora_sessions", "Sessions open, by whether their visitor has logged in.", Gauge,
      {{"kind", "anonymous"}}, [this] {
        return static_cast<double>(sessions.Count() - std::min(sessions.Count(), sessions.LoggedInCount()));
      });
  metrics.Sampled("zora_sessions", "Sessions open, by whether their visitor has logged in.", Gauge,
                  {{"kind", "logged_in"}}, [this] { return static_cast<double>(sessions.LoggedInCount()); });
  metrics.Sampled("zora_connections_open", "HTTP connections open.", Gauge, {},
                  [this] { return static_cast<double>(listener.Connections()); });
  // What the transport turned away, by reason.
  using TRefusals = THttpListener::TRefusals;
  const auto refused = [this](const char* name, const char* help, const char* label, const char* value,
                              std::uint64_t TRefusals::*field) {
    metrics.Sampled(name, help, Counter, {{label, value}},
                    [this, field] { return static_cast<double>(listener.Refusals().*field); });
  };
  const char* connections_help =
      "Connections the server closed at once, by reason (the limit per address, per "
      "prefix, or in all with none to make room), or to make room (evicted).";
  refused("zora_connections_refused_total", connections_help, "reason", "per_address",
          &TRefusals::PerAddress);
  refused("zora_connections_refused_total", connections_help, "reason", "per_prefix", &TRefusals::PerPrefix);
  refused("zora_connections_refused_total", connections_help, "reason", "full", &TRefusals::Full);
  refused("zora_connections_refused_total", connections_help, "reason", "evicted", &TRefusals::Evicted);
  const char* requests_help = "Requests the transport answered itself (malformed, body or header too large).";
  refused("zora_http_refused_total", requests_help, "status", "400", &TRefusals::BadRequest);
  refused("zora_http_refused_total", requests_help, "status", "413", &TRefusals::TooLarge);
  refused("zora_http_refused_total", requests_help, "status", "431", &TRefusals::HeaderTooLarge);
  metrics.Sampled("zora_password_checks_queued", "Logins' password checks waiting for the password pool.",
                  Gauge, {}, [this] { return static_cast<double>(password_checks.Waiting()); });
  metrics.Sampled("zora_transit_table_lookups_total",
                  "Forecast runs that asked the transit table, by outcome.", Counter, {{"result", "hit"}},
                  [this] {
                    const auto& t = *settings->Transits;
                    const std::size_t lookups = t.Lookups(), computed = t.Computed();
                    return static_cast<double>(lookups - std::min(lookups, computed));
                  });
  metrics.Sampled("zora_transit_table_lookups_total",
                  "Forecast runs that asked the transit table, by outcome.", Counter, {{"result", "miss"}},
                  [this] { return static_cast<double>(settings->Transits->Computed()); });
  const char* pictures_help = "Forecast pictures written to Temp, and those that could not be written.";
  metrics.Sampled("zora_pictures_total", pictures_help, Counter, {{"result", "written"}},
                  [this] { return static_cast<double>(pictures->WrittenTotal()); });
  metrics.Sampled("zora_pictures_total", pictures_help, Counter, {{"result", "failed"}},
                  [this] { return static_cast<double>(pictures->NotWrittenTotal()); });
  metrics.Sampled("zora_pictures_kept", "Pictures this server keeps in Temp (shown or waiting for removal).",
                  Gauge, {}, [this] { return static_cast<double>(pictures->Files()); });
  metrics.Sampled("zora_pictures_kept_bytes", "Bytes of the pictures this server keeps in Temp.", Gauge, {},
                  [this] { return static_cast<double>(pictures->Bytes()); });
  metrics.Sampled("zora_pictures_pending_removal",
                  "Pictures waiting for their removal (replaced, or of ended sessions).", Gauge, {},
                  [this] { return static_cast<double>(pictures->Pending()); });
  metrics.Sampled("zora_temp_files", "Files in the picture folder.", Gauge, {},
                  [this] { return temp_files.FilesAndBytes().first; });
  metrics.Sampled("zora_temp_bytes", "Bytes of the files in the picture folder.", Gauge, {},
                  [this] { return temp_files.FilesAndBytes().second; });
  metrics.Sampled("zora_email_list_lines", "Lines of the e-mail list.", Gauge, {},
                  [this] { return email_lines.Lines(); });
}

void TWebServer::Impl::Health(const THttpReply& reply) {
  const std::vector<std::string> problems = ServingProblems(config, ProcessSwissEphemeris());
  THttpResponse r;
  r.ContentType = "application/json";
  r.SetHeader("Cache-Control", "no-store");
  if (problems.empty()) {
    r.Body = "{\"status\":\"ok\",\"sessions\":" + std::to_string(sessions.Count()) + "}\n";
  } else {
    r.Status = 503;
    r.Body = "{\"status\":\"unavailable\",\"problems\":[";
    for (std::size_t i = 0; i < problems.size(); ++i) r.Body += (i ? "," : "") + JsonString(problems[i]);
    r.Body += "]}\n";
  }
  reply(std::move(r));
}

void TWebServer::Impl::Metrics(const THttpRequest& req, THttpReply reply) {
  const auto& allow = config.MetricsAllow;
  if (std::find(allow.begin(), allow.end(), req.ClientAddress) == allow.end())
    return reply(PlainTextResponse(403, "The figures are not served to this address."));
  // Counting Temp's files reads a folder: on the pool, not on an I/O thread.
  pool.Post([this, route = req.Route, id = req.RequestId, reply = std::move(reply)] {
    try {
      THttpResponse r = ContentResponse(metrics.Text(), kMetricsContentType);
      r.SetHeader("Cache-Control", "no-store");
      reply(std::move(r));
    } catch (...) {
      LogHandlerError("the figures", route, id, CaughtText());
      reply(PlainTextResponse(500, "Internal error"));
    }
  });
}

std::chrono::seconds TWebServer::Impl::LeftoverAge() const {
  return std::chrono::seconds(static_cast<long long>(config.PictureLeftoverHours * 3600));
}

void TWebServer::Impl::Reap() {
  using namespace std::chrono;
  const auto shortest = std::min<TSessionStore::Clock::duration>(
      sessions.Timeout(), Seconds(config.AnonymousSessionTimeoutSeconds));
  const auto sweep_period =
      duration_cast<milliseconds>(duration<double, std::milli>(config.PictureSweepMinutes * 60000));
  auto period = std::clamp(std::min(duration_cast<milliseconds>(shortest / 10), sweep_period),
                           milliseconds(200), milliseconds(30000));
  auto next_sweep = steady_clock::now() + sweep_period;
  std::unique_lock<std::mutex> lock(reaper_lock);
  while (!stopping) {
    reaper_wake.wait_for(lock, period);
    if (stopping) break;
    lock.unlock();
    sessions.RemoveExpired();
    logins->Prune();
    pictures->RemoveDue();
    if (steady_clock::now() >= next_sweep) {
      // Never a picture of the last minute: it may be one a run is writing, not yet counted.
      pictures->RemoveLeftovers(std::max(LeftoverAge(), seconds(60)));
      next_sweep = steady_clock::now() + sweep_period;
    }
    lock.lock();
  }
}

TWebServer::TWebServer(const TServerConfig& config, TIWServerController& controller) {
  if (controller.SessionTrackingMethod != tmURL)
    throw std::runtime_error("only URL session tracking is available");
  impl_ = std::make_unique<Impl>(config, controller);
}

TWebServer::~TWebServer() = default;

const THttpLimits& TWebServer::Limits() const { return impl_->listener.Limits(); }

int TWebServer::Bind() { return impl_->listener.Bind(); }

void TWebServer::Run() {
  // The pictures an earlier run of this instance left are nobody's now: counted, and removed
  // in the time a session's would be; older ones of anybody's go at once.
  impl_->pictures->AdoptLeftovers(impl_->config.SessionIdPrefix);
  impl_->pictures->RemoveLeftovers(impl_->LeftoverAge());
  std::thread reaper([this] { impl_->Reap(); });
  impl_->listener.Run();
  {
    std::lock_guard<std::mutex> g(impl_->reaper_lock);
    impl_->stopping = true;
  }
  impl_->reaper_wake.notify_all();
  reaper.join();
  impl_->sessions.Clear();
}

void TWebServer::Stop() { impl_->listener.Stop(); }

TSessionStore& TWebServer::Sessions() { return impl_->sessions; }

std::string TWebServer::Reload(const TServerConfig& fresh) {
  Impl& m = *impl_;
  std::vector<std::string> reloaded, restart;
  {
    std::lock_guard<std::mutex> g(m.keys_lock);
    std::set<std::string> names;
    for (const auto& [name, value] : m.keys) names.insert(name);
    for (const auto& [name, value] : fresh.Keys) names.insert(name);
    for (const std::string& name : names) {
      auto before = m.keys.find(name);
      auto after = fresh.Keys.find(name);
      const std::string old_value = before == m.keys.end() ? std::string() : before->second;
      const std::string new_value = after == fresh.Keys.end() ? std::string() : after->second;
      if (old_value == new_value) continue;
      (kReloadable.count(name) ? reloaded : restart).push_back(name);
    }
    // A setting that needs a restart keeps its running value: it is reported again until then.
    for (const auto& name : reloaded) {
      auto after = fresh.Keys.find(name);
      if (after == fresh.Keys.end()) m.keys.erase(name);
      else m.keys[name] = after->second;
    }
  }
  m.api.Reload(fresh.Api);
  m.settings->LiveAccessPasswordHash->Set(fresh.Page.AccessPasswordHash);
  m.logins->SetWaits(Impl::Seconds(fresh.LoginBackoffSeconds), Impl::Seconds(fresh.LoginBackoffMaxSeconds));
  m.sessions.SetLimits(static_cast<std::size_t>(fresh.MaxSessions),
                       static_cast<std::size_t>(std::max(0, fresh.NewSessionsPerMinute)));
  auto list = [](const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
  };
  std::string report = "configuration reloaded; changed and taken: " +
                       (reloaded.empty() ? "none" : list(reloaded));
  if (!restart.empty()) report += "; changed but kept until a restart: " + list(restart);
  return report;
}

}  // namespace zora

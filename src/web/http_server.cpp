#include "web/http_server.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "forecast/transit_table.h"
#include "web/email_list.h"
#include "web/http_transport.h"
#include "web/json_api.h"
#include "web/picture_keeper.h"
#include "web/served_files.h"
#include "web/server_routes.h"
#include "web/session_pages.h"
#include "web/worker_pool.h"

namespace zora {
namespace {

// On every answer, also the transport's own error answers.
const std::vector<std::pair<std::string, std::string>> kCommonHeaders = {
    {"Referrer-Policy", "no-referrer"}, {"X-Content-Type-Options", "nosniff"}};

}  // namespace

struct TWebServer::Impl {
  Impl(const TServerConfig& c, TIWServerController& ctl)
      : config(c),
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
              static_cast<std::size_t>(std::max(0, c.PasswordCheckQueue))),
        routes(
            ServerRoutes(Handlers(), {pages.SessionPrefix(), c.Page.HelpDocumentURL, c.Page.PublicTempURL})),
        pool(static_cast<std::size_t>(std::max(0, c.Threads))),
        password_checks(static_cast<std::size_t>(std::max(1, c.PasswordCheckThreads))) {}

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
    return std::make_shared<const TPageSettings>(std::move(page));
  }

  TServerHandlers Handlers();

  const TServerConfig config;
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
  h.ApiChart = api.Route(ChartCall);
  h.ApiCatalogues = api.Route(CataloguesCall);
  h.ApiForecast = api.Route(ForecastCall);
  h.ApiNotFound = api.NotFound();
  h.ApiMethodNotAllowed = api.MethodNotAllowed();
  h.ApiRefusal = [this](int status, const std::string& text) { return api.Refusal(status, text); };
  h.NewSession = pages.NewSession();
  h.SessionGet = pages.SessionGet();
  h.SessionPost = pages.SessionPost();
  h.PageScript = pages.PageScript();
  // The document states the session length that the sessions keep.
  h.HelpDocument = [this](THttpRequest, THttpReply reply) {
    reply(HelpDocumentResponse(config.HelpDocumentFile, controller.SessionTimeout));
  };
  h.TempFile = [this](THttpRequest req, THttpReply reply) {
    reply(TempFileResponse(settings->TempFolder(), req.Path.substr(config.Page.PublicTempURL.size())));
  };
  h.NotFound = [](THttpRequest, THttpReply reply) { reply(PlainTextResponse(404, "Not found")); };
  h.MethodNotAllowed = [](THttpRequest, THttpReply reply) {
    reply(PlainTextResponse(405, "Method not allowed"));
  };
  return h;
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

}  // namespace zora

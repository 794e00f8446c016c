#include "web/http_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "forecast/transit_table.h"
#include "web/form_submit.h"
#include "web/help_document.h"
#include "web/html_escape.h"
#include "web/http_transport.h"
#include "web/json_api.h"
#include "web/main_page.h"
#include "web/page_html.h"
#include "web/picture_keeper.h"
#include "web/worker_pool.h"

namespace zora {
namespace {

const char kBuiltInHelp[] =
#include "web/help_document.inc"
    ;

constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; img-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// On the page and on the JSON API's answers.
const std::vector<std::pair<std::string, std::string>> kPageSecurityHeaders = {
    {"Cache-Control", "no-store"}, {"Content-Security-Policy", kPagePolicy}, {"X-Frame-Options", "DENY"}};

// On every answer, also the transport's own error answers.
const std::vector<std::pair<std::string, std::string>> kCommonHeaders = {
    {"Referrer-Policy", "no-referrer"}, {"X-Content-Type-Options", "nosniff"}};

THttpResponse Content(std::string body, std::string content_type) {
  THttpResponse r;
  r.Body = std::move(body);
  r.ContentType = std::move(content_type);
  return r;
}

std::string ContentTypeOf(const std::string& name) {
  auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "gif") return "image/gif";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "bmp") return "image/bmp";
  if (ext == "pdf") return "application/pdf";
  if (ext == "html" || ext == "htm") return "text/html; charset=utf-8";
  if (ext == "txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// Reads a regular file without following a symbolic link at its last step.
// Opened without waiting, so that a named pipe or a device under the name
// cannot hold the server up; anything but a regular file is refused.
bool ReadRegularFile(const std::string& path, std::string& content) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, 0) == 0;
  if (ok) {
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (ok && got < content.size()) {
      ssize_t n = ::read(fd, content.data() + got, content.size() - got);
      if (n <= 0) ok = false;
      else got += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool IsServableTempName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-'))
      return false;
  return true;
}

struct TWebServer::Impl {
  Impl(const TServerConfig& c, TIWServerController& ctl)
      : config(c),
        controller(ctl),
        pictures(std::make_shared<TPictureKeeper>(
            c.Page.TempFolder(), std::chrono::seconds(static_cast<long long>(c.PictureKeepMinutes * 60)))),
        settings(WithKeeper(c.Page, pictures)),
        listener(
            c.Listen, c.Port, c.Http,
            [this](THttpRequest req, THttpReply reply) { Handle(std::move(req), std::move(reply)); },
            kCommonHeaders),
        logins(std::make_shared<TLoginThrottle>(Seconds(c.LoginBackoffSeconds),
                                                Seconds(c.LoginBackoffMaxSeconds))),
        sessions(ctl, settings, static_cast<std::size_t>(c.MaxSessions), TSessionStore::Clock::now,
                 TSessionPolicy{std::chrono::duration_cast<std::chrono::milliseconds>(
                                    Seconds(c.AnonymousSessionTimeoutSeconds)),
                                static_cast<std::size_t>(std::max(0, c.NewSessionsPerMinute)), logins,
                                c.SessionIdPrefix}),
        api(c.Api, settings, pool, kPageSecurityHeaders),
        pool(static_cast<std::size_t>(std::max(0, c.Threads))) {}

  static TLoginThrottle::Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<TLoginThrottle::Clock::duration>(std::chrono::duration<double>(s));
  }

  static std::shared_ptr<const TPageSettings> WithKeeper(TPageSettings page,
                                                         std::shared_ptr<TPictureKeeper> keeper) {
    page.Pictures = std::move(keeper);
    page.Transits = std::make_shared<TTransitTable>();
    return std::make_shared<const TPageSettings>(std::move(page));
  }

  const TServerConfig config;
  TIWServerController& controller;
  std::shared_ptr<TPictureKeeper> pictures;  // the pictures of ended sessions, removed in time
  std::shared_ptr<const TPageSettings> settings;
  // Destroyed in reverse: the pool first (its last tasks may still use the
  // sessions and answer), then the sessions, then the listener.
  THttpListener listener;
  std::shared_ptr<TLoginThrottle> logins;
  TSessionStore sessions;
  // The API's calls run on the pool, which is made after it (the API only keeps the reference)
  // and ended before it, so that no call outlives it.
  TJsonApi api;
  TWorkerPool pool;

  std::mutex reaper_lock;
  std::condition_variable reaper_wake;
  bool stopping = false;

  std::string SessionPath(const std::string& id) const { return "/" + controller.ExecCmd + "/" + id; }

  void Handle(THttpRequest req, THttpReply reply);
  // Runs work on the pool; whatever escapes it is answered with 500.
  void OnPool(THttpReply reply, std::function<THttpResponse()> work);
  THttpResponse NewSessionRedirect(const std::string& client);
  THttpResponse ServePage(TIWApplication& s);
  THttpResponse SessionGet(TIWApplication& s);
  THttpResponse SessionPost(TIWApplication& s, const THttpRequest& req);
  THttpResponse ServeTemp(const std::string& path) const;
  THttpResponse ServeHelp() const;
  void Reap();
};

void TWebServer::Impl::OnPool(THttpReply reply, std::function<THttpResponse()> work) {
  pool.Post([reply = std::move(reply), work = std::move(work)] {
    try {
      reply(work());
    } catch (...) {
      reply(PlainTextResponse(500, "Internal error"));
    }
  });
}

void TWebServer::Impl::Handle(THttpRequest req, THttpReply reply) {
  if (TJsonApi::IsApiPath(req.Path)) return api.Handle(req, std::move(reply));
  const bool get = req.Method == "GET" || req.Method == "HEAD";
  const bool post = req.Method == "POST";
  if (!get && !post) {
    THttpResponse r = PlainTextResponse(405, "Method not allowed");
    r.SetHeader("Allow", "GET, HEAD, POST");
    return reply(std::move(r));
  }
  const std::string& path = req.Path;
  if (path == "/" && get)
    return OnPool(std::move(reply),
                  [this, client = req.ClientAddress] { return NewSessionRedirect(client); });

  const std::string session_prefix = "/" + controller.ExecCmd + "/";
  if (path.size() >= session_prefix.size() && path.compare(0, session_prefix.size(), session_prefix) == 0) {
    // A malformed or unknown session identifier is no session: a fresh page.
    std::string id = path.substr(session_prefix.size());
    if (!IsSessionIdForm(id))
      return OnPool(std::move(reply),
                    [this, client = req.ClientAddress] { return NewSessionRedirect(client); });
    auto request = std::make_shared<THttpRequest>(std::move(req));
    pool.Post([this, id = std::move(id), request, reply = std::move(reply)] {
      try {
        auto s = sessions.Find(id);
        if (!s) return reply(NewSessionRedirect(request->ClientAddress));
        // One request of a session at a time: the others wait on its queue, not on a thread.
        s->Queue->Post(pool, [this, s, request, reply] {
          try {
            reply(request->Method == "POST" ? SessionPost(*s, *request) : SessionGet(*s));
          } catch (...) {
            reply(PlainTextResponse(500, "Internal error"));
          }
          s->Touch(TIWApplication::Clock::now());
        });
      } catch (...) {
        reply(PlainTextResponse(500, "Internal error"));
      }
    });
    return;
  }
  if (!get) return reply(PlainTextResponse(404, "Not found"));

  if (path == kPageScriptPath) {
    THttpResponse r = Content(kPageScript, "text/javascript; charset=utf-8");
    r.SetHeader("Cache-Control", "no-cache");
    return reply(std::move(r));
  }
  const std::string& help = config.Page.HelpDocumentURL;
  if (!help.empty() && help[0] == '/' && help.find_first_of("?#") == std::string::npos && path == help)
    return reply(ServeHelp());
  const std::string& temp = config.Page.PublicTempURL;
  if (!temp.empty() && temp[0] == '/' && path.size() > temp.size() && path.compare(0, temp.size(), temp) == 0)
    return reply(ServeTemp(path));
  reply(PlainTextResponse(404, "Not found"));
}

THttpResponse TWebServer::Impl::NewSessionRedirect(const std::string& client) {
  TSessionRefusal refusal = TSessionRefusal::None;
  auto s = sessions.Create(client, &refusal);
  if (!s && refusal == TSessionRefusal::TooManyNew) {
    THttpResponse r = PlainTextResponse(
        429, "Too many new sessions from your address; please try again in a minute.");
    r.SetHeader("Retry-After", "60");
    return r;
  }
  if (!s) {
    THttpResponse r = PlainTextResponse(503, "Too many visitors at the moment; please try again later.");
    r.SetHeader("Retry-After", "60");
    return r;
  }
  THttpResponse r;
  r.Status = 303;
  r.SetHeader("Cache-Control", "no-store");
  r.SetHeader("Location", SessionPath(s->AppID()));
  return r;
}

THttpResponse TWebServer::Impl::ServePage(TIWApplication& s) {
  TformMain& page = *s.MainForm;
  THttpResponse r = Content(RenderPage(page, SessionPath(s.AppID()), page.TakeMessages()),
                            "text/html; charset=utf-8");
  for (const auto& [name, value] : kPageSecurityHeaders) r.SetHeader(name, value);
  return r;
}

THttpResponse TWebServer::Impl::SessionGet(TIWApplication& s) { return ServePage(s); }

THttpResponse TWebServer::Impl::SessionPost(TIWApplication& s, const THttpRequest& req) {
  std::vector<TFormField> fields;
  if (req.ContentType.rfind("application/x-www-form-urlencoded", 0) != 0)
    return PlainTextResponse(415, "The page sends its form as application/x-www-form-urlencoded.");
  if (!DecodeFormBody(req.Body, fields)) return PlainTextResponse(413, "The form is too large or malformed.");

  TformMain& page = *s.MainForm;
  page.ClientAddress = req.ClientAddress;
  TFormResult form = ApplyFormSubmission(page, fields);
  if (form.Accepted && form.Event) {
    std::string error = RunPageHandler(form.Event);
    if (!error.empty()) error = VisitorMessage(error, *settings);
    if (!error.empty() && !ShowExceptionOnPage(controller, page, error)) {
      // The other display modes show the message on a page of its own.
      THttpResponse r = Content(
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Error</title></head><body><p>" +
              HtmlEscape(error) + "</p><p><a href=\"" + SessionPath(s.AppID()) +
              "\">Back to the page</a></p></body></html>",
          "text/html; charset=utf-8");
      r.SetHeader("Cache-Control", "no-store");
      return r;
    }
  }
  return ServePage(s);
}

THttpResponse TWebServer::Impl::ServeTemp(const std::string& path) const {
  const std::string name = path.substr(config.Page.PublicTempURL.size());
  std::string content;
  if (!IsServableTempName(name) || !ReadRegularFile(settings->TempFolder() + name, content))
    return PlainTextResponse(404, "Not found");
  THttpResponse r = Content(std::move(content), ContentTypeOf(name));
  r.SetHeader("Cache-Control", "no-cache");
  return r;
}

THttpResponse TWebServer::Impl::ServeHelp() const {
  // The document states the session length that the sessions keep.
  const double minutes = controller.SessionTimeout;
  if (config.HelpDocumentFile.empty())
    return Content(WithSessionLength(std::string(kBuiltInHelp, sizeof kBuiltInHelp - 1), minutes),
                   "text/html; charset=utf-8");
  std::string content;
  if (!ReadRegularFile(config.HelpDocumentFile, content)) return PlainTextResponse(404, "Not found");
  const std::string type = ContentTypeOf(config.HelpDocumentFile);
  if (type.rfind("text/html", 0) == 0) content = WithSessionLength(std::move(content), minutes);
  return Content(std::move(content), type);
}

void TWebServer::Impl::Reap() {
  using namespace std::chrono;
  const auto shortest = std::min<TSessionStore::Clock::duration>(
      sessions.Timeout(), Seconds(config.AnonymousSessionTimeoutSeconds));
  auto period = std::clamp(duration_cast<milliseconds>(shortest / 10), milliseconds(200),
                           milliseconds(30000));
  std::unique_lock<std::mutex> lock(reaper_lock);
  while (!stopping) {
    reaper_wake.wait_for(lock, period);
    if (stopping) break;
    lock.unlock();
    sessions.RemoveExpired();
    logins->Prune();
    pictures->RemoveDue();
    lock.lock();
  }
}

TWebServer::TWebServer(const TServerConfig& config, TIWServerController& controller) {
  if (controller.SessionTrackingMethod != tmURL)
    throw std::runtime_error("only URL session tracking is available");
  impl_ = std::make_unique<Impl>(config, controller);
}

TWebServer::~TWebServer() = default;

int TWebServer::Bind() { return impl_->listener.Bind(); }

void TWebServer::Run() {
  impl_->pictures->RemoveLeftovers(
      std::chrono::seconds(static_cast<long long>(impl_->config.PictureLeftoverHours * 3600)));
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

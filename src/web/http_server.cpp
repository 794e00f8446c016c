#include "web/http_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "web/main_page.h"
#include "web/form_submit.h"
#include "web/page_html.h"
#include "web/html_escape.h"

namespace zora {
namespace {

const char kBuiltInHelp[] =
#include "web/help_document.inc"
    ;

constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; img-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

void CommonHeaders(httplib::Response& res) {
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("X-Content-Type-Options", "nosniff");
}

void PlainError(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain; charset=utf-8");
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
bool ReadRegularFile(const std::string& path, std::string& content) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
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

// Routes are regular expressions; a configured path is matched literally.
std::string RegexEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

bool IsServableTempName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
          c == '-'))
      return false;
  return true;
}

struct TWebServer::Impl {
  Impl(const TServerConfig& c, TIWServerController& ctl)
      : config(c),
        controller(ctl),
        settings(std::make_shared<const TPageSettings>(c.Page)),
        sessions(ctl, settings, static_cast<std::size_t>(c.MaxSessions)) {}

  const TServerConfig config;
  TIWServerController& controller;
  std::shared_ptr<const TPageSettings> settings;
  TSessionStore sessions;
  httplib::Server server;
  int port = 0;

  std::mutex reaper_lock;
  std::condition_variable reaper_wake;
  bool stopping = false;
  // A stop asked for before the library's loop runs would be lost there, so
  // it is remembered and carried out as soon as the loop runs.
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> stop_done{false};
  void CarryOutStop() {
    if (stop_requested && server.is_running() && !stop_done.exchange(true)) server.stop();
  }

  std::string SessionPath(const std::string& id) const { return "/" + controller.ExecCmd + "/" + id; }

  void Setup();
  void NewSessionRedirect(httplib::Response& res);
  void ServePage(TIWApplication& s, httplib::Response& res, std::vector<std::string> extra_alerts = {});
  void HandleSessionGet(const httplib::Request& req, httplib::Response& res);
  void HandleSessionPost(const httplib::Request& req, httplib::Response& res);
  void ServeTemp(const httplib::Request& req, httplib::Response& res);
  void ServeHelp(httplib::Response& res);
  void Reap();
};

void TWebServer::Impl::NewSessionRedirect(httplib::Response& res) {
  auto s = sessions.Create();
  if (!s) {
    res.set_header("Retry-After", "60");
    PlainError(res, 503, "Too many visitors at the moment; please try again later.");
    return;
  }
  res.set_header("Cache-Control", "no-store");
  res.set_redirect(SessionPath(s->AppID()), 303);
}

void TWebServer::Impl::ServePage(TIWApplication& s, httplib::Response& res, std::vector<std::string> alerts) {
  TformMain& page = *s.MainForm;
  auto messages = page.TakeMessages();
  messages.insert(messages.end(), alerts.begin(), alerts.end());
  res.set_header("Cache-Control", "no-store");
  res.set_header("Content-Security-Policy", kPagePolicy);
  res.set_header("X-Frame-Options", "DENY");
  res.set_content(RenderPage(page, SessionPath(s.AppID()), messages), "text/html; charset=utf-8");
}

void TWebServer::Impl::HandleSessionGet(const httplib::Request& req, httplib::Response& res) {
  auto s = sessions.Find(req.matches[1]);
  if (!s) return NewSessionRedirect(res);
  std::lock_guard<std::mutex> one_at_a_time(s->Lock);
  ServePage(*s, res);
  s->Touch(TIWApplication::Clock::now());
}

void TWebServer::Impl::HandleSessionPost(const httplib::Request& req, httplib::Response& res) {
  auto s = sessions.Find(req.matches[1]);
  if (!s) return NewSessionRedirect(res);  // an ended session: a fresh page
  std::vector<TFormField> fields;
  if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0)
    return PlainError(res, 415, "The page sends its form as application/x-www-form-urlencoded.");
  if (!DecodeFormBody(req.body, fields)) return PlainError(res, 413, "The form is too large or malformed.");

  std::lock_guard<std::mutex> one_at_a_time(s->Lock);
  TformMain& page = *s->MainForm;
  TFormResult form = ApplyFormSubmission(page, fields);
  if (form.Accepted && form.Event) {
    std::string error = RunPageHandler(form.Event);
    if (!error.empty() && !ShowExceptionOnPage(controller, page, error)) {
      // The other display modes show the message on a page of its own.
      res.set_header("Cache-Control", "no-store");
      res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Error</title></head><body><p>" +
                          HtmlEscape(error) + "</p><p><a href=\"" + SessionPath(s->AppID()) +
                          "\">Back to the page</a></p></body></html>",
                      "text/html; charset=utf-8");
      s->Touch(TIWApplication::Clock::now());
      return;
    }
  }
  ServePage(*s, res);
  s->Touch(TIWApplication::Clock::now());
}

void TWebServer::Impl::ServeTemp(const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.path.substr(config.Page.PublicTempURL.size());
  std::string content;
  if (!IsServableTempName(name) || !ReadRegularFile(settings->TempFolder() + name, content))
    return PlainError(res, 404, "Not found");
  res.set_header("Cache-Control", "no-cache");
  res.set_content(std::move(content), ContentTypeOf(name).c_str());
}

void TWebServer::Impl::ServeHelp(httplib::Response& res) {
  if (config.HelpDocumentFile.empty()) {
    res.set_content(kBuiltInHelp, sizeof kBuiltInHelp - 1, "text/html; charset=utf-8");
    return;
  }
  std::string content;
  if (!ReadRegularFile(config.HelpDocumentFile, content)) return PlainError(res, 404, "Not found");
  res.set_content(std::move(content), ContentTypeOf(config.HelpDocumentFile).c_str());
}

void TWebServer::Impl::Setup() {
  server.set_tcp_nodelay(true);  // keep-alive requests stall on loopback without it
  server.set_keep_alive_max_count(1000);
  server.set_keep_alive_timeout(3);
  server.set_read_timeout(10);
  server.set_write_timeout(10);
  server.set_payload_max_length(64 * 1024);
  if (config.Threads > 0) {
    const std::size_t n = static_cast<std::size_t>(config.Threads);
    server.new_task_queue = [n] { return new httplib::ThreadPool(n); };
  }

  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
    CommonHeaders(res);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    PlainError(res, 500, "Internal error");
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      const char* text = res.status == 413 ? "Request too large" : res.status == 404 ? "Not found" : "Bad request";
      PlainError(res, res.status, text);
    }
  });

  const std::string session_pattern = "/" + controller.ExecCmd + "/([0-9a-f]{32})";
  server.Get("/", [this](const httplib::Request&, httplib::Response& res) { NewSessionRedirect(res); });
  server.Get(session_pattern, [this](const httplib::Request& req, httplib::Response& res) { HandleSessionGet(req, res); });
  server.Post(session_pattern,
              [this](const httplib::Request& req, httplib::Response& res) { HandleSessionPost(req, res); });
  // A malformed session identifier is no session: a fresh page.
  server.Get("/" + controller.ExecCmd + "/.*", [this](const httplib::Request&, httplib::Response& res) {
    NewSessionRedirect(res);
  });
  server.Post("/" + controller.ExecCmd + "/.*", [this](const httplib::Request&, httplib::Response& res) {
    NewSessionRedirect(res);
  });
  server.Get(kPageScriptPath, [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    res.set_content(kPageScript, "text/javascript; charset=utf-8");
  });
  const std::string& help = config.Page.HelpDocumentURL;
  if (!help.empty() && help[0] == '/' && help.find_first_of("?#") == std::string::npos)
    server.Get(RegexEscape(help), [this](const httplib::Request&, httplib::Response& res) { ServeHelp(res); });
  const std::string& temp = config.Page.PublicTempURL;
  if (!temp.empty() && temp[0] == '/') {
    server.Get(".*", [this, temp](const httplib::Request& req, httplib::Response& res) {
      if (req.path.size() > temp.size() && req.path.compare(0, temp.size(), temp) == 0) return ServeTemp(req, res);
      PlainError(res, 404, "Not found");
    });
  }
}

void TWebServer::Impl::Reap() {
  using namespace std::chrono;
  auto period = std::clamp(duration_cast<milliseconds>(sessions.Timeout() / 10), milliseconds(200), milliseconds(30000));
  std::unique_lock<std::mutex> lock(reaper_lock);
  while (!stopping) {
    reaper_wake.wait_for(lock, stop_requested ? milliseconds(10) : period);
    if (stopping) break;
    lock.unlock();
    if (stop_requested) CarryOutStop();
    else sessions.RemoveExpired();
    lock.lock();
  }
}

TWebServer::TWebServer(const TServerConfig& config, TIWServerController& controller)
    : impl_(std::make_unique<Impl>(config, controller)) {
  if (controller.SessionTrackingMethod != tmURL)
    throw std::runtime_error("only URL session tracking is available");
  impl_->Setup();
}

TWebServer::~TWebServer() = default;

int TWebServer::Bind() {
  const auto& c = impl_->config;
  bool ok;
  if (c.Port == 0) {
    impl_->port = impl_->server.bind_to_any_port(c.Listen);
    ok = impl_->port > 0;
  } else {
    ok = impl_->server.bind_to_port(c.Listen, c.Port);
    impl_->port = c.Port;
  }
  if (!ok)
    throw std::runtime_error("cannot listen on " + c.Listen + ":" + std::to_string(c.Port) +
                             " (the port is in use or the address is not available)");
  return impl_->port;
}

void TWebServer::Run() {
  std::thread reaper([this] { impl_->Reap(); });
  impl_->server.listen_after_bind();
  {
    std::lock_guard<std::mutex> g(impl_->reaper_lock);
    impl_->stopping = true;
  }
  impl_->reaper_wake.notify_all();
  reaper.join();
  impl_->sessions.Clear();
}

void TWebServer::Stop() {
  impl_->stop_requested = true;
  impl_->CarryOutStop();
  std::lock_guard<std::mutex> g(impl_->reaper_lock);
  impl_->reaper_wake.notify_all();
}

TSessionStore& TWebServer::Sessions() { return impl_->sessions; }

}  // namespace zora

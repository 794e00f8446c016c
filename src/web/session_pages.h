// The page's side of the server: a new session for a visitor without one, each session's page
// as its URL asks for it and the form it posts, and the page's script. The handlers run on an
// I/O thread and hand the work to the worker pool; requests of one session run one at a time,
// in order, on its queue.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "web/http_transport.h"
#include "web/server_config.h"
#include "web/server_controller.h"
#include "web/worker_pool.h"

namespace zora {

class TMetricRegistry;

// On the page and on the JSON API's answers.
extern const std::vector<std::pair<std::string, std::string>> kPageSecurityHeaders;

class TSessionPages {
 public:
  // Keeps the references; each must outlive the pool's last task.
  // metrics: where the page events' times go (none: nowhere).
  TSessionPages(TIWServerController& controller, std::shared_ptr<const TPageSettings> settings,
                TSessionStore& sessions, TWorkerPool& pool, TMetricRegistry* metrics = nullptr)
      : controller_(controller),
        settings_(std::move(settings)),
        sessions_(sessions),
        pool_(pool),
        metrics_(metrics) {}

  // "/EXEC/": the sessions' URLs begin with it, the identifier follows.
  std::string SessionPrefix() const { return "/" + controller_.ExecCmd + "/"; }

  // A new session: a redirect to its page (429 or 503 with Retry-After when refused).
  THttpHandler NewSession();
  // The page of the session in the URL as it stands; a malformed or unknown identifier gets a
  // new session.
  THttpHandler SessionGet();
  // The form of the session's page posted: applied, its event run, the page answered.
  THttpHandler SessionPost();
  // The page's script.
  THttpHandler PageScript() const;

 private:
  using TAnswer = THttpResponse (TSessionPages::*)(TIWApplication&, const THttpRequest&);
  THttpHandler SessionRoute(TAnswer answer);
  // Runs work on the pool; whatever escapes it is logged and answered with 500.
  void OnPool(const THttpRequest& req, THttpReply reply, std::function<THttpResponse()> work);
  std::string SessionPath(const std::string& id) const { return SessionPrefix() + id; }
  THttpResponse NewSessionRedirect(const std::string& client);
  THttpResponse ServePage(TIWApplication& s);
  THttpResponse Page(TIWApplication& s, const THttpRequest& req);
  THttpResponse Form(TIWApplication& s, const THttpRequest& req);

  TIWServerController& controller_;
  const std::shared_ptr<const TPageSettings> settings_;
  TSessionStore& sessions_;
  TWorkerPool& pool_;
  TMetricRegistry* const metrics_;
};

}  // namespace zora

// The page's side of the server: a new session for a visitor without one, each session's page
// as its URL asks for it and the form it posts, and the page's script. The handlers run on an
// I/O thread and hand the work to the worker pool; requests of one session run one at a time,
// in order, on its queue.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "web/http_transport.h"
#include "web/main_page.h"
#include "web/server_config.h"
#include "web/server_controller.h"
#include "web/worker_pool.h"

namespace zora {

class TMetricRegistry;

// On the page and on the JSON API's answers.
extern const std::vector<std::pair<std::string, std::string>> kPageSecurityHeaders;

class TSessionPages {
 public:
  // Keeps the references; each must outlive the pools' last tasks. The logins' password checks
  // run on checks, at most check_queue of them waiting for its threads; a login beyond is
  // answered at once with the back-off's message. metrics: where the page events' times go
  // (none: nowhere).
  TSessionPages(TIWServerController& controller, std::shared_ptr<const TPageSettings> settings,
                TSessionStore& sessions, TWorkerPool& pool, TWorkerPool& checks, std::size_t check_queue,
                TMetricRegistry* metrics = nullptr)
      : controller_(controller),
        settings_(std::move(settings)),
        sessions_(sessions),
        pool_(pool),
        checks_(checks),
        check_queue_(check_queue),
        metrics_(metrics) {}

  // "/EXEC/": the sessions' URLs begin with it, the identifier follows.
  std::string SessionPrefix() const { return "/" + controller_.ExecCmd + "/"; }

  // A new session: a redirect to its page (429 or 503 with Retry-After when refused).
  THttpHandler NewSession();
  // The page of the session in the URL as it stands; a malformed or unknown identifier gets a
  // new session.
  THttpHandler SessionGet();
  // The form of the session's page posted: applied, its event run, and answered with 303 to the
  // session's page, whose next rendering shows the state and the alerts the post left.
  THttpHandler SessionPost();
  // A forecast's details view (/EXEC/<id>/details/<n>) and its values as CSV or JSON
  // (".../<n>.csv", ".../<n>.json"), for picture n (1 or 2) of the session's page.
  THttpHandler SessionDetails();
  // The page's script.
  THttpHandler PageScript() const;

 private:
  // Answers a request of the session through reply, at once or later (from another thread).
  using TAnswer = void (TSessionPages::*)(const std::shared_ptr<TIWApplication>&, const THttpRequest&,
                                          const THttpReply&);
  THttpHandler SessionRoute(TAnswer answer);
  // Runs work on the pool; whatever escapes it is logged and answered with 500.
  void OnPool(const THttpRequest& req, THttpReply reply, std::function<THttpResponse()> work);
  std::string SessionPath(const std::string& id) const { return SessionPrefix() + id; }
  // ended: the request named a session that does not exist (any more); the new page says so.
  THttpResponse NewSessionRedirect(const std::string& client, bool ended = false);
  THttpResponse SeeOther(const std::string& location) const;
  THttpResponse ServePage(TIWApplication& s);
  void Page(const std::shared_ptr<TIWApplication>& s, const THttpRequest& req, const THttpReply& reply);
  void Form(const std::shared_ptr<TIWApplication>& s, const THttpRequest& req, const THttpReply& reply);
  // A view of the session's page (a forecast's details or its data), as Details answers it.
  void DetailsView(const std::shared_ptr<TIWApplication>& s, const THttpRequest& req,
                   const THttpReply& reply);
  THttpResponse Details(TIWApplication& s, const THttpRequest& req);
  // A page event under way: when it began and what it is, for its figures and its log lines.
  struct TEventRun {
    std::chrono::steady_clock::time_point Start;
    std::string Route, RequestId, EventControl;
  };
  // The page after the event: its time counted, the escaped error (if any) logged and shown as
  // the controller says.
  THttpResponse AfterEvent(TIWApplication& s, const TEventRun& run, const std::string& error);
  // Checks the password of the login the event left on the password pool, then goes on with
  // the login on the worker pool and answers.
  void CheckPassword(const std::shared_ptr<TIWApplication>& s, TPendingLogin login, TEventRun run,
                     const THttpReply& reply);

  TIWServerController& controller_;
  const std::shared_ptr<const TPageSettings> settings_;
  TSessionStore& sessions_;
  TWorkerPool& pool_;
  TWorkerPool& checks_;
  const std::size_t check_queue_;
  TMetricRegistry* const metrics_;
};

}  // namespace zora

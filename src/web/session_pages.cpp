#include "web/session_pages.h"

#include <chrono>

#include "base/metrics.h"
#include "web/forecast_details.h"
#include "web/form_submit.h"
#include "web/html_escape.h"
#include "web/main_page.h"
#include "web/page_html.h"
#include "web/password_hash.h"
#include "web/served_files.h"
#include "web/server_log.h"

namespace zora {
namespace {

constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; img-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// The focus goes back to the control that acted; when the action hid it (the login), to the
// first control of the view now shown.
void FocusAfter(TformMain& page, const std::string& control) {
  const TIWControl* c = page.FindControl(control);
  if (!c || !c->Visible)
    c = page.LoggedIn() ? static_cast<const TIWControl*>(&page.IWComboBox1) : &page.IWEdit2;
  page.FocusControl = c->Name;
}

// The page's events by what they do, for the figures.
std::string PageEventName(const std::string& control) {
  if (control == "IWButton2") return "calculate";
  if (control == "IWButton17") return "search";
  if (control == "IWButton10") return "login";
  if (control == "IWComboBox1") return "catalogue";
  return control;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>> kPageSecurityHeaders = {
    {"Cache-Control", "no-store"}, {"Content-Security-Policy", kPagePolicy}, {"X-Frame-Options", "DENY"}};

void TSessionPages::OnPool(const THttpRequest& req, THttpReply reply, std::function<THttpResponse()> work) {
  pool_.Post([route = req.Route, id = req.RequestId, reply = std::move(reply), work = std::move(work)] {
    try {
      reply(work());
    } catch (...) {
      LogHandlerError("a page task", route, id, CaughtText());
      reply(PlainTextResponse(500, "Internal error"));
    }
  });
}

THttpHandler TSessionPages::NewSession() {
  return [this](const THttpRequest& req, THttpReply reply) {
    OnPool(req, std::move(reply), [this, client = req.ClientAddress] { return NewSessionRedirect(client); });
  };
}

THttpHandler TSessionPages::SessionGet() { return SessionRoute(&TSessionPages::Page); }

THttpHandler TSessionPages::SessionPost() { return SessionRoute(&TSessionPages::Form); }

THttpHandler TSessionPages::SessionDetails() { return SessionRoute(&TSessionPages::DetailsView); }

THttpHandler TSessionPages::SessionRoute(TAnswer answer) {
  return [this, answer](THttpRequest req, THttpReply reply) {
    // A malformed or unknown session identifier is no session: a fresh page. A view of the
    // session's page has the identifier as its first segment.
    std::string id = req.Path.substr(SessionPrefix().size());
    if (answer == &TSessionPages::DetailsView) id = id.substr(0, id.find('/'));
    if (!IsSessionIdForm(id))
      return OnPool(req, std::move(reply),
                    [this, client = req.ClientAddress] { return NewSessionRedirect(client); });
    auto request = std::make_shared<THttpRequest>(std::move(req));
    pool_.Post([this, answer, id = std::move(id), request, reply = std::move(reply)] {
      try {
        auto s = sessions_.Find(id);
        // A session of this form that is not there has ended (or never was): the new page says so.
        if (!s) return reply(NewSessionRedirect(request->ClientAddress, true));
        // One request of a session at a time: the others wait on its queue, not on a thread,
        // also while a login's password is checked elsewhere. An idle session's request starts
        // here, on this worker.
        s->Queue->RunOrPostAsync(pool_, [this, answer, s, request, reply](const TSerialQueue::TDone& done) {
          THttpReply finish = [s, reply, done](THttpResponse r) {
            reply(std::move(r));
            s->Touch(TIWApplication::Clock::now());
            done();
          };
          try {
            (this->*answer)(s, *request, finish);
          } catch (...) {
            LogHandlerError("a session's page", request->Route, request->RequestId, CaughtText());
            finish(PlainTextResponse(500, "Internal error"));
          }
        });
      } catch (...) {
        LogHandlerError("the session lookup", request->Route, request->RequestId, CaughtText());
        reply(PlainTextResponse(500, "Internal error"));
      }
    });
  };
}

THttpHandler TSessionPages::PageScript() const {
  return [](const THttpRequest&, const THttpReply& reply) {
    THttpResponse r = ContentResponse(kPageScript, "text/javascript; charset=utf-8");
    r.SetHeader("Cache-Control", "no-cache");
    reply(std::move(r));
  };
}

THttpResponse TSessionPages::SeeOther(const std::string& location) const {
  THttpResponse r;
  r.Status = 303;
  r.SetHeader("Cache-Control", "no-store");
  r.SetHeader("Location", location);
  return r;
}

THttpResponse TSessionPages::NewSessionRedirect(const std::string& client, bool ended) {
  TSessionRefusal refusal = TSessionRefusal::None;
  auto s = sessions_.Create(client, &refusal);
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
  // Nobody else knows the new identifier yet: its page is this request's alone.
  if (ended) s->MainForm->ShowMessage(kSessionEndedMessage);
  return SeeOther(SessionPath(s->AppID()));
}

THttpResponse TSessionPages::ServePage(TIWApplication& s) {
  TformMain& page = *s.MainForm;
  THttpResponse r = ContentResponse(RenderPage(page, SessionPath(s.AppID()), page.TakeMessages()),
                                    "text/html; charset=utf-8");
  for (const auto& [name, value] : kPageSecurityHeaders) r.SetHeader(name, value);
  // A visitor at the login form may be typing: the store ends such a session last.
  if (!page.LoggedIn()) s.LoginFormShown(TIWApplication::Clock::now());
  return r;
}

void TSessionPages::Page(const std::shared_ptr<TIWApplication>& s, const THttpRequest&,
                         const THttpReply& reply) {
  reply(ServePage(*s));
}

void TSessionPages::Form(const std::shared_ptr<TIWApplication>& s, const THttpRequest& req,
                         const THttpReply& reply) {
  std::vector<TFormField> fields;
  if (req.ContentType.rfind("application/x-www-form-urlencoded", 0) != 0)
    return reply(PlainTextResponse(415, "The page sends its form as application/x-www-form-urlencoded."));
  switch (DecodeFormFields(req.Body, fields)) {
    case TFormDecoding::Decoded: break;
    case TFormDecoding::TooLarge: return reply(PlainTextResponse(413, "The form is too large."));
    case TFormDecoding::Malformed: return reply(PlainTextResponse(400, "The form is malformed."));
  }

  TformMain& page = *s->MainForm;
  page.ClientAddress = req.ClientAddress;
  page.DeferPasswordCheck = true;
  TFormResult form = ApplyFormSubmission(page, fields);
  if (form.Stale) page.ShowMessage(kPageChangedMessage);
  // Post/Redirect/Get: the browser fetches the page as it now stands, so that Reload and Back
  // show it again instead of posting the action a second time.
  if (!form.Accepted || !form.Event) return reply(SeeOther(SessionPath(s->AppID())));
  TEventRun run{std::chrono::steady_clock::now(), req.Route, req.RequestId, form.EventControl};
  const std::string error = RunPageHandler(form.Event);
  if (auto login = page.TakePendingLogin()) return CheckPassword(s, std::move(*login), std::move(run), reply);
  reply(AfterEvent(*s, run, error));
}

void TSessionPages::CheckPassword(const std::shared_ptr<TIWApplication>& s, TPendingLogin login,
                                  TEventRun run, const THttpReply& reply) {
  auto pending = std::make_shared<TPendingLogin>(std::move(login));
  // Goes on with the login once its verdict is known; whatever escapes is answered with 500.
  auto go_on = [this, s, pending, run = std::move(run), reply](TPasswordVerdict verdict) {
    try {
      const std::string error = RunPageHandler([&] { s->MainForm->FinishLogin(*pending, verdict); });
      reply(AfterEvent(*s, run, error));
    } catch (...) {
      LogHandlerError("a login", run.Route, run.RequestId, CaughtText());
      reply(PlainTextResponse(500, "Internal error"));
    }
  };
  // The check runs on its own pool so that no worker waits for it; the rest of the login goes
  // back to the workers.
  const bool queued = checks_.TryPost(
      [this, pending, go_on] {
        TPasswordVerdict verdict = TPasswordVerdict::NotChecked;  // the password library failed
        try {
          const bool match = VerifyAccessPassword(pending->Password, settings_->CurrentAccessPasswordHash());
          verdict = match ? TPasswordVerdict::Match : TPasswordVerdict::NoMatch;
        } catch (...) {
          LogServerEvent(TLogLevel::Error, "a password check failed: " + CaughtText());
        }
        pending->Password.clear();
        pool_.Post([go_on, verdict] { go_on(verdict); });
      },
      check_queue_);
  if (!queued) go_on(TPasswordVerdict::NotChecked);
}

THttpResponse TSessionPages::AfterEvent(TIWApplication& s, const TEventRun& run, const std::string& escaped) {
  if (metrics_)
    metrics_
        ->Histogram("zora_page_event_duration_seconds",
                    "Time a page event took (calculate, search, login, catalogue).", DurationBuckets(),
                    {{"event", PageEventName(run.EventControl)}})
        .Observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - run.Start).count());
  TformMain& page = *s.MainForm;
  std::string error = escaped;
  if (!error.empty()) {
    LogServerEvent(TLogLevel::Error, "error shown to a visitor (route " + run.Route + ", request " +
                                         run.RequestId + ", event " + run.EventControl + "): " + error);
    error = VisitorMessage(error, *settings_);
  }
  if (!error.empty() && !ShowExceptionOnPage(controller_, page, error)) {
    // The other display modes show the message on a page of its own.
    THttpResponse r = ContentResponse(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Error</title></head><body><p>" +
            HtmlEscape(error) + "</p><p><a href=\"" + SessionPath(s.AppID()) +
            "\">Back to the page</a></p></body></html>",
        "text/html; charset=utf-8");
    r.SetHeader("Cache-Control", "no-store");
    return r;
  }
  FocusAfter(page, run.EventControl);
  return SeeOther(SessionPath(s.AppID()));
}

void TSessionPages::DetailsView(const std::shared_ptr<TIWApplication>& s, const THttpRequest& req,
                                const THttpReply& reply) {
  reply(Details(*s, req));
}

THttpResponse TSessionPages::Details(TIWApplication& s, const THttpRequest& req) {
  // The last segment: "1", "2", "1.csv", "2.json", ...
  const std::string last = req.Path.substr(req.Path.rfind('/') + 1);
  const std::size_t dot = last.find('.');
  const std::string number = last.substr(0, dot);
  const std::string format = dot == std::string::npos ? std::string() : last.substr(dot + 1);
  const int n = number == "1" ? 1 : number == "2" ? 2 : 0;
  if (n == 0 || (!format.empty() && format != "csv" && format != "json"))
    return PlainTextResponse(404, "Not found");
  TformMain& page = *s.MainForm;
  // A view of a forecast the page no longer shows (a new search, another window's Calculate):
  // the page as it stands.
  if (!page.LoggedIn() || !page.HasForecast(n))
    return format.empty() ? SeeOther(SessionPath(s.AppID())) : PlainTextResponse(404, "Not found");
  TPageForecast& forecast = page.Forecasts[n - 1];
  const std::vector<TExplainedSample>* samples = nullptr;
  std::string error = RunPageHandler([&] { samples = &ExplainedSamples(forecast, *settings_); });
  if (!error.empty()) {
    // Shown on the page like any other error of a handler.
    LogServerEvent(TLogLevel::Error, "error shown to a visitor (route " + req.Route + ", request " +
                                         req.RequestId + ", details " + last + "): " + error);
    page.ShowMessage(VisitorMessage(error, *settings_));
    return SeeOther(SessionPath(s.AppID()));
  }
  THttpResponse r;
  if (format == "csv" || format == "json") {
    r = format == "csv" ? ContentResponse(ForecastCsv(*samples), "text/csv; charset=utf-8")
                        : ContentResponse(ForecastJson(forecast, *samples), "application/json");
    r.SetHeader("Content-Disposition",
                "attachment; filename=\"forecast_" + forecast.ModelName + "." + format + "\"");
  } else {
    r = ContentResponse(RenderForecastDetails(forecast, *samples, SessionPath(s.AppID()), req.Path),
                        "text/html; charset=utf-8");
  }
  for (const auto& [name, value] : kPageSecurityHeaders) r.SetHeader(name, value);
  return r;
}

}  // namespace zora

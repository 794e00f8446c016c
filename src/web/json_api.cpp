/*
 * Answers API requests in two stages. Handle checks the key, the call and its parameters on the
 * calling thread and sends refusals from there; a call that passes takes a slot of its key's
 * limit, and its calculation is posted to the worker pool, which sends the reply. The keys and
 * their slot counts live in one shared object that Reload swaps under keys_lock_, so a request
 * works with a single set from check to release. Handlers and posted work hold a bare this, so the
 * object must outlive them.
 */
#include "web/json_api.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "web/api_json_text.h"
#include "web/api_key.h"
#include "web/api_parameters.h"
#include "web/server_controller.h"
#include "web/server_log.h"

namespace zora {
namespace {

// The key of "Bearer KEY" (the scheme in any letter case); empty when there is none.
std::string BearerKey(const std::string& header) {
  constexpr std::string_view kScheme = "bearer ";
  if (header.size() <= kScheme.size()) return {};
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return {};
  std::string key = header.substr(kScheme.size());
  // Spaces around the key are dropped: after "Bearer " a rest of " k1 " gives first 1 and last 2,
  // hence "k1". A rest of spaces alone counts as no key.
  const auto first = key.find_first_not_of(' ');
  const auto last = key.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : key.substr(first, last - first + 1);
}

}  // namespace

TJsonApi::TJsonApi(TApiSettings api, std::shared_ptr<const TPageSettings> settings, TWorkerPool& pool,
                   std::vector<std::pair<std::string, std::string>> headers)
    : settings_(std::move(settings)),
      pool_(pool),
      headers_(std::move(headers)),
      keys_(std::make_shared<TKeys>(std::move(api))) {}

void TJsonApi::Reload(TApiSettings api) {
  // Built before the lock is taken, so requests calling Keys wait only for the swap.
  auto keys = std::make_shared<TKeys>(std::move(api));
  std::lock_guard<std::mutex> g(keys_lock_);
  keys_ = std::move(keys);
}

std::shared_ptr<TJsonApi::TKeys> TJsonApi::Keys() const {
  std::lock_guard<std::mutex> g(keys_lock_);
  return keys_;
}

THttpHandler TJsonApi::Route(TApiCall call) {
  return [this, call](const THttpRequest& request, THttpReply reply) {
    Handle(request, std::move(reply), call);
  };
}

THttpHandler TJsonApi::NotFound() {
  return
      [this](const THttpRequest& request, THttpReply reply) { Handle(request, std::move(reply), nullptr); };
}

THttpHandler TJsonApi::MethodNotAllowed() {
  return [this](const THttpRequest&, const THttpReply& reply) {
    reply(Error(405, "only GET is answered here"));
  };
}

THttpResponse TJsonApi::Json(int status, std::string body) const {
  THttpResponse r;
  r.Status = status;
  r.ContentType = "application/json";
  r.Body = std::move(body);
  for (const auto& [name, value] : headers_) r.SetHeader(name, value);
  return r;
}

THttpResponse TJsonApi::Error(int status, const std::string& message, const std::string& parameter) const {
  return Json(status, ErrorJson(message, parameter));
}

void TJsonApi::Handle(const THttpRequest& request, THttpReply reply, TApiCall call) {
  const std::string key = BearerKey(request.Authorization);
  // Taken once for the whole request: key_index is a position in this set's KeyHashes and Limit,
  // and could mean another key in a set loaded meanwhile.
  std::shared_ptr<TKeys> keys = Keys();
  const std::optional<std::size_t> key_index = key.empty() ? std::nullopt
                                                           : FindApiKey(key, keys->Api.KeyHashes);
  if (!key_index) {
    THttpResponse r = key.empty() ? Error(401, "an API key is needed: Authorization: Bearer KEY")
                                  : Error(401, "the API key is not valid");
    r.SetHeader("WWW-Authenticate",
                key.empty() ? "Bearer realm=\"zora\"" : "Bearer realm=\"zora\", error=\"invalid_token\"");
    return reply(std::move(r));
  }
  // Tested after the key, so a caller without a valid one gets 401 for unknown paths too.
  if (!call)
    return reply(Error(404, "no such API call (GET /api/v1/chart, /api/v1/catalogues, /api/v1/forecast)"));

  TApiWork work;
  try {
    work = call(request.Query, settings_);
  } catch (const TBadParameter& bad) {
    return reply(Error(400, bad.Message, bad.Parameter));
  }

  // Asked only once the parameters have passed, so a 400 there uses up no slot.
  if (!keys->Limit.Acquire(*key_index)) {
    THttpResponse r = Error(
        429, "too many calls of this API key at once (at most " + std::to_string(keys->Limit.Most()) + ")");
    r.SetHeader("Retry-After", "1");
    return reply(std::move(r));
  }
  // Holding keys keeps the Limit alive until the slot goes back, even when Reload has replaced the
  // set. Route and id are captured by value because the task may run after Handle has returned.
  pool_.Post([this, keys, k = *key_index, route = request.Route, id = request.RequestId,
              work = std::move(work), reply = std::move(reply)] {
    // The slot is given back before the answer goes out, so that the caller's next call finds it
    // free.
    TApiCallSlot slot(keys->Limit, k);
    THttpResponse response;
    try {
      response = Json(200, work());
    } catch (const TBadParameter& bad) {
      response = Error(400, bad.Message, bad.Parameter);
    } catch (const std::exception& e) {
      LogHandlerError("an API call", route, id, CaughtText());
      response = Error(500, "the calculation failed: " + VisitorMessage(e.what(), *settings_));
    } catch (...) {
      LogHandlerError("an API call", route, id, CaughtText());
      response = Error(500, "internal error");
    }
    slot.Release();
    reply(std::move(response));
  });
}

}  // namespace zora

// The door of the JSON API for programs, under /api/v1/ (the calls: web/api_calls.h; the routes:
// web/server_routes.h). Every call needs an API key ("Authorization: Bearer KEY"; see
// web/api_key.h); a missing or wrong key is 401, checked before the call is looked at. Every
// parameter is checked (400 naming it), unknown ones included. Calls of one key beyond the
// configured number at once are 429. Every answer is JSON, errors as
// {"error": "...", "parameter": "..." or null}, with the page's security headers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "web/api_call_limit.h"
#include "web/api_calls.h"
#include "web/http_transport.h"
#include "web/server_config.h"
#include "web/worker_pool.h"

namespace zora {

class TJsonApi {
 public:
  // headers: the security headers every answer carries (those of the page).
  TJsonApi(TApiSettings api, std::shared_ptr<const TPageSettings> settings, TWorkerPool& pool,
           std::vector<std::pair<std::string, std::string>> headers);

  // The handler of a call's route. Runs on an I/O thread: checks the key and the parameters at
  // once, and hands the work to the pool, which answers.
  THttpHandler Route(TApiCall call);
  // A path under /api that no call has: 404 once the key is checked.
  THttpHandler NotFound();
  // A method no call answers: 405 (the route table adds the Allow header).
  THttpHandler MethodNotAllowed();
  // A request under /api that the transport refused (too large, malformed): the JSON error.
  THttpResponse Refusal(int status, const std::string& message) const { return Error(status, message); }

  // Takes the keys and the limit of calls at once anew (a reload): calls from now on are
  // checked against them; calls already running finish under the old ones.
  void Reload(TApiSettings api);

 private:
  // call null: no such call.
  void Handle(const THttpRequest& request, THttpReply reply, TApiCall call);
  THttpResponse Json(int status, std::string body) const;
  THttpResponse Error(int status, const std::string& message, const std::string& parameter = {}) const;

  // The keys with the count of each one's running calls, replaced whole on a reload.
  struct TKeys {
    TApiSettings Api;
    TApiCallLimit Limit;
    explicit TKeys(TApiSettings api)
        : Api(std::move(api)), Limit(Api.KeyHashes.size(), Api.MaxConcurrentPerKey) {}
  };
  std::shared_ptr<TKeys> Keys() const;

  const std::shared_ptr<const TPageSettings> settings_;
  TWorkerPool& pool_;
  const std::vector<std::pair<std::string, std::string>> headers_;
  mutable std::mutex keys_lock_;
  std::shared_ptr<TKeys> keys_;
};

}  // namespace zora

// The JSON API for programs, under /api/v1/:
//   GET /api/v1/chart?date=&time=&zone=&lat=&lon=[&points=][&house_system=]
//       the chart of one moment and place, as "zora chart" prints it
//   GET /api/v1/catalogues
//       the two catalogues of the page and their instruments
//   GET /api/v1/forecast?catalogue=&index=&horizon=[&today=][&model=short|long][&picture=1]
//       the 50 forecast samples of each model asked for, as the page computes them
// Every call needs an API key ("Authorization: Bearer KEY"; see web/api_key.h); a missing or
// wrong key is 401. Every parameter is checked (400 naming it), unknown ones included. Calls of
// one key beyond the configured number at once are 429. Every answer is JSON, errors as
// {"error": "...", "parameter": "..." or null}, with the page's security headers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "web/http_transport.h"
#include "web/server_config.h"
#include "web/worker_pool.h"

namespace zora {

inline constexpr const char* kApiPrefix = "/api/";

class TJsonApi {
 public:
  // headers: the security headers every answer carries (those of the page).
  TJsonApi(TApiSettings api, std::shared_ptr<const TPageSettings> settings, TWorkerPool& pool,
           std::vector<std::pair<std::string, std::string>> headers);

  static bool IsApiPath(const std::string& path);

  // Runs on an I/O thread: checks the key and the parameters at once, and hands the
  // calculation to the pool, which answers.
  void Handle(const THttpRequest& request, THttpReply reply);

 private:
  THttpResponse Json(int status, std::string body) const;
  THttpResponse Error(int status, const std::string& message, const std::string& parameter = {}) const;
  bool Acquire(std::size_t key);
  void Release(std::size_t key);

  const TApiSettings api_;
  const std::shared_ptr<const TPageSettings> settings_;
  TWorkerPool& pool_;
  const std::vector<std::pair<std::string, std::string>> headers_;
  std::mutex lock_;
  std::vector<int> running_;  // calls running per key
};

}  // namespace zora

// Every URL the server answers, with its method and its handler, in one table. To add a URL,
// add its handler to TServerHandlers and one line to the table in server_routes.cpp.
#pragma once

#include <functional>
#include <string>

#include "web/http_transport.h"
#include "web/route_table.h"

namespace zora {

struct TServerHandlers {
  // The JSON API (web/json_api.h): its calls, and its refusals (JSON, after the key check).
  THttpHandler ApiChart, ApiCatalogues, ApiForecast;
  THttpHandler ApiNotFound, ApiMethodNotAllowed;
  std::function<THttpResponse(int status, const std::string& text)> ApiRefusal;  // what the transport refuses
  // The page (web/session_pages.h).
  THttpHandler NewSession, SessionGet, SessionPost, SessionDetails, PageScript;
  // Files (web/served_files.h).
  THttpHandler HelpDocument, TempFile;
  // For the operator: whether the server can serve (no session, no log line), and its figures
  // in the Prometheus text format (only to the configured addresses).
  THttpHandler Health, Metrics;
  // A handler that fails on purpose, for the tests of what a failure leaves in the log; routed
  // only when TRoutePaths::InducedError says so.
  THttpHandler InducedError;
  // The refusals outside the API: plain text.
  THttpHandler NotFound, MethodNotAllowed;
};

// The URLs that depend on the configuration.
struct TRoutePaths {
  std::string SessionPrefix;  // "/EXEC/"
  std::string HelpURL;        // served when it is a path of its own ("/help"), else not at all
  std::string TempURL;        // the pictures below it ("/Temp/"), when it is a path
  bool InducedError = false;  // kInducedErrorPath fails on purpose (tests only)
};

inline constexpr const char* kHealthPath = "/healthz";
inline constexpr const char* kMetricsPath = "/metrics";
inline constexpr const char* kInducedErrorPath = "/test/induced-error";

TRouteTable ServerRoutes(const TServerHandlers& h, const TRoutePaths& paths);

}  // namespace zora

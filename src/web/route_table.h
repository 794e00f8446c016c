// The server's URLs as one declared table: each route names the method it answers, the path
// (exact or a prefix) and the handler. Routes are grouped in scopes (the JSON API, the page),
// each with its own refusals, so that a refusal looks like the rest of its scope (JSON under
// /api, plain text elsewhere).
//
// Dispatch of a request: the first scope whose pattern takes the path; a method that none of
// that scope's routes answers is refused with 405 and an Allow header listing the ones they
// do; otherwise the first route of the scope whose method and path fit handles it, and when
// none fits, the scope's NotFound does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "web/http_transport.h"

namespace zora {

// A route's method: GET answers HEAD as well.
enum class TRouteMethod { Get, Post };

// Whether a request's method is the route's (an unknown method is nobody's).
bool MethodFits(TRouteMethod method, const std::string& request_method);

struct TPathPattern {
  enum class TKind {
    Nothing,   // no path (a route whose URL is not configured)
    Exact,     // the path itself
    Prefix,    // every path that begins with it, the path itself included
    Subtree,   // the path itself and every path below it ("/api", "/api/...")
    Anything,  // every path
    Template,  // the same segments, "*" standing for any one non-empty segment ("/EXEC/*/details/*")
  };
  TKind Kind = TKind::Nothing;
  std::string Path;

  bool Matches(const std::string& path) const;
};

TPathPattern ExactPath(std::string path);
TPathPattern PathPrefix(std::string prefix);
TPathPattern PathSubtree(std::string path);
TPathPattern AnyPath();
TPathPattern PathTemplate(std::string pattern);
TPathPattern NoPath();

struct TRoute {
  TRouteMethod Method;
  TPathPattern Path;
  THttpHandler Handler;
};

struct TRouteScope {
  TPathPattern Paths;
  // Answers a request of this scope that no route takes (the table calls it with the method
  // answered by some route of the scope).
  THttpHandler NotFound;
  // Answers a method that no route of the scope answers; the table adds the Allow header.
  THttpHandler MethodNotAllowed;
  std::vector<TRoute> Routes;
  // The transport's refusal of a request of this scope it could not read (400, 413, 431);
  // none: plain text.
  std::function<THttpResponse(int status, const std::string& text)> Refusal = nullptr;
};

class TRouteTable {
 public:
  explicit TRouteTable(std::vector<TRouteScope> scopes);

  // Runs on an I/O thread: hands the request to its handler (or its scope's refusal). A path
  // that no scope takes is answered with a plain 404.
  void Dispatch(THttpRequest request, THttpReply reply) const;

  // The refusal of a request the transport could not read, as the path's scope answers it
  // (web/http_transport.h, THttpRefusal).
  THttpResponse Refusal(const std::string& path, int status, const std::string& text) const;

  // The Allow header of a scope's 405: the methods its routes answer ("GET, HEAD, POST").
  static std::string AllowedMethods(const TRouteScope& scope);

 private:
  struct TScope {
    TRouteScope Scope;
    std::string Allow;
  };
  std::vector<TScope> scopes_;
};

}  // namespace zora

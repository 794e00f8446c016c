#include "web/route_table.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace zora {

bool MethodFits(TRouteMethod method, const std::string& request_method) {
  switch (method) {
    case TRouteMethod::Get: return request_method == "GET" || request_method == "HEAD";
    case TRouteMethod::Post: return request_method == "POST";
  }
  return false;
}

bool TPathPattern::Matches(const std::string& path) const {
  switch (Kind) {
    case TKind::Nothing: return false;
    case TKind::Exact: return path == Path;
    case TKind::Prefix: return path.compare(0, Path.size(), Path) == 0;
    case TKind::Subtree:
      return path == Path || (path.size() > Path.size() && path.compare(0, Path.size(), Path) == 0 &&
                              path[Path.size()] == '/');
    case TKind::Anything: return true;
    case TKind::Template: {
      std::size_t p = 0, q = 0;
      while (true) {
        const std::size_t p_end = std::min(path.find('/', p), path.size());
        const std::size_t q_end = std::min(Path.find('/', q), Path.size());
        const std::string_view segment(path.data() + p, p_end - p);
        const std::string_view want(Path.data() + q, q_end - q);
        if (want == "*" ? segment.empty() : segment != want) return false;
        if (p_end == path.size() || q_end == Path.size()) return p_end == path.size() && q_end == Path.size();
        p = p_end + 1;
        q = q_end + 1;
      }
    }
  }
  return false;
}

TPathPattern ExactPath(std::string path) { return {TPathPattern::TKind::Exact, std::move(path)}; }
TPathPattern PathPrefix(std::string prefix) { return {TPathPattern::TKind::Prefix, std::move(prefix)}; }
TPathPattern PathSubtree(std::string path) { return {TPathPattern::TKind::Subtree, std::move(path)}; }
TPathPattern PathTemplate(std::string pattern) { return {TPathPattern::TKind::Template, std::move(pattern)}; }
TPathPattern AnyPath() { return {TPathPattern::TKind::Anything, {}}; }
TPathPattern NoPath() { return {TPathPattern::TKind::Nothing, {}}; }

std::string TRouteTable::AllowedMethods(const TRouteScope& scope) {
  bool get = false, post = false;
  for (const TRoute& r : scope.Routes) {
    get = get || r.Method == TRouteMethod::Get;
    post = post || r.Method == TRouteMethod::Post;
  }
  std::string allow;
  if (get) allow = "GET, HEAD";
  if (post) allow += allow.empty() ? "POST" : ", POST";
  return allow;
}

TRouteTable::TRouteTable(std::vector<TRouteScope> scopes) {
  for (TRouteScope& s : scopes) {
    std::string allow = AllowedMethods(s);
    scopes_.push_back({std::move(s), std::move(allow)});
  }
}

THttpResponse TRouteTable::Refusal(const std::string& path, int status, const std::string& text) const {
  for (const TScope& entry : scopes_)
    if (entry.Scope.Paths.Matches(path))
      return entry.Scope.Refusal ? entry.Scope.Refusal(status, text) : PlainTextResponse(status, text);
  return PlainTextResponse(status, text);
}

void TRouteTable::Dispatch(THttpRequest request, THttpReply reply) const {
  for (const TScope& entry : scopes_) {
    const TRouteScope& scope = entry.Scope;
    if (!scope.Paths.Matches(request.Path)) continue;
    bool answered = false;
    for (const TRoute& r : scope.Routes) answered = answered || MethodFits(r.Method, request.Method);
    if (!answered) {
      return scope.MethodNotAllowed(std::move(request),
                                    [reply = std::move(reply), allow = entry.Allow](THttpResponse r) {
                                      r.SetHeader("Allow", allow);
                                      reply(std::move(r));
                                    });
    }
    for (const TRoute& r : scope.Routes)
      if (MethodFits(r.Method, request.Method) && r.Path.Matches(request.Path))
        return r.Handler(std::move(request), std::move(reply));
    return scope.NotFound(std::move(request), std::move(reply));
  }
  reply(PlainTextResponse(404, "Not found"));
}

}  // namespace zora

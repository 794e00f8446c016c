#include "web/server_routes.h"

#include "web/page_html.h"

namespace zora {
namespace {

// The help document is served at its URL when that is a path of this server (not another
// site's address, no query or fragment).
TPathPattern HelpPath(const std::string& url) {
  if (url.empty() || url[0] != '/' || url.find_first_of("?#") != std::string::npos) return NoPath();
  return ExactPath(url);
}

TPathPattern TempPath(const std::string& url) {
  if (url.empty() || url[0] != '/') return NoPath();
  return PathPrefix(url);
}

}  // namespace

TRouteTable ServerRoutes(const TServerHandlers& h, const TRoutePaths& paths) {
  using enum TRouteMethod;
  // In each scope the first route whose method and path fit takes the request.
  return TRouteTable({
      {PathSubtree("/api"),
       h.ApiNotFound,
       h.ApiMethodNotAllowed,
       {
           {Get, ExactPath("/api/v1/chart"), h.ApiChart},
           {Get, ExactPath("/api/v1/catalogues"), h.ApiCatalogues},
           {Get, ExactPath("/api/v1/forecast"), h.ApiForecast},
       },
       h.ApiRefusal},
      {AnyPath(),
       h.NotFound,
       h.MethodNotAllowed,
       {
           {Get, ExactPath("/"), h.NewSession},
           {Get, ExactPath(kHealthPath), h.Health},
           {Get, ExactPath(kMetricsPath), h.Metrics},
           {Get, paths.InducedError ? ExactPath(kInducedErrorPath) : NoPath(), h.InducedError},
           // A forecast's details view and its values: /EXEC/<id>/details/<1|2>[.csv|.json].
           {Get, PathTemplate(paths.SessionPrefix + "*/details/*"), h.SessionDetails},
           {Get, PathPrefix(paths.SessionPrefix), h.SessionGet},
           {Post, PathPrefix(paths.SessionPrefix), h.SessionPost},
           {Get, ExactPath(kPageScriptPath), h.PageScript},
           {Get, HelpPath(paths.HelpURL), h.HelpDocument},
           {Get, TempPath(paths.TempURL), h.TempFile},
       }},
  });
}

}  // namespace zora

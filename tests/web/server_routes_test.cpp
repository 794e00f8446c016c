// The server's route table with handlers that answer with their names: every URL with its
// method goes to its handler, and the refusals are those of its scope.
#include "web/server_routes.h"

#include <gtest/gtest.h>

#include <string>

namespace zora::testing {
namespace {

THttpHandler Named(const std::string& name) {
  return [name](const THttpRequest&, const THttpReply& reply) { reply(PlainTextResponse(200, name)); };
}

TServerHandlers NamedHandlers() {
  TServerHandlers h;
  h.ApiChart = Named("ApiChart");
  h.ApiCatalogues = Named("ApiCatalogues");
  h.ApiForecast = Named("ApiForecast");
  h.ApiNotFound = Named("ApiNotFound");
  h.ApiMethodNotAllowed = Named("ApiMethodNotAllowed");
  h.NewSession = Named("NewSession");
  h.SessionGet = Named("SessionGet");
  h.SessionPost = Named("SessionPost");
  h.SessionDetails = Named("SessionDetails");
  h.PageScript = Named("PageScript");
  h.HelpDocument = Named("HelpDocument");
  h.TempFile = Named("TempFile");
  h.Health = Named("Health");
  h.Metrics = Named("Metrics");
  h.InducedError = Named("InducedError");
  h.NotFound = Named("NotFound");
  h.MethodNotAllowed = Named("MethodNotAllowed");
  return h;
}

const TRoutePaths kPaths{"/EXEC/", "/help", "/Temp/"};

// The handler's name, and the Allow header when there is one: "MethodNotAllowed [GET, HEAD, POST]".
std::string Route(const TRouteTable& table, const std::string& method, const std::string& path) {
  THttpRequest request;
  request.Method = method;
  request.Path = path;
  std::string answer = "(no answer)";
  table.Dispatch(request, [&answer](const THttpResponse& r) {
    answer = r.Body.substr(0, r.Body.size() - 1);
    for (const auto& [name, value] : r.Headers)
      if (name == "Allow") answer += " [" + value + "]";
  });
  return answer;
}

TEST(ServerRoutes, EveryUrlAndMethodGoesToItsHandler) {
  const TRouteTable table = ServerRoutes(NamedHandlers(), kPaths);
  struct Case {
    const char *method, *path, *handler;
  } cases[] = {
      {"GET", "/", "NewSession"},
      {"HEAD", "/", "NewSession"},
      {"GET", "/EXEC/0123456789abcdef0123456789abcdef", "SessionGet"},
      {"HEAD", "/EXEC/anything", "SessionGet"},
      {"POST", "/EXEC/0123456789abcdef0123456789abcdef", "SessionPost"},
      {"GET", "/EXEC/", "SessionGet"},  // no identifier: the session handler gives a new session
      {"GET", "/EXEC/0123456789abcdef0123456789abcdef/details/1", "SessionDetails"},
      {"HEAD", "/EXEC/x/details/2.csv", "SessionDetails"},
      {"POST", "/EXEC/x/details/1", "SessionPost"},  // not a session's page: a new session
      {"GET", "/EXEC/x/details/1/more", "SessionGet"},
      {"GET", "/zora_page.js", "PageScript"},
      {"GET", "/help", "HelpDocument"},
      {"GET", "/Temp/12_19_trade_1_7.gif", "TempFile"},
      {"GET", "/Temp/", "TempFile"},  // refused there, as any name it may not serve
      {"GET", "/api/v1/chart", "ApiChart"},
      {"HEAD", "/api/v1/chart", "ApiChart"},
      {"GET", "/api/v1/catalogues", "ApiCatalogues"},
      {"GET", "/api/v1/forecast", "ApiForecast"},
      {"GET", "/healthz", "Health"},
      {"HEAD", "/healthz", "Health"},
      {"GET", "/metrics", "Metrics"},
      {"POST", "/healthz", "NotFound"},
      {"GET", "/test/induced-error", "NotFound"},  // only where the tests ask for it
      // No route: the scope's own 404.
      {"GET", "/api", "ApiNotFound"},
      {"GET", "/api/", "ApiNotFound"},
      {"GET", "/api/v1/horoscope", "ApiNotFound"},
      {"GET", "/api/v1/chart/", "ApiNotFound"},
      {"GET", "/apix", "NotFound"},
      {"GET", "/EXEC", "NotFound"},
      {"GET", "/help/", "NotFound"},
      {"GET", "/Temp", "NotFound"},
      {"GET", "/index.html", "NotFound"},
      // A method the scope answers, but not on this path: 404, not 405.
      {"POST", "/", "NotFound"},
      {"POST", "/zora_page.js", "NotFound"},
      {"POST", "/help", "NotFound"},
      {"POST", "/Temp/12_19_trade_1_7.gif", "NotFound"},
      {"POST", "/nothing", "NotFound"},
      // A method no route of the scope answers: 405 with what the scope does answer.
      {"PUT", "/", "MethodNotAllowed [GET, HEAD, POST]"},
      {"DELETE", "/EXEC/0123456789abcdef0123456789abcdef", "MethodNotAllowed [GET, HEAD, POST]"},
      {"OPTIONS", "/nothing", "MethodNotAllowed [GET, HEAD, POST]"},
      {"get", "/", "MethodNotAllowed [GET, HEAD, POST]"},
      {"POST", "/api/v1/catalogues", "ApiMethodNotAllowed [GET, HEAD]"},
      {"DELETE", "/api/v1/horoscope", "ApiMethodNotAllowed [GET, HEAD]"},
      {"PUT", "/api", "ApiMethodNotAllowed [GET, HEAD]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Route(table, c.method, c.path), c.handler) << c.method << " " << c.path;
}

// The help document only at a path of this server; the pictures only under a path; the API's
// URLs before any configured one.
TEST(ServerRoutes, ConfiguredUrlsThatAreNoPathsOfThisServerAreNotRouted) {
  struct Case {
    TRoutePaths paths;
    const char *path, *handler;
  } cases[] = {
      {{"/EXEC/", "https://example.com/help", "/Temp/"}, "/help", "NotFound"},
      {{"/EXEC/", "/help?page=1", "/Temp/"}, "/help", "NotFound"},
      {{"/EXEC/", "/help#top", "/Temp/"}, "/help", "NotFound"},
      {{"/EXEC/", "", "/Temp/"}, "/", "NewSession"},
      {{"/EXEC/", "/help", ""}, "/Temp/a.gif", "NotFound"},
      {{"/EXEC/", "/help", "https://cdn.example.com/Temp/"}, "/Temp/a.gif", "NotFound"},
      {{"/EXEC/", "/docs/help.html", "/pictures/"}, "/docs/help.html", "HelpDocument"},
      {{"/EXEC/", "/docs/help.html", "/pictures/"}, "/pictures/a.gif", "TempFile"},
      {{"/APP/", "/help", "/Temp/"}, "/APP/x", "SessionGet"},
      {{"/APP/", "/help", "/Temp/"}, "/EXEC/x", "NotFound"},
      // The earlier routes win where configured URLs overlap them.
      {{"/EXEC/", "/", "/Temp/"}, "/", "NewSession"},
      {{"/EXEC/", "/zora_page.js", "/Temp/"}, "/zora_page.js", "PageScript"},
      {{"/EXEC/", "/help", "/EXEC/"}, "/EXEC/a.gif", "SessionGet"},
      {{"/EXEC/", "/api/help", "/api/Temp/"}, "/api/help", "ApiNotFound"},
      {{"/EXEC/", "/help", "/api/Temp/"}, "/api/Temp/a.gif", "ApiNotFound"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Route(ServerRoutes(NamedHandlers(), c.paths), "GET", c.path), c.handler)
        << c.path << " with help " << c.paths.HelpURL << ", Temp " << c.paths.TempURL;
}

TEST(ServerRoutes, TheInducedErrorIsRoutedOnlyWhenAskedFor) {
  TRoutePaths paths = kPaths;
  paths.InducedError = true;
  EXPECT_EQ(Route(ServerRoutes(NamedHandlers(), paths), "GET", "/test/induced-error"), "InducedError");
  EXPECT_EQ(Route(ServerRoutes(NamedHandlers(), kPaths), "GET", "/test/induced-error"), "NotFound");
}

}  // namespace
}  // namespace zora::testing

/*
 * Checks how a request's path and method choose a handler, from single patterns up to whole
 * tables. A table is a list of scopes, each with a path pattern, a not-found handler, a
 * wrong-method handler and its own routes. Dispatch settles on the first scope that takes the path
 * and then stays in it, so the order of scopes and of routes decides the outcome. The handlers
 * used here answer with their own names, which lets the reply's body show the one chosen.
 */
#include "web/route_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zora::testing {
namespace {

TEST(TPathPattern, MatchesByItsKind) {
  // Each row gives paths its pattern must take and near misses it must refuse. A subtree "/api"
  // takes itself and what lies below its slash, but not "/apix"; a prefix is compared as plain
  // text. In a template a star stands for one segment that is not empty, so "/EXEC//details/1" and
  // "/EXEC/a/b/details/1" both fail.
  struct Case {
    TPathPattern pattern;
    std::vector<std::string> taken, refused;
  } cases[] = {
      {ExactPath("/help"), {"/help"}, {"/help/", "/hel", "/helpx", "/", ""}},
      {PathPrefix("/EXEC/"), {"/EXEC/", "/EXEC/abc", "/EXEC//x"}, {"/EXEC", "/EXE", "/exec/abc", "/x/EXEC/"}},
      {PathSubtree("/api"), {"/api", "/api/", "/api/v1/chart"}, {"/apix", "/ap", "/x/api", "/API/v1"}},
      {AnyPath(), {"/", "/anything", ""}, {}},
      {NoPath(), {}, {"/", "", "/help"}},
      {ExactPath(""), {""}, {"/"}},
      {PathTemplate("/EXEC/*/details/*"),
       {"/EXEC/abc/details/1", "/EXEC/x/details/2.csv"},
       {"/EXEC//details/1", "/EXEC/abc/details/", "/EXEC/abc/details", "/EXEC/abc/details/1/x", "/EXEC/abc",
        "/EXEC/a/b/details/1", "/EXEC/abc/detail/1"}},
  };
  for (const Case& c : cases) {
    for (const std::string& p : c.taken) EXPECT_TRUE(c.pattern.Matches(p)) << c.pattern.Path << " " << p;
    for (const std::string& p : c.refused) EXPECT_FALSE(c.pattern.Matches(p)) << c.pattern.Path << " " << p;
  }
}

// Method names are compared with their case, so "get" and "post" fit nothing. HEAD goes with Get
// routes and not with Post ones.
TEST(MethodFits, GetAnswersHeadToo) {
  EXPECT_TRUE(MethodFits(TRouteMethod::Get, "GET"));
  EXPECT_TRUE(MethodFits(TRouteMethod::Get, "HEAD"));
  EXPECT_TRUE(MethodFits(TRouteMethod::Post, "POST"));
  for (const char* other : {"POST", "get", "PUT", "DELETE", "OPTIONS", ""})
    EXPECT_FALSE(MethodFits(TRouteMethod::Get, other)) << other;
  for (const char* other : {"GET", "HEAD", "post", "PATCH", ""})
    EXPECT_FALSE(MethodFits(TRouteMethod::Post, other)) << other;
}

// A handler that answers with its name.
THttpHandler Named(const std::string& name) {
  // The name is captured by value, because the handler lives on in a table after the argument is
  // gone.
  return [name](const THttpRequest&, const THttpReply& reply) { reply(PlainTextResponse(200, name)); };
}

// The callback writes to a local variable, so this works just for handlers that reply before
// Dispatch returns. A status still 0 would mean that none did.
THttpResponse Dispatched(const TRouteTable& table, const std::string& method, const std::string& path) {
  THttpRequest request;
  request.Method = method;
  request.Path = path;
  THttpResponse answer;
  answer.Status = 0;
  table.Dispatch(request, [&answer](THttpResponse r) { answer = std::move(r); });
  return answer;
}

std::string AllowOf(const THttpResponse& r) {
  for (const auto& [name, value] : r.Headers)
    if (name == "Allow") return value;
  return {};
}

TEST(TRouteTable, TheFirstFittingRouteOfTheFirstScopeAnswers) {
  const TRouteTable table({
      {PathSubtree("/a"),
       Named("a: not found"),
       Named("a: method"),
       {
           {TRouteMethod::Get, PathPrefix("/a/"), Named("a prefix")},
       }},
      {AnyPath(),
       Named("not found"),
       Named("method"),
       {
           {TRouteMethod::Get, ExactPath("/x"), Named("get x")},
           {TRouteMethod::Get, PathPrefix("/x"), Named("get x prefix")},  // after the exact one
           {TRouteMethod::Post, PathPrefix("/x"), Named("post x")},
           {TRouteMethod::Get, PathPrefix("/a/"), Named("unreachable")},  // the first scope takes /a/
       }},
  });
  // POST /y is "not found" because the scope has a POST route, though for another path. PUT fits
  // no route of the scope, so even /y gets the method handler, and Allow names the methods of the
  // whole scope. GET /a lies in the first scope but misses its "/a/" prefix; it ends there and
  // does not fall through to the second.
  struct Case {
    const char *method, *path, *handler, *allow;
  } cases[] = {
      {"GET", "/x", "get x", ""},
      {"HEAD", "/x", "get x", ""},
      {"GET", "/xy", "get x prefix", ""},
      {"POST", "/x", "post x", ""},
      {"POST", "/y", "not found", ""},
      {"PUT", "/x", "method", "GET, HEAD, POST"},
      {"PUT", "/y", "method", "GET, HEAD, POST"},
      {"GET", "/a/b", "a prefix", ""},
      {"GET", "/a", "a: not found", ""},
      {"POST", "/a/b", "a: method", "GET, HEAD"},
  };
  for (const Case& c : cases) {
    const THttpResponse r = Dispatched(table, c.method, c.path);
    EXPECT_EQ(r.Body, std::string(c.handler) + "\n") << c.method << " " << c.path;
    EXPECT_EQ(AllowOf(r), c.allow) << c.method << " " << c.path;
  }
}

// With no scope taking the path, neither "nf" nor "m" may answer: the 404 comes from the table
// itself.
TEST(TRouteTable, APathNoScopeTakesIsNotFound) {
  const TRouteTable table(
      {{PathSubtree("/a"), Named("nf"), Named("m"), {{TRouteMethod::Get, ExactPath("/a"), Named("a")}}}});
  const THttpResponse r = Dispatched(table, "GET", "/b");
  EXPECT_EQ(r.Status, 404);
  EXPECT_EQ(Dispatched(table, "GET", "/a").Body, "a\n");
}

// The methods come out in a fixed order whatever the order of the routes, duplicates merge, and a
// Get route adds HEAD. The handlers can be null here since none is called.
TEST(TRouteTable, AllowedMethodsAreThoseOfTheScopesRoutes) {
  auto scope = [](const std::vector<TRouteMethod>& methods) {
    TRouteScope s{AnyPath(), nullptr, nullptr, {}};
    for (TRouteMethod m : methods) s.Routes.push_back({m, AnyPath(), nullptr});
    return s;
  };
  EXPECT_EQ(TRouteTable::AllowedMethods(scope({})), "");
  EXPECT_EQ(TRouteTable::AllowedMethods(scope({TRouteMethod::Get, TRouteMethod::Get})), "GET, HEAD");
  EXPECT_EQ(TRouteTable::AllowedMethods(scope({TRouteMethod::Post})), "POST");
  EXPECT_EQ(TRouteTable::AllowedMethods(scope({TRouteMethod::Post, TRouteMethod::Get})), "GET, HEAD, POST");
}

}  // namespace
}  // namespace zora::testing

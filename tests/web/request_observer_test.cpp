// What the server notes of each request: its id, its figures, its access line, and a handler
// that throws.
#include "web/request_observer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/metrics.h"
#include "web/server_log.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

// A sent id made of letters, digits, hyphens, dots and underscores comes back unchanged. The
// refused values are not trimmed or repaired: each is replaced as a whole by a new id of 16
// lowercase hex digits.
TEST(RequestObserver, TheProxysIdIsKeptOnlyWhenItIsPlain) {
  EXPECT_EQ(RequestIdOf("7f3a-0c.b_1"), "7f3a-0c.b_1");
  // The letters are harmless, so it is the length of 65 that gets this id refused.
  const std::string long_id(65, 'a');
  for (const std::string& sent :
       {std::string(), std::string("a b"), std::string("a\nb"), long_id, std::string("ü")}) {
    const std::string id = RequestIdOf(sent);
    EXPECT_EQ(id.size(), 16u) << sent;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  }
  // An id fixed in advance, or computed from the sent value, would pass the loop above. Two calls
  // with the same input must still differ.
  EXPECT_NE(RequestIdOf(""), RequestIdOf(""));
}

// The segment right after the given prefix becomes "-", up to the next slash or the end, so
// "/details/1.csv" survives. An empty segment gets no dash, and a path outside the prefix is
// logged as it is.
TEST(RequestObserver, TheSessionIdIsNotLogged) {
  EXPECT_EQ(LoggedPath("/EXEC/a1b2c3d4e5f60718293a4b5c6d7e8f90", "/EXEC/"), "/EXEC/-");
  EXPECT_EQ(LoggedPath("/EXEC/", "/EXEC/"), "/EXEC/");
  EXPECT_EQ(LoggedPath("/EXEC/a1b2c3d4e5f60718293a4b5c6d7e8f90/details/1.csv", "/EXEC/"),
            "/EXEC/-/details/1.csv");
  EXPECT_EQ(LoggedPath("/Temp/x.gif", "/EXEC/"), "/Temp/x.gif");
}

// What a reply callback has delivered so far. A status of 0 means that no reply came, and calls
// tells one reply from two, which the status alone would not.
struct Answer {
  int status = 0;
  std::string id;
  int calls = 0;
};

// The returned callback holds a reference, so the Answer must outlive it. The id stays empty when
// the response has no X-Request-Id header.
THttpReply Recorder(Answer& a) {
  return [&a](const THttpResponse& r) {
    a.status = r.Status;
    ++a.calls;
    for (const auto& [name, value] : r.Headers)
      if (name == "X-Request-Id") a.id = value;
  };
}

TEST(RequestObserver, CountsEachAnswerAndLogsIt) {
  TempDir dir;
  const auto access = dir.path() / "access.log";
  SetAccessLog(TAccessLogFormat::Json, access.string());
  TMetricRegistry metrics;
  // The two handlers share one registry and differ in the flag after the prefix: with true the
  // request leaves an access line, with false it is counted but not logged.
  THttpHandler page = Observed("session_get",
                               [](const THttpRequest& req, const THttpReply& reply) {
                                 // The test never sets Route itself; the name given to Observed
                                 // has to arrive here.
                                 EXPECT_EQ(req.Route, "session_get");
                                 reply(PlainTextResponse(200, "ok"));
                               },
                               metrics, {"/EXEC/", true});
  THttpHandler quiet = Observed(
      "healthz", [](const THttpRequest&, const THttpReply& reply) { reply(PlainTextResponse(200, "ok")); },
      metrics, {"/EXEC/", false});
  Answer a, b;
  THttpRequest req;
  req.Method = "GET";
  req.Path = "/EXEC/0123456789abcdef0123456789abcdef";
  req.ClientAddress = "192.0.2.1";
  req.RequestId = "from-nginx-1";
  page(req, Recorder(a));
  req.Path = "/healthz";
  // Without a sent id the second request must get a generated one, hence the length of 16 checked
  // below.
  req.RequestId.clear();
  quiet(req, Recorder(b));
  // The log is set for the process and not for this test, so it is switched off before the file is
  // read and its folder goes away.
  SetAccessLog(TAccessLogFormat::Off, {});

  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.id, "from-nginx-1");
  EXPECT_EQ(b.id.size(), 16u);
  const std::string text = metrics.Text();
  EXPECT_NE(text.find("zora_http_requests_total{route=\"session_get\",status=\"200\"} 1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("zora_http_requests_total{route=\"healthz\",status=\"200\"} 1\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("zora_http_request_duration_seconds_count{route=\"session_get\"} 1\n"),
            std::string::npos)
      << text;
  std::ifstream in(access);
  std::stringstream lines;
  lines << in.rdbuf();
  // The bytes are 3 because PlainTextResponse ends the text "ok" with a newline. The path shows
  // the dash in place of the session id.
  EXPECT_NE(lines.str().find("\"request_id\":\"from-nginx-1\",\"client\":\"192.0.2.1\",\"method\":\"GET\","
                             "\"path\":\"/EXEC/-\",\"status\":200,\"bytes\":3,"),
            std::string::npos)
      << lines.str();
  EXPECT_EQ(lines.str().find("healthz"), std::string::npos) << "the health check leaves no line";
}

// A handler that throws on the I/O thread: 500, once, and the log names the route and the id.
TEST(RequestObserver, AThrowingHandlerIsLoggedAndAnswered) {
  TempDir dir;
  const auto log = dir.path() / "server.log";
  SetServerLogFile(log.string());
  TMetricRegistry metrics;
  THttpHandler broken = Observed(
      "api_chart", [](const THttpRequest&, const THttpReply&) { throw std::runtime_error("no chart"); },
      metrics, {});
  // This one replies first and throws afterwards. The exception must be logged but not answered,
  // or calls would become 2 and a 500 would follow the 200.
  THttpHandler answered_then_broken = Observed("api_forecast",
                                               [](const THttpRequest&, const THttpReply& reply) {
                                                 reply(PlainTextResponse(200, "ok"));
                                                 throw std::logic_error("after the answer");
                                               },
                                               metrics, {});
  Answer a, b;
  THttpRequest req;
  req.RequestId = "req-42";
  broken(req, Recorder(a));
  answered_then_broken(req, Recorder(b));
  SetServerLogFile({});
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.status, 200);
  EXPECT_EQ(b.calls, 1);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("ERROR handler error in the route's handler (route api_chart, request req-42): "
                            "exception: no chart"),
            std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("(route api_forecast, request req-42): exception: after the answer"),
            std::string::npos)
      << text.str();
}

}  // namespace
}  // namespace zora::testing

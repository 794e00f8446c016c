// The door of the JSON API through the real server over HTTP: the keys, and the limit on calls
// of one key at once.
#include "web/json_api.h"

#include <gtest/gtest.h>

#include <mutex>

#include "api_fixture.h"
#include "astro/chart_busy.h"
#include "astro/swiss_ephemeris.h"

namespace zora::testing {
namespace {

TEST_F(ApiFixture, EveryCallNeedsAValidKey) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;
  } cases[] = {
      {{}, "an API key is needed"},
      {{{"Authorization", "Bearer"}}, "an API key is needed"},
      {{{"Authorization", "Basic " + key}}, "an API key is needed"},
      {{{"Authorization", "Bearer " + key + "0"}}, "the API key is not valid"},
      {{{"Authorization", "Bearer " + key.substr(0, 20)}}, "the API key is not valid"},
      {{{"Authorization", "Bearer sha256:" + ApiKeyHash(key).substr(7)}},
       "the API key is not valid"},  // the hash is no key
  };
  for (const char* path : {"/api/v1/catalogues", kBerlin, "/api/v1/nothing"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(path) + " " + (c.headers.empty() ? "" : c.headers[0].second));
      const TestResult r = client->Get(path, c.headers);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, 401);
      EXPECT_TRUE(Has(r->body, "\"error\": \"" + c.error)) << r->body;
      EXPECT_TRUE(Has(r->get_header_value("WWW-Authenticate"), "Bearer"));
      ExpectApiHeaders(*r);
    }
  }
  // Both configured keys, the scheme in any letter case.
  for (const auto& header : {"Bearer " + key, "bearer " + other_key, "BEARER  " + key + " "}) {
    const TestResult r = client->Get("/api/v1/catalogues", {{"Authorization", header}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << header;
  }
}

// While a call of a key runs (held here at the chart computation's lock, which its call into the
// external ephemeris library takes), a second call of the same key is refused with 429; another
// key's call is served.
TEST_F(ApiFixture, CallsOfOneKeyBeyondTheLimitAre429) {
  if (!LoadSwissEphemeris(SwissSettings{})) GTEST_SKIP() << "libswe2.0 is not installed (scripts/setup.sh)";
  struct Unload {
    ~Unload() { UnloadSwissEphemeris(); }
  } unload;
  std::unique_lock<std::shared_mutex> hold(ChartBusyLock());
  RawConnection first(port), second(port);
  ASSERT_TRUE(first.Connected() && second.Connected());
  ASSERT_TRUE(first.Send(RawGet(kBerlin, key)));
  ASSERT_TRUE(second.Send(RawGet(kBerlin, key)));
  // One of the two is answered at once, the other waits for the lock.
  std::string a, b;
  for (int i = 0; i < 100 && !Has(a, "}\n") && !Has(b, "}\n"); ++i) {
    a += first.ReadSome(std::chrono::milliseconds(25));
    b += second.ReadSome(std::chrono::milliseconds(25));
  }
  // Nothing more comes while the lock is held.
  a += first.ReadSome(std::chrono::milliseconds(100));
  b += second.ReadSome(std::chrono::milliseconds(100));
  ASSERT_NE(a.empty(), b.empty()) << a << b;
  const std::string refused = a.empty() ? b : a;
  RawConnection& waiting = a.empty() ? first : second;
  EXPECT_EQ(refused.rfind("HTTP/1.1 429", 0), 0u) << refused;
  EXPECT_TRUE(Has(refused, "Retry-After: 1"));
  EXPECT_TRUE(Has(refused, "Content-Type: application/json"));
  EXPECT_TRUE(Has(refused, "too many calls of this API key at once (at most 1)"));

  const TestResult other = Get("/api/v1/catalogues", other_key);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);

  hold.unlock();
  const std::string served = waiting.Read(std::chrono::milliseconds(10000), "\n}\n");
  EXPECT_EQ(served.rfind("HTTP/1.1 200", 0), 0u) << served.substr(0, 200);
  // The slot is free again.
  const TestResult again = Get(kBerlin);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
}

}  // namespace
}  // namespace zora::testing

// The server as a whole: connections, limits, proxies, start and stop.
#include "web/http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "base/metrics.h"
#include "http_fixture.h"
#include "web/api_key.h"
#include "web/password_hash.h"

namespace zora::testing {
namespace {

// The value of one series in the figures' text; -1 when it is not there.
double Figure(const std::string& text, const std::string& series) {
  const auto at = text.find("\n" + series + " ");
  return at == std::string::npos ? -1 : std::stod(text.substr(at + series.size() + 2));
}

// Connections that are open, busy once a second or idle, hold no thread: a
// further visitor is served as if they were not there.
TEST_F(HttpFixture, KeepAliveConnectionsDoNotKeepOtherVisitorsWaiting) {
  constexpr int kConnections = 96;
  std::vector<std::unique_ptr<RawConnection>> open;
  for (int i = 0; i < kConnections; ++i) {
    open.push_back(std::make_unique<RawConnection>(port));
    ASSERT_TRUE(open.back()->Connected());
  }
  std::atomic<bool> done{false};
  std::atomic<int> answers{0};
  std::thread busy([&] {
    while (!done) {
      for (auto& c : open) {
        c->Send(ScriptRequest());
        if (Has(c->Read(std::chrono::milliseconds(2000), "alert(message.textContent)"), "200 OK")) ++answers;
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ExpectAVisitorIsServed(port, "127.0.0.1", std::chrono::milliseconds(2500));
  ExpectAVisitorIsServed(port, "127.0.0.2", std::chrono::milliseconds(2500));
  done = true;
  busy.join();
  EXPECT_GE(answers.load(), kConnections);  // every one of them was served too
}

// The header is read up to its limit and no further: the answer is 431, the
// memory stays small, and the other visitors are served meanwhile.
TEST_F(HttpFixture, HugeHeadersAreRefusedWithoutTakingMemory) {
  auto peak_kib = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0L;
  };
  const long before = peak_kib();
  const std::string header = "X-Filler: " + std::string(8192, 'x') + "\r\n";
  std::vector<std::thread> senders;
  std::vector<std::string> answers(8);
  std::vector<std::size_t> sent(8, 0);
  for (int t = 0; t < 8; ++t) {
    senders.emplace_back([&, t] {
      RawConnection c(port);
      if (!c.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n")) return;
      for (int i = 0; i < 10000 && c.Send(header); ++i) sent[t] += header.size();
      answers[t] = c.Read(std::chrono::seconds(5));
    });
  }
  ExpectAVisitorIsServed(port, "127.0.0.2", std::chrono::milliseconds(5000));
  for (auto& t : senders) t.join();
  for (int t = 0; t < 8; ++t) {
    // The server stops reading after the limit: the sender cannot hand it the 80 MB.
    EXPECT_LT(sent[t], std::size_t{40} << 20) << t;
    // The answer, when it got through before the connection was reset.
    if (!answers[t].empty()) {
      EXPECT_TRUE(Has(answers[t], "431")) << answers[t].substr(0, 80);
    }
  }
  EXPECT_LT(peak_kib() - before, 100 * 1024) << "KiB more at the peak";

  RawConnection many(port);
  std::string request = "GET /zora_page.js HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (int i = 0; i < 200; ++i) request += "X-" + std::to_string(i) + ": 1\r\n";
  ASSERT_TRUE(many.Send(request + "\r\n"));
  EXPECT_TRUE(Has(many.Read(std::chrono::seconds(5), "\r\n\r\n"), "HTTP/1.1 431 "));
  // Each refusal is counted, none of them as a request of a route.
  auto figures = client->Get("/metrics");
  ASSERT_TRUE(figures);
  EXPECT_GE(Figure(figures->body, "zora_http_refused_total{status=\"431\"}"), 2) << figures->body;
  EXPECT_EQ(Figure(figures->body, "zora_http_refused_total{status=\"413\"}"), 0) << figures->body;
}

// A request that trickles in, one header line at a time, is cut off at the
// deadline for the whole request; and a shutdown does not wait for it.
TEST_F(HttpFixture, ASlowRequestIsClosedAtItsDeadline) {
  config.Http.RequestDeadline = std::chrono::milliseconds(1500);
  Restart();
  RawConnection slow(port);
  ASSERT_TRUE(slow.Send("GET / HTTP/1.1\r\n"));
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  for (int i = 0; i < 12 && !closed; ++i) {
    closed = slow.WaitClosed(std::chrono::milliseconds(500)) ||
             !slow.Send("X-Line-" + std::to_string(i) + ": 1\r\n");
  }
  EXPECT_TRUE(closed) << "still open after 6 s";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ExpectAVisitorIsServed(port, "127.0.0.1", std::chrono::milliseconds(2500));

  config.Http.RequestDeadline = std::chrono::seconds(60);
  Restart();
  RawConnection slower(port);
  ASSERT_TRUE(slower.Send("GET / HTTP/1.1\r\nX-Line: 1\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(StopServer(std::chrono::seconds(3))) << "the shutdown waited for a slow request";
}

// A port that is taken is a start error, also when the other server is one of ours.
TEST_F(HttpFixture, ASecondServerOnTheSamePortDoesNotStart) {
  TServerConfig second = config;
  second.Port = port;
  TIWServerController second_controller;
  TWebServer other(second, second_controller);
  try {
    other.Bind();
    ADD_FAILURE() << "a second server bound the port";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(Has(e.what(), "cannot listen on 127.0.0.1:" + std::to_string(port))) << e.what();
    EXPECT_TRUE(Has(e.what(), "in use")) << e.what();
  }
  EXPECT_EQ(client->Get("/zora_page.js")->status, 200);
}

// Connections beyond the limit per client address are closed at once; other
// addresses are not affected.
TEST_F(HttpFixture, ConnectionsPerAddressAreLimited) {
  config.Http.MaxConnectionsPerAddress = 4;
  Restart();
  std::vector<std::unique_ptr<RawConnection>> open;
  for (int i = 0; i < 4; ++i) {
    open.push_back(std::make_unique<RawConnection>(port, "127.0.0.3"));
    ASSERT_TRUE(open.back()->Send(ScriptRequest()));
    EXPECT_TRUE(Has(open.back()->Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK")) << i;
  }
  RawConnection fifth(port, "127.0.0.3");
  fifth.Send(ScriptRequest());
  EXPECT_FALSE(Has(fifth.Read(std::chrono::seconds(2)), "200 OK"));
  EXPECT_TRUE(fifth.Closed());
  auto figures = client->Get("/metrics");
  ASSERT_TRUE(figures);
  EXPECT_TRUE(Has(figures->body, "zora_connections_refused_total{reason=\"per_address\"} 1\n"))
      << figures->body;
  ExpectAVisitorIsServed(port, "127.0.0.4", std::chrono::milliseconds(2500));
  open.pop_back();  // one closes: room for another
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawConnection again(port, "127.0.0.3");
  again.Send(ScriptRequest());
  EXPECT_TRUE(Has(again.Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK"));
}

// At the limit in all, with nobody reading a request, the connection idle
// longest makes room for a new one.
TEST_F(HttpFixture, AtTheConnectionLimitAnIdleConnectionMakesRoom) {
  config.Http.MaxConnections = 8;
  Restart();
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 8; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port, "127.0.2." + std::to_string(i + 1)));
    ASSERT_TRUE(idle.back()->Send(ScriptRequest()));
    ASSERT_TRUE(Has(idle.back()->Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK")) << i;
  }
  ExpectAVisitorIsServed(port, "127.0.0.2", std::chrono::milliseconds(2500));
  EXPECT_TRUE(idle[0]->WaitClosed(std::chrono::seconds(2))) << "the connection idle longest is still open";
}

// At the limit in all, the room is made by a request still being read, of the
// address prefix (/24) that holds the most connections: its oldest. The
// visitors' kept connections, idle longer, and the older half-read requests
// of a smaller prefix keep their places.
TEST_F(HttpFixture, AtTheConnectionLimitAHalfReadRequestOfTheBusiestPrefixMakesRoom) {
  config.Http.MaxConnections = 8;
  Restart();
  std::vector<std::unique_ptr<RawConnection>> visitors, small, busiest;
  for (const char* a : {"127.0.4.1", "127.0.5.1"}) {
    visitors.push_back(std::make_unique<RawConnection>(port, a));
    ASSERT_TRUE(visitors.back()->Send(ScriptRequest()));
    ASSERT_TRUE(Has(visitors.back()->Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK"));
  }
  auto half = [&](std::vector<std::unique_ptr<RawConnection>>& into, const std::string& address) {
    into.push_back(std::make_unique<RawConnection>(port, address));
    ASSERT_TRUE(into.back()->Send("GET /zora_page.js HTTP/1.1\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  half(small, "127.0.6.1");
  half(small, "127.0.6.2");
  for (int i = 1; i <= 4; ++i) half(busiest, "127.0.3." + std::to_string(i));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  RawConnection ninth(port, "127.0.0.2");
  ASSERT_TRUE(ninth.Send(ScriptRequest()));
  EXPECT_TRUE(Has(ninth.Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK"));
  EXPECT_TRUE(busiest[0]->WaitClosed(std::chrono::seconds(2)))
      << "the oldest of the busiest prefix is still open";
  for (auto& v : visitors) {
    ASSERT_TRUE(v->Send(ScriptRequest()));
    EXPECT_TRUE(Has(v->Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK"))
        << "a visitor lost";
  }
  for (auto* group : {&small, &busiest})
    for (std::size_t i = group == &busiest ? 1 : 0; i < group->size(); ++i) {
      ASSERT_TRUE((*group)[i]->Send("Host: 127.0.0.1\r\n\r\n"));
      EXPECT_TRUE(Has((*group)[i]->Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK"))
          << i;
    }
}

// Behind a trusted proxy the visitor's own address counts (X-Real-IP, or the
// last of X-Forwarded-For); from any other peer those headers mean nothing.
TEST_F(HttpFixture, BehindATrustedProxyTheVisitorsAddressCounts) {
  config.NewSessionsPerMinute = 3;
  config.Http.MaxConnectionsPerAddress = 2;
  config.Http.TrustedProxies = {"127.0.0.1"};
  Restart();
  auto status = [](TestClient& c, const std::string& header, const std::string& visitor) {
    auto res = c.Get("/", {{header, visitor}});
    return res ? res->status : 0;
  };
  TestClient proxy(port);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(status(proxy, "X-Real-IP", "192.0.2.1"), 303) << i;
  EXPECT_EQ(status(proxy, "X-Real-IP", "192.0.2.1"), 429);
  EXPECT_EQ(status(proxy, "X-Forwarded-For", "203.0.113.5, 192.0.2.1"), 429);
  EXPECT_EQ(status(proxy, "X-Forwarded-For", "192.0.2.1, 192.0.2.2"), 303);
  EXPECT_EQ(status(proxy, "X-Real-IP", "not an address"), 303);  // the proxy's own then

  TestClient other(port, "127.0.0.2");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(status(other, "X-Real-IP", "192.0.2." + std::to_string(10 + i)), 303) << i;
  EXPECT_EQ(status(other, "X-Real-IP", "192.0.2.99"), 429);  // counted as 127.0.0.2

  // The proxy's connections are not limited per address.
  std::vector<std::unique_ptr<RawConnection>> many;
  for (int i = 0; i < 5; ++i) {
    many.push_back(std::make_unique<RawConnection>(port));
    ASSERT_TRUE(many.back()->Send(ScriptRequest()));
    EXPECT_TRUE(Has(many.back()->Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK")) << i;
  }
}

// The refusals as the route table wires them: plain text outside the API, JSON under it, each
// 405 with the methods its part of the server answers.
TEST_F(HttpFixture, RefusalsAreThoseOfTheirPartOfTheServer) {
  struct Case {
    const char *method, *path;
    int status;
    const char *allow, *content_type;
  } cases[] = {
      {"DELETE", "/", 405, "GET, HEAD, POST", "text/plain; charset=utf-8"},
      {"PUT", "/zora_page.js", 405, "GET, HEAD, POST", "text/plain; charset=utf-8"},
      {"OPTIONS", "/nothing", 405, "GET, HEAD, POST", "text/plain; charset=utf-8"},
      {"POST", "/zora_page.js", 404, "", "text/plain; charset=utf-8"},
      {"POST", "/", 404, "", "text/plain; charset=utf-8"},
      {"GET", "/nothing", 404, "", "text/plain; charset=utf-8"},
      {"PUT", "/api/v1/chart", 405, "GET, HEAD", "application/json"},
      {"DELETE", "/api", 405, "GET, HEAD", "application/json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const TestResult r = client->Send(c.method, c.path, "", "", {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->get_header_value("Allow"), c.allow);
    EXPECT_EQ(r->get_header_value("Content-Type"), c.content_type);
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
  }
}

// A signal may arrive between binding and serving: the stop is not lost.
std::string FileOf(const std::string& url) { return url.substr(url.rfind('/') + 1); }

// A visitor calculating again and again keeps the pictures its page shows, and the pair it was
// shown before, for the grace only.
TEST_F(HttpFixture, AVisitorCalculatingInALoopKeepsOnlyItsPagesPictures) {
  StopServer();
  config.PictureGraceSeconds = 2;
  config.AnonymousSessionTimeoutSeconds = 2;  // the background clean-up every 200 ms
  StartServer();
  const std::string path = LoggedInSession();
  std::vector<std::string> shown, before;
  constexpr int kCalculations = 12;
  for (int i = 0; i < kCalculations; ++i) {
    before = shown;
    shown = ShownPictures(Calculate(path));
    ASSERT_EQ(shown.size(), 2u);
    for (const std::string& url : shown) {
      auto pic = client->Get(url);
      ASSERT_TRUE(pic);
      EXPECT_EQ(pic->status, 200) << url;
      EXPECT_EQ(pic->body.substr(0, 6), "GIF87a") << url;
    }
    // The pair just replaced: a browser may still be fetching it.
    for (const std::string& url : before) EXPECT_EQ(client->Get(url)->status, 200) << url;
  }
  std::vector<std::string> expected = {"12_19_trade_1_7.gif", FileOf(shown[0]), FileOf(shown[1])};
  std::vector<std::string> in_grace = expected;
  in_grace.push_back(FileOf(before[0]));
  in_grace.push_back(FileOf(before[1]));
  std::sort(expected.begin(), expected.end());
  std::sort(in_grace.begin(), in_grace.end());
  EXPECT_EQ(TempFiles(), in_grace) << "after " << kCalculations << " calculations, within the grace";
  const auto left = TempFilesOnce([](const auto& names) { return names.size() <= 3; });
  EXPECT_EQ(left, expected) << "after " << kCalculations << " calculations and the grace";
}

TEST_F(HttpFixture, AtTheTempCapsEndedSessionsPicturesGoFirstThenCalculateAlerts) {
  StopServer();
  config.TempMaxFiles = 4;  // the fixture's picture, of no session, and 3 more
  StartServer();
  const std::string a = LoggedInSession(), b = LoggedInSession();
  const std::vector<std::string> a_shown = ShownPictures(Calculate(a));
  ASSERT_EQ(a_shown.size(), 2u);
  ASSERT_EQ(ShownPictures(Calculate(b)).size(), 2u) << "the picture of no session made room";
  const std::vector<std::string> made = TempFiles();
  EXPECT_EQ(made.size(), 4u);
  EXPECT_EQ(std::count(made.begin(), made.end(), "12_19_trade_1_7.gif"), 0);

  // Full, and every picture is on a live page: nothing is computed, the pictures shown stay.
  // The log says so once.
  ::testing::internal::CaptureStderr();
  const std::string full = Calculate(a);
  Calculate(a);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_TRUE(Has(log, "Temp is full, Calculate refused: 4 pictures")) << log;
  EXPECT_TRUE(Has(full, std::string("<div class=\"iw-alert\" hidden>") + kTempFullMessage))
      << full.substr(0, 400);
  EXPECT_EQ(ShownPictures(full), a_shown);
  EXPECT_EQ(TempFiles().size(), 4u);
  for (const std::string& url : a_shown) EXPECT_EQ(client->Get(url)->status, 200) << url;

  // The sessions end: their pictures make room for a new visitor's.
  server->Sessions().Clear();
  const std::string c = LoggedInSession();
  const std::vector<std::string> c_shown = ShownPictures(Calculate(c));
  ASSERT_EQ(c_shown.size(), 2u);
  const std::vector<std::string> files = TempFiles();
  EXPECT_EQ(files.size(), 4u);
  for (const std::string& url : c_shown)
    EXPECT_EQ(std::count(files.begin(), files.end(), FileOf(url)), 1) << url;
}

// Pictures nobody keeps are swept while the server runs, not only when it starts; pictures an
// earlier run of this instance left are removed in the time a session's are.
TEST_F(HttpFixture, LeftoverPicturesAreSweptWhileTheServerRuns) {
  StopServer();
  config.SessionIdPrefix = "a1";
  StartServer();
  const std::vector<std::string> earlier = ShownPictures(Calculate(LoggedInSession()));
  ASSERT_EQ(earlier.size(), 2u);
  ASSERT_EQ(FileOf(earlier[0]).rfind("a1-", 0), 0u) << earlier[0];
  StopServer();  // its sessions end with it: their pictures are left behind

  config.PictureSweepMinutes = 0.01;
  config.PictureLeftoverHours = 1;
  config.PictureKeepMinutes = 0;
  config.AnonymousSessionTimeoutSeconds = 2;
  StartServer();
  const std::filesystem::path temp = dir.path() / "base" / "Temp";
  // Another instance's, older than the leftover age, and one of its fresh ones.
  std::ofstream(temp / "b2-1_2_trade_1_5.gif") << "old";
  std::filesystem::last_write_time(temp / "b2-1_2_trade_1_5.gif",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  std::ofstream(temp / "b2-1_2_trade_1_6.gif") << "fresh";
  const auto left = TempFilesOnce([](const auto& names) { return names.size() <= 2; });
  EXPECT_EQ(left, (std::vector<std::string>{"12_19_trade_1_7.gif", "b2-1_2_trade_1_6.gif"}));
}

TEST_F(PageFixture, AStopBeforeServingEndsTheServerOnceItRuns) {
  TServerConfig config;
  config.Port = 0;
  config.Page = *Settings();
  TIWServerController controller;
  TWebServer server(config, controller);
  server.Bind();
  server.Stop();
  std::promise<void> returned;
  std::thread run([&] {
    server.Run();
    returned.set_value();
  });
  const bool ended = returned.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "Run kept serving after an early Stop";
  if (!ended) server.Stop();
  run.join();
}

// The health check names what keeps the server from serving, and says ok once all is there.
TEST_F(HttpFixture, TheHealthCheckNamesWhatIsWrong) {
  auto sick = client->Get("/healthz");
  ASSERT_TRUE(sick);
  EXPECT_EQ(sick->status, 503);
  EXPECT_EQ(sick->get_header_value("Content-Type"), "application/json");
  // The fixture has no models, and the default library is not loaded in the tests.
  EXPECT_TRUE(Has(sick->body, "\"status\":\"unavailable\"")) << sick->body;
  EXPECT_TRUE(Has(sick->body, "ZR_TN05varByAsp_nohs.HYP cannot be read")) << sick->body;
  EXPECT_TRUE(Has(sick->body, "ephemeris library libswe.so.2.0 is not loaded")) << sick->body;

  for (const char* model : {"ZR_TN05varByAsp_nohs.HYP", "ZR_TN10varByAsp_nohs.HYP"})
    std::ofstream(dir.path() / "base" / model) << "[Model]\n";
  config.Swiss.library.clear();
  Restart();
  auto well = client->Get("/healthz");
  ASSERT_TRUE(well);
  EXPECT_EQ(well->status, 200);
  EXPECT_EQ(well->body, "{\"status\":\"ok\",\"sessions\":0}\n");
  EXPECT_FALSE(well->get_header_value("X-Request-Id").empty());
}

// The figures in the text format, only to the listed addresses.
TEST_F(HttpFixture, TheFiguresAreServedOnlyToTheListedAddresses) {
  NewSession();
  ASSERT_TRUE(client->Get("/Temp/12_19_trade_1_7.gif"));
  // The fixture's picture was in Temp at the start: taken as this server's, due for removal.
  auto figures = client->Get("/metrics");
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->status, 200);
  EXPECT_EQ(figures->get_header_value("Content-Type"), kMetricsContentType);
  for (const char* line :
       {"zora_sessions{kind=\"anonymous\"} 1\n", "zora_sessions{kind=\"logged_in\"} 0\n",
        "zora_http_requests_total{route=\"new_session\",status=\"303\"} 1\n",
        "zora_http_requests_total{route=\"picture\",status=\"200\"} 1\n", "zora_temp_files 1\n",
        "zora_pictures_kept 1\n", "zora_pictures_pending_removal 1\n", "zora_temp_bytes 14\n",
        "zora_email_list_lines 0\n", "# TYPE process_start_time_seconds gauge\n", "zora_connections_open 1\n",
        "zora_pictures_total{result=\"written\"} 0\n", "zora_pictures_total{result=\"failed\"} 0\n"})
    EXPECT_TRUE(Has(figures->body, line)) << line << " in\n" << figures->body;

  // A Calculate writes two pictures; with Temp gone, the next one writes neither.
  const std::string path = LoggedInSession();
  ASSERT_EQ(ShownPictures(Calculate(path)).size(), 2u);
  const std::filesystem::path temp = dir.path() / "base" / "Temp", away = dir.path() / "base" / "Temp.away";
  std::filesystem::rename(temp, away);
  ::testing::internal::CaptureStderr();  // the two lines saying why
  Calculate(path);
  ::testing::internal::GetCapturedStderr();
  std::filesystem::rename(away, temp);
  figures = client->Get("/metrics");
  ASSERT_TRUE(figures);
  EXPECT_EQ(Figure(figures->body, "zora_pictures_total{result=\"written\"}"), 2) << figures->body;
  EXPECT_EQ(Figure(figures->body, "zora_pictures_total{result=\"failed\"}"), 2) << figures->body;

  TestClient elsewhere(port, "127.0.0.2");
  auto refused = elsewhere.Get("/metrics");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  config.MetricsAllow = {"127.0.0.2"};
  Restart();
  TestClient listed(port, "127.0.0.2");
  auto served = listed.Get("/metrics");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
}

// A reload takes the API keys and the access password at once, sessions go on, and a changed
// setting that needs a restart is named and kept.
TEST_F(HttpFixture, AReloadTakesTheKeysAndThePasswordAndNamesTheRest) {
  const std::string page = NewSession();
  const std::string key = NewApiKey();
  const std::vector<std::pair<std::string, std::string>> bearer = {{"Authorization", "Bearer " + key}};
  auto before = client->Get("/api/v1/catalogues", bearer);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->status, 401);

  TServerConfig fresh = config;
  fresh.Api.KeyHashes = {ApiKeyHash(key)};
  fresh.Keys["api.key_hash"] = fresh.Api.KeyHashes[0];
  fresh.Page.AccessPasswordHash = HashAccessPassword(NormaliseAccessPassword("another word"));
  fresh.Keys["page.access_password_hash"] = fresh.Page.AccessPasswordHash;
  fresh.Keys["server.threads"] = "3";
  EXPECT_EQ(server->Reload(fresh),
            "configuration reloaded; changed and taken: api.key_hash, page.access_password_hash; "
            "changed but kept until a restart: server.threads");
  auto after = client->Get("/api/v1/catalogues", bearer);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200) << after->body;

  auto old_word = Post(page, LogInBody());
  ASSERT_TRUE(old_word);
  EXPECT_TRUE(Has(old_word->body, "Incorrect e-mail address or password!"));
  auto new_word = Post(page, "IWEdit2=visitor%40example.com&IWEdit3=another+word&IWEvent=IWButton10");
  ASSERT_TRUE(new_word);
  EXPECT_TRUE(Has(new_word->body, "name=\"IWEdit1\"")) << "the session lived on and logged in";
  auto figures = client->Get("/metrics");
  ASSERT_TRUE(figures);
  EXPECT_TRUE(Has(figures->body, "zora_page_event_duration_seconds_count{event=\"login\"} 2\n"))
      << figures->body;
  EXPECT_TRUE(Has(figures->body, "zora_sessions{kind=\"logged_in\"} 1\n")) << figures->body;
  // Nothing more changed: the restart setting is still named, the others are not.
  EXPECT_EQ(
      server->Reload(fresh),
      "configuration reloaded; changed and taken: none; changed but kept until a restart: server.threads");
}

TEST(TWebServer, RefusesSessionTrackingOtherThanTheUrl) {
  TServerConfig config;
  config.Port = 0;
  for (TSessionTrackingMethod method : {tmCookie, tmHiddenField}) {
    TIWServerController controller;
    controller.SessionTrackingMethod = method;
    EXPECT_THROW(TWebServer(config, controller), std::runtime_error);
  }
}

}  // namespace
}  // namespace zora::testing

// The transport under hostile traffic, through the real server: many addresses holding
// half-read requests, header blocks at their limit, the open-file limit, request targets in
// absolute form and the refusals' answers. Hostile clients and visitors run in the same test;
// what the visitors get is measured against a quiet phase of the same test.
#include "web/http_transport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "http_fixture.h"

namespace zora::testing {
namespace {

// One whole response as it arrives (status 0: none within the time).
TestResponse ReadResponse(RawConnection& r, std::chrono::milliseconds within = std::chrono::seconds(5)) {
  TestResponse res;
  std::string got;
  const auto end = std::chrono::steady_clock::now() + within;
  while (ParseResponse(got, res) == 0 && !r.Closed() && std::chrono::steady_clock::now() < end)
    got += r.ReadSome(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
  if (ParseResponse(got, res) == 0) return {};
  return res;
}

// Slow headers from many addresses, each under its own limit, more connections in all than
// the server takes: the visitors' kept connections are never closed, a new visitor gets in,
// and the visitors' throughput stays within half of the quiet phase's.
TEST_F(HttpFixture, SlowHeadersFromManyAddressesAtOnceDoNotPushOutVisitors) {
  config.Http.MaxConnections = 160;
  Restart();
  constexpr int kVisitors = 4, kAttackers = 2, kSlotsPerAttacker = 100;  // 200 slots over 10 /24s
  std::atomic<int> phase{0};                                             // 0 quiet, 1 attacked, 2 over
  std::atomic<long> served[2] = {0, 0};
  std::atomic<int> lost{0}, reopened{0}, open_slots{0};

  std::vector<std::thread> visitors;
  for (int v = 0; v < kVisitors; ++v) {
    visitors.emplace_back([&, v] {
      auto c = std::make_unique<RawConnection>(port, "127.0.0." + std::to_string(20 + v));
      while (phase < 2) {
        const int now = phase;
        if (c->Send(ScriptRequest()) &&
            Has(c->Read(std::chrono::seconds(10), "alert(message.textContent)"), "200 OK")) {
          ++served[now];
        } else {
          ++lost;
          c = std::make_unique<RawConnection>(port, "127.0.0." + std::to_string(20 + v));
        }
      }
    });
  }
  std::vector<std::thread> attackers;
  for (int a = 0; a < kAttackers; ++a) {
    attackers.emplace_back([&, a] {
      std::vector<std::unique_ptr<RawConnection>> slots(kSlotsPerAttacker);
      while (phase == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (int round = 0; phase < 2; ++round) {
        for (std::size_t i = 0; i < slots.size() && phase < 2; ++i) {
          auto& s = slots[i];
          if (s) s->ReadSome(std::chrono::milliseconds(0));  // notices a close
          if (s && !s->Closed() && (round % 5 != 0 || s->Send("X-Slow-" + std::to_string(round) + ": 1\r\n")))
            continue;
          if (s) ++reopened;
          else ++open_slots;
          s = std::make_unique<RawConnection>(
              port, "127.1." + std::to_string(a * 5 + static_cast<int>(i % 5) + 1) + ".1");
          s->Send("GET /zora_page.js HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  const auto measure = std::chrono::milliseconds(1500);
  std::this_thread::sleep_for(measure);
  const long quiet = served[0];
  phase = 1;
  while (open_slots < kAttackers * kSlotsPerAttacker)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the server has taken them in
  const long before = served[1];
  std::this_thread::sleep_for(measure);
  const long attacked = served[1] - before;
  ExpectAVisitorIsServed(port, "127.0.0.9", std::chrono::milliseconds(5000));
  phase = 2;
  for (auto& t : visitors) t.join();
  for (auto& t : attackers) t.join();
  std::printf("visitors' requests in %lld ms: quiet %ld, attacked %ld; attacker's connections closed %d\n",
              static_cast<long long>(measure.count()), quiet, attacked, reopened.load());
  EXPECT_EQ(lost.load(), 0) << "visitors' kept connections were closed";
  EXPECT_GE(attacked * 2, quiet) << "quiet " << quiet << ", attacked " << attacked;
  EXPECT_GT(reopened.load(), 0) << "the server never made room";
}

// Connections beyond the limit per prefix are closed at once, however many addresses of the
// prefix they come from; another prefix, and a prefix made narrower by the setting, are not
// affected.
TEST_F(HttpFixture, ConnectionsPerPrefixAreLimited) {
  config.Http.MaxConnectionsPerPrefix = 4;
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    config.Http.Ipv4PrefixLength = bits;
    Restart();
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 4; ++i) {
      open.push_back(std::make_unique<RawConnection>(port, "127.0.7." + std::to_string(i + 1)));
      ASSERT_TRUE(open.back()->Send(ScriptRequest()));
      EXPECT_TRUE(Has(open.back()->Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK"))
          << i;
    }
    RawConnection fifth(port, "127.0.7.99");
    fifth.Send(ScriptRequest());
    const bool served = Has(fifth.Read(std::chrono::seconds(2), "alert(message.textContent)"), "200 OK");
    EXPECT_EQ(served, bits == 32) << "a fifth connection of 127.0.7.0/" << bits;
    ExpectAVisitorIsServed(port, "127.0.8.1", std::chrono::milliseconds(2500));
  }
}

// A header block of exactly the limit is read, one byte more is 431, however the block
// arrives: whole, one field at a time, or most of it first and the rest later (which once let
// 98 fields pass with 20 335 bytes: the fields read whole no longer counted).
TEST_F(HttpFixture, TheHeaderLimitCountsTheWholeBlock) {
  const std::size_t limit = config.Http.MaxHeaderBytes;
  // The request line, Host, fields of about 200 bytes and the last one padded to the size.
  auto block = [](std::size_t size, int fields) {
    std::vector<std::string> lines = {"GET /zora_page.js HTTP/1.1\r\n", "Host: 127.0.0.1\r\n"};
    std::size_t used = lines[0].size() + lines[1].size() + 2;
    for (int i = 0; i < fields; ++i) {
      const std::string name = "X-Field-" + std::to_string(i) + ": ";
      const std::size_t value = i + 1 < fields ? 180 : size - used - name.size() - 2;
      lines.push_back(name + std::string(value, 'v') + "\r\n");
      used += lines.back().size();
    }
    lines.push_back("\r\n");
    return lines;
  };
  enum Sending { kWhole, kLines, kMostFirst };
  struct Case {
    std::size_t size;
    int fields;
    Sending sending;
    int status;
  } cases[] = {
      {limit, 80, kWhole, 200},     {limit, 80, kLines, 200},     {limit, 80, kMostFirst, 200},
      {limit + 1, 80, kWhole, 431}, {limit + 1, 80, kLines, 431}, {limit + 1, 80, kMostFirst, 431},
      {20335, 98, kWhole, 431},     {20335, 98, kLines, 431},     {20335, 98, kMostFirst, 431},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, " + std::to_string(c.fields) + " fields, sent " +
                 (c.sending == kWhole   ? "whole"
                  : c.sending == kLines ? "by lines"
                                        : "most first"));
    const auto lines = block(c.size, c.fields);
    std::string whole;
    for (const auto& l : lines) whole += l;
    ASSERT_EQ(whole.size(), c.size);
    RawConnection r(port);
    if (c.sending == kLines) {
      for (const auto& l : lines) {
        if (!r.Send(l)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    } else if (c.sending == kMostFirst) {
      const std::size_t first = limit - 400;  // lines whole and a part of the next
      r.Send(whole.substr(0, first));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      r.Send(whole.substr(first));
    } else {
      r.Send(whole);
    }
    EXPECT_EQ(ReadResponse(r).status, c.status);
  }
}

// A target in absolute form is served as its path; the transport's refusals look like the
// rest of their part of the server: JSON under /api, plain text elsewhere.
TEST_F(HttpFixture, AbsoluteFormTargetsAndTheTransportsRefusals) {
  const std::string big(20000, 'a');
  struct Case {
    std::string request;
    int status;
    std::string content_type;
  } cases[] = {
      {"GET http://127.0.0.1/zora_page.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200,
       "text/javascript; charset=utf-8"},
      {"GET HTTP://example.com HTTP/1.1\r\nHost: example.com\r\n\r\n", 303, ""},
      {"GET https://example.com?x=1 HTTP/1.1\r\nHost: example.com\r\n\r\n", 303, ""},
      {"GET /api/v1/chart?date=" + big + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 431, "application/json"},
      {"GET http://h/api/v1/chart?date=" + big + " HTTP/1.1\r\nHost: h\r\n\r\n", 431, "application/json"},
      {"GET /api/v1/chart HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + big + "\r\n\r\n", 431,
       "application/json"},
      {"GET /api/%zz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400, "application/json"},
      {"POST /api/v1/chart HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n", 413,
       "application/json"},
      {"GET /?q=" + big + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 431, "text/plain; charset=utf-8"},
      {"GET /%zz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400, "text/plain; charset=utf-8"},
      {"GET ftp://example.com/x HTTP/1.1\r\nHost: example.com\r\n\r\n", 400, "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 60));
    RawConnection r(port);
    ASSERT_TRUE(r.Send(c.request));
    const TestResponse res = ReadResponse(r);
    EXPECT_EQ(res.status, c.status);
    if (!c.content_type.empty()) {
      EXPECT_EQ(res.get_header_value("Content-Type"), c.content_type);
    }
    if (c.content_type == "application/json") {
      EXPECT_EQ(res.body.rfind("{\"error\": ", 0), 0u) << res.body;
      EXPECT_EQ(res.get_header_value("Cache-Control"), "no-store");
    }
    EXPECT_EQ(res.get_header_value("X-Content-Type-Options"), "nosniff");
  }
}

// The connection limits are kept below the open-file limit with a reserve for files.
// The I/O threads: the setting when one is given, else a quarter of the CPUs, at least two.
TEST(IoThreadsFor, ASettingOrAQuarterOfTheCpusAtLeastTwo) {
  struct Case {
    int setting;
    unsigned cpus;
    int threads;
  };
  for (const Case c : {Case{0, 1, 2}, Case{0, 8, 2}, Case{0, 9, 3}, Case{0, 15, 4}, Case{0, 64, 16},
                       Case{1, 64, 1}, Case{6, 2, 6}})
    EXPECT_EQ(IoThreadsFor(c.setting, c.cpus), c.threads) << c.setting << " " << c.cpus;
}

TEST(FitToOpenFiles, KeepsAReserveOfDescriptorsForFiles) {
  THttpLimits configured;
  configured.MaxConnections = 4096;
  configured.MaxConnectionsPerPrefix = 512;
  configured.MaxConnectionsPerAddress = 128;
  struct Case {
    std::size_t open_files, connections, per_prefix, per_address;
  } cases[] = {
      {0, 4096, 512, 128},        // not known: as configured
      {1 << 20, 4096, 512, 128},  // plenty
      {1024, 768, 512, 128},      // a quarter kept
      {256, 192, 192, 128},       // at least 64 kept
      {100, 36, 36, 36},         {64, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open_files);
    const THttpLimits fitted = FitToOpenFiles(configured, c.open_files);
    EXPECT_EQ(fitted.MaxConnections, c.connections);
    EXPECT_EQ(fitted.MaxConnectionsPerPrefix, c.per_prefix);
    EXPECT_EQ(fitted.MaxConnectionsPerAddress, c.per_address);
  }
}

// A server with 256 descriptors under 300 half-read requests from 30 addresses: it keeps
// enough for its files, so a visitor still logs in (the e-mail list is appended) and gets a
// picture. The server runs in a process of its own, whose open-file limit the test lowers.
TEST_F(PageFixture, AtTheOpenFileLimitConnectionsLeaveDescriptorsForFiles) {
  std::ofstream(dir.path() / "base" / "Temp" / "12_19_trade_1_7.gif", std::ios::binary) << "GIF89a-picture";
  TServerConfig config;
  config.Listen = "127.0.0.1";
  config.Port = 0;
  config.Page = *Settings();
  int ports[2];
  ASSERT_EQ(::pipe(ports), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ports[0]);
    const rlimit few{256, 256};
    ::setrlimit(RLIMIT_NOFILE, &few);
    TIWServerController controller;
    TWebServer server(config, controller);
    const int port = server.Bind();
    const long connections = static_cast<long>(server.Limits().MaxConnections);
    const long said[2] = {port, connections};
    if (::write(ports[1], said, sizeof said) != sizeof said) ::_exit(1);
    server.Run();
    ::_exit(0);
  }
  ::close(ports[1]);
  long said[2] = {0, 0};
  const bool started = ::read(ports[0], said, sizeof said) == sizeof said;
  ::close(ports[0]);
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{child};
  ASSERT_TRUE(started);
  const int port = static_cast<int>(said[0]);
  EXPECT_EQ(said[1], 192) << "connections allowed with 256 descriptors";

  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 300; ++i) {
    slow.push_back(std::make_unique<RawConnection>(
        port, "127.2." + std::to_string(i % 3) + "." + std::to_string(i % 30 + 1)));
    slow.back()->Send("GET / HTTP/1.1\r\n");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ExpectAVisitorIsServed(port, "127.0.0." + std::to_string(30 + round), std::chrono::milliseconds(5000));
    TestClient visitor(port, "127.0.0.40");
    visitor.set_timeout(std::chrono::seconds(5));
    auto picture = visitor.Get("/Temp/12_19_trade_1_7.gif");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, "GIF89a-picture");
  }
  EXPECT_NE(EmailList().find("visitor@example.com"), std::string::npos);
}

}  // namespace
}  // namespace zora::testing

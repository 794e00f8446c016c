#include "web/http_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "forecast/forecast_run.h"
#include "http_test_client.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

class HttpFixture : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    std::ofstream(dir.path() / "base" / "Temp" / "12_19_trade_1_7.gif", std::ios::binary) << "GIF89a-picture";
    std::ofstream(dir.path() / "secret.txt") << "not for visitors";
    std::filesystem::create_symlink(dir.path() / "secret.txt", dir.path() / "base" / "Temp" / "link.gif");
    config.Listen = "127.0.0.1";
    config.Port = 0;
    config.Page = *Settings();
    StartServer();
  }
  void TearDown() override { StopServer(); }

  void StartServer() {
    server = std::make_unique<TWebServer>(config, controller);
    port = server->Bind();
    thread = std::thread([this] { server->Run(); });
    client = std::make_unique<TestClient>(port);
  }
  // Stops the server; false when it has not ended within the time.
  bool StopServer(std::chrono::seconds within = std::chrono::seconds(60)) {
    if (!server) return true;
    server->Stop();
    auto ended = std::async(std::launch::async, [this] { thread.join(); });
    const bool ok = ended.wait_for(within) == std::future_status::ready;
    if (!ok) ended.wait();  // the test has failed; still wait, nothing may outlive the fixture
    server.reset();
    return ok;
  }
  // Restarts with the configuration as the test has changed it.
  void Restart() {
    StopServer();
    StartServer();
  }

  // Opens a new session; returns its page path.
  std::string NewSession() {
    auto res = client->Get("/");
    EXPECT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    return res->get_header_value("Location");
  }

  TestResult Post(const std::string& path, const std::string& body) {
    return client->Post(path.c_str(), body, "application/x-www-form-urlencoded");
  }

  TServerConfig config;
  TIWServerController controller;
  std::unique_ptr<TWebServer> server;
  std::unique_ptr<TestClient> client;
  std::thread thread;
  int port = 0;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(HttpFixture, SessionTravelsInTheUrlWithoutCookies) {
  const std::string path = NewSession();
  ASSERT_EQ(path.size(), std::string("/EXEC/").size() + 32);
  EXPECT_TRUE(IsSessionIdForm(path.substr(6)));
  auto res = client->Get(path.c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
  EXPECT_FALSE(res->has_header("Set-Cookie"));
  EXPECT_TRUE(Has(res->body, "action=\"" + path + "\""));
  EXPECT_TRUE(Has(res->body, ">Click here</button>"));
  EXPECT_NE(NewSession(), path);
}

TEST_F(HttpFixture, LoginAndSearchThroughTheForm) {
  const std::string path = NewSession();
  auto wrong = Post(path, "IWEdit2=visitor%40example.com&IWEdit3=wrong&IWEvent=IWButton10");
  ASSERT_TRUE(wrong);
  EXPECT_TRUE(Has(wrong->body, "<div class=\"iw-alert\" hidden>Incorrect e-mail address or password!</div>"));
  auto right = Post(path, "IWEdit2=visitor%40example.com&IWEdit3=+secret+word+&IWEvent=IWButton10");
  ASSERT_TRUE(right);
  EXPECT_FALSE(Has(right->body, "iw-alert"));
  EXPECT_TRUE(Has(right->body, ">Dow Jones  Industrial</option>"));
  auto search = Post(path, "IWComboBox1=0&IWEdit1=abc&IWCheckBox3=off&IWCheckBox3=on&IWEvent=IWButton17");
  ASSERT_TRUE(search);
  EXPECT_TRUE(Has(search->body, "<option value=\"0\">abc corp</option></select>"));
  // The page as it stands, again, without running anything.
  auto again = client->Get(path.c_str());
  EXPECT_EQ(again->body, search->body);
}

TEST_F(HttpFixture, UnknownSessionGetsAFreshPage) {
  for (const char* path : {"/EXEC/0123456789abcdef0123456789abcdef", "/EXEC/not-a-session"}) {
    auto res = Post(path, "IWEvent=IWButton17");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303) << path;
    EXPECT_NE(res->get_header_value("Location"), path);
  }
}

TEST_F(HttpFixture, OversizedFormsGetAnErrorResponse) {
  const std::string path = NewSession();
  for (const std::string& body :
       {"IWEdit2=" + std::string(2000, 'a'), "IWEdit2=" + std::string(100000, 'a')}) {
    auto res = Post(path, body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413) << body.size();
  }
  auto plain = client->Post(path.c_str(), "IWEvent=IWButton10", "text/plain");
  EXPECT_EQ(plain->status, 415);
  EXPECT_EQ(client->Get(path.c_str())->status, 200);  // the session is still there
}

TEST_F(HttpFixture, TempFolderIsServedReadOnlyWithoutTraversalOrListing) {
  auto pic = client->Get("/Temp/12_19_trade_1_7.gif");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->status, 200);
  EXPECT_EQ(pic->body, "GIF89a-picture");
  EXPECT_EQ(pic->get_header_value("Content-Type"), "image/gif");
  for (const char* path :
       {"/Temp/", "/Temp", "/Temp/..%2Fsecret.txt", "/Temp/../secret.txt", "/Temp/%2e%2e/secret.txt",
        "/Temp/link.gif", "/Temp/missing.gif", "/Temp/.hidden", "/Temp//12_19_trade_1_7.gif"}) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_FALSE(Has(res->body, "not for visitors")) << path;
  }
  EXPECT_EQ(client->Post("/Temp/12_19_trade_1_7.gif", "x", "text/plain")->status, 404);
}

TEST_F(HttpFixture, HelpDocumentAndPageScript) {
  StopServer();  // the controller's settings are not changed under a running server
  controller.SessionTimeout = 2.5;
  StartServer();
  auto help = client->Get("/help");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->status, 200);
  EXPECT_TRUE(Has(help->body, "<title>First Trade forecasts: help</title>"));
  // The session length it states is the one the sessions keep.
  EXPECT_TRUE(Has(help->body, "<span id=\"session-length\">2 minutes 30 seconds</span> without activity"))
      << help->body;
  auto script = client->Get("/zora_page.js");
  ASSERT_TRUE(script);
  EXPECT_TRUE(Has(script->body, "alert(message.textContent)"));
}

// Lists the options of the list box in a page.
std::vector<std::string> Listed(const std::string& html) {
  std::vector<std::string> names;
  const auto begin = html.find("<select id=\"IWListbox1\"");
  const auto end = html.find("</select>", begin);
  if (begin == std::string::npos || end == std::string::npos) return names;
  for (auto at = html.find("<option", begin); at < end; at = html.find("<option", at + 1)) {
    const auto text = html.find('>', at) + 1;
    names.push_back(html.substr(text, html.find("</option>", text) - text));
  }
  return names;
}

std::string LogInBody() { return "IWEdit2=visitor%40example.com&IWEdit3=secret+word&IWEvent=IWButton10"; }

// Requests of one session run one at a time: each answer is the page of its
// own search, never one whose fields another request has overwritten meanwhile.
TEST_F(HttpFixture, RequestsOfOneSessionRunOneAtATime) {
  const std::string path = NewSession();
  ASSERT_EQ(Post(path, LogInBody())->status, 200);
  struct Search {
    std::string fragment;
    std::vector<std::string> expected;
  };
  const std::vector<Search> searches = {{"abc", {"abc corp"}},
                                        {"Index", {"ABC Index", "Index ab"}},
                                        {"NoSpace", {"NoSpace"}},
                                        {"Jones", {"Dow Jones  Industrial"}}};
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      TestClient own(port);
      for (int i = 0; i < 25 && failures[t].empty(); ++i) {
        const Search& s = searches[(t + i) % searches.size()];
        auto res = own.Post(path.c_str(),
                            "IWComboBox1=0&IWEdit1=" + s.fragment + "&IWCheckBox3=on&IWEvent=IWButton17",
                            "application/x-www-form-urlencoded");
        if (!res || res->status != 200) failures[t] = "no answer to " + s.fragment;
        else if (Listed(res->body) != s.expected)
          failures[t] = "the answer to " + s.fragment + " lists another search";
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");
}

// An exception that escapes a handler (here: the second catalogue is gone)
// is shown with its message as an alert on the unchanged page, and the
// session lives on; in the other display modes it gets a page of its own.
TEST_F(HttpFixture, AnEscapedErrorIsShownAsTheControllerSaysAndTheSessionLives) {
  const std::string path = NewSession();
  ASSERT_EQ(Post(path, LogInBody())->status, 200);
  std::filesystem::remove(dir.path() / "base" / "Stock_Index.MIL");
  auto alert = Post(path, "IWComboBox1=1&IWEvent=IWComboBox1");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->status, 200);
  EXPECT_TRUE(Has(alert->body, "<div class=\"iw-alert\" hidden>")) << alert->body;
  EXPECT_TRUE(Has(alert->body, "Stock_Index.MIL"));
  EXPECT_TRUE(Has(alert->body, "name=\"IWEdit1\""));  // still logged in

  controller.ExceptionDisplayMode = smSameWindow;
  auto own_page = Post(path, "IWComboBox1=1&IWEvent=IWComboBox1");
  ASSERT_TRUE(own_page);
  EXPECT_TRUE(Has(own_page->body, "Stock_Index.MIL"));
  EXPECT_FALSE(Has(own_page->body, "iw-alert"));
  EXPECT_TRUE(Has(own_page->body, "<a href=\"" + path + "\">"));
  auto back = client->Get(path.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, 200);
  EXPECT_TRUE(Has(back->body, "name=\"IWEdit1\""));
}

// Addresses in other scripts travel as UTF-8 form values and are stored as
// typed; a second address is not taken for the first.
TEST_F(HttpFixture, EmailAddressesAreStoredAsTyped) {
  // иван@пример.рф, пётр@пример.рф, ИВАН@ПРИМЕР.РФ
  for (const char* email : {"%D0%B8%D0%B2%D0%B0%D0%BD%40%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84",
                            "%D0%BF%D1%91%D1%82%D1%80%40%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84",
                            "%D0%98%D0%92%D0%90%D0%9D%40%D0%9F%D0%A0%D0%98%D0%9C%D0%95%D0%A0.%D0%A0%D0%A4"}) {
    const std::string path = NewSession();
    auto res = Post(path, std::string("IWEdit2=") + email + "&IWEdit3=secret+word&IWEvent=IWButton10");
    ASSERT_TRUE(res);
    EXPECT_TRUE(Has(res->body, "name=\"IWEdit1\"")) << email;
  }
  EXPECT_EQ(EmailList(), "иван@пример.рф\r\nпётр@пример.рф\r\n");
  // A refused address is shown again as typed.
  const std::string path = NewSession();
  auto wrong = Post(path,
                    "IWEdit2=%D0%B8%D0%B2%D0%B0%D0%BD%40%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84"
                    "&IWEdit3=wrong&IWEvent=IWButton10");
  ASSERT_TRUE(wrong);
  EXPECT_TRUE(Has(wrong->body, "value=\"иван@пример.рф\"")) << wrong->body.substr(0, 200);
}

// An e-mail list or a model file that cannot be written or read: the alert
// names the file without its folders; the server log has the whole path.
TEST_F(HttpFixture, AlertsNameFilesWithoutTheirFolders) {
  const std::string folder = dir.path().string();
  std::filesystem::create_directory(dir.path() / "e_mails.lst");  // a folder in its place
  ::testing::internal::CaptureStderr();
  const std::string path = NewSession();
  auto login = Post(path, LogInBody());
  ASSERT_TRUE(login);
  EXPECT_TRUE(Has(login->body, "<div class=\"iw-alert\" hidden>I/O error: cannot"))
      << login->body.substr(0, 300);
  EXPECT_TRUE(Has(login->body, "e_mails.lst"));
  EXPECT_FALSE(Has(login->body, folder)) << "the alert shows the server's folders";
  std::filesystem::remove(dir.path() / "e_mails.lst");
  ASSERT_TRUE(Has(Post(path, LogInBody())->body, "name=\"IWEdit1\""));

  for (const char* model : {kShortTermModel, kLongTermModel})
    std::filesystem::copy_file(std::string(ZORA_SOURCE_DIR) + "/data/" + model, dir.path() / "base" / model);
  // Opens as a regular file but every read fails with an I/O error.
  std::filesystem::remove(dir.path() / "base" / kLongTermModel);
  std::filesystem::create_symlink("/proc/self/mem", dir.path() / "base" / kLongTermModel);
  auto calculate = Post(path, "IWListbox1=1&IWCheckBox1=off&IWCheckBox2=on&IWEvent=IWButton2");
  ASSERT_TRUE(calculate);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Has(calculate->body, std::string("cannot read model file ") + kLongTermModel + "</div>"))
      << calculate->body.substr(0, 400);
  EXPECT_FALSE(Has(calculate->body, folder));
  EXPECT_TRUE(Has(log, (dir.path() / "e_mails.lst").string())) << log;
  EXPECT_TRUE(Has(log, (dir.path() / "base" / kLongTermModel).string())) << log;
}

// A visitor's whole road: a session, its page and a login, each answered
// within the bound (a client that gives up after it).
void ExpectAVisitorIsServed(int port, const std::string& source, std::chrono::milliseconds bound) {
  TestClient visitor(port, source);
  visitor.set_timeout(bound);
  auto redirect = visitor.Get("/");
  ASSERT_TRUE(redirect) << "no new session for a visitor from " << source;
  ASSERT_EQ(redirect->status, 303);
  const std::string path = redirect->get_header_value("Location");
  auto page = visitor.Get(path);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  auto login = visitor.Post(path, "IWEdit2=visitor%40example.com&IWEdit3=secret+word&IWEvent=IWButton10",
                            "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_TRUE(Has(login->body, "name=\"IWEdit1\""));
}

std::string ScriptRequest() { return "GET /zora_page.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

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

// A named pipe under a picture's name is not opened for reading (which would
// wait for a writer for ever): it is no picture.
TEST_F(HttpFixture, AFifoInTheTempFolderIsNotServed) {
  ASSERT_EQ(::mkfifo((dir.path() / "base" / "Temp" / "x.gif").c_str(), 0644), 0);
  client->set_timeout(std::chrono::seconds(3));
  auto res = client->Get("/Temp/x.gif");
  ASSERT_TRUE(res) << "no answer";
  EXPECT_EQ(res->status, 404);
  EXPECT_TRUE(StopServer(std::chrono::seconds(5)));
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
  ExpectAVisitorIsServed(port, "127.0.0.4", std::chrono::milliseconds(2500));
  open.pop_back();  // one closes: room for another
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawConnection again(port, "127.0.0.3");
  again.Send(ScriptRequest());
  EXPECT_TRUE(Has(again.Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK"));
}

// Anonymous requests for new sessions, from one address or from many, do not
// keep real visitors out: an address gets its share per minute, and at the
// cap the sessions that never logged in make room.
TEST_F(HttpFixture, AFloodOfNewSessionsDoesNotLockOutRealVisitors) {
  config.MaxSessions = 300;
  Restart();
  TestClient member(port, "127.0.0.9");
  const std::string member_page = member.Get("/")->get_header_value("Location");
  ASSERT_TRUE(Has(member.Post(member_page, LogInBody(), "application/x-www-form-urlencoded")->body,
                  "name=\"IWEdit1\""));

  TestClient flood(port, "127.0.0.5");
  int created = 0, refused = 0;
  for (int i = 0; i < 1500; ++i) {
    auto res = flood.Get("/");
    ASSERT_TRUE(res);
    if (res->status == 303) ++created;
    else if (res->status == 429) ++refused;
  }
  EXPECT_LE(created, 61);
  EXPECT_EQ(created + refused, 1500);
  // From many addresses at once: beyond the cap.
  for (int a = 1; a <= 50; ++a) {
    TestClient one(port, "127.0.1." + std::to_string(a));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(one.Get("/")->status, 303);
  }
  EXPECT_LE(server->Sessions().Count(), 300u);
  ExpectAVisitorIsServed(port, "127.0.0.6", std::chrono::milliseconds(5000));
  EXPECT_TRUE(Has(member.Get(member_page)->body, "name=\"IWEdit1\""))
      << "the logged-in visitor lost the session";
}

// Guessing the password from several connections at once: the checks slow
// down exponentially, each failure is logged, and the right password from
// another address is taken at once.
TEST_F(HttpFixture, PasswordGuessingIsSlowedDown) {
  config.LoginBackoffSeconds = 0.5;
  Restart();
  ::testing::internal::CaptureStderr();
  std::atomic<int> checked{0}, slowed{0};
  std::vector<std::thread> guessers;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int t = 0; t < 8; ++t) {
    guessers.emplace_back([&, t] {
      TestClient guesser(port, "127.0.0.7");
      const std::string page = guesser.Get("/")->get_header_value("Location");
      for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        auto res = guesser.Post(page,
                                "IWEdit2=victim%40example.com&IWEdit3=guess" + std::to_string(t * 1000 + i) +
                                    "&IWEvent=IWButton10",
                                "application/x-www-form-urlencoded");
        if (!res) return;
        if (Has(res->body, "Incorrect e-mail address or password!")) ++checked;
        else if (Has(res->body, "Too many failed logins; please wait")) ++slowed;
      }
    });
  }
  for (auto& g : guessers) g.join();
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The three free failures and the eight connections' guesses under way
  // when the waiting starts; by then the wait is far beyond the 3 s.
  EXPECT_LE(checked.load(), 16);
  EXPECT_GE(slowed.load(), 8);
  EXPECT_TRUE(Has(log, "failed login from 127.0.0.7 for \"victim@example.com\"")) << log;

  TestClient owner(port, "127.0.0.8");
  const std::string page = owner.Get("/")->get_header_value("Location");
  auto right = owner.Post(page, "IWEdit2=victim%40example.com&IWEdit3=secret+word&IWEvent=IWButton10",
                          "application/x-www-form-urlencoded");
  EXPECT_TRUE(Has(right->body, "name=\"IWEdit1\"")) << "the owner was locked out";
  TestClient guesser(port, "127.0.0.7");
  const std::string other = guesser.Get("/")->get_header_value("Location");
  auto late = guesser.Post(other, "IWEdit2=someone%40example.com&IWEdit3=secret+word&IWEvent=IWButton10",
                           "application/x-www-form-urlencoded");
  EXPECT_TRUE(Has(late->body, "Too many failed logins; please wait")) << late->body.substr(0, 300);
}

// At the limit in all, the connection idle longest makes room for a new one;
// connections whose requests are under way keep their places.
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

  // Eight requests half sent: nobody idle to make room.
  Restart();
  std::vector<std::unique_ptr<RawConnection>> reading;
  for (int i = 0; i < 8; ++i) {
    reading.push_back(std::make_unique<RawConnection>(port, "127.0.3." + std::to_string(i + 1)));
    ASSERT_TRUE(reading.back()->Send("GET /zora_page.js HTTP/1.1\r\n"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawConnection ninth(port, "127.0.0.2");
  ninth.Send(ScriptRequest());
  EXPECT_FALSE(Has(ninth.Read(std::chrono::seconds(2)), "200 OK"));
  for (auto& r : reading) {
    ASSERT_TRUE(r->Send("Host: 127.0.0.1\r\n\r\n"));
    EXPECT_TRUE(Has(r->Read(std::chrono::seconds(5), "alert(message.textContent)"), "200 OK"));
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

// A signal may arrive between binding and serving: the stop is not lost.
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

TEST(TWebServer, RefusesSessionTrackingOtherThanTheUrl) {
  TServerConfig config;
  config.Port = 0;
  for (TSessionTrackingMethod method : {tmCookie, tmHiddenField}) {
    TIWServerController controller;
    controller.SessionTrackingMethod = method;
    EXPECT_THROW(TWebServer(config, controller), std::runtime_error);
  }
}

TEST(IsServableTempName, AcceptsPlainFileNamesOnly) {
  for (const char* ok : {"12_19_trade_1_4711.gif", "a", "Picture.bmp"})
    EXPECT_TRUE(IsServableTempName(ok)) << ok;
  for (const char* bad : {"", ".", "..", ".x.gif", "a/b.gif", "..\\x", "a b.gif", "a%2f.gif"})
    EXPECT_FALSE(IsServableTempName(bad)) << bad;
  EXPECT_FALSE(IsServableTempName(std::string(256, 'a')));
}

}  // namespace
}  // namespace zora::testing

#include "web/http_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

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
    server = std::make_unique<TWebServer>(config, controller);
    port = server->Bind();
    thread = std::thread([this] { server->Run(); });
    client = std::make_unique<TestClient>(port);
  }
  void TearDown() override {
    server->Stop();
    thread.join();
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
  for (const std::string& body : {"IWEdit2=" + std::string(2000, 'a'), "IWEdit2=" + std::string(100000, 'a')}) {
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
  for (const char* path : {"/Temp/", "/Temp", "/Temp/..%2Fsecret.txt", "/Temp/../secret.txt", "/Temp/%2e%2e/secret.txt",
                           "/Temp/link.gif", "/Temp/missing.gif", "/Temp/.hidden", "/Temp//12_19_trade_1_7.gif"}) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_FALSE(Has(res->body, "not for visitors")) << path;
  }
  EXPECT_EQ(client->Post("/Temp/12_19_trade_1_7.gif", "x", "text/plain")->status, 404);
}

TEST_F(HttpFixture, HelpDocumentAndPageScript) {
  auto help = client->Get("/help");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->status, 200);
  EXPECT_TRUE(Has(help->body, "<title>First Trade forecasts: help</title>"));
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
  const std::vector<Search> searches = {
      {"abc", {"abc corp"}}, {"Index", {"ABC Index", "Index ab"}}, {"NoSpace", {"NoSpace"}}, {"Jones", {"Dow Jones  Industrial"}}};
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      TestClient own(port);
      for (int i = 0; i < 25 && failures[t].empty(); ++i) {
        const Search& s = searches[(t + i) % searches.size()];
        auto res = own.Post(path.c_str(), "IWComboBox1=0&IWEdit1=" + s.fragment + "&IWCheckBox3=on&IWEvent=IWButton17",
                            "application/x-www-form-urlencoded");
        if (!res || res->status != 200) failures[t] = "no answer to " + s.fragment;
        else if (Listed(res->body) != s.expected) failures[t] = "the answer to " + s.fragment + " lists another search";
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
  for (const char* ok : {"12_19_trade_1_4711.gif", "a", "Picture.bmp"}) EXPECT_TRUE(IsServableTempName(ok)) << ok;
  for (const char* bad : {"", ".", "..", ".x.gif", "a/b.gif", "..\\x", "a b.gif", "a%2f.gif"})
    EXPECT_FALSE(IsServableTempName(bad)) << bad;
  EXPECT_FALSE(IsServableTempName(std::string(256, 'a')));
}

}  // namespace
}  // namespace zora::testing

// A real server on a free port over the page fixture's files, with a client, for the tests of
// the HTTP side; and a visitor's road through it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "forecast/forecast_run.h"
#include "http_test_client.h"
#include "web/http_server.h"
#include "web_fixture.h"

namespace zora::testing {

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

  // A new session, logged in; returns its page path.
  std::string LoggedInSession() {
    std::string path = NewSession();
    EXPECT_TRUE(client->Get(path));
    auto login = Post(path, "IWEdit2=visitor%40example.com&IWEdit3=secret+word&IWEvent=IWButton10");
    EXPECT_TRUE(login && login->body.find("name=\"IWEdit1\"") != std::string::npos);
    return path;
  }
  // Calculate with both pictures on the page at `path` (the demo models put in the base folder
  // first); the answer's body.
  std::string Calculate(const std::string& path) {
    for (const char* model : {kShortTermModel, kLongTermModel})
      if (!std::filesystem::exists(dir.path() / "base" / model))
        std::filesystem::copy_file(std::string(ZORA_SOURCE_DIR) + "/data/" + model,
                                   dir.path() / "base" / model);
    auto res = Post(path, "IWListbox1=1&IWCheckBox1=on&IWCheckBox2=on&IWEvent=IWButton2");
    EXPECT_TRUE(res);
    return res ? res->body : std::string();
  }
  // The addresses of the Temp pictures a page shows.
  static std::vector<std::string> ShownPictures(const std::string& html) {
    std::vector<std::string> urls;
    for (std::size_t at = 0; (at = html.find("src=\"/Temp/", at)) != std::string::npos;) {
      at += 5;
      urls.push_back(html.substr(at, html.find('"', at) - at));
    }
    return urls;
  }
  // The names of the files in the Temp folder (not the fixture's link), sorted.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "base" / "Temp"))
      if (!e.is_symlink()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The Temp folder's names once `done` holds for them, or as they are after 10 s.
  std::vector<std::string> TempFilesOnce(
      const std::function<bool(const std::vector<std::string>&)>& done) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> names = TempFiles();
    while (!done(names) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      names = TempFiles();
    }
    return names;
  }

  TServerConfig config;
  TIWServerController controller;
  std::unique_ptr<TWebServer> server;
  std::unique_ptr<TestClient> client;
  std::thread thread;
  int port = 0;
};

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline std::string LogInBody() {
  return "IWEdit2=visitor%40example.com&IWEdit3=secret+word&IWEvent=IWButton10";
}

// A visitor's whole road: a session, its page and a login, each answered
// within the bound (a client that gives up after it).
inline void ExpectAVisitorIsServed(int port, const std::string& source, std::chrono::milliseconds bound) {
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

inline std::string ScriptRequest() { return "GET /zora_page.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

}  // namespace zora::testing

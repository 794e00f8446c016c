// A real server with two API keys (at most one call of a key at once) over the page fixture's
// files and the demo models, and a client that calls it with a key.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "forecast/forecast_run.h"
#include "http_fixture.h"
#include "web/api_key.h"
#include "web/http_server.h"
#include "web_fixture.h"

namespace zora::testing {

class ApiFixture : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    for (const char* model : {kShortTermModel, kLongTermModel})
      std::filesystem::copy_file(std::filesystem::path(ZORA_SOURCE_DIR) / "data" / model,
                                 dir.path() / "base" / model);
    config.Listen = "127.0.0.1";
    config.Port = 0;
    config.Page = *Settings();
    config.Page.Today = TDate{2026, 12, 19};
    config.Api.KeyHashes = {ApiKeyHash(other_key), ApiKeyHash(key)};
    config.Api.MaxConcurrentPerKey = 1;
    server = std::make_unique<TWebServer>(config, controller);
    port = server->Bind();
    thread = std::thread([this] { server->Run(); });
    client = std::make_unique<TestClient>(port);
  }
  void TearDown() override {
    server->Stop();
    thread.join();
  }

  TestResult Get(const std::string& path, const std::string& with_key) {
    return client->Get(path, {{"Authorization", "Bearer " + with_key}});
  }
  TestResult Get(const std::string& path) { return Get(path, key); }

  // The request as raw bytes on a connection of its own, answered later.
  static std::string RawGet(const std::string& path, const std::string& with_key) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + with_key + "\r\n\r\n";
  }

  const std::string key = NewApiKey();
  const std::string other_key = NewApiKey();
  TServerConfig config;
  TIWServerController controller;
  std::unique_ptr<TWebServer> server;
  std::unique_ptr<TestClient> client;
  std::thread thread;
  int port = 0;
};

// Every answer of the API: JSON with the page's security headers.
inline void ExpectApiHeaders(const TestResponse& r) {
  EXPECT_EQ(r.get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(r.get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(r.get_header_value("X-Frame-Options"), "DENY");
  EXPECT_EQ(r.get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(r.get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_TRUE(Has(r.get_header_value("Content-Security-Policy"), "default-src 'none'"));
}

inline constexpr char kBerlin[] = "/api/v1/chart?date=1990-06-15&time=14:30&zone=2&lat=52:31&lon=13:24";

}  // namespace zora::testing

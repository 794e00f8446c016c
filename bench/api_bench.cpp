// The JSON API over HTTP on a loopback keep-alive connection, a server of its own on the demo
// catalogues and models: the catalogue list, a chart, and a forecast of both models (with and
// without the pictures). The transit snapshots of a forecast come from the server's shared
// table after the first call, as for the page.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <thread>

#include "forecast/forecast_run.h"
#include "http_test_client.h"
#include "web/api_key.h"
#include "web/http_server.h"
#include "web/password_hash.h"

namespace {

namespace fs = std::filesystem;

struct ApiServer {
  ApiServer() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("zora_api_bench_" + std::to_string(rd()));
    fs::create_directories(dir / "Temp");
    for (const char* name : {"First_Trade.MIL", "Stock_Index.MIL"})
      fs::copy_file(fs::path(ZORA_BINARY_DIR) / "data" / name, dir / name);
    for (const char* name : {zora::kShortTermModel, zora::kLongTermModel})
      fs::copy_file(fs::path(ZORA_SOURCE_DIR) / "data" / name, dir / name);
    config.Listen = "127.0.0.1";
    config.Port = 0;
    config.Page.BaseDirectory = dir.string() + "/";
    config.Page.EmailListFile = (dir / "e_mails.lst").string();
    config.Page.PublicTempURL = "/Temp/";
    config.Page.AccessPasswordHash = zora::HashAccessPassword("PASSWORD");
    config.Page.Today = zora::TDate{2026, 12, 19};
    config.PictureKeepMinutes = 0;
    config.Api.KeyHashes = {zora::ApiKeyHash(key)};
    server = std::make_unique<zora::TWebServer>(config, controller);
    port = server->Bind();
    thread = std::thread([this] { server->Run(); });
  }
  ~ApiServer() {
    server->Stop();
    thread.join();
    fs::remove_all(dir);
  }
  const std::string key = zora::NewApiKey();
  fs::path dir;
  zora::TServerConfig config;
  zora::TIWServerController controller;
  std::unique_ptr<zora::TWebServer> server;
  std::thread thread;
  int port = 0;
};

void Calls(benchmark::State& state, const char* path) {
  ApiServer api;
  zora::testing::TestClient client(api.port);
  const std::vector<std::pair<std::string, std::string>> auth = {{"Authorization", "Bearer " + api.key}};
  for (auto _ : state) {
    const auto r = client.Get(path, auth);
    if (!r || r->status != 200) state.SkipWithError("the call failed");
  }
}
BENCHMARK_CAPTURE(Calls, catalogues, "/api/v1/catalogues")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Calls, chart, "/api/v1/chart?date=1990-06-15&time=14:30&zone=2&lat=52.31&lon=13.24")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Calls, forecast, "/api/v1/forecast?catalogue=1&index=4&horizon=1")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Calls, forecast_pictures, "/api/v1/forecast?catalogue=1&index=4&horizon=1&picture=1")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The web layer's costs: rendering the page, a search of a catalogue, the
// password check of a login, a login's entry in the e-mail list, and whole
// requests over HTTP on loopback.
#include <benchmark/benchmark.h>
#include "http_test_client.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "catalogue/catalogue_record.h"
#include "web/email_list.h"
#include "web/form_submit.h"
#include "web/http_server.h"
#include "web/main_page.h"
#include "web/page_html.h"
#include "web/password_hash.h"
#include "web/server_controller.h"

namespace {

namespace fs = std::filesystem;

// A base folder with two 16-record catalogues, and page settings for it.
struct Site {
  Site() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("zora_web_bench_" + std::to_string(rd()));
    fs::create_directories(dir / "Temp");
    for (const char* name : {"First_Trade.MIL", "Stock_Index.MIL"}) {
      std::ofstream out(dir / name, std::ios::binary);
      for (int i = 0; i < 16; ++i) {
        zora::CatalogueRecord r;
        r.Year = 1990;
        r.Month = 1 + i % 12;
        r.Day = 1 + i;
        r.Name = "Instrument " + std::to_string(i);
        r.DisplayName = "Instrument number " + std::to_string(i) + " (first trade)";
        auto buffer = zora::EncodeCatalogueRecord(r);
        out.write(reinterpret_cast<const char*>(buffer.data()), buffer.size());
      }
    }
    settings.BaseDirectory = dir.string() + "/";
    settings.EmailListFile = (dir / "e_mails.lst").string();
    settings.PublicTempURL = "/Temp/";
    settings.HelpDocumentURL = "/help";
    settings.AccessPasswordHash = zora::HashAccessPassword("PASSWORD");
  }
  ~Site() { fs::remove_all(dir); }

  std::unique_ptr<zora::TformMain> LoggedInPage() const {
    auto page = std::make_unique<zora::TformMain>(std::make_shared<const zora::TPageSettings>(settings));
    page->IWAppFormCreate();
    page->IWEdit2.Text = "bench@example.com";
    page->IWEdit3.Text = "password";
    page->IWButton10Click();
    return page;
  }

  fs::path dir;
  zora::TPageSettings settings;
};

const Site& TheSite() {
  static Site site;
  return site;
}

void BM_RenderLoggedInPage(benchmark::State& state) {
  auto page = TheSite().LoggedInPage();
  for (auto _ : state) benchmark::DoNotOptimize(zora::RenderPage(*page, "/EXEC/0123", {}));
}
BENCHMARK(BM_RenderLoggedInPage);

void BM_SearchCatalogue(benchmark::State& state) {
  auto page = TheSite().LoggedInPage();
  page->IWEdit1.Text = "number 1";
  page->IWCheckBox3.Checked = false;
  for (auto _ : state) page->IWButton17Click();
}
BENCHMARK(BM_SearchCatalogue);

void BM_PasswordCheckOfALogin(benchmark::State& state) {
  const std::string& hash = TheSite().settings.AccessPasswordHash;
  for (auto _ : state) benchmark::DoNotOptimize(zora::VerifyAccessPassword("PASSWORD", hash));
}
BENCHMARK(BM_PasswordCheckOfALogin)->Unit(benchmark::kMillisecond);

// A login's entry in an e-mail list of state.range(0) addresses (the server's list, which has read
// the file once), each time a new address: the cost should not grow with the list.
void BM_EmailListLoginOfANewAddress(benchmark::State& state) {
  const fs::path file = TheSite().dir / ("e_mails_" + std::to_string(state.range(0)) + ".lst");
  {
    std::ofstream out(file, std::ios::binary);
    for (long i = 0; i < state.range(0); ++i) out << "listed" << i << "@example.com\r\n";
  }
  zora::TEmailList list(file.string());
  list.Record("first@example.com");
  long n = 0;
  for (auto _ : state) list.Record("new" + std::to_string(n++) + "@example.com");
  fs::remove(file);
}
BENCHMARK(BM_EmailListLoginOfANewAddress)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A new session when the store is full of 10 000 sessions not logged in, from 250 prefixes: the
// one to end is chosen among them all.
void BM_NewSessionAtTheCap(benchmark::State& state) {
  zora::TIWServerController controller;
  auto settings = std::make_shared<const zora::TPageSettings>(TheSite().settings);
  zora::TSessionPolicy policy;
  policy.NewSessionsPerMinute = 0;
  zora::TSessionStore store(controller, settings, 10000, zora::TSessionStore::Clock::now, policy);
  auto address = [](long n) {
    return "10." + std::to_string(n / 250 % 250) + "." + std::to_string(n % 250) + ".1";
  };
  long n = 0;
  for (; n < 10000; ++n) store.Create(address(n));
  for (auto _ : state) benchmark::DoNotOptimize(store.Create(address(n++)));
}
BENCHMARK(BM_NewSessionAtTheCap)->Unit(benchmark::kMicrosecond);

// One server for the HTTP cases; requests on one keep-alive connection.
struct RunningServer {
  RunningServer() {
    config.Listen = "127.0.0.1";
    config.Port = 0;
    config.NewSessionsPerMinute = 0;  // every visitor of the benchmark comes from loopback
    config.NewSessionsPerMinutePerPrefix = 0;
    config.Page = TheSite().settings;
    server = std::make_unique<zora::TWebServer>(config, controller);
    port = server->Bind();
    thread = std::thread([this] { server->Run(); });
  }
  ~RunningServer() {
    server->Stop();
    thread.join();
  }
  zora::TServerConfig config;
  zora::TIWServerController controller;
  std::unique_ptr<zora::TWebServer> server;
  std::thread thread;
  int port = 0;
};

void BM_HttpSearchRequest(benchmark::State& state) {
  RunningServer running;
  zora::testing::TestClient client(running.port);
  const std::string path = client.Get("/")->get_header_value("Location");
  client.Post(path.c_str(), "IWEdit2=bench%40example.com&IWEdit3=password&IWEvent=IWButton10",
              "application/x-www-form-urlencoded");
  for (auto _ : state) {
    auto res = client.Post(path.c_str(), "IWEdit1=number+1&IWCheckBox3=off&IWEvent=IWButton17",
                           "application/x-www-form-urlencoded");
    if (!res || res->status != 200) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_HttpSearchRequest)->Unit(benchmark::kMicrosecond);

// A new visitor: the session with its page (whose creation searches the first
// catalogue), the redirect to it and the first view of the page.
void BM_HttpNewVisitor(benchmark::State& state) {
  RunningServer running;
  zora::testing::TestClient client(running.port);
  for (auto _ : state) {
    auto redirect = client.Get("/");
    if (!redirect || redirect->status != 303) {
      state.SkipWithError("no session");
      break;
    }
    auto page = client.Get(redirect->get_header_value("Location").c_str());
    if (!page || page->status != 200) state.SkipWithError("no page");
  }
}
BENCHMARK(BM_HttpNewVisitor)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

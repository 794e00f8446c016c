// calculate_load [SESSIONS [SECONDS]]: Calculate over HTTP on loopback against a server of our
// own, started in this process on a copy of the demo data (both options ticked, two-week
// horizon). First one session alone (the latency of one request), then SESSIONS sessions at
// once for SECONDS seconds: calculations per second, median and 99th-percentile latency, and
// the share of the time the charts of a calculation wait for the chart lock.
#include "http_test_client.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "astro/chart_compute.h"
#include "web/server_controller.h"
#include "forecast/forecast_run.h"
#include "web/http_server.h"
#include "web/password_hash.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr const char* kPassword = "LOAD TEST";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Site {
  Site() {
    dir = fs::temp_directory_path() / ("zora_load_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "Temp");
    for (const char* name : {"First_Trade.MIL", "Stock_Index.MIL"})
      fs::copy_file(fs::path(ZORA_BINARY_DIR) / "data" / name, dir / name);
    for (const char* name : {zora::kShortTermModel, zora::kLongTermModel})
      fs::copy_file(fs::path(ZORA_SOURCE_DIR) / "data" / name, dir / name);
  }
  ~Site() { fs::remove_all(dir); }
  fs::path dir;
};

// One visitor: a session, logged in, with an instrument picked.
class Visitor {
 public:
  Visitor(int port, int pick) : client_(port), pick_(pick) {
    client_.set_timeout(std::chrono::seconds(120));
    auto first = client_.Get("/");
    if (!first || first->status != 303) throw std::runtime_error("no session");
    path_ = first->get_header_value("Location");
    Post("IWEdit2=load%40example.com&IWEdit3=load+test&IWEvent=IWButton10");
  }
  // One Calculate; its latency.
  Clock::duration Calculate() {
    const auto t0 = Clock::now();
    const std::string page = Post("IWListbox1=" + std::to_string(pick_) +
                                  "&IWCheckBox1=on&IWCheckBox2=on&IWEvent=IWButton2");
    const auto t1 = Clock::now();
    if (page.find("trade_1_") == std::string::npos) throw std::runtime_error("no picture in the answer");
    return t1 - t0;
  }

 private:
  std::string Post(const std::string& body) {
    auto r = client_.Post(path_, body, "application/x-www-form-urlencoded");
    if (!r || r->status != 200) throw std::runtime_error("request failed");
    return r->body;
  }
  zora::testing::TestClient client_;
  std::string path_;
  int pick_;
};

struct Figures {
  double median_ms = 0, p99_ms = 0, per_second = 0;
  std::size_t count = 0;
};

Figures Summarise(std::vector<Clock::duration> d, Clock::duration wall) {
  Figures f;
  if (d.empty()) return f;
  std::sort(d.begin(), d.end());
  f.count = d.size();
  f.median_ms = Ms(d[d.size() / 2]);
  f.p99_ms = Ms(d[std::min(d.size() - 1, d.size() * 99 / 100)]);
  f.per_second = d.size() / std::chrono::duration<double>(wall).count();
  return f;
}

// The time the 101 chart computations of one calculation take alone, in milliseconds.
double ChartMsPerCalculation() {
  zora::TChartSlots slots;
  zora::CatalogueBuffer record{};
  zora::ComputeNatalChart(slots, record);
  const auto h = zora::ForecastHorizon(zora::TDate{2026, 12, 19}, 1);
  const auto t0 = Clock::now();
  constexpr int kRounds = 20;
  for (int r = 0; r < kRounds; ++r) {
    zora::ComputeNatalChart(slots, record);
    for (int i = 1; i <= 100; ++i) {
      zora::TChartRecord& t = slots.transit();
      t.Birth = slots.natal().Birth;
      std::copy(std::begin(slots.natal().PointOn), std::end(slots.natal().PointOn), t.PointOn);
      t.ChartTime = zora::ForecastSampleTime(h, 1 + (i - 1) % 50);
      zora::ComputeChart(t, 1, t.ChartTime);
    }
  }
  return Ms(Clock::now() - t0) / kRounds;
}

}  // namespace

int main(int argc, char** argv) {
  const int sessions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;
  const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
  try {
    Site site;
    zora::TServerConfig config;
    config.Port = 0;
    config.NewSessionsPerMinute = 0;  // every session of the load comes from loopback
    config.Threads = 0;  // one worker per core
    config.StartFolder = site.dir.string() + "/";
    config.Page.BaseDirectory = site.dir.string() + "/";
    config.Page.EmailListFile = (site.dir / "e_mails.lst").string();
    config.Page.PublicTempURL = "/Temp/";
    config.Page.HelpDocumentURL = "/help";
    config.Page.AccessPasswordHash = zora::HashAccessPassword(zora::NormaliseAccessPassword(kPassword));
    config.Page.Today = zora::TDate{2026, 12, 19};
    zora::TIWServerController controller;
    zora::TWebServer server(config, controller);
    const int port = server.Bind();
    std::thread serving([&] { server.Run(); });

    // One session alone.
    double alone_ms = 0;
    {
      Visitor v(port, 0);
      v.Calculate();  // warm-up
      std::vector<Clock::duration> d;
      const auto t0 = Clock::now();
      for (int i = 0; i < 100; ++i) d.push_back(v.Calculate());
      const Figures f = Summarise(d, Clock::now() - t0);
      std::printf("1 session: %zu calculations, median %.2f ms, p99 %.2f ms, %.1f per second\n", f.count,
                  f.median_ms, f.p99_ms, f.per_second);
      alone_ms = f.median_ms;
    }

    // Many at once.
    std::vector<std::vector<Clock::duration>> latencies(static_cast<std::size_t>(sessions));
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto t0 = Clock::now();
    const zora::ChartBusyWaits waits0 = zora::chart_busy_waits();
    for (int s = 0; s < sessions; ++s)
      threads.emplace_back([&, s] {
        try {
          Visitor v(port, s % 11);
          while (Clock::now() < until) latencies[static_cast<std::size_t>(s)].push_back(v.Calculate());
        } catch (const std::exception& e) {
          std::fprintf(stderr, "calculate_load: session %d: %s\n", s, e.what());
          failed = true;
        }
      });
    for (auto& t : threads) t.join();
    const auto wall = Clock::now() - t0;
    std::vector<Clock::duration> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    const Figures f = Summarise(all, wall);
    std::printf("%d sessions: %zu calculations in %.1f s, %.1f per second, median %.2f ms, p99 %.2f ms\n",
                sessions, f.count, std::chrono::duration<double>(wall).count(), f.per_second, f.median_ms,
                f.p99_ms);
    // The charts of one calculation (1 natal + 2 x 50 transits) hold the process-wide chart lock
    // for chart_ms; at `per_second` calculations a second the lock is busy this share of the time.
    // The wait itself is measured by the busy state: its total over all requests against the
    // total time of all requests.
    const zora::ChartBusyWaits waits1 = zora::chart_busy_waits();
    double request_ms_total = 0;
    for (const auto& d : all) request_ms_total += Ms(d);
    const double wait_ms = (waits1.WaitNanoseconds - waits0.WaitNanoseconds) / 1e6;
    const double chart_ms = ChartMsPerCalculation();
    std::printf("chart lock: held %.2f ms per calculation, busy %.0f%% of the time; %llu of %zu chart "
                "computations waited, %.2f ms per calculation, %.0f%% of the requests' time "
                "(median %.2f ms against %.2f ms alone)\n",
                chart_ms, 100.0 * std::min(1.0, f.per_second * chart_ms / 1000.0),
                static_cast<unsigned long long>(waits1.Waits - waits0.Waits), all.size() * 101,
                all.empty() ? 0.0 : wait_ms / all.size(),
                request_ms_total > 0 ? 100.0 * wait_ms / request_ms_total : 0.0, f.median_ms, alone_ms);
    server.Stop();
    serving.join();
    return failed ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "calculate_load: %s\n", e.what());
    return 1;
  }
}

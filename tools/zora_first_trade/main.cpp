// zora_first_trade: the web server of the forecast page.
//   zora_first_trade --config FILE [--today YYYY-MM-DD]
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "web/http_server.h"
#include "web/http_transport.h"
#include "web/model_start_check.h"
#include "web/module_start.h"
#include "web/password_hash.h"
#include "web/server_config.h"
#include "web/server_controller.h"

namespace {

constexpr const char* kUsage = "usage: zora_first_trade --config FILE [--today YYYY-MM-DD]\n";

struct Options {
  std::string config;
  std::string today;
};

Options ParseArgs(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
      return argv[++i];
    };
    if (a == "--config") o.config = value();
    else if (a == "--today") o.today = value();
    else throw std::runtime_error("unknown argument " + a);
  }
  if (o.config.empty()) throw std::runtime_error("--config FILE is required");
  return o;
}

// Takes SIGINT and SIGTERM (blocked in every thread) from the first moment of
// the start on. Once the server is there, a signal stops it; before, the
// start ends at its next step. A start step that does not come back (a named
// pipe where a file should be) cannot see the signal: the program then ends
// after a grace time without finishing the start.
class SignalWatcher {
 public:
  SignalWatcher() : thread_([this] { Watch(); }) {}
  ~SignalWatcher() {
    done_ = true;
    thread_.join();
  }

  bool Signalled() const { return signalled_; }
  // The server a signal stops from now on (stopped at once when a signal came
  // already); nullptr once it has returned.
  void Serve(zora::TWebServer* server) {
    std::lock_guard<std::mutex> g(lock_);
    starting_ = false;
    server_ = server;
    if (server_ && signalled_) server_->Stop();
  }

 private:
  static constexpr std::chrono::seconds kStartGrace{2};

  void Watch() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    std::optional<std::chrono::steady_clock::time_point> give_up;
    while (!done_) {
      timespec wait{0, 100'000'000};
      const bool got = sigtimedwait(&set, nullptr, &wait) > 0;
      std::lock_guard<std::mutex> g(lock_);
      if (got) {
        signalled_ = true;
        if (server_) server_->Stop();
        else if (starting_ && !give_up) give_up = std::chrono::steady_clock::now() + kStartGrace;
      }
      if (give_up && starting_ && !done_ && std::chrono::steady_clock::now() > *give_up) {
        std::fputs("zora_first_trade: stopped during the start\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
      }
    }
  }

  std::mutex lock_;
  zora::TWebServer* server_ = nullptr;
  bool starting_ = true;
  std::atomic<bool> signalled_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A file descriptor for each of many connections: the soft limit raised to the hard one.
int Stopped() {
  std::printf("zora_first_trade: stopped\n");
  return 0;
}

int Fail(const std::string& log_file, const std::string& message) {
  zora::AppendStartFailure(log_file, message);
  std::fprintf(stderr, "zora_first_trade: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Signals are taken by the watcher thread only; block them before any thread starts.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
  SignalWatcher watcher;
  const zora::TOpenFileLimit before = zora::CurrentOpenFileLimit();
  const zora::TOpenFileLimit open_files = zora::RaiseOpenFileLimit();

  zora::TServerConfig config;
  // Where a failure is logged: beside the program until the configuration names a log file.
  std::string log_file = zora::DefaultLogFile();
  try {
    Options options = ParseArgs(argc, argv);
    log_file = zora::LogFileOf(options.config);
    config = zora::LoadServerConfig(options.config);
    if (!options.today.empty()) {
      config.Page.Today = zora::ParseIsoDate(options.today);
      if (!config.Page.Today)
        throw std::runtime_error("--today needs a date YYYY-MM-DD, not " + options.today);
    }
    if (!zora::IsAccessPasswordHash(config.Page.AccessPasswordHash))
      throw std::runtime_error(options.config +
                               ": [page] access_password_hash: not a hash made by zora hash-password");
  } catch (const std::exception& e) {
    if (watcher.Signalled()) return Stopped();
    std::fputs(kUsage, stderr);
    return Fail(log_file, e.what());
  }
  if (watcher.Signalled()) return Stopped();

  try {
    zora::ChartSettings chart_settings;
    chart_settings.EphemerisMode = config.EphemerisMode;
    zora::TModuleLifetime module(config.StartFolder, config.Swiss, chart_settings);
    if (watcher.Signalled()) return Stopped();  // the start is undone on the way out
    std::printf("zora_first_trade: ephemeris: %s\n",
                zora::EphemerisSummary(zora::swiss_ephemeris(), config.EphemerisMode).c_str());
    std::fflush(stdout);
    // What the loader would pass over in the page's models goes to the log; the start goes on.
    zora::LogPageModelChecks(config.Page.BaseDirectory, config.StartFolder);
    zora::TIWServerController controller;
    controller.SessionTimeout = config.SessionTimeoutMinutes;
    zora::TWebServer server(config, controller);
    const int port = server.Bind();
    if (watcher.Signalled()) return Stopped();
    // The connections are kept below the open-file limit, with a reserve for the files.
    std::printf(
        "zora_first_trade: open files: soft limit %zu (was %zu), hard limit %zu; connections at most %zu\n",
        open_files.Soft, before.Soft, open_files.Hard, server.Limits().MaxConnections);
    std::printf("zora_first_trade: listening on http://%s:%d/\n", config.Listen.c_str(), port);
    std::fflush(stdout);
    // Signals stop the server from here on (one that came meanwhile, at once),
    // until the server is gone.
    struct Serving {
      SignalWatcher& watcher;
      ~Serving() { watcher.Serve(nullptr); }
    } serving{watcher};
    watcher.Serve(&server);
    server.Run();
    return Stopped();
  } catch (const std::exception& e) {
    watcher.Serve(nullptr);
    return Fail(config.LogFile, e.what());
  }
}

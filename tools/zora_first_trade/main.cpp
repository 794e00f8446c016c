// zora_first_trade: the web server of the forecast page.
//   zora_first_trade --config FILE [--today YYYY-MM-DD]
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>

#include "web/server_controller.h"
#include "web/http_server.h"
#include "web/module_start.h"
#include "web/password_hash.h"
#include "web/server_config.h"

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

// Waits for SIGINT or SIGTERM (blocked in every thread) and stops the server.
class SignalWatcher {
 public:
  explicit SignalWatcher(zora::TWebServer& server)
      : thread_([this, &server] {
          sigset_t set;
          sigemptyset(&set);
          sigaddset(&set, SIGINT);
          sigaddset(&set, SIGTERM);
          timespec wait{0, 200'000'000};
          while (!done_) {
            if (sigtimedwait(&set, nullptr, &wait) > 0) {
              server.Stop();
              return;
            }
          }
        }) {}
  ~SignalWatcher() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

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

  zora::TServerConfig config;
  // Where a failure is logged: beside the program until the configuration names a log file.
  std::string log_file = zora::default_log_file();
  try {
    Options options = ParseArgs(argc, argv);
    log_file = zora::log_file_of(options.config);
    config = zora::LoadServerConfig(options.config);
    if (!options.today.empty()) {
      config.Page.Today = zora::ParseIsoDate(options.today);
      if (!config.Page.Today) throw std::runtime_error("--today needs a date YYYY-MM-DD, not " + options.today);
    }
    if (!zora::IsAccessPasswordHash(config.Page.AccessPasswordHash))
      throw std::runtime_error(options.config + ": [page] access_password_hash: not a hash made by zora hash-password");
  } catch (const std::exception& e) {
    std::fputs(kUsage, stderr);
    return Fail(log_file, e.what());
  }

  try {
    zora::ChartSettings chart_settings;
    chart_settings.EphemerisMode = config.EphemerisMode;
    zora::TModuleLifetime module(config.StartFolder, config.Swiss, chart_settings);
    std::printf("zora_first_trade: ephemeris: %s\n",
                zora::ephemeris_summary(zora::swiss_ephemeris(), config.EphemerisMode).c_str());
    zora::TIWServerController controller;
    controller.SessionTimeout = config.SessionTimeoutMinutes;
    zora::TWebServer server(config, controller);
    const int port = server.Bind();
    std::printf("zora_first_trade: listening on http://%s:%d/\n", config.Listen.c_str(), port);
    std::fflush(stdout);
    {
      SignalWatcher watcher(server);
      server.Run();
    }
    std::printf("zora_first_trade: stopped\n");
    return 0;
  } catch (const std::exception& e) {
    return Fail(config.LogFile, e.what());
  }
}

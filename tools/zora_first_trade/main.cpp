// zora_first_trade: the web server of the forecast page.
//   zora_first_trade --config FILE [--today YYYY-MM-DD]
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "web/server_log.h"
#include "web/service_notify.h"
#include "web/start_checks.h"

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

// The signals the watcher takes: blocked in every thread, so that none of them ends the
// program by default.
sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2}) sigaddset(&set, s);
  return set;
}

// A configuration read anew on SIGHUP: the logs reopened (after a rotation), and what can change
// while sessions go on taken by the server.
void Reload(zora::TWebServer& server, const std::string& config_file) {
  zora::NotifyServiceManager("RELOADING=1");
  const std::string reopen = zora::ReopenServerLogs();
  if (reopen.empty()) zora::LogServerEvent("SIGHUP: log files reopened");
  else zora::LogServerEvent(zora::TLogLevel::Error, "SIGHUP: " + reopen);
  try {
    zora::TServerConfig fresh = zora::LoadServerConfig(config_file);
    if (!zora::IsAccessPasswordHash(fresh.Page.AccessPasswordHash))
      throw std::runtime_error(config_file +
                               ": [page] access_password_hash: not a hash made by zora hash-password");
    for (const std::string& warning : fresh.Warnings) zora::LogServerEvent(zora::TLogLevel::Warning, warning);
    zora::LogServerEvent("SIGHUP: " + server.Reload(fresh));
  } catch (const std::exception& e) {
    zora::LogServerEvent(
        zora::TLogLevel::Error,
        std::string("SIGHUP: the configuration was not reloaded, the running one stays: ") + e.what());
  }
  zora::NotifyServiceManager("READY=1");
}

// Takes the watched signals from the first moment of the start on. Once the
// server is there, SIGINT or SIGTERM stops it and SIGHUP reloads its
// configuration; before, SIGINT or SIGTERM ends the start at its next step
// (SIGHUP is then noted and left). SIGUSR1 and SIGUSR2 are logged and
// ignored. A start step that does not come back (a named pipe where a file
// should be) cannot see the signal: the program then ends after a grace time
// without finishing the start.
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
  void Serve(zora::TWebServer* server, std::string config_file = {}) {
    std::lock_guard<std::mutex> g(lock_);
    starting_ = false;
    server_ = server;
    config_file_ = std::move(config_file);
    if (server_ && signalled_) server_->Stop();
  }

 private:
  static constexpr std::chrono::seconds kStartGrace{2};

  void Watch() {
    const sigset_t set = WatchedSignals();
    std::optional<std::chrono::steady_clock::time_point> give_up;
    while (!done_) {
      timespec wait{0, 100'000'000};
      const int got = sigtimedwait(&set, nullptr, &wait);
      std::lock_guard<std::mutex> g(lock_);
      if (got == SIGHUP) {
        if (server_) Reload(*server_, config_file_);
        else
          zora::LogServerEvent(zora::TLogLevel::Warning,
                               "SIGHUP before the server listens: nothing to reload");
      } else if (got == SIGUSR1 || got == SIGUSR2) {
        zora::LogServerEvent(std::string(got == SIGUSR1 ? "SIGUSR1" : "SIGUSR2") + " ignored");
      } else if (got > 0) {
        if (!signalled_ && server_) {
          zora::LogServerEvent(std::string(got == SIGINT ? "SIGINT" : "SIGTERM") + ": stopping");
          zora::NotifyServiceManager("STOPPING=1");
        }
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
  std::string config_file_;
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
  const sigset_t set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // Signals a daemon may meet that must not end it: a closed connection (the write fails
  // instead), a log beyond the file size limit (likewise), a terminal's job control.
  for (int s : {SIGPIPE, SIGXFSZ, SIGTTIN, SIGTTOU, SIGALRM}) signal(s, SIG_IGN);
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
    // A configured log takes the whole server log from here on.
    if (config.LogFileSet) zora::SetServerLogFile(config.LogFile);
    zora::SetAccessLog(config.AccessLog == "json"   ? zora::TAccessLogFormat::Json
                       : config.AccessLog == "text" ? zora::TAccessLogFormat::Text
                                                    : zora::TAccessLogFormat::Off,
                       config.AccessLogFile);
    // Tests only: a route that fails on purpose (see the install test).
    const char* induced = std::getenv("ZORA_TEST_INDUCED_ERROR");
    config.InducedErrorRoute = induced && std::strcmp(induced, "1") == 0;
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
    // On the console for whoever starts it, and in the log for whoever reads the log file.
    const std::string ephemeris = zora::EphemerisSummary(zora::ProcessSwissEphemeris(), config.EphemerisMode);
    std::printf("zora_first_trade: ephemeris: %s\n", ephemeris.c_str());
    std::fflush(stdout);
    zora::LogServerEvent("ephemeris: " + ephemeris);
    for (const std::string& warning : config.Warnings)
      zora::LogServerEvent(zora::TLogLevel::Warning, warning);
    // What keeps pages from working as configured is said now, not when a visitor meets it
    // (and /healthz goes on saying it).
    for (const std::string& problem : zora::ServingProblems(config, zora::ProcessSwissEphemeris())) {
      std::printf("zora_first_trade: warning: %s\n", problem.c_str());
      zora::LogServerEvent(zora::TLogLevel::Warning, "at start: " + problem);
    }
    std::fflush(stdout);
    // What the loader would pass over in the page's models goes to the log; the start goes on.
    zora::LogPageModelChecks(config.Page.BaseDirectory, config.StartFolder);
    zora::TIWServerController controller;
    controller.SessionTimeout = config.SessionTimeoutMinutes;
    zora::TWebServer server(config, controller);
    const int port = server.Bind();
    if (watcher.Signalled()) return Stopped();
    // The connections are kept below the open-file limit, with a reserve for the files.
    const std::string limits = "open files: soft limit " + std::to_string(open_files.Soft) + " (was " +
                               std::to_string(before.Soft) + "), hard limit " +
                               std::to_string(open_files.Hard) + "; connections at most " +
                               std::to_string(server.Limits().MaxConnections);
    std::printf("zora_first_trade: %s\n", limits.c_str());
    zora::LogServerEvent(limits);
    if (server.Limits().MaxConnections < config.Http.MaxConnections)
      zora::LogServerEvent(zora::TLogLevel::Warning,
                           "at start: max_connections " + std::to_string(config.Http.MaxConnections) +
                               " lowered to " + std::to_string(server.Limits().MaxConnections) +
                               " to fit the open-file limit " + std::to_string(open_files.Soft) +
                               " (LimitNOFILE=, ulimit -n)");
    std::printf("zora_first_trade: listening on http://%s:%d/\n", config.Listen.c_str(), port);
    std::fflush(stdout);
    zora::LogServerEvent("serving at http://" + config.Listen + ":" + std::to_string(port) + "/");
    // Signals stop the server from here on (one that came meanwhile, at once),
    // until the server is gone.
    struct Serving {
      SignalWatcher& watcher;
      ~Serving() { watcher.Serve(nullptr); }
    } serving{watcher};
    watcher.Serve(&server, config.ConfigFile);
    zora::NotifyServiceManager("READY=1\nMAINPID=" + std::to_string(getpid()));
    server.Run();
    zora::LogServerEvent("stopped");
    return Stopped();
  } catch (const std::exception& e) {
    watcher.Serve(nullptr);
    return Fail(config.LogFile, e.what());
  }
}

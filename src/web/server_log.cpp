/*
 * Builds log lines and appends them to two process-wide targets, one for server events and one for
 * requests. Events get a time and a level and are flattened to one line; requests become text or
 * JSON and go to their own target only when it names a file, otherwise to the server's. Each
 * target's lock covers its writes and the swap of its descriptor, so a file can be set or reopened
 * while other threads log.
 */
#include "web/server_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>

#include "base/json_text.h"

namespace zora {
namespace {

// A log file by name, or standard error when it has none. The descriptor is replaced whole on
// a reopen, under the lock that every write takes.
class TLogTarget {
 public:
  ~TLogTarget() { Close(); }

  // The new file is opened before the lock is taken and the old descriptor closed, so a failed
  // open throws with the target still writing where it did. An empty path leaves fd at -1, which
  // Write takes as standard error.
  void Open(const std::string& path) {
    int fd = -1;
    if (!path.empty()) {
      fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
      if (fd < 0) throw std::runtime_error("cannot open the log file " + path + ": " + std::strerror(errno));
    }
    std::lock_guard<std::mutex> g(lock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    path_ = path;
  }

  // Empty, or what went wrong.
  std::string Reopen() {
    std::string path;
    {
      // Open takes the same non-recursive lock, so the name is copied out and the lock released
      // before the call; holding it across Open would deadlock.
      std::lock_guard<std::mutex> g(lock_);
      path = path_;
    }
    if (path.empty()) return {};
    try {
      Open(path);
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  bool Named() const {
    std::lock_guard<std::mutex> g(lock_);
    return !path_.empty();
  }

  // One write(2) of the whole line: lines of different threads never mix.
  void Write(const std::string& line) {
    std::lock_guard<std::mutex> g(lock_);
    const int fd = fd_ >= 0 ? fd_ : STDERR_FILENO;
    std::size_t done = 0;
    // A write may take only part of the line: if 60 of 100 bytes went out, the next round starts
    // at byte 60. An interrupted call is retried; on any other error the rest of the line is
    // dropped and the caller is not told.
    while (done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  mutable std::mutex lock_;
  int fd_ = -1;
  std::string path_;
};

// The process's logs: the server log and the access log, each where the configuration says.
struct TLogs {
  TLogTarget Server;
  TLogTarget Access;  // used when it names a file of its own
  std::atomic<TAccessLogFormat> Format{TAccessLogFormat::Off};
};

// Built on the first call, so code that logs during static initialization finds it ready.
TLogs& Logs() {
  static TLogs logs;
  return logs;
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return stamp;
}

const char* LevelName(TLogLevel level) {
  switch (level) {
    case TLogLevel::Info: return "INFO";
    case TLogLevel::Warning: return "WARN";
    case TLogLevel::Error: return "ERROR";
  }
  return "INFO";
}

// Control characters as blanks: one event, one line.
void AppendOneLine(std::string& out, std::string_view text) {
  // Without the cast, a signed char would make UTF-8 bytes above 127 negative, hence below 32, and
  // blank them out.
  for (char c : text) out += (static_cast<unsigned char>(c) < 32) ? ' ' : c;
}

}  // namespace

void LogServerEvent(TLogLevel level, std::string_view text) {
  std::string line = TimeStamp() + " zora_first_trade: " + LevelName(level) + " ";
  AppendOneLine(line, text);
  line += '\n';
  Logs().Server.Write(line);
}

void SetServerLogFile(const std::string& path) { Logs().Server.Open(path); }

std::string ReopenServerLogs() {
  std::string failed = Logs().Server.Reopen();
  const std::string access = Logs().Access.Reopen();
  if (!access.empty()) failed += (failed.empty() ? "" : "; ") + access;
  return failed;
}

// Rethrows the exception being handled to learn its type, so it must be called inside a catch;
// with none active, throw ends the process.
std::string CaughtText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

void LogHandlerError(std::string_view where, std::string_view route, std::string_view request_id,
                     std::string_view caught) {
  std::string text = "handler error in ";
  text += where;
  text += " (route ";
  text += route.empty() ? std::string_view("?") : route;
  text += ", request ";
  text += request_id.empty() ? std::string_view("?") : request_id;
  text += "): ";
  text += caught;
  LogServerEvent(TLogLevel::Error, text);
}

void SetAccessLog(TAccessLogFormat format, const std::string& path) {
  // Open runs first because it may throw, in which case the format stays as it was. Off passes an
  // empty name, which closes the access log's file.
  Logs().Access.Open(format == TAccessLogFormat::Off ? std::string() : path);
  Logs().Format = format;
}

TAccessLogFormat AccessLogFormat() { return Logs().Format; }

std::string AccessLine(TAccessLogFormat format, const TAccessRecord& r, std::string_view time_stamp) {
  char seconds[32];
  // Six decimals, so 0.0123456 becomes 0.012346; the JSON form inserts it unquoted, as a number.
  std::snprintf(seconds, sizeof seconds, "%.6f", r.Seconds);
  if (format == TAccessLogFormat::Json) {
    return "{\"time\":" + JsonString(time_stamp) + ",\"request_id\":" + JsonString(r.RequestId) +
           ",\"client\":" + JsonString(r.ClientAddress) + ",\"method\":" + JsonString(r.Method) +
           ",\"path\":" + JsonString(r.Path) + ",\"status\":" + std::to_string(r.Status) +
           ",\"bytes\":" + std::to_string(r.Bytes) + ",\"seconds\":" + seconds + "}";
  }
  std::string line(time_stamp);
  line += " " + r.RequestId + " " + r.ClientAddress + " " + r.Method + " ";
  // The path is one field: blanks and control characters in it as %XX.
  for (char c : r.Path) {
    if (static_cast<unsigned char>(c) <= 32 || c == 127) {
      // Room for the percent sign, two digits and the terminator: a blank becomes %20.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      line += hex;
    } else {
      line += c;
    }
  }
  line += " " + std::to_string(r.Status) + " " + std::to_string(r.Bytes) + " " + seconds;
  return line;
}

void LogAccess(const TAccessRecord& record) {
  TLogs& logs = Logs();
  // Read once, so a format change by another thread cannot fall between the Off test and the
  // formatting.
  const TAccessLogFormat format = logs.Format;
  if (format == TAccessLogFormat::Off) return;
  std::string line = AccessLine(format, record, TimeStamp());
  line += '\n';
  if (logs.Access.Named()) logs.Access.Write(line);
  else logs.Server.Write(line);
}

}  // namespace zora

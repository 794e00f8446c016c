// The server log: one line per event, each with its UTC time and its level, on the standard
// error stream (which a service manager collects) or, once SetServerLogFile has named one, in a
// file, reopened on request so that a log rotation can move it away. Whole lines, also when
// several threads write at once. The access log (one line per request, as text or as JSON) goes
// to the same place or to a file of its own.
#pragma once

#include <string>
#include <string_view>

namespace zora {

enum class TLogLevel { Info, Warning, Error };

void LogServerEvent(TLogLevel level, std::string_view text);
inline void LogServerEvent(std::string_view text) { LogServerEvent(TLogLevel::Info, text); }

// The server log goes to this file from now on (appended, made when missing); empty: standard
// error. Throws std::runtime_error naming the file when it cannot be opened.
void SetServerLogFile(const std::string& path);
// Opens the log files again under their names (after a rotation renamed them). Returns the
// empty text, or what could not be reopened (that log then stays on its old file).
std::string ReopenServerLogs();

// What a caught exception was, inside the catch: its what() text, or that it was no
// std::exception.
std::string CaughtText();
// The line for an exception a request's handler did not expect: what was caught, where, the
// route and the request id.
void LogHandlerError(std::string_view where, std::string_view route, std::string_view request_id,
                     std::string_view caught);

enum class TAccessLogFormat { Off, Text, Json };

// One answered request, for the access log.
struct TAccessRecord {
  std::string RequestId;
  std::string ClientAddress;
  std::string Method;
  std::string Path;  // as logged: without a session identifier
  int Status = 0;
  std::size_t Bytes = 0;  // the body
  double Seconds = 0;     // from the handler's start to the answer
};

// Where and how requests are logged; path empty: in the server log's place. Throws like
// SetServerLogFile.
void SetAccessLog(TAccessLogFormat format, const std::string& path);
TAccessLogFormat AccessLogFormat();
void LogAccess(const TAccessRecord& record);

// The access log's line of a request (without its line end), as text or as JSON.
std::string AccessLine(TAccessLogFormat format, const TAccessRecord& record, std::string_view time_stamp);

}  // namespace zora

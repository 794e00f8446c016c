// The server log's lines and files, and the access log's lines.
#include "web/server_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "web_fixture.h"

namespace zora::testing {
namespace {

// Reads in binary mode so that line ends arrive as they were written; a file that cannot be opened
// gives an empty text, which then fails the searches for expected lines.
std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ServerLog, AccessLinesAsTextAndAsJson) {
  // The path holds a space and a quote because the formats treat them differently: text writes the
  // space as %20, since spaces part its fields, and leaves the quote, while JSON keeps the space
  // and escapes the quote.
  TAccessRecord r{"0a1b", "192.0.2.7", "GET", "/Temp/a b\".gif", 404, 12, 0.0015};
  EXPECT_EQ(AccessLine(TAccessLogFormat::Text, r, "2026-12-19T10:00:00Z"),
            "2026-12-19T10:00:00Z 0a1b 192.0.2.7 GET /Temp/a%20b\".gif 404 12 0.001500");
  EXPECT_EQ(AccessLine(TAccessLogFormat::Json, r, "2026-12-19T10:00:00Z"),
            "{\"time\":\"2026-12-19T10:00:00Z\",\"request_id\":\"0a1b\",\"client\":\"192.0.2.7\",\"method\":"
            "\"GET\","
            "\"path\":\"/Temp/a b\\\".gif\",\"status\":404,\"bytes\":12,\"seconds\":0.001500}");
}

// The whole log goes to the file with a level on each line; after the file was moved away, a
// reopen makes a new one under the name and the old one keeps what was written before.
TEST(ServerLog, ALogFileIsReopenedUnderItsName) {
  TempDir dir;
  const auto log = dir.path() / "server.log";
  SetServerLogFile(log.string());
  // The line break inside the message comes out as a space, so one event stays one line.
  LogServerEvent(TLogLevel::Warning, "before\nthe move");
  // A rename changes only the name: the log's open file is still the same one, so the next event
  // lands in server.log.1 until the reopen.
  std::filesystem::rename(log, dir.path() / "server.log.1");
  LogServerEvent(TLogLevel::Info, "still to the moved file");
  EXPECT_EQ(ReopenServerLogs(), "");
  LogHandlerError("a test", "session_post", "abc123", "exception: boom");
  // With no file of its own named, the access log writes into the server log's file, where its
  // line is looked for below.
  SetAccessLog(TAccessLogFormat::Text, {});
  LogAccess({"abc123", "127.0.0.1", "GET", "/", 303, 0, 0.25});
  SetAccessLog(TAccessLogFormat::Off, {});
  // The request id "off" is the marker: no other text logged after the reopen may contain it, or
  // the last search would fail.
  LogAccess({"off", "127.0.0.1", "GET", "/", 303, 0, 0.25});
  SetServerLogFile({});

  const std::string old_text = FileText(dir.path() / "server.log.1");
  EXPECT_NE(old_text.find("Z zora_first_trade: WARN before the move\n"), std::string::npos) << old_text;
  EXPECT_NE(old_text.find("INFO still to the moved file"), std::string::npos) << old_text;
  const std::string new_text = FileText(log);
  EXPECT_NE(
      new_text.find("ERROR handler error in a test (route session_post, request abc123): exception: boom"),
      std::string::npos)
      << new_text;
  EXPECT_NE(new_text.find(" abc123 127.0.0.1 GET / 303 0 0.250000\n"), std::string::npos) << new_text;
  EXPECT_EQ(new_text.find("off"), std::string::npos) << new_text;
  EXPECT_THROW(SetServerLogFile((dir.path() / "no" / "such" / "folder.log").string()), std::runtime_error);
}

TEST(ServerLog, CaughtTextNamesWhatWasThrown) {
  // CaughtText takes no argument and reads the exception being handled, so it has to be called
  // inside the catch block.
  try {
    throw std::runtime_error("disk full");
  } catch (...) {
    EXPECT_EQ(CaughtText(), "exception: disk full");
  }
  try {
    throw 42;
  } catch (...) {
    EXPECT_EQ(CaughtText(), "an exception that is not a std::exception");
  }
}

}  // namespace
}  // namespace zora::testing

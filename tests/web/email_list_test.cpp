// The e-mail list file: one line per address, whatever the letter case, under concurrent logins
// of one process and of several.
#include "web/email_list.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "http_test_client.h"
#include "web_fixture.h"

extern char** environ;

namespace zora::testing {
namespace {

std::string Content(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Append(const std::string& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

TEST(EmailList, ConcurrentLoginsOfOneAddressStoreItOnce) {
  TempDir dir;
  const std::string file = (dir.path() / "e_mails.lst").string();
  std::ofstream(file, std::ios::binary) << "first@example.com";  // last line without its end
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i)
    threads.emplace_back(
        [&, i] { RecordEmailAddress(file, i % 2 ? "same@example.com" : "SAME@example.com"); });
  for (auto& t : threads) t.join();
  std::string content = Content(file);
  EXPECT_TRUE(content == "first@example.com\r\nsame@example.com\r\n" ||
              content == "first@example.com\r\nSAME@example.com\r\n")
      << content;
  RecordEmailAddress(file, "FIRST@EXAMPLE.COM");
  EXPECT_EQ(std::filesystem::file_size(file), content.size());
}

// A list kept by one process reads only what others appended since its last look: their lines
// count (also a last line still without its end), the lines it has read are not read again,
// and a file replaced or cut short is read anew.
TEST(EmailList, OnlyWhatOthersAppendedSinceIsRead) {
  TempDir dir;
  const std::string file = (dir.path() / "e_mails.lst").string();
  std::string listed;
  for (int i = 0; i < 20; ++i) listed += "listed" + std::to_string(i) + "@example.com\r\n";
  std::ofstream(file, std::ios::binary) << listed << "old@example.com\r\n";
  TEmailList list(file);
  list.Record("mine@example.com");
  Append(file, "theirs@example.com\r\nhalf@example.com");  // another process, its last line unfinished
  list.Record("THEIRS@example.com");
  list.Record("Half@Example.com");
  EXPECT_EQ(Content(file),
            listed + "old@example.com\r\nmine@example.com\r\ntheirs@example.com\r\nhalf@example.com");
  list.Record("new@example.com");
  EXPECT_EQ(Content(file),
            listed +
                "old@example.com\r\nmine@example.com\r\ntheirs@example.com\r\nhalf@example.com\r\n"
                "new@example.com\r\n");
  // A line far into the file changed in place, behind the list's back: what was read is not
  // read again.
  {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(listed.size()));
    f << "xyz";
  }
  list.Record("old@example.com");
  EXPECT_EQ(Content(file).rfind("old@example.com"), std::string::npos);
  // Cut short (a new, shorter list in its place): read from its start.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "mine@example.com\r\n";
  list.Record("new@example.com");
  list.Record("mine@example.com");
  EXPECT_EQ(Content(file), "mine@example.com\r\nnew@example.com\r\n");
  // Replaced by another file, longer than the one read.
  std::filesystem::remove(file);
  std::ofstream(file, std::ios::binary)
      << "a@example.com\r\nb@example.com\r\nc@example.com\r\nd@example.com\r\n";
  list.Record("new@example.com");
  list.Record("C@example.com");
  EXPECT_EQ(Content(file),
            "a@example.com\r\nb@example.com\r\nc@example.com\r\nd@example.com\r\nnew@example.com\r\n");
}

// A server program of its own on a free port, stopped (SIGTERM) when done.
class ServerProcess {
 public:
  ServerProcess(const std::string& ini, const std::string& log) {
    const std::string program = std::string(ZORA_BINARY_DIR) + "/tools/zora_first_trade";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::vector<std::string> args = {program, "--config", ini, "--today", "2026-12-19"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
    for (int i = 0; pid_ > 0 && i < 300 && port_ == 0; ++i) {
      std::smatch m;
      const std::string text = Content(log);
      if (std::regex_search(text, m, listening)) port_ = std::stoi(m[1]);
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Three server programs on one list, a long one: forty addresses log in on all three at once,
// and afterwards each is in the list once, after the addresses that were there.
TEST(EmailList, ThreeServersOnOneListStoreEveryAddressOnceAtOnce) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "base" / "Temp");
  WriteCatalogue(dir.path() / "base" / "First_Trade.MIL", {"ABC Index"});
  WriteCatalogue(dir.path() / "base" / "Stock_Index.MIL", {"DAX"});
  const std::string list = (dir.path() / "e_mails.lst").string();
  std::string before;
  for (int i = 0; i < 200000; ++i) before += "listed" + std::to_string(i) + "@example.com\r\n";
  std::ofstream(list, std::ios::binary) << before;

  std::vector<std::unique_ptr<ServerProcess>> servers;
  for (int s = 0; s < 3; ++s) {
    const std::string ini = (dir.path() / ("server" + std::to_string(s) + ".ini")).string();
    std::ofstream(ini) << "[server]\nlisten = 127.0.0.1\nport = 0\nstart_folder = .\n"
                       << "log_file = server" << s << ".err\npassword_check_queue = 200\n"
                       << "[page]\nbase_directory = base\nemail_list_file = e_mails.lst\n"
                       << "access_password_hash = " << PasswordHash() << "\n";
    servers.push_back(std::make_unique<ServerProcess>(
        ini, (dir.path() / ("server" + std::to_string(s) + ".log")).string()));
    ASSERT_NE(servers.back()->Port(), 0)
        << Content((dir.path() / ("server" + std::to_string(s) + ".log")).string());
  }

  // Every address on every server, all at once, each a new session (a login told to wait tries again).
  std::atomic<int> logged_in{0};
  std::vector<std::thread> visitors;
  for (int a = 0; a < 40; ++a)
    for (auto& server : servers)
      visitors.emplace_back([&, a, port = server->Port()] {
        TestClient visitor(port, "127.0.50." + std::to_string(1 + a));
        const std::string page = visitor.Get("/")->get_header_value("Location");
        const std::string body = "IWEdit2=" + std::string(a % 2 ? "Visitor" : "visitor") + std::to_string(a) +
                                 "%40example.com&IWEdit3=secret+word&IWEvent=IWButton10";
        for (int attempt = 0; attempt < 50; ++attempt) {
          auto res = visitor.Post(page, body, "application/x-www-form-urlencoded");
          if (res && res->body.find("name=\"IWEdit1\"") != std::string::npos) {
            ++logged_in;
            return;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      });
  for (auto& v : visitors) v.join();
  servers.clear();
  EXPECT_EQ(logged_in.load(), 120);

  const std::string after = Content(list);
  ASSERT_EQ(after.substr(0, before.size()), before);
  std::map<std::string, int> lines;
  const std::string added = after.substr(before.size());
  for (std::size_t pos = 0, end; (end = added.find("\r\n", pos)) != std::string::npos; pos = end + 2)
    ++lines[added.substr(pos, end - pos)];
  EXPECT_EQ(lines.size(), 40u) << added;
  for (int a = 0; a < 40; ++a)
    EXPECT_EQ(lines[(a % 2 ? "Visitor" : "visitor") + std::to_string(a) + "@example.com"], 1) << a;
  EXPECT_TRUE(added.empty() || added.substr(added.size() - 2) == "\r\n");
}

}  // namespace
}  // namespace zora::testing

// The server's configuration file: paths relative to it, defaults, and clear errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "web/server_config.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

// Relative paths are resolved against the folder of the file, here conf, and not against the
// working directory of the process.
TEST(ServerConfig, ReadsTheFileWithPathsRelativeToIt) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "conf" / "base");
  const auto file = dir.path() / "conf" / "server.ini";
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before it is loaded. The tests below rely on this too, and on opening it again to replace the
  // whole former content.
  std::ofstream(file) << "[server]\nlisten = 127.0.0.2\nport = 0\nsession_timeout = 0.5\n"
                         "ephemeris_library = lib/libswe.so\nephemeris_folder = ephe\n"
                         "ephemeris_alt_folder = /srv/ephe\nephemeris_mode = 2\n"
                         "[page]\nbase_directory = base\nemail_list_file = lists/e_mails.lst\n"
                         "access_password_hash = $argon2id$v=19$m=65536,t=2,p=1$abc$def\n";
  TServerConfig c = LoadServerConfig(file.string());
  EXPECT_EQ(c.Listen, "127.0.0.2");
  EXPECT_EQ(c.Port, 0);
  EXPECT_DOUBLE_EQ(c.SessionTimeoutMinutes, 0.5);
  // A folder setting gets a closing slash, so that file names can be appended to it; the path of a
  // file does not. The lists folder was never created, so a missing e-mail list is no error at
  // loading.
  EXPECT_EQ(c.Page.BaseDirectory, (dir.path() / "conf" / "base").string() + "/");
  EXPECT_EQ(c.Page.EmailListFile, (dir.path() / "conf" / "lists" / "e_mails.lst").string());
  // The file does not set the next two values, so these are the defaults.
  EXPECT_EQ(c.Page.PublicTempURL, "/Temp/");
  EXPECT_EQ(c.Page.HelpDocumentURL, "/help");
  // The value itself contains equals signs, commas and dollar signs. It must be cut from its key
  // at the first equals sign and otherwise kept untouched, or the password could not be checked
  // against it.
  EXPECT_EQ(c.Page.AccessPasswordHash, "$argon2id$v=19$m=65536,t=2,p=1$abc$def");
  EXPECT_EQ(c.StartFolder, ProgramFolder());
  EXPECT_EQ(c.LogFile, DefaultLogFile());
  EXPECT_EQ(c.Swiss.library, (dir.path() / "conf" / "lib" / "libswe.so").string());
  EXPECT_EQ(c.Swiss.ephemeris_folder, (dir.path() / "conf" / "ephe").string());
  // An absolute path is taken as it stands and not placed under conf.
  EXPECT_EQ(c.Swiss.alt_ephemeris_folder, "/srv/ephe");
  EXPECT_EQ(c.EphemerisMode, 2);
}

// The HTTP limits and the session and login settings, with their defaults.
TEST(ServerConfig, LimitsAreSettings) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "base");
  const auto file = dir.path() / "z.ini";
  // The smallest file that loads: the base directory and the password hash have no defaults, and
  // everything checked below comes from the defaults.
  std::ofstream(file) << "[page]\nbase_directory = base\naccess_password_hash = x\n";
  const TServerConfig d = LoadServerConfig(file.string());
  EXPECT_EQ(d.Http.MaxHeaderBytes, 16384u);
  EXPECT_EQ(d.Http.RequestDeadline, std::chrono::seconds(10));
  EXPECT_EQ(d.Http.MaxConnectionsPerPrefix, 512u);
  EXPECT_EQ(d.Http.Ipv4PrefixLength, 24);
  EXPECT_EQ(d.Http.Ipv6PrefixLength, 64);
  EXPECT_TRUE(d.Http.TrustedProxies.empty());
  EXPECT_EQ(d.NewSessionsPerMinute, 60);
  EXPECT_EQ(d.NewSessionsPerMinutePerPrefix, 300);
  EXPECT_EQ(d.PasswordCheckThreads, 2);
  EXPECT_EQ(d.PasswordCheckQueue, 16);
  EXPECT_EQ(d.TempMaxMegabytes, 512);
  EXPECT_EQ(d.TempMaxFiles, 100000);
  EXPECT_DOUBLE_EQ(d.PictureGraceSeconds, 30);
  EXPECT_EQ(d.Http.IoThreads, 0);  // as many as the CPUs call for
  EXPECT_DOUBLE_EQ(d.PictureSweepMinutes, 10);
  // The same file is written anew. For each setting whose default was checked above, the new value
  // differs from that default, so a key that is not read would show.
  std::ofstream(file) << "[server]\ntemp_max_megabytes = 0\ntemp_max_files = 7\npicture_grace_seconds = 5\n"
                         "picture_sweep_minutes = 0.5\n"
                         "max_header_bytes = 4096\nmax_header_count = 20\nmax_body_bytes = 2048\n"
                         "request_deadline = 2.5\nkeep_alive_timeout = 1\nmax_connections = 50\n"
                         "max_connections_per_address = 5\nio_threads = 1\nthreads = 3\n"
                         "max_connections_per_prefix = 20\nipv4_prefix_length = 16\nipv6_prefix_length = 48\n"
                         "trusted_proxies = 127.0.0.1, ::1\nanonymous_session_timeout = 30\n"
                         "new_sessions_per_minute = 0\nlogin_backoff = 2\nlogin_backoff_max = 60\n"
                         "new_sessions_per_minute_per_prefix = 40\n"
                         "password_check_threads = 1\npassword_check_queue = 0\n"
                         "[page]\nbase_directory = base\naccess_password_hash = x\n";
  const TServerConfig c = LoadServerConfig(file.string());
  EXPECT_EQ(c.Http.MaxHeaderBytes, 4096u);
  EXPECT_EQ(c.Http.MaxHeaderCount, 20u);
  EXPECT_EQ(c.Http.MaxBodyBytes, 2048u);
  // Times in seconds may have a fraction: 2.5 becomes 2500 ms and is not cut to 2 s.
  EXPECT_EQ(c.Http.RequestDeadline, std::chrono::milliseconds(2500));
  EXPECT_EQ(c.Http.KeepAliveTimeout, std::chrono::seconds(1));
  EXPECT_EQ(c.Http.MaxConnections, 50u);
  EXPECT_EQ(c.Http.MaxConnectionsPerAddress, 5u);
  EXPECT_EQ(c.Http.MaxConnectionsPerPrefix, 20u);
  EXPECT_EQ(c.Http.Ipv4PrefixLength, 16);
  EXPECT_EQ(c.Http.Ipv6PrefixLength, 48);
  EXPECT_EQ(c.Http.IoThreads, 1);
  EXPECT_EQ(c.Threads, 3);
  // The list is split at the comma, and the space after it does not become part of the address.
  EXPECT_EQ(c.Http.TrustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
  EXPECT_DOUBLE_EQ(c.AnonymousSessionTimeoutSeconds, 30);
  // Zero is a valid value here, as it is for the password check queue and the megabytes of Temp
  // below. It must not be mistaken for a missing setting and replaced by the default of 60.
  EXPECT_EQ(c.NewSessionsPerMinute, 0);
  EXPECT_DOUBLE_EQ(c.LoginBackoffSeconds, 2);
  EXPECT_DOUBLE_EQ(c.LoginBackoffMaxSeconds, 60);
  EXPECT_EQ(c.NewSessionsPerMinutePerPrefix, 40);
  EXPECT_EQ(c.PasswordCheckThreads, 1);
  EXPECT_EQ(c.PasswordCheckQueue, 0);
  EXPECT_EQ(c.TempMaxMegabytes, 0);
  EXPECT_EQ(c.TempMaxFiles, 7);
  EXPECT_DOUBLE_EQ(c.PictureGraceSeconds, 5);
  EXPECT_DOUBLE_EQ(c.PictureSweepMinutes, 0.5);
  // Out of range: more password check threads than may run at once.
  for (const char* bad : {"max_header_bytes = 10", "password_check_threads = 5"}) {
    // The rest of the file is valid, so the exception can come from nothing but the one bad line.
    std::ofstream(file) << "[server]\n"
                        << bad << "\n[page]\nbase_directory = base\naccess_password_hash = x\n";
    EXPECT_THROW(LoadServerConfig(file.string()), std::runtime_error) << bad;
  }
}

// An installed server keeps its files out of the program's folder: the start folder and the
// start-failure log are settings, and the log is known even when the rest of the file is bad.
TEST(ServerConfig, StartFolderAndLogFileAreSettings) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "base");
  const auto file = dir.path() / "z.ini";
  std::ofstream(file) << "[server]\nstart_folder = state\nlog_file = log/server.err\n"
                         "[page]\nbase_directory = base\naccess_password_hash = x\n";
  const TServerConfig c = LoadServerConfig(file.string());
  // The state folder does not exist, yet loading succeeds: the path is built, with its closing
  // slash, without looking for the folder.
  EXPECT_EQ(c.StartFolder, (dir.path() / "state").string() + "/");
  EXPECT_EQ(c.LogFile, (dir.path() / "log" / "server.err").string());
  // LogFileOf reads this one setting by itself and must agree with the full load, or early
  // failures and later messages would go to different files.
  EXPECT_EQ(LogFileOf(file.string()), c.LogFile);

  // This file has a bad port and no page section, so the full load must throw. LogFileOf still has
  // to find the log, since that is where such a failure gets written.
  std::ofstream(file) << "[server]\nport = bad\nlog_file = /var/log/z.err\n";
  EXPECT_THROW(LoadServerConfig(file.string()), std::runtime_error);
  EXPECT_EQ(LogFileOf(file.string()), "/var/log/z.err");
  // A missing file gives the default log and no exception, unlike LoadServerConfig.
  EXPECT_EQ(LogFileOf((dir.path() / "missing.ini").string()), DefaultLogFile());
  // The default lies beside the running program and takes its name with the extension .err: a
  // program /opt/z/server would get /opt/z/server.err.
  EXPECT_EQ(DefaultLogFile(),
            std::filesystem::read_symlink("/proc/self/exe").replace_extension(".err").string());
}

// The API's keys: any number of key_hash lines, each kept in order; none by default.
TEST(ServerConfig, ApiKeyHashLinesAndTheConcurrencyLimit) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "base");
  const auto file = dir.path() / "z.ini";
  const std::string a = "sha256:" + std::string(64, 'a'), b = "sha256:" + std::string(64, '0');
  // The second key is written in capitals and without spaces around the equals sign, and another
  // setting stands between the two. It must still count as the same key and add to the list, where
  // a repeated line might otherwise overwrite the first.
  std::ofstream(file) << "[page]\nbase_directory = base\naccess_password_hash = x\n"
                         "[api]\nkey_hash = "
                      << a << "\nmax_concurrent_per_key = 5\nKEY_HASH=" << b << "\n";
  const TServerConfig c = LoadServerConfig(file.string());
  EXPECT_EQ(c.Api.KeyHashes, (std::vector<std::string>{a, b}));
  EXPECT_EQ(c.Api.MaxConcurrentPerKey, 5);
  std::ofstream(file) << "[page]\nbase_directory = base\naccess_password_hash = x\n";
  const TServerConfig none = LoadServerConfig(file.string());
  EXPECT_TRUE(none.Api.KeyHashes.empty());
  EXPECT_EQ(none.Api.MaxConcurrentPerKey, 2);
}

// Most rows spoil one setting just past its rule: a port above 65535, a number with a letter
// behind it, an IPv4 prefix longer than 32 bits, an uppercase hex digit, or ten digits where fewer
// are allowed. Two rows leave out a required key instead.
TEST(ServerConfig, BadFilesAreClearErrors) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "base");
  // Appended while the page section is still open. In the rows with an api section it therefore
  // comes before that header, or the hash would be read as a key of api and the wrong error would
  // be reported.
  const std::string hash = "access_password_hash = x\n";
  struct Case {
    // The key is text that the error message must contain, so that the reader learns which setting
    // to mend.
    std::string text, key;
  } cases[] = {
      {"[server]\nport = 70000\n[page]\nbase_directory = base\n" + hash, "port"},
      {"[server]\nport = 80x\n[page]\nbase_directory = base\n" + hash, "port"},
      {"[page]\nbase_directory = nowhere\n" + hash, "base_directory"},
      {"[page]\n" + hash, "base_directory"},
      {"[page]\nbase_directory = base\n", "access_password_hash"},
      {"[server]\nephemeris_mode = 3\n[page]\nbase_directory = base\n" + hash, "ephemeris_mode"},
      {"[server]\nsession_id_prefix = A1\n[page]\nbase_directory = base\n" + hash, "session_id_prefix"},
      {"[server]\nsession_id_prefix = 0123456789\n[page]\nbase_directory = base\n" + hash,
       "session_id_prefix"},
      {"[server]\npicture_keep_minutes = -1\n[page]\nbase_directory = base\n" + hash, "picture_keep_minutes"},
      {"[server]\nipv4_prefix_length = 33\n[page]\nbase_directory = base\n" + hash, "ipv4_prefix_length"},
      {"[server]\nipv6_prefix_length = 8\n[page]\nbase_directory = base\n" + hash, "ipv6_prefix_length"},
      {"[server]\ntemp_max_files = -1\n[page]\nbase_directory = base\n" + hash, "temp_max_files"},
      {"[server]\npicture_sweep_minutes = 0\n[page]\nbase_directory = base\n" + hash,
       "picture_sweep_minutes"},
      {"[page]\nbase_directory = base\n" + hash + "[api]\nkey_hash = zk_0123\n", "key_hash"},
      {"[page]\nbase_directory = base\n" + hash + "[api]\nmax_concurrent_per_key = 0\n",
       "max_concurrent_per_key"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir.path() / "z.ini") << c.text;
    try {
      LoadServerConfig((dir.path() / "z.ini").string());
      // Reached when nothing was thrown. It records the failure without leaving the test, so the
      // remaining rows still run. An exception of a type not derived from std::runtime_error
      // passes the catch below and fails the test as well.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(LoadServerConfig((dir.path() / "missing.ini").string()), std::runtime_error);
}

// Keys no setting reads are named, each with the known key it is probably a slip of; they
// change nothing else.
TEST(ServerConfig, UnknownKeysAreWarnedAboutWithTheNearestKnownKey) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "base");
  const auto file = dir.path() / "z.ini";
  // Three kinds of slip are mixed: misspelt keys in known sections, a known key in an unknown
  // section, and a misspelt section. "Port" with a capital is no slip, as the case of a key does
  // not matter.
  std::ofstream(file) << "[server]\nthraeds = 2\nPort = 0\ncolour = blue\n"
                         "[page]\nbase_directory = base\naccess_password_hash = x\nemail_lst_file = e.lst\n"
                         "[api]\nkey_hsah = sha256:00\n[other]\nthreads = 1\n[sever]\nport = 1\n";
  const TServerConfig c = LoadServerConfig(file.string());
  EXPECT_EQ(c.Port, 0);
  // Neither "thraeds = 2" nor the "threads = 1" under [other] may reach the setting. A suggestion
  // is printed but never applied.
  EXPECT_EQ(c.Threads, 0);
  const std::string f = file.string();
  // The comparison covers the order too: unknown sections come first, then unknown keys by section
  // as api, page, server, which is not their order in the file. An unknown section gets one
  // warning and none for the keys inside it. The words "did you mean" appear where a known name is
  // close; "colour" and "other" have none.
  EXPECT_EQ(c.Warnings,
            (std::vector<std::string>{
                f + ": [other]: unknown section, ignored",
                f + ": [sever]: unknown section, ignored (did you mean [server]?)",
                f + ": [api] key_hsah: unknown key, ignored (did you mean key_hash?)",
                f + ": [page] email_lst_file: unknown key, ignored (did you mean email_list_file?)",
                f + ": [server] thraeds: unknown key, ignored (did you mean threads?)",
                f + ": [server] colour: unknown key, ignored",
            }));
  // Every key a setting reads is kept as written, for a reload to compare; the others are not
  // (a reload would name them as waiting for a restart, which would change nothing).
  EXPECT_EQ(c.Keys.at("server.port"), "0");
  EXPECT_EQ(c.Keys.at("page.access_password_hash"), "x");
  for (const char* ignored :
       {"server.thraeds", "server.colour", "api.key_hsah", "other.threads", "sever.port"})
    EXPECT_EQ(c.Keys.count(ignored), 0u) << ignored;
}

// The log and access log settings, and who may read the figures, with their defaults.
TEST(ServerConfig, LogsAndFiguresAreSettings) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "base");
  const auto file = dir.path() / "z.ini";
  std::ofstream(file) << "[page]\nbase_directory = base\naccess_password_hash = x\n";
  const TServerConfig d = LoadServerConfig(file.string());
  // LogFile has a value even when the file names none, so this flag is what tells a chosen log
  // from the default one.
  EXPECT_FALSE(d.LogFileSet);
  EXPECT_EQ(d.AccessLog, "off");
  EXPECT_EQ(d.AccessLogFile, "");
  // By default the figures can be read from the machine itself, over IPv4 and IPv6 loopback.
  EXPECT_EQ(d.MetricsAllow, (std::vector<std::string>{"127.0.0.1", "::1"}));
  // The smallest valid file must load without a warning, or each start with it would print noise.
  EXPECT_TRUE(d.Warnings.empty());
  std::ofstream(file)
      << "[server]\nlog_file = logs/z.log\naccess_log = json\naccess_log_file = logs/access.log\n"
         "metrics_allow = 10.0.0.5\n[page]\nbase_directory = base\naccess_password_hash = x\n";
  const TServerConfig c = LoadServerConfig(file.string());
  EXPECT_TRUE(c.LogFileSet);
  EXPECT_EQ(c.LogFile, (dir.path() / "logs" / "z.log").string());
  EXPECT_EQ(c.AccessLog, "json");
  EXPECT_EQ(c.AccessLogFile, (dir.path() / "logs" / "access.log").string());
  // The setting replaces the default list and does not extend it: the loopback addresses are gone
  // unless they are written out.
  EXPECT_EQ(c.MetricsAllow, (std::vector<std::string>{"10.0.0.5"}));
  std::ofstream(file)
      << "[server]\naccess_log = yes\n[page]\nbase_directory = base\naccess_password_hash = x\n";
  // An unknown format name is an error and does not fall back to "off", so a typing slip cannot
  // silently leave the server without its access log.
  EXPECT_THROW(LoadServerConfig(file.string()), std::runtime_error);
}

}  // namespace
}  // namespace zora::testing

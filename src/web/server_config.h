// The server's configuration: an INI file given with --config, plus the
// command-line options that override it.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "astro/swiss_ephemeris.h"
#include "base/calendar_date.h"
#include "plot/picture_output.h"

namespace zora {

class TEmailList;
class TPictureKeeper;
class TTransitTable;

// A text setting that a reload may replace while pages read it. Thread-safe.
class TLiveText {
 public:
  explicit TLiveText(std::string text) : text_(std::move(text)) {}
  std::string Get() const {
    std::lock_guard<std::mutex> g(lock_);
    return text_;
  }
  void Set(std::string text) {
    std::lock_guard<std::mutex> g(lock_);
    text_ = std::move(text);
  }

 private:
  mutable std::mutex lock_;
  std::string text_;
};

// The page's settings: fixed for the whole run, shared read-only by every page.
struct TPageSettings {
  std::string BaseDirectory;       // catalogues, models and Temp/; ends with "/"
  std::string EmailListFile;       // full path of "e_mails.lst"
  std::string PublicTempURL;       // URL prefix under which Temp/ is served; ends with "/"
  std::string HelpDocumentURL;     // opened by the help link
  std::string AccessPasswordHash;  // crypto_pwhash_str line of the normalised password
  // The hash as the last reload set it; none: AccessPasswordHash stands.
  std::shared_ptr<TLiveText> LiveAccessPasswordHash;
  std::optional<TDate> Today;  // --today: replaces the local date for the forecast horizon
  // Takes the pictures of a page when its session ends and removes them later; none: kept.
  std::shared_ptr<TPictureKeeper> Pictures;
  // The transit snapshots shared by the runs of all pages; none: each run computes its own.
  std::shared_ptr<TTransitTable> Transits;
  // The e-mail list file as read so far, shared by all pages; none: each login reads the file.
  std::shared_ptr<TEmailList> EmailList;
  // What the server adds to its pictures' names: a secret always, its session identifier
  // prefix as the instance when it has one.
  TPictureNaming PictureNaming{"", kPictureSecretBytes};

  std::string TempFolder() const { return BaseDirectory + "Temp/"; }
  std::string CurrentAccessPasswordHash() const {
    return LiveAccessPasswordHash ? LiveAccessPasswordHash->Get() : AccessPasswordHash;
  }
  TDate TodayOrLocal() const { return Today ? *Today : LocalToday(); }
};

// Limits of the HTTP side. A request beyond them is refused (431 for the
// header, 413 for the body) or, when it does not arrive in time, its
// connection is closed. A connection beyond the limit per address or per
// address prefix is closed at once; at the limit in all, a connection still
// reading its request makes room (of the prefix that holds the most), else
// the one idle longest.
struct THttpLimits {
  // The whole header block: request line, header fields and the empty line that ends it.
  std::size_t MaxHeaderBytes = 16 * 1024;
  std::size_t MaxHeaderCount = 100;  // header fields
  std::size_t MaxBodyBytes = 64 * 1024;
  // The whole request, from its first byte to its last, however it is spread over reads.
  std::chrono::milliseconds RequestDeadline{10'000};
  std::chrono::milliseconds KeepAliveTimeout{5'000};  // idle time between two requests of a connection
  std::size_t MaxConnections = 4096;
  std::size_t MaxConnectionsPerAddress = 128;
  // The addresses of one network count together: IPv4 by their first Ipv4PrefixLength bits,
  // IPv6 by their first Ipv6PrefixLength bits (web/address_prefix.h).
  std::size_t MaxConnectionsPerPrefix = 512;
  int Ipv4PrefixLength = 24;
  int Ipv6PrefixLength = 64;
  // Threads that carry the network I/O of every connection; 0: IoThreadsFor(the CPUs the
  // process may use).
  int IoThreads = 0;
  // Reverse proxies in front of the server (IP addresses as text): a request
  // from one of them is the visitor's whose address it names in X-Real-IP or,
  // failing that, last in X-Forwarded-For; their connections are not limited
  // per address. Any other peer's such headers are ignored.
  std::vector<std::string> TrustedProxies;
};

// The JSON API: the hashes of the keys it accepts (none: every call is refused) and how many
// calls of one key may run at once.
struct TApiSettings {
  std::vector<std::string> KeyHashes;  // "sha256:..." lines, see web/api_key.h
  int MaxConcurrentPerKey = 2;
};

struct TServerConfig {
  std::string ConfigFile;
  std::string Listen = "127.0.0.1";
  int Port = 8080;                // 0: any free port (the bound port is printed)
  std::string StartFolder;        // ends with "/"; default: the program's own folder
  std::string LogFile;            // start failures are appended here; default: DefaultLogFile()
  bool LogFileSet = false;        // log_file was given: the whole server log goes there (else to stderr)
  std::string AccessLog = "off";  // a line per request: "off", "text" or "json"
  std::string AccessLogFile;      // where those lines go; empty: where the server log goes
  // Addresses that may read /metrics (IP addresses as text); the peer's own address counts, not
  // one a proxy names.
  std::vector<std::string> MetricsAllow = {"127.0.0.1", "::1"};
  double SessionTimeoutMinutes = 10;
  int MaxSessions = 10000;                     // new visitors beyond this are turned away (503)
  double AnonymousSessionTimeoutSeconds = 60;  // idle time after which a session not logged in ends
  int NewSessionsPerMinute = 60;               // new sessions per client address and minute; 0: no limit
  int NewSessionsPerMinutePerPrefix = 300;     // the same per address prefix; 0: no limit
  int PasswordCheckThreads = 2;                // threads of the password checks' own pool
  int PasswordCheckQueue = 16;     // checks that may wait for them; a login beyond is answered at once
  double LoginBackoffSeconds = 1;  // wait after a failed login, doubled with each further one
  double LoginBackoffMaxSeconds = 300;
  int Threads = 0;                   // workers for page handlers and calculations; 0: one per core
  std::string SessionIdPrefix;       // hex digits every session identifier begins with (several servers)
  double PictureKeepMinutes = 60;    // a session's pictures are removed this long after it ended
  double PictureLeftoverHours = 24;  // pictures this server does not keep, older than this, are removed
  double PictureSweepMinutes = 10;   // how often Temp is swept for such leftovers (and once at start)
  double PictureGraceSeconds = 30;   // a picture replaced on its page is removed this long after
  long TempMaxMegabytes = 512;       // caps on the pictures this server keeps in Temp; 0: no cap
  long TempMaxFiles = 100000;
  THttpLimits Http;
  std::string HelpDocumentFile;  // served at the help URL when that is a path; empty: built-in
  SwissSettings Swiss;           // the external ephemeris library; a bare name is in the start folder
                                 // or on the system's library search path
  int EphemerisMode = 1;         // which bodies come from that library (the chart settings' modes 0..2)
  TPageSettings Page;
  TApiSettings Api;
  // A route that fails on purpose, for the tests of the logs; never read from the file (the
  // program sets it from its test environment variable).
  bool InducedErrorRoute = false;
  // Every key as the file gives it, "section.key" (lower case) to its values joined by line
  // ends: what a reload compares.
  std::map<std::string, std::string> Keys;
  // Keys of the file that no setting reads, each with the nearest known one when there is one.
  std::vector<std::string> Warnings;
};

// The folder of the running program, ending with "/".
std::string ProgramFolder();

// The start-failure log of a server whose configuration does not say: the running program's path
// with its extension replaced by ".err".
std::string DefaultLogFile();

// The start-failure log named by a configuration file, for failures before (or while) the file
// is read as a whole: its [server] log_file when the file can be read and has one, else the
// default. Never throws.
std::string LogFileOf(const std::string& config_path);

// Reads the configuration file. Relative paths in it are relative to the
// file's folder. Throws std::runtime_error with a message naming the file and
// the key for a missing file, a bad value or a missing required key.
TServerConfig LoadServerConfig(const std::string& path);

}  // namespace zora

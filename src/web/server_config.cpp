#include "web/server_config.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/ini_text.h"
#include "base/nearest_name.h"
#include "base/text_helpers.h"
#include "base/windows1252.h"
#include "web/api_key.h"
#include "web/password_hash.h"

namespace zora {
namespace fs = std::filesystem;
namespace {

// The configuration's keys, read from its INI text: "name = value" with
// blanks around the "=" allowed, names without regard to letter case.
using KeyMap = std::map<std::string, std::string>;

// Every "name = value" line of a section, in order (a key may come more than once).
std::vector<std::pair<std::string, std::string>> SectionLines(const TBigIniFile& ini,
                                                              const std::string& section) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const std::string& line : ini.ReadSectionLines(section)) {
    const std::string trimmed = TrimBlanks(line);
    auto eq = trimmed.find('=');
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#' || eq == std::string::npos) continue;
    lines.emplace_back(UpperCase1252(TrimBlanks(trimmed.substr(0, eq))), TrimBlanks(trimmed.substr(eq + 1)));
  }
  return lines;
}

// The first value of each key.
KeyMap SectionKeys(const std::vector<std::pair<std::string, std::string>>& lines) {
  KeyMap keys;
  for (const auto& [key, value] : lines) keys.emplace(key, value);
  return keys;
}

class ConfigReader {
 public:
  explicit ConfigReader(const std::string& path) : path_(path) {
    TBigIniFile ini;
    if (!ini.LoadFromFile(path)) throw std::runtime_error("cannot read the configuration file " + path);
    for (const char* section : {"server", "page", "api"}) {
      lines_[section] = SectionLines(ini, section);
      sections_[section] = SectionKeys(lines_[section]);
    }
    for (const std::string& section : ini.ReadSections()) {
      const std::string name = Lower(section);
      if (name == "server" || name == "page" || name == "api") continue;
      std::string warning = path_ + ": [" + section + "]: unknown section, ignored";
      const std::string nearest = NearestName(name, {"server", "page", "api"});
      if (!nearest.empty()) warning += " (did you mean [" + nearest + "]?)";
      section_warnings_.push_back(warning);
    }
  }

  // Every value of a key that may come more than once, in order (empty ones left out).
  std::vector<std::string> All(const std::string& section, const std::string& key) const {
    asked_[section].push_back(key);
    std::vector<std::string> values;
    auto s = lines_.find(section);
    if (s == lines_.end()) return values;
    for (const auto& [k, v] : s->second)
      if (k == UpperCase1252(key) && !v.empty()) values.push_back(v);
    return values;
  }

  std::optional<std::string> Text(const std::string& section, const std::string& key) const {
    asked_[section].push_back(key);
    auto s = sections_.find(section);
    if (s == sections_.end()) return std::nullopt;
    auto k = s->second.find(UpperCase1252(key));
    if (k == s->second.end() || k->second.empty()) return std::nullopt;
    return k->second;
  }

  // The keys of the file that a setting has read, as TServerConfig::Keys holds them (one no
  // setting reads is warned about, not compared at a reload).
  std::map<std::string, std::string> Keys() const {
    std::map<std::string, std::string> keys;
    for (const auto& [section, lines] : lines_)
      for (const auto& [key, value] : lines) {
        const std::vector<std::string>& known = asked_[section];
        if (std::find(known.begin(), known.end(), Lower(key)) == known.end()) continue;
        std::string& joined = keys[section + "." + Lower(key)];
        joined += (joined.empty() ? "" : "\n") + value;
      }
    return keys;
  }

  // A warning for each section the server does not read and each key of its sections that no
  // setting has asked for so far.
  std::vector<std::string> UnknownKeys() const {
    std::vector<std::string> warnings = section_warnings_;
    for (const auto& [section, lines] : lines_) {
      const std::vector<std::string>& known = asked_[section];
      for (const auto& [key, value] : lines) {
        const std::string name = Lower(key);
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        std::string warning = path_;
        warning.append(": [").append(section).append("] ").append(name).append(": unknown key, ignored");
        const std::string nearest = NearestName(name, known);
        if (!nearest.empty()) warning += " (did you mean " + nearest + "?)";
        if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end())
          warnings.push_back(warning);
      }
    }
    return warnings;
  }

  [[noreturn]] void Fail(const std::string& section, const std::string& key, const std::string& why) const {
    throw std::runtime_error(path_ + ": [" + section + "] " + key + ": " + why);
  }

  long Integer(const std::string& section, const std::string& key, long low, long high, long def) const {
    auto text = Text(section, key);
    if (!text) return def;
    char* end = nullptr;
    long v = std::strtol(text->c_str(), &end, 10);
    if (*end != '\0' || v < low || v > high)
      Fail(section, key,
           "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return v;
  }

  double Real(const std::string& section, const std::string& key, double low, double high, double def) const {
    auto text = Text(section, key);
    if (!text) return def;
    char* end = nullptr;
    double v = std::strtod(text->c_str(), &end);
    if (*end != '\0' || !(v >= low && v <= high)) Fail(section, key, "expected a number");
    return v;
  }

 private:
  std::string path_;
  std::map<std::string, KeyMap> sections_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> lines_;
  mutable std::map<std::string, std::vector<std::string>> asked_;  // the keys read, by section
  std::vector<std::string> section_warnings_;

  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
};

// A list of items separated by commas or blanks.
std::vector<std::string> ListItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  for (char ch : text + ",") {
    if (ch == ',' || ch == ' ') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += ch;
    }
  }
  return items;
}

std::string WithSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

}  // namespace

std::string ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return WithSlash(fs::current_path().string());
  return WithSlash(exe.parent_path().string());
}

std::string DefaultLogFile() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "zora_first_trade.err";
  return exe.replace_extension(".err").string();
}

namespace {

// A path of the configuration, relative to the configuration file's folder.
std::string ResolvedBeside(const std::string& config_path, const std::string& p) {
  return (fs::absolute(fs::path(config_path)).parent_path() / p).lexically_normal().string();
}

}  // namespace

std::string LogFileOf(const std::string& config_path) {
  try {
    const ConfigReader ini(config_path);
    if (auto log = ini.Text("server", "log_file")) return ResolvedBeside(config_path, *log);
  } catch (...) {
    // An unreadable file names no log: the default serves.
  }
  return DefaultLogFile();
}

TServerConfig LoadServerConfig(const std::string& path) {
  ConfigReader ini(path);
  auto resolve = [&](const std::string& p) { return ResolvedBeside(path, p); };

  TServerConfig c;
  c.ConfigFile = path;
  c.Listen = ini.Text("server", "listen").value_or(c.Listen);
  c.Port = static_cast<int>(ini.Integer("server", "port", 0, 65535, c.Port));
  c.StartFolder = WithSlash(ini.Text("server", "start_folder") ? resolve(*ini.Text("server", "start_folder"))
                                                               : ProgramFolder());
  c.LogFileSet = ini.Text("server", "log_file").has_value();
  c.LogFile = c.LogFileSet ? resolve(*ini.Text("server", "log_file")) : DefaultLogFile();
  c.AccessLog = ini.Text("server", "access_log").value_or(c.AccessLog);
  if (c.AccessLog != "off" && c.AccessLog != "text" && c.AccessLog != "json")
    ini.Fail("server", "access_log", "expected off, text or json");
  if (auto file = ini.Text("server", "access_log_file")) c.AccessLogFile = resolve(*file);
  if (auto allow = ini.Text("server", "metrics_allow")) c.MetricsAllow = ListItems(*allow);
  c.SessionTimeoutMinutes = ini.Real("server", "session_timeout", 0.01, 24 * 60, c.SessionTimeoutMinutes);
  c.MaxSessions = static_cast<int>(ini.Integer("server", "max_sessions", 1, 1000000, c.MaxSessions));
  c.Threads = static_cast<int>(ini.Integer("server", "threads", 0, 1024, c.Threads));
  c.AnonymousSessionTimeoutSeconds = ini.Real("server", "anonymous_session_timeout", 1, 24 * 3600,
                                              c.AnonymousSessionTimeoutSeconds);
  c.NewSessionsPerMinute =
      static_cast<int>(ini.Integer("server", "new_sessions_per_minute", 0, 1000000, c.NewSessionsPerMinute));
  c.NewSessionsPerMinutePerPrefix = static_cast<int>(ini.Integer(
      "server", "new_sessions_per_minute_per_prefix", 0, 1000000, c.NewSessionsPerMinutePerPrefix));
  c.PasswordCheckThreads = static_cast<int>(
      ini.Integer("server", "password_check_threads", 1, kConcurrentPasswordChecks, c.PasswordCheckThreads));
  c.PasswordCheckQueue =
      static_cast<int>(ini.Integer("server", "password_check_queue", 0, 100000, c.PasswordCheckQueue));
  c.LoginBackoffSeconds = ini.Real("server", "login_backoff", 0, 3600, c.LoginBackoffSeconds);
  c.LoginBackoffMaxSeconds = ini.Real("server", "login_backoff_max", 0, 24 * 3600, c.LoginBackoffMaxSeconds);
  if (auto prefix = ini.Text("server", "session_id_prefix")) {
    const bool hex = prefix->size() <= 8 &&
                     prefix->find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!hex) ini.Fail("server", "session_id_prefix", "expected up to 8 lower-case hex digits");
    c.SessionIdPrefix = *prefix;
  }
  c.PictureKeepMinutes = ini.Real("server", "picture_keep_minutes", 0, 7 * 24 * 60, c.PictureKeepMinutes);
  c.PictureLeftoverHours = ini.Real("server", "picture_leftover_hours", 0, 365 * 24, c.PictureLeftoverHours);
  c.PictureSweepMinutes = ini.Real("server", "picture_sweep_minutes", 0.01, 24 * 60, c.PictureSweepMinutes);
  c.PictureGraceSeconds = ini.Real("server", "picture_grace_seconds", 0, 3600, c.PictureGraceSeconds);
  c.TempMaxMegabytes = ini.Integer("server", "temp_max_megabytes", 0, 1L << 30, c.TempMaxMegabytes);
  c.TempMaxFiles = ini.Integer("server", "temp_max_files", 0, 1L << 30, c.TempMaxFiles);
  auto& h = c.Http;
  h.IoThreads = static_cast<int>(ini.Integer("server", "io_threads", 0, 64, h.IoThreads));
  h.MaxHeaderBytes = static_cast<std::size_t>(
      ini.Integer("server", "max_header_bytes", 1024, 1 << 20, static_cast<long>(h.MaxHeaderBytes)));
  h.MaxHeaderCount = static_cast<std::size_t>(
      ini.Integer("server", "max_header_count", 8, 10000, static_cast<long>(h.MaxHeaderCount)));
  h.MaxBodyBytes = static_cast<std::size_t>(
      ini.Integer("server", "max_body_bytes", 1024, 16 << 20, static_cast<long>(h.MaxBodyBytes)));
  auto seconds = [&](const char* key, std::chrono::milliseconds def) {
    const double s = ini.Real("server", key, 0.1, 3600, def.count() / 1000.0);
    return std::chrono::milliseconds(std::llround(s * 1000));
  };
  h.RequestDeadline = seconds("request_deadline", h.RequestDeadline);
  h.KeepAliveTimeout = seconds("keep_alive_timeout", h.KeepAliveTimeout);
  h.MaxConnections = static_cast<std::size_t>(
      ini.Integer("server", "max_connections", 1, 1000000, static_cast<long>(h.MaxConnections)));
  h.MaxConnectionsPerAddress = static_cast<std::size_t>(ini.Integer(
      "server", "max_connections_per_address", 1, 1000000, static_cast<long>(h.MaxConnectionsPerAddress)));
  h.MaxConnectionsPerPrefix = static_cast<std::size_t>(ini.Integer(
      "server", "max_connections_per_prefix", 1, 1000000, static_cast<long>(h.MaxConnectionsPerPrefix)));
  h.Ipv4PrefixLength =
      static_cast<int>(ini.Integer("server", "ipv4_prefix_length", 8, 32, h.Ipv4PrefixLength));
  h.Ipv6PrefixLength =
      static_cast<int>(ini.Integer("server", "ipv6_prefix_length", 16, 128, h.Ipv6PrefixLength));
  if (auto proxies = ini.Text("server", "trusted_proxies")) h.TrustedProxies = ListItems(*proxies);
  if (auto lib = ini.Text("server", "ephemeris_library"))
    c.Swiss.library = lib->find('/') == std::string::npos ? *lib : resolve(*lib);
  if (auto folder = ini.Text("server", "ephemeris_folder")) c.Swiss.ephemeris_folder = resolve(*folder);
  if (auto alt = ini.Text("server", "ephemeris_alt_folder"); alt && !alt->empty())
    c.Swiss.alt_ephemeris_folder = resolve(*alt);
  c.EphemerisMode = static_cast<int>(ini.Integer("server", "ephemeris_mode", 0, 2, c.EphemerisMode));

  auto base = ini.Text("page", "base_directory");
  if (!base) ini.Fail("page", "base_directory", "missing");
  c.Page.BaseDirectory = WithSlash(resolve(*base));
  if (!fs::is_directory(c.Page.BaseDirectory))
    ini.Fail("page", "base_directory", "no such folder " + c.Page.BaseDirectory);
  c.Page.EmailListFile = resolve(ini.Text("page", "email_list_file").value_or("e_mails.lst"));
  c.Page.PublicTempURL = WithSlash(ini.Text("page", "public_temp_url").value_or("/Temp/"));
  c.Page.HelpDocumentURL = ini.Text("page", "help_document_url").value_or("/help");
  if (auto help = ini.Text("page", "help_document_file")) c.HelpDocumentFile = resolve(*help);
  auto hash = ini.Text("page", "access_password_hash");
  if (!hash) ini.Fail("page", "access_password_hash", "missing (make one with: zora hash-password)");
  c.Page.AccessPasswordHash = *hash;

  for (const std::string& key_hash : ini.All("api", "key_hash")) {
    if (!IsApiKeyHash(key_hash))
      ini.Fail("api", "key_hash", "expected sha256:<64 hex digits> (make one with: zora api-key new)");
    c.Api.KeyHashes.push_back(key_hash);
  }
  c.Api.MaxConcurrentPerKey =
      static_cast<int>(ini.Integer("api", "max_concurrent_per_key", 1, 1000, c.Api.MaxConcurrentPerKey));
  c.Keys = ini.Keys();
  c.Warnings = ini.UnknownKeys();
  return c;
}

}  // namespace zora

// The load tool: visitors over HTTP on loopback against a server of our own, started on a copy of
// the demo data, for a given time. `calculate_load --help` prints the modes:
//
//   calculate_load [SESSIONS [SECONDS]]   SESSIONS visitors, each with a distinct e-mail address:
//       a new session, log in, then in a loop: search, switch the catalogue, Calculate (both
//       options, two weeks) and fetch both pictures. Checks: no error response, every address
//       exactly once in the e-mail list, every picture URL a file of its own whose content is
//       the picture computed directly for that instrument (byte for byte) and stays what its
//       visitor fetched until it is removed; says what Temp holds after the run. Reports calculations per
//       second, latency p50/p99 of each request kind, the time to the first byte of a new visitor and the
//       peak memory of the process. The server runs in this process.
//   calculate_load --curve [SECONDS]       Calculate alone (and the pictures fetched) with 1, 2,
//       4, 8, 16 and 32 sessions in turn: the scaling curve, with the server in a process of its
//       own, so that the cores it keeps busy and its CPU per Calculate are its own.
//   calculate_load --server-cpu [SECONDS]  the server's CPU per served Calculate (both pictures
//       fetched), the server in a process of its own: warm (the day's transit snapshots in the
//       shared table) with 1 and 8 sessions, and cold (every Calculate at a place of its own, on
//       a generated catalogue), each beside the same work computed in this process.
//   calculate_load SESSIONS SECONDS --idle | --slow-header | --many-headers
//       the same visitors while others misbehave: 64 keep-alive connections asking one request a
//       second each; 8 connections sending one header line every 5 s; 8 clients sending
//       requests of 10 000 header lines of 8 kB. Reports what the misbehaving clients got.
//   calculate_load --login-flood [SESSIONS [SECONDS]]   SESSIONS logged-in visitors go round for
//       SECONDS quiet, then SECONDS more while 60 addresses each try 3 wrong logins, every second
//       again from fresh addresses (so that every try is a password check the back-off allows).
//       Reports the visitors' p50/p99 of each request kind, quiet and under the flood, and what
//       the wrong logins got.
//   calculate_load SESSIONS SECONDS --many-address-slow-header [ADDRESSES [PER_ADDRESS]]
//       the visitors for SECONDS quiet, then for SECONDS more while ADDRESSES addresses (42 by
//       default, each in a /24 of its own) hold PER_ADDRESS (100) half-read requests each,
//       one header line a second, opened again whenever the server closes them: more than the
//       server's max_connections (the default 4096) in all, each address under its own limit.
//       Prints the visitors' calculations per second and p50/p99 quiet vs attacked.
//
// Exit status 0 when every check held.
#include "http_test_client.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "astro/chart_compute.h"
#include "astro/swiss_ephemeris.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/catalogue_record.h"
#include "forecast/forecast_run.h"
#include "forecast/transit_table.h"
#include "plot/gif_writer.h"
#include "web/http_server.h"
#include "web/http_transport.h"
#include "web/password_hash.h"
#include "web/server_controller.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr const char* kPassword = "LOAD TEST";
constexpr zora::TDate kToday{2026, 12, 19};
const char* const kCatalogues[] = {"First_Trade.MIL", "Stock_Index.MIL"};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::uint64_t Hash(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

struct Site {
  Site() {
    dir = fs::temp_directory_path() / ("zora_load_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "Temp");
    for (const char* name : kCatalogues) fs::copy_file(fs::path(ZORA_BINARY_DIR) / "data" / name, dir / name);
    for (const char* name : {zora::kShortTermModel, zora::kLongTermModel})
      fs::copy_file(fs::path(ZORA_SOURCE_DIR) / "data" / name, dir / name);
  }
  ~Site() { fs::remove_all(dir); }
  fs::path dir;
};

std::vector<zora::CatalogueBuffer> ReadCatalogue(const fs::path& file) {
  zora::TBDFileLoader loader;
  std::vector<zora::CatalogueBuffer> records;
  if (!loader.Open(file.string())) return records;
  const int n = loader.Count();
  for (int i = 0; i < n; ++i) {
    zora::CatalogueBuffer r{};
    loader.Read(r);
    records.push_back(r);
  }
  return records;
}

// The pictures computed directly, without the server and without the shared snapshots:
// reference[catalogue][record][model] is the hash of the GIF file's bytes.
using Reference = std::vector<std::vector<std::array<std::uint64_t, 2>>>;
Reference ComputeReference(const fs::path& dir) {
  Reference ref;
  for (const char* cat : kCatalogues) {
    auto& per_record = ref.emplace_back();
    for (const zora::CatalogueBuffer& record : ReadCatalogue(dir / cat)) {
      zora::TChartSlots slots;
      zora::ComputeNatalChart(slots, record);
      const auto h = zora::ForecastHorizon(kToday, 1);
      std::array<std::uint64_t, 2> hashes{};
      int m = 0;
      for (const char* model : {zora::kShortTermModel, zora::kLongTermModel}) {
        const auto curve = zora::ForecastValues((dir / model).string(), slots, h);
        const auto gif = zora::EncodeGif(zora::ForecastPicture(curve, h));
        hashes[m++] = gif ? Hash(std::string(gif->begin(), gif->end())) : 0;
      }
      per_record.push_back(hashes);
    }
  }
  return ref;
}

// A catalogue of `count` instruments of one birth moment, each at a place of its own (longitudes
// of whole degrees and minutes), written over the site's first catalogue: every Calculate of a
// new record is the first of its place, so that the transit snapshots are computed for it.
void WriteDistinctPlaces(const fs::path& dir, int count) {
  const std::vector<zora::CatalogueBuffer> demo = ReadCatalogue(dir / kCatalogues[0]);
  zora::CatalogueRecord base = zora::DecodeCatalogueRecord(demo.at(4));
  std::ofstream out(dir / kCatalogues[0], std::ios::binary | std::ios::trunc);
  for (int i = 0; i < count; ++i) {
    zora::CatalogueRecord r = base;
    r.Longitude = -((i % 180) + (i / 180 % 60) / 100.0);
    r.DisplayName = "Place " + std::to_string(i);
    const zora::CatalogueBuffer b = zora::EncodeCatalogueRecord(r);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
}

// ComputeReference on every core: the records of a catalogue are independent.
Reference ComputeReferenceOnAllCores(const fs::path& dir) {
  Reference ref;
  for (const char* cat : kCatalogues) {
    const std::vector<zora::CatalogueBuffer> records = ReadCatalogue(dir / cat);
    auto& per_record = ref.emplace_back(records.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
      threads.emplace_back([&] {
        for (std::size_t i; (i = next++) < records.size();) {
          zora::TChartSlots slots;
          zora::ComputeNatalChart(slots, records[i]);
          const auto h = zora::ForecastHorizon(kToday, 1);
          int m = 0;
          for (const char* model : {zora::kShortTermModel, zora::kLongTermModel}) {
            const auto curve = zora::ForecastValues((dir / model).string(), slots, h);
            const auto gif = zora::EncodeGif(zora::ForecastPicture(curve, h));
            per_record[i][static_cast<std::size_t>(m++)] = gif ? Hash(std::string(gif->begin(), gif->end()))
                                                               : 0;
          }
        }
      });
    for (auto& t : threads) t.join();
  }
  return ref;
}

// The CPU time of the calling thread, in seconds.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The same work as a served Calculate with both options, in this process and on one thread: the
// natal chart and both forecast runs (pictures written and removed again), for `rounds` records
// of the first catalogue in turn, with one transit table. Warm: the table filled by a first pass;
// cold: every record at a place of its own (WriteDistinctPlaces, `rounds` at most its records), so
// that each Calculate is its place's first, as in the server. CPU milliseconds per Calculate (the removal of
// its pictures afterwards not counted).
double InProcessCalculateMs(const fs::path& dir, int rounds, bool cold) {
  const std::vector<zora::CatalogueBuffer> records = ReadCatalogue(dir / kCatalogues[0]);
  const fs::path temp = dir / "in_process";
  fs::create_directories(temp);
  zora::TTransitTable warm;
  zora::TChartSlots slots;
  double cpu = 0;  // the Calculates alone: the pictures' removal is not counted
  auto one = [&](std::size_t i, zora::TTransitTable& table) {
    const double t0 = ThreadCpuSeconds();
    zora::ComputeNatalChart(slots, records[i % records.size()]);
    std::string names[2];
    int m = 0;
    for (const char* model : {zora::kShortTermModel, zora::kLongTermModel})
      names[m++] = zora::ForecastRun((dir / model).string(), slots, 1, kToday, temp.string() + "/", &table);
    cpu += ThreadCpuSeconds() - t0;
    for (const std::string& name : names) fs::remove(temp / name);
  };
  if (!cold)
    for (std::size_t i = 0; i < records.size(); ++i) one(i, warm);
  cpu = 0;
  for (int i = 0; i < rounds; ++i) one(static_cast<std::size_t>(i), warm);
  const double ms = cpu * 1000.0 / rounds;
  fs::remove_all(temp);
  return ms;
}

// kFirstByte and kNew: a visitor arriving while the others calculate (GET / alone; GET / and the
// first page), twice a second; kStart: the visitors of the run all arriving at once at its start
// (GET / and the first page).
enum Kind { kFirstByte, kNew, kStart, kLogin, kSearch, kCatalogue, kCalculate, kPicture, kKinds };
const char* const kKindNames[] = {"first byte", "new visitor", "start burst", "login",
                                  "search",     "catalogue",   "calculate",   "picture"};

struct Shared {
  const Reference* reference = nullptr;
  std::vector<std::size_t> catalogue_sizes;
  std::mutex lock;
  std::map<std::string, std::uint64_t> pictures;  // every picture URL fetched, with its content's hash
  std::vector<std::string> errors;
  std::atomic<long> calculations{0};
  std::atomic<long> logins_told_to_wait{0};  // logins that found the password checks' queue full

  void Error(const std::string& what) {
    std::lock_guard<std::mutex> g(lock);
    if (errors.size() < 20) errors.push_back(what);
    else if (errors.size() == 20) errors.push_back("...");
  }
};

// One visitor on a connection of its own (from its own loopback address, so that the per-address
// limits of the server see many clients).
class Visitor {
 public:
  Visitor(int port, int number, Shared& shared, bool browse)
      : client_(port, "127.0.0." + std::to_string(2 + number % 250)),
        number_(number),
        shared_(shared),
        browse_(browse) {
    client_.set_timeout(std::chrono::seconds(120));
  }

  // The new visitor: GET / and the session's page. False on an error (reported).
  bool Start() {
    const auto t0 = Clock::now();
    auto first = client_.Get("/");
    if (!first || first->status != 303) return Fail("GET / answered " + Status(first));
    path_ = first->get_header_value("Location");
    auto page = client_.Get(path_);
    if (!page || page->status != 200) return Fail("the first page answered " + Status(page));
    latencies[kStart].push_back(Clock::now() - t0);
    const std::string email = "visitor" + std::to_string(number_) + "%40example.com";
    // A login that finds the password checks' queue full is told to wait, as after a failure:
    // the visitor tries again a moment later (the login's time is the whole of it).
    const auto login0 = Clock::now();
    for (int attempt = 0; attempt < 600; ++attempt) {
      auto r = client_.Post(path_, "IWEdit2=" + email + "&IWEdit3=load+test&IWEvent=IWButton10",
                            "application/x-www-form-urlencoded");
      if (!r || r->status != 200) return Fail("login answered " + Status(r));
      if (r->body.find("Too many failed logins; please wait") != std::string::npos) {
        ++shared_.logins_told_to_wait;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      if (r->body.find("iw-alert") != std::string::npos) return Fail("login refused");
      latencies[kLogin].push_back(Clock::now() - login0);
      return true;
    }
    return Fail("login told to wait for a minute");
  }

  // One round: (search, switch the catalogue,) Calculate, fetch the pictures.
  bool Round() {
    if (browse_) {
      if (!Post(kSearch,
                "IWComboBox1=" + std::to_string(catalogue_) + "&IWEdit1=&IWCheckBox3=off&IWEvent=IWButton17"))
        return false;
      catalogue_ = 1 - catalogue_;
      if (!Post(kCatalogue, "IWComboBox1=" + std::to_string(catalogue_) + "&IWEvent=IWComboBox1"))
        return false;
    }
    const std::size_t size = shared_.catalogue_sizes[static_cast<std::size_t>(catalogue_)];
    const std::size_t pick = (static_cast<std::size_t>(number_) + round_++) % size;
    auto page = Post(kCalculate, "IWListbox1=" + std::to_string(pick) +
                                     "&IWCheckBox1=on&IWCheckBox2=on&IWComboBox2=1&IWEvent=IWButton2");
    if (!page) return false;
    ++shared_.calculations;
    // The two pictures, in page order: short term, long term.
    std::size_t at = 0;
    for (int model = 0; model < 2; ++model) {
      at = page->find("src=\"/Temp/", at);
      if (at == std::string::npos) return Fail("a picture is missing from the page");
      at += 5;
      const std::string url = page->substr(at, page->find('"', at) - at);
      const auto t0 = Clock::now();
      auto pic = client_.Get(url);
      if (!pic || pic->status != 200) return Fail("picture " + url + " answered " + Status(pic));
      latencies[kPicture].push_back(Clock::now() - t0);
      const std::uint64_t h = Hash(pic->body);
      if (h !=
          (*shared_.reference)[static_cast<std::size_t>(catalogue_)][pick][static_cast<std::size_t>(model)])
        return Fail("picture " + url + " is not the picture of its instrument and model");
      std::lock_guard<std::mutex> g(shared_.lock);
      if (!shared_.pictures.emplace(url, h).second) return Fail("picture URL " + url + " shown twice");
    }
    return true;
  }

  std::vector<Clock::duration> latencies[kKinds];

 private:
  static std::string Status(const zora::testing::TestResult& r) {
    return r ? std::to_string(r->status) : "nothing";
  }
  bool Fail(const std::string& what) {
    shared_.Error("visitor " + std::to_string(number_) + ": " + what);
    return false;
  }
  std::optional<std::string> Post(Kind kind, const std::string& body) {
    const auto t0 = Clock::now();
    auto r = client_.Post(path_, body, "application/x-www-form-urlencoded");
    if (!r || r->status != 200) {
      Fail(std::string(kKindNames[kind]) + " answered " + Status(r));
      return std::nullopt;
    }
    latencies[kind].push_back(Clock::now() - t0);
    if (r->body.find("iw-alert") != std::string::npos && kind != kCalculate) {
      // An alert is an answer of the page, not an error of the server; only logins must pass.
      if (kind == kLogin) {
        Fail("login refused");
        return std::nullopt;
      }
    }
    return std::move(r->body);
  }

  zora::testing::TestClient client_;
  int number_;
  Shared& shared_;
  bool browse_;
  std::string path_;
  int catalogue_ = 0;
  std::size_t round_ = 0;
};

struct Percentiles {
  double p50 = 0, p99 = 0;
  std::size_t count = 0;
};
Percentiles Of(std::vector<Clock::duration> d) {
  Percentiles p;
  if (d.empty()) return p;
  std::sort(d.begin(), d.end());
  p.count = d.size();
  p.p50 = Ms(d[d.size() / 2]);
  p.p99 = Ms(d[std::min(d.size() - 1, d.size() * 99 / 100)]);
  return p;
}

// Clients that misbehave while the visitors run, each on a thread of its own until stopped.
class Disturbance {
 public:
  Disturbance(int port, const std::string& kind) {
    auto add = [&](auto body) { threads_.emplace_back(body); };
    if (kind == "--idle") {
      for (int i = 0; i < 64; ++i)
        add([this, port, i] {
          zora::testing::TestClient c(port, "127.0.1." + std::to_string(1 + i));
          c.set_timeout(std::chrono::seconds(30));
          while (!stop_) {
            auto r = c.Get("/help");
            ++(r && r->status == 200 ? answered_ : failed_);
            Sleep(std::chrono::seconds(1));
          }
        });
    } else if (kind == "--slow-header") {
      for (int i = 0; i < 8; ++i)
        add([this, port, i] {
          while (!stop_) {
            zora::testing::RawConnection c(port, "127.0.2." + std::to_string(1 + i));
            const auto t0 = Clock::now();
            bool open = c.Send("GET /help HTTP/1.1\r\nHost: x\r\n");
            for (int n = 0; open && !stop_; ++n) {
              Sleep(std::chrono::seconds(5));
              open = c.Send("X-Slow-" + std::to_string(n) + ": y\r\n");
              c.ReadSome(std::chrono::milliseconds(1));
              open = open && !c.Closed();
            }
            if (!stop_) {
              ++closed_;
              held_ms_ += static_cast<long>(Ms(Clock::now() - t0));
            }
          }
        });
    } else if (kind == "--many-headers") {
      std::string line = "X-Big: " + std::string(8 * 1024 - 10, 'h') + "\r\n";
      for (int i = 0; i < 8; ++i)
        add([this, port, i, line] {
          while (!stop_) {
            zora::testing::RawConnection c(port, "127.0.3." + std::to_string(1 + i));
            bool open = c.Send("GET /help HTTP/1.1\r\nHost: x\r\n");
            for (int n = 0; open && n < 10000 && !stop_; ++n) open = c.Send(line);
            if (open) c.Send("\r\n");
            const std::string reply = c.ReadSome(std::chrono::milliseconds(2000));
            ++(reply.rfind("HTTP/1.1 431", 0) == 0 || !open ? refused_ : answered_);
            Sleep(std::chrono::milliseconds(500));
          }
        });
    } else {
      throw std::runtime_error("unknown option " + kind);
    }
    kind_ = kind;
  }
  ~Disturbance() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  void Report() const {
    if (kind_ == "--idle")
      std::printf("64 keep-alive connections, one request a second each: %ld answered, %ld failed\n",
                  answered_.load(), failed_.load());
    else if (kind_ == "--slow-header")
      std::printf(
          "8 connections sending a header line every 5 s: closed by the server %ld times, after %.1f s "
          "on average\n",
          closed_.load(), closed_ ? held_ms_.load() / 1000.0 / closed_.load() : 0.0);
    else
      std::printf("8 clients sending 10 000 headers of 8 kB: %ld refused (431 or closed), %ld answered\n",
                  refused_.load(), answered_.load());
  }

 private:
  template <class D>
  void Sleep(D d) {
    const auto until = Clock::now() + d;
    while (!stop_ && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string kind_;
  std::atomic<bool> stop_{false};
  std::atomic<long> answered_{0}, failed_{0}, closed_{0}, held_ms_{0}, refused_{0};
  std::vector<std::thread> threads_;
};

// Half-read requests from many addresses, each in a /24 of its own, opened again whenever
// the server closes one; on threads of their own until stopped.
class ManyAddressAttack {
 public:
  ManyAddressAttack(int port, int addresses, int per_address) : slots_(addresses * per_address) {
    constexpr int kThreads = 4;
    for (int t = 0; t < kThreads; ++t)
      threads_.emplace_back([this, port, addresses, t] {
        std::vector<std::unique_ptr<zora::testing::RawConnection>> mine;
        std::vector<int> address;
        for (int s = t; s < slots_; s += kThreads) address.push_back(s % addresses);
        mine.resize(address.size());
        auto last_line = Clock::now();
        for (int round = 0; !stop_; ++round) {
          const bool line = Clock::now() - last_line > std::chrono::seconds(1);
          if (line) last_line = Clock::now();
          for (std::size_t i = 0; i < mine.size() && !stop_; ++i) {
            auto& c = mine[i];
            if (c) c->ReadSome(std::chrono::milliseconds(0));  // notices a close
            if (c && !c->Closed() && (!line || c->Send("X-Slow-" + std::to_string(round) + ": y\r\n")))
              continue;
            if (c) ++closed_;
            else ++opened_;
            // 127.10.0.1, 127.11.0.1, ...: one /24 each.
            c = std::make_unique<zora::testing::RawConnection>(
                port, "127." + std::to_string(10 + address[i] / 256) + "." +
                          std::to_string(address[i] % 256) + ".1");
            c->Send("GET /help HTTP/1.1\r\nHost: x\r\n");
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
  }
  ~ManyAddressAttack() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  // Until every slot has been opened once.
  void WaitEstablished() const {
    while (opened_ < slots_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  long Closed() const { return closed_; }

 private:
  const int slots_;
  std::atomic<bool> stop_{false};
  std::atomic<long> opened_{0}, closed_{0};
  std::vector<std::thread> threads_;
};

class Server {
 public:
  explicit Server(const Site& site, std::size_t max_connections = 100000) {
    config_.Port = 0;
    config_.Threads = 0;  // one worker per core
    config_.MaxSessions = 100000;
    config_.NewSessionsPerMinute = 0;  // no limit: every visitor of the load comes from loopback
    config_.NewSessionsPerMinutePerPrefix = 0;
    config_.Http.MaxConnections = max_connections;
    config_.StartFolder = site.dir.string() + "/";
    config_.Page.BaseDirectory = site.dir.string() + "/";
    config_.Page.EmailListFile = (site.dir / "e_mails.lst").string();
    config_.Page.PublicTempURL = "/Temp/";
    config_.Page.HelpDocumentURL = "/help";
    config_.Page.AccessPasswordHash = zora::HashAccessPassword(zora::NormaliseAccessPassword(kPassword));
    config_.Page.Today = kToday;
    server_ = std::make_unique<zora::TWebServer>(config_, controller_);
    port_ = server_->Bind();
    thread_ = std::thread([this] { server_->Run(); });
  }
  ~Server() {
    server_->Stop();
    thread_.join();
  }
  int Port() const { return port_; }
  std::size_t MaxConnections() const { return server_->Limits().MaxConnections; }

 private:
  zora::TServerConfig config_;
  zora::TIWServerController controller_;
  std::unique_ptr<zora::TWebServer> server_;
  int port_ = 0;
  std::thread thread_;
};

// The server in a child process of its own (forked before this process starts any thread), so
// that its CPU time, read from /proc, is the server's alone. It stops when this object goes.
// The CPUs this process may run on, in order.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}
void PinTo(const std::vector<int>& cpus) {
  if (cpus.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  ::sched_setaffinity(0, sizeof set, &set);
}
// With --server-cores N: the server's CPUs (the first N this process may use) and the visitors'
// (the others); empty when the option is not given.
struct CoreSplit {
  std::vector<int> server, clients;
};
CoreSplit SplitCores(int server_cores) {
  CoreSplit split;
  const std::vector<int> cpus = AllowedCpus();
  if (server_cores <= 0 || server_cores >= static_cast<int>(cpus.size())) return split;
  split.server.assign(cpus.begin(), cpus.begin() + server_cores);
  split.clients.assign(cpus.begin() + server_cores, cpus.end());
  return split;
}

class ServerProcess {
 public:
  explicit ServerProcess(const Site& site, const std::vector<int>& cpus = {}) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("no pipe");
    std::fflush(stdout);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork");
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      PinTo(cpus);  // before the server starts its threads, which inherit it
      {
        Server server(site);
        const int port = server.Port();
        if (::write(up[1], &port, sizeof port) != sizeof port) ::_exit(1);
        char c;
        while (::read(down[0], &c, 1) > 0) {
        }
      }
      const zora::ChartBusyWaits waits = zora::CurrentChartBusyWaits();
      std::printf("server process: peak memory %.1f MiB; chart lock waits: %llu, %.1f ms in all\n",
                  PeakResidentKiB() / 1024.0, static_cast<unsigned long long>(waits.Waits),
                  waits.WaitNanoseconds / 1e6);
      std::fflush(stdout);
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    stop_ = down[1];
    if (::read(up[0], &port_, sizeof port_) != sizeof port_)
      throw std::runtime_error("the server process did not start");
    ::close(up[0]);
  }
  ~ServerProcess() {
    ::close(stop_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  int Port() const { return port_; }

  // Context switches of the server's threads so far (voluntary and not), from
  // /proc/PID/task/*/status.
  long long ContextSwitches() const {
    long long total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
      std::ifstream in(task.path() / "status");
      std::string line;
      while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          total += std::atoll(line.c_str() + line.find(':') + 1);
    }
    return total;
  }

  // User and system time of the server process so far, from /proc/PID/stat.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {  // field 3 is the state
      if (i == 14) utime = std::stoull(f);
      if (i == 15) {
        stime = std::stoull(f);
        break;
      }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int stop_ = -1;
};

struct RunResult {
  std::array<std::vector<Clock::duration>, kKinds> latencies;
  double seconds = 0;
  long calculations = 0;
  bool ok = true;
};

// `sessions` visitors started at once, each going round until `seconds` have passed.
// `max_calculations` > 0: the visitors stop once that many Calculates are made in all.
// `at_start` is called once every visitor has logged in, as the rounds begin.
RunResult Run(int port, Shared& shared, int sessions, double seconds, bool browse, int first_number,
              long max_calculations = 0, const std::function<void()>& at_start = {}) {
  std::vector<std::unique_ptr<Visitor>> visitors;
  for (int s = 0; s < sessions; ++s)
    visitors.push_back(std::make_unique<Visitor>(port, first_number + s, shared, browse));
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  const long calc0 = shared.calculations;
  std::atomic<int> started{0};
  Clock::time_point t0{}, until{};
  std::mutex start_lock;
  std::condition_variable start_wake;
  bool go = false;
  for (auto& v : visitors)
    threads.emplace_back([&, v = v.get()] {
      if (!v->Start()) failed = true;
      {
        std::unique_lock<std::mutex> g(start_lock);
        ++started;
        start_wake.notify_all();
        start_wake.wait(g, [&] { return go; });
      }
      while (!failed && Clock::now() < until &&
             (max_calculations <= 0 || shared.calculations - calc0 < max_calculations))
        if (!v->Round()) failed = true;
    });
  {
    std::unique_lock<std::mutex> g(start_lock);
    start_wake.wait(g, [&] { return started == sessions; });
    if (at_start) at_start();
    t0 = Clock::now();
    until = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    go = true;
  }
  start_wake.notify_all();
  // New visitors arriving while the others calculate, each on a fresh connection.
  std::vector<Clock::duration> probe_first, probe_new;
  std::atomic<bool> visitors_done{false};
  std::thread probe([&] {
    for (int n = 0; !failed && !visitors_done && Clock::now() < until; ++n) {
      zora::testing::TestClient c(port, "127.0.4." + std::to_string(1 + n % 250));
      const auto t0 = Clock::now();
      auto first = c.Get("/");
      const auto t1 = Clock::now();
      if (!first || first->status != 303) {
        shared.Error("a new visitor's GET / answered " +
                     (first ? std::to_string(first->status) : std::string("nothing")));
        break;
      }
      auto page = c.Get(first->get_header_value("Location"));
      if (!page || page->status != 200) {
        shared.Error("a new visitor's first page failed");
        break;
      }
      probe_first.push_back(t1 - t0);
      probe_new.push_back(Clock::now() - t0);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  for (auto& t : threads) t.join();
  RunResult r;
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  visitors_done = true;
  probe.join();
  r.calculations = shared.calculations - calc0;
  r.ok = !failed;
  for (auto& v : visitors)
    for (int k = 0; k < kKinds; ++k)
      r.latencies[k].insert(r.latencies[k].end(), v->latencies[k].begin(), v->latencies[k].end());
  r.latencies[kFirstByte] = probe_first;
  r.latencies[kNew] = probe_new;
  return r;
}

// The checks after the run: every address once in the list, every picture still what was fetched.
bool CheckFiles(const Site& site, Shared& shared, int visitors) {
  bool ok = true;
  std::map<std::string, int> seen;
  std::ifstream list(site.dir / "e_mails.lst");
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++seen[line];
  }
  for (int v = 0; v < visitors; ++v) {
    const std::string email = "visitor" + std::to_string(v) + "@example.com";
    if (seen[email] != 1) {
      std::printf("check: %s is %d times in the e-mail list\n", email.c_str(), seen[email]);
      ok = false;
    }
  }
  // A picture replaced on its page is removed after a grace: gone is fine, changed is not.
  std::size_t changed = 0, removed = 0;
  for (const auto& [url, hash] : shared.pictures) {
    std::ifstream in(site.dir / "Temp" / url.substr(6), std::ios::binary);
    if (!in) {
      ++removed;
      continue;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (Hash(bytes) != hash) ++changed;
  }
  std::uintmax_t temp_bytes = 0;
  std::size_t temp_files = 0;
  for (const auto& e : fs::directory_iterator(site.dir / "Temp")) {
    ++temp_files;
    temp_bytes += e.file_size();
  }
  std::printf("Temp after the run: %zu files, %ju bytes (%zu of the pictures shown already removed)\n",
              temp_files, temp_bytes, removed);
  if (changed) {
    std::printf("check: %zu pictures changed after their visitor fetched them\n", changed);
    ok = false;
  }
  std::printf(
      "checks: %zu picture URLs, each a file of its own holding the picture of its instrument and "
      "model; %d addresses, each once in the list: %s\n",
      shared.pictures.size(), visitors, ok ? "passed" : "FAILED");
  return ok;
}

constexpr const char* kHelp =
    "usage: calculate_load [SESSIONS [SECONDS]]\n"
    "       calculate_load SESSIONS SECONDS --idle | --slow-header | --many-headers\n"
    "       calculate_load SESSIONS SECONDS --many-address-slow-header [ADDRESSES [PER_ADDRESS]]\n"
    "       calculate_load --curve [SECONDS] [--server-cores N]\n"
    "       calculate_load --server-cpu [SECONDS]\n"
    "       calculate_load --login-flood [SESSIONS [SECONDS]]\n"
    "Visitors over HTTP on loopback against a server of this tool's own, on a copy of the demo\n"
    "data (default 32 sessions, 10 s). Each visitor logs in and goes round: search, switch the\n"
    "catalogue, Calculate (both options, two weeks), fetch both pictures; every picture is checked\n"
    "byte for byte against the one computed directly. Exit status 0 when every check held.\n"
    "  --idle           beside them, 64 keep-alive connections asking one request a second\n"
    "  --slow-header    beside them, 8 connections sending one header line every 5 s\n"
    "  --many-headers   beside them, 8 clients sending requests of 10 000 header lines of 8 kB\n"
    "  --many-address-slow-header  SECONDS quiet, then SECONDS while ADDRESSES addresses (42) hold\n"
    "                   PER_ADDRESS (100) half-read requests each: calculations a second, quiet\n"
    "                   against attacked\n"
    "  --curve          Calculate and its pictures alone with 1, 2, 4, 8, 16 and 32 sessions, SECONDS\n"
    "                   each; the server in a process of its own: calculations a second, latency,\n"
    "                   the cores it kept busy and its CPU per Calculate, and the cores the\n"
    "                   visitors (this process) kept busy; with --server-cores N the server runs on\n"
    "                   N of the CPUs and the visitors on the others\n"
    "  --server-cpu     the server's CPU per served Calculate (server in a process of its own, CPU\n"
    "                   from /proc): warm transit table with 1 and 8 sessions, cold (each Calculate\n"
    "                   at a new place) with 1 session, SECONDS each, beside the same work in process,\n"
    "                   and the server's context switches per Calculate\n"
    "  --login-flood    SESSIONS visitors (12) SECONDS (10) quiet, then SECONDS while 60 addresses each\n"
    "                   try 3 wrong logins every second: visitors' p50/p99 quiet against flooded\n";

// The figures of one run against a server process: calculations a second, Calculate latency,
// server cores busy and server CPU per Calculate.
struct ServedFigures {
  RunResult run;
  double cores = 0;
  double cpu_ms = 0;
  double client_cores = 0;  // this process: the visitors' threads
  double switches = 0;      // the server's context switches per Calculate
};

// CPU time of this process (its threads; not the server's child process), in seconds.
double OwnCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
ServedFigures RunServed(const ServerProcess& server, Shared& shared, int sessions, double seconds,
                        int& numbers, long max_calculations = 0) {
  ServedFigures f;
  double cpu0 = 0;  // from the first round on: the logins (Argon2id, slow on purpose) are not counted
  double own0 = 0;
  long long switches0 = 0;
  f.run = Run(server.Port(), shared, sessions, seconds, /*browse=*/false, numbers, max_calculations, [&] {
    cpu0 = server.CpuSeconds();
    own0 = OwnCpuSeconds();
    switches0 = server.ContextSwitches();
  });
  const double cpu = server.CpuSeconds() - cpu0;
  if (f.run.calculations)
    f.switches = static_cast<double>(server.ContextSwitches() - switches0) /
                 static_cast<double>(f.run.calculations);
  f.client_cores = (OwnCpuSeconds() - own0) / f.run.seconds;
  numbers += sessions;
  f.cores = cpu / f.run.seconds;
  f.cpu_ms = f.run.calculations ? cpu * 1000.0 / static_cast<double>(f.run.calculations) : 0;
  return f;
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

// The login flood: 60 threads, each an address of its own at a time trying 3 wrong logins on a
// fresh session, then, once a second has passed since it began, the same from a new address,
// until stopped.
class LoginFlood {
 public:
  explicit LoginFlood(int port) {
    for (int i = 0; i < kAddresses; ++i)
      threads_.emplace_back([this, port, i] {
        for (int round = 0; !stop_; ++round) {
          const auto next = Clock::now() + std::chrono::seconds(1);
          struct Pace {
            Clock::time_point next;
            const std::atomic<bool>& stop;
            ~Pace() {
              while (!stop && Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
          } pace{next, stop_};
          const std::string address = "127." + std::to_string(100 + round / 250) + "." +
                                      std::to_string(round % 250) + "." + std::to_string(1 + i);
          zora::testing::TestClient c(port, address);
          c.set_timeout(std::chrono::seconds(60));
          auto first = c.Get("/");
          if (!first || first->status != 303) {
            ++other_;
            continue;
          }
          const std::string page = first->get_header_value("Location");
          c.Get(page);
          for (int k = 0; k < 3 && !stop_; ++k) {
            const auto t0 = Clock::now();
            auto r = c.Post(
                page,
                "IWEdit2=victim%40example.com&IWEdit3=guess" + std::to_string(k) + "&IWEvent=IWButton10",
                "application/x-www-form-urlencoded");
            const auto took = Clock::now() - t0;
            std::lock_guard<std::mutex> g(lock_);
            if (r && r->body.find("Incorrect e-mail address or password!") != std::string::npos) {
              ++checked_;
              checked_times_.push_back(took);
            } else if (r && r->body.find("Too many failed logins; please wait") != std::string::npos) {
              ++told_to_wait_;
              wait_times_.push_back(took);
            } else {
              ++other_;
            }
          }
        }
      });
  }
  ~LoginFlood() { Stop(); }
  void Stop() {
    stop_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  void Report() const {
    const Percentiles c = Of(checked_times_), w = Of(wait_times_);
    std::printf(
        "login flood, %d addresses at a time x 3 wrong logins: %ld checked (p50 %.1f ms, p99 %.1f ms), "
        "%ld told to wait (p50 %.1f ms, p99 %.1f ms), %ld other answers\n",
        kAddresses, checked_, c.p50, c.p99, told_to_wait_, w.p50, w.p99, other_);
  }

 private:
  static constexpr int kAddresses = 60;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  long checked_ = 0, told_to_wait_ = 0, other_ = 0;
  std::vector<Clock::duration> checked_times_, wait_times_;
  std::vector<std::thread> threads_;
};

// Logged-in visitors going round for the given time; their latencies of the phase per kind.
struct Phase {
  std::vector<Clock::duration> latencies[kKinds];
  long calculations = 0;
  double seconds = 0;
};
Phase RoundsFor(std::vector<std::unique_ptr<Visitor>>& visitors, Shared& shared, double seconds, bool& ok) {
  for (auto& v : visitors)
    for (auto& l : v->latencies) l.clear();
  const long calc0 = shared.calculations;
  const auto t0 = Clock::now();
  const auto until = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (auto& v : visitors)
    threads.emplace_back([&, v = v.get()] {
      while (!failed && Clock::now() < until)
        if (!v->Round()) failed = true;
    });
  for (auto& t : threads) t.join();
  Phase p;
  p.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  p.calculations = shared.calculations - calc0;
  for (auto& v : visitors)
    for (int k = 0; k < kKinds; ++k)
      p.latencies[k].insert(p.latencies[k].end(), v->latencies[k].begin(), v->latencies[k].end());
  ok = ok && !failed;
  return p;
}

// --login-flood: the same visitors quiet, then under the flood.
bool RunLoginFlood(int port, Shared& shared, int sessions, double seconds) {
  std::vector<std::unique_ptr<Visitor>> visitors;
  bool ok = true;
  for (int s = 0; s < sessions; ++s) {
    visitors.push_back(std::make_unique<Visitor>(port, s, shared, /*browse=*/true));
    ok = visitors.back()->Start() && ok;
  }
  if (!ok) return false;
  const Phase quiet = RoundsFor(visitors, shared, seconds, ok);
  const Phase flooded = [&] {
    LoginFlood flood(port);
    Phase p = RoundsFor(visitors, shared, seconds, ok);
    flood.Stop();
    flood.Report();
    return p;
  }();
  std::printf(
      "%d visitors, %.1f s quiet then %.1f s under the login flood: %.0f then %.0f calculations per second\n",
      sessions, quiet.seconds, flooded.seconds, quiet.calculations / quiet.seconds,
      flooded.calculations / flooded.seconds);
  std::printf("  %-12s %9s %9s %9s   %9s %9s %9s\n", "", "quiet", "p50 ms", "p99 ms", "flood", "p50 ms",
              "p99 ms");
  for (int k = kLogin + 1; k < kKinds; ++k) {
    const Percentiles q = Of(quiet.latencies[k]), f = Of(flooded.latencies[k]);
    std::printf("  %-12s %9zu %9.2f %9.2f   %9zu %9.2f %9.2f\n", kKindNames[k], q.count, q.p50, q.p99,
                f.count, f.p50, f.p99);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // in order with what the server process prints
  zora::RaiseOpenFileLimit();                // the clients and the server share the process's descriptors
  // --server-cores N, anywhere after the mode: taken out before the rest is read.
  int server_cores = 0;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--server-cores") == 0) {
      server_cores = std::atoi(argv[i + 1]);
      for (int k = i; k + 2 <= argc; ++k) argv[k] = argv[k + 2];
      argc -= 2;
      break;
    }
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--help" || mode == "-h") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--login-flood") == 0) {
    const int sessions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    const double seconds = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 10.0;
    try {
      zora::LoadSwissEphemeris(zora::SwissSettings{});
      Site site;
      Shared shared;
      const Reference reference = ComputeReference(site.dir);
      shared.reference = &reference;
      for (const char* cat : kCatalogues)
        shared.catalogue_sizes.push_back(ReadCatalogue(site.dir / cat).size());
      Server server(site);
      bool ok = RunLoginFlood(server.Port(), shared, sessions, seconds);
      for (const std::string& e : shared.errors) std::printf("error: %s\n", e.c_str());
      ok = CheckFiles(site, shared, sessions) && ok;
      return ok && shared.errors.empty() ? 0 : 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "calculate_load: %s\n", e.what());
      return 1;
    }
  }
  const bool curve = mode == "--curve";
  const bool server_cpu = mode == "--server-cpu";
  const bool served = curve || server_cpu;
  if (!mode.empty() && mode[0] == '-' && !served) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  const bool many_address = argc > 3 && std::strcmp(argv[3], "--many-address-slow-header") == 0;
  const int arg0 = served ? 2 : 1;
  const int sessions = !served && argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;
  const double seconds = argc > arg0 + (served ? 0 : 1)
                             ? std::max(1.0, std::atof(argv[arg0 + (served ? 0 : 1)]))
                             : 10.0;
  try {
    // As the server program starts: Debian's Swiss Ephemeris when installed (the node, the minor
    // planets and Pluto outside 1897..2050 come from it, under the busy state).
    const bool swiss = zora::LoadSwissEphemeris(zora::SwissSettings{});
    std::printf("ephemeris: %s\n", zora::EphemerisSummary(zora::ProcessSwissEphemeris(), 1).c_str());
    std::printf("cores: %u, load average at the start: %.1f\n", std::thread::hardware_concurrency(),
                LoadAverage());
    (void)swiss;
    Site site;
    Shared shared;
    bool ok = true;
    int numbers = 0;

    if (server_cpu) {
      // The cold run's site: a catalogue of places of their own, one Calculate each. The page lists
      // them all, so the same records are then calculated again, warm, for the cost of the
      // bigger page.
      Site cold_site;
      constexpr int cold_records = 1000;
      WriteDistinctPlaces(cold_site.dir, cold_records);
      // Both server processes are forked before any thread starts here.
      ServerProcess warm_server(site);
      ServerProcess cold_server(cold_site);
      const Reference reference = ComputeReferenceOnAllCores(site.dir);
      const Reference cold_reference = ComputeReferenceOnAllCores(cold_site.dir);
      shared.reference = &reference;
      for (const char* cat : kCatalogues)
        shared.catalogue_sizes.push_back(ReadCatalogue(site.dir / cat).size());
      Shared cold_shared;
      cold_shared.reference = &cold_reference;
      for (const char* cat : kCatalogues)
        cold_shared.catalogue_sizes.push_back(ReadCatalogue(cold_site.dir / cat).size());

      const double in_warm = InProcessCalculateMs(site.dir, 2000, /*cold=*/false);
      const double in_cold = InProcessCalculateMs(cold_site.dir, 300, /*cold=*/true);
      // A first pass fills the warm server's transit table with every demo instrument's horizon.
      Run(warm_server.Port(), shared, 8, 1.0, /*browse=*/false, /*first_number=*/1000000);
      std::printf(
          "server CPU per served Calculate (both pictures fetched), against the same work in this process "
          "(%.3f ms warm, %.3f ms cold):\n",
          in_warm, in_cold);
      std::printf(
          "table  sessions  calculations/s  server cores busy  server CPU ms  serving ms  ratio  "
          "switches/calc\n");
      auto line = [&](const char* table, int n, const ServedFigures& f, double in_process) {
        std::printf("%-5s  %8d  %14.0f  %17.2f  %13.3f  %10.3f  %5.2f  %13.1f\n", table, n,
                    f.run.calculations / f.run.seconds, f.cores, f.cpu_ms, f.cpu_ms - in_process,
                    f.cpu_ms / in_process, f.switches);
        ok = ok && f.run.ok;
      };
      for (int n : {1, 8}) line("warm", n, RunServed(warm_server, shared, n, seconds, numbers), in_warm);
      int cold_numbers = 0;
      const ServedFigures cold = RunServed(cold_server, cold_shared, 1, seconds, cold_numbers, cold_records);
      line("cold", 1, cold, in_cold);
      const ServedFigures again = RunServed(cold_server, cold_shared, 1, seconds, cold_numbers,
                                            cold.run.calculations);
      std::printf(
          "(the cold run's %ld places again, warm, on the same page of %d instruments: server CPU %.3f ms)\n",
          again.run.calculations, cold_records, again.cpu_ms);
      for (const std::string& e : cold_shared.errors) std::printf("error: %s\n", e.c_str());
      ok = CheckFiles(cold_site, cold_shared, cold_numbers) && ok && cold_shared.errors.empty();
      for (const std::string& e : shared.errors) std::printf("error: %s\n", e.c_str());
      ok = CheckFiles(site, shared, numbers) && ok;
      return ok && shared.errors.empty() ? 0 : 1;
    }

    if (curve) {
      const CoreSplit split = SplitCores(server_cores);
      ServerProcess server(site, split.server);
      PinTo(split.clients);
      if (!split.server.empty())
        std::printf("server on %zu cores, the visitors on the other %zu\n", split.server.size(),
                    split.clients.size());
      const Reference reference = ComputeReference(site.dir);
      shared.reference = &reference;
      for (const char* cat : kCatalogues)
        shared.catalogue_sizes.push_back(ReadCatalogue(site.dir / cat).size());
      std::printf(
          "sessions  calculations/s  calculate p50 ms  p99 ms  server cores busy  server CPU ms/calc  "
          "visitors' cores busy\n");
      for (int n : {1, 2, 4, 8, 16, 32}) {
        const ServedFigures f = RunServed(server, shared, n, seconds, numbers);
        const Percentiles c = Of(f.run.latencies[kCalculate]);
        std::printf("%8d  %14.0f  %16.2f  %6.2f  %17.2f  %18.3f  %20.2f\n", n,
                    f.run.calculations / f.run.seconds, c.p50, c.p99, f.cores, f.cpu_ms, f.client_cores);
        ok = ok && f.run.ok;
      }
      std::printf("load average at the end: %.1f\n", LoadAverage());
      for (const std::string& e : shared.errors) std::printf("error: %s\n", e.c_str());
      ok = CheckFiles(site, shared, numbers) && ok;
      return ok && shared.errors.empty() ? 0 : 1;
    }

    const Reference reference = ComputeReference(site.dir);
    shared.reference = &reference;
    for (const char* cat : kCatalogues)
      shared.catalogue_sizes.push_back(ReadCatalogue(site.dir / cat).size());
    Server server(site, many_address ? zora::THttpLimits{}.MaxConnections : 100000);
    if (many_address) {
      const int addresses = argc > 4 ? std::max(1, std::atoi(argv[4])) : 42;
      const int per_address = argc > 5 ? std::max(1, std::atoi(argv[5])) : 100;
      auto report = [&](const char* phase, const RunResult& r) {
        const Percentiles c = Of(r.latencies[kCalculate]), f = Of(r.latencies[kFirstByte]);
        std::printf(
            "%-9s %6.0f calculations/s  calculate p50 %7.2f ms  p99 %7.2f ms  new visitor's first byte "
            "p50 %7.2f ms  p99 %7.2f ms\n",
            phase, r.calculations / r.seconds, c.p50, c.p99, f.p50, f.p99);
      };
      const RunResult quiet = Run(server.Port(), shared, sessions, seconds, /*browse=*/true, 0);
      ManyAddressAttack attack(server.Port(), addresses, per_address);
      attack.WaitEstablished();
      const RunResult attacked = Run(server.Port(), shared, sessions, seconds, /*browse=*/true, sessions);
      const long closed = attack.Closed();
      std::printf(
          "%d addresses x %d half-read requests against max_connections %zu; the server closed %ld of "
          "them meanwhile\n",
          addresses, per_address, server.MaxConnections(), closed);
      report("quiet", quiet);
      report("attacked", attacked);
      numbers = 2 * sessions;
      ok = quiet.ok && attacked.ok;
    } else {
      std::unique_ptr<Disturbance> disturbance;
      if (argc > 3) disturbance = std::make_unique<Disturbance>(server.Port(), argv[3]);
      const RunResult r = Run(server.Port(), shared, sessions, seconds, /*browse=*/true, 0);
      if (disturbance) {
        disturbance->Report();
        disturbance.reset();
      }
      numbers = sessions;
      ok = r.ok;
      std::printf("%d sessions for %.1f s: %ld calculations, %.0f per second\n", sessions, r.seconds,
                  r.calculations, r.calculations / r.seconds);
      for (int k = 0; k < kKinds; ++k) {
        const Percentiles p = Of(r.latencies[k]);
        std::printf("  %-12s %7zu requests  p50 %8.2f ms  p99 %8.2f ms\n", kKindNames[k], p.count, p.p50,
                    p.p99);
      }
      if (shared.logins_told_to_wait)
        std::printf("  logins told to wait (the password checks' queue full), tried again: %ld\n",
                    shared.logins_told_to_wait.load());
    }
    for (const std::string& e : shared.errors) std::printf("error: %s\n", e.c_str());
    ok = CheckFiles(site, shared, numbers) && ok;
    const zora::ChartBusyWaits waits = zora::CurrentChartBusyWaits();
    std::printf(
        "peak memory of the process (server and clients): %.1f MiB; chart lock waits: %llu, %.1f ms in all\n",
        PeakResidentKiB() / 1024.0, static_cast<unsigned long long>(waits.Waits),
        waits.WaitNanoseconds / 1e6);
    return ok && shared.errors.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "calculate_load: %s\n", e.what());
    return 1;
  }
}

#include "astro/planetary_time_series.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "astro/angles.h"
#include "base/no_value.h"

namespace zora {

namespace {

std::uint64_t LittleEndian64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::int32_t LittleEndianInt32(const std::uint8_t* p) {
  const std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                          std::uint32_t{p[3]} << 24;
  return static_cast<std::int32_t>(v);
}

double Sample(const std::uint8_t* record, long long j) {
  const std::uint64_t bits =
      LittleEndian64(record + kPlanetarySampleOffset + 8 * static_cast<std::size_t>(j));
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The instant of grid step k (sample k + 2), in the double arithmetic of every caller's moments.
double StepInstant(long long k) { return kPlanetaryGridOrigin + static_cast<double>(k) * kPlanetaryGridStep; }

// Trunc((T - T0) / h) in extended precision, then moved by one where the rounding of the
// quotient put T on the wrong side of a step's instant: T = T0 + k h, made in double as callers
// make their moments, then always lands in step k. -1 for an instant before the grid or NaN.
long long GridStep(double century_time) {
  const long double q =
      (static_cast<long double>(century_time) - static_cast<long double>(kPlanetaryGridOrigin)) /
      static_cast<long double>(kPlanetaryGridStep);
  if (!(q > -1.0L && q < 2.0e6L)) return -1;
  long long k = static_cast<long long>(q);  // toward zero
  if (century_time >= StepInstant(k + 1)) ++k;
  else if (k > 0 && century_time < StepInstant(k)) --k;
  return k;
}

struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// The process-wide store.
std::mutex g_store_lock;
std::unique_ptr<TPlanetary_T> g_store_owner;
std::atomic<TPlanetary_T*> g_store{nullptr};

}  // namespace

double PlanetarySampleInstant(long long j) { return StepInstant(j - 2); }

std::vector<std::uint8_t> PlanetaryRecordBytes(std::int32_t first, std::int32_t second, std::int32_t family,
                                               const std::vector<double>& samples) {
  std::vector<std::uint8_t> record(kPlanetaryRecordBytes, 0);
  auto put32 = [&](std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) record[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
  };
  put32(0, first);
  put32(4, second);
  put32(8, family);
  for (int j = 0; j < kPlanetarySampleCount; ++j) {
    const double v = static_cast<std::size_t>(j) < samples.size() ? samples[j] : kNoValue;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::uint8_t* at = record.data() + kPlanetarySampleOffset + 8 * static_cast<std::size_t>(j);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return record;
}

double PlanetaryRecordValue(const std::uint8_t* record, double century_time) {
  const long long k = GridStep(century_time);
  if (k < kPlanetaryFirstStep || k > kPlanetaryLastStep) return kNoValue;
  const double y0 = Sample(record, k), y1 = Sample(record, k + 1), y2 = Sample(record, k + 2);
  if (IsMissing(y0) || IsMissing(y1) || IsMissing(y2)) return kNoValue;
  const double t0 = StepInstant(k - 2), t1 = StepInstant(k - 1), t2 = StepInstant(k);
  const double u1 = t1 - t0, u2 = t2 - t0;
  // A u2^2 + B u2 = y2 - y0 and A u1^2 + B u1 = y1 - y0.
  const TwoByTwoSolution s = SolveTwoByTwo(y1 - y0, u1, u1 * u1, y2 - y0, u2, u2 * u2);
  if (!s.ok) return kNoValue;
  const double x = century_time - t0;
  const double v = y0 + s.x * x * x + s.y * x;
  return std::isfinite(v) ? v : kNoValue;
}

TPlanetary_T::TPlanetary_T(std::string file_name, MissingReport report_missing)
    : file_name_(std::move(file_name)), report_missing_(std::move(report_missing)) {
  std::fill(&index_[0][0][0], &index_[0][0][0] + sizeof index_ / sizeof index_[0][0][0], -1);
}

TPlanetary_T::~TPlanetary_T() { Unload(); }

void TPlanetary_T::Unload() {
  records_.clear();
  if (map_) ::munmap(map_, map_bytes_);
  map_ = nullptr;
  map_bytes_ = 0;
  std::fill(&index_[0][0][0], &index_[0][0][0] + sizeof index_ / sizeof index_[0][0][0], -1);
}

void TPlanetary_T::LoadSeries() {
  std::lock_guard lock(load_lock_);
  if (loaded_.load(std::memory_order_relaxed)) return;  // loaded while this caller waited
  Unload();                                             // a fresh, empty list and index

  const int fd = ::open(file_name_.c_str(), O_RDONLY | O_CLOEXEC);
  const FileCloser closer{fd};
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      if (!missing_reported_ && report_missing_)
        report_missing_(file_name_ + " not found: the planetary time series have no value");
      missing_reported_ = true;
      return;
    }
    throw PlanetaryIoError(file_name_ + ": cannot open: " + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw PlanetaryIoError(file_name_ + ": not a readable file");
  const std::size_t bytes = static_cast<std::size_t>(st.st_size);
  const std::size_t count = bytes / kPlanetaryRecordBytes;
  if (count > 0 && bytes % kPlanetaryRecordBytes != 0)
    throw PlanetaryIoError(file_name_ + ": the last record is cut short (" +
                           std::to_string(bytes % kPlanetaryRecordBytes) + " of " +
                           std::to_string(kPlanetaryRecordBytes) + " bytes)");
  if (count > 0) {
    // The records stay in the file's pages: mapped read-only, not copied.
    void* map = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) throw PlanetaryIoError(file_name_ + ": cannot map: " + std::strerror(errno));
    map_ = map;
    map_bytes_ = bytes;
    records_.reserve(count);
    const auto* base = static_cast<const std::uint8_t*>(map);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* record = base + i * kPlanetaryRecordBytes;
      records_.push_back(record);
      const std::int32_t first = LittleEndianInt32(record);
      const std::int32_t second = LittleEndianInt32(record + 4);
      const std::int32_t family = LittleEndianInt32(record + 8);
      if (family < 0 || family >= kPlanetaryFamilies) continue;
      if (first < 0 || first >= kPlanetaryIndices || second < 0 || second >= kPlanetaryIndices) continue;
      // A later record of the same family and pair replaces an earlier one in the index.
      const auto p = static_cast<std::int32_t>(i);
      index_[family][first][second] = p;
      index_[family][second][first] = p;
    }
  }
  loaded_.store(true, std::memory_order_release);
}

double TPlanetary_T::SeriesValue(int a, int b, double T, int family) {
  if (!Loaded()) LoadSeries();
  if (family < 0 || family >= kPlanetaryFamilies) return kNoValue;
  if (a < 0 || a >= kPlanetaryIndices || b < 0 || b >= kPlanetaryIndices) return kNoValue;
  if (!Loaded()) return kNoValue;  // the file is missing
  std::int32_t r = index_[family][std::min(a, b)][std::max(a, b)];
  if (family == 1 && (a == 1 || b == 1)) r = -1;
  if (r < 0) return kNoValue;
  return PlanetaryRecordValue(records_[static_cast<std::size_t>(r)], T);
}

void CreatePlanetaryStore(const std::string& start_folder, TPlanetary_T::MissingReport report) {
  std::string name = start_folder;
  if (!name.empty() && name.back() != '/') name += '/';
  name += kPlanetaryFileName;
  auto store = std::make_unique<TPlanetary_T>(std::move(name), std::move(report));
  std::lock_guard lock(g_store_lock);
  g_store.store(store.get(), std::memory_order_release);
  g_store_owner = std::move(store);
}

void FreePlanetaryStore() {
  std::lock_guard lock(g_store_lock);
  g_store.store(nullptr, std::memory_order_release);
  g_store_owner.reset();
}

TPlanetary_T* PlanetaryStore() { return g_store.load(std::memory_order_acquire); }

}  // namespace zora

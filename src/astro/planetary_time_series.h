// The planetary time store: precomputed time series read from "Metrics_ts_v7.dat" in the start
// folder on first use, each keyed by a family 0..2 and an unordered pair of indices 0..9, and
// evaluated at any century time by carrying on the parabola through three half-day samples.
//
// The file has no header: records of exactly 864045 bytes back to back, little-endian. A record
// holds its first index (int32 at 0), second index (int32 at 4), family (int32 at 8), 25 bytes
// not read, then 108001 doubles at offset 37; sample j stands for the instant T0 + (j - 2) h.
// A sample of 1e10 (or not a number) marks an instant without a value.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace zora {

inline constexpr const char* kPlanetaryFileName = "Metrics_ts_v7.dat";
inline constexpr std::size_t kPlanetaryRecordBytes = 864045;
inline constexpr std::size_t kPlanetarySampleOffset = 37;
inline constexpr int kPlanetarySampleCount = 108001;
inline constexpr int kPlanetaryFamilies = 3;
inline constexpr int kPlanetaryIndices = 10;
// The time grid: sample j at kPlanetaryGridOrigin + (j - 2) * kPlanetaryGridStep (centuries).
// The origin is JD 2409176.0 (1883-12-31 12:00); the step is half a day to 11 digits.
inline constexpr double kPlanetaryGridOrigin = -0.16;
inline constexpr double kPlanetaryGridStep = 1.3689253935e-05;
// Steps k (from the origin) that give a value: samples k..k+2 are read.
inline constexpr long long kPlanetaryFirstStep = 2;
inline constexpr long long kPlanetaryLastStep = 107997;

static_assert(kPlanetarySampleOffset + 8 * kPlanetarySampleCount == kPlanetaryRecordBytes);

// A read of the file that failed part-way (it cannot be opened or mapped, or its last record is
// cut short). The store stays not loaded and the next lookup starts the load afresh.
class PlanetaryIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The instant (century time) of sample j: T0 + (j - 2) h.
double PlanetarySampleInstant(long long j);

// One whole record in the file's layout: the two indices, the family, 25 zero bytes and the
// samples (kPlanetarySampleCount of them; missing ones are written as 1e10).
std::vector<std::uint8_t> PlanetaryRecordBytes(std::int32_t first, std::int32_t second, std::int32_t family,
                                               const std::vector<double>& samples);

// The value of one record at century time T: the parabola through the samples k, k + 1, k + 2
// (k = Trunc((T - T0) / h)) carried on to T; 1e10 for k outside 2..107997, for a sample that is
// 1e10 or not a number, or when the two-by-two solve fails. `record` is a whole record.
double PlanetaryRecordValue(const std::uint8_t* record, double century_time);

class TPlanetary_T {
 public:
  // Told once, on the first load that finds the file missing (a server has no main window to
  // send a message to; it writes the text to its log).
  using MissingReport = std::function<void(const std::string& message)>;

  // Stores the name; the file is not opened until the first lookup.
  explicit TPlanetary_T(std::string file_name, MissingReport report_missing = {});
  ~TPlanetary_T();
  TPlanetary_T(const TPlanetary_T&) = delete;
  TPlanetary_T& operator=(const TPlanetary_T&) = delete;

  // Reads the file once: the first caller loads under the store's lock, callers that arrive
  // meanwhile wait and then read the loaded store. A missing file leaves the store not loaded
  // (the next call looks again). Throws PlanetaryIoError when the file cannot be read whole.
  void LoadSeries();

  // The value of series (family, {a, b}) at century time T, or 1e10 for no value: a family
  // outside 0..2, an index outside 0..9, family 1 with a or b equal to 1, a pair the file does
  // not hold, or an instant outside the grid. Loads the file on first use (and may throw as
  // LoadSeries does). After the load it takes no lock and allocates nothing.
  double SeriesValue(int a, int b, double T, int family);

  bool Loaded() const { return loaded_.load(std::memory_order_acquire); }
  const std::string& FileName() const { return file_name_; }
  // The loaded records in file order, and the index entry [family][a][b] (-1 for none).
  std::size_t RecordCount() const { return records_.size(); }
  const std::uint8_t* Record(std::size_t position) const { return records_[position]; }
  std::int32_t SeriesIndex(int family, int a, int b) const { return index_[family][a][b]; }
  // True when the loaded records are a read-only mapping of the file rather than a copy.
  bool Mapped() const { return map_ != nullptr; }

 private:
  void Unload();

  std::atomic<bool> loaded_{false};
  std::string file_name_;
  std::int32_t index_[kPlanetaryFamilies][kPlanetaryIndices][kPlanetaryIndices];
  std::vector<const std::uint8_t*> records_;
  void* map_ = nullptr;  // the mapping the records point into
  std::size_t map_bytes_ = 0;
  std::mutex load_lock_;
  MissingReport report_missing_;
  bool missing_reported_ = false;  // under load_lock_
};

// The module-wide store, created when the module starts for start_folder + "Metrics_ts_v7.dat"
// (replacing one left from an earlier start) and freed when it stops. Between the two,
// PlanetaryStore() returns it; otherwise nullptr (the events that need it are then false).
void CreatePlanetaryStore(const std::string& start_folder, TPlanetary_T::MissingReport report = {});
void FreePlanetaryStore();
TPlanetary_T* PlanetaryStore();

}  // namespace zora

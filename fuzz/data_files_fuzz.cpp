// Fuzzes the readers of the data files: the planetary time series file (records, index and
// lookups at any moment), the continuous fundamentals file and the discrete fundamentals text,
// with the lookups of each. The first byte chooses the reader; the rest is the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "astro/planetary_time_series.h"
#include "model/fundamental_series.h"

namespace {

double DoubleAt(std::string_view data, std::size_t i) {
  double v = 0;
  if (data.size() >= 8) std::memcpy(&v, data.data() + (i * 8) % (data.size() - 7), 8);
  return v;
}

// A planetary file of whole records made from the input (repeated to fill them), with the
// input's last bytes as a cut-short tail when asked; looked up at moments taken from the input.
void PlanetaryFile(std::string_view data) {
  if (data.size() < 2) return;
  const int records = data[0] & 3;
  const bool short_tail = data[0] & 4;
  data.remove_prefix(1);
  std::string file;
  for (int r = 0; r < records; ++r)
    for (std::size_t i = 0; i < zora::kPlanetaryRecordBytes; ++i) file.push_back(data[(i + r) % data.size()]);
  if (short_tail) file.append(data.substr(0, std::min<std::size_t>(data.size(), 100)));
  const int fd = memfd_create("planetary", 0);
  if (fd < 0) return;
  if (::write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size())) {
    zora::TPlanetary_T store("/proc/self/fd/" + std::to_string(fd));
    try {
      for (std::size_t i = 0; i < 16; ++i) {
        const auto a = static_cast<int>(static_cast<unsigned char>(data[i % data.size()]) % 12) - 1;
        const auto b = static_cast<int>(static_cast<unsigned char>(data[(i + 1) % data.size()]) % 12) - 1;
        const double t = i < 8 ? DoubleAt(data, i) : -0.16 + 1.3689253935e-05 * (i * 13499.0);
        (void)store.SeriesValue(a, b, t, static_cast<int>(i % 4));
      }
    } catch (const zora::PlanetaryIoError&) {
    }
  }
  ::close(fd);
}

void Lookups(const zora::TFundamentalsList& list, std::string_view data) {
  for (std::size_t i = 0; i < 8; ++i) {
    const double t = DoubleAt(data, i), w = std::fabs(DoubleAt(data, i + 1));
    double at = 0;
    (void)list.FundamentalValue("F", t);
    (void)list.FundamentalStep("f", t);
    (void)list.DiscreteValueIn("F", at, w, t);
    (void)list.DiscreteChangeIn("F", static_cast<int>(i % 3), at, w, t);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  zora::TFundamentalsList list;
  switch (bytes[0] % 3) {
    case 0: PlanetaryFile(data); break;
    case 1: {
      auto series = std::make_unique<zora::TOneFundamentalContinue>();
      series->SeriesName = "F";
      try {
        series->SetItems(zora::ReadContinuousSeriesBytes(data));
      } catch (const zora::FundamentalsIoError&) {
        series->SetItems(zora::ReadContinuousSeriesBytes(data.substr(0, data.size() / 16 * 16)));
      }
      list.Series.push_back(std::move(series));
      Lookups(list, data);
      break;
    }
    default: {
      auto series = std::make_unique<zora::TOneFundamentalDisckret>();
      series->SeriesName = "F";
      series->SetItems(zora::ReadDiscreteSeriesText(data));
      list.Series.push_back(std::move(series));
      Lookups(list, data);
      break;
    }
  }
  return 0;
}

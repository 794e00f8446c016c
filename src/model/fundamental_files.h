// Reading the files of fundamentals series: external data series (an economic indicator, ...)
// that kind-48 objects test by name.
//   NAME.fnd    binary, continuous: 16-byte records (x double, y double, little-endian), x the
//               century time of a sample, y its value, x increasing;
//   NAME.fnd_d  text, discrete: dated values, one per line (see ReadDiscreteSeriesText).
// The series name is the file name up to its first "."; names compare without letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zora {

inline constexpr std::size_t kFundamentalRecordBytes = 16;

// One sample of a series: x the century time, y the value, the tag 0.
struct TFundamentalSample {
  double x = 0;
  double y = 0;
  std::int32_t tag = 0;
};

// A .fnd file that cannot be read whole (it cannot be opened, or its last record is cut short).
class FundamentalsIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The series name of a file: its name without folder up to the first ".".
std::string SeriesNameOfFile(std::string_view file_name);

// The samples of a .fnd file's bytes; FundamentalsIoError when the length is not a whole number
// of records.
std::vector<TFundamentalSample> ReadContinuousSeriesBytes(std::string_view bytes);
// The bytes of a .fnd file holding the samples.
std::string ContinuousSeriesBytes(const std::vector<std::pair<double, double>>& samples);

// The samples of a .fnd_d text. Lines are read up to 255 characters; a line beginning with "/"
// is a comment; "COL=n" (any case) chooses word n of the data lines as the value; "TIME=h" (any
// case) sets the time of day in hours (12.0 when not a number); any other non-blank line is a
// data line: month/day/year (or with "."), an optional hh:mm clock time (which also becomes the
// time of day), then the value word: "%" removed, the first "," a decimal point, 1.0 when not a
// number. Parts of a date that are not integers count as -1. The time of day starts at 12.0.
std::vector<TFundamentalSample> ReadDiscreteSeriesText(std::string_view text);

// The samples of a .fnd or a .fnd_d file: none when the file does not exist;
// FundamentalsIoError naming the file when it exists but cannot be read (or, for .fnd, its last
// record is cut short).
std::vector<TFundamentalSample> ReadContinuousSeriesFile(const std::string& file_name);
std::vector<TFundamentalSample> ReadDiscreteSeriesFile(const std::string& file_name);

}  // namespace zora

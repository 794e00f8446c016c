#include "astro/ayanamsa.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "astro/angles.h"

namespace zora {
namespace {

// One row per 1 January 0 h of every 25th year from -1500 to 3500.
struct AyanamsaRow {
  double year;
  double century_time;
  std::array<float, kAyanamsaColumns> value;
};

// The generated rows are flat ("{year, T, v0, v1, ...}"): the values fill the array by brace
// elision, which clang would otherwise flag on every row.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"
constexpr AyanamsaRow kRows[] = {
#include "ayanamsa_table.inc"
};
#pragma GCC diagnostic pop

static_assert(std::size(kRows) == 201, "ayanamsa table: one row per 25 years, -1500..3500");

}  // namespace

double AyanamsaDeg(double century_time_ut, int column) {
  if (column < 0 || column >= kAyanamsaColumns) return 0.0;
  const auto* first = std::begin(kRows);
  const auto* last = std::end(kRows) - 1;
  if (century_time_ut <= first->century_time) return first->value[column];
  if (century_time_ut >= last->century_time) return last->value[column];
  // First row strictly after T; the row before it is at or before T.
  const auto* hi = std::upper_bound(first, last + 1, century_time_ut,
                                    [](double t, const AyanamsaRow& r) { return t < r.century_time; });
  const auto* lo = hi - 1;
  const double f = (century_time_ut - lo->century_time) / (hi->century_time - lo->century_time);
  return lo->value[column] + f * (double(hi->value[column]) - double(lo->value[column]));
}

int SiderealSignNumber(double century_time_ut, double lon_deg, int column) {
  if (IsMissing(century_time_ut)) return 0;
  return SiderealSignNumberForAyanamsa(AyanamsaDeg(century_time_ut, column), lon_deg);
}

}  // namespace zora

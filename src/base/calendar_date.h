// A plain calendar date (year, month, day) and the two ways one is obtained: parsed from
// YYYY-MM-DD, or the local date of this machine's clock.
#pragma once

#include <optional>
#include <string>

namespace zora {

struct TDate {
  int Year = 0, Month = 0, Day = 0;
  bool operator==(const TDate&) const = default;
};

// Parses YYYY-MM-DD (a real calendar date); nullopt otherwise.
std::optional<TDate> ParseIsoDate(const std::string& text);

// The local calendar date of the machine's clock.
TDate LocalToday();

}  // namespace zora

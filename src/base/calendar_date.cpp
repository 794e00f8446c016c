#include "base/calendar_date.h"

#include <chrono>
#include <ctime>

namespace zora {

std::optional<TDate> ParseIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  TDate d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
  auto ymd = std::chrono::year(d.Year) / std::chrono::month(d.Month) / std::chrono::day(d.Day);
  if (!ymd.ok()) return std::nullopt;
  return d;
}

TDate LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace zora

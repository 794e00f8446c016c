#include "base/nearest_name.h"

#include <algorithm>

#include "base/windows1252.h"

namespace zora {

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string NearestName(const std::string& name, const std::vector<std::string>& known) {
  const std::string upper = UpperCase1252(name);
  std::string best;
  std::size_t best_distance = 3;  // at most two edits
  for (const std::string& k : known) {
    const std::size_t d = EditDistance(upper, UpperCase1252(k));
    if (d < best_distance && d < std::max<std::size_t>(upper.size(), 2)) {
      best_distance = d;
      best = k;
    }
  }
  return best;
}

}  // namespace zora

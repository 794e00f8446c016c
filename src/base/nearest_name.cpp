/*
 * Picks from a list the name that takes the fewest edits to reach, scoring candidates with a
 * dynamic-programming table and passing over those too far off.
 */
#include "base/nearest_name.h"

#include <algorithm>
#include <cctype>

namespace zora {
namespace {

char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::size_t NameDistance(const std::string& a, const std::string& b) {
  // Three rows of the table: the one before the previous is needed for swaps.
  const std::size_t n = b.size();
  std::vector<std::size_t> before(n + 1), previous(n + 1), row(n + 1);
  for (std::size_t j = 0; j <= n; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= n; ++j) {
      const bool same = Folded(a[i - 1]) == Folded(b[j - 1]);
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && Folded(a[i - 1]) == Folded(b[j - 2]) && Folded(a[i - 2]) == Folded(b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // Rotates the buffers: before now holds row i-1, previous holds row i, and row is free to be
    // overwritten. The last finished row is thus in previous, also when a is empty.
    before.swap(previous);
    previous.swap(row);
  }
  return previous[n];
}

std::string NearestName(const std::string& name, const std::vector<std::string>& known) {
  std::string best;
  std::size_t best_distance = 0;
  for (const std::string& candidate : known) {
    const std::size_t d = NameDistance(name, candidate);
    if (d == 0) return {};
    // Names of seven letters allow two edits, so "thraeds" finds "threads" at distance 1, a single
    // swap.
    const std::size_t allowed = std::max<std::size_t>(1, std::max(name.size(), candidate.size()) / 3);
    if (d > allowed) continue;
    if (best.empty() || d < best_distance) {
      best = candidate;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace zora

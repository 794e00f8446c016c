#include "base/bracket_search.h"

namespace zora {

int BracketSearchStart(int n, double x0, double xn, double t) {
  const int step_back = n / 10;  // a tenth of the samples, whole
  const double estimate = std::round((t - x0) * (n - 1) / (xn - x0)) - step_back;
  if (!std::isfinite(estimate)) return 0;
  return static_cast<int>(std::clamp(estimate, 0.0, static_cast<double>(n - 2)));
}

}  // namespace zora

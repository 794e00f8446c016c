// The bracket search of sampled series: the interval between consecutive sample times that holds
// a time, as the interpolating lookups (fundamentals series, number lists) find it. The series is
// given by its length n and x_at(i), the time of sample i.
//
// The bracketing interval of t is the first index i (0 <= i <= n - 2) with
// (x_i - t) * (x_i+1 - t) <= 0: t lies between two consecutive sample times, ends included. When
// the series has more than 200 samples and x_0 < x_n-1, the search starts at the index estimated
// by proportion (BracketSearchStart) and runs upward; only when it finds nothing there does the
// search from index 0 follow. Where several intervals hold t (t equal to a sample time, repeated
// times, unsorted samples) the start thus decides which one is found.
#pragma once

#include <algorithm>
#include <cmath>

namespace zora {

// The start of the search in a series of n samples from x0 to xn (x0 < xn, n > 200):
// round((t - x0)(n - 1) / (xn - x0)), halves away from zero, less n / 10 (integer division),
// clamped to 0..n - 2; 0 when the estimate is not a number.
int BracketSearchStart(int n, double x0, double xn, double t);

// The first index whose time is not below t, in samples whose times never decrease.
template <typename XAt>
int FirstIndexAtOrAfter(int n, XAt&& x_at, double t) {
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (x_at(mid) < t) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The bracketing interval of t, or -1 (fewer than two samples, or no interval holds t).
// `sorted`: every time is a number and none is below the one before; the interval is then found
// by bisection instead of walking the samples (same result).
template <typename XAt>
int FindBracket(int n, XAt&& x_at, double t, bool sorted) {
  if (n < 2) return -1;
  const double x0 = x_at(0), xn = x_at(n - 1);
  const int start = n > 200 && x0 < xn ? BracketSearchStart(n, x0, xn, t) : 0;
  if (sorted) {
    // The intervals that hold t are the run [first, last]: first is the earliest whose end is
    // not below t, last the latest whose start is not above it.
    if (std::isnan(t)) return -1;
    const int first = std::max(0, FirstIndexAtOrAfter(n, x_at, t) - 1);
    int after = first, hi = n;  // after: the first index whose time is above t
    while (after < hi) {
      const int mid = after + (hi - after) / 2;
      if (x_at(mid) <= t) after = mid + 1;
      else hi = mid;
    }
    const int last = std::min(after - 1, n - 2);
    if (first > last) return -1;
    if (start >= first && start <= last) return start;
    return first;  // the first from the start, or from index 0 when none lies after the start
  }
  auto holds = [&](int i) { return (x_at(i) - t) * (x_at(i + 1) - t) <= 0; };
  for (int i = start; i <= n - 2; ++i)
    if (holds(i)) return i;
  for (int i = 0; i <= n - 2; ++i)
    if (holds(i)) return i;
  return -1;
}

}  // namespace zora

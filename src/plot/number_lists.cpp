#include "plot/number_lists.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/bracket_search.h"
#include "base/number_helpers.h"

namespace zora {

int ScaleToPixel(int p0, int p1, double v, double lo, double hi) {
  const double span = hi - lo;
  if (span == 0) return p0;
  const double offset = (v - lo) * (static_cast<double>(p1) - p0) / span;
  if (!std::isfinite(offset)) return p0;
  // nearbyint rounds in the current mode, which is to-nearest with ties to even.
  const double pixel = static_cast<double>(p0) + std::nearbyint(offset);
  if (pixel < INT_MIN || pixel > INT_MAX) return p0;
  return static_cast<int>(pixel);
}

TRect MapRect(const TRect& s, const TRect& r, const TRect& p) {
  TRect out;
  out.Left = ScaleToPixel(p.Left, p.Right, r.Left, s.Left, s.Right);
  out.Right = ScaleToPixel(p.Left, p.Right, r.Right, s.Left, s.Right);
  out.Top = ScaleToPixel(p.Top, p.Bottom, r.Top, s.Top, s.Bottom);
  out.Bottom = ScaleToPixel(p.Top, p.Bottom, r.Bottom, s.Top, s.Bottom);
  if (out.Left > out.Right) std::swap(out.Left, out.Right);
  if (out.Top > out.Bottom) std::swap(out.Top, out.Bottom);
  return out;
}

TMinMax TZoraDoubleList::MinMax() const {
  TMinMax m;
  for (double x : items_) {
    if (IsMissing(x)) continue;
    if (x < m.Min) m.Min = x;
    if (x > m.Max) m.Max = x;
  }
  return m;
}

void TZoraDoubleList::Draw(TCanvas& canvas, const TRect& rect, TColor positive, TColor negative) const {
  const TMinMax m = MinMax();
  if (m.Max <= m.Min) return;
  const int n = Count();
  for (int i = 0; i + 1 < n; ++i) {
    const double a = items_[i], b = items_[i + 1];
    if (IsMissing(a) || IsMissing(b)) continue;
    TColor colour;
    if (a > 0 && b > 0) colour = positive;
    else if (a < 0 && b < 0) colour = negative;
    else if (std::fabs(a) > std::fabs(b)) colour = a < 0 ? negative : positive;
    else colour = b < 0 ? negative : positive;
    canvas.Pen.Color = colour;
    canvas.MoveTo(ScaleToPixel(rect.Left, rect.Right, i, 0, n - 1),
                  ScaleToPixel(rect.Bottom, rect.Top, a, m.Min, m.Max));
    canvas.LineTo(ScaleToPixel(rect.Left, rect.Right, i + 1, 0, n - 1),
                  ScaleToPixel(rect.Bottom, rect.Top, b, m.Min, m.Max));
  }
}

void TZoraDoubleAndIntList::Sort(std::uint8_t direction, int key) {
  if (direction != kSortAscending && direction != kSortDescending) return;
  if (key != kSortByValue && key != kSortByIntA) return;
  // Neighbours are exchanged only when strictly out of order, so equal keys keep their order:
  // the result of the exchange sort is that of a stable sort.
  const bool ascending = direction == kSortAscending;
  auto before = [&](const TDoubleAndInt& x, const TDoubleAndInt& y) {
    if (key == kSortByValue) return ascending ? x.Value < y.Value : x.Value > y.Value;
    return ascending ? x.IntA < y.IntA : x.IntA > y.IntA;
  };
  std::stable_sort(items_.begin(), items_.end(), before);
}

int TZoraDoubleAndDoubleList::Bracket(double x) const {
  // The pairs are not checked for order: the search walks them.
  return FindBracket(
      Count(), [&](int i) { return items_[static_cast<std::size_t>(i)].X; }, x, false);
}

double TZoraDoubleAndDoubleList::ValueAt(double x) const {
  const int i = Bracket(x);
  if (i < 0) return kNoValue;
  const TDoubleAndDouble& a = items_[i];
  const TDoubleAndDouble& b = items_[i + 1];
  if (b.X == a.X) return a.Y;
  return a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X);
}

double TZoraDoubleAndDoubleList::StepAt(double x) const {
  const int i = Bracket(x);
  if (i < 0) return kNoValue;
  return items_[i + 1].Y - items_[i].Y;
}

}  // namespace zora

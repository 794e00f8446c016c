// Number lists and the two mapping routines that place values and rectangles on a canvas:
// the list of reals drawn as the forecast curve, the (value, int, int) triples the event engine
// sorts, and the (x, y) pairs the fundamentals series interpolate.
#pragma once

#include <cstdint>
#include <vector>

#include "plot/raster.h"

namespace zora {

// The pixel for v when lo maps to p0 and hi maps to p1: p0 + round((v − lo)(p1 − p0)/(hi − lo)),
// ties to even. p0 when the computation fails (hi = lo, overflow, a value that is not a number).
int ScaleToPixel(int p0, int p1, double v, double lo, double hi);

// The part rectangle r, given in the coordinates of the scale rectangle s, placed into the pixel
// rectangle p; the result has Left ≤ Right and Top ≤ Bottom.
TRect MapRect(const TRect& s, const TRect& r, const TRect& p);

struct TMinMax {
  double Min = 1e300;
  double Max = -1e300;
};

// An ordered list of reals.
class TZoraDoubleList {
 public:
  TZoraDoubleList() = default;
  virtual ~TZoraDoubleList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // Index errors are the caller's: callers stay within 0..Count − 1 (0..Count for Insert).
  double Item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  void Insert(int index, double x) { items_.insert(items_.begin() + index, x); }
  virtual void Add(double x) { items_.push_back(x); }
  virtual void Clear() { items_.clear(); }
  virtual void Delete(int index) { items_.erase(items_.begin() + index); }

  // The smallest and largest entries other than the no-value sentinel; (1e300, −1e300) when
  // there are none.
  TMinMax MinMax() const;

  // The entries as a curve across `rect`: the first on the left edge, the last on the right,
  // min at the bottom and max at the top. Segments touching a sentinel are skipped; a segment is
  // drawn in `positive` or `negative` by the signs of its ends (the end farther from zero decides
  // when they differ). A constant or empty list draws nothing. Sets only the pen colour.
  void Draw(TCanvas& canvas, const TRect& rect, TColor positive, TColor negative) const;

 private:
  std::vector<double> items_;
};

struct TDoubleAndInt {
  double Value = 0;
  std::int32_t IntA = 0;
  std::int32_t IntB = 0;
};

// Sort directions and keys of TZoraDoubleAndIntList::Sort.
inline constexpr std::uint8_t kSortAscending = 255;
inline constexpr std::uint8_t kSortDescending = 1;
inline constexpr int kSortByValue = 0;
inline constexpr int kSortByIntA = 1;

class TZoraDoubleAndIntList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TDoubleAndInt& Item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  TDoubleAndInt& Item(int index) { return items_[static_cast<std::size_t>(index)]; }
  void Clear() { items_.clear(); }
  void Add(std::int32_t int_a, std::int32_t int_b, double value) {
    items_.push_back(TDoubleAndInt{value, int_a, int_b});
  }
  // key 0 sorts by Value, key 1 by IntA; direction 255 ascending, 1 descending; any other
  // direction or key leaves the list unchanged. Equal keys keep their order.
  void Sort(std::uint8_t direction, int key);

 private:
  std::vector<TDoubleAndInt> items_;
};

struct TDoubleAndDouble {
  double X = 0;
  double Y = 0;
  std::int32_t Tag = 0;
};

// (x, y) pairs in the order added; the lookups expect X to increase.
class TZoraDoubleAndDoubleList {
 public:
  TZoraDoubleAndDoubleList() = default;
  virtual ~TZoraDoubleAndDoubleList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  const TDoubleAndDouble& Item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  TDoubleAndDouble& Item(int index) { return items_[static_cast<std::size_t>(index)]; }
  void Clear() { items_.clear(); }
  void Add(std::int32_t tag, double y, double x) { items_.push_back(TDoubleAndDouble{x, y, tag}); }

  // y interpolated linearly at x in the first interval that brackets x; the no-value sentinel
  // with fewer than two pairs or when no interval brackets x.
  double ValueAt(double x) const;
  // y(i+1) − y(i) of that interval; the sentinel likewise.
  double StepAt(double x) const;

 private:
  // Index of the bracketing interval (base/bracket_search.h), or −1.
  int Bracket(double x) const;

  std::vector<TDoubleAndDouble> items_;
};

}  // namespace zora

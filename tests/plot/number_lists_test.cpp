#include "plot/number_lists.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>

#include "base/number_helpers.h"

namespace zora {
namespace {

TEST(ScaleToPixel, RoundsTiesToEvenAndFallsBackToTheFirstPixel) {
  struct Case {
    int p0, p1;
    double v, lo, hi;
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0, 10, 0.5, 0, 20, 0},        // 0.25 rounds down
      {0, 10, 1, 0, 4, 2},           // 2.5 rounds to the even 2
      {0, 10, 3, 0, 4, 8},           // 7.5 rounds to the even 8
      {0, 599, 49, 0, 49, 599},      // last sample on the right edge
      {208, 0, 5, -5, 5, 0},         // max on the top edge of a curve rectangle
      {208, 0, -5, -5, 5, 208},      // min on the bottom edge
      {7, 100, 3, 2, 2, 7},          // hi = lo
      {7, INT_MAX, 1e300, 0, 1, 7},  // overflow
      {7, 100, nan, 0, 1, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleToPixel(c.p0, c.p1, c.v, c.lo, c.hi), c.expected)
        << c.p0 << " " << c.p1 << " " << c.v << " " << c.lo << " " << c.hi;
}

TEST(MapRect, PlacesPercentRectanglesOfTheForecastPicture) {
  const TRect s{1, 1, 100, 100}, p{0, 0, 599, 299};
  EXPECT_EQ(MapRect(s, TRect{1, 1, 100, 70}, p), (TRect{0, 0, 599, 208}));
  EXPECT_EQ(MapRect(s, TRect{1, 70, 100, 100}, p), (TRect{0, 208, 599, 299}));
  // Reversed part rectangles come back ordered.
  EXPECT_EQ(MapRect(s, TRect{100, 70, 1, 1}, p), (TRect{0, 0, 599, 208}));
}

TEST(TZoraDoubleList, MinMaxSkipsSentinelsAndAnswersTheEmptyPairWhenNothingCounts) {
  TZoraDoubleList list;
  EXPECT_EQ(list.MinMax().Min, 1e300);
  EXPECT_EQ(list.MinMax().Max, -1e300);
  list.Add(kNoValue);
  EXPECT_EQ(list.MinMax().Min, 1e300);
  list.Add(2);
  list.Add(-1.5);
  list.Insert(0, 7);
  EXPECT_EQ(list.MinMax().Min, -1.5);
  EXPECT_EQ(list.MinMax().Max, 7);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.MinMax().Max, 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// Colours of the pixels a curve drew into a white bitmap.
std::set<TColor> DrawnColours(const TBitmap& b) {
  std::set<TColor> colours;
  for (TColor c : b.Pixels())
    if (c != kColorWhite) colours.insert(c);
  return colours;
}

TBitmap DrawCurve(std::initializer_list<double> values, int pen_width = 1) {
  TZoraDoubleList list;
  for (double v : values) list.Add(v);
  TBitmap bitmap(60, 30);
  TCanvas canvas(bitmap);
  canvas.Pen.Width = pen_width;
  list.Draw(canvas, TRect{0, 0, 59, 20}, kColorGreen, kColorRed);
  return bitmap;
}

TEST(TZoraDoubleListDraw, ConstantEmptyAndSentinelBrokenCurvesDrawNothing) {
  EXPECT_TRUE(DrawnColours(DrawCurve({})).empty());
  EXPECT_TRUE(DrawnColours(DrawCurve({0, 0, 0, 0})).empty());
  EXPECT_TRUE(DrawnColours(DrawCurve({4.5, 4.5, 4.5})).empty());
  EXPECT_TRUE(DrawnColours(DrawCurve({2, kNoValue, 3})).empty());
}

TEST(TZoraDoubleListDraw, SegmentColourFollowsTheEndFartherFromZero) {
  struct Case {
    std::initializer_list<double> values;
    std::set<TColor> colours;
  };
  const Case cases[] = {
      {{1, -3}, {kColorRed}},   {{-1, 3}, {kColorGreen}}, {{1, 3}, {kColorGreen}},
      {{-1, -3}, {kColorRed}},  {{0, -2}, {kColorRed}},   {{0, 0, 1}, {kColorGreen}},  // 0 to 0 is positive
      {{2, -2}, {kColorRed}},  // equal sizes: the second end decides
      {{-2, 2}, {kColorGreen}}, {{2, -2.5}, {kColorRed}},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawnColours(DrawCurve(c.values)), c.colours);
}

TEST(TZoraDoubleListDraw, SpansTheRectangleWithoutItsLastPixel) {
  // Rising line from (0, 20) to (59, 0): the end pixel (59, 0) is not drawn.
  const TBitmap b = DrawCurve({-1, 1});
  EXPECT_NE(b.Pixel(0, 20), kColorWhite);
  EXPECT_NE(b.Pixel(58, 0), kColorWhite);
  EXPECT_EQ(b.Pixel(59, 0), kColorWhite);
  // Three values: the middle point is drawn once, as the start of the second segment.
  const TBitmap v = DrawCurve({1, -1, 1});
  EXPECT_EQ(v.Pixel(30, 20), kColorGreen);  // start of the rising (green-ending) segment
  EXPECT_EQ(v.Pixel(0, 0), kColorRed);      // |1| = |−1|: the second end decides
}

TEST(TZoraDoubleAndIntList, SortIsStableInBothDirectionsAndIgnoresUnknownDirections) {
  auto make = [] {
    TZoraDoubleAndIntList list;
    list.Add(3, 0, 2.0);
    list.Add(1, 1, 1.0);
    list.Add(2, 2, 2.0);
    list.Add(1, 3, -4.0);
    return list;
  };
  auto order = [](const TZoraDoubleAndIntList& l) {
    std::vector<int> out;
    for (int i = 0; i < l.Count(); ++i) out.push_back(l.Item(i).IntB);
    return out;
  };
  struct Case {
    std::uint8_t direction;
    int key;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {kSortAscending, kSortByValue, {3, 1, 0, 2}},
      {kSortDescending, kSortByValue, {0, 2, 1, 3}},
      {kSortAscending, kSortByIntA, {1, 3, 2, 0}},
      {kSortDescending, kSortByIntA, {0, 2, 1, 3}},
      {0, kSortByValue, {0, 1, 2, 3}},
      {kSortAscending, 2, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    TZoraDoubleAndIntList list = make();
    list.Sort(c.direction, c.key);
    EXPECT_EQ(order(list), c.expected) << int(c.direction) << " " << c.key;
  }
}

TEST(TZoraDoubleAndDoubleList, InterpolatesInsideAndAnswersTheSentinelOutside) {
  TZoraDoubleAndDoubleList list;
  EXPECT_EQ(list.ValueAt(0), kNoValue);
  list.Add(0, 10, 1);
  EXPECT_EQ(list.ValueAt(1), kNoValue);  // one pair is not a series
  list.Add(0, 20, 3);
  list.Add(0, 5, 3);  // a vertical step
  list.Add(7, 9, 5);
  EXPECT_EQ(list.ValueAt(1), 10);
  EXPECT_EQ(list.ValueAt(2), 15);
  EXPECT_EQ(list.StepAt(2), 10);
  EXPECT_EQ(list.ValueAt(3), 20);  // the first bracketing interval wins
  EXPECT_EQ(list.ValueAt(4), 7);
  EXPECT_EQ(list.StepAt(4), 4);
  EXPECT_EQ(list.ValueAt(0.5), kNoValue);
  EXPECT_EQ(list.StepAt(5.5), kNoValue);
  EXPECT_EQ(list.Item(3).Tag, 7);
}

TEST(TZoraDoubleAndDoubleList, LongSeriesFindTheirIntervalWhereverTheSearchStarts) {
  // Evenly spaced, and bunched toward the end (where the proportional start lands too far).
  for (bool bunched : {false, true}) {
    TZoraDoubleAndDoubleList list;
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
      const double x = bunched ? std::pow(i / double(n - 1), 3) * 999 : i;
      list.Add(0, 2 * x, x);
    }
    for (double x : {0.0, 0.25, 123.5, 500.0, 998.75, 999.0})
      EXPECT_NEAR(list.ValueAt(x), 2 * x, 1e-9) << bunched << " " << x;
    EXPECT_EQ(list.ValueAt(999.5), kNoValue);
  }
}

}  // namespace
}  // namespace zora

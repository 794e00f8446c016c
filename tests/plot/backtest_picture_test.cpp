#include <gtest/gtest.h>

#include <vector>

#include "plot/backtest_picture.h"

namespace zora::testing {
namespace {

// Rows y0..y1 (inclusive) of column x hold the colour somewhere.
bool ColumnHas(const TBitmap& b, int x, int y0, int y1, TColor c) {
  for (int y = y0; y <= y1; ++y)
    if (b.Pixel(x, y) == c) return true;
  return false;
}

TEST(BacktestPicture, PriceAboveForecastUnderItSplitMarkedAtItsTime) {
  std::vector<double> times, prices, forecast;
  for (int i = 0; i <= 100; ++i) {
    times.push_back(0.9 + i * 2.737850787e-05);  // 100 days of 1990
    prices.push_back(100 + i);                   // rising: bottom left to top right
    forecast.push_back(i % 2 ? 1.0 : -1.0);
  }
  const double split = times[50];
  const TBitmap b = DrawBacktestPicture(times, prices, forecast, split);
  ASSERT_EQ(b.Width(), kBacktestPictureWidth);
  ASSERT_EQ(b.Height(), kBacktestPictureHeight);
  const int price_bottom = kBacktestPictureHeight / 2, forecast_top = price_bottom + 20;
  const int forecast_bottom = kBacktestPictureHeight * 79 / 100;
  // The price curve starts low on the left and ends high on the right, in the upper part only.
  EXPECT_TRUE(ColumnHas(b, 10, price_bottom - 10, price_bottom, kColorBlack));
  EXPECT_TRUE(ColumnHas(b, kBacktestPictureWidth - 10, 16, 26, kColorBlack));
  EXPECT_FALSE(ColumnHas(b, 300, forecast_top, forecast_bottom, kColorBlack));
  // The forecast in blue below it, none above.
  EXPECT_TRUE(ColumnHas(b, 300, forecast_top, forecast_bottom, kColorBlue));
  EXPECT_FALSE(ColumnHas(b, 300, 16, price_bottom, kColorBlue));
  // The split mark in the middle column through both curves, nowhere else.
  const int mid = (kBacktestPictureWidth - 1 + 1) / 2;  // 449.5, rounded to even
  EXPECT_TRUE(ColumnHas(b, mid, 20, price_bottom, kColorRed));
  EXPECT_TRUE(ColumnHas(b, mid, forecast_top, forecast_bottom, kColorRed));
  EXPECT_FALSE(ColumnHas(b, mid - 40, 16, forecast_bottom, kColorRed));
  // Without a split no mark; a note at the bottom left.
  const TBitmap none = DrawBacktestPicture(times, prices, forecast, 1e10);
  EXPECT_FALSE(ColumnHas(none, mid, 16, forecast_bottom, kColorRed));
  const TBitmap noted = DrawBacktestPicture(times, prices, forecast, 1e10, "dates approximate");
  auto bottom_left_ink = [](const TBitmap& p) {
    int n = 0;
    for (int y = kBacktestPictureHeight - 15; y < kBacktestPictureHeight; ++y)
      for (int x = 0; x < 150; ++x) n += p.Pixel(x, y) == kColorBlack;
    return n;
  };
  EXPECT_GT(bottom_left_ink(noted), bottom_left_ink(none) + 20);
  // Nothing to draw: a white picture.
  const TBitmap empty = DrawBacktestPicture({}, {}, {}, 1e10);
  for (TColor c : empty.Pixels()) ASSERT_EQ(c, kColorWhite);
}

}  // namespace
}  // namespace zora::testing

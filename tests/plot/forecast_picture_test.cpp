// Pixel tests of the forecast picture as it is written: draw, save as GIF, decode, look.
#include "plot/forecast_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

#include "astro/time_scales.h"
#include "gif_decode.h"
#include "plot/picture_output.h"

namespace zora {
namespace {

namespace fs = std::filesystem;

constexpr int kBase = 208;  // the axis's base line

const double kStart = CalendarToTime(2026, 12, 12, 12);
const double kEnd = kStart + 15 * kOneDay;

int ColumnOf(double m) { return static_cast<int>(std::ceil((m - kStart) / (kEnd - kStart) * 599 - 1e-9)); }

TBitmap WrittenAndRead(const TZoraDoubleList& values) {
  const fs::path file = fs::temp_directory_path() / ("zora_forecast_" + std::to_string(::getpid()) + ".gif");
  EXPECT_TRUE(SaveAsGif(DrawForecastPicture(values, kStart, kEnd), file.string()));
  auto decoded = test::DecodeGif(file.string());
  fs::remove(file);
  EXPECT_TRUE(decoded);
  // The palette holds the picture's colours (and only padding beyond them).
  const std::set<TColor> used = test::ColoursOf(decoded->bitmap);
  std::set<TColor> listed(decoded->palette.begin(), decoded->palette.begin() + used.size());
  EXPECT_EQ(used, listed);
  return decoded ? decoded->bitmap : TBitmap();
}

TZoraDoubleList Cosine() {
  TZoraDoubleList values;
  for (int i = 0; i < 50; ++i) values.Add(10 * std::cos(i / 49.0 * std::numbers::pi));
  return values;
}

TEST(ForecastPicture, RectanglesOfThePicture) {
  EXPECT_EQ(CurveRect(600, 300), (TRect{0, 0, 599, 208}));
  EXPECT_EQ(AxisRect(600, 300), (TRect{0, kBase, 599, 299}));
}

TEST(ForecastPicture, AxisOnWhiteWithBaseLineTicksAndWeekendMarks) {
  TZoraDoubleList zeros;
  for (int i = 0; i < 50; ++i) zeros.Add(0);
  const TBitmap b = WrittenAndRead(zeros);
  ASSERT_EQ(b.Width(), 600);
  ASSERT_EQ(b.Height(), 300);
  const std::set<TColor> colours = test::ColoursOf(b);
  EXPECT_EQ(colours, (std::set<TColor>{kColorWhite, kColorBlack, kColorRed, kColorBlue, kColorYellow}));
  // Nothing above the axis: a constant curve draws nothing.
  for (int y = 0; y < kBase; ++y)
    for (int x = 0; x < 600; ++x) ASSERT_EQ(b.Pixel(x, y), kColorWhite) << x << "," << y;
  // The base line runs to the last column but one (the end pixel of a line is not drawn).
  for (int x = 0; x < 599; ++x)
    if (b.Pixel(x, kBase) != kColorRed) {
      ASSERT_EQ(b.Pixel(x, kBase), kColorBlack) << x;
    }

  // Minor tick at midnight of an even day (Monday 14 December): 5 black pixels.
  const int minor = ColumnOf(CalendarToTime(2026, 12, 14, 0));
  for (int y = kBase; y < kBase + 5; ++y) EXPECT_EQ(b.Pixel(minor, y), kColorBlack) << y;
  EXPECT_EQ(b.Pixel(minor, kBase + 5), kColorWhite);
  // Major tick of an odd day (Tuesday 15 December): 13 red pixels, its label to its left.
  const int major = ColumnOf(CalendarToTime(2026, 12, 15, 0));
  for (int y = kBase; y < kBase + 13; ++y) EXPECT_EQ(b.Pixel(major, y), kColorRed) << y;
  EXPECT_NE(b.Pixel(major, kBase + 13), kColorRed);
  int label_pixels = 0;
  for (int y = kBase + 14; y < kBase + 70; ++y)
    for (int x = major - 45; x < major; ++x) label_pixels += b.Pixel(x, y) == kColorBlack;
  EXPECT_GT(label_pixels, 40);
  // Weekend: a column inside Saturday 19 December is yellow for 7 pixels below the base line; at
  // Sunday 20 December's midnight the minor tick covers the top of the mark.
  const int saturday = ColumnOf(CalendarToTime(2026, 12, 19, 12));
  EXPECT_EQ(b.Pixel(saturday, kBase), kColorBlack);
  for (int y = kBase + 1; y <= kBase + 7; ++y) EXPECT_EQ(b.Pixel(saturday, y), kColorYellow) << y;
  EXPECT_EQ(b.Pixel(saturday, kBase + 8), kColorWhite);
  const int sunday_minor = ColumnOf(CalendarToTime(2026, 12, 20, 0));
  for (int y = kBase; y < kBase + 5; ++y) EXPECT_EQ(b.Pixel(sunday_minor, y), kColorBlack) << y;
  for (int y = kBase + 5; y <= kBase + 7; ++y) EXPECT_EQ(b.Pixel(sunday_minor, y), kColorYellow) << y;
  EXPECT_EQ(b.Pixel(ColumnOf(CalendarToTime(2026, 12, 21, 12)), kBase + 3), kColorWhite);  // Monday
  // The title "2026" in blue, centred at the bottom.
  int blue = 0, min_x = 600, max_x = -1, max_y = -1;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 600; ++x)
      if (b.Pixel(x, y) == kColorBlue) {
        ++blue;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
      }
  EXPECT_GT(blue, 50);
  EXPECT_NEAR((min_x + max_x) / 2.0, 299.5, 4);
  EXPECT_LE(max_y, 298);
  EXPECT_GE(max_y, 290);
}

TEST(ForecastPicture, TickLengthsAndColoursAtTheirBoundaries) {
  struct Case {
    const char* what;
    double start, days, moment;
    TColor colour;
    int length;
  };
  const double oct = CalendarToTime(2026, 10, 1, 12);
  const double hours = CalendarToTime(2026, 3, 2, 9);
  const Case cases[] = {
      {"level 4 middle tick at day 10 (a Saturday)", oct, 100, CalendarToTime(2026, 10, 10, 0), kColorBlack,
       10},
      {"level 4 middle tick at day 20", oct, 100, CalendarToTime(2026, 10, 20, 0), kColorBlack, 10},
      {"level 4 minor tick", oct, 100, CalendarToTime(2026, 10, 14, 0), kColorBlack, 5},
      {"level 4 month", oct, 100, CalendarToTime(2026, 11, 1, 0), kColorRed, 13},
      {"level 7 hour", hours, 0.25, CalendarToTime(2026, 3, 2, 12), kColorRed, 13},
      {"level 7 ten minutes", hours, 0.25, CalendarToTime(2026, 3, 2, 12 + 1.0 / 6), kColorBlack, 10},
  };
  for (const Case& c : cases) {
    const double end = c.start + c.days * kOneDay;
    const TBitmap b = DrawForecastPicture(TZoraDoubleList(), c.start, end);
    const int col = static_cast<int>(std::ceil((c.moment - c.start) / (end - c.start) * 599 - 1e-9));
    for (int y = kBase; y < kBase + c.length; ++y)
      EXPECT_EQ(b.Pixel(col, y), c.colour) << c.what << " y " << y;
    EXPECT_NE(b.Pixel(col, kBase + c.length), c.colour) << c.what;
    // The neighbouring columns carry no tick.
    EXPECT_NE(b.Pixel(col - 1, kBase + 3), c.colour) << c.what;
    EXPECT_NE(b.Pixel(col + 1, kBase + 3), c.colour) << c.what;
  }
}

TEST(ForecastPicture, EmptyIntervalDrawsTheBaseLineAndTheDate) {
  // start = end: a base line and the full date as title, no tick.
  const TBitmap b = DrawForecastPicture(TZoraDoubleList(), kStart, kStart);
  EXPECT_EQ(test::ColoursOf(b), (std::set<TColor>{kColorWhite, kColorBlack, kColorBlue}));
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 600; ++x)
      if (b.Pixel(x, y) == kColorBlack) {
        ASSERT_EQ(y, kBase) << x;
      }
  // A picture one column wide has an axis rectangle with Right = Left: nothing is drawn.
  EXPECT_EQ(test::ColoursOf(DrawForecastPicture(TZoraDoubleList(), kStart, kEnd, 1, 300)),
            std::set<TColor>{kColorWhite});
}

TEST(ForecastPicture, CurveIsGreenAboveZeroRedBelowAndSpansTheCurveRectangle) {
  const TBitmap b = WrittenAndRead(Cosine());
  int green = 0, red = 0;
  for (int y = 0; y < kBase; ++y)
    for (int x = 0; x < 600; ++x) {
      const TColor c = b.Pixel(x, y);
      if (c == kColorGreen) {
        ++green;
        ASSERT_LT(x, 307) << x << "," << y;  // samples 0..25: columns 0..306
      } else if (c == kColorRed) {
        ++red;
        ASSERT_GE(x, 292) << x << "," << y;  // samples 24..49: columns 293..599
      } else {
        ASSERT_EQ(c, kColorWhite) << x << "," << y;
      }
    }
  EXPECT_GT(green, 600);
  EXPECT_GT(red, 600);
  // Starts at the top-left corner (max) and ends at the bottom edge (min) on the right.
  EXPECT_EQ(b.Pixel(0, 0), kColorGreen);
  EXPECT_NE(b.Pixel(597, kBase - 1), kColorWhite);
}

TEST(ForecastPicture, AConstantCurveLeavesTheAxisPictureUnchanged) {
  TZoraDoubleList empty, constant;
  for (int i = 0; i < 50; ++i) constant.Add(3.25);
  EXPECT_EQ(DrawForecastPicture(empty, kStart, kEnd).Pixels(),
            DrawForecastPicture(constant, kStart, kEnd).Pixels());
}

TEST(ForecastPicture, SessionsDrawingAtOnceGetTheSamePictures) {
  // Runs of different sessions draw in parallel, each thread with its own text renderer.
  const std::vector<TColor> week = DrawForecastPicture(Cosine(), kStart, kEnd).Pixels();
  const std::vector<TColor> day = DrawForecastPicture(Cosine(), kStart, kStart + kOneDay).Pixels();
  constexpr int kThreads = 6;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 8; ++i) {
        const bool short_axis = (i + t) % 2 == 0;
        const TBitmap b = DrawForecastPicture(Cosine(), kStart, short_axis ? kStart + kOneDay : kEnd);
        wrong[t] += b.Pixels() != (short_axis ? day : week);
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace zora

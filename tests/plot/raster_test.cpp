#include "plot/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "gif_decode.h"
#include "plot/font_raster.h"
#include "plot/gif_writer.h"

namespace zora {
namespace {

int CountColour(const TBitmap& b, TColor c) {
  int n = 0;
  for (TColor p : b.Pixels()) n += p == c;
  return n;
}

TEST(TCanvas, LinesLeaveOutTheirEndPixelSoSegmentsJoinWithoutOverlap) {
  TBitmap b(20, 20);
  TCanvas canvas(b);
  canvas.MoveTo(2, 5);
  canvas.LineTo(12, 5);
  EXPECT_EQ(CountColour(b, kColorBlack), 10);
  EXPECT_EQ(b.Pixel(2, 5), kColorBlack);
  EXPECT_EQ(b.Pixel(12, 5), kColorWhite);
  EXPECT_EQ(canvas.PenX(), 12);
  // A vertical tick of length 5 from the base line.
  canvas.MoveTo(4, 10);
  canvas.LineTo(4, 15);
  for (int y = 10; y < 15; ++y) EXPECT_EQ(b.Pixel(4, y), kColorBlack);
  EXPECT_EQ(b.Pixel(4, 15), kColorWhite);
  // Diagonal: one pixel per column.
  TBitmap d(20, 20);
  TCanvas cd(d);
  cd.MoveTo(0, 0);
  cd.LineTo(10, 4);
  EXPECT_EQ(CountColour(d, kColorBlack), 10);
  // A zero-length line draws nothing.
  cd.LineTo(10, 4);
  EXPECT_EQ(CountColour(d, kColorBlack), 10);
}

TEST(TCanvas, WidePensMaskModeAndClipping) {
  TBitmap b(10, 10);
  TCanvas canvas(b);
  canvas.Pen.Width = 2;
  canvas.Pen.Color = kColorGreen;
  canvas.MoveTo(2, 4);
  canvas.LineTo(6, 4);  // points 2..5, each a 2 × 2 square: rows 3 and 4, columns 1..5
  EXPECT_EQ(CountColour(b, kColorGreen), 10);
  EXPECT_EQ(b.Pixel(1, 3), kColorGreen);
  EXPECT_EQ(b.Pixel(5, 4), kColorGreen);
  EXPECT_EQ(b.Pixel(6, 4), kColorWhite);

  // Mask mode ANDs the pen colour into the picture: yellow on white stays yellow, on black black,
  // on green green.
  TBitmap m(3, 3);
  m.SetPixel(1, 1, kColorBlack);
  m.SetPixel(1, 2, kColorGreen);
  TCanvas cm(m);
  cm.Pen.Color = kColorYellow;
  cm.Pen.Mode = TPenMode::Mask;
  cm.MoveTo(1, 0);
  cm.LineTo(1, 3);
  EXPECT_EQ(m.Pixel(1, 0), kColorYellow);
  EXPECT_EQ(m.Pixel(1, 1), kColorBlack);
  EXPECT_EQ(m.Pixel(1, 2), kColorGreen);

  // Lines and fills beyond the picture stay inside it.
  TCanvas cc(b);
  cc.MoveTo(-5, -5);
  cc.LineTo(1000000, 1000000);
  cc.Brush.Color = kColorBlue;
  cc.FillRect(TRect{-3, -3, 2, 2});  // right and bottom edges excluded
  EXPECT_EQ(CountColour(b, kColorBlue), 4);
}

TEST(FontRaster, ArialResolvesToAMetricCompatibleFontAndScalesByCellAndWidth) {
  const std::string file = font_raster::ResolveFontFile("Arial");
  ASSERT_FALSE(file.empty());
  EXPECT_NE(file.find("LiberationSans"), std::string::npos) << file;

  TFont font;
  font.Height = 16;
  font.Width = 8;
  const int w8 = font_raster::TextWidth(font, "Dec.13");
  font.Width = 16;
  const int w16 = font_raster::TextWidth(font, "Dec.13");
  EXPECT_GT(w8, 30);  // six characters of about 8 pixels
  EXPECT_LT(w8, 60);
  EXPECT_NEAR(w16, 2 * w8, 3);
  font.Height = 0;
  EXPECT_EQ(font_raster::TextWidth(font, "Dec.13"), 0);
}

TEST(FontRaster, TextIsOneColourAndFollowsItsSlant) {
  TBitmap b(120, 120);
  TCanvas canvas(b);
  canvas.Font.Height = 16;
  canvas.Font.Width = 8;
  canvas.Font.Color = kColorBlue;
  canvas.TextOut(10, 10, "2027");
  EXPECT_EQ(test::ColoursOf(b), (std::set<TColor>{kColorWhite, kColorBlue}));  // no anti-aliasing
  // Horizontal text stays within its cell (y 10..25) and starts at x = 10.
  int min_x = 999, min_y = 999, max_y = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x)
      if (b.Pixel(x, y) == kColorBlue) {
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
  EXPECT_GE(min_x, 10);
  EXPECT_LE(min_x, 12);
  EXPECT_GE(min_y, 10);
  EXPECT_LE(max_y, 25);

  // Slanted 54°: the text rises to the right; its far end lies about width·(cos, −sin) away.
  TBitmap s(120, 120);
  TCanvas cs(s);
  cs.Font = canvas.Font;
  cs.Font.Escapement = 540;
  const int w = cs.TextWidth("2027");
  cs.TextOut(20, 90, "2027");
  int top_y = 999, top_x = 0;
  for (int y = 0; y < 120 && top_y == 999; ++y)
    for (int x = 0; x < 120; ++x)
      if (s.Pixel(x, y) == kColorBlue) {
        top_y = y;
        top_x = x;
        break;
      }
  const double a = 54 * M_PI / 180;
  EXPECT_NEAR(top_y, 90 - w * std::sin(a), 4);
  EXPECT_NEAR(top_x, 20 + w * std::cos(a), 6);
}

TEST(EncodeGif, RoundTripsEveryPixelWithAPaletteOfTheUsedColours) {
  TBitmap b(31, 17);
  b.SetPixel(0, 0, kColorRed);
  b.SetPixel(30, 16, kColorGreen);
  b.SetPixel(5, 5, kColorYellow);
  b.SetPixel(6, 5, 0x123456);
  const auto bytes = EncodeGif(b);
  ASSERT_TRUE(bytes);
  const auto decoded = test::DecodeGif(*bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->bitmap.Width(), 31);
  EXPECT_EQ(decoded->bitmap.Height(), 17);
  EXPECT_EQ(decoded->bitmap.Pixels(), b.Pixels());
  // Five colours in an eight-entry table (the format needs a power of two).
  ASSERT_EQ(decoded->palette.size(), 8u);
  const std::set<TColor> used(decoded->palette.begin(), decoded->palette.begin() + 5);
  EXPECT_EQ(used, (std::set<TColor>{kColorWhite, kColorRed, kColorGreen, kColorYellow, 0x123456}));

  EXPECT_FALSE(EncodeGif(TBitmap()));
}

TEST(TBitmap, AFullColourTableDrawsNewColoursAsTheNearestListedOne) {
  TBitmap b(16, 17);
  for (int k = 0; k < 255; ++k) b.SetPixel(k % 16, k / 16, static_cast<TColor>(k) << 8);  // greens
  ASSERT_EQ(b.Palette().size(), TBitmap::kMaxColours);  // white and 255 shades
  b.SetPixel(0, 16, 0x0000F0);                          // red-ish: nearest is black (0x000000), not white
  EXPECT_EQ(b.Pixel(0, 16), kColorBlack);
  b.SetPixel(1, 16, 0x107F10);
  EXPECT_EQ(b.Pixel(1, 16), 0x007F00);
  EXPECT_EQ(b.Palette().size(), TBitmap::kMaxColours);
}

TEST(EncodeGif, ListsOnlyColoursStillShownAfterOverpainting) {
  TBitmap b(8, 8);
  TCanvas canvas(b);
  b.SetPixel(3, 3, kColorRed);
  b.SetPixel(4, 4, kColorGreen);
  canvas.Brush.Color = kColorBlue;
  canvas.FillRect(TRect{0, 0, 8, 4});  // covers the red pixel
  const auto decoded = test::DecodeGif(*EncodeGif(b));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->bitmap.Pixels(), b.Pixels());
  ASSERT_EQ(decoded->palette.size(), 4u);  // white, green, blue and one padding entry
  const std::set<TColor> listed(decoded->palette.begin(), decoded->palette.begin() + 3);
  EXPECT_EQ(listed, (std::set<TColor>{kColorWhite, kColorGreen, kColorBlue}));
}

}  // namespace
}  // namespace zora

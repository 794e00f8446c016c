#include "plot/raster.h"

#include <algorithm>
#include <cstdlib>

#include "plot/font_raster.h"

namespace zora {

TBitmap::TBitmap(int width, int height, TColor fill)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      palette_{fill & 0xFFFFFF},
      indices_(static_cast<std::size_t>(width_) * height_, 0) {}

std::uint8_t TBitmap::IndexOf(TColor c) {
  c &= 0xFFFFFF;
  for (std::size_t k = 0; k < palette_.size(); ++k)
    if (palette_[k] == c) return static_cast<std::uint8_t>(k);
  if (palette_.size() < kMaxColours) {
    palette_.push_back(c);
    return static_cast<std::uint8_t>(palette_.size() - 1);
  }
  auto distance = [c](TColor p) {
    long d = 0;
    for (int shift : {0, 8, 16}) {
      const long a = (c >> shift) & 0xFF, b = (p >> shift) & 0xFF;
      d += (a - b) * (a - b);
    }
    return d;
  };
  std::size_t best = 0;
  for (std::size_t k = 1; k < palette_.size(); ++k)
    if (distance(palette_[k]) < distance(palette_[best])) best = k;
  return static_cast<std::uint8_t>(best);
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kColorWhite;
  return palette_[indices_[static_cast<std::size_t>(y) * width_ + x]];
}

void TBitmap::SetPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  indices_[static_cast<std::size_t>(y) * width_ + x] = IndexOf(c);
}

void TBitmap::FillRow(int y, int x0, int x1, TColor c) {
  x0 = std::max(0, x0);
  x1 = std::min(width_, x1);
  if (y < 0 || y >= height_ || x0 >= x1) return;
  const auto row = indices_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
  std::fill(row + x0, row + x1, IndexOf(c));
}

std::vector<TColor> TBitmap::Pixels() const {
  std::vector<TColor> out(indices_.size());
  for (std::size_t i = 0; i < indices_.size(); ++i) out[i] = palette_[indices_[i]];
  return out;
}

void TCanvas::FillRect(const TRect& r) {
  const int x0 = std::min(r.Left, r.Right), x1 = std::max(r.Left, r.Right);
  const int y0 = std::max(0, std::min(r.Top, r.Bottom));
  const int y1 = std::min(bitmap_->Height(), std::max(r.Top, r.Bottom));
  for (int y = y0; y < y1; ++y) bitmap_->FillRow(y, x0, x1, Brush.Color);
}

void TCanvas::MoveTo(int x, int y) {
  pen_x_ = x;
  pen_y_ = y;
}

void TCanvas::Plot(int x, int y) {
  const int w = std::max(1, Pen.Width);
  const int first = -(w / 2);
  for (int dy = first; dy < first + w; ++dy) {
    for (int dx = first; dx < first + w; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= bitmap_->Width() || py >= bitmap_->Height()) continue;
      if (Pen.Mode == TPenMode::Mask) bitmap_->SetPixel(px, py, bitmap_->Pixel(px, py) & Pen.Color);
      else bitmap_->SetPixel(px, py, Pen.Color);
    }
  }
}

void TCanvas::LineTo(int x, int y) {
  // Bresenham from the pen position; the loop stops before the end point.
  long x0 = pen_x_, y0 = pen_y_;
  const long dx = std::labs(x - x0), dy = -std::labs(y - y0);
  const long sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  long err = dx + dy;
  // A line wholly beside the picture draws nothing; skip walking it.
  const long margin = std::max(1, Pen.Width);
  const bool beside = (x0 < -margin && x < -margin) || (y0 < -margin && y < -margin) ||
                      (x0 >= bitmap_->Width() + margin && x >= bitmap_->Width() + margin) ||
                      (y0 >= bitmap_->Height() + margin && y >= bitmap_->Height() + margin);
  while (!beside && (x0 != x || y0 != y)) {
    Plot(static_cast<int>(x0), static_cast<int>(y0));
    const long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  pen_x_ = x;
  pen_y_ = y;
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  font_raster::DrawText(*bitmap_, Font, x, y, text);
}

int TCanvas::TextWidth(std::string_view text) { return font_raster::TextWidth(Font, text); }

int TCanvas::TextHeight(std::string_view) { return std::max(0, Font.Height); }

}  // namespace zora

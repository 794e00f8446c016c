#include "plot/backtest_picture.h"

#include <algorithm>
#include <cmath>

#include "base/no_value.h"
#include "plot/number_lists.h"
#include "plot/time_axis.h"

namespace zora {
namespace {

constexpr TColor kPriceColour = kColorBlack;
constexpr TColor kForecastColour = kColorBlue;
constexpr TColor kZeroLineColour = 0xC0C0C0;
constexpr TColor kSplitColour = kColorRed;

// A curve placed by time across rect, scaled so that its range fills the rect's height.
void DrawCurve(TCanvas& canvas, const TRect& rect, const std::vector<double>& times,
               const std::vector<double>& values, double start, double end, TColor colour, bool zero_line) {
  if (values.empty()) return;
  const auto [lo_it, hi_it] = std::minmax_element(values.begin(), values.end());
  double lo = *lo_it, hi = *hi_it;
  if (hi == lo) lo -= 1, hi += 1;  // a flat curve along the middle
  if (zero_line && lo < 0 && hi > 0) {
    canvas.Pen = TPen{kZeroLineColour, 1};
    const int y = ScaleToPixel(rect.Bottom, rect.Top, 0.0, lo, hi);
    canvas.MoveTo(rect.Left, y);
    canvas.LineTo(rect.Right, y);
  }
  canvas.Pen = TPen{colour, 1};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int x = ScaleToPixel(rect.Left, rect.Right, times[i], start, end);
    const int y = ScaleToPixel(rect.Bottom, rect.Top, values[i], lo, hi);
    if (i == 0) {
      canvas.MoveTo(x, y);
      canvas.LineTo(x, y + 1);  // a single point still shows
      canvas.MoveTo(x, y);
    } else {
      canvas.LineTo(x, y);
    }
  }
}

void Caption(TCanvas& canvas, int x, int y, std::string_view text) {
  canvas.Font = TFont{};
  canvas.Font.Height = 13;
  canvas.TextOut(x, y, text);
}

}  // namespace

TBitmap DrawBacktestPicture(const std::vector<double>& times, const std::vector<double>& prices,
                            const std::vector<double>& forecast, double split_time, std::string_view note,
                            int width, int height) {
  TBitmap bitmap(width, height);
  TCanvas canvas(bitmap);
  canvas.Brush.Color = kColorWhite;
  canvas.FillRect(TRect{0, 0, width, height});
  const TRect price_rect{0, 16, width - 1, height * 50 / 100};  // the axis's columns
  const TRect forecast_rect{0, height * 50 / 100 + 20, width - 1, height * 79 / 100};
  const TRect axis_rect{0, height * 79 / 100 + 4, width - 1, height - 1};
  if (times.empty()) return bitmap;
  const double start = times.front();
  const double end = times.size() > 1 ? times.back() : start + 1e-5;

  DrawTimeAxis(canvas, axis_rect, start, end, 0, "Arial", true);
  DrawCurve(canvas, price_rect, times, prices, start, end, kPriceColour, false);
  DrawCurve(canvas, forecast_rect, times, forecast, start, end, kForecastColour, true);
  if (!IsMissing(split_time) && split_time >= start && split_time <= end) {
    const int x = ScaleToPixel(axis_rect.Left, axis_rect.Right, split_time, start, end);
    canvas.Pen = TPen{kSplitColour, 1};
    for (int y = price_rect.Top - 4; y < axis_rect.Top; y += 6) {  // dashed
      canvas.MoveTo(x, y);
      canvas.LineTo(x, std::min(y + 3, axis_rect.Top));
    }
    canvas.Font = TFont{};
    canvas.Font.Color = kSplitColour;
    canvas.TextOut(x + 3, 1, "split");
  }
  Caption(canvas, 4, 1, "price");
  Caption(canvas, 4, forecast_rect.Top - 16, "forecast");
  if (!note.empty()) {
    canvas.Font = TFont{};
    canvas.TextOut(4, height - 15, note);
  }
  return bitmap;
}

}  // namespace zora

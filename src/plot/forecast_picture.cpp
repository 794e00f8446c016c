#include "plot/forecast_picture.h"

namespace zora {
namespace {

constexpr TRect kScale{1, 1, 100, 100};

TRect PixelRect(int width, int height) { return TRect{0, 0, width - 1, height - 1}; }

}  // namespace

TRect CurveRect(int width, int height) {
  return MapRect(kScale, TRect{1, 1, 100, 70}, PixelRect(width, height));
}

TRect AxisRect(int width, int height) {
  return MapRect(kScale, TRect{1, 70, 100, 100}, PixelRect(width, height));
}

TBitmap DrawForecastPicture(const TZoraDoubleList& values, double start, double end, int width, int height,
                            const TTimeAxisSettings& settings) {
  TBitmap bitmap(width, height);
  TCanvas canvas(bitmap);
  canvas.Brush.Color = kColorWhite;
  canvas.FillRect(PixelRect(width, height));
  DrawTimeAxis(canvas, AxisRect(width, height), start, end, 0, "Arial", true, settings);
  canvas.Pen.Width = kCurvePenWidth;
  values.Draw(canvas, CurveRect(width, height), kPositiveCurveColour, kNegativeCurveColour);
  return bitmap;
}

}  // namespace zora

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

TForecastBackground DrawForecastBackground(double start, double end, int width, int height,
                                           const TTimeAxisSettings& settings) {
  TForecastBackground b;
  b.Bitmap = TBitmap(width, height);
  TCanvas canvas(b.Bitmap);
  canvas.Brush.Color = kColorWhite;
  canvas.FillRect(PixelRect(width, height));
  DrawTimeAxis(canvas, AxisRect(width, height), start, end, 0, "Arial", true, settings);
  b.Pen = canvas.Pen;
  b.Brush = canvas.Brush;
  b.Font = canvas.Font;
  b.PixelsPerInch = canvas.PixelsPerInch;
  b.PenX = canvas.PenX();
  b.PenY = canvas.PenY();
  return b;
}

TBitmap DrawForecastPicture(const TZoraDoubleList& values, const TForecastBackground& background) {
  TBitmap bitmap = background.Bitmap;
  TCanvas canvas(bitmap);
  canvas.Pen = background.Pen;
  canvas.Brush = background.Brush;
  canvas.Font = background.Font;
  canvas.PixelsPerInch = background.PixelsPerInch;
  canvas.MoveTo(background.PenX, background.PenY);
  canvas.Pen.Width = kCurvePenWidth;
  values.Draw(canvas, CurveRect(bitmap.Width(), bitmap.Height()), kPositiveCurveColour, kNegativeCurveColour);
  return bitmap;
}

TBitmap DrawForecastPicture(const TZoraDoubleList& values, double start, double end, int width, int height,
                            const TTimeAxisSettings& settings) {
  return DrawForecastPicture(values, DrawForecastBackground(start, end, width, height, settings));
}

}  // namespace zora

// The forecast picture: a white bitmap, the dated time axis along the lower 30 per cent and the
// curve of the values above it, green where positive and red where negative.
#pragma once

#include "plot/number_lists.h"
#include "plot/raster.h"
#include "plot/time_axis.h"

namespace zora {

inline constexpr int kForecastPictureWidth = 600;
inline constexpr int kForecastPictureHeight = 300;
inline constexpr TColor kPositiveCurveColour = kColorGreen;
inline constexpr TColor kNegativeCurveColour = kColorRed;
inline constexpr int kCurvePenWidth = 2;

// Curve and axis rectangles of a width × height picture: the percentage rectangles
// (1, 1, 100, 70) and (1, 70, 100, 100) of (1, 1, 100, 100) placed into (0, 0, w − 1, h − 1);
// for 600 × 300 they are (0, 0, 599, 208) and (0, 208, 599, 299).
TRect CurveRect(int width, int height);
TRect AxisRect(int width, int height);

// Draws the picture for values sampled evenly over [start, end] (century time): white
// background, the axis (font "Arial", title shown), then the curve with a pen 2 pixels wide.
TBitmap DrawForecastPicture(const TZoraDoubleList& values, double start, double end,
                            int width = kForecastPictureWidth, int height = kForecastPictureHeight,
                            const TTimeAxisSettings& settings = kTimeAxisSettings);

// What every picture of one horizon shares: the white bitmap with the dated axis, and the
// canvas's state once the axis is drawn. Drawn once, it serves each picture of the horizon, which
// then draws its curve alone (the axis's labels and its time conversions are not made again).
struct TForecastBackground {
  TBitmap Bitmap;
  TPen Pen;
  TBrush Brush;
  TFont Font;
  int PixelsPerInch = 96;
  int PenX = 0, PenY = 0;
};
TForecastBackground DrawForecastBackground(double start, double end, int width = kForecastPictureWidth,
                                           int height = kForecastPictureHeight,
                                           const TTimeAxisSettings& settings = kTimeAxisSettings);
// The picture of the values on a copy of the background: the same bitmap as DrawForecastPicture
// with the background's horizon, size and settings.
TBitmap DrawForecastPicture(const TZoraDoubleList& values, const TForecastBackground& background);

}  // namespace zora

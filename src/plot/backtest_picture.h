// The backtest picture: the price curve with the forecast curve under it, one dated time axis
// for both along the bottom, and the split date (when given) marked across both curves.
#pragma once

#include <string_view>
#include <vector>

#include "plot/raster.h"

namespace zora {

inline constexpr int kBacktestPictureWidth = 900;
inline constexpr int kBacktestPictureHeight = 450;

// times: century time of each point (ascending), prices and forecast one value each; each curve
// is scaled to its own range and placed by its time on the axis from the first to the last time.
// split_time: the no-value sentinel 1e10 for no split mark. note: a line written at the bottom
// left (such as a caveat about the dates), none when empty.
TBitmap DrawBacktestPicture(const std::vector<double>& times, const std::vector<double>& prices,
                            const std::vector<double>& forecast, double split_time,
                            std::string_view note = {}, int width = kBacktestPictureWidth,
                            int height = kBacktestPictureHeight);

}  // namespace zora

// GIF encoding of a bitmap: a GIF87a file with one LZW-compressed image, byte for byte what
// giflib writes for it. The palette holds exactly the colours the picture's pixels use (padded to
// the power of two the format needs), in the bitmap's table order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "plot/raster.h"

namespace zora {

// The GIF file's bytes; nullopt when the bitmap is empty or the encoder fails.
std::optional<std::vector<std::uint8_t>> EncodeGif(const TBitmap& bitmap);

}  // namespace zora

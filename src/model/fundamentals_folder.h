// Loading the fundamentals series of a folder.
#pragma once

#include <memory>
#include <string>

#include "model/fundamental_series.h"

namespace zora {

// The folder of the start folder that holds the series files.
inline constexpr const char* kFundamentalsFolder = "Fundamentals";

// Builds a list from a folder: every "*.fnd" file (in name order), then every "*.fnd_d" file,
// opened by full path. A missing folder gives an empty list; a file that cannot be read ends
// that file kind's part of the load, and the series read before it stay.
std::unique_ptr<TFundamentalsList> LoadFundamentalsFolder(const std::string& folder);

}  // namespace zora

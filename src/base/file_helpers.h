// File helpers.
#pragma once

#include <string>

namespace zora {

// Deletes the file. False when it does not exist (or is not a regular file) or cannot be
// opened or deleted.
bool EraseFile(const std::string& file_name);

}  // namespace zora

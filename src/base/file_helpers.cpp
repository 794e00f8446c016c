#include "base/file_helpers.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zora {

bool EraseFile(const std::string& file_name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_name, ec)) return false;
  // Opening first tells a file we may not touch from one that is merely present.
  std::FILE* f = std::fopen(file_name.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return std::filesystem::remove(file_name, ec) && !ec;
}

}  // namespace zora

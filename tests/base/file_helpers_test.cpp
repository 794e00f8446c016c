// Deleting a file: an existing file only, never a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "base/file_helpers.h"

namespace zora {
namespace {

TEST(EraseFile, DeletesAnExistingFileOnly) {
  const auto dir = std::filesystem::temp_directory_path() / ("zora_erase_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "x.tmp").string();
  std::ofstream(file) << "x";
  EXPECT_TRUE(EraseFile(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(EraseFile(file));
  EXPECT_FALSE(EraseFile(dir.string()));  // a folder is not a file
  EXPECT_TRUE(std::filesystem::exists(dir));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zora

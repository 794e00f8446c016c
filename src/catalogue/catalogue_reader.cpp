#include "catalogue/catalogue_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace zora {

bool TBDFileLoader::Open(const std::string& file_name, std::uint8_t layout) {
  Close();
  layout_ = layout;
  file_name_ = file_name;
  if (layout != kLayout369) return false;
  // Opened without waiting, so that a named pipe or device under the name cannot hold the caller
  // up; only a regular file is kept, and it is then read normally.
  const int fd = ::open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return false;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    return false;
  }
  file_ = f;
  return true;
}

int TBDFileLoader::Count() {
  // The message names the file without its folder: it may reach a visitor's screen.
  const std::string shown = std::filesystem::path(file_name_).filename().string();
  if (!file_) throw CatalogueIoError("cannot read the catalogue \"" + shown + "\": file not open");
  struct stat st;
  if (::fstat(::fileno(file_), &st) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
    throw CatalogueIoError("cannot read the catalogue \"" + shown + "\": input/output error");
  const auto records = static_cast<std::uint64_t>(st.st_size) / kCatalogueRecordSize;
  return records > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(records);
}

int TBDFileLoader::Read(CatalogueBuffer& destination) {
  if (!file_) return 1;
  const std::size_t got = std::fread(destination.data(), 1, destination.size(), file_);
  if (got != destination.size()) return 1;
  last_scrambled_ = IsScrambled(destination);
  UnscrambleRecord(destination);
  return 0;
}

void TBDFileLoader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace zora

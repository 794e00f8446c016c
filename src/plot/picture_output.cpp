#include "plot/picture_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "base/number_helpers.h"
#include "plot/gif_writer.h"

namespace zora {
namespace {

// --- module-wide stores, each behind its own lock ---

struct RandomSource {
  std::mutex lock;
  std::mt19937 engine{static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count())};
};
RandomSource& Random() {
  static RandomSource source;
  return source;
}

struct PictureNameStore {
  std::mutex lock;
  std::string name = kDefaultPictureName;
};
PictureNameStore& NameStore() {
  static PictureNameStore store;
  return store;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The folder part of a path, with its trailing "/", or "" for the working folder.
std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Writes the bytes to a fresh hidden file in `folder` and returns its path; nullopt (and no
// file) on failure.
std::optional<std::string> WriteTemporary(const std::string& folder, const std::vector<std::uint8_t>& bytes) {
  std::string temp = folder + ".picture-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::nullopt;
  ::fchmod(fd, 0644);
  const bool ok = WriteAll(fd, bytes);
  if (::close(fd) != 0 || !ok) {
    ::unlink(temp.c_str());
    return std::nullopt;
  }
  return temp;
}

// Today's month and day in the server's local calendar.
std::pair<int, int> LocalMonthDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_mon + 1, local.tm_mday};
}

}  // namespace

void ReseedPictureRandom() {
  RandomSource& r = Random();
  std::lock_guard<std::mutex> guard(r.lock);
  r.engine.seed(static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count()));
}

int PictureRandom(int range) {
  if (range < 1) return 0;
  RandomSource& r = Random();
  std::lock_guard<std::mutex> guard(r.lock);
  return std::uniform_int_distribution<int>(0, range - 1)(r.engine);
}

std::string PictureFileName(int month, int day, std::string_view prefix, int number,
                            std::string_view extension) {
  std::string name = IntToText(month) + "_" + IntToText(day) + "_";
  name += prefix;
  name += IntToText(number);
  name += extension;
  return name;
}

std::string NewPictureName(std::string_view start_folder, std::string_view prefix,
                           std::string_view extension) {
  const auto [month, day] = LocalMonthDay();
  std::string path(start_folder);
  path += "Temp/";
  path += PictureFileName(month, day, prefix, PictureRandom(kPictureNumbers), extension);
  return path;
}

std::string GifPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  std::string out(path);
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
    out.resize(dot);
  out += ".gif";
  return out;
}

bool SaveAsGif(const TBitmap& bitmap, std::string_view path) {
  const std::optional<std::vector<std::uint8_t>> bytes = EncodeGif(bitmap);
  if (!bytes) return false;
  const std::string target = GifPath(path);
  const std::optional<std::string> temp = WriteTemporary(FolderOf(target), *bytes);
  if (!temp) return false;
  if (::rename(temp->c_str(), target.c_str()) != 0) {
    ::unlink(temp->c_str());
    return false;
  }
  return true;
}

TSavedPicture SaveNewPicture(const TBitmap& bitmap, std::string_view folder, std::string_view prefix,
                             std::string_view extension) {
  const auto [month, day] = LocalMonthDay();
  std::string dir(folder);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  TSavedPicture result;
  const int first = PictureRandom(kPictureNumbers);
  result.Name = PictureFileName(month, day, prefix, first, extension);

  const std::optional<std::vector<std::uint8_t>> bytes = EncodeGif(bitmap);
  if (!bytes) return result;

  // Reserve a name nobody holds: a few fresh draws, then every number of the day in turn from
  // the last draw, so that a full day is recognised rather than guessed at.
  constexpr int kDraws = 16;
  int number = first;
  std::string path;
  bool reserved = false;
  for (int attempt = 0; attempt < kDraws + kPictureNumbers && !reserved; ++attempt) {
    if (attempt > 0)
      number = attempt < kDraws ? PictureRandom(kPictureNumbers) : (number + 1) % kPictureNumbers;
    const std::string name = PictureFileName(month, day, prefix, number, extension);
    path = dir + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      result.Name = name;
      reserved = true;
    } else if (errno != EEXIST) {
      return result;  // folder missing, no access: nothing written
    }
  }
  if (!reserved) return result;

  // The reserved (empty) file is replaced in one step by the finished picture.
  const std::optional<std::string> temp = WriteTemporary(dir, *bytes);
  if (!temp || ::rename(temp->c_str(), path.c_str()) != 0) {
    if (temp) ::unlink(temp->c_str());
    ::unlink(path.c_str());
    return result;
  }
  result.Written = true;
  return result;
}

void LoadPictureName(std::string_view start_folder) {
  PictureNameStore& s = NameStore();
  std::string name = kDefaultPictureName;
  std::ifstream in(std::string(start_folder) + kPictureNameFile, std::ios::binary);
  std::string line;
  if (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    name = line;
  }
  std::lock_guard<std::mutex> guard(s.lock);
  s.name = name;
}

void SavePictureName(std::string_view start_folder) {
  PictureNameStore& s = NameStore();
  std::string name;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    name = s.name;
  }
  std::ofstream out(std::string(start_folder) + kPictureNameFile, std::ios::binary | std::ios::trunc);
  if (out) out << name << "\n";
}

std::string PictureName() {
  PictureNameStore& s = NameStore();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.name;
}

}  // namespace zora

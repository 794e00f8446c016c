#include "plot/picture_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "base/number_helpers.h"
#include "plot/gif_writer.h"

namespace zora {
namespace {

// --- module-wide stores, each behind its own lock ---

struct RandomSource {
  std::mutex lock;
  std::mt19937 engine{
      static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count())};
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

// Fills `bytes` from the kernel's cryptographic random source; false when it cannot.
bool SecretRandom(unsigned char* bytes, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::getrandom(bytes + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

bool IsLowerHex(std::string_view s) {
  return s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

}  // namespace

void ReseedPictureRandom() {
  RandomSource& r = Random();
  std::lock_guard<std::mutex> guard(r.lock);
  r.engine.seed(
      static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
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
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) out.resize(dot);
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

TPictureNumberRange PictureNumbers(int width) {
  if (width <= 4) return {0, kPictureNumbers - 1};
  long long first = 1;
  for (int i = 1; i < width; ++i) first *= 10;
  return {static_cast<int>(first), static_cast<int>(first * 10 - 1)};
}

std::string NamedPictureFileName(std::string_view plain, std::string_view extension,
                                 const TPictureNaming& naming, std::string_view secret_hex) {
  std::string name;
  if (!naming.Instance.empty()) name += naming.Instance + "-";
  std::string_view stem = plain;
  if (stem.size() >= extension.size() && stem.substr(stem.size() - extension.size()) == extension)
    stem.remove_suffix(extension.size());
  name += stem;
  if (!secret_hex.empty()) {
    name += '-';
    name += secret_hex;
  }
  name += extension;
  return name;
}

TSavedPicture SaveNewPicture(const TBitmap& bitmap, std::string_view folder, std::string_view prefix,
                             std::string_view extension, const TPictureNaming& naming) {
  TSavedPicture result;
  const std::optional<std::vector<std::uint8_t>> bytes = EncodeGif(bitmap);
  if (!bytes) {
    result.Error = "the picture could not be encoded";
    return result;
  }
  const auto [month, day] = LocalMonthDay();
  std::string dir(folder);
  if (!dir.empty() && dir.back() != '/') dir += '/';

  // A few draws among the numbers of one width; when every draw meets a taken name, the names of
  // that width are as good as used up and the next width is tried. Only a clash moves on: any
  // other failure to create means nothing can be written at all.
  constexpr int kDraws = 16;
  for (int width = 4; width < 4 + kPictureNumberWidths; ++width) {
    const TPictureNumberRange range = PictureNumbers(width);
    for (int draw = 0; draw < kDraws; ++draw) {
      const int number = range.First + PictureRandom(range.Last - range.First + 1);
      std::string name = PictureFileName(month, day, prefix, number, extension);
      if (!naming.Instance.empty() || naming.SecretBytes > 0) {
        unsigned char secret[32];
        const std::size_t n = naming.SecretBytes > 0
                                  ? static_cast<std::size_t>(std::clamp(naming.SecretBytes, 8, 32))
                                  : 0;
        if (n > 0 && !SecretRandom(secret, n)) {
          result.Error = "no random source: " + ErrorText(errno);
          result.Attempted = NamedPictureFileName(name, extension, naming, "");
          return result;
        }
        name = NamedPictureFileName(name, extension, naming, Hex(secret, n));
      }
      const std::string path = dir + name;
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            0644);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        result.Error = ErrorText(errno);  // folder missing, no access, no space: nothing written
        result.Attempted = name;
        return result;
      }
      const bool ok = WriteAll(fd, *bytes);
      const int write_error = errno;
      if (::close(fd) != 0 || !ok) {
        result.Error = ErrorText(ok ? errno : write_error);
        result.Attempted = name;
        ::unlink(path.c_str());  // the file is ours: nobody else may see it half written
        return result;
      }
      result.Name = name;
      result.Written = true;
      result.Bytes = bytes->size();
      return result;
    }
  }
  result.Error = "every name drawn was taken";
  return result;
}

bool IsPictureFileName(std::string_view name, std::string_view prefix, std::string_view extension) {
  // [instance "-"] month "_" day "_" prefix digits ["-" secret] extension, numbers without
  // leading zeros
  if (const std::size_t dash = name.find('-'); dash != std::string_view::npos && dash >= 1 && dash <= 8 &&
                                               IsLowerHex(name.substr(0, dash)) && name.find('_') > dash)
    name.remove_prefix(dash + 1);
  auto number = [&](std::size_t& at, std::size_t max_digits) {
    const std::size_t from = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    const std::size_t n = at - from;
    return n >= 1 && n <= max_digits && (n == 1 || name[from] != '0');
  };
  std::size_t at = 0;
  if (!number(at, 2) || at >= name.size() || name[at++] != '_') return false;
  if (!number(at, 2) || at >= name.size() || name[at++] != '_') return false;
  if (name.substr(at, prefix.size()) != prefix) return false;
  at += prefix.size();
  if (!number(at, 3 + kPictureNumberWidths)) return false;
  if (at < name.size() && name[at] == '-') {
    const std::size_t from = ++at;
    while (at < name.size() && IsLowerHex(name.substr(at, 1))) ++at;
    if (at - from < 16 || at - from > 64) return false;
  }
  return name.substr(at) == extension;
}

std::string PictureInstance(std::string_view name) {
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || name.find('_') < dash) return {};
  return std::string(name.substr(0, dash));
}

void RemovePicture(std::string_view folder, std::string_view name, std::string_view prefix,
                   std::string_view extension) {
  if (!IsPictureFileName(name, prefix, extension)) return;
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

int RemovePicturesOlderThan(std::string_view folder, std::string_view prefix, std::string_view extension,
                            long long before) {
  std::string dir(folder);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (!IsPictureFileName(name, prefix, extension)) continue;
    const std::string path = dir + std::string(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime >= before) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

std::vector<TPictureFile> ListPictures(std::string_view folder, std::string_view prefix,
                                       std::string_view extension) {
  std::string dir(folder);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::vector<TPictureFile> files;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return files;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (!IsPictureFileName(name, prefix, extension)) continue;
    struct stat st {};
    if (::lstat((dir + std::string(name)).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back(
        {std::string(name), static_cast<long long>(st.st_mtime), static_cast<std::uint64_t>(st.st_size)});
  }
  ::closedir(d);
  return files;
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

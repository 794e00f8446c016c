#include "web/email_list.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/utf8_text.h"

namespace zora {
namespace {

[[noreturn]] void IoError(const std::string& what, const std::string& file, int err) {
  throw std::runtime_error("I/O error: cannot " + what + " the e-mail list file " + file + ": " +
                           std::strerror(err));
}

// An open descriptor that holds the file's exclusive lock until it is closed.
class TLockedFile {
 public:
  explicit TLockedFile(const std::string& file) : file_(file) {
    fd_ = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      // A list that may only be read still answers for the addresses it holds.
      write_error_ = errno;
      fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ < 0 && errno == ENOENT) IoError("write", file, write_error_);
    }
    if (fd_ < 0) IoError(write_error_ ? "read" : "write", file, errno);
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd_);
      IoError("lock", file, err);
    }
  }
  ~TLockedFile() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  TLockedFile(const TLockedFile&) = delete;
  TLockedFile& operator=(const TLockedFile&) = delete;

  int Fd() const { return fd_; }
  // Why the file could not be opened for writing (0: it could).
  int WriteError() const { return write_error_; }
  // Closes, reporting a failure of the close (a write that did not reach the file).
  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) IoError("write", file_, errno);
  }

 private:
  const std::string& file_;
  int fd_ = -1;
  int write_error_ = 0;
};

// The first bytes of the file kept to tell it from a file put in its place.
constexpr std::uint64_t kHeadBytes = 256;

std::string WithoutCr(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

bool HasControlCharacters(const std::string& address) { return HasControlCharacter(address); }

void TEmailList::CatchUp(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) IoError("read", file_, errno);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // The first bytes as they stand now (a file removed and made again may get the same inode).
  std::string head(std::min<std::uint64_t>(size, kHeadBytes), '\0');
  for (std::size_t got = 0; got < head.size();) {
    const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) IoError("read", file_, errno);
    if (n == 0) {
      head.resize(got);
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  if (st.st_dev != device_ || st.st_ino != inode_ || size < read_up_to_ + tail_.size() ||
      head.compare(0, head_.size(), head_) != 0) {
    // Another file, or this one cut short: read from its start.
    known_.clear();
    tail_.clear();
    read_up_to_ = 0;
    device_ = st.st_dev;
    inode_ = st.st_ino;
  }
  std::string fresh = tail_;
  std::uint64_t at = read_up_to_ + tail_.size();
  char buf[65536];
  while (at < size) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) IoError("read", file_, errno);
    if (n == 0) break;
    fresh.append(buf, static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
  std::size_t pos = 0;
  for (std::size_t end; (end = fresh.find('\n', pos)) != std::string::npos; pos = end + 1) {
    const std::string line = WithoutCr(fresh.substr(pos, end - pos));
    if (!line.empty()) known_.insert(CaseFoldUtf8(line));
  }
  read_up_to_ += pos;
  tail_ = fresh.substr(pos);
  head_ = head;
}

void TEmailList::Record(const std::string& address) {
  std::lock_guard<std::mutex> guard(lock_);
  TLockedFile file(file_);
  CatchUp(file.Fd());

  const std::string wanted = CaseFoldUtf8(address);
  if (known_.count(wanted) || (!tail_.empty() && CaseFoldUtf8(WithoutCr(tail_)) == wanted)) return;

  // One write of one whole line; a last line without its end gets one first.
  if (file.WriteError()) IoError("write", file_, file.WriteError());
  std::string record = tail_.empty() ? std::string() : "\r\n";
  record += address + "\r\n";
  const ssize_t written = ::write(file.Fd(), record.data(), record.size());
  const int err = errno;
  if (written != static_cast<ssize_t>(record.size())) {
    // What part of it reached the file is read back like any other line.
    IoError("write", file_, written < 0 ? err : ENOSPC);
  }
  file.Close();
  if (!tail_.empty()) known_.insert(CaseFoldUtf8(WithoutCr(tail_)));
  known_.insert(wanted);
  read_up_to_ += tail_.size() + record.size();
  tail_.clear();
}

void RecordEmailAddress(const std::string& list_file, const std::string& address) {
  TEmailList(list_file).Record(address);
}

}  // namespace zora

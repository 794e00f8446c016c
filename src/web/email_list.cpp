#include "web/email_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "base/utf8_text.h"

namespace zora {
namespace {

std::mutex& ListLock() {
  static std::mutex lock;
  return lock;
}

[[noreturn]] void IoError(const std::string& what, const std::string& file, int err) {
  throw std::runtime_error("I/O error: cannot " + what + " the e-mail list file " + file + ": " +
                           std::strerror(err));
}

}  // namespace

bool HasControlCharacters(const std::string& address) { return HasControlCharacter(address); }

void RecordEmailAddress(const std::string& list_file, const std::string& address) {
  std::lock_guard<std::mutex> guard(ListLock());

  std::string content;
  {
    std::ifstream in(list_file, std::ios::binary);
    if (in) {
      std::ostringstream buf;
      buf << in.rdbuf();
      if (in.bad()) IoError("read", list_file, errno);
      content = buf.str();
    } else if (errno != ENOENT) {
      IoError("read", list_file, errno);
    }
  }

  const std::string wanted = CaseFoldUtf8(address);
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (CaseFoldUtf8(line) == wanted) return;
    pos = end + 1;
  }

  // One write of one whole line; a last line without its end gets one first.
  std::string record;
  if (!content.empty() && content.back() != '\n') record += "\r\n";
  record += address + "\r\n";
  int fd = ::open(list_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) IoError("write", list_file, errno);
  ssize_t written = ::write(fd, record.data(), record.size());
  int err = errno;
  if (::close(fd) != 0 && written >= 0) err = errno, written = -1;
  if (written != static_cast<ssize_t>(record.size())) IoError("write", list_file, written < 0 ? err : ENOSPC);
}

}  // namespace zora

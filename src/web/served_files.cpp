/*
 * Answers requests for single files: pictures of a temporary folder and the help document.
 * TempFileResponse checks the name before it builds a path from it, HelpDocumentResponse takes the
 * path as configured, and both read through ReadRegularFile, whose failure becomes a 404. HTML
 * help text passes through WithSessionLength before it is sent.
 */
#include "web/served_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "web/help_document.h"

namespace zora {
namespace {

// An array and not a pointer, so that sizeof gives the length of the text plus its ending zero,
// which HelpDocumentResponse subtracts.
const char kBuiltInHelp[] =
#include "help_document.inc"
    ;

// Reads a regular file without following a symbolic link at its last step.
// Opened without waiting, so that a named pipe or a device under the name
// cannot hold the server up; anything but a regular file is refused.
bool ReadRegularFile(const std::string& path, std::string& content) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // fstat looks at the open descriptor, so the file checked is the file read. F_SETFL with 0 then
  // ends the non-waiting mode, needed only for the open.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, 0) == 0;
  if (ok) {
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (ok && got < content.size()) {
      // The size is the one fstat gave: bytes appended later are left out, while a file that has
      // shrunk makes read return 0 and fails as a whole.
      ssize_t n = ::read(fd, content.data() + got, content.size() - got);
      if (n <= 0) ok = false;
      else got += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

THttpResponse ContentResponse(std::string body, std::string content_type) {
  THttpResponse r;
  r.Body = std::move(body);
  r.ContentType = std::move(content_type);
  return r;
}

bool IsServableTempName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-'))
      return false;
  return true;
}

std::string ContentTypeOf(const std::string& name) {
  auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  // The lambda takes unsigned char because tolower is undefined for negative values. "a.PNG" gives
  // "png"; a name without a dot gives "" and ends at the last return.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "gif") return "image/gif";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "bmp") return "image/bmp";
  if (ext == "pdf") return "application/pdf";
  if (ext == "html" || ext == "htm") return "text/html; charset=utf-8";
  if (ext == "txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

THttpResponse TempFileResponse(const std::string& temp_folder, const std::string& name) {
  std::string content;
  if (!IsServableTempName(name) || !ReadRegularFile(temp_folder + name, content))
    return PlainTextResponse(404, "Not found");
  THttpResponse r = ContentResponse(std::move(content), ContentTypeOf(name));
  // A browser may keep a copy but must ask again before using it.
  r.SetHeader("Cache-Control", "no-cache");
  return r;
}

THttpResponse HelpDocumentResponse(const std::string& file, double session_minutes) {
  if (file.empty())
    return ContentResponse(
        WithSessionLength(std::string(kBuiltInHelp, sizeof kBuiltInHelp - 1), session_minutes),
        "text/html; charset=utf-8");
  std::string content;
  if (!ReadRegularFile(file, content)) return PlainTextResponse(404, "Not found");
  const std::string type = ContentTypeOf(file);
  // rfind from position 0 tests only the start, so the charset after "text/html" does not matter.
  if (type.rfind("text/html", 0) == 0) content = WithSessionLength(std::move(content), session_minutes);
  return ContentResponse(std::move(content), type);
}

}  // namespace zora

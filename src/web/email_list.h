// The e-mail list file ("e_mails.lst"): one address per line in UTF-8, as
// typed, each address that logs in recorded once (letter case ignored, in
// any of the Latin, Greek and Cyrillic scripts).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

namespace zora {

// True when the address (UTF-8) holds a control character: below code 32
// (CR, LF, tab, ...), which would break the one-address-a-line file, DEL, or
// one of the C1 controls.
bool HasControlCharacters(const std::string& address);

// One list file, shared with whatever else writes it: other server processes on the same
// machine take the same advisory lock (flock) on the file for their check and append. The
// addresses read so far are kept (case-folded); each Record reads only what was appended since,
// so its cost does not grow with the list. Thread-safe.
class TEmailList {
 public:
  explicit TEmailList(std::string file) : file_(std::move(file)) {}

  // Appends the address as one whole line (CR LF) unless a line equal to it, ignoring letter
  // case, is already there; the check and the append hold the file's lock. A file replaced or
  // cut short since the last read (another file, a shorter one, or other first bytes) is read
  // again from its start. Throws std::runtime_error with
  // an input/output message when the file cannot be read or written.
  void Record(const std::string& address);

  const std::string& File() const { return file_; }

 private:
  // Reads the lines appended since the last read (the caller holds the lock and the file's).
  void CatchUp(int fd);

  const std::string file_;
  std::mutex lock_;
  std::unordered_set<std::string> known_;  // case-folded addresses of the whole lines read
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::uint64_t read_up_to_ = 0;  // where the lines read end (after a line end)
  std::string tail_;              // a last line without its end, as it stands in the file
  std::string head_;              // the file's first bytes as read, to tell a file put in its place
};

// Records the address in the list file as TEmailList::Record does, reading the whole file
// (for callers without a list of their own).
void RecordEmailAddress(const std::string& list_file, const std::string& address);

}  // namespace zora

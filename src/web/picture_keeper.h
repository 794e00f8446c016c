// The forecast pictures this server keeps in the Temp folder: the ones pages show, counted; the
// ones a page no longer shows, removed after a short grace (a browser may still be fetching
// them); those of ended sessions, removed a while after the session ended. Caps on the files
// and bytes kept make the pictures of ended sessions go early, oldest first, and, when that is
// not enough, refuse new pictures, so that the folder cannot fill the disk.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zora {

struct TTempLimits {
  std::uint64_t MaxBytes = 0;      // pictures' bytes this server keeps at most; 0: no cap
  std::size_t MaxFiles = 0;        // pictures this server keeps at most; 0: no cap
  std::chrono::seconds Grace{30};  // a replaced picture stays this long
};

class TPictureKeeper {
 public:
  using Clock = std::chrono::steady_clock;

  TPictureKeeper(std::string temp_folder, std::chrono::seconds keep,
                 std::function<Clock::time_point()> now = Clock::now);
  TPictureKeeper(std::string temp_folder, std::chrono::seconds keep, TTempLimits limits,
                 std::function<Clock::time_point()> now = Clock::now);

  // A picture this server has just written under `name`: counted until it is removed.
  void Written(const std::string& name, std::uint64_t bytes);
  // A picture this server tried to write and could not (Temp missing, not writable, the disk
  // full).
  void NotWritten() { not_written_.fetch_add(1, std::memory_order_relaxed); }
  // Pictures a page showed and shows no longer (replaced by new ones, or hidden): removed once
  // the grace has passed.
  void Replaced(std::vector<std::string> names);
  // Pictures nobody fetches any more: removed now.
  void RemoveNow(const std::vector<std::string>& names);
  // The pictures a session's page showed, its session having ended now: removed `keep` from now.
  void SessionEnded(std::vector<std::string> names);
  // Removes every picture that is due; returns how many were due.
  std::size_t RemoveDue();
  // Room for `pictures` more under the caps (a picture counted at the size of the largest kept
  // so far): when they would not fit, the pictures of ended sessions are removed, the session
  // that ended first first, until they do. False when they still do not fit. The server log
  // says when the folder becomes full and when it has room again.
  bool MakeRoom(std::size_t pictures);
  // Pictures waiting for their time (replaced ones and those of ended sessions).
  std::size_t Pending() const;
  // The pictures counted now and their bytes.
  std::size_t Files() const;
  std::uint64_t Bytes() const;
  // Pictures written and not written since the start.
  std::uint64_t WrittenTotal() const { return written_.load(std::memory_order_relaxed); }
  std::uint64_t NotWrittenTotal() const { return not_written_.load(std::memory_order_relaxed); }

  // Removes the pictures in the folder last written more than `age` ago that this server does
  // not keep (those an earlier run, or another server sharing the folder, left); returns how
  // many.
  int RemoveLeftovers(std::chrono::seconds age) const;
  // At start: the pictures in the folder of `instance` (the instance part of their names, ""
  // for names without one) were written by an earlier run of this server, and no session holds
  // them: they are counted and removed `keep` after they were written. Returns how many.
  std::size_t AdoptLeftovers(const std::string& instance);

  std::chrono::seconds Keep() const { return keep_; }
  const TTempLimits& Limits() const { return limits_; }

 private:
  using Due = std::deque<std::pair<Clock::time_point, std::string>>;  // in order of their time
  // Uncounts `name` (when counted); the lock is held.
  void Uncount(const std::string& name);
  bool Fits(std::size_t pictures) const;
  void Remove(const std::vector<std::string>& names) const;

  const std::string temp_folder_;
  const std::chrono::seconds keep_;
  const TTempLimits limits_;
  const std::function<Clock::time_point()> now_;
  mutable std::mutex lock_;
  Due ended_;                                               // pictures of ended sessions
  Due replaced_;                                            // pictures replaced on their page
  std::unordered_map<std::string, std::uint64_t> counted_;  // name → bytes
  std::uint64_t bytes_ = 0;
  std::uint64_t largest_ = 0;
  bool full_ = false;  // the last MakeRoom found no room (logged once)
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> not_written_{0};
};

}  // namespace zora

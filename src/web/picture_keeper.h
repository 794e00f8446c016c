// The forecast pictures of ended sessions, each removed from the Temp folder a while after its
// session ended, so that the folder does not grow without bound while every picture stays
// available as long as the page that shows it may still be open.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zora {

class TPictureKeeper {
 public:
  using Clock = std::chrono::steady_clock;

  TPictureKeeper(std::string temp_folder, std::chrono::seconds keep,
                 std::function<Clock::time_point()> now = Clock::now);

  // The pictures a session wrote, its session having ended now: removed `keep` from now.
  void SessionEnded(std::vector<std::string> names);
  // Removes every picture that is due; returns how many were due.
  std::size_t RemoveDue();
  // Pictures still waiting for their time.
  std::size_t Pending() const;
  // Removes pictures that an earlier run of the server left in the folder, last written more
  // than `age` ago; returns how many.
  int RemoveLeftovers(std::chrono::seconds age) const;

  std::chrono::seconds Keep() const { return keep_; }

 private:
  const std::string temp_folder_;
  const std::chrono::seconds keep_;
  const std::function<Clock::time_point()> now_;
  mutable std::mutex lock_;
  std::deque<std::pair<Clock::time_point, std::string>> due_;  // in order of their time
};

}  // namespace zora

#include "web/picture_keeper.h"

#include <ctime>

#include "forecast/forecast_run.h"
#include "plot/picture_output.h"

namespace zora {

TPictureKeeper::TPictureKeeper(std::string temp_folder, std::chrono::seconds keep,
                               std::function<Clock::time_point()> now)
    : temp_folder_(std::move(temp_folder)), keep_(keep), now_(std::move(now)) {}

void TPictureKeeper::SessionEnded(std::vector<std::string> names) {
  if (names.empty()) return;
  const Clock::time_point due = now_() + keep_;
  std::lock_guard<std::mutex> g(lock_);
  for (std::string& n : names) due_.emplace_back(due, std::move(n));
}

std::size_t TPictureKeeper::RemoveDue() {
  std::vector<std::string> names;
  {
    const Clock::time_point now = now_();
    std::lock_guard<std::mutex> g(lock_);
    while (!due_.empty() && due_.front().first <= now) {
      names.push_back(std::move(due_.front().second));
      due_.pop_front();
    }
  }
  for (const std::string& n : names) RemovePicture(temp_folder_, n, kPicturePrefix, kPictureExtension);
  return names.size();
}

std::size_t TPictureKeeper::Pending() const {
  std::lock_guard<std::mutex> g(lock_);
  return due_.size();
}

int TPictureKeeper::RemoveLeftovers(std::chrono::seconds age) const {
  const long long before = static_cast<long long>(std::time(nullptr)) - age.count();
  return RemovePicturesOlderThan(temp_folder_, kPicturePrefix, kPictureExtension, before);
}

}  // namespace zora

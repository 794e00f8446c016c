#include "web/picture_keeper.h"

#include <algorithm>
#include <ctime>
#include <iterator>

#include "forecast/forecast_run.h"
#include "plot/picture_output.h"
#include "web/server_log.h"

namespace zora {

TPictureKeeper::TPictureKeeper(std::string temp_folder, std::chrono::seconds keep,
                               std::function<Clock::time_point()> now)
    : TPictureKeeper(std::move(temp_folder), keep, TTempLimits{}, std::move(now)) {}

TPictureKeeper::TPictureKeeper(std::string temp_folder, std::chrono::seconds keep, TTempLimits limits,
                               std::function<Clock::time_point()> now)
    : temp_folder_(std::move(temp_folder)), keep_(keep), limits_(limits), now_(std::move(now)) {}

void TPictureKeeper::Written(const std::string& name, std::uint64_t bytes) {
  written_.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::mutex> g(lock_);
  auto [it, fresh] = counted_.emplace(name, bytes);
  if (!fresh) return;
  bytes_ += bytes;
  largest_ = std::max(largest_, bytes);
}

void TPictureKeeper::Replaced(std::vector<std::string> names) {
  if (names.empty()) return;
  const Clock::time_point due = now_() + limits_.Grace;
  std::lock_guard<std::mutex> g(lock_);
  for (std::string& n : names) replaced_.emplace_back(due, std::move(n));
}

void TPictureKeeper::RemoveNow(const std::vector<std::string>& names) {
  if (names.empty()) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (const std::string& n : names) Uncount(n);
  }
  Remove(names);
}

void TPictureKeeper::SessionEnded(std::vector<std::string> names) {
  if (names.empty()) return;
  const Clock::time_point due = now_() + keep_;
  std::lock_guard<std::mutex> g(lock_);
  for (std::string& n : names) ended_.emplace_back(due, std::move(n));
}

void TPictureKeeper::Uncount(const std::string& name) {
  const auto it = counted_.find(name);
  if (it == counted_.end()) return;
  bytes_ -= it->second;
  counted_.erase(it);
}

void TPictureKeeper::Remove(const std::vector<std::string>& names) const {
  for (const std::string& n : names) RemovePicture(temp_folder_, n, kPicturePrefix, kPictureExtension);
}

std::size_t TPictureKeeper::RemoveDue() {
  std::vector<std::string> names;
  {
    const Clock::time_point now = now_();
    std::lock_guard<std::mutex> g(lock_);
    for (Due* due : {&ended_, &replaced_}) {
      while (!due->empty() && due->front().first <= now) {
        Uncount(due->front().second);
        names.push_back(std::move(due->front().second));
        due->pop_front();
      }
    }
  }
  Remove(names);
  return names.size();
}

bool TPictureKeeper::Fits(std::size_t pictures) const {
  if (limits_.MaxFiles > 0 && counted_.size() + pictures > limits_.MaxFiles) return false;
  if (limits_.MaxBytes > 0 && bytes_ + pictures * largest_ > limits_.MaxBytes) return false;
  return true;
}

bool TPictureKeeper::MakeRoom(std::size_t pictures) {
  std::vector<std::string> names;
  bool fits = false, changed = false;
  std::size_t files = 0;
  std::uint64_t bytes = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    while (!(fits = Fits(pictures)) && !ended_.empty()) {
      Uncount(ended_.front().second);
      names.push_back(std::move(ended_.front().second));
      ended_.pop_front();
    }
    changed = full_ == fits;
    full_ = !fits;
    files = counted_.size();
    bytes = bytes_;
  }
  Remove(names);
  // Once when Temp fills and once when it has room again, not for every refused picture.
  if (changed)
    LogServerEvent(
        fits ? TLogLevel::Info : TLogLevel::Warning,
        std::string(fits ? "Temp has room for pictures again: " : "Temp is full, Calculate refused: ") +
            std::to_string(files) + " pictures, " + std::to_string(bytes) + " bytes kept");
  return fits;
}

std::size_t TPictureKeeper::Pending() const {
  std::lock_guard<std::mutex> g(lock_);
  return ended_.size() + replaced_.size();
}

std::size_t TPictureKeeper::Files() const {
  std::lock_guard<std::mutex> g(lock_);
  return counted_.size();
}

std::uint64_t TPictureKeeper::Bytes() const {
  std::lock_guard<std::mutex> g(lock_);
  return bytes_;
}

int TPictureKeeper::RemoveLeftovers(std::chrono::seconds age) const {
  const long long before = static_cast<long long>(std::time(nullptr)) - age.count();
  std::vector<std::string> names;
  {
    const std::vector<TPictureFile> files = ListPictures(temp_folder_, kPicturePrefix, kPictureExtension);
    std::lock_guard<std::mutex> g(lock_);
    for (const TPictureFile& f : files)
      if (f.Modified < before && !counted_.count(f.Name)) names.push_back(f.Name);
  }
  Remove(names);
  return static_cast<int>(names.size());
}

std::size_t TPictureKeeper::AdoptLeftovers(const std::string& instance) {
  std::vector<TPictureFile> files = ListPictures(temp_folder_, kPicturePrefix, kPictureExtension);
  std::erase_if(files, [&](const TPictureFile& f) { return PictureInstance(f.Name) != instance; });
  std::sort(files.begin(), files.end(),
            [](const TPictureFile& a, const TPictureFile& b) { return a.Modified < b.Modified; });
  const long long wall = static_cast<long long>(std::time(nullptr));
  const Clock::time_point now = now_();
  Due adopted;
  for (const TPictureFile& f : files) {
    const auto age = std::chrono::seconds(std::max(0LL, wall - f.Modified));
    adopted.emplace_back(now + std::max(std::chrono::seconds(0), keep_ - age), f.Name);
  }
  std::lock_guard<std::mutex> g(lock_);
  std::size_t count = 0;
  for (const TPictureFile& f : files) {
    if (!counted_.emplace(f.Name, f.Bytes).second) continue;
    bytes_ += f.Bytes;
    largest_ = std::max(largest_, f.Bytes);
    ++count;
  }
  Due merged;
  std::merge(ended_.begin(), ended_.end(), adopted.begin(), adopted.end(), std::back_inserter(merged),
             [](const auto& a, const auto& b) { return a.first < b.first; });
  ended_ = std::move(merged);
  return count;
}

}  // namespace zora

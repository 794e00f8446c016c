// How many calls of each API key run at once, against the configured most: a call takes a
// slot of its key before its work is queued and gives it back when the work is done.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace zora {

class TApiCallLimit {
 public:
  // keys: how many keys there are (numbered 0..keys-1); most: calls of one key at once.
  TApiCallLimit(std::size_t keys, int most);

  int Most() const { return most_; }
  // Takes a slot of the key; false when its calls already fill them all.
  bool Acquire(std::size_t key);
  // Gives back a slot that Acquire took.
  void Release(std::size_t key);

 private:
  const int most_;
  std::mutex lock_;
  std::vector<int> running_;  // calls running per key
};

// A slot taken by Acquire, given back at the latest when this is destroyed.
class TApiCallSlot {
 public:
  TApiCallSlot(TApiCallLimit& limit, std::size_t key) : limit_(&limit), key_(key) {}
  TApiCallSlot(const TApiCallSlot&) = delete;
  TApiCallSlot& operator=(const TApiCallSlot&) = delete;
  ~TApiCallSlot() { Release(); }
  void Release() {
    if (limit_) limit_->Release(key_);
    limit_ = nullptr;
  }

 private:
  TApiCallLimit* limit_;
  std::size_t key_;
};

}  // namespace zora

/*
 * Counts running calls per key under one mutex, so that testing against the most and incrementing
 * are a single step.
 */
#include "web/api_call_limit.h"

namespace zora {

TApiCallLimit::TApiCallLimit(std::size_t keys, int most) : most_(most), running_(keys, 0) {}

bool TApiCallLimit::Acquire(std::size_t key) {
  std::lock_guard<std::mutex> g(lock_);
  if (running_[key] >= most_) return false;
  ++running_[key];
  return true;
}

void TApiCallLimit::Release(std::size_t key) {
  std::lock_guard<std::mutex> g(lock_);
  --running_[key];
}

}  // namespace zora

#include "astro/chart_busy.h"

#include <atomic>
#include <chrono>

namespace zora {

namespace {

constexpr int kBusySpinTries = 2000;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Counted only when the lock is found taken, so an uncontended computation pays one try_lock.
std::atomic<std::uint64_t> busy_waits{0};
std::atomic<std::uint64_t> busy_wait_ns{0};

}  // namespace

std::shared_mutex& ChartBusyLock() {
  static std::shared_mutex lock;
  return lock;
}

std::shared_lock<std::shared_mutex> TakeChartBusy() {
  std::shared_lock<std::shared_mutex> busy(ChartBusyLock(), std::try_to_lock);
  if (!busy.owns_lock()) {
    const auto t0 = std::chrono::steady_clock::now();
    // The state is held alone only briefly (the library closed). Blocking at once leaves the
    // lock idle during every hand-over, so a waiter first keeps trying for a few tens of
    // microseconds.
    for (int i = 0; i < kBusySpinTries && !busy.try_lock(); ++i) CpuRelax();
    if (!busy.owns_lock()) busy.lock();
    const auto waited = std::chrono::steady_clock::now() - t0;
    busy_waits.fetch_add(1, std::memory_order_relaxed);
    busy_wait_ns.fetch_add(
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count()),
        std::memory_order_relaxed);
  }
  return busy;
}

ChartBusyWaits CurrentChartBusyWaits() {
  return {busy_waits.load(std::memory_order_relaxed), busy_wait_ns.load(std::memory_order_relaxed)};
}

}  // namespace zora

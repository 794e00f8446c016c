#include "astro/chart_busy.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

// A computation that finds the busy state taken waits for it, is counted with its wait, and
// leaves the state free when its lock goes; one that finds it free is not counted.
TEST(ChartBusyTest, AWaitIsCountedAndTheStateFreedAfterwards) {
  const ChartBusyWaits before = CurrentChartBusyWaits();
  { const auto busy = TakeChartBusy(); }
  EXPECT_EQ(CurrentChartBusyWaits().Waits, before.Waits);

  std::atomic<bool> got{false};
  std::unique_lock<std::shared_mutex> held(ChartBusyLock());
  std::thread waiter([&] {
    const auto busy = TakeChartBusy();
    got = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(got);
  held.unlock();
  waiter.join();
  EXPECT_TRUE(got);

  const ChartBusyWaits after = CurrentChartBusyWaits();
  EXPECT_EQ(after.Waits, before.Waits + 1);
  EXPECT_GT(after.WaitNanoseconds, before.WaitNanoseconds);
  ASSERT_TRUE(ChartBusyLock().try_lock());
  ChartBusyLock().unlock();
}

}  // namespace
}  // namespace zora

// A pool of "one thread per CPU" counts the CPUs the process may run on, not the machine's.
#include "web/worker_pool.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zora::testing {
namespace {

TEST(WorkerPool, ZeroThreadsMeansOnePerCpuThisProcessMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableCpus(), static_cast<unsigned>(CPU_COUNT(&all)));
  // A thread narrowed to one CPU (as taskset or a service's CPUAffinity= narrows the process).
  std::thread narrowed([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableCpus(), 1u);
    TWorkerPool pool(0);
    EXPECT_EQ(pool.Size(), 1u);
  });
  narrowed.join();
}

// A worker handing a session's request to the session's queue: an idle queue runs it on that
// worker at once; a busy one keeps it behind the running task, in order, one at a time.
TEST(SerialQueue, RunOrPostRunsAnIdleQueuesTaskOnTheCallingWorker) {
  TWorkerPool pool(4);
  auto queue = std::make_shared<TSerialQueue>();
  std::mutex m;
  std::condition_variable cv;
  std::vector<int> order;
  int running = 0, most = 0;
  bool release = false;
  auto task = [&](int n, bool hold) {
    return [&, n, hold] {
      std::unique_lock<std::mutex> g(m);
      most = std::max(most, ++running);
      order.push_back(n);
      if (hold) cv.wait(g, [&] { return release; });
      --running;
      cv.notify_all();
    };
  };
  // Idle: runs before RunOrPost returns, on the calling thread.
  std::thread::id ran_on;
  queue->RunOrPost(pool, [&] { ran_on = std::this_thread::get_id(); });
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_EQ(queue->Pending(), 0u);
  // Busy: the first task holds the queue on a worker; the others wait behind it.
  std::atomic<bool> first_started{false};
  pool.Post([&] {
    queue->RunOrPost(pool, [&, t = task(1, true)] {
      first_started = true;
      t();
    });
  });
  while (!first_started) std::this_thread::yield();
  queue->RunOrPost(pool, task(2, false));
  queue->RunOrPost(pool, task(3, false));
  EXPECT_EQ(queue->Pending(), 3u);
  {
    std::lock_guard<std::mutex> g(m);
    release = true;
  }
  cv.notify_all();
  std::unique_lock<std::mutex> g(m);
  cv.wait(g, [&] { return order.size() == 3 && running == 0; });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(most, 1);
}

}  // namespace
}  // namespace zora::testing

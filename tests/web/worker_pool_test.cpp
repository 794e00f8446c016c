// The worker pool: "one thread per CPU" counts the CPUs the process may run on, not the machine's;
// the bound on waiting tasks; the serial queue's tasks that finish elsewhere.
#include "web/worker_pool.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>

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

// A pool with a bound on waiting tasks refuses beyond it and runs what it took.
TEST(WorkerPool, TryPostRefusesTasksBeyondThoseThatMayWaitAtOnce) {
  std::atomic<int> ran{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  {
    TWorkerPool pool(1);
    std::promise<void> started;
    ASSERT_TRUE(pool.TryPost([&] { started.set_value(), released.wait(), ++ran; }, 2));
    started.get_future().wait();  // the one worker is busy
    EXPECT_TRUE(pool.TryPost([&] { ++ran; }, 2));
    EXPECT_TRUE(pool.TryPost([&] { ++ran; }, 2));
    EXPECT_FALSE(pool.TryPost([&] { ++ran; }, 2));
    EXPECT_EQ(pool.Waiting(), 2u);  // the running task is not counted
    release.set_value();
    pool.Stop();
    EXPECT_FALSE(pool.TryPost([&] { ++ran; }, 2));  // stopped
  }
  EXPECT_EQ(ran.load(), 3);
}

// A task that goes on elsewhere holds its queue, not a worker: the session's next task waits
// for its done, while other work runs on the only worker.
TEST(SerialQueue, AnAsyncTaskKeepsItsQueueOneAtATimeButHoldsNoWorker) {
  TWorkerPool pool(1);
  auto queue = std::make_shared<TSerialQueue>();
  std::string order;
  std::mutex lock;
  auto note = [&](char c) {
    std::lock_guard<std::mutex> g(lock);
    order += c;
  };
  std::promise<TSerialQueue::TDone> handed;
  queue->PostAsync(pool, [&](TSerialQueue::TDone done) {
    note('a');
    handed.set_value(std::move(done));
  });
  queue->Post(pool, [&] { note('b'); });
  TSerialQueue::TDone done = handed.get_future().get();
  std::promise<void> other;
  pool.Post([&] { note('x'), other.set_value(); });  // the worker is free meanwhile
  other.get_future().wait();
  EXPECT_EQ(queue->Pending(), 2u);
  done();
  done();  // a second call changes nothing
  while (queue->Pending() > 0) std::this_thread::yield();
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(order, "axb");
}

}  // namespace
}  // namespace zora::testing

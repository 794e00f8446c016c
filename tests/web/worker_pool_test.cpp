// The worker pool: "one thread per CPU" counts the CPUs the process may run on, not the machine's;
// the bound on waiting tasks; the serial queue's tasks that finish elsewhere.
#include "web/worker_pool.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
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

// Idle workers are woken one by one: tasks that each wait until all of them run complete only
// when every worker has been woken for one; tasks posted from several threads at once, in
// bursts with pauses (the workers go idle in between), each run exactly once, and none is left
// waiting for a wake-up that never came.
TEST(WorkerPool, TasksPostedFromSeveralThreadsAtOnceEachRunOnceAndWakeIdleWorkers) {
  constexpr int kWorkers = 4;
  TWorkerPool pool(kWorkers);
  for (int round = 0; round < 3; ++round) {
    std::latch all_running(kWorkers);
    std::vector<std::future<void>> held;
    for (int i = 0; i < kWorkers; ++i) {
      auto done = std::make_shared<std::promise<void>>();
      held.push_back(done->get_future());
      pool.Post([&all_running, done] {
        all_running.arrive_and_wait();
        done->set_value();
      });
    }
    for (auto& f : held) ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }
  constexpr int kPosters = 4, kBursts = 50, kPerBurst = 200;
  std::atomic<int> ran{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p)
    posters.emplace_back([&] {
      for (int b = 0; b < kBursts; ++b) {
        for (int i = 0; i < kPerBurst; ++i) pool.Post([&] { ++ran; });
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  for (auto& t : posters) t.join();
  auto last = std::make_shared<std::promise<void>>();
  auto last_done = last->get_future();
  pool.Post([last] { last->set_value(); });
  ASSERT_EQ(last_done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  pool.Stop();
  EXPECT_EQ(ran.load(), kPosters * kBursts * kPerBurst);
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

// A worker handing a session's request to the session's queue: an idle queue runs it on that
// worker at once; a busy one keeps it behind the running task, in order, one at a time.
TEST(SerialQueue, RunOrPostAsyncRunsAnIdleQueuesTaskOnTheCallingWorker) {
  TWorkerPool pool(4);
  auto queue = std::make_shared<TSerialQueue>();
  std::mutex m;
  std::condition_variable cv;
  std::vector<int> order;
  int running = 0, most = 0;
  bool release = false;
  auto task = [&](int n, bool hold) {
    return [&, n, hold](const TSerialQueue::TDone& done) {
      {
        std::unique_lock<std::mutex> g(m);
        most = std::max(most, ++running);
        order.push_back(n);
        if (hold) cv.wait(g, [&] { return release; });
        --running;
      }
      cv.notify_all();
      done();
    };
  };
  // Idle: runs before RunOrPostAsync returns, on the calling thread.
  std::thread::id ran_on;
  queue->RunOrPostAsync(pool, [&](const TSerialQueue::TDone& done) {
    ran_on = std::this_thread::get_id();
    done();
  });
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_EQ(queue->Pending(), 0u);
  // Busy: the first task holds the queue on a worker; the others wait behind it.
  std::atomic<bool> first_started{false};
  pool.Post([&] {
    queue->RunOrPostAsync(pool, [&, t = task(1, true)](const TSerialQueue::TDone& done) {
      first_started = true;
      t(done);
    });
  });
  while (!first_started) std::this_thread::yield();
  queue->RunOrPostAsync(pool, task(2, false));
  queue->RunOrPostAsync(pool, task(3, false));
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

// The password pool never takes more than half the CPUs, and always has a thread.
TEST(PasswordCheckThreads, AtMostHalfTheCpusAtLeastOne) {
  const struct {
    int setting;
    unsigned cpus;
    std::size_t threads;
  } cases[] = {{2, 15, 2}, {4, 15, 4}, {2, 2, 1}, {4, 4, 2}, {2, 1, 1}, {0, 8, 1}, {3, 0, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(PasswordCheckThreads(c.setting, c.cpus), c.threads) << c.setting << " on " << c.cpus;
}

}  // namespace
}  // namespace zora::testing

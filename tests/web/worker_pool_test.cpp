#include "web/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

namespace zora {
namespace {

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
}  // namespace zora

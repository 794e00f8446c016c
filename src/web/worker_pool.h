// The worker pool that runs page handlers and calculations, and the serial
// queue that keeps one session's requests one at a time without a thread
// waiting for them: tasks of one queue run in order, never two at once, each
// on whatever worker is free.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zora {

// The CPUs this process may run on (its affinity, which a service manager or taskset may
// narrow), at least 1.
unsigned UsableCpus();
// Names the calling thread (the first 15 characters), for top -H, perf and the like.
void NameThisThread(const char* name);
// The threads of the password checks' own pool: as many as the setting asks, but at most half
// the CPUs (at least one), so that checks slow on purpose never take every core from the
// workers that serve everything else.
std::size_t PasswordCheckThreads(int setting, unsigned cpus);

class TWorkerPool {
 public:
  // threads 0: one per CPU the process may use. The threads carry the name (up to 15
  // characters), as top -H and perf show them.
  explicit TWorkerPool(std::size_t threads, const char* name = "zora-worker");
  // Runs the tasks still queued, then joins the workers.
  ~TWorkerPool();
  // The same, at once; afterwards TryPost refuses every task. Not from one of its own tasks.
  void Stop();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  // Queues a task; it runs on one of the workers. An exception that escapes a
  // task is logged and dropped (the task's own code answers what it must).
  void Post(std::function<void()> task);
  // Queues the task unless max_waiting tasks already wait for a worker; false then (the task
  // is dropped, not run).
  bool TryPost(std::function<void()> task, std::size_t max_waiting);
  std::size_t Size() const { return workers_.size(); }
  // Tasks queued and not yet taken by a worker.
  std::size_t Waiting() const;

 private:
  // A worker's own wake-up: an idle worker waits on its slot alone, and a new task wakes one
  // idle worker (the one idle last, whose cache is warmest) by its slot. With one condition
  // variable shared by every worker, each wake-up passed through the variable's own lock and
  // the threads posting tasks (the I/O threads) stalled there under load. (A semaphore would
  // do, but the library's spins with sched_yield before it sleeps: CPU lost under load.)
  struct TSlot {
    void Release();
    void Acquire();

   private:
    std::mutex lock_;
    std::condition_variable woken_;
    bool set_ = false;
  };
  void Work(TSlot& slot);
  // The idle worker to wake for a task just queued (nullptr: none idle). Called with the lock held.
  TSlot* TakeIdle();

  mutable std::mutex lock_;
  std::deque<std::function<void()>> tasks_;
  std::vector<TSlot*> idle_;  // waiting on their slots, the one idle last at the back
  bool stopping_ = false;
  std::vector<std::unique_ptr<TSlot>> slots_;
  std::vector<std::thread> workers_;
};

class TSerialQueue : public std::enable_shared_from_this<TSerialQueue> {
 public:
  // Called by a task that goes on elsewhere: the queue's next task may run.
  using TDone = std::function<void()>;

  // Runs the task on the pool once every task posted to this queue before it
  // has finished. The queue stays alive while it has tasks.
  void Post(TWorkerPool& pool, std::function<void()> task);
  // The same for a task that may finish later, on another thread: the queue's
  // next task waits until the task has called done (exactly once), and no
  // worker waits meanwhile. An exception that escapes the task counts as done.
  void PostAsync(TWorkerPool& pool, std::function<void(TDone done)> task);
  // PostAsync called on one of the pool's workers: when the queue is idle the task starts at
  // once on the calling worker (rather than waking another worker for it and leaving this one
  // idle).
  void RunOrPostAsync(TWorkerPool& pool, std::function<void(TDone done)> task);
  // Tasks waiting or running.
  std::size_t Pending() const;

 private:
  void RunNext(TWorkerPool& pool);
  void Finished(TWorkerPool& pool);

  mutable std::mutex lock_;
  std::deque<std::function<void(TDone)>> tasks_;
  bool running_ = false;
};

}  // namespace zora

#include "web/worker_pool.h"

#include <pthread.h>
#include <sched.h>

#include <cstring>

#include <algorithm>
#include <atomic>

#include "web/server_log.h"

namespace zora {

std::size_t PasswordCheckThreads(int setting, unsigned cpus) {
  const int half = std::max(1, static_cast<int>(cpus / 2));
  return static_cast<std::size_t>(std::clamp(setting, 1, half));
}

unsigned UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void NameThisThread(const char* name) {
  char shortened[16] = {};
  std::strncpy(shortened, name, sizeof shortened - 1);
  ::pthread_setname_np(::pthread_self(), shortened);
}

TWorkerPool::TWorkerPool(std::size_t threads, const char* name) {
  if (threads == 0) threads = UsableCpus();
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    slots_.push_back(std::make_unique<TSlot>());
    workers_.emplace_back([this, slot = slots_.back().get(), name] {
      NameThisThread(name);
      Work(*slot);
    });
  }
}

TWorkerPool::~TWorkerPool() { Stop(); }

void TWorkerPool::Stop() {
  std::vector<TSlot*> idle;
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
    idle.swap(idle_);
  }
  for (TSlot* slot : idle) slot->Release();
  for (auto& t : workers_)
    if (t.joinable()) t.join();
}

void TWorkerPool::TSlot::Release() {
  {
    std::lock_guard<std::mutex> g(lock_);
    set_ = true;
  }
  woken_.notify_one();
}

void TWorkerPool::TSlot::Acquire() {
  std::unique_lock<std::mutex> g(lock_);
  woken_.wait(g, [this] { return set_; });
  set_ = false;
}

TWorkerPool::TSlot* TWorkerPool::TakeIdle() {
  if (idle_.empty()) return nullptr;
  TSlot* slot = idle_.back();
  idle_.pop_back();
  return slot;
}

void TWorkerPool::Post(std::function<void()> task) {
  TSlot* wake = nullptr;
  {
    std::lock_guard<std::mutex> g(lock_);
    tasks_.push_back(std::move(task));
    wake = TakeIdle();
  }
  if (wake) wake->Release();
}

bool TWorkerPool::TryPost(std::function<void()> task, std::size_t max_waiting) {
  TSlot* wake = nullptr;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (stopping_ || tasks_.size() >= max_waiting) return false;
    tasks_.push_back(std::move(task));
    wake = TakeIdle();
  }
  if (wake) wake->Release();
  return true;
}

std::size_t TWorkerPool::Waiting() const {
  std::lock_guard<std::mutex> g(lock_);
  return tasks_.size();
}

void TWorkerPool::Work(TSlot& slot) {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    // Whoever takes this worker off the idle list releases its slot exactly once, so the slot
    // never holds more than one wake-up; a worker woken for a task another took meanwhile
    // goes back to the list.
    while (!stopping_ && tasks_.empty()) {
      idle_.push_back(&slot);
      lock.unlock();
      slot.Acquire();
      lock.lock();
    }
    if (tasks_.empty()) return;  // stopping, and nothing left to run
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (...) {
      LogServerEvent(TLogLevel::Error, "a worker task let through " + CaughtText());
    }
    task = nullptr;  // what the task holds is released outside the lock
    lock.lock();
  }
}

void TSerialQueue::Post(TWorkerPool& pool, std::function<void()> task) {
  PostAsync(pool, [task = std::move(task)](const TDone& done) {
    try {
      task();
    } catch (...) {
      LogServerEvent(TLogLevel::Error, "a session's queued task let through " + CaughtText());
    }
    done();
  });
}

void TSerialQueue::PostAsync(TWorkerPool& pool, std::function<void(TDone done)> task) {
  {
    std::lock_guard<std::mutex> g(lock_);
    tasks_.push_back(std::move(task));
    if (running_) return;
    running_ = true;
  }
  pool.Post([self = shared_from_this(), &pool] { self->RunNext(pool); });
}

void TSerialQueue::RunOrPostAsync(TWorkerPool& pool, std::function<void(TDone done)> task) {
  {
    std::lock_guard<std::mutex> g(lock_);
    tasks_.push_back(std::move(task));
    if (running_) return;
    running_ = true;
  }
  RunNext(pool);
}

std::size_t TSerialQueue::Pending() const {
  std::lock_guard<std::mutex> g(lock_);
  return tasks_.size();
}

void TSerialQueue::RunNext(TWorkerPool& pool) {
  std::function<void(TDone)> task;
  {
    std::lock_guard<std::mutex> g(lock_);
    task = std::move(tasks_.front());
  }
  auto called = std::make_shared<std::atomic<bool>>(false);
  TDone done = [self = shared_from_this(), &pool, called] {
    if (!called->exchange(true)) self->Finished(pool);
  };
  try {
    task(done);
  } catch (...) {
    LogServerEvent(TLogLevel::Error, "a session's queued task let through " + CaughtText());
    done();
  }
}

void TSerialQueue::Finished(TWorkerPool& pool) {
  {
    std::lock_guard<std::mutex> g(lock_);
    tasks_.pop_front();
    if (tasks_.empty()) {
      running_ = false;
      return;
    }
  }
  // One task per turn, so that a busy session does not keep a worker from the others.
  pool.Post([self = shared_from_this(), &pool] { self->RunNext(pool); });
}

}  // namespace zora

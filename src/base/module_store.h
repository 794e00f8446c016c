// TModuleStore: the process-wide object of a module (the fundamentals list, the portfolio) with
// its configuration, under a guard. The module's start step configures it, the object is made
// then or on first use, the stop step frees it.
//
// Every change happens under the guard. The object held when a change ends is published: it can
// then be read through Published() without the guard until the next change that replaces or
// frees it (start and stop steps, which run when no reader does).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

namespace zora {

template <typename T, typename Config = std::monostate>
class TModuleStore {
 public:
  // Calls f(config, object) with the guard held and returns what f returns; `object` is the
  // owning pointer, which f may fill, change, replace or reset. Callers that arrive meanwhile
  // wait, so an object made on first use is made once.
  template <typename F>
  decltype(auto) Locked(F&& f) {
    std::lock_guard lock(guard_);
    const Publisher publish{*this};
    return std::forward<F>(f)(config_, object_);
  }

  // Withdraws the published object, frees it and calls configure(config), with the guard held.
  template <typename F>
  void Reset(F&& configure) {
    std::lock_guard lock(guard_);
    published_.store(nullptr, std::memory_order_release);
    object_.reset();
    std::forward<F>(configure)(config_);
  }

  // The object as last published, without the guard; nullptr when there is none.
  const T* Published() const { return published_.load(std::memory_order_acquire); }

 private:
  struct Publisher {
    TModuleStore& store;
    ~Publisher() { store.published_.store(store.object_.get(), std::memory_order_release); }
  };

  std::mutex guard_;
  Config config_{};
  std::unique_ptr<T> object_;
  std::atomic<const T*> published_{nullptr};
};

}  // namespace zora

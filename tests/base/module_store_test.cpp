// The module store: changes under the guard, the published object, made once on first use.
#include "base/module_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zora {
namespace {

// Follows one store through set, free, set again and reset, checking the published pointer after
// the changes.
TEST(ModuleStore, PublishesWhatAChangeLeavesAndResetWithdrawsIt) {
  TModuleStore<int, std::string> store;
  EXPECT_EQ(store.Published(), nullptr);
  store.Reset([](std::string& config) { config = "start"; });
  // Locked hands the callback both the configuration and the owning pointer, and passes the
  // callback's return value back to the caller.
  const int seen = store.Locked([](const std::string& config, std::unique_ptr<int>& object) {
    EXPECT_EQ(config, "start");
    object = std::make_unique<int>(7);
    return *object;
  });
  EXPECT_EQ(seen, 7);
  ASSERT_NE(store.Published(), nullptr);
  EXPECT_EQ(*store.Published(), 7);
  store.Locked([](std::string&, std::unique_ptr<int>& object) { object.reset(); });
  EXPECT_EQ(store.Published(), nullptr);  // a change that frees the object withdraws it
  // An object is put back first, so that the Reset below has something to withdraw.
  store.Locked([](std::string&, std::unique_ptr<int>& object) { object = std::make_unique<int>(8); });
  store.Reset([](std::string& config) { config.clear(); });
  EXPECT_EQ(store.Published(), nullptr);
  // After Reset the owning pointer itself is empty too, not just the published one.
  store.Locked([](const std::string& config, std::unique_ptr<int>& object) {
    EXPECT_EQ(config, "");
    EXPECT_EQ(object, nullptr);
  });
}

TEST(ModuleStore, ObjectMadeOnFirstUseIsMadeOnce) {
  TModuleStore<int> store;
  std::atomic<int> made{0};
  // One slot per thread, sized before the threads start, so they write to separate elements and
  // need no lock for it.
  std::vector<const int*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < seen.size(); ++k)
    threads.emplace_back([&, k] {
      // A quick look without the guard; several threads may find nothing here and go on to Locked.
      if (!store.Published())
        store.Locked([&](std::monostate, std::unique_ptr<int>& object) {
          // The second look under the guard is what keeps the object single: a thread that waited
          // finds it made and leaves it.
          if (!object) object = std::make_unique<int>(++made);
        });
      seen[k] = store.Published();
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(made.load(), 1);
  for (const int* p : seen) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 1);
  }
}

}  // namespace
}  // namespace zora

// A pool of "one thread per CPU" counts the CPUs the process may run on, not the machine's.
#include "web/worker_pool.h"

#include <sched.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zora::testing

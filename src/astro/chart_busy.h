// The busy state of the chart computation: one lock for the whole process, held around every call
// into the external ephemeris library (which is not re-entrant), and the count of the calls that
// had to wait for it. The rest of a chart computation runs without it.
#pragma once

#include <cstdint>
#include <mutex>

namespace zora {

std::mutex& ChartBusyLock();

// Takes the busy state for one library call and holds it until the returned lock goes. A caller
// that finds it taken first keeps trying for a few tens of microseconds before it blocks, and
// its wait is counted.
std::unique_lock<std::mutex> TakeChartBusy();

// How long chart computations have waited for the busy state since the start of the process:
// the number of computations that found it taken and their total wait. Read by load tests to
// tell waiting for the lock from other delays.
struct ChartBusyWaits {
  std::uint64_t Waits = 0;
  std::uint64_t WaitNanoseconds = 0;
};
ChartBusyWaits CurrentChartBusyWaits();

}  // namespace zora

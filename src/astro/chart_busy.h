// The busy state of the external ephemeris library: one lock for the whole process around every
// call into it, and the count of the calls that had to wait for it. Debian's build of the library
// keeps its computing state per thread (calls from many threads at once give each thread the
// values it gets alone), so the calls of several threads hold the state together (shared);
// closing the library, which pulls it from under every thread, holds it alone, and so does
// whoever wants every library call to wait. The rest of a chart computation runs without it.
#pragma once

#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace zora {

std::shared_mutex& ChartBusyLock();

// Takes the busy state shared for one library call and holds it until the returned lock goes. A
// caller that finds it held alone first keeps trying for a few tens of microseconds before it
// blocks, and its wait is counted.
std::shared_lock<std::shared_mutex> TakeChartBusy();

// How long library calls have waited for the busy state since the start of the process: the
// number of calls that found it held alone and their total wait. Read by load tests to tell
// waiting for the lock from other delays.
struct ChartBusyWaits {
  std::uint64_t Waits = 0;
  std::uint64_t WaitNanoseconds = 0;
};
ChartBusyWaits CurrentChartBusyWaits();

}  // namespace zora

// CPU time of the calling thread. The benchmark machines are shared, so the
// ratios against peers are taken in CPU time rather than wall time.
#pragma once

#include <ctime>

namespace pixolo::bench {

inline double ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

}  // namespace pixolo::bench

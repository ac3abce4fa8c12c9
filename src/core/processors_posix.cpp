// Processor count from the scheduler's affinity set (every platform but Windows).
#if !defined(_WIN32)

#include <sched.h>

#include <thread>

#include "core/processors.h"

namespace decompiler {

int AvailableProcessors() {
#if defined(CPU_COUNT)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
#endif
  unsigned hc = std::thread::hardware_concurrency();
  return hc == 0 ? 1 : static_cast<int>(hc);
}

}  // namespace decompiler

#endif

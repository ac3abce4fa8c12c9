// Processor count from the process's affinity mask (Windows).
#if defined(_WIN32)

#include <windows.h>

#include <bit>
#include <thread>

#include "core/processors.h"

namespace decompiler {

int AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return std::popcount(static_cast<unsigned long long>(process));
  unsigned hc = std::thread::hardware_concurrency();
  return hc == 0 ? 1 : static_cast<int>(hc);
}

}  // namespace decompiler

#endif

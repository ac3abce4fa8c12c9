// How many processors this process may run on.
#pragma once

namespace decompiler {

// The processors in the process's affinity set, or the machine's count when that cannot be read;
// at least 1.
int AvailableProcessors();

}  // namespace decompiler

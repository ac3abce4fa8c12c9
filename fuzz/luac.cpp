// libFuzzer target over the decompile entry: every input runs in both opcode encodings and in
// exact-line mode. A crash, a sanitizer report, a leak or an internal error (result 3) is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pipeline/pipeline.h"

namespace {

void runOnce(const uint8_t* data, size_t size, int32_t roblox, const char* types, int32_t exact) {
  char* source = nullptr;
  char* error = nullptr;
  int64_t length = 0;
  int32_t rc = decompiler::luacEntry(data, static_cast<int64_t>(size), roblox, "fuzz", types, exact,
                                     &source, &length, &error);
  if (rc == 3 || rc < 0 || rc > 3) __builtin_trap();
  if (rc == 0 && (source == nullptr || error != nullptr)) __builtin_trap();
  if (rc != 0 && (source != nullptr || length != 0)) __builtin_trap();
  std::free(source);
  std::free(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  decompiler::isBytecodeEntry(data, static_cast<int64_t>(size));
  runOnce(data, size, 0, "", 0);
  runOnce(data, size, 1, "none", 0);
  runOnce(data, size, static_cast<int32_t>(size & 1), "", 1);
  // Every input takes the whole road, not a cache hit.
  decompiler::ClearCache();
  return 0;
}

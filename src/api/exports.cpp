// The five C exports, forwarding to the library's entry points.
#include <cstdlib>

#include "kestrune.h"
#include "pipeline/pipeline.h"

extern "C" {

// Forwards the C interface to the C++ entry points, passing pointers and status codes through
// unchanged. The text that kestrune_luac hands back through its out parameters is released with
// kestrune_free. Clearing the cache swallows exceptions, since none may cross into a C caller.
KESTRUNE_API void kestrune_clear_cache(void) {
  try {
    decompiler::ClearCache();
  } catch (...) {
  }
}

KESTRUNE_API void kestrune_free(void* ptr) { std::free(ptr); }

KESTRUNE_API int32_t kestrune_is_bytecode(const uint8_t* data, int64_t length) {
  return decompiler::isBytecodeEntry(data, length);
}

KESTRUNE_API int32_t kestrune_luac(const uint8_t* data, int64_t length, int32_t roblox_encoding,
                                   const char* script_name, const char* smart_types,
                                   int32_t exact_bytecode, char** out_source, int64_t* out_length,
                                   char** out_error) {
  return decompiler::luacEntry(data, length, roblox_encoding, script_name, smart_types,
                               exact_bytecode, out_source, out_length, out_error);
}

KESTRUNE_API const char* kestrune_version(void) {
  // Built on the first call and kept for the life of the process, so later calls return the same
  // pointer. If the copy fails, the constant itself serves.
  static const char* version = [] {
    const char* v = decompiler::mallocCopy(decompiler::kVersion);
    return v ? v : decompiler::kVersion;
  }();
  return version;
}

}  // extern "C"

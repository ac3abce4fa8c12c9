// The decompile pipeline: what other folders (and the exports) may use.
//
// One request runs: options -> result cache -> parse -> main-prototype decoding check ->
// optimisation level -> Emitter -> fact precomputation -> emission -> script-wide passes ->
// header, directives and joining.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/bytecode.h"
#include "core/error.h"
#include "core/literals.h"
#include "core/opcodes.h"
#include "core/tables.h"
#include "core/version.h"
#include "deinline/deinline.h"

namespace decompiler {

// Decompiles one chunk through the result cache. `data` is the request's private copy of the
// input. Safe to call from several threads at once.
Result<std::string> DecompileWithOptions(std::string_view data, bool roblox,
                                         std::string_view scriptName, std::string_view smartTypes,
                                         bool exactBytecode, bool skipPrecompute);

// Empties the result cache.
void ClearCache();
// Number of results held by the cache.
size_t CacheSize();

// One request without the cache; scriptName and smartTypes are already sanitised and normalised.
// mode other than Rewrite is for comparisons in tests and benchmarks: LevelOnly still decides
// the level but neither searches for nor restores inlined local functions; Off also leaves the
// level undecided.
Result<std::string> decompileUncachedWithMode(std::string_view data, bool roblox,
                                              std::string_view scriptName,
                                              std::string_view smartTypes, bool exactBytecode,
                                              bool skipPrecompute,
                                              DeinlineMode mode = DeinlineMode::Rewrite);

// Stage timing for benchmarks. While a clock is installed on a thread, every uncached request on
// that thread calls stageDone at the end of each stage ("parse", "decode+level", "analysis",
// "translate+structure", then one call per script-wide text pass, then "assemble"); with a clock
// installed the facts of every prototype are built in the "analysis" stage on the request's own
// thread. Without a clock (the default) requests run as usual.
class StageClock {
 public:
  virtual ~StageClock() = default;
  virtual void stageDone(std::string_view stage) = 0;
};
// Installs clock (nullptr removes it) on the calling thread; gives the one it replaces.
StageClock* SetStageClock(StageClock* clock);

// True when at least one prototype carries line information.
bool hasAnyLineInfo(const Bytecode& bytecode);

// The version as shown to users (kVersion with a leading "v") and the first output line.
std::string DisplayVersion();
std::string FormatHeader();

// ---- Entry points behind the C exports -----------------------------------------------

// A malloc'ed NUL-terminated copy, or nullptr when the allocation fails.
char* mallocCopy(std::string_view s);
// The caller's buffer checks: "input data is empty", "input data pointer is null",
// "input data length out of range", in that order.
Status checkInputBuffer(const uint8_t* data, int64_t length);
// kestrune_luac: copies the input once, decompiles, maps the outcome to 0/1/2/3 and never lets
// an exception escape.
int32_t luacEntry(const uint8_t* data, int64_t length, int32_t roblox_encoding,
                  const char* script_name, const char* smart_types, int32_t exact_bytecode,
                  char** out_source, int64_t* out_length, char** out_error);
// kestrune_is_bytecode: 1 when the bytes parse as a container, else 0.
int32_t isBytecodeEntry(const uint8_t* data, int64_t length);

}  // namespace decompiler

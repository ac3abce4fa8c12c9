// De-inlining and the optimisation level: what other folders may use.
#pragma once

#include <string_view>
#include <vector>

#include "core/bytecode.h"
#include "core/opcodes.h"

namespace decompiler {

// The optimisation level a chunk was compiled with: -1 (not determined), 0, 1 or 2.
struct OptimizeLevel {
  int Level = -1;

  // "--!optimize N" for a known level, "" for -1.
  std::string_view Directive() const;
};

struct OptimizeDetection {
  OptimizeLevel Level;
  // Indexed by prototype; an empty entry means "decode again when needed". Both lists are empty
  // when the level could not be scanned.
  std::vector<std::optional<DecodedInstructions>> Decoded;
};

// Detects the level and undoes inlined local functions, rewriting prototypes of `bytecode` in
// place. Never fails.
OptimizeDetection detectOptimizeLevelForDecompileWithDecoded(Bytecode& bytecode, bool roblox);

}  // namespace decompiler

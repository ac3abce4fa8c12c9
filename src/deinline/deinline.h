// De-inlining and the optimisation level: what other folders may use.
#pragma once

#include <optional>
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

// Signs of the optimisation level, scanned over every prototype of a chunk.
struct optimizeSignals {
  bool envAccess = false;                   // "getfenv" / "setfenv" named anywhere
  bool o1Opcodes = false;                   // an opcode only level 1 and up emits
  bool closureWithoutUpvalues = false;      // NEWCLOSURE of a child without upvalues
  bool immutableCaptureClosure = false;     // main-prototype NEWCLOSURE that could be shared
  bool importableGlobalRead = false;        // GETGLOBAL of a global nothing assigns
  bool builtinCallWithoutFastcall = false;  // a builtin called without a fast call
  bool inlinedLines = false;                // an instruction above its function's first line
  bool inlinedClosure = false;  // one function created by two closure instructions (a copy)
  bool foreignLines = false;    // an instruction on a line inside another function's body
  // Signs that level 2 would have compiled differently (each needs the level-1 opcodes too):
  bool multretBuiltinCall = false;     // a fast-called one-result builtin asked for all results
  bool libraryConstantImport = false;  // math.pi or math.huge read through GETIMPORT

  // Type information written without being asked for (some function has upvalues but no
  // upvalue types): only level 2 writes it so.
  bool unrequestedTypeInfo = false;
  bool vectorConstant = false;  // a vector constant (only folding at level 2 makes one)

  // A sign that only level 2 leaves (a copied body).
  bool copiedBody() const { return inlinedLines || inlinedClosure || foreignLines; }
  // Any sign that only level 2 leaves.
  bool levelTwoOnly() const { return copiedBody() || unrequestedTypeInfo || vectorConstant; }

  // No sign of level 1 or 2 and at least one sign of level 0.
  bool isDefiniteO0() const;
};

struct optimizeSignalScan {
  optimizeSignals signals;
  bool ok = false;  // false when some prototype does not decode (all flags false, no decodings)
  // The decoding of every prototype, indexed like Protos.
  std::vector<std::optional<DecodedInstructions>> decoded;
};

// Decodes every prototype and scans it for the level signals.
optimizeSignalScan scanOptimizeSignals(const Bytecode& bytecode, bool roblox);

struct OptimizeDetection {
  OptimizeLevel Level;
  // Indexed by prototype; an empty entry means "decode again when needed". Both lists are empty
  // when the level could not be scanned.
  std::vector<std::optional<DecodedInstructions>> Decoded;
};

// What the level detection may do beyond deciding the level.
enum class DeinlineMode {
  Rewrite,    // search for inlined bodies and turn them back into calls
  LevelOnly,  // decide the level without searching for or rewriting bodies
  Off,        // decide nothing: no level, no decodings handed over
};

// Detects the level and undoes inlined local functions, rewriting prototypes of `bytecode` in
// place (never with DeinlineMode::LevelOnly). Never fails.
OptimizeDetection detectOptimizeLevelForDecompileWithDecoded(
    Bytecode& bytecode, bool roblox, DeinlineMode mode = DeinlineMode::Rewrite);

}  // namespace decompiler

// Control-flow structuring: what the structuring units share and what other
// folders may use.
//
// The structurer turns a prototype's code into nested statement lines. The
// emission driver (driver.cpp, Emitter::emitFunction) builds a Function per
// attempt, walks its whole range with `region` and finishes it with `finish`.
// Nested blocks go through `body`, which opens a scope for the registers that
// live and die inside the block. Closures met by the translation come back to
// the driver through EmissionContext::emitFunction, which Emitter implements.
//
// Operations that the structurer owns on a Function are free functions taking
// the Function first.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/facts.h"
#include "core/error.h"
#include "core/linelist.h"
#include "core/opcodes.h"
#include "core/typemodel.h"
#include "translate/function.h"

namespace decompiler {

class block;

// ---- The emission driver -----------------------------------------------------------

// Key of the per-request emission cache.
struct emitterCacheKey {
  int index = 0;
  bool main = false;
  int base = 0;
  std::string bindings;
  bool operator<(const emitterCacheKey& o) const {
    if (index != o.index) return index < o.index;
    if (main != o.main) return main < o.main;
    if (base != o.base) return base < o.base;
    return bindings < o.bindings;
  }
};

// The per-request emission context: the chunk's analysis, the request's options, the set of
// prototypes being emitted and the emission cache. One exists per uncached request.
class Emitter final : public EmissionContext {
 public:
  std::set<int> active;  // prototypes whose emission is under way
  // Finished emissions of non-main prototypes, shared with the closures that read them (never
  // changed once stored).
  std::map<emitterCacheKey, std::shared_ptr<Lines>> cache;
  // Bytes of text that emitFunction has handed out during this request (every
  // nested function counts once per enclosing emission), and the most the
  // request may hand out; 0 until the first emission works it out.
  size_t emittedBytes = 0;
  size_t emitBudget = 0;
  // Return types that function finishing inferred, by prototype: each prototype's is inferred
  // at most once per request.
  std::unordered_map<int, InferredType> returnTypes;

  // Emits one prototype through the emission cache (driver.cpp): a copy, or the shared lines.
  Result<Lines> emitFunction(int index, bool main, int base,
                             const std::vector<upvalueBinding>* bindings) override;
  Result<std::shared_ptr<const Lines>> emitShared(
      int index, bool main, int base, const std::vector<upvalueBinding>* bindings) override;
  // Emits a whole prototype as the pipeline wants it: the main prototype's lines keep their
  // line-gap sentinels for the script-wide passes, any other prototype's lose them.
  Result<Lines> EmitFunction(int index, bool main);

 private:
  // Emits one prototype through the emission cache; the lines of a non-main prototype are the
  // cached ones, the main prototype's the caller's alone.
  Result<std::shared_ptr<Lines>> emitOwned(int index, bool main, int base,
                                           const std::vector<upvalueBinding>* bindings);
};

// A fresh emitter for a parsed chunk: register prefix chosen, the default type detector
// attached and parameter types resolved by the type system.
std::unique_ptr<Emitter> NewEmitter(Bytecode bytecode, bool roblox);

// ---- Records -------------------------------------------------------------------

// What a walk of one pc range gives back.
struct regionResult {
  Lines lines;                  // statements, not indented; nesting inside is indented
  bool terminated = false;      // ends in return / break / continue
  bool hasLeading = false;      // a leading guard of the enclosing while loop was found
  std::string leadingCond;      // that guard's loop condition
  bool hasCond = false;         // a loop-end condition was found
  std::string cond;             // the until condition, or a final break guard's condition
  int condPC = 0;               // pc of the test behind a break guard's condition; 0 for until
  bool declaresLocals = false;  // set by `body` only
};

enum class LoopKind { While, Repeat, For };

// The innermost loop being emitted.
struct loopInfo {
  LoopKind kind = LoopKind::While;
  bool hasHead = false;
  int head = 0;  // the pc the loop jumps back to
  bool hasLatch = false;
  int latch = 0;               // the pc of the instruction that jumps back
  std::vector<int> continues;  // pcs a jump to which is a `continue`
  int exit = 0;                // pc after the latch; a jump there is a `break`
  int altExit = 0;             // second break target beyond the loop (for loops), 0 for none
  std::string altFlag;         // flag set before a break to altExit; empty for none
  bool hasContinue = false;    // a `continue` of this loop was written

  bool isExit(int pc) const { return pc == exit || (altExit > 0 && pc == altExit); }
  bool isContinue(int pc) const {
    for (int c : continues)
      if (c == pc) return true;
    return false;
  }
};

// ---- Region walk (region.cpp) -------------------------------------------------------

// Walks [start, end) into statements. `loop` is the innermost enclosing loop
// (nullptr for none; the walk may set its hasContinue), `join` the pc where
// control continues after this region when it is a branch (negative: none, the
// end counts as the join), `guard` the backward conditional jump closing a
// repeat body (nullptr for none).
Result<regionResult> region(Function& fn, int start, int end, loopInfo* loop, int depth,
                            bool allowLoops, int join, const Instruction* guard);

// Whether two pcs lead to the same exit (through forward jumps, or two equal
// fixed-list returns).
bool sameExit(const Function& fn, int a, int b);

// Whether nothing outside [from, to) enters the range (an empty range is dead).
bool dead(const Function& fn, int from, int to);

// Four spaces before every non-empty line.
Lines indentLines(const Lines& lines);
void indentLinesInto(Lines& out, const Lines& lines);
// The same, moving the lines in: a line with room for the indentation keeps its buffer.
void indentLinesInto(Lines& out, Lines&& lines);

// ---- Block scopes and do-blocks (scopes.cpp) -------------------------------------------

// The pcs of a block and the registers it declares (hasRegs false outside mode Normal).
struct scopeResult {
  PcBits pcs;
  bool hasRegs = false;
  regMask regs;
};

// Emits one nested block: opens its scope, walks it, declares its locals.
// `kept` registers may be declared although live on entry; `excluded` names are
// never declared here; `given` lines go before the block's statements.
Result<regionResult> body(Function& fn, int start, int end, loopInfo* loop, int depth, int join,
                          const regMask& kept, const std::vector<std::string>& excluded,
                          Lines given);

// The block's pcs (reachable from start, not below start, below end when
// end >= 0) and the registers it declares.
scopeResult scope(Function& fn, int start, int end, const regMask& kept);

// The end pc of a do block starting at pc, or nullopt.
std::optional<int> findDoBlock(Function& fn, int pc, int regionStart, int regionEnd,
                               const loopInfo* loop);

// The instruction at pc when it lies wholly before `end`; else the decompile
// error "Branch splits an instruction at word %d".
Result<Instruction> at(const Function& fn, int pc, int end);

// pcs reachable from `from` over successors; never entering `stop` (when >= 0)
// nor a pc outside `allowed` (when given).
PcBits reach(const Function& fn, int from, const PcBits* allowed, int stop);

bool isNestedClosedLifetime(const Function& fn, int blockStart, const PcBits& blockPcs, int closePC,
                            int afterPC, int reg);

// Registers captured by reference whose capture no block accounts for.
regMask uncovered(const Function& fn);

// ---- Function finishing (finish.cpp) -----------------------------------------------------

// Turns a prototype's statement lines into its final lines: the script body for
// the main prototype, else a function expression ("function(...)" ... "end").
Result<Lines> finish(Function& fn, Lines bodyLines, Lines setupLines);

// The structured emission of a whole prototype: region over all of it, then finish.
Result<Lines> emitStructuredFunction(Function& fn);

}  // namespace decompiler

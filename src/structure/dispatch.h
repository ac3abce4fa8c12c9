// The dispatch-loop fallback: a prototype whose control flow cannot be written
// with structured statements becomes a program-counter machine over a table of
// register boxes. `for` loops stay `for` statements with nested dispatch loops.
//
// Driver order: newFunction(mode Dispatch), newDispatcher, region over the
// whole code, setup, finish (setup runs after region so that the helper tables
// the region used are known). `emitDispatchLoop` does all of it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/facts.h"
#include "core/error.h"
#include "core/opcodes.h"
#include "structure/structure.h"

namespace decompiler {

class Function;

// One block of straight-line code of the dispatch loop.
struct dispatchBlock {
  int start = 0;
  Lines body;
};

class dispatcher {
 public:
  Function* fn = nullptr;
  EmissionContext* emitter = nullptr;
  int stackSize = 0;
  int parameters = 0;
  bool variadic = false;
  const DecodedInstructions* instructions = nullptr;
  std::string prefix;
  std::string pcVar;                 // prefix + "_pc"
  std::string topVar;                // prefix + "_top"
  std::string registersVar;          // prefix + "_registers"
  std::string indexVar;              // prefix + "_slot"
  PcBits boundaries;                 // pcs where blocks may start or must end
  std::map<int, Instruction> loops;  // loop preparation pc -> its latch
  // Library functions the emitted code calls by name.
  bool usesTable = false;
  bool usesAssert = false;

  Result<Lines> setup();
  Result<Lines> region(int from, int to);
  Lines switchBlocks(const std::vector<dispatchBlock>& blocks, size_t lo, size_t hi) const;
  struct step {
    Lines lines;
    int next = 0;
    bool endsBlock = false;
  };
  Result<step> instruction(int end, const Instruction& ins);
  Result<step> forLoop(int end, const Instruction& prep);
  Result<Lines> call(const std::string& callee, int k, const Instruction& ins);
  Lines arguments(int r);
  Lines storeMulti(int r);
  Result<std::string> reg(int r) const;
  std::string args();
  std::string multi();
};

Result<dispatcher> newDispatcher(Function& fn);

// The whole fallback for a Function built in mode Dispatch: the dispatch loop
// over all of its code, the prologue, and function finishing.
Result<Lines> emitDispatchLoop(Function& fn);

}  // namespace decompiler

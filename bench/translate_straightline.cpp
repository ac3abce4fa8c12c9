// Straight-line translation of big constructors and long concatenations.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/bytecode.h"
#include "core/opcodes.h"
#include "core/text.h"
#include "structure/structure.h"
#include "translate/translate.h"

namespace decompiler {
namespace {

// Assembles bytecode by hand in two shapes, a table constructor with many fields and one long
// concatenation, and times turning it into source lines. The packing helpers make single
// instruction words, the builders put them into a one-prototype program, and translateAll walks
// that prototype in a single block and returns the length of the text, or 0 on failure. Programs
// are built before the timed loop, but the emitter and function are set up anew in every iteration
// and so count towards the time.
uint32_t abc(Op op, int a, int b = 0, int c = 0) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16) |
         (uint32_t(c & 0xFF) << 24);
}
// Packs the operand d into the upper 16 bits, where abc has two 8-bit operands; the masks drop
// higher bits, so a constant index must stay within 16 bits.
uint32_t ad(Op op, int a, int d) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 0xFF) << 8) | (uint32_t(d & 0xFFFF) << 16);
}

// return {k0 = g0, k1 = g1, ...} with every value a global read.
Bytecode bigConstructor(int n) {
  Proto p;
  p.StackSize = 4;
  // The 0 is the auxiliary word that follows NEWTABLE; without it the first GETGLOBAL would be
  // taken for that word.
  p.Code = {abc(Op::NEWTABLE, 0, 8, 0), 0};
  for (int i = 0; i < n; ++i) {
    // Field i owns constants 2i (global name) and 2i+1 (key), which the auxiliary words below
    // refer to: field 3 reads constant 6 and stores under constant 7.
    p.Constants.push_back(StringConstant{concat("g", std::to_string(i))});
    p.Constants.push_back(StringConstant{concat("k", std::to_string(i))});
    // Every value passes through register 1 into the table in register 0, so the stack size does
    // not depend on n.
    p.Code.push_back(abc(Op::GETGLOBAL, 1, 0, 0));
    p.Code.push_back(static_cast<uint32_t>(2 * i));
    p.Code.push_back(abc(Op::SETTABLEKS, 1, 0, 0));
    p.Code.push_back(static_cast<uint32_t>(2 * i + 1));
  }
  p.Code.push_back(abc(Op::RETURN, 0, 2));
  Bytecode bc;
  bc.Version = 6;
  bc.Protos.push_back(std::move(p));
  return bc;
}

// return "s0" .. x .. "s1" .. x ... in one CONCAT over n registers.
Bytecode longConcat(int n) {
  Proto p;
  // Registers 1 to n hold the operands and register 0 the result.
  p.StackSize = n + 1;
  p.Constants.push_back(StringConstant{"x"});
  for (int i = 1; i <= n; ++i) {
    if (i % 2) {
      p.Constants.push_back(StringConstant{"piece" + std::to_string(i)});
      // The piece was just appended, so its index is the last one: at i = 3 the constants are x,
      // piece1, piece3 and the index is 2.
      p.Code.push_back(ad(Op::LOADK, i, static_cast<int>(p.Constants.size()) - 1));
    } else {
      p.Code.push_back(abc(Op::GETGLOBAL, i, 0, 0));
      p.Code.push_back(0);
    }
  }
  p.Code.push_back(abc(Op::CONCAT, 0, 1, n));
  p.Code.push_back(abc(Op::RETURN, 0, 2));
  Bytecode bc;
  bc.Version = 6;
  bc.Protos.push_back(std::move(p));
  return bc;
}

size_t translateAll(const Bytecode& src) {
  auto em = NewEmitter(src, false);
  em->decodedInsts.resize(em->bytecode.Protos.size());
  // Both are passed to newFunction by address and declared before fn, so they are destroyed after
  // it.
  std::map<int, bool> boxed;
  std::vector<upvalueBinding> bindings;
  auto fn = newFunction(*em, 0, true, 0, &bindings, NamingMode::Normal, &boxed);
  if (!fn.ok()) return 0;
  block b(fn.value().get());
  const facts& f = fn.value()->F();
  for (int pc : f.pcOrder) {
    const Instruction* ins = f.instructions.find(pc);
    if (!ins) continue;
    // RETURN goes through returnValues instead of translate, and ends the walk.
    if (ins->op == Op::RETURN) {
      if (!returnValues(b, *ins).ok()) return 0;
      break;
    }
    if (!translate(b, *ins).ok()) return 0;
  }
  size_t total = 0;
  for (const auto& l : b.lines) total += l.size();
  return total;
}

void BM_BigConstructor(benchmark::State& state) {
  Bytecode bc = bigConstructor(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(translateAll(bc));
  state.SetComplexityN(state.range(0));
}
// At 16,384 fields the constant indexes reach 32,767; they fit because they travel in whole
// auxiliary words, not in 8-bit operands.
BENCHMARK(BM_BigConstructor)->Range(256, 16384)->Complexity();

void BM_LongConcat(benchmark::State& state) {
  Bytecode bc = longConcat(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(translateAll(bc));
}
// The last register of CONCAT is an 8-bit operand, so n cannot exceed 255.
BENCHMARK(BM_LongConcat)->Arg(250);

}  // namespace
}  // namespace decompiler

BENCHMARK_MAIN();

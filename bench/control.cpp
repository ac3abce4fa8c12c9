// Structuring speed on long test chains, long elseif ladders and deeply nested
// loops, on synthetic prototypes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/bytecode.h"
#include "core/opcodes.h"
#include "structure/structure.h"

namespace {

using decompiler::Op;

uint32_t ABC(Op op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}
uint32_t AD(Op op, int a, int d) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(d & 0xFFFF) << 16);
}

// A main prototype with one parameter-like register 0 and the given code.
decompiler::Bytecode chunk(std::vector<uint32_t> code, int stack, int constants) {
  decompiler::Proto p;
  p.StackSize = stack;
  p.Code = std::move(code);
  for (int i = 0; i < constants; ++i) p.Constants.emplace_back(decompiler::NumberConstant{double(i)});
  decompiler::Bytecode bc;
  bc.Version = 6;
  bc.Protos.push_back(std::move(p));
  return bc;
}

void run(benchmark::State& state, const decompiler::Bytecode& bc) {
  for (auto _ : state) {
    auto em = decompiler::NewEmitter(bc, false);
    auto out = em->EmitFunction(0, true);
    if (!out.ok()) {
      state.SkipWithError(out.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(out.value().size());
  }
}

// if x == 0 and x == 1 and ... then r1 = 1 end; return r1 — one chain of n tests.
decompiler::Bytecode andChain(int n) {
  std::vector<uint32_t> code;
  code.push_back(ABC(Op::LOADNIL, 1, 0, 0));
  const int thenPC = 1 + 2 * n;
  for (int i = 0; i < n; ++i) {
    const int pc = static_cast<int>(code.size());
    code.push_back(AD(Op::JUMPXEQKN, 0, thenPC + 1 - (pc + 1)));
    code.push_back(0x80000000u | static_cast<uint32_t>(i));  // NOT: jump when x ~= k
  }
  code.push_back(AD(Op::LOADN, 1, 1));
  code.push_back(ABC(Op::RETURN, 1, 2, 0));
  return chunk(std::move(code), 2, n);
}

// if x == 0 then r1 = 0 elseif x == 1 then r1 = 1 ... end; return r1.
decompiler::Bytecode elseifLadder(int n) {
  std::vector<uint32_t> code;
  code.push_back(ABC(Op::LOADNIL, 1, 0, 0));
  const int endPC = 1 + 4 * n;
  for (int i = 0; i < n; ++i) {
    const int pc = static_cast<int>(code.size());
    code.push_back(AD(Op::JUMPXEQKN, 0, 3));  // to the next test at pc + 4
    code.push_back(0x80000000u | static_cast<uint32_t>(i));
    code.push_back(AD(Op::LOADN, 1, i));
    code.push_back(AD(Op::JUMP, 0, endPC - (pc + 3) - 1));
  }
  code.push_back(ABC(Op::RETURN, 1, 2, 0));
  return chunk(std::move(code), 2, n);
}

// if x == 0 then return 0 end if x == 1 then return 1 end ... return nil.
decompiler::Bytecode guardSequence(int n) {
  std::vector<uint32_t> code;
  for (int i = 0; i < n; ++i) {
    code.push_back(AD(Op::JUMPXEQKN, 0, 3));  // over the two-word then part
    code.push_back(0x80000000u | static_cast<uint32_t>(i));
    code.push_back(AD(Op::LOADN, 1, i));
    code.push_back(ABC(Op::RETURN, 1, 2, 0));
  }
  code.push_back(ABC(Op::RETURN, 0, 1, 0));
  return chunk(std::move(code), 2, n);
}

// n numeric for loops nested in each other around one addition.
decompiler::Bytecode nestedFor(int n) {
  std::vector<uint32_t> code;
  std::vector<int> preps;
  for (int k = 0; k < n; ++k) {
    const int a = 1 + 3 * k;
    code.push_back(AD(Op::LOADN, a, 2));      // limit
    code.push_back(AD(Op::LOADN, a + 1, 1));  // step
    code.push_back(AD(Op::LOADN, a + 2, 1));  // start
    preps.push_back(static_cast<int>(code.size()));
    code.push_back(AD(Op::FORNPREP, a, 0));  // patched below
  }
  code.push_back(ABC(Op::ADD, 0, 0, 3 * n));  // x = x + innermost variable
  for (int k = n - 1; k >= 0; --k) {
    const int a = 1 + 3 * k;
    const int loopPC = static_cast<int>(code.size());
    const int bodyStart = preps[static_cast<size_t>(k)] + 1;
    code.push_back(AD(Op::FORNLOOP, a, bodyStart - (loopPC + 1)));
    const int exitPC = loopPC + 1;
    const int prep = preps[static_cast<size_t>(k)];
    code[static_cast<size_t>(prep)] = AD(Op::FORNPREP, a, exitPC - (prep + 1));
  }
  code.push_back(ABC(Op::RETURN, 0, 2, 0));
  return chunk(std::move(code), 3 * n + 1, 0);
}

void BM_AndChain500(benchmark::State& s) { run(s, andChain(500)); }
void BM_ElseifLadder500(benchmark::State& s) { run(s, elseifLadder(500)); }
void BM_ElseifLadder38(benchmark::State& s) { run(s, elseifLadder(38)); }
void BM_GuardSequence500(benchmark::State& s) { run(s, guardSequence(500)); }
void BM_NestedFor39(benchmark::State& s) { run(s, nestedFor(39)); }
void BM_NestedFor45(benchmark::State& s) { run(s, nestedFor(45)); }

BENCHMARK(BM_AndChain500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElseifLadder500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElseifLadder38)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuardSequence500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedFor39)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedFor45)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

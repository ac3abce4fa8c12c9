// Facts of every prototype of the fixture corpus, of one large synthetic
// prototype, and the parallel precomputation against one worker.
#include "analysis/facts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/bytecode.h"
#include "structure/structure.h"

namespace {

using decompiler::Emitter;
using decompiler::Op;
using decompiler::Proto;

// Parses the fixture chunks on the first call and returns the same emitters afterwards, so a
// caller that fetches them before its timed loop measures no file reading. A missing folder gives
// an empty list, and a chunk that does not parse is left out. The reference is mutable: what one
// benchmark changes in an emitter is seen by those that run later.
std::vector<std::unique_ptr<Emitter>>& corpus() {
  static std::vector<std::unique_ptr<Emitter>> all = [] {
    std::vector<std::unique_ptr<Emitter>> out;
    std::filesystem::path root(KESTRUNE_FIXTURES_DIR);
    if (!std::filesystem::exists(root)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (!e.is_regular_file() || e.path().extension() != ".luauc") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      auto bc = decompiler::ParseBytecode(data);
      if (!bc.ok()) continue;
      auto em = std::make_unique<Emitter>();
      em->bytecode = std::move(bc).value();
      // Only the file name decides the encoding; a folder with ".roblox." in its name has no
      // effect.
      em->roblox = e.path().filename().string().find(".roblox.") != std::string::npos;
      out.push_back(std::move(em));
    }
    return out;
  }();
  return all;
}

uint32_t ABC(Op op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}
// The mask keeps the low 16 bits of a signed offset, so -2 is stored as 0xFFFE. Jump offsets count
// from the word after the jump.
uint32_t AD(Op op, int a, int d) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(d & 0xFFFF) << 16);
}

// A prototype of about `words` code words: branches, calls, numeric loops and
// closures capturing by reference with CLOSEUPVALS, over 40 registers.
std::vector<Proto> syntheticProtos(size_t words) {
  Proto p;
  p.StackSize = 64;
  p.Parameters = 2;
  p.Children = {1};
  std::vector<uint32_t>& c = p.Code;
  // A segment adds 12 words, or 16 with a closure, so the check leaves room for the longest one
  // and the final RETURN brings the total to at most `words`.
  for (int seg = 0; c.size() + 16 < words; ++seg) {
    // a stays within 2 to 18, b within 20 to 32 and r within 3 to 32. As r overlaps the other two,
    // the ADD can read values left by earlier segments.
    const int a = 2 + seg % 17, b = 20 + seg % 13, r = 3 + (seg * 7) % 30;
    c.push_back(AD(Op::LOADN, a, seg & 0x7FFF));
    c.push_back(ABC(Op::ADD, b, a, r));
    // Jumps over both MOVEs and the CALL to the first LOADN of the loop setup, so the write to r
    // happens on one path only.
    c.push_back(AD(Op::JUMPIFNOT, a, 3));
    c.push_back(ABC(Op::MOVE, r, b, 0));
    c.push_back(ABC(Op::MOVE, 34, a, 0));
    c.push_back(ABC(Op::CALL, 34, 2, 2));
    c.push_back(AD(Op::LOADN, 40, 3));
    c.push_back(AD(Op::LOADN, 41, 1));
    c.push_back(AD(Op::LOADN, 42, 1));
    // This is word 9 of the segment and its exit is 9 + 1 + 2 = 12, just past the FORNLOOP. That
    // one, at word 11, goes back to 12 - 2 = 10, the ADD.
    c.push_back(AD(Op::FORNPREP, 40, 2));
    c.push_back(ABC(Op::ADD, a, a, 42));
    c.push_back(AD(Op::FORNLOOP, 40, -2));
    if (seg % 10 == 0) {
      c.push_back(AD(Op::NEWCLOSURE, 50, 0));
      // The captures must directly follow the NEWCLOSURE and match the child's two upvalues:
      // register 45 by reference, then a by value.
      c.push_back(ABC(Op::CAPTURE, 1, 45, 0));
      c.push_back(ABC(Op::CAPTURE, 0, a, 0));
      c.push_back(ABC(Op::CLOSEUPVALS, 45, 0, 0));
    }
  }
  c.push_back(ABC(Op::RETURN, 20, 2, 0));
  Proto child;
  child.StackSize = 2;
  child.Upvalues = 2;
  child.Code = {ABC(Op::RETURN, 0, 1, 0)};
  return {std::move(p), std::move(child)};
}

std::unique_ptr<Emitter> emitterOf(std::vector<Proto> protos) {
  auto e = std::make_unique<Emitter>();
  e->bytecode.Protos = std::move(protos);
  return e;
}

// Every prototype of every fixture chunk, built afresh each round.
void BM_FactsCorpus(benchmark::State& state) {
  auto& all = corpus();
  size_t protos = 0;
  for (auto _ : state) {
    for (auto& e : all) {
      for (size_t i = 0; i < e->bytecode.Protos.size(); ++i) {
        auto f = e->computeFacts(static_cast<int>(i));
        if (!f.ok()) state.SkipWithError(f.error().Message.c_str());
        // Counts over all rounds, because a kIsRate counter is divided by the time of the whole
        // run.
        ++protos;
      }
    }
  }
  state.counters["protos/s"] =
      benchmark::Counter(static_cast<double>(protos), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FactsCorpus)->Unit(benchmark::kMillisecond);

// One prototype of about 30,000 instructions.
void BM_FactsSynthetic30k(benchmark::State& state) {
  auto e = emitterOf(syntheticProtos(30000));
  state.counters["words"] = static_cast<double>(e->bytecode.Protos[0].Code.size());
  for (auto _ : state) {
    auto f = e->computeFacts(0);
    if (!f.ok()) state.SkipWithError(f.error().Message.c_str());
    if (f.ok()) state.counters["chains"] = static_cast<double>((*f)->defUse->UseDefs.pool.size());
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FactsSynthetic30k)->Unit(benchmark::kMillisecond);

// `if c then f() end` repeated `blocks` times, c a parameter: the function register is
// written only inside the separate blocks. With range(1) = 1 the register is instead
// assigned in every block and read once after the last one.
std::vector<Proto> ifChainProtos(int blocks, bool readAfter) {
  Proto p;
  p.StackSize = 4;
  p.Parameters = 1;
  std::vector<uint32_t>& c = p.Code;
  for (int i = 0; i < blocks; ++i) {
    c.push_back(AD(Op::JUMPIFNOT, 0, readAfter ? 1 : 2));
    c.push_back(AD(Op::LOADN, 1, i & 0x7FFF));
    if (!readAfter) c.push_back(ABC(Op::CALL, 1, 1, 1));
  }
  // Every block can be skipped, so with readAfter each LOADN may be the last one run before this
  // RETURN: 5000 blocks give the single read 5000 possible definitions.
  c.push_back(readAfter ? ABC(Op::RETURN, 1, 2, 0) : ABC(Op::RETURN, 0, 1, 0));
  return {std::move(p)};
}

void BM_FactsIfChain(benchmark::State& state) {
  auto e = emitterOf(ifChainProtos(static_cast<int>(state.range(0)), state.range(1) != 0));
  for (auto _ : state) {
    auto f = e->computeFacts(0);
    if (!f.ok()) state.SkipWithError(f.error().Message.c_str());
    if (f.ok()) state.counters["chains"] = static_cast<double>((*f)->defUse->UseDefs.pool.size());
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FactsIfChain)->Args({5000, 0})->Args({5000, 1})->Unit(benchmark::kMillisecond);

// A chunk of all corpus prototypes in one: one worker (sequential) against many.
std::vector<Proto> bigChunk() {
  std::vector<Proto> out;
  for (auto& e : corpus()) {
    const int base = static_cast<int>(out.size());
    for (Proto p : e->bytecode.Protos) {
      // Prototype indices are local to their chunk and must move with it: with 12 prototypes
      // already in `out`, child 3 becomes 15. The loop works on copies, so the shared corpus keeps
      // its own indices.
      for (int& c : p.Children) c += base;
      for (auto& k : p.Constants)
        if (auto* cc = std::get_if<decompiler::ClosureConstant>(&k)) cc->Proto += base;
      out.push_back(std::move(p));
    }
    // Tested between chunks only, so the last chunk goes in whole, even past 4000, and no child
    // index points outside the list.
    if (out.size() > 4000) break;
  }
  return out;
}

void BM_Precompute(benchmark::State& state) {
  static const std::vector<Proto> protos = bigChunk();
  const int workers = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // A new emitter each round keeps facts stored by the previous round from being reused; copying
    // the prototypes is not timed.
    auto e = emitterOf(protos);
    state.ResumeTiming();
    if (workers <= 1) {
      for (size_t i = 0; i < protos.size(); ++i)
        benchmark::DoNotOptimize(e->getFacts(static_cast<int>(i)));
    } else {
      decompiler::precomputeFactsWith(*e, workers);
    }
    // Destroys the emitter while the clock is stopped; left to the end of the scope, it would be
    // timed.
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
  state.counters["protos"] = static_cast<double>(protos.size());
}
// Wall-clock time is needed because the default CPU time covers the main thread and would miss the
// work of other threads.
BENCHMARK(BM_Precompute)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Recognising inlined bodies in a caller with 2,000 inlined call sites of 50 small functions
// (bench/data/inlined_2000.luau, compiled at level 2): the records, the matcher with the
// safety test over every position of the caller, and the call-line placement.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/analysis.h"
#include "deinline/internal.h"

namespace {

using namespace decompiler;

const Bytecode* chunk() {
  static const std::unique_ptr<Bytecode> bc = []() -> std::unique_ptr<Bytecode> {
    std::filesystem::path p =
        std::filesystem::path(KESTRUNE_SOURCE_DIR) / "bench" / "data" / "inlined_2000.O2g1.luauc";
    std::ifstream in(p, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = ParseBytecode(data);
    if (!parsed.ok()) return nullptr;
    return std::make_unique<Bytecode>(std::move(parsed).value());
  }();
  return bc.get();
}

bool isCandidate(const Bytecode& bc, const protoInfos& records, int i) {
  const Proto& p = bc.Protos[static_cast<size_t>(i)];
  const protoInfo& r = records[static_cast<size_t>(i)];
  return i != bc.Main && r.uniqueDef && !p.Variadic && !p.Code.empty() &&
         p.LineInfo.size() == p.Code.size() && p.LineDefined > 0 && r.nrets >= 0 && !r.hasClosure &&
         !r.hasCloseUV && r.firstLine > 0;
}

// One pass over the main prototype: at every position the callees whose first line is the
// position's line are tried; the longest safe match is kept and the scan resumes after it.
std::vector<inlineMatch> scanMain(const Bytecode& bc, const protoInfos& records, const facts& f,
                                  deinlineBudget& budget) {
  std::unordered_map<int, std::vector<int>> groups;
  for (int i = 0; i < static_cast<int>(bc.Protos.size()); ++i)
    if (isCandidate(bc, records, i)) groups[records[static_cast<size_t>(i)].firstLine].push_back(i);
  const int main = bc.Main;
  const Proto& cp = bc.Protos[static_cast<size_t>(main)];
  const protoInfo& ci = records[static_cast<size_t>(main)];
  std::vector<inlineMatch> out;
  for (int j = 0; j < ci.size();) {
    const int pc = ci.at(j).PC;
    std::optional<inlineMatch> best;
    auto g = groups.find(cp.LineInfo[static_cast<size_t>(pc)]);
    if (g != groups.end()) {
      for (int callee : g->second) {
        if (!calleeAccessible(bc, records, main, callee, pc)) continue;
        auto m = matchInlinedCall(bc, records, main, j, callee, &budget);
        if (!m || !isMatchSafe(bc, records, f, *m)) continue;
        if (!best || m->exitPC - m->startPC > best->exitPC - best->startPC) best = std::move(m);
      }
    }
    if (!best) {
      ++j;
      continue;
    }
    const int next = ci.pcToIdx(best->exitPC);
    out.push_back(std::move(*best));
    if (next < 0) break;
    j = next;
  }
  return out;
}

// Records, liveness, scan and call lines, from the parsed chunk.
void BM_DeinlineWholeCaller(benchmark::State& state) {
  const Bytecode* bc = chunk();
  if (!bc) {
    state.SkipWithError("chunk not found");
    return;
  }
  size_t found = 0;
  for (auto _ : state) {
    auto records = analyzeForDeinlineWithDecoded(*bc, false, {});
    auto ctx = NewAnalysisContext(*bc, false);
    auto f = ctx->computeLivenessFacts(bc->Main, (*records)[static_cast<size_t>(bc->Main)].insts);
    deinlineBudget budget(int64_t(1) << 30);
    auto matches = scanMain(*bc, *records, **f, budget);
    resolveInlinedCallLines(*bc, *records, **f, bc->Main, matches);
    found = matches.size();
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["matches"] = static_cast<double>(found);
  state.counters["per_site"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeinlineWholeCaller)->Unit(benchmark::kMillisecond);

// The scan alone, records and liveness built beforehand.
void BM_DeinlineMatchScan(benchmark::State& state) {
  const Bytecode* bc = chunk();
  if (!bc) {
    state.SkipWithError("chunk not found");
    return;
  }
  auto records = analyzeForDeinlineWithDecoded(*bc, false, {});
  auto ctx = NewAnalysisContext(*bc, false);
  auto f = ctx->computeLivenessFacts(bc->Main, (*records)[static_cast<size_t>(bc->Main)].insts);
  size_t found = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    deinlineBudget budget(int64_t(1) << 30);
    auto matches = scanMain(*bc, *records, **f, budget);
    found = matches.size();
    steps = (int64_t(1) << 30) - budget.left();
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["matches"] = static_cast<double>(found);
  state.counters["budget_steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_DeinlineMatchScan)->Unit(benchmark::kMillisecond);

void BM_DeinlineCallLines(benchmark::State& state) {
  const Bytecode* bc = chunk();
  if (!bc) {
    state.SkipWithError("chunk not found");
    return;
  }
  auto records = analyzeForDeinlineWithDecoded(*bc, false, {});
  auto ctx = NewAnalysisContext(*bc, false);
  auto f = ctx->computeLivenessFacts(bc->Main, (*records)[static_cast<size_t>(bc->Main)].insts);
  deinlineBudget budget(int64_t(1) << 30);
  const auto found = scanMain(*bc, *records, **f, budget);
  for (auto _ : state) {
    auto matches = found;
    resolveInlinedCallLines(*bc, *records, **f, bc->Main, matches);
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["matches"] = static_cast<double>(found.size());
}
BENCHMARK(BM_DeinlineCallLines)->Unit(benchmark::kMillisecond);

// The caller's liveness facts, which the safety test and the call lines read.
void BM_DeinlineCallerLiveness(benchmark::State& state) {
  const Bytecode* bc = chunk();
  if (!bc) {
    state.SkipWithError("chunk not found");
    return;
  }
  auto records = analyzeForDeinlineWithDecoded(*bc, false, {});
  auto ctx = NewAnalysisContext(*bc, false);
  for (auto _ : state) {
    auto f = ctx->computeLivenessFacts(bc->Main, (*records)[static_cast<size_t>(bc->Main)].insts);
    benchmark::DoNotOptimize(f.ok());
  }
  state.counters["instructions"] =
      static_cast<double>((*records)[static_cast<size_t>(bc->Main)].size());
}
BENCHMARK(BM_DeinlineCallerLiveness)->Unit(benchmark::kMillisecond);

uint32_t ABC(Op op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}

// A minified chunk: one line, a callee of n additions and a caller of n additions ending in a
// subtraction, which look like the callee's body from every position until the very end, so
// that every attempt walks to the end of the caller. The search budget keeps the scan bounded.
void BM_DeinlineAdversarialScan(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Bytecode bc;
  Proto callee;
  callee.Parameters = 1;
  callee.StackSize = 4;
  callee.LineDefined = 1;
  callee.Constants = {NumberConstant{1}};
  Proto caller;
  caller.StackSize = 8;
  caller.Children = {1};
  caller.Constants = {NumberConstant{1}};
  caller.Code.push_back(static_cast<uint32_t>(Op::NEWCLOSURE) | (7u << 8));
  for (int i = 0; i < n; ++i) {
    callee.Code.push_back(ABC(Op::ADDK, 1, i == 0 ? 0 : 1, 0));
    caller.Code.push_back(ABC(i == n - 1 ? Op::SUBK : Op::ADDK, 5, i == 0 ? 4 : 5, 0));
  }
  callee.Code.push_back(ABC(Op::RETURN, 1, 2, 0));
  caller.Code.push_back(ABC(Op::RETURN, 0, 1, 0));
  callee.LineInfo.assign(callee.Code.size(), 1);
  caller.LineInfo.assign(caller.Code.size(), 1);
  bc.Protos = {caller, callee};
  bc.Main = 0;
  auto records = analyzeForDeinlineWithDecoded(bc, false, {});
  auto ctx = NewAnalysisContext(bc, false);
  auto f = ctx->computeLivenessFacts(0, (*records)[0].insts);
  int64_t steps = 0;
  size_t found = 0;
  for (auto _ : state) {
    deinlineBudget budget(kSearchSteps);
    auto matches = scanMain(bc, *records, **f, budget);
    steps = kSearchSteps - budget.left();
    found = matches.size();
  }
  state.counters["budget_steps"] = static_cast<double>(steps);
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_DeinlineAdversarialScan)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Call lines of n adjacent bodies without any evidence: every one falls back to the estimate,
// which walks the code before it; the placement's own budget keeps this bounded.
void BM_DeinlineAdversarialCallLines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Proto caller;
  caller.StackSize = 8;
  caller.LineDefined = 0;
  for (int i = 0; i < n; ++i) {
    caller.Code.push_back(ABC(Op::JUMPIFNOT, 0, 0, 0));
    caller.LineInfo.push_back(2 * i + 1);
    caller.Code.push_back(ABC(Op::LOADNIL, 1, 0, 0));
    caller.LineInfo.push_back(2 * i + 2);
  }
  caller.Code.push_back(ABC(Op::RETURN, 0, 1, 0));
  caller.LineInfo.push_back(2 * n + 1);
  Bytecode bc;
  bc.Protos = {caller};
  auto records = analyzeForDeinlineWithDecoded(bc, false, {});
  auto ctx = NewAnalysisContext(bc, false);
  auto f = ctx->computeLivenessFacts(0, (*records)[0].insts);
  std::vector<inlineMatch> found;
  for (int i = 0; i < n; ++i) {
    inlineMatch m;
    m.startPC = 2 * i + 1;
    m.exitPC = 2 * i + 2;
    found.push_back(m);
  }
  for (auto _ : state) {
    auto matches = found;
    resolveInlinedCallLines(bc, *records, **f, 0, matches);
    benchmark::DoNotOptimize(matches.data());
  }
}
BENCHMARK(BM_DeinlineAdversarialCallLines)->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_DeinlineRecords(benchmark::State& state) {
  const Bytecode* bc = chunk();
  if (!bc) {
    state.SkipWithError("chunk not found");
    return;
  }
  for (auto _ : state) {
    auto records = analyzeForDeinlineWithDecoded(*bc, false, {});
    benchmark::DoNotOptimize(records->data());
  }
}
BENCHMARK(BM_DeinlineRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

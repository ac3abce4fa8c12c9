// Temporary elimination and the name-candidate machinery on synthetic scripts of 5,000 to 20,000
// lines with one local for every four lines, in the shapes the emitter writes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "lines/lines.h"
#include "naming/naming.h"

namespace decompiler {
namespace {

std::string r(int k) { return "r" + std::to_string(k); }

// One function of 20 lines and five register locals per step, with every kind of temporary the
// passes remove, a sprinkling of top-level locals, and the calls the call-site rule reads.
Lines syntheticScript(int targetLines) {
  Lines out;
  out.reserve(static_cast<size_t>(targetLines) + 32);
  const std::string gap(kLineGapSentinel);
  out.push_back("local Players = game:GetService(\"Players\")");
  out.push_back("local total = 0");
  out.push_back("local function giveCoins(player, amount)");
  out.push_back("    total = total + amount");
  out.push_back("end");
  int reg = 0;
  for (int step = 0; static_cast<int>(out.size()) < targetLines; ++step) {
    const std::string a = r(reg++), b = r(reg++), c = r(reg++), d = r(reg++), e = r(reg++);
    const std::string k = std::to_string(step);
    out.push_back("local function f" + k + "(p, q)");
    out.push_back("    local " + a);
    out.push_back("    " + a + " = p + " + k);     // declaration merged with its assignment
    out.push_back("    local " + b + " = -" + k);  // a negative literal read once
    out.push_back("    print(-" + b + ", " + a + ")");
    out.push_back("    local " + c + " = q");  // a local read once
    out.push_back("    total = " + c + " + total");
    out.push_back("    local " + c + "_1 = " + a);  // a snapshot of a local that never changes
    out.push_back("    Players.PlayerAdded:Connect(function(plr)");
    out.push_back("        giveCoins(plr, " + c + "_1)");
    out.push_back("    end)");
    out.push_back("    local " + d + " = {}");
    out.push_back("    for i = 1, " + a + " do");
    out.push_back("        " + d + "[#" + d + " + 1] = " + d + "[1]");
    out.push_back("    end");
    out.push_back(gap);
    out.push_back("    local " + e);
    out.push_back("    " + a + ", " + e + " = pcall(giveCoins, " + d + ", 1)");
    out.push_back("    local " + r(reg) + " = " + a + " + " + e);
    out.push_back("    return " + r(reg++));  // returned at once
    out.push_back("end");
    if (step % 8 == 0) {  // a top-level local read once further down
      out.push_back("local " + r(reg) + " = f" + k + "(1, 2)");
      out.push_back("giveCoins(" + r(reg++) + ", 5)");
    }
  }
  return out;
}

void BM_EliminateTempVars(benchmark::State& state) {
  const Lines script = syntheticScript(static_cast<int>(state.range(0)));
  size_t left = 0;
  for (auto _ : state) {
    Lines out = eliminateTempVars(script, "r", false);
    left = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.counters["removed"] = static_cast<double>(script.size() - left);
}
BENCHMARK(BM_EliminateTempVars)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_EliminateTempVarsWithLineInfo(benchmark::State& state) {
  const Lines script = syntheticScript(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Lines out = eliminateTempVars(script, "r", true);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
}
BENCHMARK(BM_EliminateTempVarsWithLineInfo)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// What a usage-based renaming does for every register local: the evidence of its scope (through
// the register line index), the call-site candidate, a free name and the replacement. Second
// argument 1: names are allocated through a ScopedNameIndex kept up to date with the edits, and
// the call sites and the replacement read only the lines the register line index lists.
void BM_RenameEveryLocal(benchmark::State& state) {
  const Lines script = syntheticScript(static_cast<int>(state.range(0)));
  const bool indexed = state.range(1) != 0;
  size_t locals = 0;
  for (auto _ : state) {
    Lines lines = script;
    const FuncSignatures sigs = buildFuncSignatures(lines);
    const RegLineIndex index = buildRegLineIndex(lines, "r");
    std::unique_ptr<ScopedNameIndex> names;
    if (indexed) names = std::make_unique<ScopedNameIndex>(lines, "r");
    locals = 0;
    for (int j = 0; j < static_cast<int>(lines.size()); ++j) {
      std::string_view t = trimSpace(lines[static_cast<size_t>(j)]);
      if (!startsWith(t, "local r") || startsWith(t, "local function")) continue;
      std::string_view rest = t.substr(6);
      size_t eq = rest.find(" = ");
      std::string reg(eq == std::string_view::npos ? rest : rest.substr(0, eq));
      if (!isGeneratedReg(reg, "r")) continue;
      std::string rhs(eq == std::string_view::npos ? "" : rest.substr(eq + 3));
      ++locals;
      const int depth = indentOf(lines[static_cast<size_t>(j)]);
      const int end = blockEnd(lines, j, depth);
      auto it = index.find(reg);
      nameCandidate best =
          inferLocalUsageCandidateIndexed(lines, j + 1, end, reg, rhs, eq != std::string_view::npos,
                                          it == index.end() ? nullptr : &it->second);
      const std::vector<int>* mentions = indexed && it != index.end() ? &it->second : nullptr;
      nameCandidate site = inferFromCallSites(lines, j + 1, end, reg, "r", sigs, mentions);
      if (site.betterThan(best)) best = site;
      std::string name = allocScopedName(best.score >= kNameAcceptScore ? best.name : "value",
                                         lines, j, end, depth, "r", names.get());
      if (name.empty()) continue;
      lines[static_cast<size_t>(j)] = std::string(static_cast<size_t>(depth), ' ') + "local " +
                                      name + (rhs.empty() ? "" : " = " + rhs);
      if (names) names->update(lines, j);
      replaceInScope(lines, j + 1, end, depth, reg, name, names.get(), mentions);
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.counters["locals"] = static_cast<double>(locals);
}
BENCHMARK(BM_RenameEveryLocal)
    ->ArgsProduct({{5000, 10000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_BuildRegLineIndex(benchmark::State& state) {
  const Lines script = syntheticScript(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RegLineIndex index = buildRegLineIndex(script, "r");
    benchmark::DoNotOptimize(index.size());
  }
  state.counters["lines"] = static_cast<double>(script.size());
}
BENCHMARK(BM_BuildRegLineIndex)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace decompiler

BENCHMARK_MAIN();

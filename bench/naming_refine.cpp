// The refinement of register names by usage, alone and as part of the whole script-wide naming
// stage, over synthetic scripts of growing size whose every chunk gives each rule work: tables
// used as lists, counters, reassignments that become locals, parameters named by their fields and
// call sites, numeric and generic loops. The cost must grow with the script, not its square.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text.h"
#include "naming/naming.h"
#include "naming/refine.h"

namespace decompiler {
namespace {

// 24-line chunks, registers reused across chunks as the main function of a long script reuses
// them; every chunk declares a function the next one calls. With `scoped` each chunk stands in a
// do block of its own (as in a script of many functions); without, all chunks share the top level,
// so every rule's name is taken many times over and the later ones get numbered (instance2,
// instance3, ...): each such choice looks at the numbered names taken before it.
Lines usageScript(int targetLines, bool scoped) {
  Lines out;
  out.reserve(static_cast<size_t>(targetLines) + 32);
  for (int c = 0; static_cast<int>(out.size()) < targetLines; ++c) {
    const size_t first = out.size();
    const int base = (c * 5) % 150;
    auto reg = [base](int k) { return concat("r", std::to_string(base + k)); };
    const std::string n = std::to_string(c);
    const std::string fn = "handle" + n;
    out.push_back("local function " + fn + "(" + reg(0) + ", " + reg(1) + ")");
    out.push_back("    print(" + reg(0) + ".Character, " + reg(1) + ")");
    out.push_back("    local " + reg(2) + " = {}");
    out.push_back("    for " + reg(3) + " = 1, " + reg(1) + " do");
    out.push_back("        table.insert(" + reg(2) + ", " + reg(3) + ")");
    out.push_back("    end");
    out.push_back("    print(#" + reg(2) + ", " + reg(2) + "[1])");
    out.push_back("    return " + reg(2));
    out.push_back("end");
    out.push_back("local " + reg(0) + " = 0");
    out.push_back("for " + reg(1) + ", " + reg(2) + " in pairs(players" + n + ") do");
    out.push_back("    " + reg(0) + " += 1");
    out.push_back("    print(" + reg(2) + ".UserId)");
    out.push_back("end");
    out.push_back("local " + reg(3) + " = f" + n + "()");
    out.push_back(fn + "(" + reg(3) + ", " + reg(0) + ")");
    out.push_back(reg(3) + " = os.clock()");
    out.push_back("print(" + reg(3) + ")");
    out.push_back("if " + reg(0) + " > 1 then");
    out.push_back("    " + reg(3) + " = Instance.new(\"Part\")");
    out.push_back("    " + reg(3) + ".Parent = workspace");
    out.push_back("end");
    out.push_back("local " + reg(4) + " = \"\"");
    out.push_back(reg(4) + " ..= tostring(" + reg(0) + ")");
    if (scoped) {
      for (size_t k = first; k < out.size(); ++k) out[k] = "    " + out[k];
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(first), "do");
      out.push_back("end");
    }
  }
  return out;
}

void BM_RefineNamesSynthetic(benchmark::State& state) {
  const Lines script = usageScript(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    Lines out = refineSemanticNames(script, "r");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RefineNamesSynthetic)
    ->ArgsProduct({{5000, 10000, 20000, 40000, 80000}, {1, 0}})
    ->ArgNames({"lines", "scoped"})
    ->Unit(benchmark::kMillisecond);

// The whole stage: dead initialisers, the register-local renamer, then the refinement.
void BM_NamingStageSynthetic(benchmark::State& state) {
  const Lines script = usageScript(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    Lines out = RenameSemanticLocalsForScript(script, "r", "Module");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NamingStageSynthetic)
    ->ArgsProduct({{5000, 10000, 20000, 40000, 80000}, {1, 0}})
    ->ArgNames({"lines", "scoped"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace decompiler
BENCHMARK_MAIN();

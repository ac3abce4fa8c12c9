// Register-local renaming: the script-wide pass over the main function of every fixture chunk,
// and both passes over synthetic scripts of growing size (20,000 lines hold 5,000 locals) to show
// that the cost grows with the script, not with its square.
#include "naming/naming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bytecode.h"
#include "core/text.h"
#include "corpus.h"
#include "structure/structure.h"

namespace decompiler {
namespace {

struct emitted {
  Lines lines;
  std::string prefix;
};

// The main function's lines of every chunk, as the script-wide passes receive them.
const std::vector<emitted>& corpusLines() {
  static const std::vector<emitted> all = [] {
    std::vector<emitted> out;
    for (const CorpusChunk& c : fixtureCorpus()) {
      auto bc = ParseBytecode(c.data);
      if (!bc.ok()) continue;
      std::unique_ptr<Emitter> e = NewEmitter(std::move(bc).value(), c.roblox);
      auto lines = e->EmitFunction(e->bytecode.Main, true);
      if (lines.ok()) out.push_back({std::move(lines).value(), e->prefix});
    }
    return out;
  }();
  return all;
}

void BM_RenameScriptCorpus(benchmark::State& state) {
  const auto& chunks = corpusLines();
  int64_t lines = 0;
  for (const emitted& c : chunks) lines += static_cast<int64_t>(c.lines.size());
  for (auto _ : state) {
    for (const emitted& c : chunks) {
      Lines out = RenameSemanticLocalsForScript(c.lines, c.prefix, "Module");
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["lines_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenameScriptCorpus)->Unit(benchmark::kMillisecond);

// A script in the emitter's shape: 20-line chunks, each with five register locals (a service, a
// child that a reassignment of the same register replaces, a function value with its own locals,
// a call result) and registers reused across chunks, as the main function of a long script has.
Lines syntheticScript(int targetLines, std::vector<closureDebugHint>* hints) {
  Lines out;
  out.reserve(static_cast<size_t>(targetLines) + 32);
  for (int c = 0; static_cast<int>(out.size()) < targetLines; ++c) {
    const int base = (c * 4) % 180;
    const std::string a = concat("r", std::to_string(base)),
                      b = concat("r", std::to_string(base + 1)),
                      k = concat("r", std::to_string(base + 2)),
                      f = concat("r", std::to_string(base + 3));
    const std::string n = std::to_string(c);
    out.push_back("local " + a + " = game:GetService(\"Service" + n + "\")");
    out.push_back("local " + b + " = " + a + ":WaitForChild(\"Part" + n + "\")");
    out.push_back(b + ".Name = \"item" + n + "\"");
    out.push_back(b + " = " + b + ":FindFirstChild(\"Head\")");
    out.push_back("local " + f + " = function(r0, r1)");
    out.push_back("    local r2 = r0 + r1");
    out.push_back("    if r2 > " + b + ".Size then");
    out.push_back("        return r2 * 2");
    out.push_back("    end");
    out.push_back("    for r4 = 1, 3 do");
    out.push_back("        r2 += r4");
    out.push_back("    end");
    out.push_back("    return r2");
    out.push_back("end");
    out.push_back(std::string("--\0", 3));
    out.push_back("local " + k + " = " + f + "(1, 2)");
    out.push_back("print(" + a + ", " + b + ", " + k + ", \"" + k + " in a string\")");
    out.push_back("if " + k + " then");
    out.push_back("    " + k + " = Instance.new(\"Part\")");
    out.push_back("end");
    if (hints != nullptr) {
      hints->push_back({f, "compute" + n, false, true});
      hints->push_back({k, "result" + n, false, false});
    }
  }
  return out;
}

void BM_RenameScriptSynthetic(benchmark::State& state) {
  const Lines script = syntheticScript(static_cast<int>(state.range(0)), nullptr);
  for (auto _ : state) {
    Lines out = RenameSemanticLocalsForScript(script, "r", "Module");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.counters["locals"] = static_cast<double>(script.size() / 4);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenameScriptSynthetic)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_RenameHintsSynthetic(benchmark::State& state) {
  std::vector<closureDebugHint> hints;
  const Lines script = syntheticScript(static_cast<int>(state.range(0)), &hints);
  for (auto _ : state) {
    Lines out = renameDebugHints(script, "r", {}, hints, true);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.counters["hints"] = static_cast<double>(hints.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RenameHintsSynthetic)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace decompiler

BENCHMARK_MAIN();

// Layout passes over a synthetic 50,000-line script: the blank-line layout and the declaration
// of register locals.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text.h"
#include "lines/lines.h"

namespace decompiler {
namespace {

constexpr int kTargetLines = 50000;

// A script of top-level chunks in the emitter's shape: service lookups, functions with nested
// ifs and loops, multi-line tables, source gaps and many register locals.
Lines syntheticScript(NameSet* names) {
  // Each pass of the loop adds 27 lines after the two at the top, so 1852 passes give 50006 lines.
  // The overshoot is at most 26, well within the 64 spare lines reserved.
  Lines out;
  out.reserve(kTargetLines + 64);
  const std::string gap(kLineGapSentinel);
  int reg = 0;
  // Makes a register name and records it when the caller wants the set; a null `names` gives the
  // same script without collecting.
  auto r = [&](int k) {
    std::string n = concat("r", std::to_string(k));
    if (names != nullptr) names->insert(n);
    return n;
  };
  out.push_back("local Players = game:GetService(\"Players\")");
  out.push_back("local Lib = require(script.Lib)");
  for (int chunk = 0; static_cast<int>(out.size()) < kTargetLines; ++chunk) {
    // The declarators are evaluated left to right, so the first pass gets r0 to r3 in this order.
    // The repeat body takes a fifth, which makes 9260 names in the full script.
    std::string a = r(reg++), b = r(reg++), c = r(reg++), f = r(reg++);
    out.push_back(a + " = " + std::to_string(chunk));
    out.push_back(b + " = {");
    out.push_back("    name = \"item" + std::to_string(chunk) + "\",");
    out.push_back("    value = " + a + ",");
    out.push_back("}");
    out.push_back(gap);
    out.push_back(f + " = function(x, y)");
    out.push_back("    local total = 0");
    out.push_back("    for i = 1, x do");
    out.push_back("        if i % 2 == 0 then");
    out.push_back("            total = total + " + b + ".value");
    out.push_back("        elseif i % 3 == 0 then");
    out.push_back("            total = total - 1");
    out.push_back("        else");
    out.push_back("            break");
    out.push_back("        end");
    out.push_back("    end");
    out.push_back("    if total > y then return total end");
    out.push_back("    return y");
    out.push_back("end");
    out.push_back(c + " = " + f + "(" + a + ", 10)");
    // The string holds the name of the next register: the first pass prints "r4 in a string" two
    // lines before r4 really appears, so a plain text search would find it too early.
    out.push_back("print(" + c + ", \"r" + std::to_string(reg) + " in a string\")");
    out.push_back("repeat");
    // This name goes into the set as well, although the script already declares it with its own
    // local.
    out.push_back("    local " + r(reg++) + " = " + c);
    out.push_back("until " + c + " > 0");
    out.push_back("Players.Name = tostring(" + c + ")");
    out.push_back("return " + c);
  }
  return out;
}

void BM_FormatWhitespace(benchmark::State& state) {
  Lines script = syntheticScript(nullptr);
  for (auto _ : state) {
    Lines laid = FormatWhitespace(script);
    benchmark::DoNotOptimize(laid.data());
  }
  // Counts the input lines, not those of the laid-out result.
  state.counters["lines"] = static_cast<double>(script.size());
}
BENCHMARK(BM_FormatWhitespace)->Unit(benchmark::kMillisecond);

void BM_DeclareLocals(benchmark::State& state) {
  NameSet names;
  Lines script = syntheticScript(&names);
  names.insert("r_unused");  // one name never used: the first-use scan reads every line
  for (auto _ : state) {
    Lines declared = DeclareLocals(script, names);
    benchmark::DoNotOptimize(declared.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.counters["names"] = static_cast<double>(names.size());
}
BENCHMARK(BM_DeclareLocals)->Unit(benchmark::kMillisecond);

// Runs both passes in sequence, with the declared script going straight into the layout. The set
// holds just the names that occur in the script, without the extra unused one.
void BM_DeclareThenLayout(benchmark::State& state) {
  NameSet names;
  Lines script = syntheticScript(&names);
  for (auto _ : state) {
    Lines laid = FormatWhitespace(DeclareLocals(script, names));
    benchmark::DoNotOptimize(laid.data());
  }
}
BENCHMARK(BM_DeclareThenLayout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace decompiler

BENCHMARK_MAIN();

// The type passes over the finished script text: expression typing of every right-hand side,
// local annotation, and typed register renaming (stems, scoped allocation and replacement), alone
// and in the order the script passes run them, over synthetic scripts of growing size (20,000
// lines hold about 4,000 typed locals) to show that the cost grows with the script, not with its
// square.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "types/internal.h"
#include "types/types.h"

namespace decompiler {
namespace {

const ExternalTypeDetector* robloxDetector() { return typeDetectorRegistry().Lookup("roblox"); }

// A script in the shape the earlier passes leave: 25-line chunks with register locals of plain and
// Roblox types, a bare local assigned instances, a function with an annotated parameter, a
// compound assignment, a redeclaration whose value spans lines and a one-line function literal
// that rebinds a name. Registers are reused across chunks, as in the main function of a long
// script.
Lines syntheticScript(int targetLines) {
  Lines out;
  out.reserve(static_cast<size_t>(targetLines) + 32);
  for (int c = 0; static_cast<int>(out.size()) < targetLines; ++c) {
    const int base = (c * 5) % 180;
    auto r = [&](int k) {
      std::string name = std::to_string(base + k);
      name.insert(name.begin(), 'r');
      return name;
    };
    const std::string n = std::to_string(c);
    out.push_back("local " + r(0) + " = " + n);
    out.push_back("local " + r(1) + " = \"item" + n + "\" .. " + r(0));
    out.push_back("local " + r(2));
    out.push_back("if " + r(0) + " > 3 then");
    out.push_back("    " + r(2) + " = Instance.new(\"Part\")");
    out.push_back("else");
    out.push_back("    " + r(2) + " = workspace:FindFirstChildOfClass(\"Part\")");
    out.push_back("end");
    out.push_back("local function " + r(3) + "(" + r(4) + ": Player, r200)");
    out.push_back("    local character = " + r(4) + ".Character");
    out.push_back("    local r201 = #r200 + 1");
    out.push_back("    r201 += " + r(4) + ".UserId");
    out.push_back("    return character, r201");
    out.push_back("end");
    out.push_back(std::string("--\0", 3));
    out.push_back("local " + r(0) + " = {");
    out.push_back("    count = " + r(0) + ",");
    out.push_back("    label = " + r(1) + ",");
    out.push_back("    pick = function(r202) return r202 or " + r(0) + " end,");
    out.push_back("}");
    out.push_back("local conn" + n + " = workspace.ChildAdded:Connect(function(r203)");
    out.push_back("    print(" + r(0) + ".count, r203, \"" + r(1) + " in a string\")");
    out.push_back("end)");
    out.push_back("print(" + r(3) + "(game.Players.LocalPlayer, {}), " + r(2) + ", " + r(1) + ")");
    out.push_back("local vec" + n + " = Vector3.new(1, 2, 3) * " + r(0) + ".count");
  }
  return out;
}

// The right-hand sides of the script's declarations and assignments.
std::vector<std::string> rightHandSides(const Lines& script) {
  std::vector<std::string> out;
  for (const std::string& line : script) {
    const size_t eq = line.find(" = ");
    if (eq != std::string::npos) out.emplace_back(trimSpace(std::string_view(line).substr(eq + 3)));
  }
  return out;
}

void BM_InferSourceExprTypes(benchmark::State& state) {
  const std::vector<std::string> exprs = rightHandSides(syntheticScript(int(state.range(0))));
  const ExternalTypeDetector* detector = robloxDetector();
  const SourceTypeLookup lookup = [](std::string_view name, int, InferredType& out) {
    if (name.size() < 2 || name[0] != 'r') return false;
    out = InferredType{TypeKind::Number, false, {}};
    return true;
  };
  for (auto _ : state) {
    for (const std::string& e : exprs) {
      InferredType t = inferSourceExprType(e, 0, lookup, detector);
      benchmark::DoNotOptimize(t.Kind);
    }
  }
  state.counters["exprs"] = static_cast<double>(exprs.size());
  state.SetComplexityN(state.range(0));
}

void BM_AnnotateSmartLocals(benchmark::State& state) {
  const Lines script = syntheticScript(int(state.range(0)));
  const ExternalTypeDetector* detector = robloxDetector();
  for (auto _ : state) {
    Lines out = AnnotateSmartLocals(script, detector);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.SetComplexityN(state.range(0));
}

void BM_RenameTypedRegisters(benchmark::State& state) {
  const Lines script = syntheticScript(int(state.range(0)));
  const ExternalTypeDetector* detector = robloxDetector();
  for (auto _ : state) {
    Lines out = RenameTypedRegisters(script, "r", detector);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.SetComplexityN(state.range(0));
}

// Both passes in the order the script passes run them.
void BM_TypedTextPasses(benchmark::State& state) {
  const Lines script = syntheticScript(int(state.range(0)));
  const ExternalTypeDetector* detector = robloxDetector();
  for (auto _ : state) {
    Lines out = RenameTypedRegisters(AnnotateSmartLocals(script, detector), "r", detector);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(script.size());
  state.SetComplexityN(state.range(0));
}

#define TYPED_TEXT_SIZES(B)           \
  BENCHMARK(B)                        \
      ->Arg(5000)                     \
      ->Arg(10000)                    \
      ->Arg(20000)                    \
      ->Arg(40000)                    \
      ->Unit(benchmark::kMillisecond) \
      ->Complexity()

TYPED_TEXT_SIZES(BM_InferSourceExprTypes);
TYPED_TEXT_SIZES(BM_AnnotateSmartLocals);
TYPED_TEXT_SIZES(BM_RenameTypedRegisters);
TYPED_TEXT_SIZES(BM_TypedTextPasses);

}  // namespace
}  // namespace decompiler

BENCHMARK_MAIN();

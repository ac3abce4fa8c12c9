// Naming on whole decompiled chunks, and the passes over random lines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "naming/naming.h"
#include "pipeline/pipeline.h"

namespace decompiler {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string decompileFile(const std::string& path, std::string_view scriptName = "") {
  const std::string data = readFile(path);
  // A missing file and an empty one look the same here, since both leave no data.
  if (data.empty()) return "missing " + path;
  auto out = decompileUncachedWithMode(data, false, scriptName, "none", false, true);
  return out.ok() ? out.value() : "error: " + out.error().message();
}

// The register that held a named value is reused for a recursive function: the function must go
// on calling itself, not the earlier value.
TEST(NamingChunks, RecursiveFunctionInReusedRegister) {
  const std::string text = decompileFile(std::string(KESTRUNE_SOURCE_DIR) +
                                         "/tests/naming/data/recursive_reuse.O0g0.luauc");
  EXPECT_NE(text.find("local camera = tbl0.Camera"), std::string::npos) << text;
  // The typed renaming names the function after its type.
  EXPECT_NE(text.find("local function func0(n)"), std::string::npos) << text;
  // The call inside the body has to carry the name of the declaration. If the register's earlier
  // name won instead, this line would read "return n * camera(n - 1)" and call the wrong value.
  EXPECT_NE(text.find("return n * func0(n - 1)"), std::string::npos) << text;
  EXPECT_EQ(text.find("camera(n"), std::string::npos) << text;
}

// The lines of a case may stand anywhere in the output: neither their order nor their indentation
// is checked.
TEST(NamingChunks, SnippetsReadAsWritten) {
  const std::string dir = std::string(KESTRUNE_FIXTURES_DIR) + "/snippets/";
  struct Case {
    const char* chunk;
    const char* scriptName;
    std::vector<const char*> lines;
  };
  // In the name clash case the chunk also assigns a global called Players. A local of that name
  // would capture the assignment, so the service local becomes Players2 and the global keeps its
  // name.
  const std::vector<Case> cases = {
      {"compile-only/name_getservice.O2g0.luauc",
       "",
       {"local Players = game:GetService(\"Players\")",
        "local ReplicatedStorage = game:GetService(\"ReplicatedStorage\")",
        "if RunService:IsServer() then"}},
      {"compile-only/name_local_player_character.O2g0.luauc",
       "",
       {"local localPlayer = Players.LocalPlayer or Players.PlayerAdded:Wait()",
        "local currentCamera = workspace.CurrentCamera"}},
      {"compile-only/name_require_modules.O2g0.luauc",
       "",
       {"local Signal = require(script.Parent:WaitForChild(\"Signal\"))",
        "local Util = require(ReplicatedStorage.Modules.Util)"}},
      {"run/name_class_index_methods.O2g0.luauc",
       "",
       {"function tbl0:deposit(x)", "self.balance += x", "local self = setmetatable({}, tbl0)"}},
      {"run/name_module_return_table.O2g0.luauc", "Utils", {"local Utils = {", "return Utils"}},
      {"compile-only/name_getservice_name_clash.O2g0.luauc",
       "",
       {"local Players2 = game:GetService(\"Players\")", "Players = \"global text\""}},
      {"run/name_pcall_feature_flag.O2g1.luauc",
       "",
       {"local ok, result = pcall(function()", "local FFlagNewUI = ok and result",
        "local ok2, result2 = pcall(function()"}},
      {"run/name_coroutine_worker.O2g1.luauc",
       "",
       {"local function worker(a, b)", "local co = coroutine.create(worker)"}},
  };
  for (const Case& c : cases) {
    const std::string text = decompileFile(dir + c.chunk, c.scriptName);
    for (const char* want : c.lines) {
      bool found = false;
      size_t pos = 0;
      // Walks the text one line at a time, with pos at the start of the next line, and stops at
      // the first match.
      while (!found && pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        size_t a = line.find_first_not_of(' ');
        // The whole line after its leading spaces must equal the wanted text, so a longer line
        // that merely contains it does not count. A blank line has no first character and cannot
        // match.
        found = a != std::string::npos && line.substr(a) == want;
        // A last line without a newline moves pos to the end of the text, which ends the loop.
        pos = nl == std::string::npos ? text.size() : nl + 1;
      }
      EXPECT_TRUE(found) << c.chunk << " lacks '" << want << "':\n" << text;
    }
  }
}

// Random pieces of Luau: the passes never crash or change the number of lines.
TEST(NamingChunks, RandomLines) {
  // Quotes, brackets and block words are drawn independently, so most lines are unbalanced or not
  // valid Luau. The last piece is built with its length, 3, because a plain C string would stop at
  // the zero byte and leave just "--".
  static const std::vector<std::string> pieces = {"local ",
                                                  "function",
                                                  "(",
                                                  ")",
                                                  "r1",
                                                  "r2",
                                                  " = ",
                                                  ", ",
                                                  "end",
                                                  "for ",
                                                  " in ",
                                                  "do",
                                                  "if ",
                                                  "then",
                                                  "return ",
                                                  "nil",
                                                  "{}",
                                                  "{",
                                                  "}",
                                                  ".",
                                                  ":",
                                                  "\"",
                                                  "x",
                                                  "__index",
                                                  "@native ",
                                                  "pcall(function()",
                                                  "Instance.new(\"Part\")",
                                                  "game:GetService(\"Players\")",
                                                  "coroutine.create(f)",
                                                  "r1.new()",
                                                  "self",
                                                  "until ",
                                                  "repeat",
                                                  std::string("--\0", 3)};
  // The fixed seed makes a failing round repeatable with the same standard library; the
  // distributions may map the same numbers differently in another one.
  std::mt19937 rng(7);
  // Both ends of these ranges are included, hence the size minus one for pick.
  std::uniform_int_distribution<int> lineCount(0, 20), pieceCount(0, 7), indent(0, 3),
      pick(0, static_cast<int>(pieces.size()) - 1), flip(0, 1);
  for (int round = 0; round < 1500; ++round) {
    Lines lines;
    const int n = lineCount(rng);
    for (int i = 0; i < n; ++i) {
      // Gives 0, 4, 8 or 12 spaces, drawn without regard to the line before, so indentation and
      // block structure often disagree.
      std::string l(static_cast<size_t>(4 * indent(rng)), ' ');
      for (int k = pieceCount(rng); k > 0; --k) l += pieces[static_cast<size_t>(pick(rng))];
      lines.push_back(std::move(l));
    }
    // The hints name r1 and r2, the two registers among the pieces, with flags that vary from
    // round to round.
    std::vector<closureDebugHint> hints = {{"r1", "a", flip(rng) == 1, flip(rng) == 1},
                                           {"r2", "b", false, flip(rng) == 1}};
    // A count of 0 lines and lines with no pieces are drawn too, so the passes also meet empty
    // input.
    EXPECT_EQ(renameLocals(lines, "r", "", {}, true, hints, true).size(), lines.size());
    EXPECT_EQ(RenameSemanticLocalsForScript(lines, "r", "Mod").size(), lines.size());
    EXPECT_EQ(convertClassMethods(lines, "r", {}).size(), lines.size());
    (void)findModuleReturn(lines, "r");
  }
}

}  // namespace
}  // namespace decompiler

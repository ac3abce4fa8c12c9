// The optimisation level and the restored calls, through the whole request: the directive
// is never one of another level, level-2 chunks show the calls of their local functions
// again, and chunks without a match come out as they did without the rewrite.
#include <map>

#include "deinline/deinline.h"
#include "harness.h"
#include "pipeline/pipeline.h"

namespace decompiler::deinline_test {
namespace {

fs::path fixture(const std::string& name) { return fs::path(KESTRUNE_FIXTURES_DIR) / name; }

bool isRoblox(const fs::path& p) {
  return p.filename().string().find(".roblox.") != std::string::npos;
}

std::string decompile(const fs::path& p, DeinlineMode mode = DeinlineMode::Rewrite) {
  auto out = decompileUncachedWithMode(readFile(p), isRoblox(p), "", "roblox", false, false, mode);
  EXPECT_TRUE(out.ok()) << p;
  return out.ok() ? out.value() : std::string();
}

// The level the directive line names, or -1 without one.
int directiveLevel(const std::string& text) {
  for (int level : {0, 1, 2})
    if (text.find("\n--!optimize " + std::to_string(level) + "\n") != std::string::npos)
      return level;
  return -1;
}

std::string withoutDirective(std::string text) {
  for (int level : {0, 1, 2}) {
    const std::string line = "--!optimize " + std::to_string(level) + "\n";
    if (auto at = text.find("\n" + line); at != std::string::npos) text.erase(at + 1, line.size());
  }
  return text;
}

int detectedLevel(const fs::path& p) {
  auto bc = ParseBytecode(readFile(p));
  if (!bc.ok()) return -2;
  return detectOptimizeLevelForDecompileWithDecoded(bc.value(), isRoblox(p)).Level.Level;
}

// The programs every developer shares, each compiled at every level and debug level.
std::vector<std::string> sharedPrograms() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(KESTRUNE_FIXTURES_DIR))
    if (e.path().extension() == ".luau") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OptimizeLevel, DirectiveNeverNamesAnotherLevel) {
  const auto names = sharedPrograms();
  ASSERT_GE(names.size(), 50u);
  std::map<std::string, std::array<int, 2>> tally;  // variant -> (named, total)
  for (const std::string& name : names) {
    for (const char* variant : {"O0g0", "O0g1", "O0g2", "O1g0", "O1g1", "O1g2", "O1g1.roblox",
                                "O2g0", "O2g1", "O2g2", "O2g1.roblox"}) {
      const fs::path p = fixture(name + "." + variant + ".luauc");
      if (!fs::exists(p)) continue;
      const int compiled = variant[1] - '0';
      const int level = detectedLevel(p);
      EXPECT_TRUE(level == -1 || level == compiled) << p.filename() << " gives " << level;
      auto& t = tally[variant];
      t[0] += level == compiled;
      ++t[1];
    }
  }
  // Level 0 leaves unmistakable traces in every program; with line information a level-2
  // chunk shows its copied bodies. (Level-2 chunks without copies or types mostly cannot be
  // told from level 1; four programs compile to the same bytes at both levels.)
  for (const char* variant : {"O0g0", "O0g1", "O0g2"})
    EXPECT_EQ(tally[variant][0], tally[variant][1]) << variant;
  EXPECT_GE(tally["O2g1"][0] * 3, tally["O2g1"][1]) << "level-2 chunks with line info";
  // Most level-1 chunks call a one-result builtin for all its results, read math.pi, keep a
  // call of a tiny function or a short loop.
  for (const char* variant : {"O1g0", "O1g1", "O1g2"})
    EXPECT_GE(tally[variant][0] * 5, tally[variant][1] * 3) << variant;
}

// The level a fixture chunk was compiled at: a `--!optimize N` line at the top of its source
// overrides the file name, and native code is always compiled at level 2.
int compiledLevel(const fs::path& chunk) {
  const std::string file = chunk.filename().string();
  const auto at = file.find(".O");
  if (at == std::string::npos || at + 2 >= file.size()) return -1;
  int level = file[at + 2] - '0';
  std::ifstream in(chunk.parent_path() / (file.substr(0, at) + ".luau"));
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 5 && line.rfind("--!optimize ", 0) == 0 && line.size() > 12) level = line[12] - '0';
    const auto text = line.find_first_not_of(" \t");
    if (line.rfind("--!native", 0) == 0 ||
        (text != std::string::npos && line.compare(text, 7, "@native") == 0))
      return 2;
  }
  return level;
}

TEST(OptimizeLevel, NoFixtureChunkIsGivenAnotherLevel) {
  int chunks = 0;
  for (const auto& e : fs::recursive_directory_iterator(KESTRUNE_FIXTURES_DIR)) {
    if (e.path().extension() != ".luauc") continue;
    const int compiled = compiledLevel(e.path());
    if (compiled < 0) continue;
    ++chunks;
    const int level = detectedLevel(e.path());
    EXPECT_TRUE(level == -1 || level == compiled) << e.path() << " gives " << level;
  }
  EXPECT_GT(chunks, 2000);
}

// Chunks whose signs once passed for level 0 although they were compiled at a higher one.
TEST(OptimizeLevel, HigherLevelsAreNeverTakenForLevel0) {
  const struct {
    const char* path;
    const char* why;
  } cases[] = {
      {"snippets/run/closure_mutual_recursion.O1g1.luauc", "closures capturing by reference"},
      {"snippets/run/closure_mutual_recursion.O2g1.luauc", "closures capturing by reference"},
      {"snippets/run/name_map_by_userid.O2g1.luauc", "next() is never a fast call"},
      {"snippets/compile-only/name_time_reads.O2g1.luauc", "os.clock() is never a fast call"},
      {"snippets/compile-only/name_http_json.O1g1.roblox.luauc", "no fast call for these"},
  };
  for (const auto& c : cases)
    EXPECT_NE(detectedLevel(fixture(c.path)), 0) << c.path << ": " << c.why;
  // Closures made in loops that level 2 unrolled stand outside any loop.
  EXPECT_NE(detectedLevel(testData("closure_unrolled.O2g1.luauc")), 0);
}

// Level-2 chunks that look like level 1 (a tiny function called, a short loop kept) and the
// level-1 chunks of the same programs.
TEST(OptimizeLevel, LevelOneEvidenceHoldsOnlyWhereLevelTwoSurelyChangesTheCode) {
  const struct {
    const char* path;
    int level;  // -1: anything but level 1
  } cases[] = {
      // Calls of an empty function inlined and folded away leave `pass` one instruction long,
      // although its source costs too much to be inlined.
      {"level_hidden_fold_call.O2g1.luauc", -1},
      {"level_hidden_fold_call.O1g1.luauc", 1},  // `noop()` called from `pass`
      // An empty loop of 20 rounds (too long to unroll) around a call folded away.
      {"level_hidden_fold_loop.O2g1.luauc", -1},
      // `local f` assigned a function later: a written local is never inlined.
      {"level_forward_declared.O2g1.luauc", -1},
      {"level_forward_declared.O1g1.luauc", -1},
      // A three-round loop with a cheap body is unrolled by level 2; one function only.
      {"level_unrollable_loop.O1g1.luauc", 1},
      {"level_unrollable_loop.O2g1.luauc", -1},
  };
  for (const auto& c : cases) {
    const int level = detectedLevel(testData(c.path));
    if (c.level == 1)
      EXPECT_EQ(level, 1) << c.path;
    else
      EXPECT_NE(level, 1) << c.path;
  }
}

// Signs that need no line information: what level 2 compiles differently although it copies no
// body. Each chunk either shows its own level or none; `level` is the one it must show, -1 for
// "none of the others".
TEST(OptimizeLevel, SignsOfLevelsOneAndTwoBeyondCopiedBodies) {
  const struct {
    const char* path;
    int compiled;
    int level;
  } cases[] = {
      // math.floor(x) as the last argument: all results asked for at level 1, one at level 2.
      {"level_multret_builtin.O1g0.luauc", 1, 1},
      {"level_multret_builtin.O2g0.luauc", 2, -1},
      // math.pi / math.huge through GETIMPORT at level 1, constants at level 2.
      {"level_library_constant.O1g0.luauc", 1, 1},
      {"level_library_constant.O2g0.luauc", 2, -1},
      // The fast call's fallback costs nothing in the unrolling budget.
      {"level_unrollable_fastcall.O1g0.luauc", 1, 1},
      {"level_unrollable_fastcall.O2g0.luauc", 2, -1},
      // Unrolled loops create one function by two closure instructions of the same function.
      {"closure_unrolled.O2g0.luauc", 2, 2},
      {"closure_unrolled.O1g0.luauc", 1, -1},
      // A vector constant: only level 2 folds one.
      {"level_vector_constant.O2g0.luauc", 2, 2},
      {"level_vector_constant.O1g0.luauc", 1, -1},
      // Function types without upvalue types: written unasked, so by level 2; asked for
      // (-t1) at level 1, the types say nothing.
      {"level_unasked_types.O2g0.luauc", 2, 2},
      {"level_unasked_types.O1g0.t1.luauc", 1, -1},
      {"level_unasked_types.O1g2.t1.luauc", 1, -1},  // debug locals, each with its type
      // `(c and g or f)(3)`: the function register is written on two paths; the last write
      // before the call (f's copy) is not the only one reaching it, and level 2 inlines nothing.
      {"level_call_through_choice.O2g0.luauc", 2, -1},
      {"level_call_through_choice.O1g0.luauc", 1, -1},
  };
  for (const auto& c : cases) {
    const int level = detectedLevel(testData(c.path));
    EXPECT_TRUE(level == -1 || level == c.compiled) << c.path << " gives " << level;
    if (c.level >= 0) {
      EXPECT_EQ(level, c.level) << c.path;
    }
  }
}

// Copied bodies put lines of a function's interior into other functions; the shared programs
// at level 2 whose only sign is that.
TEST(OptimizeLevel, LinesInsideAnotherFunctionShowLevelTwo) {
  for (const char* name : {"bit32_library", "math_library", "numeric_for", "while_repeat"}) {
    auto bc = ParseBytecode(readFile(fixture(std::string(name) + ".O2g1.luauc")));
    ASSERT_TRUE(bc.ok()) << name;
    const auto scan = scanOptimizeSignals(bc.value(), false);
    ASSERT_TRUE(scan.ok) << name;
    EXPECT_TRUE(scan.signals.foreignLines) << name;
    EXPECT_EQ(detectedLevel(fixture(std::string(name) + ".O2g1.luauc")), 2) << name;
    for (const char* variant : {".O0g1.luauc", ".O1g1.luauc", ".O1g2.luauc"}) {
      auto lower = ParseBytecode(readFile(fixture(std::string(name) + variant)));
      ASSERT_TRUE(lower.ok()) << name << variant;
      EXPECT_FALSE(scanOptimizeSignals(lower.value(), false).signals.foreignLines)
          << name << variant;
    }
  }
}

TEST(OptimizeLevel, SignalsOfTheMarkedSnippets) {
  const struct {
    const char* path;
    int level;
  } cases[] = {
      {"snippets/run/opt_level0_typical.O2g1.luauc", 0},  // marked level 0 in its source
      {"snippets/run/opt_level0_conditions.O1g1.roblox.luauc", 0},
      {"snippets/run/opt_level1_small_calls.O1g1.luauc", 1},
      {"snippets/run/opt_level1_small_calls.O1g1.roblox.luauc", 1},
      {"snippets/run/opt_level2_inlined_lines.O2g1.luauc", 2},
      {"snippets/run/deinline_small_local.O2g2.luauc", 2},
      // A copied body that creates a closure: its function is created by two functions.
      {"snippets/run/closure_shared_instance.O2g1.luauc", 2},
      {"snippets/run/closure_shared_instance.O2g0.luauc", 2},
      // Without line information neither copied bodies nor early lines are visible.
      {"snippets/run/deinline_small_local.O2g0.luauc", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(detectedLevel(fixture(c.path)), c.level) << c.path;
}

TEST(OptimizeLevel, ScanOfAChunkThatDoesNotDecodeFails) {
  auto c = loadChunk(snippet("deinline_small_local.O2g1.luauc"));
  ASSERT_TRUE(c);
  Bytecode bc = c->bytecode;
  bc.Protos.back().Code.back() = 0xFFu;  // no such opcode
  EXPECT_FALSE(scanOptimizeSignals(bc, false).ok);
  auto d = detectOptimizeLevelForDecompileWithDecoded(bc, false);
  EXPECT_EQ(d.Level.Level, -1);
  EXPECT_TRUE(d.Level.Directive().empty());
  EXPECT_TRUE(d.Decoded.empty());
}

// Callee -> the number of its calls the output must show (the definition's own header aside).
const struct {
  const char* name;
  std::vector<std::pair<std::string, int>> calls;
} kRestored[] = {
    {"deinline_small_local", {{"inc", 3}}},
    {"deinline_early_return", {{"clampLow", 3}}},
    {"deinline_constant_argument", {{"mul", 2}, {"sub", 2}}},
    {"deinline_into_nested_function", {{"square", 5}}},
    {"deinline_table_result", {{"point", 2}, {"withDefault", 2}}},
    {"deinline_nested_calls", {{"addOne", 2}, {"double", 4}}},
    {"deinline_param_test", {{"label", 1}}},
    {"deinline_param_copy", {{"twice", 2}}},
    {"deinline_builtin_inside", {{"roundTo", 2}}},
    {"deinline_loop_search_results", {{"find", 2}, {"has", 2}}},
};

size_t countCalls(const std::string& text, const std::string& callee) {
  size_t n = 0;
  for (size_t at = text.find(callee + "("); at != std::string::npos;
       at = text.find(callee + "(", at + 1)) {
    const bool wordStart =
        at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) ||
                     text[at - 1] == '_' || text[at - 1] == '.' || text[at - 1] == ':');
    const bool header = at >= 9 && text.compare(at - 9, 9, "function ") == 0;
    n += wordStart && !header;
  }
  return n;
}

TEST(RestoredCalls, LevelTwoSnippetsCallTheirLocalFunctionsAgain) {
  for (const char* level : {".O2g1.luauc", ".O2g2.luauc"}) {
    for (const auto& c : kRestored) {
      const std::string text = decompile(snippet(std::string(c.name) + level));
      EXPECT_EQ(directiveLevel(text), 2) << c.name << level;
      for (const auto& [callee, calls] : c.calls)
        EXPECT_EQ(countCalls(text, callee), static_cast<size_t>(calls))
            << c.name << level << " " << callee << "\n"
            << text;
    }
  }
}

// A rewrite changes exactly the callers with matches and the functions that gained a capture,
// and the chunk still parses its own code the same way.
TEST(RestoredCalls, RewriteKeepsTheChunkConsistent) {
  for (const auto& c : kRestored) {
    const fs::path p = snippet(std::string(c.name) + ".O2g1.luauc");
    auto bc = ParseBytecode(readFile(p));
    ASSERT_TRUE(bc.ok());
    Bytecode b = bc.value();
    auto d = detectOptimizeLevelForDecompileWithDecoded(b, false);
    ASSERT_EQ(d.Level.Level, 2);
    for (size_t i = 0; i < b.Protos.size(); ++i) {
      const Proto& P = b.Protos[i];
      EXPECT_LE(P.Upvalues, kMaxUpvalues);
      EXPECT_LE(P.StackSize, kMaxStackSize);
      if (!P.LineInfo.empty()) {
        EXPECT_EQ(P.LineInfo.size(), P.Code.size()) << c.name;
      }
      for (const LocVar& v : P.LocVars) {
        EXPECT_LE(v.StartPC, v.EndPC);
        EXPECT_LE(v.EndPC, static_cast<int>(P.Code.size()));
      }
      EXPECT_TRUE(decodeInstructions(false, P).ok()) << c.name << " proto " << i;
      // A decoding handed over must be of the code as it is now.
      if (i < d.Decoded.size() && d.Decoded[i]) {
        EXPECT_EQ(P.Code, bc.value().Protos[i].Code) << c.name << " proto " << i;
      }
    }
  }
}

// Whether two chunks are the same in everything the rewrite may touch.
void expectSameChunk(const Bytecode& a, const Bytecode& b, const std::string& what) {
  ASSERT_EQ(a.Protos.size(), b.Protos.size()) << what;
  for (size_t i = 0; i < a.Protos.size(); ++i) {
    const Proto& x = a.Protos[i];
    const Proto& y = b.Protos[i];
    EXPECT_EQ(x.Code, y.Code) << what << " proto " << i;
    EXPECT_EQ(x.LineInfo, y.LineInfo) << what << " proto " << i;
    EXPECT_EQ(x.Upvalues, y.Upvalues) << what << " proto " << i;
    EXPECT_EQ(x.UpvalueNames, y.UpvalueNames) << what << " proto " << i;
    EXPECT_EQ(x.StackSize, y.StackSize) << what << " proto " << i;
    EXPECT_EQ(x.Constants.size(), y.Constants.size()) << what << " proto " << i;
    EXPECT_EQ(x.LocVars.size(), y.LocVars.size()) << what << " proto " << i;
  }
}

TEST(RestoredCalls, OneFailingPrototypeLeavesTheWholeChunkAsItWas) {
  // Callers in several functions, so that the failing one is not the first rebuilt.
  for (const char* name : {"deinline_into_nested_function", "deinline_nested_calls"}) {
    auto bc = ParseBytecode(readFile(snippet(std::string(name) + ".O2g1.luauc")));
    ASSERT_TRUE(bc.ok());
    const Bytecode before = bc.value();
    Bytecode b = before;
    auto search = findDeinlineMatchesWithDecoded(b, false, {});
    ASSERT_TRUE(search.records);
    ASSERT_FALSE(search.matches.empty()) << name;
    // A body that overlaps the one before it cannot be rewritten.
    auto& last = search.matches.rbegin()->second;
    inlineMatch broken = last.back();
    broken.startPC = last.back().exitPC - 1;
    broken.exitPC = last.back().exitPC + 1;
    last.push_back(broken);
    EXPECT_FALSE(applyDeinlineMatches(b, *search.records, search.matches, false));
    expectSameChunk(b, before, name);

    // The same matches without the broken one go through.
    last.pop_back();
    auto again = findDeinlineMatchesWithDecoded(before, false, {});
    Bytecode c = before;
    EXPECT_TRUE(applyDeinlineMatches(c, *again.records, again.matches, false));
  }
}

// A function that already holds 200 upvalues would need another one for a callee created in
// the main chunk: the rewrite is abandoned, the copied body stays, the level stays 2.
TEST(RestoredCalls, NoPrototypeIsGivenMoreThan200Upvalues) {
  const fs::path p = testData("upvalue_limit.O2g1.luauc");
  auto bc = ParseBytecode(readFile(p));
  ASSERT_TRUE(bc.ok());
  const Bytecode before = bc.value();
  int wide = -1;
  for (size_t i = 0; i < before.Protos.size(); ++i)
    if (before.Protos[i].DebugName == "wide") wide = static_cast<int>(i);
  ASSERT_GE(wide, 0);
  ASSERT_EQ(before.Protos[static_cast<size_t>(wide)].Upvalues, kMaxUpvalues);

  auto search = findDeinlineMatchesWithDecoded(before, false, {});
  ASSERT_TRUE(search.matches.count(wide)) << "the copy in the wide function is found";

  Bytecode b = before;
  auto d = detectOptimizeLevelForDecompileWithDecoded(b, false);
  EXPECT_EQ(d.Level.Level, 2);
  expectSameChunk(b, before, "upvalue_limit");
  // The callers with matches are decoded again later.
  for (const auto& [caller, list] : search.matches)
    EXPECT_FALSE(d.Decoded.at(static_cast<size_t>(caller))) << caller;

  const std::string text = decompile(p);
  EXPECT_EQ(directiveLevel(text), 2);
  EXPECT_EQ(text, decompile(p, DeinlineMode::LevelOnly))
      << "the output is the one without the rewrite";
}

// Without a match the rewrite does nothing: the output is the one made without searching, and,
// apart from the directive, the one made before the level was decided at all (only level 0
// changes more: it lays table constructors out on lines of their own).
TEST(RestoredCalls, ChunksWithoutMatchesComeOutUnchanged) {
  int compared = 0;
  for (const std::string& name : sharedPrograms()) {
    for (const char* variant : {"O0g1", "O1g1", "O1g2", "O2g1", "O2g2", "O2g1.roblox"}) {
      const fs::path p = fixture(name + "." + variant + ".luauc");
      if (!fs::exists(p)) continue;
      auto bc = ParseBytecode(readFile(p));
      ASSERT_TRUE(bc.ok()) << p;
      if (!findDeinlineMatchesWithDecoded(bc.value(), isRoblox(p), {}).matches.empty()) continue;
      const std::string with = decompile(p);
      EXPECT_EQ(with, decompile(p, DeinlineMode::LevelOnly)) << p.filename();
      if (directiveLevel(with) != 0) {
        EXPECT_EQ(withoutDirective(with), decompile(p, DeinlineMode::Off)) << p.filename();
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace decompiler::deinline_test

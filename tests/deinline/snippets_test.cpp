// The matcher, the safety test and the call lines on real level-2 chunks.
#include "harness.h"

namespace decompiler::deinline_test {
namespace {

std::string withoutLine(const std::string& s) { return s.substr(0, s.find(" line ")); }

// Without the pcs either: "callee(args)->dest".
std::string shapeOf(const std::string& s) {
  std::string t = withoutLine(s);
  const size_t at = t.find('@');
  return t.substr(0, at) + t.substr(t.find('('));
}

struct snippetCase {
  const char* name;
  std::vector<std::string> matches;  // in scan order, without lines
};

// What a scan of every caller finds in the level-2 chunks (debug level 1 and 2 alike). Not
// found: calls the compiler folded away whole, bodies whose constant arguments it moved around
// (the argument set-up of a fast call), bodies that read the callee's upvalue where the caller
// reads the register itself, a loop call paired across CALL and CALLFB, and functions that are
// variadic, reassigned, return two values or write their own parameters.
const snippetCase kSnippets[] = {
    {"deinline_small_local", {"inc@5-6(r2)->r1", "inc@6-7(r1)->r2", "inc@11-12(r2)->r7"}},
    {"deinline_early_return",
     {"clampLow@5-11(r2)->r1", "clampLow@14-20(r3)->r2", "clampLow@25-31(r8)->r7"}},
    {"deinline_constant_argument",
     {"mul@8-10(5,r2)->r4", "mul@10-11(r2,r2)->r5", "sub@11-12(10,r2)->r6", "sub@12-13(r2,1)->r7"}},
    {"deinline_into_nested_function",
     {"square@1-2(r0)->r3", "square@2-3(r0)->r5", "square@9-10(r4)->r6", "square@10-11(r4)->r8",
      "square@16-17(r5)->r4"}},
    {"deinline_table_result",
     {"point@6-9(1,r3)->r2", "point@12-15(r4,4)->r3", "withDefault@15-16(0)->r4",
      "withDefault@19-23(r6)->r5"}},
    {"deinline_nested_calls",
     {"addOne@8-9(r2)->r5", "double@9-10(r5)->r4", "double@10-11(r2)->r6", "addOne@11-12(r6)->r5",
      "double@12-13(r2)->r7", "double@13-14(r7)->r6"}},
    {"deinline_param_test", {"label@15-23(r1,4)->r6"}},
    {"deinline_param_copy", {"twice@8-11(r1)->r4", "twice@11-14(7)->r5"}},
    {"deinline_param_written", {}},
    {"deinline_not_inlined_controls", {}},
    {"deinline_multiple_results", {}},
    {"deinline_iife", {}},
    {"deinline_builtin_inside", {"roundTo@8-15(r2,2)->r4", "roundTo@15-22(r2,0.5)->r5"}},
    {"deinline_loop_search_results",
     {"find@16-27(r3,5)->r5", "find@27-38(r3,9)->r6", "has@38-49(r3,6)->r7",
      "has@49-60(r3,7)->r8"}},
    {"deinline_argument_kinds", {}},
    {"deinline_no_result", {}},
    {"deinline_recursive_outer", {}},
};

TEST(DeinlineSnippets, ScanFindsEveryCopiedBodyWithItsBindings) {
  for (const char* level : {".O2g1.luauc", ".O2g2.luauc"}) {
    for (const snippetCase& sc : kSnippets) {
      auto c = loadChunk(snippet(std::string(sc.name) + level));
      ASSERT_TRUE(c) << sc.name << level;
      // Debug level 2 keeps some copies for named locals: the same bodies at other pcs.
      const bool pcs = std::string(level) == ".O2g1.luauc";
      std::vector<std::string> got, want;
      for (const auto& s : scanChunk(*c)) {
        const std::string d = describe(*c, s.match);
        got.push_back(pcs ? withoutLine(d) : shapeOf(d));
        EXPECT_TRUE(s.safe) << sc.name << level << ": " << d;
      }
      for (const std::string& m : sc.matches) want.push_back(pcs ? m : shapeOf(m));
      EXPECT_EQ(got, want) << sc.name << level;
    }
  }
}

TEST(DeinlineSnippets, NothingWithoutLineInformation) {
  for (const snippetCase& sc : kSnippets) {
    auto c = loadChunk(snippet(std::string(sc.name) + ".O2g0.luauc"));
    ASSERT_TRUE(c) << sc.name;
    EXPECT_TRUE(scanChunk(*c).empty()) << sc.name;
  }
}

// A body whose parameter test the constant argument decided: the caller has no test, and the
// copy starts on the line of the branch that was kept.
TEST(DeinlineSnippets, FoldedParameterTests) {
  auto c = loadChunk(snippet("deinline_param_test.O2g1.luauc"));
  ASSERT_TRUE(c);
  const int main = c->bytecode.Main;
  const int label = c->named("label");
  struct folded {
    int startPC;
    const char* want;
  };
  const folded cases[] = {
      {6, "label@6-9(true,1)->r3"},     // label(true, 1): only the "on" branch is left
      {9, "label@9-12(nil,2)->r4"},     // label(false, 2): the "off" branch, argument unknown
      {12, "label@12-15(nil,3)->r5"},   // label(nil, 3)
      {23, "label@23-26(true,6)->r7"},  // label(5, 6): any truthy constant reads as true
  };
  for (const folded& f : cases) {
    const int start = c->record(main).pcToIdx(f.startPC);
    auto m = matchInlinedCall(c->bytecode, c->records, main, start, label);
    ASSERT_TRUE(m) << f.want << "\n" << listing(*c, main);
    EXPECT_EQ(withoutLine(describe(*c, *m)), f.want);
  }
}

// The records do not depend on the opcode encoding.
TEST(DeinlineSnippets, RobloxEncodingGivesTheSameRecords) {
  for (const char* name : {"deinline_small_local", "deinline_table_result", "deinline_no_result"}) {
    auto a = loadChunk(snippet(std::string(name) + ".O1g1.luauc"));
    auto b = loadChunk(snippet(std::string(name) + ".O1g1.roblox.luauc"));
    ASSERT_TRUE(a && b) << name;
    ASSERT_EQ(a->records.size(), b->records.size());
    for (size_t i = 0; i < a->records.size(); ++i) {
      const protoInfo& x = a->records[i];
      const protoInfo& y = b->records[i];
      ASSERT_EQ(x.size(), y.size()) << name << " proto " << i;
      for (int k = 0; k < x.size(); ++k) EXPECT_EQ(x.at(k).op, y.at(k).op);
      EXPECT_EQ(x.nrets, y.nrets);
      EXPECT_EQ(x.defs.size(), y.defs.size());
      EXPECT_EQ(x.uniqueDef.has_value(), y.uniqueDef.has_value());
      EXPECT_EQ(x.origins, y.origins);
    }
  }
}

// Where the restored call stands, for calls whose line the evidence settles.
TEST(DeinlineSnippets, CallLinesFromArgumentsResultsAndLaterCalls) {
  struct lineCase {
    const char* name;
    std::vector<int> lines;  // -1: not checked
  };
  const lineCase cases[] = {
      {"deinline_early_return", {9, 10, 11}},
      {"deinline_nested_calls", {10, 10, 10, 10, 10, 10}},
      {"deinline_small_local", {6, 7, -1}},
      {"deinline_param_copy", {8, 8}},
      {"deinline_table_result", {9, 10, -1, 11}},
  };
  for (const lineCase& lc : cases) {
    auto c = loadChunk(snippet(std::string(lc.name) + ".O2g1.luauc"));
    ASSERT_TRUE(c);
    auto scanned = scanChunk(*c);
    ASSERT_EQ(scanned.size(), lc.lines.size()) << lc.name;
    for (size_t i = 0; i < scanned.size(); ++i) {
      if (lc.lines[i] < 0) continue;
      EXPECT_EQ(scanned[i].match.callLine, lc.lines[i])
          << lc.name << ": " << describe(*c, scanned[i].match);
    }
  }
}

// Code that happens to repeat a local function's body on the function's own line is matched,
// but turning it into a call would change the caller.
TEST(DeinlineSnippets, SafetyRefusesLookAlikes) {
  {
    // `local y = a * 2 local z = y + 1` keeps y for later: the body's temporary is live.
    auto c = loadChunk(testData("lookalike_live_temp.O2g1.luauc"));
    ASSERT_TRUE(c);
    auto scanned = scanChunk(*c);
    ASSERT_EQ(scanned.size(), 2u);
    EXPECT_EQ(withoutLine(describe(*c, scanned[0].match)), "step@5-7(r1)->r3");
    EXPECT_FALSE(scanned[0].safe);
    EXPECT_EQ(withoutLine(describe(*c, scanned[1].match)), "step@11-13(r1)->r7");
    EXPECT_TRUE(scanned[1].safe);
  }
  {
    // `repeat t = t * 2 until ...` jumps back to the second instruction of the look-alike.
    auto c = loadChunk(testData("lookalike_loop_into_body.O2g1.luauc"));
    ASSERT_TRUE(c);
    auto scanned = scanChunk(*c);
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(withoutLine(describe(*c, scanned[0].match)), "grow@5-7(r2)->r1");
    EXPECT_FALSE(scanned[0].safe);
  }
}

}  // namespace
}  // namespace decompiler::deinline_test

namespace decompiler::deinline_test {
namespace {

std::vector<fs::path> allChunks() {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(KESTRUNE_FIXTURES_DIR))
    if (e.is_regular_file() && e.path().extension() == ".luauc") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Whatever a scan finds in any chunk is well formed: bodies in order without overlap, every
// parameter fed, a result register only with a result, a call line of at least 1.
TEST(DeinlineCorpus, MatchesAreWellFormed) {
  int chunks = 0, found = 0;
  for (const fs::path& p : allChunks()) {
    auto c = loadChunk(p);
    if (!c) continue;
    ++chunks;
    int lastCaller = -1, lastExit = -1;
    for (const auto& s : scanChunk(*c)) {
      const inlineMatch& m = s.match;
      ++found;
      if (getenv("DEINLINE_LIST"))
        std::cout << p.filename().string() << " " << describe(*c, m) << (s.safe ? "" : " unsafe")
                  << "\n";
      if (m.caller != lastCaller) lastExit = -1;
      EXPECT_LT(m.startPC, m.exitPC) << p;
      EXPECT_GE(m.startPC, lastExit) << p;
      lastCaller = m.caller;
      lastExit = m.exitPC;
      EXPECT_EQ(m.paramArgs.size(), static_cast<size_t>(c->proto(m.callee).Parameters)) << p;
      for (const paramArg& a : m.paramArgs) EXPECT_EQ(a.isConst, a.constVal.has_value()) << p;
      EXPECT_TRUE(m.nrets == 0 || m.nrets == 1) << p;
      if (m.nrets == 0) {
        EXPECT_EQ(m.destReg, -1) << p;
      }
      EXPECT_GE(m.callLine, 1) << p << " " << describe(*c, m);
    }
  }
  EXPECT_GT(chunks, 100);
  EXPECT_GT(found, 50);
  if (getenv("DEINLINE_LIST")) std::cout << found << " bodies in " << chunks << " chunks\n";
}

// Damaged code words never crash the records, the matcher, the safety test or the call lines.
TEST(DeinlineCorpus, DamagedChunks) {
  uint64_t seed = 15;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(seed >> 33);
  };
  int decoded = 0;
  for (const char* name : {"deinline_early_return", "deinline_table_result", "deinline_param_test",
                           "deinline_loop_search_results", "deinline_into_nested_function"}) {
    auto base = ParseBytecode(readFile(snippet(std::string(name) + ".O2g1.luauc")));
    ASSERT_TRUE(base.ok());
    for (int round = 0; round < 60; ++round) {
      Bytecode bc = *base;
      for (int flips = 0; flips < 3; ++flips) {
        Proto& p = bc.Protos[next() % bc.Protos.size()];
        if (p.Code.empty()) continue;
        uint32_t& w = p.Code[next() % p.Code.size()];
        w ^= 1u << (next() % 32);
      }
      auto records = analyzeForDeinlineWithDecoded(bc, false, {});
      if (!records) continue;
      ++decoded;
      loadedChunk c;
      c.bytecode = std::move(bc);
      c.records = std::move(*records);
      for (const auto& s : scanChunk(c)) EXPECT_LT(s.match.startPC, s.match.exitPC);
    }
  }
  EXPECT_GT(decoded, 100);  // most damage still decodes
}

}  // namespace
}  // namespace decompiler::deinline_test

// Conditions, ifs and loops as they come out of whole real chunks, loop latches
// the structured emitter must refuse, and block scopes and test chains at the
// edges of a function.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/code.h"
#include "pipeline/pipeline.h"
#include "structure/control.h"
#include "structure/structure.h"
#include "translate/function.h"

namespace decompiler {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string decompileSnippet(const std::string& name) {
  const std::string path = std::string(KESTRUNE_FIXTURES_DIR) + "/snippets/run/" + name;
  const std::string data = readFile(path);
  if (data.empty()) return "missing fixture " + path;
  auto out = decompileUncachedWithMode(data, name.find(".roblox.") != std::string::npos, "", "none",
                                       false, true);
  if (!out.ok()) return "error: " + out.error().message();
  return out.value();
}

struct ShapeCase {
  const char* chunk;
  std::vector<const char*> lines;  // each must appear, trimmed, as a whole line
};

bool hasLine(const std::string& text, const std::string& want) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find_first_not_of(' ');
    if (a != std::string::npos && line.substr(a) == want) return true;
  }
  return false;
}

TEST(ControlShapes, ConditionsAndLoopsReadAsWritten) {
  const std::vector<ShapeCase> cases = {
      {"if_and_conditions.O1g1.luauc",
       {"if a and n then", "if a and n and b then", "if a and n > 1 then",
        "if not a and not b then"}},
      {"if_or_conditions.O2g2.luauc",
       {"if a or b then", "if a or b or c then", "if a == 1 or b == 2 then"}},
      // '10 < v' reads 'v > 10'; the negated constant compare gives '~='.
      {"if_compare_constants.O2g2.luauc",
       {"if v > 10 then", "if v ~= \"stop\" then", "if v == 42 then"}},
      {"if_compare_constants.O1g1.roblox.luauc", {"if value > 10 then"}},
      {"loop_while_basic.O2g2.luauc", {"while #s < N do"}},
      {"loop_numeric_steps.O2g2.luauc", {"for i = N or 10, 1, -3 do", "for i3 = 1, 7, step do"}},
      {"loop_repeat_forms.O2g2.luauc", {"repeat", "until a >= 4 and b > 5 or b > 100"}},
      {"loop_generic_many_vars.O2g2.luauc", {"for i, v, d, tr in quad, {1, 2, 3}, 0 do"}},
      // A break that the compiler threaded past the else part leaves the loop as a break.
      {"loop_break_in_then_with_else.O2g2.luauc", {"if i == 3 then break end", "else"}},
  };
  for (const ShapeCase& c : cases) {
    const std::string text = decompileSnippet(c.chunk);
    EXPECT_EQ(text.find("_pc"), std::string::npos) << c.chunk << " fell back:\n" << text;
    for (const char* want : c.lines)
      EXPECT_TRUE(hasLine(text, want)) << c.chunk << " lacks '" << want << "':\n" << text;
  }
}

TEST(ControlShapes, ElseifChainsFold) {
  const std::string text = decompileSnippet("if_elseif_statements.O2g2.luauc");
  EXPECT_NE(text.find("elseif "), std::string::npos) << text;
  EXPECT_EQ(text.find("_pc"), std::string::npos) << text;
}

// ---- refused latches ---------------------------------------------------------------

using kestrune_test::ABC;
using kestrune_test::AD;

uint32_t JUMPX(int e) { return static_cast<uint32_t>(Op::JUMPX) | (static_cast<uint32_t>(e) << 8); }

// One prototype in a version-6 container, its emitter, and the main function made from it.
struct OneProto {
  explicit OneProto(Proto p) {
    bc.Version = 6;
    bc.Protos.push_back(std::move(p));
    em = NewEmitter(bc, false);
    made = newFunction(*em, 0, true, 0, nullptr, NamingMode::Normal, &boxed);
  }
  Bytecode bc;
  std::unique_ptr<Emitter> em;
  std::map<int, bool> boxed;
  Result<std::unique_ptr<Function>> made = std::unique_ptr<Function>();
};

TEST(ControlLoops, BackwardJumpxLatchIsUnstructured) {
  // 0: LOADN r0 0; 1: ADDK r0 r0 k0; 2: JUMPX -> 1; 3: RETURN r0 1
  Proto p = kestrune_test::makeProto(
      {AD(Op::LOADN, 0, 0), ABC(Op::ADDK, 0, 0, 0), JUMPX(-2), ABC(Op::RETURN, 0, 2, 0)}, 2);
  p.Constants.push_back(NumberConstant{1});
  OneProto one(p);
  auto& fn = one.made;
  ASSERT_TRUE(fn.ok()) << fn.error().message();
  std::optional<loopInfo> loop = findLoop(**fn, 1, 4, nullptr);
  ASSERT_TRUE(loop.has_value());
  EXPECT_EQ(loop->latch, 2);
  auto lines = emitLoop(**fn, *loop, 0);
  ASSERT_FALSE(lines.ok());
  EXPECT_TRUE(lines.error().isUnstructured());
  EXPECT_EQ(lines.error().message(), "Unstructured jump at word 2");

  // The whole chunk still decompiles (through the dispatch loop).
  auto whole = NewEmitter(one.bc, false)->EmitFunction(0, true);
  ASSERT_TRUE(whole.ok()) << whole.error().message();
}

TEST(ControlLoops, EnclosingHeadAndLateBackEdgesStartNoLoop) {
  // 0: LOADN r0 0; 1: ADDK r0 r0 k0; 2: JUMPBACK -> 1; 3: RETURN r0 1
  Proto p = kestrune_test::makeProto({AD(Op::LOADN, 0, 0), ABC(Op::ADDK, 0, 0, 0),
                                      AD(Op::JUMPBACK, 0, -2), ABC(Op::RETURN, 0, 2, 0)},
                                     2);
  p.Constants.push_back(NumberConstant{1});
  OneProto one(p);
  auto& fn = one.made;
  ASSERT_TRUE(fn.ok()) << fn.error().message();
  std::optional<loopInfo> loop = findLoop(**fn, 1, 4, nullptr);
  ASSERT_TRUE(loop.has_value());
  EXPECT_EQ(loop->kind, LoopKind::While);
  EXPECT_EQ(loop->exit, 3);
  EXPECT_EQ(loop->continues, (std::vector<int>{1, 2}));
  EXPECT_FALSE(findLoop(**fn, 1, 4, &*loop).has_value());   // the loop's own body walk
  EXPECT_FALSE(findLoop(**fn, 1, 2, nullptr).has_value());  // latch ends past the region
}

// Block scopes and test chains at the start and the end of a function: their pc sets cover only
// the block's own window, and pcs outside it read as outside the block.
TEST(ControlScopes, BlocksAndChainsAtFunctionEdges) {
  // if (a or b) and c then local d = 1 end; return a
  Proto p = kestrune_test::makeProto(
      {
          AD(Op::JUMPIF, 0, 1),     // 0 -> 2
          AD(Op::JUMPIFNOT, 1, 2),  // 1 -> 4
          AD(Op::JUMPIFNOT, 2, 1),  // 2 -> 4
          AD(Op::LOADN, 3, 1),      // 3
          ABC(Op::RETURN, 0, 2, 0)  // 4; exit 5
      },
      8, 3);
  OneProto one(p);
  auto& made = one.made;
  ASSERT_TRUE(made.ok()) << made.error().message();
  Function& fn = **made;
  const facts& f = fn.F();
  ASSERT_EQ(f.codeSize, 5);

  struct ScopeCase {
    int start, end;
    std::vector<int> pcs;
    regMask regs;
  };
  for (const ScopeCase& c : std::vector<ScopeCase>{{0, -1, {0, 1, 2, 3, 4, 5}, maskBit(3)},
                                                   {2, 4, {2, 3}, maskBit(3)},
                                                   {3, 4, {3}, maskBit(3)},
                                                   {4, -1, {4, 5}, regMask{}},
                                                   {5, -1, {5}, regMask{}},
                                                   {4, 100, {4, 5}, regMask{}}}) {
    scopeResult sc = scope(fn, c.start, c.end, regMask{});
    std::vector<int> got;
    sc.pcs.forEach([&](int pc) { got.push_back(pc); });
    EXPECT_EQ(got, c.pcs) << c.start << " " << c.end;
    ASSERT_TRUE(sc.hasRegs);
    EXPECT_EQ(sc.regs, c.regs) << c.start << " " << c.end;
    for (int pc : {-1, 0, 1, 2, 3, 4, 5, 6, 100})
      EXPECT_EQ(sc.pcs[pc], std::find(c.pcs.begin(), c.pcs.end(), pc) != c.pcs.end()) << pc;
  }

  const facts& F = fn.F();
  auto ins = [&](int pc) { return *F.instructionAt(pc); };
  struct ChainCase {
    std::vector<int> chain;
    int end;
    int next;  // -1: the chain ends
  };
  for (const ChainCase& c : std::vector<ChainCase>{
           {{0}, 5, 1},         // the test after the first pc of the function
           {{0, 1}, 5, 2},      // entered from both tests of the chain
           {{1, 0}, 5, 1},      // a chain given out of order
           {{1}, 5, -1},        // pc 2 is also entered from pc 0, outside the chain
           {{0, 1, 2}, 5, -1},  // the return is entered from outside the chain's tail
           {{0, 1, 2}, 4, -1}   // the region ends before the return
       }) {
    std::vector<Instruction> chain;
    for (int pc : c.chain) chain.push_back(ins(pc));
    auto step = nextTest(fn, chain, c.end);
    ASSERT_TRUE(step.ok()) << step.error().message();
    if (c.next < 0) {
      EXPECT_FALSE(step.value().has_value()) << c.chain.size();
    } else {
      ASSERT_TRUE(step.value().has_value()) << c.chain.size();
      EXPECT_EQ(step.value()->test.PC, c.next);
    }
  }
}

TEST(ControlScopes, DoBlocksLateInALongFunction) {
  // Do blocks after a long run of statements, two inside a loop: the walk back over a captured
  // local's lifetime meets the loop's back edge, past the close it starts from.
  const std::string path =
      std::string(KESTRUNE_SOURCE_DIR) + "/tests/structure/data/do_blocks_late.O2g1.luauc";
  const std::string data = readFile(path);
  ASSERT_FALSE(data.empty()) << path;
  auto out = decompileUncachedWithMode(data, false, "", "none", false, true);
  ASSERT_TRUE(out.ok()) << out.error().message();
  const std::string& text = out.value();
  std::istringstream in(text);
  std::string line;
  int doLines = 0;
  while (std::getline(in, line))
    if (line.find_first_not_of(' ') != std::string::npos &&
        line.substr(line.find_first_not_of(' ')) == "do")
      ++doLines;
  EXPECT_EQ(doLines, 3) << text;
  for (const char* want : {"for i = 1, 3 do", "local num0 = i", "local num0 = i * 2",
                           "local num0 = 1", "num0 = 2", "local num0 = 2", "num0 = 3"})
    EXPECT_TRUE(hasLine(text, want)) << want << "\n" << text;
}

}  // namespace
}  // namespace decompiler

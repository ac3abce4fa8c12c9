// The dispatch-loop fallback on hand-assembled prototypes: the exact prologue, a
// loop entered in its middle, open calls and returns, a dispatched numeric for
// loop, the builder's checks, and library names shadowed by locals.
#include "structure/dispatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/bytecode.h"
#include "core/opcodes.h"
#include "pipeline/pipeline.h"
#include "structure/structure.h"
#include "translate/function.h"

namespace decompiler {
namespace {

uint32_t ABC(Op op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}
uint32_t AD(Op op, int a, int d) {
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(d & 0xFFFF) << 16);
}
uint32_t importAux(int id0) { return (1u << 30) | (uint32_t(id0) << 20); }

Constant str(std::string s) { return StringConstant{std::move(s)}; }
Constant import(int id0) { return ImportConstant{importAux(id0)}; }
Constant number(double d) { return NumberConstant{d}; }

// A loop entered in its middle (not reducible):
//   i = 0; if true goto M
//   H: i = i + 1
//   M: print(i); if i < limit goto H
// Prints 0, 1, ..., limit. Registers: R0 i, R1 flag, R2/R3 call, R4 limit.
std::vector<uint32_t> irreducibleLoop(int first, int limit, int K_print_import, int K_one) {
  // first: pc of the first word (the code sits at [first, first + 12))
  const int H = first + 3, M = first + 4;
  return {
      AD(Op::LOADN, 0, 0),                       // first+0
      ABC(Op::LOADB, 1, 1, 0),                   // +1
      AD(Op::JUMPIF, 1, M - (first + 2) - 1),    // +2 -> M
      ABC(Op::ADDK, 0, 0, K_one),                // +3 H
      AD(Op::GETIMPORT, 2, K_print_import),      // +4 M
      0,                                         // +5 aux, patched below
      ABC(Op::MOVE, 3, 0, 0),                    // +6
      ABC(Op::CALL, 2, 2, 1),                    // +7
      AD(Op::LOADN, 4, limit),                   // +8
      AD(Op::JUMPIFLT, 0, H - (first + 9) - 1),  // +9 -> H
      4,                                         // +10 aux: R4
  };
}

struct Built {
  std::unique_ptr<Emitter> emitter;
  std::unique_ptr<Function> fn;
};

Built dispatchFunction(std::vector<Proto> protos, int index) {
  Bytecode bc;
  bc.Version = 6;
  bc.Protos = std::move(protos);
  bc.Main = 0;
  Built b;
  size_t n = bc.Protos.size();
  b.emitter = NewEmitter(std::move(bc), false);
  b.emitter->decodedInsts.resize(n);
  std::map<int, bool> none;
  auto fn = newFunction(*b.emitter, index, index == 0, 0, nullptr, NamingMode::Dispatch, &none);
  EXPECT_TRUE(fn.ok()) << (fn.ok() ? "" : fn.error().Message);
  if (fn.ok()) b.fn = std::move(*fn);
  return b;
}

Proto mainProto(std::vector<uint32_t> code, int stack) {
  Proto p;
  p.StackSize = stack;
  p.Variadic = true;
  p.Code = std::move(code);
  return p;
}

std::string joinLines(const Lines& ls) {
  std::string s;
  for (const auto& l : ls) s += l + "\n";
  return s;
}

// The irreducible main prototype: the loop, then RETURN.
Proto irreducibleMain() {
  std::vector<uint32_t> code = irreducibleLoop(0, 3, 2, 1);
  code[5] = importAux(0);
  code.push_back(ABC(Op::RETURN, 0, 1, 0));
  Proto p = mainProto(std::move(code), 5);
  p.Constants = {str("print"), number(1), import(0)};
  return p;
}

// Runs Luau text in the VM and compares its output; skipped without node/luau-web.
void expectRuns(const std::string& source, const std::string& expected) {
  namespace fs = std::filesystem;
  const fs::path root = KESTRUNE_SOURCE_DIR;
  const fs::path tool = root / ".." / "shared" / "tools" / "roundtrip.mjs";
  if (!fs::exists(root / "node_modules" / "luau-web") || !fs::exists(tool) ||
      std::system("node --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "luau-web is not installed";
  const fs::path dir =
      fs::temp_directory_path() / ("kestrune_dispatch_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path src = dir / "out.luau", want = dir / "out.out", log = dir / "log.txt";
  std::ofstream(src) << source;
  std::ofstream(want) << expected;
  std::string cmd = "cd '" + root.string() + "' && node '" + tool.string() + "' '" + src.string() +
                    "' '" + want.string() + "' > '" + log.string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::stringstream ss;
  ss << std::ifstream(log).rdbuf();
  EXPECT_EQ(rc, 0) << ss.str() << "\n--- source ---\n" << source;
  fs::remove_all(dir);
}

TEST(Dispatch, PrologueAndSwitchOfAnIrreducibleLoop) {
  Built b = dispatchFunction({irreducibleMain()}, 0);
  ASSERT_TRUE(b.fn);
  auto lines = emitDispatchLoop(*b.fn);
  ASSERT_TRUE(lines.ok()) << lines.error().Message;
  const Lines& ls = *lines;
  ASSERT_GE(ls.size(), 6u);
  EXPECT_EQ(ls[0], "local r_registers = {}");
  EXPECT_EQ(ls[1], "for r_slot = 0, 4 do");
  EXPECT_EQ(ls[2], "    r_registers[r_slot] = {}");
  EXPECT_EQ(ls[3], "end");
  EXPECT_EQ(ls[4], "local r_pc = 0; local r_top = 5");
  EXPECT_EQ(ls[5], "while r_pc >= 0 and r_pc < 12 do");
  const std::string text = joinLines(ls);
  // The conditional jumps become one assignment of the pc each.
  EXPECT_NE(text.find("r_pc = (r_registers[1][1]) and 4 or 3"), std::string::npos) << text;
  EXPECT_NE(text.find("r_pc = (r_registers[0][1] < r_registers[4][1]) and 3 or 11"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("error(\"Invalid recovered control-flow target\")"), std::string::npos);
}

TEST(Dispatch, WholeRequestFallsBackAndRuns) {
  // Through the whole pipeline: the structured emitter refuses the loop and the
  // driver emits the dispatch loop, which recompiles and prints the same.
  Bytecode bc;
  bc.Version = 6;
  bc.Protos = {irreducibleMain()};
  Built b;
  b.emitter = NewEmitter(std::move(bc), false);
  b.emitter->decodedInsts.resize(1);
  auto lines = b.emitter->emitFunction(0, true, 0, nullptr);
  ASSERT_TRUE(lines.ok()) << lines.error().Message;
  const std::string text = joinLines(*lines);
  ASSERT_NE(text.find("local r_pc = 0; local r_top = 5"), std::string::npos) << text;
  expectRuns(text, "0\n1\n2\n3\n");
}

// A variadic child that runs the irreducible loop, then a numeric for loop
// whose body calls print(select(i, ...)) with open argument and result lists,
// and ends with `return select(2, ...)` (an open call and an open return).
// The main prototype prints what the child returns for ("x", "y", "z").
std::vector<Proto> openListChunk() {
  // Child constants: 0 "print", 1 "select", 2 import print, 3 import select, 4 number 1.
  std::vector<uint32_t> c = {ABC(Op::PREPVARARGS, 0, 0, 0)};  // pc 0
  std::vector<uint32_t> loop = irreducibleLoop(1, 2, 2, 4);   // pcs 1..11
  loop[5] = importAux(0);
  c.insert(c.end(), loop.begin(), loop.end());
  const std::vector<uint32_t> rest = {
      AD(Op::LOADN, 1, 3),               // 12 limit
      AD(Op::LOADN, 2, 1),               // 13 step
      AD(Op::LOADN, 3, 1),               // 14 index
      AD(Op::FORNPREP, 1, 25 - 15 - 1),  // 15 -> 25
      AD(Op::GETIMPORT, 5, 2),           // 16
      importAux(0),                      // 17
      AD(Op::GETIMPORT, 6, 3),           // 18
      importAux(1),                      // 19
      ABC(Op::MOVE, 7, 3, 0),            // 20
      ABC(Op::GETVARARGS, 8, 0, 0),      // 21 ... open
      ABC(Op::CALL, 6, 0, 0),            // 22 select(i, ...) open results
      ABC(Op::CALL, 5, 0, 1),            // 23 print(open)
      AD(Op::FORNLOOP, 1, 16 - 24 - 1),  // 24 -> 16
      AD(Op::GETIMPORT, 0, 3),           // 25
      importAux(1),                      // 26
      AD(Op::LOADN, 1, 2),               // 27
      ABC(Op::GETVARARGS, 2, 0, 0),      // 28
      ABC(Op::CALL, 0, 0, 0),            // 29
      ABC(Op::RETURN, 0, 0, 0),          // 30 open return
  };
  c.insert(c.end(), rest.begin(), rest.end());
  Proto child = mainProto(std::move(c), 10);
  child.Constants = {str("print"), str("select"), import(0), import(1), number(1)};

  Proto mainP = mainProto(
      {
          AD(Op::GETIMPORT, 0, 2),   // 0 print
          importAux(0),              // 1
          AD(Op::NEWCLOSURE, 1, 0),  // 2 child
          AD(Op::LOADK, 2, 3),       // 3 "x"
          AD(Op::LOADK, 3, 4),       // 4 "y"
          AD(Op::LOADK, 4, 5),       // 5 "z"
          ABC(Op::CALL, 1, 4, 0),    // 6 f("x", "y", "z") open
          ABC(Op::CALL, 0, 0, 1),    // 7 print(open)
          ABC(Op::RETURN, 0, 1, 0),  // 8
      },
      5);
  mainP.Constants = {str("print"), str("unused"), import(0), str("x"), str("y"), str("z")};
  mainP.Children = {1};
  return {mainP, child};
}

TEST(Dispatch, OpenCallsOpenReturnAndNumericForRun) {
  Bytecode bc;
  bc.Version = 6;
  bc.Protos = openListChunk();
  auto em = NewEmitter(std::move(bc), false);
  em->decodedInsts.resize(2);
  auto lines = em->emitFunction(0, true, 0, nullptr);
  ASSERT_TRUE(lines.ok()) << lines.error().Message;
  const std::string text = joinLines(*lines);
  ASSERT_NE(text.find("r_pc"), std::string::npos) << text;
  EXPECT_NE(text.find("for r_loop15 = "), std::string::npos) << text;
  EXPECT_NE(text.find("return table.unpack(r_args, 1, r_top - 0)"), std::string::npos) << text;
  expectRuns(text, "0\n1\n2\nx\ty\tz\ny\tz\nz\ny\tz\n");
}

// ---- builder checks ----------------------------------------------------------------------

TEST(Dispatch, JumpIntoAForBodyIsRefused) {
  Proto p = mainProto(
      {
          AD(Op::LOADN, 0, 2),             // 0
          AD(Op::LOADN, 1, 1),             // 1
          AD(Op::LOADN, 2, 1),             // 2
          AD(Op::JUMP, 0, 5 - 3 - 1),      // 3 -> 5 (inside the body)
          AD(Op::FORNPREP, 0, 7 - 4 - 1),  // 4 -> 7
          ABC(Op::MOVE, 3, 2, 0),          // 5 body
          AD(Op::FORNLOOP, 0, 5 - 6 - 1),  // 6 -> 5
          ABC(Op::RETURN, 0, 1, 0),        // 7
      },
      4);
  Built b = dispatchFunction({p}, 0);
  ASSERT_TRUE(b.fn);
  auto d = newDispatcher(*b.fn);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().Message, "Branch enters an inactive for-loop body at word 3");
  EXPECT_FALSE(d.error().isUnstructured());
}

TEST(Dispatch, OneBlockStillHasTheErrorLeafAndAnEmptyFrameNoBoxes) {
  Built b = dispatchFunction({mainProto({ABC(Op::RETURN, 0, 1, 0)}, 0)}, 0);
  ASSERT_TRUE(b.fn);
  auto d = newDispatcher(*b.fn);
  ASSERT_TRUE(d.ok());
  auto body = d->region(0, 1);
  ASSERT_TRUE(body.ok()) << body.error().Message;
  EXPECT_EQ(joinLines(*body),
            "while r_pc >= 0 and r_pc < 1 do\n"
            "    if r_pc == 0 then\n"
            "        return\n"
            "    else\n"
            "        error(\"Invalid recovered control-flow target\")\n"
            "    end\n"
            "end\n");
  auto setup = d->setup();
  ASSERT_TRUE(setup.ok());
  EXPECT_EQ((*setup)[1], "for r_slot = 0, -1 do");
}

// ---- names the loop relies on ---------------------------------------------------------------

TEST(Dispatch, LocalShadowingALibraryNameFailsCleanly) {
  // A chunk with a local named `error` in scope: the loop would call that local.
  Proto p = irreducibleMain();
  p.LocVars = {LocVar{"error", 0, 12, 3}};
  Built b = dispatchFunction({p}, 0);
  ASSERT_TRUE(b.fn);
  EXPECT_EQ(shadowedGlobal(*b.fn, {"table", "error"}), "error");
  auto lines = emitDispatchLoop(*b.fn);
  ASSERT_FALSE(lines.ok());
  EXPECT_NE(lines.error().Message.find("error"), std::string::npos);
  EXPECT_FALSE(lines.error().isUnstructured());
}

TEST(Dispatch, EnclosingLocalsShadowButSiblingsDoNot) {
  // main (local `table`) -> child 1; child 2 is a sibling with a local `assert`.
  Proto mainP = mainProto({ABC(Op::RETURN, 0, 1, 0)}, 2);
  mainP.LocVars = {LocVar{"table", 0, 1, 0}};
  mainP.Children = {1, 2};
  Proto child = mainProto({ABC(Op::RETURN, 0, 1, 0)}, 2);
  Proto sibling = mainProto({ABC(Op::RETURN, 0, 1, 0)}, 2);
  sibling.LocVars = {LocVar{"assert", 0, 1, 0}};
  Built b = dispatchFunction({mainP, child, sibling}, 1);
  ASSERT_TRUE(b.fn);
  EXPECT_EQ(shadowedGlobal(*b.fn, {"assert"}), "");
  EXPECT_EQ(shadowedGlobal(*b.fn, {"assert", "table"}), "table");
}

}  // namespace
}  // namespace decompiler

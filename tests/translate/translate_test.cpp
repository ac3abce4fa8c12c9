// Straight-line translation of small prototypes through the linear harness.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/literals.h"
#include "harness.h"

namespace decompiler {
namespace {

using namespace decompiler::testing;

std::string run(const ChunkBuilder& cb) {
  auto r = translateChunk(cb.build());
  if (!r.ok()) return "error: " + r.error().message();
  return r.value();
}

Constant S(const char* s) { return StringConstant{s}; }
Constant Imp(int id0) { return ImportConstant{importAux(id0)}; }

TEST(Translate, CallsFoldArgumentsInOrder) {
  // print(1, "a" .. x)
  ChunkBuilder cb;
  cb.constants({S("print"), Imp(0), S("x"), S("a")})
      .code({ad(Op::GETIMPORT, 0, 1), importAux(0), ad(Op::LOADN, 1, 1), ad(Op::LOADK, 2, 3),
             abc(Op::GETGLOBAL, 3, 0, 0), 2, abc(Op::CONCAT, 2, 2, 3), abc(Op::CALL, 0, 3, 1),
             abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "print(1, \"a\" .. x)\nreturn");
}

TEST(Translate, CallResultsAndOpenLists) {
  // return f(g())
  ChunkBuilder cb;
  cb.constants({S("f"), Imp(0), S("g"), Imp(2)})
      .code({ad(Op::GETIMPORT, 0, 1), importAux(0), ad(Op::GETIMPORT, 1, 3), importAux(2),
             abc(Op::CALL, 1, 1, 0), abc(Op::CALL, 0, 0, 0), abc(Op::RETURN, 0, 0)});
  EXPECT_EQ(run(cb), "return f(g())");
}

TEST(Translate, ExpandingLastArgumentIsParenthesised) {
  ChunkBuilder cb;
  cb.constants({S("f"), Imp(0), S("g"), Imp(2)})
      .code({ad(Op::GETIMPORT, 0, 1), importAux(0), ad(Op::GETIMPORT, 1, 3), importAux(2),
             abc(Op::CALL, 1, 1, 2), abc(Op::CALL, 0, 2, 1), abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "f((g()))\nreturn");
}

TEST(Translate, MethodCallAndInterpolation) {
  // print(("%* is %*"):format(a, b))
  ChunkBuilder cb;
  cb.constants({S("%* is %*"), S("format"), S("a"), S("b"), S("print"), Imp(4)})
      .code({ad(Op::GETIMPORT, 0, 5), importAux(4), ad(Op::LOADK, 2, 0),
             abc(Op::GETGLOBAL, 3, 0, 0), 2, abc(Op::GETGLOBAL, 4, 0, 0), 3,
             abc(Op::NAMECALL, 1, 2, 0), 1, abc(Op::CALL, 1, 4, 2), abc(Op::CALL, 0, 2, 1),
             abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "print(`{a} is {b}`)\nreturn");
  // The same call with %s placeholders stays a method call (one value of it).
  cb.proto.Constants[0] = S("%s is %s");
  EXPECT_EQ(run(cb), "print(((\"%s is %s\"):format(a, b)))\nreturn");
}

TEST(Translate, MethodCallWithoutSelfFails) {
  ChunkBuilder cb;
  cb.constants({S("m")}).code(
      {abc(Op::NAMECALL, 0, 1, 0), 0, abc(Op::CALL, 0, 1, 1), abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "error: Invalid argument count at word 2");
}

TEST(Translate, TableConstructorCollectsStores) {
  // return {x = 1, y = "s", 10, 20}
  ChunkBuilder cb;
  cb.constants({S("x"), S("y"), S("s")})
      .code({abc(Op::NEWTABLE, 0, 2, 0), 2, ad(Op::LOADN, 1, 1), abc(Op::SETTABLEKS, 1, 0, 0), 0,
             ad(Op::LOADK, 1, 2), abc(Op::SETTABLEKS, 1, 0, 0), 1, ad(Op::LOADN, 1, 10),
             ad(Op::LOADN, 2, 20), abc(Op::SETLIST, 0, 1, 3), 1, abc(Op::RETURN, 0, 2)});
  EXPECT_EQ(run(cb), "return {\n    x = 1,\n    y = \"s\",\n    10,\n    20,\n}");
}

// Fault: list items record no key, so a later store to a list position must
// not join the constructor as a duplicate key.
TEST(Translate, StoreToListPositionStaysAStatement) {
  // local t = {1, 2}; t[1] = 3; return t
  ChunkBuilder cb;
  cb.code({abc(Op::NEWTABLE, 0, 0, 0), 2, ad(Op::LOADN, 1, 1), ad(Op::LOADN, 2, 2),
           abc(Op::SETLIST, 0, 1, 3), 1, ad(Op::LOADN, 1, 3), abc(Op::SETTABLEN, 1, 0, 0),
           abc(Op::RETURN, 0, 2)});
  EXPECT_EQ(run(cb), "r0 = {1, 2}\nr0[1] = 3\nreturn r0");
  // A key beyond the list still joins.
  cb.code({abc(Op::NEWTABLE, 0, 0, 0), 0, ad(Op::LOADN, 1, 5), abc(Op::SETTABLEN, 1, 0, 4),
           abc(Op::RETURN, 0, 2)});
  EXPECT_EQ(run(cb), "return {[5] = 5}");
}

// Fault: a value filling several registers is found from each of them.
TEST(Translate, WideVarargValueReadThroughLaterRegister) {
  // local a, b = ...; print(b)
  ChunkBuilder cb;
  cb.constants({S("print"), Imp(0)})
      .code({abc(Op::PREPVARARGS, 0), abc(Op::GETVARARGS, 0, 3), ad(Op::GETIMPORT, 2, 1),
             importAux(0), abc(Op::MOVE, 3, 1), abc(Op::CALL, 2, 2, 1), abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "r0, r1 = ...\nprint(r1)\nreturn");
}

TEST(Translate, WideValuePartlyOverwrittenIsWrittenFirst) {
  // local a, b = ...; b = 5; return a, b
  ChunkBuilder cb;
  cb.code({abc(Op::PREPVARARGS, 0), abc(Op::GETVARARGS, 0, 3), ad(Op::LOADN, 1, 5),
           abc(Op::RETURN, 0, 3)});
  EXPECT_EQ(run(cb), "r0, r1 = ...\nreturn r0, 5");
  // Wholly overwritten, the pure value vanishes.
  cb.code({abc(Op::PREPVARARGS, 0), abc(Op::GETVARARGS, 0, 3), ad(Op::LOADN, 0, 1),
           ad(Op::LOADN, 1, 2), abc(Op::RETURN, 0, 3)});
  EXPECT_EQ(run(cb), "return 1, 2");
}

TEST(Translate, EffectsKeepTheirOrder) {
  // r0(g(), f()) with f called before g: f's result is written first.
  ChunkBuilder cb;
  cb.proto.Parameters = 1;
  cb.constants({S("f"), Imp(0), S("g"), Imp(2)})
      .code({ad(Op::GETIMPORT, 2, 1), importAux(0), abc(Op::CALL, 2, 1, 2), ad(Op::GETIMPORT, 1, 3),
             importAux(2), abc(Op::CALL, 1, 1, 2), abc(Op::CALL, 0, 3, 1), abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "r2 = f()\nr0(g(), r2)\nreturn");
  // Made in argument order, both fold.
  cb.code({ad(Op::GETIMPORT, 1, 1), importAux(0), abc(Op::CALL, 1, 1, 2), ad(Op::GETIMPORT, 2, 3),
           importAux(2), abc(Op::CALL, 2, 1, 2), abc(Op::CALL, 0, 3, 1), abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "r0(f(), (g()))\nreturn");
}

TEST(Translate, DeadValues) {
  // f() discarded value: a call statement; a field read: "local _ ="; a constant: nothing.
  ChunkBuilder cb;
  cb.constants({S("f"), Imp(0), S("t"), S("k")})
      .code({ad(Op::GETIMPORT, 0, 1), importAux(0), abc(Op::CALL, 0, 1, 2),
             abc(Op::GETGLOBAL, 1, 0, 0), 2, abc(Op::GETTABLEKS, 1, 1, 0), 3, ad(Op::LOADN, 2, 7),
             abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "f()\nlocal _ = t.k\nreturn");
}

TEST(Translate, ErrorsNameTheWord) {
  struct Case {
    std::vector<uint32_t> code;
    const char* message;
  } cases[] = {
      {{abc(Op::LOADB, 0, 2), abc(Op::RETURN, 0, 1)}, "Invalid LOADB at word 0"},
      {{abc(Op::CONCAT, 0, 3, 2), abc(Op::RETURN, 0, 1)}, "Invalid CONCAT range at word 0"},
      {{abc(Op::FASTCALL, 0, 0, 5), abc(Op::RETURN, 0, 1)}, "Invalid fastcall fallback at word 0"},
      {{abc(Op::MOVE, 0, 200), abc(Op::RETURN, 0, 1)}, "Invalid register 200 (stack size 8)"},
      {{abc(Op::CALL, 0, 0, 1), abc(Op::RETURN, 0, 1)},
       "CALL has no matching multi-return producer at word 0"},
  };
  for (const auto& c : cases) {
    ChunkBuilder cb;
    cb.code(c.code);
    EXPECT_EQ(run(cb), std::string("error: ") + c.message);
  }
  ChunkBuilder nv;
  nv.proto.Variadic = false;
  nv.code({abc(Op::GETVARARGS, 0, 2), abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(nv), "error: GETVARARGS in a non-variadic function");
}

TEST(Translate, CompoundAssignment) {
  // x = x + 1 on a global through registers: x += 1 is written for the target text.
  ChunkBuilder cb;
  cb.constants({S("x")}).code({abc(Op::GETGLOBAL, 0, 0, 0), 0, abc(Op::ADDK, 0, 0, 1),
                               abc(Op::SETGLOBAL, 0, 0, 0), 0, abc(Op::RETURN, 0, 1)});
  cb.proto.Constants.emplace_back(NumberConstant{1});
  EXPECT_EQ(run(cb), "x += 1\nreturn");
}

TEST(Translate, VarargWidths) {
  ChunkBuilder cb;
  cb.constants({S("f"), Imp(0)});
  // f((...)) with B = 2: one value, parenthesised as the last argument.
  cb.code({abc(Op::PREPVARARGS, 0), ad(Op::GETIMPORT, 0, 1), importAux(0),
           abc(Op::GETVARARGS, 1, 2), abc(Op::CALL, 0, 2, 1), abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "f((...))\nreturn");
  // f(...) with B = 0: an open list.
  cb.code({abc(Op::PREPVARARGS, 0), ad(Op::GETIMPORT, 0, 1), importAux(0),
           abc(Op::GETVARARGS, 1, 0), abc(Op::CALL, 0, 0, 1), abc(Op::RETURN, 0, 1)});
  EXPECT_EQ(run(cb), "f(...)\nreturn");
  // B = 1 defines nothing; a negative LOADN is a unary-precedence literal.
  cb.code({abc(Op::GETVARARGS, 1, 1), ad(Op::LOADN, 0, -4), abc(Op::POWK, 0, 0, 2),
           abc(Op::RETURN, 0, 2)});
  cb.proto.Constants.emplace_back(NumberConstant{0.5});
  EXPECT_EQ(run(cb), "return (-4) ^ 0.5");
}

TEST(Translate, LinesGapsAndExactTags) {
  // print(1) on line 1, print(2) on line 4: a line gap between the statements.
  ChunkBuilder cb;
  cb.constants({S("print"), Imp(0)})
      .code({ad(Op::GETIMPORT, 0, 1), importAux(0), ad(Op::LOADN, 1, 1), abc(Op::CALL, 0, 2, 1),
             ad(Op::GETIMPORT, 0, 1), importAux(0), ad(Op::LOADN, 1, 2), abc(Op::CALL, 0, 2, 1),
             abc(Op::RETURN, 0, 1)})
      .lines({1, 1, 1, 1, 4, 4, 4, 4, 4});
  auto t = prepare(cb.build());
  ASSERT_TRUE(t.ok());
  auto r = translateLinear(*t.value());
  ASSERT_TRUE(r.ok()) << r.error().message();
  std::vector<std::string> expect = {"print(1)", std::string(kLineGapSentinel), "print(2)",
                                     "return"};
  EXPECT_EQ(r.value().lines, expect);
  auto te = prepare(cb.build());
  ASSERT_TRUE(te.ok());
  te.value()->emitter->exactBytecode = true;
  auto re = translateLinear(*te.value());
  ASSERT_TRUE(re.ok());
  std::vector<std::string> tagged = {makeExactLineTag(1), "print(1)",          makeExactLineTag(4),
                                     "print(2)",          makeExactLineTag(4), "return"};
  EXPECT_EQ(re.value().lines, tagged);
}

TEST(Translate, ParenthesisedStatementSeparator) {
  // A statement that begins with "(" is separated from a statement before it in
  // the block, but never placed after a bare ";" at the start of a block: line
  // tags and gap markers are no statements.
  struct Case {
    std::vector<std::string> before;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{}, "(f)()"},
      {{makeExactLineTag(3)}, "(f)()"},
      {{std::string(kLineGapSentinel), makeExactLineTag(4)}, "(f)()"},
      {{"x = 1"}, ";(f)()"},
      {{"x = 1", makeExactLineTag(5)}, ";(f)()"},
  };
  ChunkBuilder cb;
  cb.code({abc(Op::RETURN, 0, 1)});
  for (const Case& c : cases) {
    auto t = prepare(cb.build());
    ASSERT_TRUE(t.ok());
    block& b = *t.value()->blk;
    b.lines = c.before;
    ASSERT_TRUE(b.statement("(f)()", {}).ok());
    EXPECT_EQ(b.lines.back(), c.want) << c.before.size();
  }
}

TEST(Translate, CloneKeepsOpenConstructorApart) {
  ChunkBuilder cb;
  cb.constants({S("x")}).code({abc(Op::NEWTABLE, 0, 1, 0), 0, ad(Op::LOADN, 1, 1),
                               abc(Op::SETTABLEKS, 1, 0, 0), 0, abc(Op::RETURN, 0, 2)});
  auto t = prepare(cb.build());
  ASSERT_TRUE(t.ok());
  const facts& f = t.value()->fn->F();
  block& b = *t.value()->blk;
  ASSERT_TRUE(translate(b, *f.instructions.find(0)).ok());
  block saved = b.clone();
  ASSERT_TRUE(translate(b, *f.instructions.find(2)).ok());
  ASSERT_TRUE(translate(b, *f.instructions.find(3)).ok());
  EXPECT_EQ(finish(b.pendingAt(0))->Text, "{x = 1}");
  EXPECT_EQ(finish(saved.pendingAt(0))->Text, "{}");
}

TEST(Naming, GeneratedShapesAreTaken) {
  ChunkBuilder cb;
  cb.code({abc(Op::RETURN, 0, 1)});
  auto t = prepare(cb.build());
  ASSERT_TRUE(t.ok()) << t.error().message();
  Function& fn = *t.value()->fn;
  for (const char* n : {"r7", "r_list", "r3_12", "r_up0_4", "r_loop1", "r_registers", "r_multi"})
    EXPECT_EQ(fn.allocDebugName(n), "") << n;
  EXPECT_EQ(fn.allocDebugName("r"), "r");
  EXPECT_EQ(fn.allocDebugName("r"), "r_2");
  EXPECT_EQ(fn.allocDebugName("count"), "count");
  EXPECT_EQ(fn.allocDebugName("count"), "count2");
  EXPECT_EQ(fn.allocDebugName("end"), "");
  auto name = fn.name(3);
  ASSERT_TRUE(name.ok());
  EXPECT_EQ(name.value(), "r3");
  EXPECT_FALSE(fn.name(8).ok());
  EXPECT_FALSE(fn.name(-1).ok());
  EXPECT_EQ(fn.parameter(9), "r9");
}

// The main chunks' leading straight-line parts and the straight-line snippets
// translate without a decompile error.
TEST(Fixtures, LeadingStraightLinePartsTranslate) {
  namespace fs = std::filesystem;
  fs::path root(KESTRUNE_FIXTURES_DIR);
  if (!fs::exists(root)) GTEST_SKIP() << "no fixtures";
  int chunks = 0, returned = 0;
  std::vector<fs::path> files;
  for (const auto& dir : {root, root / "snippets" / "run", root / "snippets" / "compile-only"}) {
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n.size() > 6 && n.substr(n.size() - 6) == ".luauc") files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& p : files) {
    std::string name = p.filename().string();
    bool roblox = name.find(".roblox.") != std::string::npos;
    auto bc = ParseBytecode(readFile(p.string()));
    if (!bc.ok()) continue;
    auto t = prepare(std::move(bc).value(), -1, roblox);
    if (!t.ok()) {
      ADD_FAILURE() << name << ": " << t.error().message();
      continue;
    }
    auto r = translateLinear(*t.value());
    ++chunks;
    if (!r.ok()) {
      // Refusals end a tentative stretch; only decompile errors are faults.
      if (!r.error().isUnstructured()) ADD_FAILURE() << name << ": " << r.error().message();
      continue;
    }
    if (r.value().reachedReturn) ++returned;
  }
  EXPECT_GT(chunks, 100);
  EXPECT_GT(returned, 0);
}

}  // namespace
}  // namespace decompiler

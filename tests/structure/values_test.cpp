// Conditional values: and/or, stored comparisons and if-then-else expressions
// from real compiler output, the combination patterns, the truthiness test and
// the test budget of one region.
#include "structure/values.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/bytecode.h"
#include "core/opcodes.h"
#include "core/text.h"
#include "pipeline/pipeline.h"
#include "structure/structure.h"
#include "translate/function.h"
#include "translate/value.h"

namespace decompiler {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Result<std::string> decompileFixture(const std::string& name) {
  std::string data = readFile(std::string(KESTRUNE_FIXTURES_DIR) + "/snippets/run/" + name);
  // readFile gives an empty string for a file it cannot open, so a wrong path ends here with the
  // fixture's name rather than as a decoding error.
  if (data.empty()) return DecompileError("missing fixture " + name);
  return DecompileWithOptions(data, false, "", "none", false, true);
}

struct fixtureCase {
  const char* file;
  std::vector<const char*> want;  // texts the output must contain
};

TEST(Values, ReadAsWrittenInRealCompilerOutput) {
  const std::vector<fixtureCase> cases = {
      {"value_or_with_calls.O2g2.luauc",
       {"get(\"a\", nil) or get(\"b\", 2)", "get(\"e\", false) and get(\"f\", 1)",
        "get(\"g\", 1) and get(\"h\", nil) or get(\"i\", \"x\")"}},
      {"value_and_or_ternary.O2g2.luauc", {"= c and a or b"}},
      {"value_comparison_booleans.O2g2.luauc", {"= a < b", "= a == b", "= a ~= \"x\""}},
      {"value_if_expression.O2g2.luauc",
       {"= if n > 0 then \"pos\" elseif n < 0 then \"neg\" else \"zero\"",
        "(if n % 2 == 0 then n else n - 1) / 2"}},
      {"value_nested_and_or.O2g2.luauc",
       {"= a and b or c and d", "= (a or b) and (c or d)", "= a or b and c", "= a and (b or c)"}},
      {"value_field_guard_chain.O2g2.luauc", {"t and t.a and t.a.b", "t and t.n or -1"}},
  };
  for (const fixtureCase& c : cases) {
    auto out = decompileFixture(c.file);
    // A failed ASSERT leaves the whole test, so the searches below do not dereference a failed
    // result; the EXPECT checks let the remaining texts and files run.
    ASSERT_TRUE(out.ok()) << c.file << ": " << out.error().Message;
    for (const char* w : c.want)
      EXPECT_NE(out->find(w), std::string::npos) << c.file << "\n" << *out;
    EXPECT_EQ(out->find("_pc = 0"), std::string::npos) << c.file << " fell back to dispatch";
  }
}

// ---- truthiness ------------------------------------------------------------------------

TEST(Values, TruthyOnlyForLiteralsThatCannotBeFalsy) {
  struct truthCase {
    std::string text;
    int prec;
    bool closure;
    bool want;
  };
  const std::vector<truthCase> cases = {
      {"function() end", kPrecAtom, true, true},
      {"functionTable[x]", kPrecName, false, false},  // a name that begins with "function"
      {"functionsByName(k)", kPrecName, false, false},
      {"function", kPrecName, false, false},
      {"{}", kPrecAtom, false, true},
      {"1", kPrecAtom, false, true},
      {"\"\"", kPrecAtom, false, true},
      {"-2", kPrecUnary, false, true},
      {"nil", kPrecAtom, false, false},
      {"false", kPrecAtom, false, false},
      {"true", kPrecAtom, false, false},  // truthy, but the literal true is handled apart
      {"x", kPrecName, false, false},
  };
  for (const truthCase& c : cases) {
    ValuePtr v = newValue(c.text, c.prec);
    // The flag is set by hand because newValue gets only text and precedence here. The rows
    // "function() end" and "function" show that the text prefix must not decide.
    v->Closure = c.closure;
    EXPECT_EQ(isTruthyValue(*v), c.want) << c.text;
  }
  ValuePtr read = newValue("{}", kPrecAtom);
  read->Regs = maskBit(3);
  EXPECT_TRUE(isTruthyValue(*read)) << "a table constructor is truthy whatever it reads";
}

// ---- combination patterns ----------------------------------------------------------------

struct comboFixture {
  // Declared before fn, so it is destroyed after fn, which is built from a reference to it.
  std::unique_ptr<Emitter> emitter;
  std::unique_ptr<Function> fn;
  std::map<int, bool> boxed;
  comboFixture() {
    Bytecode bc;
    bc.Version = 6;
    Proto p;
    p.StackSize = 4;
    // One RETURN word with 1 in the B byte (bits 16 to 23), the same word that ABC(Op::RETURN, 0,
    // 1, 0) gives.
    p.Code = {static_cast<uint32_t>(Op::RETURN) | (1u << 16)};
    bc.Protos = {p};
    emitter = NewEmitter(std::move(bc), false);
    // One slot for the single prototype, made by hand because newFunction is called directly.
    emitter->decodedInsts.resize(1);
    auto f = newFunction(*emitter, 0, true, 0, nullptr, NamingMode::Normal, &boxed);
    // ASSERT cannot be used in a constructor. On failure fn stays null, so a test has to check
    // fx.fn before it dereferences it.
    EXPECT_TRUE(f.ok());
    if (f.ok()) fn = std::move(*f);
  }
};

pick valueOf(std::string text, int prec = kPrecName) {
  pick p;
  p.value = newValue(std::move(text), prec);
  // The verdict comes from isTruthyValue, so "{}" with atom precedence becomes a truthy pick and a
  // plain name does not.
  p.truthy = isTruthyValue(*p.value);
  return p;
}

Instruction jump(Op op, int a) {
  Instruction ins;
  ins.op = op;
  ins.A = a;
  // Fixed number that a pick of kind Same repeats in its test field to refer to this jump.
  ins.PC = 5;
  return ins;
}

TEST(Values, CombinationPatterns) {
  comboFixture fx;
  ASSERT_TRUE(fx.fn);
  valueRegionShape region;
  // The jump below reads register 0, so no case here is a test of the target, register 1.
  region.target = 1;
  const Instruction test = jump(Op::JUMPIFLT, 0);
  auto cmp = compareLeaf(newValue("p", kPrecName), "<", newValue("q", kPrecName), false, {});
  auto truth = truthLeaf(newValue("x", kPrecName), true);

  struct comboCase {
    std::shared_ptr<condLeaf> leaf;
    pick taken, fall;
    std::string want;
  };
  // The taken pick belongs to the leaf holding, the fall pick to it failing. With taken true and
  // fall y, "p < q or y" yields true or y, which is exact since a comparison gives a boolean. In
  // the last case a may be falsy: "p < q and a or b" would then yield b although p < q holds, so
  // the if form is required.
  const std::vector<comboCase> cases = {
      // a stored comparison is the comparison itself
      {cmp, valueOf("true", kPrecAtom), valueOf("false", kPrecAtom), "p < q"},
      // a truth test stored as a boolean stays a boolean
      {truth, valueOf("true", kPrecAtom), valueOf("false", kPrecAtom),
       "if not x then false else true"},
      {cmp, valueOf("true", kPrecAtom), valueOf("y"), "p < q or y"},
      {cmp, valueOf("y"), valueOf("false", kPrecAtom), "p < q and y"},
      {cmp, valueOf("a"), valueOf("b"), "if not (p < q) then b else a"},
  };
  for (const comboCase& c : cases) {
    auto r = valueCombine(*fx.fn, region, *c.leaf, c.taken, test, c.fall);
    ASSERT_TRUE(r.ok()) << c.want << ": " << r.error().Message;
    EXPECT_EQ(r->value->Text, c.want);
  }
}

TEST(Values, SharedTailsAndTestedRegister) {
  comboFixture fx;
  ASSERT_TRUE(fx.fn);
  valueRegionShape region;
  // Register 2 is the target for the whole test: a jump on register 0 tests something else, a jump
  // on register 2 tests the target.
  region.target = 2;
  // fall is (h or t) and taken is t: one flat chain.
  auto lf = truthLeaf(newValue("c", kPrecName), true);
  pick h = valueOf("h"), t = valueOf("t");
  pick fall = composePickExact(LogicOp::Or, h, false, t);
  ASSERT_TRUE(fall.parts);
  // The taken t is a new value object, equal to the tail of fall in text only. With c truthy, "not
  // c" is false and the chain yields t; with c falsy it goes on to "h or t". Both paths match the
  // picks, so t is written once.
  auto r = valueCombine(*fx.fn, region, *lf, valueOf("t"), jump(Op::JUMPIF, 0), fall);
  ASSERT_TRUE(r.ok()) << r.error().Message;
  EXPECT_EQ(r->value->Text, "not c and h or t");

  // A test of the target itself: the path that keeps the tested value is Same.
  pick same = valueOf("x");
  // On this path register 2 keeps the value just tested, so x need not be written twice: a truthy
  // x is the result, otherwise f() is.
  same.kind = PickKind::Same;
  same.test = 5;
  auto orv = valueCombine(*fx.fn, region, *truthLeaf(newValue("x", kPrecName), true), same,
                          jump(Op::JUMPIF, 2), valueOf("f()"));
  ASSERT_TRUE(orv.ok()) << orv.error().Message;
  EXPECT_EQ(orv->value->Text, "x or f()");
  EXPECT_EQ(orv->parts->op, LogicOp::Or);

  // A truthy taken value of the tested target: 'x and {} or y' is exact.
  auto tv = valueCombine(*fx.fn, region, *truthLeaf(newValue("x", kPrecName), true),
                         valueOf("{}", kPrecAtom), jump(Op::JUMPIF, 2), valueOf("y"));
  ASSERT_TRUE(tv.ok());
  EXPECT_EQ(tv->value->Text, "x and {} or y");
  // A name that merely begins with "function" is not known truthy: no and/or.
  auto fv = valueCombine(*fx.fn, region, *truthLeaf(newValue("x", kPrecName), true),
                         valueOf("functionTable[k]"), jump(Op::JUMPIF, 2), valueOf("y"));
  ASSERT_TRUE(fv.ok());
  // The indexed value may be nil. "x and functionTable[k] or y" would then give y for a truthy x,
  // so only the if form is exact.
  EXPECT_EQ(fv->value->Text, "if not x then y else functionTable[k]");
}

TEST(Values, LongIfExpressionWithoutLineInfoIsAStatement) {
  comboFixture fx;
  ASSERT_TRUE(fx.fn);
  valueRegionShape region;
  region.target = 1;
  // Neither the leaf nor the picks are given source lines, so length alone separates the two
  // rounds.
  auto lf = truthLeaf(newValue("c", kPrecName), true);
  // "if not c then " (14) + fall + " else " (6) + taken: 120 and 121 bytes.
  const std::string taken(50, 'a');
  for (int extra : {0, 1}) {
    // 14 + 50 + 6 + 50 makes 120 bytes, which is accepted; the one extra byte makes 121, which is
    // refused.
    const std::string fall(50 + extra, 'b');
    auto r = valueCombine(*fx.fn, region, *lf, valueOf(taken), jump(Op::JUMPIF, 0), valueOf(fall));
    if (extra == 0) {
      ASSERT_TRUE(r.ok()) << r.error().Message;
      EXPECT_EQ(r->value->Text.size(), 120u);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().Message, "If-expression is clearer as a statement");
      EXPECT_TRUE(r.error().isUnstructured());
    }
  }
}

// ---- the test budget -----------------------------------------------------------------------

uint32_t ABC(Op op, int a, int b, int c) {
  // Each operand is cut to its byte, so a value above 255 would wrap rather than spill into its
  // neighbour.
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}
uint32_t AD(Op op, int a, int d) {
  // The mask keeps the low 16 bits, so a negative d is stored in two's complement: -1 becomes
  // 0xFFFF.
  return static_cast<uint32_t>(op) | (uint32_t(a & 255) << 8) | (uint32_t(d & 0xFFFF) << 16);
}

// local v = g0 and g1 and ... and gN; print(v) with N conditional jumps.
std::string andChain(int tests) {
  Bytecode bc;
  bc.Version = 6;
  Proto p;
  p.StackSize = 3;
  p.Variadic = true;
  // N jumps join N + 1 operands, since the last operand needs no jump after it.
  const int n = tests + 1;
  for (int i = 0; i < n; ++i)
    p.Constants.emplace_back(StringConstant{concat("g", std::to_string(i))});
  p.Constants.emplace_back(StringConstant{"print"});
  // Runs to n inclusive to cover "print", the string at index n. The import of string i is
  // therefore constant n + 1 + i: with 32 tests, n is 33, g0 is imported by constant 34 and print
  // by 67.
  for (int i = 0; i <= n; ++i)
    p.Constants.emplace_back(ImportConstant{(1u << 30) | (uint32_t(i) << 20)});
  // With one test, n is 2: g0 takes words 0 and 1, the jump word 2, g1 words 3 and 4, so the join
  // is 3 * 2 - 1 = 5.
  const int join = 3 * n - 1;  // each operand: GETIMPORT (2 words) + JUMPIFNOT, the last without
  for (int i = 0; i < n; ++i) {
    // All operands load into register 0, so a jump taken on a falsy operand leaves that operand as
    // the value of the chain.
    p.Code.push_back(AD(Op::GETIMPORT, 0, n + 1 + i));
    p.Code.push_back((1u << 30) | (uint32_t(i) << 20));
    if (i + 1 < n) {
      // Read before the push, so it is the jump's own index. The offset counts from the following
      // word: a jump at 2 to join 5 stores 5 - 2 - 1 = 2.
      int pc = static_cast<int>(p.Code.size());
      p.Code.push_back(AD(Op::JUMPIFNOT, 0, join - pc - 1));
    }
  }
  p.Code.push_back(AD(Op::GETIMPORT, 1, n + 1 + n));
  p.Code.push_back((1u << 30) | (uint32_t(n) << 20));
  p.Code.push_back(ABC(Op::MOVE, 2, 0, 0));
  // Counts are stored plus one: B = 2 passes one argument, the copy in register 2, and C = 1 keeps
  // no result.
  p.Code.push_back(ABC(Op::CALL, 1, 2, 1));
  p.Code.push_back(ABC(Op::RETURN, 0, 1, 0));
  bc.Protos = {p};
  auto em = NewEmitter(std::move(bc), false);
  em->decodedInsts.resize(1);
  auto lines = em->emitFunction(0, true, 0, nullptr);
  // The prefix lets the caller tell a failed emission from ordinary output.
  if (!lines.ok()) return "error: " + lines.error().Message;
  std::string s;
  for (const auto& l : *lines) s += l + "\n";
  return s;
}

TEST(Values, ThirtyTwoTestsFoldThirtyThreeDoNot) {
  std::string chain32 = "g0";
  for (int i = 1; i <= 32; ++i) chain32 += " and g" + std::to_string(i);
  std::string out32 = andChain(32);
  EXPECT_NE(out32.find(chain32), std::string::npos) << out32;
  std::string out33 = andChain(33);
  // Only the full chain of 34 names is ruled out; a shorter folded part may still appear. The next
  // check requires that going over the budget still gives output and not an error.
  EXPECT_EQ(out33.find(chain32 + " and g33"), std::string::npos) << out33;
  EXPECT_EQ(out33.find("error:"), std::string::npos) << out33;
}

}  // namespace
}  // namespace decompiler

// The inlined-body matcher on hand-built callers: register and parameter bindings, constant
// arguments, templates, returns, and the cases that must not match.
#include "harness.h"

namespace decompiler::deinline_test {
namespace {

// Main (prototype 0) creates the callee (prototype 1) into R0 at pc 0 and then runs `body`, whose
// first word is at position 1. The callee is defined on line 10 and its code is on line 11.
std::unique_ptr<loadedChunk> calleeAndCaller(protoBuilder callee, protoBuilder body) {
  protoBuilder main(0, body.p.StackSize, 0);
  main.child(1).at(1, AD(Op::NEWCLOSURE, 0, 0));
  for (size_t i = 0; i < body.p.Code.size(); ++i) main.at(body.p.LineInfo[i], body.p.Code[i]);
  main.p.Constants = body.p.Constants;
  callee.p.LineDefined = 10;
  return chunkOf({main.p, callee.p}, 0);
}

std::optional<inlineMatch> matchAt1(const loadedChunk& c, deinlineBudget* budget = nullptr) {
  return matchInlinedCall(c.bytecode, c.records, 0, 1, 1, budget);
}

std::string shape(const loadedChunk& c, const std::optional<inlineMatch>& m) {
  if (!m) return "none";
  std::string d = describe(c, *m);
  return d.substr(0, d.find(" line "));
}

// A write to a caller register ends whatever else that register stood for: the callee reads
// of the old value must not match the new one.
TEST(DeinlineMatcher, RegisterMapStaysOneToOne) {
  {
    // local a = x; local b = a + 1; return a + b -- the caller reuses a's register for b.
    protoBuilder f(1, 4);
    f.constant(NumberConstant{1});
    f.at(11, ABC(Op::MOVE, 1, 0, 0)).at(11, ABC(Op::ADDK, 2, 1, 0)).at(11, ABC(Op::ADD, 3, 1, 2));
    f.at(11, ABC(Op::RETURN, 3, 2, 0));
    protoBuilder reuse(0, 10), fresh(0, 10);
    reuse.constant(NumberConstant{1});
    reuse.at(11, ABC(Op::MOVE, 6, 5, 0))
        .at(11, ABC(Op::ADDK, 6, 6, 0))
        .at(11, ABC(Op::ADD, 7, 6, 6));
    reuse.at(12, ABC(Op::RETURN, 0, 1, 0));
    fresh.constant(NumberConstant{1});
    fresh.at(11, ABC(Op::MOVE, 6, 5, 0))
        .at(11, ABC(Op::ADDK, 8, 6, 0))
        .at(11, ABC(Op::ADD, 7, 6, 8));
    fresh.at(12, ABC(Op::RETURN, 0, 1, 0));
    auto bad = calleeAndCaller(f, reuse);
    auto good = calleeAndCaller(f, fresh);
    ASSERT_TRUE(bad && good);
    EXPECT_EQ(shape(*bad, matchAt1(*bad)), "none");
    EXPECT_EQ(shape(*good, matchAt1(*good)), "#1@1-4(r5)->r7");
  }
  {
    // return x + (x + 1) -- the caller overwrites the argument's register before its second read.
    protoBuilder f(1, 4);
    f.constant(NumberConstant{1});
    f.at(11, ABC(Op::ADDK, 1, 0, 0)).at(11, ABC(Op::ADD, 2, 0, 1)).at(11, ABC(Op::RETURN, 2, 2, 0));
    protoBuilder reuse(0, 10), fresh(0, 10);
    reuse.constant(NumberConstant{1});
    reuse.at(11, ABC(Op::ADDK, 5, 5, 0))
        .at(11, ABC(Op::ADD, 6, 5, 5))
        .at(12, ABC(Op::RETURN, 0, 1, 0));
    fresh.constant(NumberConstant{1});
    fresh.at(11, ABC(Op::ADDK, 6, 5, 0))
        .at(11, ABC(Op::ADD, 7, 5, 6))
        .at(12, ABC(Op::RETURN, 0, 1, 0));
    auto bad = calleeAndCaller(f, reuse);
    auto good = calleeAndCaller(f, fresh);
    ASSERT_TRUE(bad && good);
    EXPECT_EQ(shape(*bad, matchAt1(*bad)), "none");
    EXPECT_EQ(shape(*good, matchAt1(*good)), "#1@1-3(r5)->r7");
  }
}

// Two parameters may read the same caller register, and a parameter may be read many times.
TEST(DeinlineMatcher, ParameterBindings) {
  protoBuilder f(2, 4);
  f.at(11, ABC(Op::ADD, 2, 0, 1)).at(11, ABC(Op::MUL, 2, 2, 0)).at(11, ABC(Op::RETURN, 2, 2, 0));
  struct bindCase {
    std::vector<uint32_t> caller;
    const char* want;
  };
  const bindCase cases[] = {
      {{ABC(Op::ADD, 4, 3, 3), ABC(Op::MUL, 4, 4, 3)}, "#1@1-3(r3,r3)->r4"},
      {{ABC(Op::ADD, 4, 3, 5), ABC(Op::MUL, 4, 4, 3)}, "#1@1-3(r3,r5)->r4"},
      {{ABC(Op::ADD, 4, 3, 5), ABC(Op::MUL, 4, 4, 5)}, "none"},  // x read from another register
      {{ABC(Op::ADD, 4, 3, 5), ABC(Op::MUL, 6, 4, 3)}, "#1@1-3(r3,r5)->r6"},
      {{ABC(Op::ADD, 4, 3, 5), ABC(Op::MUL, 4, 6, 3)}, "none"},  // the sum read from elsewhere
      // The constant 5 loaded right before the instruction that reads the parameter.
      {{AD(Op::LOADN, 6, 5), ABC(Op::ADD, 4, 3, 6), ABC(Op::MUL, 4, 4, 3)}, "#1@1-4(r3,5)->r4"},
      {{AD(Op::LOADN, 6, 5), ABC(Op::ADD, 4, 6, 3), ABC(Op::MUL, 4, 4, 3)}, "none"},
      // A loaded constant that the paired instruction never reads.
      {{AD(Op::LOADN, 6, 5), ABC(Op::ADD, 4, 3, 7), ABC(Op::MUL, 4, 4, 3)}, "none"},
  };
  for (const bindCase& bc : cases) {
    protoBuilder body(0, 10);
    for (uint32_t w : bc.caller) body.at(11, w);
    body.at(12, ABC(Op::RETURN, 0, 1, 0));
    auto c = calleeAndCaller(f, body);
    ASSERT_TRUE(c);
    EXPECT_EQ(shape(*c, matchAt1(*c)), bc.want) << listing(*c, 0);
  }
}

TEST(DeinlineMatcher, BodiesThatNeverMatch) {
  protoBuilder body(0, 10);
  body.at(11, ABC(Op::ADDK, 4, 3, 0)).at(11, ABC(Op::RETURN, 0, 1, 0));
  body.constant(NumberConstant{1});
  {
    // The callee writes its own parameter.
    protoBuilder f(1, 4);
    f.constant(NumberConstant{1});
    f.at(11, ABC(Op::ADDK, 0, 0, 0)).at(11, ABC(Op::RETURN, 0, 2, 0));
    protoBuilder b2(0, 10);
    b2.constant(NumberConstant{1});
    b2.at(11, ABC(Op::ADDK, 3, 3, 0)).at(12, ABC(Op::RETURN, 0, 1, 0));
    auto c = calleeAndCaller(f, b2);
    ASSERT_TRUE(c);
    EXPECT_FALSE(matchAt1(*c));
  }
  {
    // The callee's last instruction is no RETURN.
    protoBuilder f(1, 4);
    f.constant(NumberConstant{1});
    f.at(11, ABC(Op::ADDK, 1, 0, 0))
        .at(11, ABC(Op::RETURN, 1, 2, 0))
        .at(11, AD(Op::JUMPBACK, 0, -3));
    auto c = calleeAndCaller(f, body);
    ASSERT_TRUE(c);
    EXPECT_FALSE(matchAt1(*c));
  }
  {
    // An empty body consumes nothing: no match.
    protoBuilder f(0, 2);
    f.at(11, ABC(Op::RETURN, 0, 1, 0));
    auto c = calleeAndCaller(f, body);
    ASSERT_TRUE(c);
    EXPECT_FALSE(matchAt1(*c));
  }
  {
    // A parameter the body never reads stays unbound.
    protoBuilder f(2, 4);
    f.constant(NumberConstant{1});
    f.at(11, ABC(Op::ADDK, 2, 0, 0)).at(11, ABC(Op::RETURN, 2, 2, 0));
    auto c = calleeAndCaller(f, body);
    ASSERT_TRUE(c);
    EXPECT_FALSE(matchAt1(*c));
  }
  {
    // Same code on another line is not the callee's copy.
    protoBuilder f(1, 4);
    f.constant(NumberConstant{1});
    f.at(11, ABC(Op::ADDK, 1, 0, 0)).at(11, ABC(Op::RETURN, 1, 2, 0));
    protoBuilder b2(0, 10);
    b2.constant(NumberConstant{1});
    b2.at(12, ABC(Op::ADDK, 4, 3, 0)).at(12, ABC(Op::RETURN, 0, 1, 0));
    auto c = calleeAndCaller(f, b2);
    ASSERT_TRUE(c);
    EXPECT_FALSE(matchAt1(*c));
    auto ok = calleeAndCaller(f, body);
    EXPECT_EQ(shape(*ok, matchAt1(*ok)), "#1@1-2(r3)->r4");
  }
}

// if x < 0 then return 0 end return x, with the caller's copy of each return.
TEST(DeinlineMatcher, EarlyReturns) {
  protoBuilder f(1, 4);
  f.at(11, AD(Op::LOADN, 1, 0)).at(11, AD(Op::JUMPIFNOTLT, 0, 3)).aux(1);  // 0, 1 -> 5
  f.at(12, AD(Op::LOADN, 1, 0)).at(12, ABC(Op::RETURN, 1, 2, 0));          // 3, 4
  f.at(13, ABC(Op::RETURN, 0, 2, 0));                                      // 5
  struct retCase {
    const char* what;
    std::vector<std::pair<int, uint32_t>> caller;  // (line, word) from pc 1
    const char* want;
  };
  const retCase cases[] = {
      {"copy into the result and jump past the body",
       {{11, AD(Op::LOADN, 4, 0)},
        {11, AD(Op::JUMPIFNOTLT, 3, 3)},
        {11, 4},
        {12, AD(Op::LOADN, 2, 0)},
        {12, AD(Op::JUMP, 0, 1)},
        {13, ABC(Op::MOVE, 2, 3, 0)},
        {14, ABC(Op::RETURN, 0, 1, 0)}},
       "#1@1-7(r3)->r2"},
      {"the early return's jump lands elsewhere",
       {{11, AD(Op::LOADN, 4, 0)},
        {11, AD(Op::JUMPIFNOTLT, 3, 3)},
        {11, 4},
        {12, AD(Op::LOADN, 2, 0)},
        {12, AD(Op::JUMP, 0, 0)},
        {13, ABC(Op::MOVE, 2, 3, 0)},
        {14, ABC(Op::RETURN, 0, 1, 0)}},
       "none"},
      {"the test lands elsewhere than the final copy",
       {{11, AD(Op::LOADN, 4, 0)},
        {11, AD(Op::JUMPIFNOTLT, 3, 4)},
        {11, 4},
        {12, AD(Op::LOADN, 2, 0)},
        {12, AD(Op::JUMP, 0, 1)},
        {13, ABC(Op::MOVE, 2, 3, 0)},
        {14, ABC(Op::RETURN, 0, 1, 0)}},
       "none"},
      {"the two copies disagree on the result register",
       {{11, AD(Op::LOADN, 4, 0)},
        {11, AD(Op::JUMPIFNOTLT, 3, 3)},
        {11, 4},
        {12, AD(Op::LOADN, 2, 0)},
        {12, AD(Op::JUMP, 0, 1)},
        {13, ABC(Op::MOVE, 5, 3, 0)},
        {14, ABC(Op::RETURN, 0, 1, 0)}},
       "none"},
  };
  for (const retCase& rc : cases) {
    protoBuilder body(0, 10);
    for (auto [line, w] : rc.caller) body.at(line, w);
    auto c = calleeAndCaller(f, body);
    ASSERT_TRUE(c);
    EXPECT_EQ(shape(*c, matchAt1(*c)), rc.want) << rc.what << "\n" << listing(*c, 0);
  }
}

// local t = {x = ?, y = 1}; t.x = p; return t -- the caller may fold a constant argument into
// its template.
TEST(DeinlineMatcher, TableTemplates) {
  auto callee = [](bool defaulted, Constant dflt) {
    protoBuilder f(1, 4);
    f.constant(StringConstant{"x"}).constant(StringConstant{"y"}).constant(NumberConstant{1});
    f.constant(TableConstant{{{0, -1}, {1, 2}}}).constant(dflt);
    f.at(11, AD(Op::DUPTABLE, 1, 3));
    if (defaulted)
      f.at(11, ABC(Op::ORK, 2, 0, 4)).at(11, ABC(Op::SETTABLEKS, 2, 1, 0)).aux(0);
    else
      f.at(11, ABC(Op::SETTABLEKS, 0, 1, 0)).aux(0);
    f.at(11, ABC(Op::RETURN, 1, 2, 0));
    return f;
  };
  auto caller = [](std::optional<Constant> folded, bool store) {
    protoBuilder b(0, 10);
    b.constant(NumberConstant{1}).constant(StringConstant{"y"}).constant(StringConstant{"x"});
    b.constant(folded ? *folded : Constant(NumberConstant{0}));
    b.constant(TableConstant{{{2, folded ? 3 : -1}, {1, 0}}});
    b.at(11, AD(Op::DUPTABLE, 5, 4));
    if (store) b.at(11, ABC(Op::SETTABLEKS, 3, 5, 0)).aux(2);
    b.at(12, ABC(Op::RETURN, 0, 1, 0));
    return b;
  };
  struct tplCase {
    const char* what;
    bool defaulted;
    Constant dflt;
    std::optional<Constant> folded;
    bool store;
    const char* want;
    int specificity;
  };
  const tplCase cases[] = {
      {"the field stored from a register", false, NilConstant{}, std::nullopt, true,
       "#1@1-4(r3)->r5", 1},
      {"the field folded into the template", false, NilConstant{}, NumberConstant{7}, false,
       "#1@1-2(7)->r5", 1},
      {"a store after a folded field is the caller's own", false, NilConstant{}, NumberConstant{7},
       true, "#1@1-2(7)->r5", 1},
      {"p or 0 with a truthy constant", true, NumberConstant{0}, StringConstant{"s"}, false,
       "#1@1-2(\"s\")->r5", 1},
      {"p or false with false folded", true, BoolConstant{false}, BoolConstant{false}, false,
       "#1@1-2(false)->r5", 1},
      {"p or 0 with false folded", true, NumberConstant{0}, BoolConstant{false}, false, "none", 0},
  };
  for (const tplCase& tc : cases) {
    auto c = calleeAndCaller(callee(tc.defaulted, tc.dflt), caller(tc.folded, tc.store));
    ASSERT_TRUE(c);
    auto m = matchAt1(*c);
    EXPECT_EQ(shape(*c, m), tc.want) << tc.what << "\n" << listing(*c, 0);
    if (m) {
      EXPECT_EQ(m->specificity, tc.specificity) << tc.what;
    }
  }
}

// A parameter fed a constant that the caller folded into the constant form of an instruction.
TEST(DeinlineMatcher, FoldedOperands) {
  struct foldCase {
    const char* what;
    uint32_t callee;               // reads parameter 0 (x) and parameter 1 (y)
    std::vector<uint32_t> caller;  // K0 = 10, K1 = "s"
    const char* want;
  };
  const foldCase cases[] = {
      {"x - y as SUBK", ABC(Op::SUB, 2, 0, 1), {ABC(Op::SUBK, 4, 3, 0)}, "#1@1-2(r3,10)->r4"},
      {"x - y as SUBRK", ABC(Op::SUB, 2, 0, 1), {ABC(Op::SUBRK, 4, 0, 3)}, "#1@1-2(10,r3)->r4"},
      {"x / y as DIVRK", ABC(Op::DIV, 2, 0, 1), {ABC(Op::DIVRK, 4, 0, 3)}, "#1@1-2(10,r3)->r4"},
      {"x * y as MULK", ABC(Op::MUL, 2, 0, 1), {ABC(Op::MULK, 4, 3, 0)}, "#1@1-2(r3,10)->r4"},
      {"x or y as ORK", ABC(Op::OR, 2, 0, 1), {ABC(Op::ORK, 4, 3, 1)}, "#1@1-2(r3,\"s\")->r4"},
      {"another operation", ABC(Op::SUB, 2, 0, 1), {ABC(Op::ADDK, 4, 3, 0)}, "none"},
      {"the folded side holds no parameter",
       ABC(Op::SUB, 2, 0, 0),
       {ABC(Op::SUBK, 4, 3, 0)},
       "none"},
  };
  for (const foldCase& fc : cases) {
    protoBuilder f(2, 4);
    f.at(11, fc.callee).at(11, ABC(Op::RETURN, 2, 2, 0));
    protoBuilder b(0, 10);
    b.constant(NumberConstant{10}).constant(StringConstant{"s"});
    for (uint32_t w : fc.caller) b.at(11, w);
    b.at(12, ABC(Op::RETURN, 0, 1, 0));
    auto c = calleeAndCaller(f, b);
    ASSERT_TRUE(c);
    EXPECT_EQ(shape(*c, matchAt1(*c)), fc.want) << fc.what;
  }
}

// if x == y then return end return, with y a constant the caller folded into the test.
TEST(DeinlineMatcher, FoldedEqualityTests) {
  struct eqCase {
    const char* what;
    Op calleeOp;
    bool swapped;  // the callee compares y == x
    Op callerOp;
    uint32_t aux;  // K0 = 10, K1 = "s"
    const char* want;
  };
  const eqCase cases[] = {
      {"== 10", Op::JUMPIFEQ, false, Op::JUMPXEQKN, 0, "#1@1-5(r3,10)"},
      {"~= 10", Op::JUMPIFNOTEQ, false, Op::JUMPXEQKN, 0x80000000u, "#1@1-5(r3,10)"},
      {"10 == x", Op::JUMPIFEQ, true, Op::JUMPXEQKN, 0, "#1@1-5(r3,10)"},
      {"== \"s\"", Op::JUMPIFEQ, false, Op::JUMPXEQKS, 1, "#1@1-5(r3,\"s\")"},
      {"== nil", Op::JUMPIFEQ, false, Op::JUMPXEQKNIL, 0, "#1@1-5(r3,nil)"},
      {"== true", Op::JUMPIFEQ, false, Op::JUMPXEQKB, 1, "#1@1-5(r3,true)"},
      {"the NOT flag disagrees", Op::JUMPIFEQ, false, Op::JUMPXEQKN, 0x80000000u, "none"},
      {"a constant of another kind", Op::JUMPIFEQ, false, Op::JUMPXEQKN, 1, "#1@1-5(r3,\"s\")"},
  };
  for (const eqCase& ec : cases) {
    protoBuilder f(2, 4);
    f.constant(StringConstant{"k"});
    f.at(11, AD(ec.calleeOp, ec.swapped ? 1 : 0, 3)).aux(ec.swapped ? 0 : 1);  // 0 -> 4
    f.at(11, ABC(Op::SETTABLEKS, 0, 0, 0)).aux(0);                             // 2
    f.at(12, ABC(Op::RETURN, 0, 1, 0));                                        // 4
    protoBuilder b(0, 10);
    b.constant(NumberConstant{10}).constant(StringConstant{"s"}).constant(StringConstant{"k"});
    b.at(11, AD(ec.callerOp, 3, 3)).aux(ec.aux);    // 1 -> 5
    b.at(11, ABC(Op::SETTABLEKS, 3, 3, 0)).aux(2);  // 3
    b.at(13, ABC(Op::RETURN, 0, 1, 0));             // 5
    auto c = calleeAndCaller(f, b);
    ASSERT_TRUE(c);
    EXPECT_EQ(shape(*c, matchAt1(*c)), ec.want) << ec.what << "\n" << listing(*c, 0);
  }
}

// A constant the caller folded into its template for a field the callee never stores.
TEST(DeinlineMatcher, UnconsumedTemplateField) {
  protoBuilder f(1, 4);
  f.constant(StringConstant{"x"}).constant(StringConstant{"z"});
  f.constant(TableConstant{{{0, -1}, {1, -1}}});
  f.at(11, AD(Op::DUPTABLE, 1, 2)).at(11, ABC(Op::SETTABLEKS, 0, 1, 0)).aux(0);
  f.at(11, ABC(Op::RETURN, 1, 2, 0));
  for (bool zFolded : {false, true}) {
    protoBuilder b(0, 10);
    b.constant(StringConstant{"x"}).constant(StringConstant{"z"}).constant(NumberConstant{7});
    b.constant(NumberConstant{8}).constant(TableConstant{{{0, 2}, {1, zFolded ? 3 : -1}}});
    b.at(11, AD(Op::DUPTABLE, 5, 4)).at(12, ABC(Op::RETURN, 0, 1, 0));
    auto c = calleeAndCaller(f, b);
    ASSERT_TRUE(c);
    EXPECT_EQ(shape(*c, matchAt1(*c)), zFolded ? "none" : "#1@1-2(7)->r5");
  }
}

// if flag then return 1 end return 2: a constant argument decides the test.
TEST(DeinlineMatcher, FoldedTestDefaults) {
  for (const char* type : {"", "boolean", " boolean? ", "(boolean)?", "number"}) {
    protoBuilder f(1, 4);
    f.p.ParamTypes = std::vector<std::string>{type};
    f.at(11, AD(Op::JUMPIFNOT, 0, 2)).at(12, AD(Op::LOADN, 1, 1)).at(12, ABC(Op::RETURN, 1, 2, 0));
    f.at(13, AD(Op::LOADN, 1, 2)).at(13, ABC(Op::RETURN, 1, 2, 0));
    protoBuilder b(0, 10);
    b.at(13, AD(Op::LOADN, 4, 2)).at(14, ABC(Op::RETURN, 0, 1, 0));
    auto c = calleeAndCaller(f, b);
    ASSERT_TRUE(c);
    auto m = matchAt1(*c);
    ASSERT_TRUE(m) << type;
    const std::string t = type;
    const bool boolean = t.find("boolean") != std::string::npos;
    EXPECT_EQ(shape(*c, m), boolean ? "#1@1-2(false)->r4" : "#1@1-2(nil)->r4") << type;
  }
}

// A final `return` without values: a caller jump to the next instruction that closes the body
// belongs to it when the early returns jump right past it.
TEST(DeinlineMatcher, FinalReturnWithoutValues) {
  protoBuilder f(1, 4);
  f.constant(StringConstant{"k"});
  f.at(11, AD(Op::JUMPIF, 0, 1)).at(11, ABC(Op::RETURN, 0, 1, 0));                 // 0, 1
  f.at(12, ABC(Op::SETTABLEKS, 0, 0, 0)).aux(0).at(12, ABC(Op::RETURN, 0, 1, 0));  // 2, 4
  protoBuilder b(0, 10);
  b.constant(StringConstant{"k"});
  b.at(11, AD(Op::JUMPIF, 3, 1)).at(11, AD(Op::JUMP, 0, 3));                 // 1, 2 -> 6
  b.at(12, ABC(Op::SETTABLEKS, 3, 3, 0)).aux(0).at(12, AD(Op::JUMP, 0, 0));  // 3, 5 -> 6
  b.at(14, ABC(Op::RETURN, 0, 1, 0));                                        // 6
  auto c = calleeAndCaller(f, b);
  ASSERT_TRUE(c);
  EXPECT_EQ(shape(*c, matchAt1(*c)), "#1@1-6(r3)") << listing(*c, 0);
}

// The line of an argument's set-up right before the body stands in for the call until the
// call lines are placed.
TEST(DeinlineMatcher, ProvisionalCallLine) {
  protoBuilder f(1, 4);
  f.constant(NumberConstant{1});
  f.at(11, ABC(Op::ADDK, 1, 0, 0)).at(11, ABC(Op::RETURN, 1, 2, 0));
  for (int argLine : {20, 11}) {
    protoBuilder b(0, 10);
    b.constant(NumberConstant{1});
    b.at(argLine, AD(Op::LOADN, 3, 9))
        .at(11, ABC(Op::ADDK, 4, 3, 0))
        .at(21, ABC(Op::RETURN, 0, 1, 0));
    auto c = calleeAndCaller(f, b);
    ASSERT_TRUE(c);
    auto m = matchInlinedCall(c->bytecode, c->records, 0, 2, 1);
    ASSERT_TRUE(m);
    // A line inside the callee's own lines is no evidence: main's LineDefined (0) stays.
    EXPECT_EQ(m->callLine, argLine == 20 ? 20 : 0);
  }
}

TEST(DeinlineMatcher, SpentBudgetStopsTheWalk) {
  protoBuilder f(1, 4);
  protoBuilder b(0, 10);
  f.constant(NumberConstant{1});
  b.constant(NumberConstant{1});
  for (int i = 0; i < 40; ++i) {
    f.at(11, ABC(Op::ADDK, 1, i == 0 ? 0 : 1, 0));
    b.at(11, ABC(Op::ADDK, 4, i == 0 ? 3 : 4, 0));
  }
  f.at(11, ABC(Op::RETURN, 1, 2, 0));
  b.at(12, ABC(Op::RETURN, 0, 1, 0));
  auto c = calleeAndCaller(f, b);
  ASSERT_TRUE(c);
  deinlineBudget plenty(1000), scarce(10);
  EXPECT_TRUE(matchAt1(*c, &plenty));
  EXPECT_LT(plenty.left(), 1000);
  EXPECT_FALSE(matchAt1(*c, &scarce));
  EXPECT_TRUE(scarce.spent());
  EXPECT_FALSE(matchAt1(*c, &scarce));  // a spent budget stays spent
}

TEST(DeinlineMatcher, BadIndicesGiveNoMatch) {
  auto c = loadChunk(snippet("deinline_small_local.O2g1.luauc"));
  ASSERT_TRUE(c);
  const int main = c->bytecode.Main;
  const int inc = c->named("inc");
  for (auto [caller, start, callee] : std::vector<std::tuple<int, int, int>>{
           {main, -1, inc}, {main, 1000, inc}, {-1, 0, inc}, {main, 0, 99}, {99, 0, inc}}) {
    EXPECT_FALSE(matchInlinedCall(c->bytecode, c->records, caller, start, callee));
  }
  // Records that do not describe the chunk's code are refused rather than read.
  protoInfos other = c->records;
  other[static_cast<size_t>(inc)].insts.list.back().PC = 1000;
  other[static_cast<size_t>(inc)].insts.pcs.back() = 1000;
  EXPECT_FALSE(matchInlinedCall(c->bytecode, other, main, 5, inc));
}

}  // namespace
}  // namespace decompiler::deinline_test

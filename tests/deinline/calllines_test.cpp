// Where a restored call stands: the line of an argument's set-up, of the result's consumer, of
// a later call taking the result, or an estimate from the lines around the body.
#include "harness.h"

namespace decompiler::deinline_test {
namespace {

inlineMatch bodyAt(int caller, int startPC, int exitPC, std::vector<int> argRegs, int destReg) {
  inlineMatch m;
  m.caller = caller;
  m.startPC = startPC;
  m.exitPC = exitPC;
  for (int r : argRegs) m.paramArgs.push_back(paramArg{false, r, std::nullopt});
  m.nrets = destReg >= 0 ? 1 : 0;
  m.destReg = destReg;
  return m;
}

// Places the lines of one match of `caller` (prototype `index` of the chunk).
int placeOne(std::vector<Proto> protos, int index, inlineMatch m) {
  auto c = chunkOf(std::move(protos), 0);
  if (!c) return -1;
  auto f = livenessOf(*c, index);
  if (!f) return -1;
  std::vector<inlineMatch> ms{m};
  resolveInlinedCallLines(c->bytecode, c->records, *f, index, ms);
  return ms[0].callLine;
}

Proto calleeProto() {
  protoBuilder f(1, 4, 1);
  f.at(2, ABC(Op::RETURN, 0, 1, 0));
  return f.p;
}

// x = <temp on line 5>; body (callee lines); result used on line 6.
TEST(DeinlineCallLines, ArgumentSetUp) {
  struct argCase {
    const char* what;
    bool namedLocal;
    bool argLiveAfter;
    int line;
  };
  const argCase cases[] = {
      {"a temporary computed just before the body", false, false, 5},
      {"a named local is no temporary", true, false, 6},
      {"an argument still live after the body", false, true, 6},
  };
  for (const argCase& ac : cases) {
    protoBuilder main(0, 10, 0);
    main.constant(NumberConstant{1});
    main.at(5, AD(Op::LOADN, 3, 7)).at(2, ABC(Op::ADDK, 4, 3, 0));
    main.at(6, ABC(Op::RETURN, ac.argLiveAfter ? 3 : 4, ac.argLiveAfter ? 3 : 2, 0));
    if (ac.namedLocal) main.p.LocVars.push_back(LocVar{"a", 0, 3, 3});
    EXPECT_EQ(placeOne({main.p, calleeProto()}, 0, bodyAt(0, 1, 2, {3}, 4)), ac.line) << ac.what;
  }
}

// body on line 2 writes R4 from the argument R0 (not set up right before it); then `after`.
TEST(DeinlineCallLines, ResultConsumer) {
  struct useCase {
    const char* what;
    std::vector<std::pair<int, uint32_t>> after;
    int line;
  };
  const useCase cases[] = {
      {"stored into a local on the exit line", {{7, ABC(Op::MOVE, 1, 4, 0)}}, 7},
      {"overwritten before any use",
       {{7, ABC(Op::LOADNIL, 4, 0, 0)}, {7, ABC(Op::MOVE, 1, 4, 0)}},
       6},
      {"its reader keeps it for later readers",
       {{7, ABC(Op::MOVE, 1, 4, 0)}, {8, ABC(Op::MOVE, 2, 4, 0)}},
       6},
      {"read on another line", {{7, ABC(Op::LOADNIL, 6, 0, 0)}, {8, ABC(Op::MOVE, 1, 4, 0)}}, 6},
      // A test of the result whose skipped block writes only registers above it is part of a
      // larger condition, not the call's own statement.
      {"a test skipping writes above it",
       {{7, AD(Op::JUMPIFNOT, 4, 1)}, {8, ABC(Op::LOADNIL, 5, 0, 0)}},
       6},
      {"a test skipping a write of it",
       {{7, AD(Op::JUMPIFNOT, 4, 1)}, {8, ABC(Op::LOADNIL, 4, 0, 0)}},
       7},
      {"a test skipping a write below it",
       {{7, AD(Op::JUMPIFNOT, 4, 1)}, {8, ABC(Op::LOADNIL, 2, 0, 0)}},
       7},
  };
  for (const useCase& uc : cases) {
    protoBuilder main(0, 10, 0);
    main.constant(NumberConstant{1});
    main.at(5, ABC(Op::LOADNIL, 9, 0, 0)).at(2, ABC(Op::ADDK, 4, 0, 0));
    for (auto [line, w] : uc.after) main.at(line, w);
    main.at(9, ABC(Op::RETURN, 1, 3, 0));
    EXPECT_EQ(placeOne({main.p, calleeProto()}, 0, bodyAt(0, 1, 2, {0}, 4)), uc.line) << uc.what;
  }
}

TEST(DeinlineCallLines, Estimates) {
  {
    // A body at the very start of a function defined on line 10 whose next statement is on line
    // 11: no earlier line, the estimate 11 collides with the next line, so line 10.
    protoBuilder main(0, 8, 0);
    main.child(1).at(1, AD(Op::NEWCLOSURE, 0, 0)).at(1, ABC(Op::RETURN, 0, 1, 0));
    protoBuilder fn(1, 8, 10);
    fn.constant(NumberConstant{1});
    fn.at(3, ABC(Op::ADDK, 2, 0, 0)).at(11, ABC(Op::RETURN, 0, 1, 0));
    EXPECT_EQ(placeOne({main.p, fn.p}, 1, bodyAt(1, 0, 1, {0}, -1)), 10);
  }
  {
    // Right after an if block: the block's end stands between the last line and the call.
    for (bool ifBlock : {true, false}) {
      protoBuilder main(0, 8, 0);
      main.constant(NumberConstant{1});
      if (ifBlock)
        main.at(5, AD(Op::JUMPIFNOT, 0, 1));
      else
        main.at(5, ABC(Op::LOADNIL, 7, 0, 0));
      main.at(6, ABC(Op::LOADNIL, 1, 0, 0)).at(2, ABC(Op::ADDK, 2, 0, 0));
      main.at(12, ABC(Op::RETURN, 0, 1, 0));
      EXPECT_EQ(placeOne({main.p, calleeProto()}, 0, bodyAt(0, 2, 3, {0}, -1)), ifBlock ? 8 : 7);
    }
  }
  {
    // In a function defined on line 10, an instruction on line 3 is other inlined code: no
    // evidence, even right before the body.
    protoBuilder main(0, 8, 0);
    main.child(1).at(1, AD(Op::NEWCLOSURE, 0, 0)).at(1, ABC(Op::RETURN, 0, 1, 0));
    protoBuilder fn(0, 8, 10);
    fn.constant(NumberConstant{1});
    fn.at(3, AD(Op::LOADN, 3, 7)).at(3, ABC(Op::ADDK, 4, 3, 0)).at(12, ABC(Op::RETURN, 0, 1, 0));
    EXPECT_EQ(placeOne({main.p, fn.p}, 1, bodyAt(1, 1, 2, {3}, -1)), 11);
  }
}

// g(x) inside f's argument list: g's result is f's argument and f's body starts right at g's
// exit; both take the line of f's evidence.
TEST(DeinlineCallLines, LaterCallTakesTheResult) {
  protoBuilder main(0, 10, 0);
  main.constant(NumberConstant{1});
  main.at(5, ABC(Op::LOADNIL, 9, 0, 0));
  main.at(2, ABC(Op::ADDK, 4, 0, 0));  // 1: g(R0) -> R4
  main.at(2, ABC(Op::ADDK, 5, 4, 0));  // 2: f(R4) -> R5
  main.at(7, ABC(Op::MOVE, 1, 5, 0)).at(8, ABC(Op::RETURN, 1, 2, 0));
  auto c = chunkOf({main.p, calleeProto()}, 0);
  ASSERT_TRUE(c);
  auto f = livenessOf(*c, 0);
  ASSERT_TRUE(f);
  std::vector<inlineMatch> ms{bodyAt(0, 1, 2, {0}, 4), bodyAt(0, 2, 3, {4}, 5)};
  resolveInlinedCallLines(c->bytecode, c->records, *f, 0, ms);
  EXPECT_EQ(ms[0].callLine, 7);
  EXPECT_EQ(ms[1].callLine, 7);
}

TEST(DeinlineCallLines, NamedLocals) {
  protoBuilder p(0, 8, 0);
  p.at(1, ABC(Op::RETURN, 0, 1, 0));
  p.p.LocVars = {LocVar{"a", 0, 10, 3}, LocVar{"(for index)", 0, 10, 4}, LocVar{"", 0, 10, 5},
                 LocVar{"inner", 4, 6, 6}};
  std::vector<inlineMatch> ms{bodyAt(0, 3, 7, {}, -1)};
  EXPECT_TRUE(isNamedCallerLocVarAt(ms, 3, 5, p.p));
  EXPECT_FALSE(isNamedCallerLocVarAt(ms, 3, 10, p.p));  // the range ends before 10
  EXPECT_FALSE(isNamedCallerLocVarAt(ms, 4, 5, p.p));   // compiler-made names
  EXPECT_FALSE(isNamedCallerLocVarAt(ms, 5, 5, p.p));
  EXPECT_FALSE(isNamedCallerLocVarAt(ms, 6, 5, p.p));  // wholly inside the body
  EXPECT_TRUE(isNamedCallerLocVarAt({}, 6, 5, p.p));
}

TEST(DeinlineCallLines, NothingWithoutFullLineInfo) {
  protoBuilder main(0, 8, 0);
  main.constant(NumberConstant{1});
  main.at(5, ABC(Op::ADDK, 2, 0, 0)).at(6, ABC(Op::RETURN, 0, 1, 0));
  auto c = chunkOf({main.p, calleeProto()}, 0);
  ASSERT_TRUE(c);
  auto f = livenessOf(*c, 0);
  ASSERT_TRUE(f);
  c->bytecode.Protos[0].LineInfo.pop_back();
  std::vector<inlineMatch> ms{bodyAt(0, 0, 1, {0}, -1)};
  ms[0].callLine = 42;
  resolveInlinedCallLines(c->bytecode, c->records, *f, 0, ms);
  EXPECT_EQ(ms[0].callLine, 42);
}

}  // namespace
}  // namespace decompiler::deinline_test

#include <gtest/gtest.h>

#include "code.h"

namespace decompiler {
namespace {

using kestrune_test::ABC;
using kestrune_test::AD;
using kestrune_test::makeEmitter;
using kestrune_test::makeProto;

// The guarded code ends on the line of an early RETURN that repeats the final one.
//   0: JUMPIFNOT r0 -> 3   (line 1)
//   1: LOADN r1, 5         (line 2)
//   2: RETURN B            (line 2)   candidate
//   3: LOADN r2, 7         (line 3)
//   4: RETURN B'           (line 4)
Proto shape(int earlyB, int finalB, std::vector<int> lines = {1, 2, 2, 3, 4}) {
  Proto p = makeProto({AD(Op::JUMPIFNOT, 0, 2), AD(Op::LOADN, 1, 5), ABC(Op::RETURN, 1, earlyB, 0),
                       AD(Op::LOADN, 2, 7), ABC(Op::RETURN, 1, finalB, 0)});
  p.LineInfo = lines;
  return p;
}

DecodedInstructions run(const Proto& p) {
  auto d = decodeInstructions(false, p);
  unthreadTailReturns(*d, p, false);
  return *d;
}

TEST(Unthread, RewritesEarlyReturnOfNothing) {
  Proto p = shape(1, 1);
  auto d = run(p);
  const Instruction* r = d.find(2);
  ASSERT_EQ(r->op, Op::JUMP);
  EXPECT_EQ(r->Name(), "JUMP");
  EXPECT_EQ(r->D, 1);
  EXPECT_EQ(r->NextPC(), 3);
  EXPECT_EQ(r->A, 0);
  // The facts see a jump to the final RETURN.
  auto e = makeEmitter({p});
  auto f = e->computeFacts(0);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(std::vector<int>((*f)->successors[2].begin(), (*f)->successors[2].end()),
            std::vector<int>{4});
  // The emitter's decoded copy is not changed.
  EXPECT_TRUE(e->decodedInsts.empty());
}

TEST(Unthread, LeavesOtherShapesAlone) {
  struct Case {
    const char* name;
    Proto proto;
  };
  Proto noLines = shape(1, 1);
  noLines.LineInfo.clear();
  Proto otherLine = shape(1, 1, {1, 2, 3, 3, 4});
  Proto unlined = shape(1, 1, {1, 0, 0, 3, 4});
  const std::vector<Case> cases = {
      {"final returns values", shape(1, 2)}, {"returns two values", shape(3, 3)},
      {"open return", shape(0, 0)},          {"no line table", noLines},
      {"different line", otherLine},         {"line zero", unlined},
  };
  for (const auto& c : cases) {
    auto d = run(c.proto);
    EXPECT_EQ(d.find(2)->op, Op::RETURN) << c.name;
  }
  // A value return from a parameter register is never rewritten.
  Proto param = shape(2, 2);
  param.Parameters = 2;
  EXPECT_EQ(run(param).find(2)->op, Op::RETURN);
}

TEST(Unthread, ValueReturnNeedsTheSameRegisterAndNoBarrier) {
  // Value return of register 1 written on the same line by the instruction before it,
  // and the final RETURN of register 1 written just before it.
  //   0: JUMPIFNOT r0 -> 3 (1); 1: LOADN r1 5 (1); 2: RETURN r1 (1);
  //   3: LOADN r1 7 (1); 4: RETURN r1 (1)
  Proto p = makeProto({AD(Op::JUMPIFNOT, 0, 2), AD(Op::LOADN, 1, 5), ABC(Op::RETURN, 1, 2, 0),
                       AD(Op::LOADN, 1, 7), ABC(Op::RETURN, 1, 2, 0)});
  p.LineInfo = {1, 1, 1, 1, 1};
  EXPECT_EQ(run(p).find(2)->op, Op::JUMP);
  // A SETGLOBAL between the candidate and the final RETURN blocks the rewrite.
  Proto q = makeProto({AD(Op::JUMPIFNOT, 0, 2), AD(Op::LOADN, 1, 5), ABC(Op::RETURN, 1, 2, 0),
                       AD(Op::SETGLOBAL, 2, 0), 0, AD(Op::LOADN, 1, 7), ABC(Op::RETURN, 1, 2, 0)});
  q.LineInfo = {1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(run(q).find(2)->op, Op::RETURN);
}

}  // namespace
}  // namespace decompiler

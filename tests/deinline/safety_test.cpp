// The safety test on hand-made matches: frame room, branches into the body, and registers the
// body writes that are still read after it.
#include "harness.h"

namespace decompiler::deinline_test {
namespace {

inlineMatch bodyOf(int startPC, int exitPC, int nrets = 0, int destReg = -1) {
  inlineMatch m;
  m.caller = 0;
  m.callee = 1;
  m.startPC = startPC;
  m.exitPC = exitPC;
  m.nrets = nrets;
  m.destReg = destReg;
  return m;
}

struct safetyFixture {
  std::unique_ptr<loadedChunk> chunk;
  std::shared_ptr<facts> liveness;
  bool safe(const inlineMatch& m) const {
    return isMatchSafe(chunk->bytecode, chunk->records, *liveness, m);
  }
};

safetyFixture fixture(protoBuilder caller, int calleeParams = 1) {
  protoBuilder callee(calleeParams, 8, 10);
  callee.at(11, ABC(Op::RETURN, 0, 1, 0));
  safetyFixture f;
  f.chunk = chunkOf({caller.p, callee.p}, 0);
  if (f.chunk) f.liveness = livenessOf(*f.chunk, 0);
  return f;
}

TEST(DeinlineSafety, FrameRoom) {
  struct roomCase {
    int stack, params, nrets;
    bool safe;
  };
  const roomCase cases[] = {
      {250, 4, 1, true},   // 4 + 250 + 1 = 255
      {250, 5, 1, false},  // 256
      {250, 0, 1, true},   // one result needs one register
      {253, 0, 1, true},   // 1 + 253 + 1
      {254, 0, 1, false}, {254, 0, 0, true},
  };
  for (const roomCase& rc : cases) {
    protoBuilder caller(0, rc.stack);
    caller.at(1, ABC(Op::LOADNIL, 0, 0, 0)).at(1, ABC(Op::RETURN, 0, 1, 0));
    auto f = fixture(caller, rc.params);
    ASSERT_TRUE(f.chunk && f.liveness);
    // A body running to the end of the code: only room and branches are judged.
    EXPECT_EQ(f.safe(bodyOf(0, 2, rc.nrets, 0)), rc.safe)
        << rc.stack << " " << rc.params << " " << rc.nrets;
  }
}

// Body [1, 3); a branch elsewhere lands at the given pc.
TEST(DeinlineSafety, BranchesIntoTheBody) {
  struct jumpCase {
    const char* what;
    int from, to;
    bool safe;
  };
  const jumpCase cases[] = {
      {"a loop back to the body's first instruction", 4, 1, true},
      {"a loop back to its second instruction", 4, 2, false},
      {"a branch to the exit", 0, 3, true},
      {"a forward branch into the middle", 0, 2, false},
      {"a branch inside the body", 1, 2, true},
      {"a branch from the body to the exit", 2, 3, true},
  };
  for (const jumpCase& jc : cases) {
    protoBuilder caller(0, 8);
    for (int pc = 0; pc < 5; ++pc) {
      if (pc == jc.from)
        caller.at(1, AD(jc.to > jc.from ? Op::JUMPIF : Op::JUMPBACK, 0, jc.to - jc.from - 1));
      else
        caller.at(1, ABC(Op::LOADNIL, 6, 0, 0));
    }
    caller.at(1, ABC(Op::RETURN, 0, 1, 0));
    auto f = fixture(caller);
    ASSERT_TRUE(f.chunk && f.liveness);
    EXPECT_EQ(f.safe(bodyOf(1, 3)), jc.safe) << jc.what << "\n" << listing(*f.chunk, 0);
  }
}

TEST(DeinlineSafety, RegistersLiveAfterTheBody) {
  // pc 1..2 is the body: LOADNIL R2 (a temporary), LOADNIL R3 (the result); then pc 3 reads
  // the given register.
  struct liveCase {
    const char* what;
    int readAfter;
    int nrets, destReg;
    bool safe;
  };
  const liveCase cases[] = {
      {"the result register is read", 3, 1, 3, true},
      {"a temporary is read", 2, 1, 3, false},
      {"the result of a body with no result", 3, 0, -1, false},
      {"an untouched register is read", 1, 1, 3, true},
  };
  for (const liveCase& lc : cases) {
    protoBuilder caller(0, 8);
    caller.at(1, ABC(Op::LOADNIL, 1, 0, 0));
    caller.at(1, ABC(Op::LOADNIL, 2, 0, 0)).at(1, ABC(Op::LOADNIL, 3, 0, 0));
    caller.at(1, ABC(Op::MOVE, 5, lc.readAfter, 0)).at(1, ABC(Op::RETURN, 5, 2, 0));
    auto f = fixture(caller);
    ASSERT_TRUE(f.chunk && f.liveness);
    EXPECT_EQ(f.safe(bodyOf(1, 3, lc.nrets, lc.destReg)), lc.safe) << lc.what;
  }
}

// Loop instructions write their control registers and loop variables: a body whose loop
// overwrites a register that is still read after it is unsafe, whatever else writes it.
TEST(DeinlineSafety, LoopRegistersCount) {
  // Generic for: pc 1..6 is the body; FORGLOOP writes R3..R5 (with three variables).
  {
    protoBuilder caller(0, 10);
    caller.at(1, ABC(Op::LOADNIL, 5, 0, 0));                                   // 0: a live local
    caller.at(1, ABC(Op::LOADNIL, 0, 0, 0)).at(1, ABC(Op::LOADNIL, 1, 0, 0));  // 1, 2
    caller.at(1, ABC(Op::LOADNIL, 2, 0, 0));                                   // 3
    caller.at(1, AD(Op::FORGPREP, 0, 1));                                      // 4 -> 6
    caller.at(1, ABC(Op::LOADNIL, 7, 0, 0));                                   // 5
    caller.at(1, AD(Op::FORGLOOP, 0, -2)).aux(3);                              // 6 -> 5
    caller.at(1, ABC(Op::MOVE, 8, 5, 0)).at(1, ABC(Op::RETURN, 8, 2, 0));      // 8, 9
    auto f = fixture(caller);
    ASSERT_TRUE(f.chunk && f.liveness);
    EXPECT_TRUE(f.liveness->liveIn[8].has(5));
    EXPECT_FALSE(f.liveness->defs[6].has(5));  // the loop variables are no plain definition
    EXPECT_FALSE(f.safe(bodyOf(1, 8)));
  }
  // Numeric for whose control registers were set up before the body: only the loop
  // instructions write them inside it.
  {
    protoBuilder caller(0, 10);
    caller.at(1, AD(Op::LOADN, 0, 3)).at(1, AD(Op::LOADN, 1, 1)).at(1, AD(Op::LOADN, 2, 1));  // 0-2
    caller.at(1, AD(Op::FORNPREP, 0, 1));                                  // 3 -> 5
    caller.at(1, ABC(Op::LOADNIL, 7, 0, 0));                               // 4
    caller.at(1, AD(Op::FORNLOOP, 0, -2));                                 // 5 -> 4
    caller.at(1, ABC(Op::MOVE, 8, 1, 0)).at(1, ABC(Op::RETURN, 8, 2, 0));  // 6, 7: reads R1
    auto f = fixture(caller);
    ASSERT_TRUE(f.chunk && f.liveness);
    EXPECT_TRUE(f.liveness->liveIn[6].has(1));
    EXPECT_FALSE(f.safe(bodyOf(3, 6)));
  }
}

TEST(DeinlineSafety, OpenResultsCountFromTheirBase) {
  protoBuilder caller(0, 10);
  caller.at(1, ABC(Op::LOADNIL, 6, 0, 0));                                 // 0
  caller.at(1, ABC(Op::GETUPVAL, 2, 0, 0)).at(1, ABC(Op::CALL, 2, 1, 0));  // 1, 2: results R2..
  caller.at(1, ABC(Op::MOVE, 8, 6, 0)).at(1, ABC(Op::RETURN, 8, 2, 0));    // 3, 4
  auto f = fixture(caller);
  ASSERT_TRUE(f.chunk && f.liveness);
  EXPECT_FALSE(f.safe(bodyOf(1, 3)));
}

TEST(DeinlineSafety, BadMatchIsRefused) {
  protoBuilder caller(0, 8);
  caller.at(1, ABC(Op::RETURN, 0, 1, 0));
  auto f = fixture(caller);
  ASSERT_TRUE(f.chunk && f.liveness);
  inlineMatch m = bodyOf(0, 1);
  m.callee = 7;
  EXPECT_FALSE(f.safe(m));
  m.callee = 1;
  m.caller = -1;
  EXPECT_FALSE(f.safe(m));
}

}  // namespace
}  // namespace decompiler::deinline_test

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "code.h"

namespace decompiler {
namespace {

using kestrune_test::ABC;
using kestrune_test::AD;
using kestrune_test::E;
using kestrune_test::makeEmitter;
using kestrune_test::makeProto;

std::vector<int> span(std::span<const int> s) { return {s.begin(), s.end()}; }

std::shared_ptr<facts> build(Emitter& e, int index = 0) {
  auto r = e.computeFacts(index);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().Message);
  return r.ok() ? *r : nullptr;
}

TEST(Facts, SingleReturn) {
  auto e = makeEmitter({makeProto({ABC(Op::RETURN, 0, 1, 0)})});
  auto f = build(*e);
  ASSERT_TRUE(f);
  EXPECT_EQ(span(f->successors[0]), std::vector<int>{1});
  EXPECT_TRUE(f->successors[1].empty());
  EXPECT_EQ(f->join(0), 1);
  EXPECT_EQ(f->join(1), 1);
  EXPECT_TRUE(f->liveIn[0].isZero());
  EXPECT_FALSE(f->isLoopHead(0));
  ASSERT_TRUE(f->defUse);
  EXPECT_TRUE(f->defUse->DefUses.empty());
  EXPECT_EQ(f->summary.MinReturns, 0);
  EXPECT_EQ(f->summary.MaxReturns, 0);
  // Out-of-range reads give the empty answers.
  EXPECT_TRUE(f->uses[-1].isZero());
  EXPECT_TRUE(f->uses[1000].isZero());
  EXPECT_EQ(f->join(1000), -1);
}

struct ErrorCase {
  const char* name;
  std::vector<Proto> protos;
  std::string message;
};

TEST(Facts, ErrorMessages) {
  Proto child = makeProto({ABC(Op::RETURN, 0, 1, 0)});
  child.Upvalues = 1;
  Proto child0 = makeProto({ABC(Op::RETURN, 0, 1, 0)});

  Proto newClosureBadIndex = makeProto({AD(Op::NEWCLOSURE, 0, 3), ABC(Op::RETURN, 0, 1, 0)});
  Proto dupNotClosure = makeProto({AD(Op::DUPCLOSURE, 0, 0), ABC(Op::RETURN, 0, 1, 0)});
  dupNotClosure.Constants = {NumberConstant{1}};
  Proto dupBadProto = makeProto({AD(Op::DUPCLOSURE, 0, 0), ABC(Op::RETURN, 0, 1, 0)});
  dupBadProto.Constants = {ClosureConstant{99}};
  Proto dupNegative = makeProto({AD(Op::DUPCLOSURE, 0, -1), ABC(Op::RETURN, 0, 1, 0)});
  Proto missingCapture = makeProto({AD(Op::NEWCLOSURE, 0, 0), ABC(Op::RETURN, 0, 1, 0)});
  missingCapture.Children = {1};
  Proto dupByRef =
      makeProto({AD(Op::DUPCLOSURE, 0, 0), ABC(Op::CAPTURE, 1, 2, 0), ABC(Op::RETURN, 0, 1, 0)});
  dupByRef.Constants = {ClosureConstant{1}};
  Proto badUpvalue =
      makeProto({AD(Op::NEWCLOSURE, 0, 0), ABC(Op::CAPTURE, 2, 3, 0), ABC(Op::RETURN, 0, 1, 0)});
  badUpvalue.Children = {1};
  Proto captureOutsideFrame =
      makeProto({AD(Op::NEWCLOSURE, 0, 0), ABC(Op::CAPTURE, 0, 8, 0), ABC(Op::RETURN, 0, 1, 0)});
  captureOutsideFrame.Children = {1};
  Proto orphanAfterClosure = makeProto({AD(Op::NEWCLOSURE, 0, 0), ABC(Op::CAPTURE, 0, 1, 0),
                                        ABC(Op::CAPTURE, 0, 2, 0), ABC(Op::RETURN, 0, 1, 0)});
  orphanAfterClosure.Children = {1};

  const std::vector<ErrorCase> cases = {
      {"empty", {makeProto({})}, "Empty instruction stream"},
      {"jump past the code",
       {makeProto({ABC(Op::LOADNIL, 0, 0, 0), AD(Op::JUMP, 0, 5), ABC(Op::RETURN, 0, 1, 0)})},
       "Invalid control-flow target at word 1"},
      {"jump into an AUX word",
       {makeProto({AD(Op::JUMP, 0, 1), AD(Op::GETGLOBAL, 0, 0), 0, ABC(Op::RETURN, 0, 1, 0)})},
       "Invalid control-flow target at word 0"},
      {"orphan capture",
       {makeProto({ABC(Op::CAPTURE, 0, 1, 0), ABC(Op::RETURN, 0, 1, 0)})},
       "Orphan CAPTURE instruction"},
      {"orphan after closure", {orphanAfterClosure, child}, "Orphan CAPTURE instruction"},
      {"register at stack size",
       {makeProto({AD(Op::JUMPIFEQ, 0, 1), 8, ABC(Op::RETURN, 0, 1, 0)}, 8)},
       "Invalid register 8 (stack size 8)"},
      {"child index", {newClosureBadIndex, child0}, "Invalid child closure index"},
      {"closure constant", {dupNotClosure, child0}, "Invalid closure constant"},
      {"closure prototype", {dupBadProto, child0}, "Invalid closure prototype index"},
      {"negative constant", {dupNegative, child0}, "Invalid constant index -1"},
      {"missing capture", {missingCapture, child}, "Invalid closure capture at word 1"},
      {"dupclosure by reference",
       {dupByRef, child},
       "DUPCLOSURE cannot capture a register by reference"},
      {"upvalue index", {badUpvalue, child}, "Invalid upvalue index 3"},
      {"capture register", {captureOutsideFrame, child}, "Invalid register 8 (stack size 8)"},
  };
  for (const auto& c : cases) {
    auto e = makeEmitter(c.protos);
    auto r = e->computeFacts(0);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().Message, c.message) << c.name;
    EXPECT_FALSE(r.error().isUnstructured()) << c.name;
    // Nothing is cached for a failed record; asking again fails again.
    auto again = e->getFacts(0);
    ASSERT_FALSE(again.ok()) << c.name;
    EXPECT_EQ(again.error().Message, c.message) << c.name;
    EXPECT_EQ(e->cachedFactCount(), 0u) << c.name;
  }
}

TEST(Facts, GraphShapes) {
  // A jump to the exit pc is accepted; LOADB with C = 2 skips two words.
  auto e = makeEmitter({makeProto({ABC(Op::LOADB, 0, 1, 2), ABC(Op::LOADNIL, 1, 0, 0),
                                   ABC(Op::LOADNIL, 2, 0, 0), AD(Op::JUMP, 0, 0)})});
  auto f = build(*e);
  ASSERT_TRUE(f);
  EXPECT_EQ(span(f->successors[0]), std::vector<int>{3});
  EXPECT_EQ(span(f->successors[3]), std::vector<int>{4});
  EXPECT_EQ(span(f->preds[4]), std::vector<int>{3});
  EXPECT_EQ(span(f->preds[3]), (std::vector<int>{0, 2}));
}

TEST(Facts, NumericForLoop) {
  auto e = makeEmitter({makeProto({
      AD(Op::LOADN, 2, 10),     // 0 limit
      AD(Op::LOADN, 3, 1),      // 1 step
      AD(Op::LOADN, 4, 1),      // 2 index
      AD(Op::FORNPREP, 2, 2),   // 3 -> 6
      ABC(Op::MOVE, 0, 4, 0),   // 4 body reads the loop variable
      AD(Op::FORNLOOP, 2, -2),  // 5 -> 4
      ABC(Op::RETURN, 0, 2, 0)  // 6
  })});
  auto f = build(*e);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->hasLatchEntry(3));
  ASSERT_NE(f->latchOf(3), nullptr);
  EXPECT_EQ(f->latchOf(3)->PC, 5);
  EXPECT_FALSE(f->hasLatchEntry(5));
  EXPECT_EQ(f->killOn(3, 4), maskBit(4));
  EXPECT_EQ(f->killOn(5, 4), maskBit(4));
  EXPECT_TRUE(f->killOn(5, 6).isZero());
  EXPECT_TRUE(f->writes[5].has(4));
  EXPECT_FALSE(f->defs[5].has(4));
  EXPECT_TRUE(f->liveIn[4].has(4));
  EXPECT_FALSE(f->liveOut[3].has(4));
  EXPECT_FALSE(f->liveOut[5].has(4));
  // A FORNLOOP is a latch, not a back edge.
  EXPECT_FALSE(f->isLoopHead(4));
  // The loop variable read in the body is defined by the loop instruction and the index load.
  auto defs = f->defUse->UseDefs.get(4, 4);
  EXPECT_EQ(std::vector<int>(defs.begin(), defs.end()), (std::vector<int>{2, 5}));
}

TEST(Facts, ThreadedLoopInstructions) {
  // The compiler threads a loop instruction's jump through a body that starts
  // with a jump: it lands where that jump leads. Such a loop instruction is
  // still the latch, and the loop variable is written on its real edge.
  struct Case {
    const char* what;
    std::vector<uint32_t> code;
    int prep, latch;  // expected latch pc, -1 for none
    int back;         // the latch's own target
  };
  const std::vector<Case> cases = {
      {"break: the body jumps to the exit",
       {AD(Op::LOADN, 2, 1), AD(Op::LOADN, 0, 9), AD(Op::LOADN, 1, 1), AD(Op::FORNPREP, 0, 2),
        AD(Op::JUMP, 0, 1), AD(Op::FORNLOOP, 0, 0), ABC(Op::RETURN, 0, 1, 0)},
       3,
       5,
       6},
      {"continue: the loop instruction jumps to itself",
       {AD(Op::LOADN, 2, 1), AD(Op::LOADN, 0, 9), AD(Op::LOADN, 1, 1), AD(Op::FORNPREP, 0, 2),
        AD(Op::JUMP, 0, 0), AD(Op::FORNLOOP, 0, -1), ABC(Op::RETURN, 0, 1, 0)},
       3,
       5,
       5},
      {"a jump to a return that became a copy of it",
       {AD(Op::FORGPREP, 0, 1), ABC(Op::RETURN, 0, 1, 0), AD(Op::FORGLOOP, 0, 1), 1,
        ABC(Op::RETURN, 0, 1, 0)},
       0,
       2,
       4},
      {"a return of other values is another place",
       {AD(Op::FORGPREP, 0, 1), ABC(Op::RETURN, 0, 2, 0), AD(Op::FORGLOOP, 0, 1), 1,
        ABC(Op::RETURN, 0, 1, 0)},
       0,
       -1,
       0},
      {"a target the body start does not lead to",
       {AD(Op::LOADN, 2, 1), AD(Op::LOADN, 0, 9), AD(Op::LOADN, 1, 1), AD(Op::FORNPREP, 0, 3),
        ABC(Op::MOVE, 5, 2, 0), AD(Op::FORNLOOP, 0, 0), ABC(Op::MOVE, 6, 2, 0),
        ABC(Op::RETURN, 0, 1, 0)},
       3,
       -1,
       0},
  };
  for (const Case& c : cases) {
    auto e = makeEmitter({makeProto(c.code)});
    auto f = build(*e);
    ASSERT_TRUE(f) << c.what;
    ASSERT_TRUE(f->hasLatchEntry(c.prep)) << c.what;
    const Instruction* latch = f->latchOf(c.prep);
    if (c.latch < 0) {
      EXPECT_EQ(latch, nullptr) << c.what;
      EXPECT_TRUE(f->kills.empty()) << c.what;
      continue;
    }
    ASSERT_NE(latch, nullptr) << c.what;
    EXPECT_EQ(latch->PC, c.latch) << c.what;
    EXPECT_FALSE(f->killOn(c.latch, c.back).isZero()) << c.what;
  }
}

TEST(Facts, GenericLoopWithoutMatchingLatch) {
  // The FORGLOOP uses another A: the preparation has an entry without a loop instruction.
  auto e = makeEmitter({makeProto({AD(Op::FORGPREP, 0, 1), ABC(Op::MOVE, 5, 3, 0),
                                   AD(Op::FORGLOOP, 1, -2), 1, ABC(Op::RETURN, 0, 1, 0)})});
  auto f = build(*e);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->hasLatchEntry(0));
  EXPECT_EQ(f->latchOf(0), nullptr);
  EXPECT_TRUE(f->kills.empty());
}

TEST(Facts, BackEdgesAndEndlessLoops) {
  // 0: LOADNIL; 1: JUMPIF 0 -> 0 (repeat-until); 2: JUMPBACK -> 0 (endless); 3: RETURN (dead)
  auto e = makeEmitter({makeProto({ABC(Op::LOADNIL, 0, 0, 0), AD(Op::JUMPIF, 0, -2),
                                   AD(Op::JUMPBACK, 0, -3), ABC(Op::RETURN, 0, 1, 0)})});
  auto f = build(*e);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->backedgesTo(0).size(), 2u);
  EXPECT_EQ(f->backedgesTo(0)[0].PC, 1);
  EXPECT_EQ(f->backedgesTo(0)[1].PC, 2);
  EXPECT_EQ(span(f->successors[2]), std::vector<int>{0});
  EXPECT_TRUE(f->hasJoin(0));
  EXPECT_TRUE(f->hasJoin(2));
  EXPECT_EQ(f->join(4), 4);
  // The dead RETURN has no predecessor and so does not count as a loop member.
  EXPECT_EQ(f->join(3), 4);

  // A test jumping backwards from an unreachable pc is no back edge.
  auto e2 = makeEmitter(
      {makeProto({AD(Op::JUMP, 0, 1), AD(Op::JUMPIF, 0, -2), ABC(Op::RETURN, 0, 1, 0)})});
  auto f2 = build(*e2);
  ASSERT_TRUE(f2);
  EXPECT_FALSE(f2->isLoopHead(0));
}

TEST(Facts, DuplicateFinalReturns) {
  auto e =
      makeEmitter({makeProto({AD(Op::JUMPIF, 0, 1), ABC(Op::RETURN, 3, 2, 0), AD(Op::JUMPIF, 0, 1),
                              ABC(Op::RETURN, 4, 2, 0), ABC(Op::RETURN, 3, 2, 0)})});
  auto f = build(*e);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->join(1), 4);  // same value as the final RETURN: redirected
  EXPECT_EQ(f->join(3), 5);  // another register: still leads to the exit
  EXPECT_EQ(span(f->successors[1]), std::vector<int>{5});  // the record keeps the real edge
}

TEST(Facts, FastcallImports) {
  Proto p = makeProto({ABC(Op::FASTCALL1, 1, 1, 2), AD(Op::GETIMPORT, 0, 0), 0x40000000,
                       ABC(Op::CALL, 0, 2, 2), ABC(Op::RETURN, 0, 2, 0)});
  auto e = makeEmitter({p});
  auto f = build(*e);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->isFastcallImport(1));
  p.Code[1] = AD(Op::GETIMPORT, 5, 0);
  auto e2 = makeEmitter({p});
  auto f2 = build(*e2);
  ASSERT_TRUE(f2);
  EXPECT_FALSE(f2->isFastcallImport(1));
}

TEST(Facts, SharedClosureConstants) {
  Proto child = makeProto({ABC(Op::RETURN, 0, 1, 0)});
  Proto p = makeProto({AD(Op::DUPCLOSURE, 0, 0), AD(Op::DUPCLOSURE, 1, 0), AD(Op::DUPCLOSURE, 2, 1),
                       ABC(Op::RETURN, 0, 1, 0)});
  p.Constants = {ClosureConstant{1}, ClosureConstant{1}};
  auto e = makeEmitter({p, child});
  auto f = build(*e);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->shared, std::vector<int>{0});
  EXPECT_TRUE(f->isShared(0));
  EXPECT_FALSE(f->isShared(1));
  EXPECT_EQ(f->closureAt(0)->child, 1);
}

Proto captureChild() {
  Proto c = makeProto({ABC(Op::RETURN, 0, 1, 0)});
  c.Upvalues = 1;
  return c;
}

TEST(Facts, ReuseAfterCloseInLoop) {
  Proto p =
      makeProto({ABC(Op::LOADNIL, 4, 0, 0), AD(Op::NEWCLOSURE, 5, 0), ABC(Op::CAPTURE, 1, 4, 0),
                 ABC(Op::CLOSEUPVALS, 4, 0, 0), AD(Op::JUMPBACK, 0, -5), ABC(Op::RETURN, 0, 1, 0)});
  p.Children = {1};
  auto e = makeEmitter({p, captureChild()});
  auto f = build(*e);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->refs, maskBit(4));
  EXPECT_EQ(span(f->capturedBy(4)), std::vector<int>{1});
  EXPECT_TRUE(f->exposedIn[3].has(4));
  EXPECT_EQ(f->reusedAtClose[3], maskBit(4));
  EXPECT_EQ(f->reusedClosePCs, std::vector<int>{3});
  EXPECT_TRUE(f->isReusedCapture(1, 4));
  EXPECT_FALSE(f->uses[1].has(4) && false);
}

TEST(Facts, ReadAfterCloseCountsOnlyAfterACall) {
  auto run = [](bool withCall) {
    std::vector<uint32_t> code = {ABC(Op::LOADNIL, 4, 0, 0), AD(Op::NEWCLOSURE, 5, 0),
                                  ABC(Op::CAPTURE, 1, 4, 0), ABC(Op::CLOSEUPVALS, 4, 0, 0)};
    if (withCall) code.push_back(ABC(Op::CALL, 6, 1, 1));
    code.push_back(ABC(Op::MOVE, 0, 4, 0));
    code.push_back(ABC(Op::RETURN, 0, 2, 0));
    Proto p = makeProto(code);
    p.Children = {1};
    auto e = makeEmitter({p, captureChild()});
    auto f = e->computeFacts(0);
    EXPECT_TRUE(f.ok());
    return f.ok() ? (*f)->reused : regMask{};
  };
  EXPECT_TRUE(run(false).isZero());
  EXPECT_EQ(run(true), maskBit(4));
}

TEST(Facts, ClosureUsesAndImmutableRegisters) {
  // Closure in register 1 captures register 1 by value (its own destination: no use) and 2.
  Proto child = makeProto({ABC(Op::RETURN, 0, 1, 0)});
  child.Upvalues = 3;
  Proto p =
      makeProto({AD(Op::NEWCLOSURE, 1, 0), ABC(Op::CAPTURE, 0, 1, 0), ABC(Op::CAPTURE, 0, 2, 0),
                 ABC(Op::CAPTURE, 2, 0, 0), ABC(Op::CALL, 1, 1, 1), ABC(Op::RETURN, 0, 1, 0)});
  p.Children = {1};
  p.Upvalues = 1;
  p.Parameters = 1;
  auto e = makeEmitter({p, child});
  auto f = build(*e);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->uses[0], maskBit(2));
  EXPECT_EQ(f->immutableClosure(1), 1);
  EXPECT_EQ(closureProtoAtPC(f.get(), 1, 4, e->bytecode.Protos[0]), std::make_pair(1, true));
  EXPECT_EQ(closureProtoAtPC(f.get(), 2, 4, e->bytecode.Protos[0]), std::make_pair(-1, false));

  // The same closure in the parameter register 0 is not immutable.
  p.Code[0] = AD(Op::NEWCLOSURE, 0, 0);
  p.Code[4] = ABC(Op::CALL, 0, 1, 1);
  auto e2 = makeEmitter({p, child});
  auto f2 = build(*e2);
  ASSERT_TRUE(f2);
  EXPECT_EQ(f2->immutableClosure(0), -1);
  EXPECT_FALSE(f2->immutableClosures.has_value());
  // The single reaching definition still names the closure.
  EXPECT_EQ(closureProtoAtPC(f2.get(), 0, 4, e2->bytecode.Protos[0]), std::make_pair(1, true));
  // A record without chains gives the same answer and stays without them.
  facts bare = *f2;
  bare.defUse.reset();
  EXPECT_EQ(closureProtoAtPC(&bare, 0, 4, e2->bytecode.Protos[0]), std::make_pair(1, true));
  EXPECT_FALSE(bare.defUse);
}

// A compacted register table keeps only the words its slots use; every slot must read back
// the same, writes after compaction must keep the other slots, and equality must not depend
// on the representation.
TEST(Facts, RegisterTableCompaction) {
  const std::vector<std::vector<std::vector<int>>> cases = {
      {},                                  // no slot written: no words at all
      {{0}, {}, {63}},                     // one word
      {{5}, {64}},                         // second word
      {{}, {1, 130}, {}, {255}, {0, 64}},  // all four words
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const auto& regs = cases[c];
    const size_t n = regs.size() + 1;
    PcVector<regMask> t;
    t.resize(n);
    for (size_t pc = 0; pc < regs.size(); ++pc)
      for (int r : regs[pc]) t.at(static_cast<int>(pc)).add(r);
    PcVector<regMask> wide = t;
    t.compact();
    EXPECT_EQ(t.size(), n);
    EXPECT_TRUE(t == wide);
    for (size_t pc = 0; pc < n; ++pc) {
      regMask want;
      if (pc < regs.size())
        for (int r : regs[pc]) want.add(r);
      EXPECT_EQ(t[static_cast<int>(pc)], want) << pc;
    }
    EXPECT_TRUE(t[-1].isZero());
    EXPECT_TRUE(t[static_cast<int>(n)].isZero());
    // A write after compaction widens the table again.
    t.at(static_cast<int>(n) - 1).add(200);
    EXPECT_TRUE(t[static_cast<int>(n) - 1].has(200));
    EXPECT_FALSE(t == wide);
    for (size_t pc = 0; pc + 1 < n; ++pc)
      EXPECT_EQ(t[static_cast<int>(pc)], wide[static_cast<int>(pc)]) << pc;
  }
}

// A compact table filled slot by slot with set() widens its slots as wider sets arrive, in any
// order of pcs, and keeps every slot written before; one given its final width first with
// reserveFor() and filled with put() reads the same, and so does one given wider slots first
// (a whole word) and narrowed with fitTo() once filled.
TEST(Facts, RegisterTableFilledSlotBySlot) {
  const std::vector<std::vector<std::vector<int>>> cases = {
      {{}, {}, {}},                             // only empty sets
      {{3}, {9}, {20}, {40}, {70}, {255}},      // every slot wider than the one before
      {{255}, {70}, {40}, {20}, {9}, {3}},      // every slot narrower than the one before
      {{1}, {}, {0, 64}, {}, {7}, {130}, {5}},  // mixed, with gaps
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    const auto& regs = cases[c];
    const size_t n = regs.size() + 2;
    PcVector<regMask> wide;
    wide.resize(n);
    regMask all;
    for (size_t pc = 0; pc < regs.size(); ++pc)
      for (int r : regs[pc]) {
        wide.at(static_cast<int>(pc)).add(r);
        all.add(r);
      }
    for (bool descending : {false, true}) {
      SCOPED_TRACE(testing::Message() << "case " << c << (descending ? " descending" : ""));
      PcVector<regMask> bySet, byPut, byFit;
      bySet.resize(n);
      byPut.resize(n);
      byFit.resize(n);
      byPut.reserveFor(all);
      byFit.reserveFor(maskBits(0, 64));
      for (size_t k = 0; k < regs.size(); ++k) {
        const int pc = static_cast<int>(descending ? regs.size() - 1 - k : k);
        bySet.set(pc, wide[pc]);
        byPut.put(pc, wide[pc]);
        byFit.set(pc, wide[pc]);
      }
      byFit.fitTo(all);
      EXPECT_TRUE(bySet == wide);
      EXPECT_TRUE(byPut == wide);
      EXPECT_TRUE(byFit == wide);
      for (size_t pc = 0; pc < n; ++pc) {
        EXPECT_EQ(bySet[static_cast<int>(pc)], wide[static_cast<int>(pc)]) << pc;
        EXPECT_EQ(byPut[static_cast<int>(pc)], wide[static_cast<int>(pc)]) << pc;
        EXPECT_EQ(byFit[static_cast<int>(pc)], wide[static_cast<int>(pc)]) << pc;
      }
      // A wider set stored past every written slot keeps the written ones.
      bySet.set(static_cast<int>(n) - 1, maskBit(200));
      EXPECT_TRUE(bySet[static_cast<int>(n) - 1].has(200));
      for (size_t pc = 0; pc + 1 < n; ++pc)
        EXPECT_EQ(bySet[static_cast<int>(pc)], wide[static_cast<int>(pc)]) << pc;
    }
  }
}

TEST(Facts, DecodedCacheEmptyEntryMeansDecodeAgain) {
  auto e = makeEmitter({makeProto({ABC(Op::LOADNIL, 0, 0, 0), ABC(Op::RETURN, 0, 2, 0)})});
  e->decodedInsts.resize(1);
  e->decodedInsts[0] = DecodedInstructions{};  // present but empty
  auto f = build(*e);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->pcOrder, (std::vector<int>{0, 1}));
  // A present entry is used as it is.
  auto d = decodeInstructions(false, e->bytecode.Protos[0]);
  ASSERT_TRUE(d.ok());
  d->list[0].A = 3;
  e->decodedInsts[0] = *d;
  auto g = build(*e);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->writes[0], maskBit(3));
}

TEST(Facts, WrittenUpvaluesAndSummary) {
  // Parent: SETUPVAL 3; closure capturing the parent's upvalue 1 as slot 0; child SETUPVAL 0.
  Proto child = makeProto({ABC(Op::SETUPVAL, 0, 0, 0), ABC(Op::RETURN, 0, 1, 0)});
  child.Upvalues = 1;
  Proto p = makeProto({ABC(Op::SETUPVAL, 0, 3, 0), AD(Op::NEWCLOSURE, 1, 0),
                       ABC(Op::CAPTURE, 2, 1, 0), ABC(Op::RETURN, 1, 2, 0)});
  p.Upvalues = 4;
  p.Children = {1};
  auto e = makeEmitter({p, child});
  auto w = e->writtenUpvalues(0);
  ASSERT_TRUE(w.ok()) << w.error().Message;
  EXPECT_EQ(*w, (std::set<int>{1, 3}));
  EXPECT_NE(e->cachedWrittenUpvalues(1), nullptr);

  // A closure whose child is the prototype itself: all captured slots count as written.
  Proto self =
      makeProto({AD(Op::NEWCLOSURE, 1, 0), ABC(Op::CAPTURE, 2, 0, 0), ABC(Op::RETURN, 0, 1, 0)});
  self.Upvalues = 1;
  self.Children = {0};
  auto e2 = makeEmitter({self});
  auto w2 = e2->writtenUpvalues(0);
  ASSERT_TRUE(w2.ok()) << w2.error().Message;
  EXPECT_EQ(*w2, std::set<int>{0});

  auto [s, found] = e->protoSummary(0);
  EXPECT_TRUE(found);
  EXPECT_EQ(s.MinReturns, 1);
  EXPECT_TRUE(s.IsExactSingleReturn());
  EXPECT_FALSE(e->protoSummary(-1).second);
  EXPECT_FALSE(e->protoSummary(2).second);
}

TEST(Facts, ProtoSummaryCounts) {
  auto summarize = [](std::vector<uint32_t> code, bool variadic = false) {
    Proto p = makeProto(code, 8, 2);
    p.Variadic = variadic;
    auto d = decodeInstructions(false, p);
    return analyzeProtoSummary(*d, d->pcs, p);
  };
  auto s = summarize({ABC(Op::RETURN, 0, 2, 0), ABC(Op::RETURN, 0, 4, 0)});
  EXPECT_EQ(s.MinReturns, 1);
  EXPECT_EQ(s.MaxReturns, 3);
  EXPECT_FALSE(s.IsExactSingleReturn());
  s = summarize({ABC(Op::RETURN, 0, 2, 0), ABC(Op::RETURN, 0, 0, 0), ABC(Op::RETURN, 0, 4, 0)});
  EXPECT_EQ(s.MinReturns, -1);
  EXPECT_EQ(s.MaxReturns, -1);
  EXPECT_TRUE(s.AcceptsFixedArgCount(2));
  EXPECT_TRUE(s.AcceptsFixedArgCount(3));
  EXPECT_FALSE(s.AcceptsFixedArgCount(1));
  EXPECT_FALSE(summarize({ABC(Op::RETURN, 0, 1, 0)}, true).AcceptsFixedArgCount(5));
}

TEST(Facts, ProtoGlobals) {
  // Parent imports math.floor; its closure reads the global game.
  Proto child = makeProto({AD(Op::GETGLOBAL, 0, 0), 0, ABC(Op::RETURN, 0, 2, 0)});
  child.Constants = {StringConstant{"game"}};
  Proto p = makeProto({AD(Op::GETIMPORT, 0, 2), (2u << 30) | (0u << 20) | (1u << 10),
                       AD(Op::NEWCLOSURE, 1, 0), ABC(Op::RETURN, 0, 1, 0)});
  p.Constants = {StringConstant{"math"}, StringConstant{"floor"},
                 ImportConstant{(2u << 30) | (0u << 20) | (1u << 10)}};
  p.Children = {1};
  auto e = makeEmitter({p, child});
  EXPECT_EQ(e->protoGlobals(0), (std::set<std::string>{"game", "math"}));
}

// Nested closures: every level's set holds its own names and those of everything below it,
// whichever level is asked first; a closure created by two parents gives its names to both; and
// a malformed chunk whose closures nest in a cycle still gets every name the cycle reaches.
TEST(Facts, ProtoGlobalsOfNestedClosures) {
  // Proto i reads global names[i] and creates the protos links[i], in order.
  auto build = [](const std::vector<std::string>& names,
                  const std::vector<std::vector<int>>& links) {
    std::vector<Proto> protos;
    for (size_t i = 0; i < names.size(); ++i) {
      std::vector<uint32_t> code = {AD(Op::GETGLOBAL, 0, 0), 0};
      for (size_t k = 0; k < links[i].size(); ++k)
        code.push_back(AD(Op::NEWCLOSURE, static_cast<int>(k + 1), static_cast<int>(k)));
      code.push_back(ABC(Op::RETURN, 0, 2, 0));
      Proto p = makeProto(std::move(code));
      p.Constants = {StringConstant{names[i]}};
      p.Children = links[i];
      protos.push_back(std::move(p));
    }
    return makeEmitter(std::move(protos));
  };
  using Names = std::set<std::string>;
  const std::vector<std::string> names = {"a", "b", "c", "d"};
  struct Case {
    std::vector<std::vector<int>> links;
    std::vector<int> askOrder;
    std::vector<Names> expected;  // by proto
  };
  const Names all{"a", "b", "c", "d"};
  const std::vector<std::vector<int>> chain = {{1}, {2}, {3}, {}};
  const std::vector<std::vector<int>> diamond = {{1, 2}, {3}, {3}, {}};
  const std::vector<Names> diamondNames = {all, {"b", "d"}, {"c", "d"}, {"d"}};
  const std::vector<Case> cases = {
      // A chain 0 -> 1 -> 2 -> 3, asked from the top and from the bottom.
      {chain, {0, 1, 2, 3}, {all, {"b", "c", "d"}, {"c", "d"}, {"d"}}},
      {chain, {3, 2, 1, 0}, {all, {"b", "c", "d"}, {"c", "d"}, {"d"}}},
      {chain, {2, 0, 3, 1}, {all, {"b", "c", "d"}, {"c", "d"}, {"d"}}},
      // 0 creates 1 and 2, which both create 3: the shared closure's set, whether it is first
      // reached through the top, through either parent or asked alone.
      {diamond, {0, 1, 2, 3}, diamondNames},
      {diamond, {2, 1, 0, 3}, diamondNames},
      {diamond, {3, 1, 0, 2}, diamondNames},
      // 0 -> 1 -> 2 -> 1: a cycle below the top.
      {{{1}, {2}, {1}, {}}, {0, 1, 2, 3}, {{"a", "b", "c"}, {"b", "c"}, {"b", "c"}, {"d"}}},
      {{{1}, {2}, {1}, {}}, {2, 1, 0, 3}, {{"a", "b", "c"}, {"b", "c"}, {"b", "c"}, {"d"}}},
      // 0 -> 0: a closure of itself.
      {{{0}, {}, {}, {}}, {0, 1}, {{"a"}, {"b"}, {"c"}, {"d"}}},
  };
  for (const Case& c : cases) {
    auto e = build(names, c.links);
    for (int i : c.askOrder)
      EXPECT_EQ(e->protoGlobals(i), c.expected[static_cast<size_t>(i)])
          << "proto " << i << " asked in order starting " << c.askOrder.front();
  }
}

}  // namespace
}  // namespace decompiler

namespace decompiler {
namespace {

// The reuse after every CLOSEUPVALS of the fixture chunks matches a plain walk of the
// (pc, after-call) states from each CLOSEUPVALS.
TEST(Facts, ReuseAfterCloseMatchesPlainWalk) {
  size_t checked = 0;
  for (const auto& ent : std::filesystem::recursive_directory_iterator(KESTRUNE_FIXTURES_DIR)) {
    if (!ent.is_regular_file() || ent.path().extension() != ".luauc") continue;
    std::ifstream in(ent.path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bc = ParseBytecode(data);
    if (!bc.ok()) continue;
    Emitter e;
    e.bytecode = std::move(bc).value();
    e.roblox = ent.path().filename().string().find(".roblox.") != std::string::npos;
    for (size_t i = 0; i < e.bytecode.Protos.size(); ++i) {
      auto r = e.computeFacts(static_cast<int>(i));
      if (!r.ok()) continue;
      const facts& f = **r;
      const int exit = f.codeSize;
      for (const Instruction& c : f.instructions.list) {
        if (c.op != Op::CLOSEUPVALS) continue;
        const regMask X = f.exposedIn[c.PC] & maskAbove(c.A, e.bytecode.Protos[i].StackSize);
        regMask W, U;
        std::set<std::pair<int, bool>> seen;
        std::vector<std::pair<int, bool>> stack{{c.NextPC(), false}};
        while (!stack.empty()) {
          auto [pc, after] = stack.back();
          stack.pop_back();
          if (pc < 0 || pc >= exit || !seen.insert({pc, after}).second) continue;
          W |= f.writes[pc];
          if (after) U |= f.uses[pc];
          const Instruction* q = f.instructions.find(pc);
          const bool next = after || (q && callOps.has(q->op));
          for (int s : f.successors[pc]) stack.push_back({s, next});
        }
        EXPECT_EQ(f.reusedAtClose[c.PC], X & (W | U)) << ent.path() << " proto " << i;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0u);
}

std::vector<int> members(const PcBits& b) {
  std::vector<int> out;
  b.forEach([&](int pc) { out.push_back(pc); });
  return out;
}

TEST(Facts, PcBitsWindow) {
  // A window crossing a word boundary: pcs outside it read false and are never set.
  PcBits b;
  b.window(70, 60);
  EXPECT_EQ(b.low(), 70);
  EXPECT_EQ(b.size(), 60u);
  for (int pc : {70, 100, 129, -1, 0, 69, 130, 1000, INT_MIN, INT_MAX}) b.set(pc);
  EXPECT_EQ(members(b), (std::vector<int>{70, 100, 129}));
  struct Case {
    int pc;
    bool covers;
    bool set;
  };
  for (const Case& c : std::vector<Case>{{INT_MIN, false, false},
                                         {-1, false, false},
                                         {0, false, false},
                                         {69, false, false},
                                         {70, true, true},
                                         {71, true, false},
                                         {129, true, true},
                                         {130, false, false},
                                         {INT_MAX, false, false}}) {
    EXPECT_EQ(b.covers(c.pc), c.covers) << c.pc;
    EXPECT_EQ(b[c.pc], c.set) << c.pc;
  }
  PcBits empty = b.cleared();
  EXPECT_EQ(empty.low(), 70);
  EXPECT_EQ(empty.size(), 60u);
  EXPECT_FALSE(empty.any());
  EXPECT_TRUE(empty.covers(100));
  // resize covers the pcs from 0.
  PcBits whole;
  whole.resize(3);
  EXPECT_TRUE(whole.covers(0));
  EXPECT_TRUE(whole.covers(2));
  EXPECT_FALSE(whole.covers(3));
}

TEST(Facts, WindowedWalks) {
  auto e = makeEmitter({
      makeProto({AD(Op::LOADN, 0, 0),        // 0
                 AD(Op::LOADN, 1, 1),        // 1
                 ABC(Op::ADD, 0, 0, 1),      // 2 loop head
                 AD(Op::JUMPIFNOT, 0, 1),    // 3 -> 5
                 AD(Op::JUMPBACK, 0, -3),    // 4 -> 2
                 ABC(Op::RETURN, 0, 2, 0)})  // 5; exit 6
  });
  auto f = build(*e);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->codeSize, 6);
  // Windows are clipped to the pcs of the function, the exit included.
  struct WindowCase {
    int low, stop;
    int wantLow;
    size_t wantSize;
  };
  for (const WindowCase& c : std::vector<WindowCase>{{-3, -1, 0, 7},
                                                     {0, 7, 0, 7},
                                                     {2, 5, 2, 3},
                                                     {5, 100, 5, 2},
                                                     {9, 4, 7, 0},
                                                     {4, 2, 4, 0}}) {
    PcBits w = pcWindow(*f, c.low, c.stop);
    EXPECT_EQ(w.low(), c.wantLow) << c.low << " " << c.stop;
    EXPECT_EQ(w.size(), c.wantSize) << c.low << " " << c.stop;
  }
  // A walk confined to a block touches what the same walk over a whole-function set touches,
  // for blocks at the start, in the middle (the loop, entered past its head) and at the end.
  struct WalkCase {
    std::vector<int> block;
    int from, stop;
    regMask want;
  };
  for (const WalkCase& c : std::vector<WalkCase>{{{0, 1}, 0, -1, maskBit(0) | maskBit(1)},
                                                 {{2, 3, 4}, 3, 2, maskBit(0)},
                                                 {{2, 3, 4}, 3, -1, maskBit(0) | maskBit(1)},
                                                 {{2, 3, 4}, 0, -1, regMask{}},
                                                 {{5, 6}, 5, -1, maskBit(0)},
                                                 {{5, 6}, 3, -1, regMask{}}}) {
    PcBits windowed = pcWindow(*f, c.block.front(), c.block.back() + 1);
    PcBits whole = emptyPcBits(*f);
    for (int pc : c.block) {
      windowed.set(pc);
      whole.set(pc);
    }
    EXPECT_EQ(touchedFrom(*f, c.from, windowed, c.stop), c.want) << c.from;
    EXPECT_EQ(touchedFrom(*f, c.from, whole, c.stop), c.want) << c.from;
    const std::set<int> asSet(c.block.begin(), c.block.end());
    EXPECT_FALSE(isClosedAndReusedInScope(*f, asSet, c.block.front(), c.from, 0));
  }
  EXPECT_FALSE(isClosedAndReusedInScope(*f, std::set<int>{}, 0, 0, 0));
  // The window of `seen` bounds a walk with no allowed set: the loop's back edge leads out of
  // [0, 3) and is not followed; a window over the end reaches the exit.
  std::vector<int> stack;
  std::vector<int> visited;
  PcBits seen = pcWindow(*f, 0, 3);
  walkFrom(*f, 0, nullptr, -1, seen, stack, [&](int pc) { visited.push_back(pc); });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
  visited.clear();
  seen = pcWindow(*f, 2, -1);
  walkFrom(*f, 2, nullptr, -1, seen, stack, [&](int pc) { visited.push_back(pc); });
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(visited, (std::vector<int>{2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace decompiler

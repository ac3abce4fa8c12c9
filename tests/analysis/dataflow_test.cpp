/*
 * Tests the control-flow and register analyses in two ways: directly on small graphs written as
 * successor lists, and through computeFacts on encoded prototypes. In the graphs the index is the
 * pc, and the exit is a node of its own without successors. Expected answers are worked out by
 * hand for the small cases. For random graphs and long chains of branches they come from
 * naiveUseDefs, a slow fixed point that shares no code with the chains under test. In those chains
 * a definition pc of -1 stands for a parameter's value on entry.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "code.h"

namespace decompiler {
namespace {

using kestrune_test::ABC;
using kestrune_test::AD;
using kestrune_test::makeEmitter;
using kestrune_test::makeProto;

// std::span has no equality operator, so spans are copied into vectors before they are compared.
std::vector<int> vec(std::span<const int> s) { return {s.begin(), s.end()}; }

// Slots not named in entries stay empty. The resize comes first so that each at(pc) has a slot to
// write.
PcVector<regMask> masks(size_t n, std::vector<std::pair<int, std::vector<int>>> entries) {
  PcVector<regMask> m;
  m.resize(n);
  for (auto& [pc, regs] : entries)
    for (int r : regs) m.at(pc).add(r);
  return m;
}

TEST(Dataflow, PredecessorsAndReachable) {
  // 0 -> 1, 2; 1 -> 3; 2 -> 3; 3 -> 4 (exit)
  PcLists succ = PcLists::fromLists({{1, 2}, {3}, {3}, {4}, {}});
  std::vector<int> nodes{0, 1, 2, 3, 4};
  PcLists pred = predecessors(nodes, succ);
  EXPECT_EQ(vec(pred[3]), (std::vector<int>{1, 2}));
  EXPECT_TRUE(pred[0].empty());
  EXPECT_EQ(reachable(succ, 0, -1, -1), (std::vector<int>{0, 1, 2, 3, 4}));
  // The last two arguments are an inclusive lower bound and an exclusive upper bound, and -1 as
  // the upper bound means none. Stopping at 3 also loses 4, which is reached only through 3.
  EXPECT_EQ(reachable(succ, 0, -1, 3), (std::vector<int>{0, 1, 2}));
  // The start lies below the lower bound, so nothing is visited. The next case starts on the
  // excluded upper bound, with the same outcome.
  EXPECT_EQ(reachable(succ, 1, 2, -1), std::vector<int>{});
  EXPECT_EQ(reachable(succ, 3, -1, 3), std::vector<int>{});
  // A window inside the function: the walk stays within [low, stop), loops included.
  PcLists loop = PcLists::fromLists({{1}, {2, 5}, {3}, {1, 4}, {5}, {}});
  EXPECT_EQ(reachable(loop, 1, 1, 4), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(reachable(loop, 2, 1, 5), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(reachable(loop, 0, 0, 100), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Targets past the table (a malformed jump) are kept once.
  PcLists past = PcLists::fromLists({{1, 9}, {9}});
  EXPECT_EQ(reachable(past, 0, 0, -1), (std::vector<int>{0, 1, 9}));
  PcVector<int> pd = postdominatorsWithPreds(nodes, succ, pred, 4);
  // The two arms 1 and 2 meet again at 3, so 3 is the nearest node that each path from 0 to the
  // exit must pass.
  EXPECT_EQ(pd[0], 3);
  EXPECT_EQ(pd[1], 3);
  EXPECT_EQ(pd[3], 4);
  EXPECT_EQ(pd[4], 4);
}

TEST(Dataflow, EndlessLoopHasNoPostdominator) {
  // 0 -> 1; 1 -> 2, 3; 2 -> 2 (endless); 3 -> 4 (exit)
  PcLists succ = PcLists::fromLists({{1}, {2, 3}, {2}, {4}, {}});
  std::vector<int> nodes{0, 1, 2, 3, 4};
  PcVector<int> pd = postdominatorsWithPreds(nodes, succ, predecessors(nodes, succ), 4);
  // Node 2 has no path to the exit, which is reported as -1. Node 1 still joins at 3, because the
  // arm that never ends puts no limit on the result.
  EXPECT_EQ(pd[2], -1);
  EXPECT_EQ(pd[1], 3);
}

TEST(Dataflow, EdgeKillOnlyOnItsEdge) {
  // 0 -> 1; 1 reads r5; 1 -> 2; 2 -> 1 (kills r5), 3; 3 -> exit 4
  PcLists succ = PcLists::fromLists({{1}, {2}, {3, 1}, {4}, {}});
  std::vector<int> nodes{0, 1, 2, 3, 4};
  PcLists pred = predecessors(nodes, succ);
  auto uses = masks(5, {{1, {5}}});
  auto defs = masks(5, {});
  // The kill is keyed by source and target, so it applies to 2 -> 1 and leaves 0 -> 1 alone.
  std::vector<std::pair<edgeKey, regMask>> kills{{edgeKey{2, 1}, maskBit(5)}};
  auto [in, out] = liveness(nodes, succ, pred, uses, defs, kills);
  EXPECT_TRUE(in[1].has(5));
  EXPECT_TRUE(out[0].has(5));
  // Register 5 is live into 1, but the only way from 2 back to that read is the edge that kills
  // it. Without the kill, below, it is live out of 2.
  EXPECT_FALSE(out[2].has(5));
  auto [in2, out2] = liveness(nodes, succ, pred, uses, defs, {});
  EXPECT_TRUE(out2[2].has(5));
}

TEST(Dataflow, ExposureNeedsGen) {
  PcLists succ = PcLists::fromLists({{1}, {2}, {3}, {}});
  std::vector<int> nodes{0, 1, 2, 3};
  PcLists pred = predecessors(nodes, succ);
  auto kill = masks(4, {{2, {1, 2, 3}}});
  // Here 2 kills three registers but nothing generates them, so nothing may be exposed. The second
  // run generates register 2 at pc 1: it flows into 2 and is stopped there.
  auto [in0, out0] = exposure(nodes, succ, pred, masks(4, {}), kill, 0);
  EXPECT_TRUE(out0[1].isZero());
  auto [in, out] = exposure(nodes, succ, pred, masks(4, {{1, {2}}}), kill, 0);
  EXPECT_TRUE(out[1].has(2));
  EXPECT_TRUE(in[2].has(2));
  EXPECT_FALSE(out[2].has(2));
  EXPECT_FALSE(in[3].has(2));
}

TEST(Dataflow, ReachingDefinitionsWithParameters) {
  // Two parameters. 0: JUMPIF r0 -> 2; 1: LOADN r1; 2: MOVE r2 <- r1; 3: RETURN r2
  auto e = makeEmitter({makeProto(
      {AD(Op::JUMPIF, 0, 1), AD(Op::LOADN, 1, 4), ABC(Op::MOVE, 2, 1, 0), ABC(Op::RETURN, 2, 2, 0)},
      8, 2)});
  auto f = e->computeFacts(0);
  ASSERT_TRUE(f.ok());
  const DefUse& du = *(*f)->defUse;
  // The jump taken at 0 skips the LOADN and brings the parameter's value (-1) to pc 2, while the
  // fall-through brings the definition at 1. The list is in ascending order.
  EXPECT_EQ(vec(du.UseDefs.get(2, 1)), (std::vector<int>{-1, 1}));
  EXPECT_EQ(vec(du.UseDefs.get(0, 0)), std::vector<int>{-1});
  EXPECT_EQ(vec(du.DefUses.get(-1, 1)), std::vector<int>{2});
  EXPECT_EQ(du.SingleDef(3, 2), std::make_pair(2, true));
  // Two definitions reach this read, so there is no single one. The flag has to be tested, because
  // the 0 beside it is also a valid pc.
  EXPECT_EQ(du.SingleDef(2, 1), std::make_pair(0, false));
  EXPECT_EQ(du.SingleUse(2, 2), std::make_pair(3, true));
  EXPECT_EQ(SingleDef(nullptr, 3, 2), std::make_pair(0, false));
  // A read that no definition reaches has no entry.
  auto g = makeEmitter({makeProto({ABC(Op::MOVE, 0, 3, 0), ABC(Op::RETURN, 0, 2, 0)})});
  auto gf = g->computeFacts(0);
  ASSERT_TRUE(gf.ok());
  EXPECT_TRUE((*gf)->defUse->UseDefs.get(0, 3).empty());
}

TEST(Dataflow, UnreachableCycleGetsChains) {
  // 0: RETURN; 1: MOVE r0 <- r1; 2: MOVE r1 <- r0; 3: JUMPBACK -> 1 (never reached)
  auto e = makeEmitter({makeProto({ABC(Op::RETURN, 0, 1, 0), ABC(Op::MOVE, 0, 1, 0),
                                   ABC(Op::MOVE, 1, 0, 0), AD(Op::JUMPBACK, 0, -3)})});
  auto f = e->computeFacts(0);
  ASSERT_TRUE(f.ok());
  const DefUse& du = *(*f)->defUse;
  // The cycle runs 1 -> 2 -> 3 -> 1, as the jump lands on 3 + 1 - 3 = 1. Each MOVE reads what the
  // other wrote, so chains must be built even where the entry does not lead.
  EXPECT_EQ(vec(du.UseDefs.get(2, 0)), std::vector<int>{1});
  EXPECT_EQ(vec(du.UseDefs.get(1, 1)), std::vector<int>{2});
}

// Reaching definitions computed naively per instruction, as (use pc, reg) -> def pcs.
std::map<std::pair<int, int>, std::vector<int>> naiveUseDefs(int n, const PcLists& succ,
                                                             const PcVector<regMask>& uses,
                                                             const PcVector<regMask>& writes,
                                                             int params) {
  using Defs = std::set<std::pair<int, int>>;  // (reg, def pc)
  std::vector<Defs> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
  // Parameters are defined on entry, before any instruction, hence the pc of -1.
  for (int r = 0; r < params; ++r) in[0].insert({r, -1});
  bool changed = true;
  // The in sets only grow and the possible pairs are finite, so the loop ends.
  while (changed) {
    changed = false;
    for (int pc = 0; pc < n; ++pc) {
      Defs o;
      for (auto d : in[static_cast<size_t>(pc)])
        if (!writes[pc].has(d.first)) o.insert(d);
      writes[pc].forEach([&](int r) { o.insert({r, pc}); });
      if (o != out[static_cast<size_t>(pc)]) {
        out[static_cast<size_t>(pc)] = o;
        changed = true;
      }
      // The exit has number n and no slot in these tables, so edges to it are skipped.
      for (int s : succ[pc])
        if (s < n)
          for (auto d : o) changed |= in[static_cast<size_t>(s)].insert(d).second;
    }
  }
  // The sets are ordered by register and then pc, so each list comes out ascending. A read that no
  // definition reaches creates no key, which matches the missing entry in UseDefs.
  std::map<std::pair<int, int>, std::vector<int>> result;
  for (int pc = 0; pc < n; ++pc)
    uses[pc].forEach([&](int r) {
      for (auto d : in[static_cast<size_t>(pc)])
        if (d.first == r) result[{pc, r}].push_back(d.second);
    });
  return result;
}

// Random graphs with loops, dead code and shared registers: the chains match the naive
// per-instruction fixed point, and DefUses is the exact inverse of UseDefs.
TEST(Dataflow, ReachingDefinitionsMatchNaiveFixedPoint) {
  // The fixed seed gives the same graphs on each run, so a reported round number can be
  // reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    // Sizes go from 20 to 339 and repeat after 30 rounds.
    const int n = 20 + (round % 30) * 11;
    std::vector<std::vector<int>> lists(static_cast<size_t>(n) + 1);
    PcVector<regMask> uses, writes;
    uses.resize(static_cast<size_t>(n) + 1);
    writes.resize(static_cast<size_t>(n) + 1);
    std::vector<int> order;
    for (int pc = 0; pc < n; ++pc) {
      order.push_back(pc);
      // About one instruction in nine has no fall-through, which produces dead code. The random
      // jump may go backwards, to the instruction itself or to the same target as the
      // fall-through.
      if (rng() % 9 != 0) lists[static_cast<size_t>(pc)].push_back(pc + 1);
      if (rng() % 4 == 0) lists[static_cast<size_t>(pc)].push_back(static_cast<int>(rng() % n));
      for (int k = 0; k < 2; ++k) {
        // Four registers make definitions collide often, while ten leave more reads with no
        // definition.
        const int regs = round % 2 ? 10 : 4;
        if (rng() % 2) uses.at(pc).add(static_cast<int>(rng() % regs));
        if (rng() % 3 == 0) writes.at(pc).add(static_cast<int>(rng() % regs));
      }
    }
    PcLists succ = PcLists::fromLists(lists);
    std::vector<int> nodes = order;
    nodes.push_back(n);
    DefUse du = computeDefUse(order, succ, predecessors(nodes, succ), uses, writes, 3, 0);
    auto want = naiveUseDefs(n, succ, uses, writes, 3);
    size_t pairs = 0;
    for (const auto& e : du.UseDefs.entries) {
      auto l = du.UseDefs.listOf(e);
      auto it = want.find({e.key.pc, e.key.reg});
      ASSERT_NE(it, want.end()) << "round " << round;
      EXPECT_EQ(std::vector<int>(l.begin(), l.end()), it->second) << "round " << round;
      pairs += l.size();
      for (int d : l) {
        auto back = du.DefUses.get(d, e.key.reg);
        // The binary search relies on the use lists being sorted by pc.
        EXPECT_TRUE(std::binary_search(back.begin(), back.end(), e.key.pc));
      }
    }
    size_t backPairs = 0;
    for (const auto& e : du.DefUses.entries) backPairs += e.count;
    // The loop shows that each entry found is expected, and equal sizes show that none is missing.
    // In the same way, finding each pair in DefUses and then matching the totals leaves no room
    // for extra pairs there.
    EXPECT_EQ(du.UseDefs.size(), want.size()) << "round " << round;
    EXPECT_EQ(pairs, backPairs);
  }
}

// A register written only inside many separate `if` blocks, and one assigned in every
// block and read after the last: the chains of the whole prototype match the naive fixed
// point.
TEST(Dataflow, IfChainMatchesNaiveFixedPoint) {
  for (bool readAfter : {false, true}) {
    std::vector<uint32_t> code;
    for (int i = 0; i < 150; ++i) {
      // The offset skips the rest of the block: one word for the LOADN alone, or two with the
      // CALL. From pc 0 the jump lands on 2 or 3, the next block's test.
      code.push_back(AD(Op::JUMPIFNOT, 0, readAfter ? 1 : 2));
      code.push_back(AD(Op::LOADN, 1, i));
      if (!readAfter) code.push_back(ABC(Op::CALL, 1, 1, 1));
    }
    code.push_back(readAfter ? ABC(Op::RETURN, 1, 2, 0) : ABC(Op::RETURN, 0, 1, 0));
    auto e = makeEmitter({makeProto(code, 4, 1)});
    auto f = e->computeFacts(0);
    ASSERT_TRUE(f.ok());
    const facts& F = **f;
    auto want = naiveUseDefs(F.codeSize, F.successors, F.uses, F.writes, 1);
    const DefUse& du = *F.defUse;
    ASSERT_EQ(du.UseDefs.size(), want.size());
    for (const auto& en : du.UseDefs.entries) {
      auto it = want.find({en.key.pc, en.key.reg});
      ASSERT_NE(it, want.end());
      EXPECT_EQ(vec(du.UseDefs.listOf(en)), it->second);
    }
    if (readAfter) {
      // Any block can be skipped, so none of the 150 loads hides an earlier one on all paths, and
      // each reaches the final RETURN. Register 1 is not a parameter, so -1 is not in the list.
      EXPECT_EQ(du.UseDefs.get(F.codeSize - 1, 1).size(), 150u);
    }
  }
}

}  // namespace
}  // namespace decompiler

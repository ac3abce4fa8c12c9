// Per-prototype records: line span, return shape, closure definitions, upvalue origins, the
// write and jump indices, and whether a callee's closure is reachable.
#include "harness.h"

namespace decompiler::deinline_test {
namespace {

TEST(DeinlineRecords, RealChunk) {
  auto c = loadChunk(snippet("deinline_early_return.O2g1.luauc"));
  ASSERT_TRUE(c);
  const int f = c->named("clampLow");
  const protoInfo& r = c->record(f);
  EXPECT_EQ(r.nrets, 1);
  EXPECT_EQ(r.firstLine, 4);
  EXPECT_EQ(r.minLine, 3);  // the line of `local function` takes part
  EXPECT_EQ(r.maxLine, 7);
  EXPECT_FALSE(r.hasClosure);
  ASSERT_TRUE(r.uniqueDef);
  EXPECT_EQ(r.uniqueDef->parent, c->bytecode.Main);
  EXPECT_EQ(r.uniqueDef->child, f);
  EXPECT_TRUE(r.uniqueDef->isDup);
  EXPECT_EQ(r.uniqueDef->destReg, 0);
  EXPECT_EQ(r.uniqueDef->endCapPC, r.uniqueDef->pc + 1);
  EXPECT_TRUE(c->record(c->bytecode.Main).hasClosure);
  // Main's origins stay empty; a closure without upvalues has none either.
  EXPECT_TRUE(c->record(c->bytecode.Main).origins.empty());
  EXPECT_TRUE(r.origins.empty());
  EXPECT_EQ(r.pcToIdx(r.order()[2]), 2);
  EXPECT_EQ(r.pcToIdx(2), -1);  // the aux word of JUMPIFNOTLT
}

TEST(DeinlineRecords, ReturnShapes) {
  struct shapeCase {
    std::vector<int> returnB;
    int nrets;
  };
  const shapeCase cases[] = {
      {{1}, 0}, {{2, 2}, 1}, {{1, 2}, -1}, {{0}, -1}, {{3}, -1}, {{}, -1}, {{2, 1, 2}, -1},
  };
  for (const shapeCase& sc : cases) {
    protoBuilder b(0, 4);
    for (int B : sc.returnB) b.at(1, ABC(Op::RETURN, 0, B, 0));
    if (sc.returnB.empty()) b.at(1, ABC(Op::LOADNIL, 0, 0, 0));
    auto c = chunkOf({b.p}, 0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->record(0).nrets, sc.nrets) << sc.returnB.size();
  }
}

// Main creates child 1 (two upvalues) and child 2; how many CAPTUREs follow and how often a
// child is created decide its unique definition.
TEST(DeinlineRecords, ClosureDefinitions) {
  auto child = [](int upvalues) {
    protoBuilder b(0, 2, 2);
    b.p.Upvalues = upvalues;
    b.at(3, ABC(Op::RETURN, 0, 1, 0));
    return b.p;
  };
  {
    // Only one of two CAPTUREs: no definition at all.
    protoBuilder m(0, 8);
    m.child(1).at(1, AD(Op::NEWCLOSURE, 0, 0)).at(1, ABC(Op::CAPTURE, 0, 3, 0));
    m.at(1, ABC(Op::RETURN, 0, 1, 0));
    auto c = chunkOf({m.p, child(2)}, 0);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->record(0).defs.empty());
    EXPECT_TRUE(c->record(0).hasClosure);
    EXPECT_FALSE(c->record(1).uniqueDef);
  }
  {
    // Created twice: two definitions, no unique one. Created once: unique, with its captures.
    protoBuilder m(0, 8);
    m.child(1).child(2);
    m.at(1, AD(Op::NEWCLOSURE, 0, 0))
        .at(1, ABC(Op::CAPTURE, 0, 3, 0))
        .at(1, ABC(Op::CAPTURE, 1, 4, 0));
    m.at(1, AD(Op::NEWCLOSURE, 1, 0))
        .at(1, ABC(Op::CAPTURE, 0, 3, 0))
        .at(1, ABC(Op::CAPTURE, 1, 4, 0));
    m.at(1, AD(Op::NEWCLOSURE, 2, 1));
    m.at(1, AD(Op::NEWCLOSURE, 5, 9));  // D outside Children: unresolved, still a closure
    m.at(1, ABC(Op::RETURN, 0, 1, 0));
    auto c = chunkOf({m.p, child(2), child(0)}, 0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->record(0).defs.size(), 3u);
    EXPECT_FALSE(c->record(1).uniqueDef);
    ASSERT_TRUE(c->record(2).uniqueDef);
    EXPECT_EQ(c->record(2).uniqueDef->pc, 6);
    EXPECT_EQ(c->record(2).uniqueDef->endCapPC, 7);
    EXPECT_EQ(c->record(2).uniqueDef->destReg, 2);
    EXPECT_EQ(c->record(0).defs[0].captures.size(), 2u);
    EXPECT_EQ(c->record(0).defs[0].endCapPC, 3);
  }
}

// main (R1 by value, R2 by reference) -> A; A -> B capturing A's upvalues (kind 2); X is created
// twice, so its child Y cannot inherit an origin from it.
TEST(DeinlineRecords, UpvalueOrigins) {
  protoBuilder main(0, 8);
  main.child(1).child(3);
  main.at(1, AD(Op::NEWCLOSURE, 0, 0))
      .at(1, ABC(Op::CAPTURE, 0, 1, 0))
      .at(1, ABC(Op::CAPTURE, 1, 2, 0));
  main.at(1, AD(Op::NEWCLOSURE, 3, 1)).at(1, ABC(Op::CAPTURE, 0, 1, 0));
  main.at(1, AD(Op::NEWCLOSURE, 4, 1)).at(1, ABC(Op::CAPTURE, 0, 1, 0));
  main.at(1, ABC(Op::RETURN, 0, 1, 0));
  protoBuilder a(0, 4, 2);
  a.p.Upvalues = 2;
  a.child(2).at(3, AD(Op::NEWCLOSURE, 0, 0)).at(3, ABC(Op::CAPTURE, 2, 1, 0));
  a.at(3, ABC(Op::CAPTURE, 2, 7, 0)).at(3, ABC(Op::RETURN, 0, 1, 0));
  protoBuilder b(0, 2, 3);
  b.p.Upvalues = 2;
  b.at(4, ABC(Op::RETURN, 0, 1, 0));
  protoBuilder x(0, 4, 5);
  x.p.Upvalues = 1;
  x.child(4).at(6, AD(Op::NEWCLOSURE, 0, 0)).at(6, ABC(Op::CAPTURE, 2, 0, 0));
  x.at(6, ABC(Op::RETURN, 0, 1, 0));
  protoBuilder y(0, 2, 6);
  y.p.Upvalues = 1;
  y.at(7, ABC(Op::RETURN, 0, 1, 0));
  auto c = chunkOf({main.p, a.p, b.p, x.p, y.p}, 0);
  ASSERT_TRUE(c);
  const upvalOrigin byValue{0, 1, 0, false, true}, byRef{0, 2, 0, true, true};
  EXPECT_EQ(c->record(1).origins, (std::vector<upvalOrigin>{byValue, byRef}));
  // Upvalue 1 of A inherited; index 7 is past A's upvalues: invalid.
  EXPECT_EQ(c->record(2).origins, (std::vector<upvalOrigin>{byRef, upvalOrigin{}}));
  EXPECT_FALSE(c->record(3).uniqueDef);
  EXPECT_TRUE(c->record(3).origins.empty());
  EXPECT_TRUE(c->record(4).uniqueDef);
  EXPECT_EQ(c->record(4).origins, std::vector<upvalOrigin>{});  // never reached from main
}

TEST(DeinlineRecords, RegisterWriteIndex) {
  protoBuilder b(0, 16);
  b.at(1, ABC(Op::MOVE, 3, 1, 0));          // 0: writes 3
  b.at(1, ABC(Op::CAPTURE, 1, 5, 0));       // 1: by-reference capture of 5 counts as a write
  b.at(1, ABC(Op::CAPTURE, 0, 6, 0));       // 2: by value: no write
  b.at(1, ABC(Op::CALL, 8, 2, 0));          // 3: open results: 8 and up
  b.at(1, ABC(Op::CLOSEUPVALS, 10, 0, 0));  // 4: 10 and up
  b.at(1, ABC(Op::FORNPREP, 12, 0, 0));     // 5: 12..14
  b.at(1, ABC(Op::RETURN, 0, 1, 0));        // 6
  auto c = chunkOf({b.p}, 0);
  ASSERT_TRUE(c);
  const protoInfo& r = c->record(0);
  EXPECT_FALSE(r.modIndexBuilt());
  struct q {
    int reg, from, to;
    bool unmodified;
  };
  const q cases[] = {
      {3, 0, 0, true},  // an empty range looks at nothing
      {3, 0, 1, false},  {3, 1, 7, true},  {5, 0, 2, false},   {6, 0, 7, true},
      {8, 0, 4, false},  {9, 4, 7, true},  {200, 3, 4, false}, {7, 0, 7, true},
      {11, 4, 5, false}, {10, 5, 7, true}, {14, 5, 6, false},  {15, 5, 6, true},
  };
  for (const q& x : cases)
    EXPECT_EQ(regUnmodifiedBetween(r, x.reg, x.from, x.to), x.unmodified)
        << "r" << x.reg << " [" << x.from << "," << x.to << ")";
  EXPECT_TRUE(r.modIndexBuilt());
  EXPECT_EQ(r.rangeModPCs().size(), 2u);
  EXPECT_EQ(std::vector<int>(r.regModPCs(5).begin(), r.regModPCs(5).end()), std::vector<int>{1});
}

TEST(DeinlineRecords, JumpIndex) {
  protoBuilder b(0, 8);
  b.at(1, AD(Op::JUMPIFNOT, 0, 3));  // 0 -> 4
  b.at(1, E(Op::JUMPX, 2));          // 1 -> 4 (offset from the word, not D)
  b.at(1, AD(Op::JUMP, 0, -3));      // 2 -> 0
  b.at(1, ABC(Op::LOADNIL, 0, 0, 0));
  b.at(1, ABC(Op::RETURN, 0, 1, 0));
  auto c = chunkOf({b.p}, 0);
  ASSERT_TRUE(c);
  const protoInfo& r = c->record(0);
  r.ensureJumpIndex(c->proto(0));
  std::vector<std::pair<int, int>> got;
  for (const jumpEdge& e : r.jumpEdges()) got.emplace_back(e.target, e.srcPC);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::make_pair(0, 2));
  EXPECT_EQ(got[1].first, 4);
  EXPECT_EQ(got[2].first, 4);
}

// Main: f = closure at R0 (pc 0), then the closure of g capturing nothing; g creates h. Is f
// reachable from main at a pc, from g and from h?
TEST(DeinlineRecords, CalleeAccessible) {
  auto leaf = [](int line) {
    protoBuilder b(0, 2, line);
    b.at(line + 1, ABC(Op::RETURN, 0, 1, 0));
    return b.p;
  };
  protoBuilder main(0, 8);
  main.child(1).child(2);
  main.at(1, AD(Op::NEWCLOSURE, 0, 0));   // 0: f -> R0
  main.at(1, AD(Op::NEWCLOSURE, 1, 1));   // 1: g -> R1
  main.at(1, ABC(Op::LOADNIL, 2, 0, 0));  // 2
  main.at(1, ABC(Op::LOADNIL, 0, 0, 0));  // 3: R0 overwritten
  main.at(1, ABC(Op::RETURN, 0, 1, 0));   // 4
  protoBuilder g(0, 4, 3);
  g.child(3).at(4, AD(Op::NEWCLOSURE, 0, 0)).at(4, ABC(Op::RETURN, 0, 1, 0));
  auto c = chunkOf({main.p, leaf(2), g.p, leaf(5)}, 0);
  ASSERT_TRUE(c);
  EXPECT_FALSE(calleeAccessible(c->bytecode, c->records, 0, 1, 0));  // defined at that pc
  EXPECT_TRUE(calleeAccessible(c->bytecode, c->records, 0, 1, 1));
  EXPECT_TRUE(calleeAccessible(c->bytecode, c->records, 0, 1, 3));
  EXPECT_FALSE(calleeAccessible(c->bytecode, c->records, 0, 1, 4));  // R0 written at 3
  EXPECT_TRUE(calleeAccessible(c->bytecode, c->records, 2, 1, 0));   // g's closure made after f's
  EXPECT_TRUE(calleeAccessible(c->bytecode, c->records, 3, 1, 0));   // from a grandchild
  EXPECT_TRUE(calleeAccessible(c->bytecode, c->records, 0, 2, 4));   // R1 is never written again
  EXPECT_FALSE(calleeAccessible(c->bytecode, c->records, 1, 2, 0));  // g made after f's closure
  EXPECT_FALSE(calleeAccessible(c->bytecode, c->records, 0, 9, 1));  // no such callee
}

TEST(DeinlineRecords, UndecodableChunkGivesNoRecords) {
  protoBuilder b(0, 4);
  b.at(1, 0xFFu);  // opcode 255
  Bytecode bc;
  bc.Protos.push_back(b.p);
  EXPECT_FALSE(analyzeForDeinlineWithDecoded(bc, false, {}));
  // A decoding handed over is used as it is.
  std::vector<std::optional<DecodedInstructions>> given(1);
  given[0] = DecodedInstructions{};
  auto r = analyzeForDeinlineWithDecoded(bc, false, given);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[0].size(), 0);
}

}  // namespace
}  // namespace decompiler::deinline_test

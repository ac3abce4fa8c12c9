// Constants, imports and upvalues compared by value, and instruction pairs judged with every
// register operand handed to the binder.
#include <bit>
#include <cmath>

#include "harness.h"

namespace decompiler::deinline_test {
namespace {

// Operands come in the order A, B, C, D, aux word, pc; the tables below leave out trailing zeros.
Instruction ins(Op op, int a, int b = 0, int c = 0, int d = 0, uint32_t aux = 0, int pc = 0) {
  Instruction i;
  i.op = op;
  i.A = a;
  i.B = b;
  i.C = c;
  i.D = d;
  i.Aux = aux;
  i.PC = pc;
  return i;
}

// Records every register step; refuses the steps listed in `refuse` (by order number).
struct recordingBinder final : regBinder {
  std::vector<std::string> steps;
  // Notes the callee register first and the caller register second. Both steps return true, so a
  // refused pair in these tests comes from the instructions alone.
  bool useReg(int f, int c) override {
    steps.push_back("use " + std::to_string(f) + ":" + std::to_string(c));
    return true;
  }
  bool defReg(int f, int c) override {
    steps.push_back("def " + std::to_string(f) + ":" + std::to_string(c));
    return true;
  }
};

// Builds a double from its bit pattern, which gives NaNs that differ in a known bit.
double bits(uint64_t b) { return std::bit_cast<double>(b); }

TEST(DeinlineEquivalence, ConstantValues) {
  Proto p1, p2;
  VectorConstant v1, v2, v3;
  v1.Components[0] = v2.Components[0] = 1.5;
  v3.Components[0] = 1.5;
  v3.Components[3] = -0.0;
  struct eqCase {
    Constant a, b;
    bool equal;
  };
  // Numbers are equal when their bits are. That parts 0.0 from -0.0, which == would join, and
  // joins two NaNs of the same bits, which == would part. Import and closure constants give false
  // even with the same number inside; imports have importsEqual, which goes by names.
  const eqCase cases[] = {
      {NilConstant{}, NilConstant{}, true},
      {NilConstant{}, BoolConstant{false}, false},
      {BoolConstant{true}, BoolConstant{true}, true},
      {BoolConstant{true}, BoolConstant{false}, false},
      {NumberConstant{0.0}, NumberConstant{-0.0}, false},
      {NumberConstant{bits(0x7ff8000000000001)}, NumberConstant{bits(0x7ff8000000000001)}, true},
      {NumberConstant{bits(0x7ff8000000000001)}, NumberConstant{bits(0xfff8000000000001)}, false},
      {NumberConstant{1}, StringConstant{"1"}, false},
      {StringConstant{std::string("a\0b", 3)}, StringConstant{std::string("a\0b", 3)}, true},
      {StringConstant{"a"}, StringConstant{"b"}, false},
      {v1, v2, true},
      {v1, v3, false},
      {ImportConstant{5}, ImportConstant{5}, false},
      {ClosureConstant{1}, ClosureConstant{1}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(constantValuesEqual(cases[i].a, cases[i].b, p1, p2), cases[i].equal) << "case " << i;
}

TEST(DeinlineEquivalence, TableConstantsAndIndices) {
  Proto f, c;
  // The same keys at other indices; values where present compared by value.
  f.Constants = {StringConstant{"x"}, StringConstant{"y"}, NumberConstant{7},
                 TableConstant{{{0, -1}, {1, 2}}}};
  // An entry is a key index and a value index, -1 for none. Constant 3 on both sides reads as x
  // without a value and y with 7, though the entries are {0, -1}, {1, 2} in f and {2, -1}, {1, 0}
  // in c.
  c.Constants = {NumberConstant{7},
                 StringConstant{"y"},
                 StringConstant{"x"},
                 TableConstant{{{2, -1}, {1, 0}}},
                 TableConstant{{{2, 0}, {1, 0}}},
                 TableConstant{{{1, -1}, {2, 0}}}};
  EXPECT_TRUE(constantsEqual(3, 3, f, c));
  EXPECT_FALSE(constantsEqual(3, 4, f, c));  // a value where the other has none
  EXPECT_FALSE(constantsEqual(3, 5, f, c));  // keys in another order
  // c has six constants, so 6 is one past the end; the two lines after it put f's index out of
  // range.
  EXPECT_FALSE(constantsEqual(3, 6, f, c));  // index out of range
  EXPECT_FALSE(constantsEqual(-1, 0, f, c));
  EXPECT_FALSE(constantsEqual(int64_t(1) << 40, 0, f, c));
  // A malformed table whose key is the table itself ends without an answer of "equal".
  Proto loop;
  // Comparing the key leads back to constant 0, so without a bound the comparison would never end.
  loop.Constants = {TableConstant{{{0, -1}}}};
  EXPECT_FALSE(constantsEqual(0, 0, loop, loop));
}

TEST(DeinlineEquivalence, Imports) {
  Proto f, c;
  f.Constants = {StringConstant{"math"}, StringConstant{"floor"}, StringConstant{"a"}};
  c.Constants = {StringConstant{"a"}, StringConstant{"floor"}, StringConstant{"math"}};
  auto path = [](std::vector<uint32_t> ids) {
    // Packs the number of names into the top two bits and up to three ten-bit constant indices
    // below it: {2, 1} becomes 0x80000000 + 0x200000 + 0x400 = 0x80200400.
    uint32_t w = static_cast<uint32_t>(ids.size()) << 30;
    for (size_t k = 0; k < ids.size(); ++k) w |= ids[k] << (20 - 10 * k);
    return w;
  };
  // Both sides spell math.floor, through indices 0, 1 in f and 2, 1 in c. A shorter path or a
  // different last name is enough to fail, as shown below.
  EXPECT_TRUE(importsEqual(path({0, 1}), path({2, 1}), f, c));
  EXPECT_TRUE(importsEqual(path({0, 1, 2}), path({2, 1, 0}), f, c));
  EXPECT_FALSE(importsEqual(path({0}), path({2, 1}), f, c));
  EXPECT_FALSE(importsEqual(path({0, 2}), path({2, 1}), f, c));
  EXPECT_FALSE(importsEqual(0, 0, f, c));  // no names
}

// Callee 0 and caller 1 with their constants at different indices.
std::unique_ptr<loadedChunk> pairChunk() {
  protoBuilder f(2, 16, 1), c(0, 16, 1);
  // The value 2 is constant 1 in the callee and 0 in the caller, "k" is 0 and 1, and the caller's
  // 3 has no partner, so a comparison of bare indices would fail these tests.
  f.constant(StringConstant{"k"}).constant(NumberConstant{2}).constant(BoolConstant{true});
  c.constant(NumberConstant{2}).constant(StringConstant{"k"}).constant(NumberConstant{3});
  // Code words only matter for JUMPX; every other field comes from the instructions below.
  for (int i = 0; i < 8; ++i) {
    // The offsets 3 and -2 differ so that a target shows whose word was read. Eight words per
    // prototype leave pc 40, used in the branch test, outside the code.
    f.at(1, E(Op::JUMPX, 3));
    c.at(1, E(Op::JUMPX, -2));
  }
  return chunkOf({f.p, c.p}, 1);
}

TEST(DeinlineEquivalence, InstructionPairs) {
  auto ch = pairChunk();
  ASSERT_TRUE(ch);
  struct pairCase {
    const char* what;
    // The caller's instruction stands first, the callee's second.
    Instruction c, f;
    bool ok;
    std::vector<std::string> steps;  // when ok
  };
  // A CALL with B = 3 reads the function and two arguments, and C = 2 writes one result: callee R3
  // to R5 pair with caller R4 to R6, then R3 with R4. B or C of 0 means an open count, which gives
  // no fixed registers to pair. The aux word is read by opcode: a constant index for JUMPXEQKN, a
  // register for JUMPIFLT, where 1 << 20 is refused, and flags for JUMPXEQKB, whose top bit must
  // agree.
  const pairCase cases[] = {
      {"MOVE reads then writes",
       ins(Op::MOVE, 5, 6),
       ins(Op::MOVE, 2, 0),
       true,
       {"use 0:6", "def 2:5"}},
      {"CALL pairs with CALLFB",
       ins(Op::CALLFB, 4, 3, 2),
       ins(Op::CALL, 3, 3, 2),
       true,
       {"use 3:4", "use 4:5", "use 5:6", "def 3:4"}},
      {"open arguments never match", ins(Op::CALL, 4, 0, 2), ins(Op::CALL, 3, 0, 2), false, {}},
      {"open results never match", ins(Op::CALL, 4, 2, 0), ins(Op::CALL, 3, 2, 0), false, {}},
      {"other names never pair", ins(Op::SUB, 1, 2, 3), ins(Op::ADD, 1, 2, 3), false, {}},
      {"constants by value",
       ins(Op::ADDK, 1, 2, 0),
       ins(Op::ADDK, 3, 0, 1),
       true,
       {"use 0:2", "def 3:1"}},
      {"different constants", ins(Op::ADDK, 1, 2, 2), ins(Op::ADDK, 3, 0, 1), false, {}},
      {"reversed constant operand",
       ins(Op::SUBRK, 1, 0, 2),
       ins(Op::SUBRK, 3, 1, 0),
       true,
       {"use 0:2", "def 3:1"}},
      {"GETTABLEKS key by value",
       ins(Op::GETTABLEKS, 1, 2, 0, 0, 1),
       ins(Op::GETTABLEKS, 3, 0, 0, 0, 0),
       true,
       {"use 0:2", "def 3:1"}},
      {"CONCAT span",
       ins(Op::CONCAT, 1, 4, 6),
       ins(Op::CONCAT, 2, 3, 5),
       true,
       {"use 3:4", "use 4:5", "use 5:6", "def 2:1"}},
      {"CONCAT span differs", ins(Op::CONCAT, 1, 4, 6), ins(Op::CONCAT, 2, 3, 4), false, {}},
      {"NAMECALL writes two",
       ins(Op::NAMECALL, 6, 1, 0, 0, 1),
       ins(Op::NAMECALL, 3, 0, 0, 0, 0),
       true,
       {"use 0:1", "def 3:6", "def 4:7"}},
      {"SETLIST",
       ins(Op::SETLIST, 1, 2, 3, 0, 1),
       ins(Op::SETLIST, 4, 5, 3, 0, 1),
       true,
       {"use 4:1", "use 5:2", "use 6:3"}},
      {"SETLIST open", ins(Op::SETLIST, 1, 2, 0, 0, 1), ins(Op::SETLIST, 4, 5, 0, 0, 1), false, {}},
      {"JUMPXEQKB flags",
       ins(Op::JUMPXEQKB, 1, 0, 0, 2, 0x80000001u),
       ins(Op::JUMPXEQKB, 0, 0, 0, 2, 0x00000001u),
       false,
       {}},
      {"JUMPXEQKB same",
       ins(Op::JUMPXEQKB, 1, 0, 0, 2, 0x80000001u),
       ins(Op::JUMPXEQKB, 0, 0, 0, 2, 0x80000001u),
       true,
       {"use 0:1"}},
      {"JUMPXEQKN by value",
       ins(Op::JUMPXEQKN, 1, 0, 0, 2, 0),
       ins(Op::JUMPXEQKN, 0, 0, 0, 2, 1),
       true,
       {"use 0:1"}},
      {"compare reads the aux register",
       ins(Op::JUMPIFLT, 1, 0, 0, 2, 7),
       ins(Op::JUMPIFLT, 0, 0, 0, 2, 1),
       true,
       {"use 0:1", "use 1:7"}},
      {"absurd aux register",
       ins(Op::JUMPIFLT, 1, 0, 0, 2, 1u << 20),
       ins(Op::JUMPIFLT, 0, 0, 0, 2, 1),
       false,
       {}},
      {"FASTCALL only id and skip",
       ins(Op::FASTCALL, 12, 0, 3),
       ins(Op::FASTCALL, 12, 5, 3),
       true,
       {}},
      {"FASTCALL other builtin",
       ins(Op::FASTCALL, 13, 0, 3),
       ins(Op::FASTCALL, 12, 0, 3),
       false,
       {}},
      {"GETIMPORT ignores D",
       ins(Op::GETIMPORT, 1, 0, 0, 9, (1u << 30) | (1u << 20)),
       ins(Op::GETIMPORT, 2, 0, 0, 4, (1u << 30) | (0u << 20)),
       true,
       {"def 2:1"}},
      {"RETURN is the matcher's", ins(Op::RETURN, 0, 1), ins(Op::RETURN, 0, 1), false, {}},
      {"closures never",
       ins(Op::NEWCLOSURE, 0, 0, 0, 0),
       ins(Op::NEWCLOSURE, 0, 0, 0, 0),
       false,
       {}},
      {"LOADB with skip", ins(Op::LOADB, 1, 1, 1), ins(Op::LOADB, 2, 1, 1), true, {"def 2:1"}},
      {"LOADB skip differs", ins(Op::LOADB, 1, 1, 0), ins(Op::LOADB, 2, 1, 1), false, {}},
  };
  for (const pairCase& pc : cases) {
    recordingBinder b;
    // 1 is the caller's index and 0 the callee's, which decides whose constants each operand is
    // looked up in.
    instructionMatch m = matchInstruction(ch->bytecode, ch->records, 1, 0, b, pc.c, pc.f);
    EXPECT_EQ(m.ok, pc.ok) << pc.what;
    // Steps are compared for accepted pairs only, since a refused one may have bound registers
    // before it failed.
    if (pc.ok && m.ok) {
      EXPECT_EQ(b.steps, pc.steps) << pc.what;
    }
  }
}

TEST(DeinlineEquivalence, BranchTargets) {
  auto ch = pairChunk();
  ASSERT_TRUE(ch);
  recordingBinder b;
  // Offsets of ordinary branches come from D; JUMPX takes its code word.
  instructionMatch j =
      matchInstruction(ch->bytecode, ch->records, 1, 0, b, ins(Op::JUMP, 0, 0, 0, 5, 0, 2),
                       ins(Op::JUMP, 0, 0, 0, 1, 0, 1));
  EXPECT_TRUE(j.ok && j.isJump);
  // A target is pc + offset + 1: 1 + 1 + 1 = 3 for the callee and 2 + 5 + 1 = 8 for the caller.
  EXPECT_EQ(j.fTarget, 3);
  EXPECT_EQ(j.cTarget, 8);
  instructionMatch x =
      matchInstruction(ch->bytecode, ch->records, 1, 0, b, ins(Op::JUMPX, 0, 0, 0, 0, 0, 4),
                       ins(Op::JUMPX, 0, 0, 0, 0, 0, 1));
  EXPECT_TRUE(x.ok);
  EXPECT_EQ(x.fTarget, 1 + 3 + 1);
  EXPECT_EQ(x.cTarget, 4 - 2 + 1);
  // A JUMPX whose word lies outside the code gives no match.
  EXPECT_FALSE(matchInstruction(ch->bytecode, ch->records, 1, 0, b,
                                ins(Op::JUMPX, 0, 0, 0, 0, 0, 40), ins(Op::JUMPX, 0, 0, 0, 0, 0, 1))
                   .ok);
  // Non-branch matches report no targets.
  instructionMatch plain = matchInstruction(ch->bytecode, ch->records, 1, 0, b, ins(Op::LOADNIL, 1),
                                            ins(Op::LOADNIL, 2));
  EXPECT_TRUE(plain.ok);
  EXPECT_FALSE(plain.isJump);
}

// Generic for loops pair only when both end in a FORGLOOP with the same variable count; the loop
// variables are then written.
TEST(DeinlineEquivalence, GenericForPreparation) {
  auto loopProto = [](uint32_t aux) {
    protoBuilder b(1, 16, 1);
    b.at(1, AD(Op::FORGPREP, 2, 1));  // 0 -> 2
    b.at(1, ABC(Op::LOADNIL, 9, 0, 0));
    // The aux word holds the number of loop variables and takes pc 3. The offset -2 leads from 2
    // back to 1, the loop body.
    b.at(1, AD(Op::FORGLOOP, 2, -2)).aux(aux);  // 2
    b.at(1, ABC(Op::RETURN, 0, 1, 0));
    return b.p;
  };
  for (uint32_t callerAux : {2u, 3u}) {
    auto ch = chunkOf({loopProto(2), loopProto(callerAux)}, 1);
    ASSERT_TRUE(ch);
    recordingBinder b;
    // Taken from the decoded chunk, because the FORGLOOP that decides the match has to be found at
    // the target of this instruction.
    const Instruction& f = ch->record(0).at(0);
    const Instruction& c = ch->record(1).at(0);
    instructionMatch m = matchInstruction(ch->bytecode, ch->records, 1, 0, b, c, f);
    if (callerAux == 2) {
      ASSERT_TRUE(m.ok);
      EXPECT_EQ(m.fTarget, 2);
      EXPECT_EQ(m.cTarget, 2);
      // Three registers from A = 2 are read, R2 to R4, and the two loop variables after them, R5
      // and R6, are written.
      EXPECT_EQ(b.steps,
                (std::vector<std::string>{"use 2:2", "use 3:3", "use 4:4", "def 5:5", "def 6:6"}));
    } else {
      EXPECT_FALSE(m.ok);
    }
  }
}

// Main captures its R1 into two closures (callee 1 at pc 0, caller 2 later); in between, the
// variable may be closed or assigned.
TEST(DeinlineEquivalence, UpvaluesOfTheSameVariable) {
  auto leaf = [](int line) {
    protoBuilder b(0, 2, line);
    b.p.Upvalues = 1;
    b.at(line, ABC(Op::RETURN, 0, 1, 0));
    return b.p;
  };
  struct upCase {
    const char* what;
    // 0 captures by value, 1 by reference.
    int kind1, kind2;
    uint32_t between;
    bool same;
  };
  // A capture by value copies R1 as its closure is made, so a write to R1 in between parts the two
  // upvalues unless both refer to the variable itself. CLOSEUPVALS closes the open variables from
  // its register up: from R0 it takes in R1, and the second closure then captures a new one; from
  // R2 it leaves R1 open.
  const upCase cases[] = {
      {"nothing between, by value", 0, 0, ABC(Op::LOADNIL, 5, 0, 0), true},
      {"written between, by value", 0, 0, ABC(Op::LOADNIL, 1, 0, 0), false},
      {"written between, both by reference", 1, 1, ABC(Op::LOADNIL, 1, 0, 0), true},
      {"written between, one by value", 1, 0, ABC(Op::LOADNIL, 1, 0, 0), false},
      {"closed between", 1, 1, ABC(Op::CLOSEUPVALS, 0, 0, 0), false},
      {"closed above it", 1, 1, ABC(Op::CLOSEUPVALS, 2, 0, 0), true},
  };
  for (const upCase& uc : cases) {
    protoBuilder main(0, 8);
    main.child(1).child(2);
    // Child 0 is prototype 1 and goes to R3; the CAPTURE right after it belongs to that closure
    // and names R1.
    main.at(1, AD(Op::NEWCLOSURE, 3, 0)).at(1, ABC(Op::CAPTURE, uc.kind1, 1, 0));
    main.at(1, uc.between);
    main.at(1, AD(Op::NEWCLOSURE, 4, 1)).at(1, ABC(Op::CAPTURE, uc.kind2, 1, 0));
    main.at(1, ABC(Op::RETURN, 0, 1, 0));
    auto ch = chunkOf({main.p, leaf(2), leaf(3)}, 0);
    ASSERT_TRUE(ch);
    EXPECT_EQ(upvalsMatch(ch->records, ch->record(1), 0, ch->record(2), 0), uc.same) << uc.what;
    EXPECT_TRUE(upvalsMatch(ch->records, ch->record(1), 0, ch->record(1), 0)) << uc.what;
    // A leaf has upvalue 0 only, so index 1 fails. Main, on the next line, is made by no closure
    // in this chunk.
    EXPECT_FALSE(upvalsMatch(ch->records, ch->record(1), 1, ch->record(2), 0)) << uc.what;
    EXPECT_FALSE(upvalsMatch(ch->records, ch->record(1), 0, ch->record(0), 0)) << uc.what;
  }
}

}  // namespace
}  // namespace decompiler::deinline_test

/*
 * Checks sets of registers 0..255 and the register effects computed for single instructions. The
 * mask constructors are tested first, since the later expectations are read back from masks. Usage
 * tests then feed hand-filled instructions and a stack size to instructionUsage, which can fail,
 * while the write tests need only the instruction and compare a per-register answer with a whole
 * mask.
 */
#include <gtest/gtest.h>

#include "code.h"

namespace decompiler {
namespace {

using kestrune_test::ABC;
using kestrune_test::AD;
using kestrune_test::makeProto;

TEST(RegMask, ConstructorsDropOutOfRange) {
  EXPECT_EQ(maskBits(250, 10).members(), (std::vector<int>{250, 251, 252, 253, 254, 255}));
  EXPECT_TRUE(maskAbove(5, 5).isZero());
  EXPECT_TRUE(maskSpan(3, 2).isZero());
  EXPECT_TRUE(maskBit(-1).isZero());
  EXPECT_TRUE(maskBit(256).isZero());
  EXPECT_FALSE(maskBit(7).has(-3));
  EXPECT_EQ(maskBit(7).singleReg(), std::make_pair(7, true));
  // With two members the register comes back as 0, which is also a real register, so only the flag
  // tells the cases apart.
  EXPECT_EQ((maskBit(7) | maskBit(9)).singleReg(), std::make_pair(0, false));
  EXPECT_EQ(maskSpan(60, 70).andNot(maskBits(63, 2)).members(),
            (std::vector<int>{60, 61, 62, 65, 66, 67, 68, 69, 70}));
}

// Spans are built a word at a time: they agree with adding the registers one by one, across
// word boundaries and with ends outside 0..255.
TEST(RegMask, SpanMatchesRegisterByRegister) {
  const std::vector<int> ends = {-70, -1,  0,   1,   62,  63,  64,  65,
                                 127, 128, 191, 192, 254, 255, 256, 400};
  for (int lo : ends)
    for (int hi : ends) {
      regMask want;
      for (int r = lo; r <= hi; ++r) want.add(r);
      EXPECT_EQ(maskSpan(lo, hi), want) << lo << ".." << hi;
      if (hi >= lo) {
        EXPECT_EQ(maskBits(lo, hi - lo + 1), want) << lo << ".." << hi;
      }
    }
}

struct UsageCase {
  const char* name;
  uint32_t word;
  uint32_t aux;
  // Writes can be narrower than defs: a CALL or GETVARARGS with an open result count defines
  // everything up to the top but lists no writes.
  std::vector<int> uses, defs, writes;
};

// Counts are stored plus one, and 0 means up to the top: CALL A=4 B=0 C=3 reads 4..7 and defines 3
// - 1 = 2 registers, 4 and 5. A CONCAT whose B exceeds C reads nothing. Aux is a register for
// JUMPIFEQ but not for JUMPXEQKS, so 0xFFFFFFFF raises no error there. SUBRK reads only C; its B
// of 9 would lie outside the stack of 8.
TEST(RegMask, UsageTable) {
  // Stack size 8: "top" is register 7.
  const std::vector<UsageCase> cases = {
      {"RETURN B=1", ABC(Op::RETURN, 2, 1, 0), 0, {}, {}, {}},
      {"RETURN B=0", ABC(Op::RETURN, 5, 0, 0), 0, {5, 6, 7}, {}, {}},
      {"CALL C=1", ABC(Op::CALL, 1, 2, 1), 0, {1, 2}, {}, {}},
      {"CALL C=0", ABC(Op::CALL, 5, 1, 0), 0, {5}, {5, 6, 7}, {}},
      {"CALL B=0 C=3", ABC(Op::CALL, 4, 0, 3), 0, {4, 5, 6, 7}, {4, 5}, {4, 5}},
      {"CONCAT inverted", ABC(Op::CONCAT, 0, 3, 2), 0, {}, {0}, {0}},
      {"SETLIST C=0", ABC(Op::SETLIST, 1, 5, 0), 7, {1, 5, 6, 7}, {}, {}},
      {"GETVARARGS B=0", ABC(Op::GETVARARGS, 6, 0, 0), 0, {}, {6, 7}, {}},
      {"JUMPIFEQ aux=7", AD(Op::JUMPIFEQ, 1, 1), 7, {1, 7}, {}, {}},
      {"JUMPXEQKS aux big", AD(Op::JUMPXEQKS, 1, 1), 0xFFFFFFFF, {1}, {}, {}},
      {"FORNPREP", AD(Op::FORNPREP, 2, 3), 0, {2, 3, 4}, {}, {}},
      {"FORNLOOP", AD(Op::FORNLOOP, 2, -3), 0, {}, {}, {}},
      {"SUBRK", ABC(Op::SUBRK, 3, 9, 4), 0, {4}, {3}, {3}},
  };
  Proto p = makeProto({}, 8);
  ClosureMap none;
  for (const auto& c : cases) {
    Instruction ins;
    ins.op = static_cast<Op>(c.word & 0xFF);
    ins.A = (c.word >> 8) & 0xFF;
    ins.B = (c.word >> 16) & 0xFF;
    ins.C = (c.word >> 24) & 0xFF;
    // D overlaps B and C, and both views are filled because the table mixes the two encodings. The
    // signed cast keeps FORNLOOP's -3 from becoming 65533.
    ins.D = static_cast<int16_t>(c.word >> 16);
    ins.Aux = c.aux;
    auto r = instructionUsage(none, p, ins);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().Message;
    EXPECT_EQ(r->uses.members(), c.uses) << c.name;
    EXPECT_EQ(r->defs.members(), c.defs) << c.name;
    EXPECT_EQ(r->writes.members(), c.writes) << c.name;
  }
}

// NAMECALL fills A and A + 1. Here A + 1 is 256, which no mask can hold, so only 255 remains.
TEST(RegMask, NamecallAt255) {
  Proto p = makeProto({}, 255);
  Instruction ins;
  ins.op = Op::NAMECALL;
  ins.A = 255;
  ins.B = 3;
  auto r = instructionUsage(ClosureMap{}, p, ins);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->defs.members(), std::vector<int>{255});
  EXPECT_EQ(r->writes.members(), std::vector<int>{255});
}

TEST(RegMask, RegisterComparisonOutsideFrame) {
  Proto p = makeProto({}, 8);
  Instruction ins;
  ins.op = Op::JUMPIFLT;
  ins.A = 0;
  ins.Aux = 8;
  auto r = instructionUsage(ClosureMap{}, p, ins);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message, "Invalid register 8 (stack size 8)");
  // As a signed int this value would be negative and pass a bare "less than stack size" test.
  ins.Aux = 0x80000000u;  // never negative
  r = instructionUsage(ClosureMap{}, p, ins);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message, "Invalid register 2147483648 (stack size 8)");
}

TEST(RegMask, InsWritesReg) {
  Instruction call;
  call.op = Op::CALL;
  call.A = 3;
  call.C = 0;
  EXPECT_TRUE(insWritesReg(call, 3));
  // An open result count has no upper bound here, so even 300, past the last register, counts as
  // written.
  EXPECT_TRUE(insWritesReg(call, 103));
  EXPECT_TRUE(insWritesReg(call, 300));
  EXPECT_FALSE(insWritesReg(call, 2));
  call.C = 1;
  EXPECT_FALSE(insWritesReg(call, 3));
  Instruction loop;
  loop.op = Op::FORGLOOP;
  loop.A = 1;
  // The low byte is the variable count, 2, and the top bit must not add to it. Writes run from A +
  // 2 = 3 to A + 2 + 2 = 5.
  loop.Aux = 0x80000002u;
  EXPECT_FALSE(insWritesReg(loop, 2));
  EXPECT_TRUE(insWritesReg(loop, 3));
  EXPECT_TRUE(insWritesReg(loop, 5));
  EXPECT_FALSE(insWritesReg(loop, 6));
}

// The mask form agrees with the single-register test on every opcode, for counts that are open,
// empty, small and reaching past the last register.
TEST(RegMask, InsWriteMaskAgrees) {
  for (int op = 0; op < kOpcodeCount; ++op) {
    for (int a : {0, 7, 200, 255}) {
      for (int bc : {0, 1, 2, 4, 255}) {
        Instruction ins;
        ins.op = static_cast<Op>(op);
        ins.A = a;
        ins.B = ins.C = bc;
        ins.Aux = static_cast<uint32_t>(bc) | 0x80000000u;
        const regMask m = insWriteMask(ins);
        // Comparison stops at 255 because above it the two forms may differ: an open CALL reports
        // 300 as written, but a mask has no such member.
        for (int r = 0; r < 256; ++r)
          ASSERT_EQ(m.has(r), insWritesReg(ins, r))
              << opcodeName(ins.op) << " A" << a << " B/C" << bc << " r" << r;
      }
    }
  }
}

}  // namespace
}  // namespace decompiler

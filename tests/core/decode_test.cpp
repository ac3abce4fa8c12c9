/*
 * Checks the opcode tables and the instruction decoder on code words written by hand. protoOf
 * wraps the words, and decodeInstructions turns them into instructions that can be read in order
 * or looked up by pc, or into an error naming the failing word. The two encodings differ in the
 * low opcode byte alone, so the same operand checks serve both. The loops follow kOpcodeCount,
 * while the totals 90 and 29 must be updated by hand when opcodes are added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/opcodes.h"

namespace decompiler {
namespace {

Proto protoOf(std::vector<uint32_t> code) {
  Proto p;
  p.Code = std::move(code);
  return p;
}

// The cast keeps the product modulo 256: opcode 1 gives 227 (0xE3) and opcode 2 gives 454 - 256 =
// 198. As 227 is odd, no two opcodes share a byte.
uint8_t robloxByte(Op op) { return static_cast<uint8_t>(static_cast<int>(op) * 227); }

TEST(Opcodes, TablesMatchTheEnumeration) {
  ASSERT_EQ(opcodeNames().size(), 90u);
  EXPECT_EQ(opcodeName(Op::NOP), "NOP");
  EXPECT_EQ(opcodeName(Op::JUMPXEQKS), "JUMPXEQKS");
  EXPECT_EQ(opcodeName(Op::FASTPCALL), "FASTPCALL");
  EXPECT_EQ(opcodeNames()[58], "FORGLOOP");
  for (int i = 0; i < kOpcodeCount; ++i)
    EXPECT_EQ(static_cast<int>(*opcodeByName(opcodeNames()[i])), i);
  EXPECT_FALSE(opcodeByName("NOPE"));
  int aux = 0;
  // Runs over every byte value, so an AUX flag on an unassigned opcode would change the sum.
  for (int i = 0; i < 256; ++i) aux += opcodeHasAux(i);
  EXPECT_EQ(aux, 29);
  EXPECT_TRUE(hasAux(Op::CMPPROTO));
  EXPECT_FALSE(hasAux(Op::FASTPCALL));
  // 300 does not fit in an opcode byte and must give false, not a read past the table.
  EXPECT_FALSE(opcodeHasAux(300));
  EXPECT_EQ(arithOp(Op::IDIV), "//");
  EXPECT_EQ(arithKOp(Op::POWK), "^");
  EXPECT_EQ(arithOp(Op::SUBRK), "");
  EXPECT_EQ(logicKOp(Op::ORK), "or");
  EXPECT_EQ(unaryOp(Op::LENGTH), "#");
  EXPECT_EQ(compareOp(Op::JUMPIFLE), "<=");
  // Flipping swaps the operands: a <= b says the same as b >= a. Operators without an entry, such
  // as ==, give empty text.
  EXPECT_EQ(flippedCompareOp("<="), ">=");
  EXPECT_EQ(flippedCompareOp("=="), "");
}

TEST(Decode, FieldsAndAuxWords) {
  // GETGLOBAL A=1 + AUX, then a word 0xFFFF0000 | LOADN, then RETURN.
  auto d = decodeInstructions(false, protoOf({0x00000107u, 0xDEADBEEF, 0xFFFF0004u, 0x00010016u}));
  ASSERT_TRUE(d.ok()) << d.error().Message;
  ASSERT_EQ(d->size(), 3u);
  // Word 1 is the AUX word of the first instruction, so no instruction starts there.
  EXPECT_EQ(d->pcs, (std::vector<int>{0, 2, 3}));
  const Instruction& g = d->list[0];
  EXPECT_EQ(g.op, Op::GETGLOBAL);
  EXPECT_EQ(g.Name(), "GETGLOBAL");
  EXPECT_EQ(g.A, 1);
  EXPECT_EQ(g.Aux, 0xDEADBEEFu);
  EXPECT_EQ(g.NextPC(), 2);
  EXPECT_FALSE(d->has(1));  // the AUX word has no entry
  const Instruction* n = d->find(2);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->B, 255);
  EXPECT_EQ(n->C, 255);
  // D reads the same upper 16 bits as B and C, but as one signed number: 0xFFFF is -1.
  EXPECT_EQ(n->D, -1);
  EXPECT_EQ(n->Aux, 0u);
  EXPECT_EQ(d->find(3)->op, Op::RETURN);
  EXPECT_EQ(d->find(4), nullptr);
  EXPECT_EQ(d->find(-1), nullptr);
}

TEST(Decode, Errors) {
  EXPECT_TRUE(decodeInstructions(false, protoOf({}))->empty());
  // Valid opcodes run from 0 to 89, so 90 is the first unknown one.
  auto unknown = decodeInstructions(false, protoOf({0x16, 90}));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().Message, "Unknown opcode 90 at word 1");
  // GETGLOBAL is the last word here, so nothing is left to serve as its AUX word.
  auto aux = decodeInstructions(false, protoOf({0x16, 7}));
  ASSERT_FALSE(aux.ok());
  EXPECT_EQ(aux.error().Message, "Missing AUX word for GETGLOBAL at word 1");
}

TEST(Decode, RobloxEncoding) {
  EXPECT_EQ(decodeInstructions(true, protoOf({0xE3}))->list[0].op, Op::BREAK);
  EXPECT_EQ(decodeInstructions(true, protoOf({0x00}))->list[0].op, Op::NOP);
  for (int i = 0; i < kOpcodeCount; ++i) {
    Op op = static_cast<Op>(i);
    // Above the opcode byte, 0x00030200 holds A = 2, B = 3 and C = 0.
    std::vector<uint32_t> code = {0x00030200u | robloxByte(op)};
    if (hasAux(op)) code.push_back(7);
    auto d = decodeInstructions(true, protoOf(code));
    ASSERT_TRUE(d.ok()) << i;
    EXPECT_EQ(d->list[0].op, op);
    EXPECT_EQ(d->list[0].A, 2);  // operands are stored plainly
    EXPECT_EQ(d->list[0].B, 3);
  }
}

TEST(Decode, EveryOpcodeInBothEncodings) {
  // Each opcode at pc 1 after a NOP, with operands whose top bits are set, then a RETURN: the
  // fields keep every bit, D is the signed pair B, C, and NextPC skips exactly the AUX word.
  for (bool roblox : {false, true}) {
    const auto byte = [&](Op op) {
      return roblox ? robloxByte(op) : static_cast<uint8_t>(static_cast<int>(op));
    };
    for (int i = 0; i < kOpcodeCount; ++i) {
      const Op op = static_cast<Op>(i);
      // From the low end the bytes are the opcode, A = 0xFE, B = 0x80 and C = 0xFF; the upper half
      // 0xFF80 read as signed is -128.
      std::vector<uint32_t> code = {byte(Op::NOP), 0xFF80FE00u | byte(op)};
      if (hasAux(op)) code.push_back(0x80000001u);
      code.push_back(0x00010000u | byte(Op::RETURN));
      auto d = decodeInstructions(roblox, protoOf(code));
      ASSERT_TRUE(d.ok()) << i << " " << roblox;
      ASSERT_EQ(d->size(), 3u);
      const Instruction& x = d->list[1];
      SCOPED_TRACE(std::string(opcodeName(op)) + (roblox ? " roblox" : " standard"));
      EXPECT_EQ(x.op, op);
      EXPECT_EQ(x.PC, 1);
      EXPECT_EQ(x.A, 0xFE);
      EXPECT_EQ(x.B, 0x80);
      EXPECT_EQ(x.C, 0xFF);
      EXPECT_EQ(x.D, -128);
      EXPECT_EQ(x.Aux, hasAux(op) ? 0x80000001u : 0u);
      EXPECT_EQ(x.NextPC(), hasAux(op) ? 3 : 2);
      // The next instruction must start where NextPC points, which ties the decoder's own stepping
      // to that method.
      EXPECT_EQ(d->list[2].PC, x.NextPC());
      EXPECT_EQ(d->list[0].NextPC(), 1);
    }
  }
}

}  // namespace
}  // namespace decompiler

/*
 * Checks how an emitter turns raw instruction operands into jump targets and Luau source text.
 * Each test builds a small prototype, fills in an instruction by hand and passes both to the
 * emitter, with no decoding pass before it. Results are compared as pcs, as text or as exact error
 * messages.
 */
#include <gtest/gtest.h>

#include "code.h"

namespace decompiler {
namespace {

using kestrune_test::ABC;
using kestrune_test::AD;
using kestrune_test::E;
using kestrune_test::makeEmitter;
using kestrune_test::makeProto;

Instruction ins(Op op, int pc, int a = 0, int d = 0, uint32_t aux = 0) {
  Instruction i;
  i.op = op;
  i.PC = pc;
  i.A = a;
  i.D = d;
  i.Aux = aux;
  return i;
}

TEST(Operands, JumpTargetHopsOverJumpX) {
  // Targets are pc + 1 + offset: the JUMPX at 1 leads to 1 + 1 + 1 = 3, the one at 3 to 3 + 1 - 3
  // = 1. They point at each other, so following hops without a limit would never end.
  Proto p = makeProto({AD(Op::JUMP, 0, 0), E(Op::JUMPX, 1), ABC(Op::RETURN, 0, 1, 0),
                       E(Op::JUMPX, -3), ABC(Op::RETURN, 0, 1, 0)});
  Emitter e;
  EXPECT_EQ(e.jumpTarget(p, ins(Op::JUMP, 0, 0, 0)), 3);       // to 1, a JUMPX to 3
  EXPECT_EQ(e.jumpTarget(p, ins(Op::JUMPIFNOT, 0, 0, 0)), 3);  // a test hops too
  EXPECT_EQ(e.jumpTarget(p, ins(Op::JUMPX, 1)), 3);            // a JUMPX uses its own word
  EXPECT_EQ(e.jumpTarget(p, ins(Op::JUMP, 2, 0, 0)), 1);       // lands on JUMPX 3 -> 1 (one hop)
  EXPECT_EQ(e.jumpTarget(p, ins(Op::JUMP, 0, 0, 40)), 41);     // outside the code: unchanged
  EXPECT_EQ(e.jumpTarget(p, ins(Op::ADD, 0, 0, 0)), 1);        // no hop for other opcodes
}

TEST(Operands, JumpTargetRobloxEncoding) {
  const uint32_t jumpxStored = (static_cast<uint32_t>(Op::JUMPX) * 227u) & 0xFF;
  // The low byte holds the opcode times 227 modulo 256, with offset 5 above it. Undoing that gives
  // 1 + 1 + 5 = 7.
  Proto p = makeProto({0, (uint32_t(5) << 8) | jumpxStored, 0});
  Emitter rob;
  rob.roblox = true;
  Emitter std;
  EXPECT_EQ(rob.jumpTarget(p, ins(Op::JUMP, 0, 0, 0)), 7);
  EXPECT_EQ(std.jumpTarget(p, ins(Op::JUMP, 0, 0, 0)), 1);
}

TEST(Operands, ImportsGlobalsAndLiterals) {
  Proto p = makeProto({});
  // The top two bits hold the path length, followed by ten-bit constant indices: here length 2,
  // then 0 and 1.
  const uint32_t path2 = (2u << 30) | (0u << 20) | (1u << 10);
  const uint32_t path3 = (3u << 30) | (0u << 20) | (1u << 10) | 4u;
  p.Constants = {StringConstant{"math"},          StringConstant{"floor"},
                 ImportConstant{path2 | 7u},      StringConstant{"end"},
                 StringConstant{"x y"},           NumberConstant{0.5},
                 VectorConstant{{1, 2, 3, -0.0}}, VectorConstant{{1, 2, 3, 4}},
                 ImportConstant{path3},           TableConstant{}};
  Emitter e;
  auto load = [&](uint32_t aux, int d) {
    return e.loadExpression(p, ins(Op::GETIMPORT, 0, 0, d, aux));
  };
  EXPECT_EQ(*load(path2, 2), "math.floor");  // ids beyond the length may differ
  EXPECT_EQ(*load(path3, 8), "math.floor[\"x y\"]");
  EXPECT_EQ(load(path2 & 0x3FFFFFFF, 2).error().Message, "Invalid import path length");
  EXPECT_EQ(load(path2, 99).error().Message, "Invalid constant index 99");
  EXPECT_EQ(load(path3, 2).error().Message, "GETIMPORT disagrees with its import constant");
  EXPECT_EQ(load((1u << 30) | (3u << 20), 8).error().Message,
            "GETIMPORT disagrees with its import constant");
  EXPECT_EQ(e.globalName(p, 3).error().Message, "Global name is not a Luau identifier");
  EXPECT_EQ(e.globalName(p, 5).error().Message, "Expected string constant at index 5");
  EXPECT_EQ(e.methodName(p, ins(Op::NAMECALL, 0, 0, 0, 4)).error().Message,
            "Method name is not a Luau identifier");
  // Only the low 16 bits index the constants, so 0x10001 selects entry 1.
  EXPECT_EQ(*e.methodName(p, ins(Op::NAMECALLUDATA, 0, 0, 0, 0x10001)), "floor");
  EXPECT_EQ(*e.fieldSuffix(p, ins(Op::GETTABLEKS, 0, 0, 0, 3)), "[\"end\"]");
  EXPECT_EQ(*e.fieldSuffix(p, ins(Op::GETUDATAKS, 0, 0, 0, 0x50001)), ".floor");
  // A fourth component equal to zero, even -0.0, selects the three-argument form.
  EXPECT_EQ(*e.literal(p, 6), "Vector3.new(1, 2, 3)");
  EXPECT_EQ(*e.literal(p, 7), "vector.create(1, 2, 3, 4)");
  EXPECT_EQ(e.literal(p, 9).error().Message, "Nonliteral constant used as a literal");
  EXPECT_EQ(e.literal(p, -2).error().Message, "Invalid constant index -2");
  // Cut to 32 bits this index would become 0, a valid constant, so the full width has to reach the
  // check.
  EXPECT_EQ(e.constant(p, 1LL << 40).error().Message, "Invalid constant index 1099511627776");
}

}  // namespace
}  // namespace decompiler

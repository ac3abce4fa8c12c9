// Whether a caller instruction does what a callee instruction does: constants, imports and
// upvalues compared by value, register operands handed to the matcher's binder.
#include <algorithm>
#include <bit>

#include "analysis/analysis.h"
#include "deinline/internal.h"

namespace decompiler {

namespace {

// Table constants index their own prototype's constants; a malformed table may index itself.
constexpr int kMaxConstantDepth = 8;

// Declared ahead because the two comparisons call each other: a table entry leads from a value
// back to a pair of constant indices.
bool constantsEqualAt(int64_t i, int64_t j, const Proto& P1, const Proto& P2, int depth);

// The kind of a picks the branch, and b must be of the same kind. Indices inside a are looked up
// in P1 and those inside b in P2, so the prototypes must not be swapped.
bool valuesEqualAt(const Constant& a, const Constant& b, const Proto& P1, const Proto& P2,
                   int depth) {
  // The outermost value is at depth 0, so a table that reaches itself is cut off at depth 9 and
  // compares unequal instead of recursing forever.
  if (depth > kMaxConstantDepth) return false;
  if (std::holds_alternative<NilConstant>(a)) return std::holds_alternative<NilConstant>(b);
  if (const auto* x = std::get_if<BoolConstant>(&a)) {
    const auto* y = std::get_if<BoolConstant>(&b);
    return y && x->Value == y->Value;
  }
  if (const auto* x = std::get_if<NumberConstant>(&a)) {
    const auto* y = std::get_if<NumberConstant>(&b);
    // Comparing bits keeps 0.0 and -0.0 apart, which == would merge, and lets a NaN equal a NaN
    // with the same bits.
    return y && std::bit_cast<uint64_t>(x->Value) == std::bit_cast<uint64_t>(y->Value);
  }
  if (const auto* x = std::get_if<StringConstant>(&a)) {
    const auto* y = std::get_if<StringConstant>(&b);
    return y && x->Value == y->Value;
  }
  if (const auto* x = std::get_if<VectorConstant>(&a)) {
    const auto* y = std::get_if<VectorConstant>(&b);
    if (!y) return false;
    for (int i = 0; i < 4; ++i)
      if (std::bit_cast<uint64_t>(x->Components[i]) != std::bit_cast<uint64_t>(y->Components[i]))
        return false;
    return true;
  }
  if (const auto* x = std::get_if<TableConstant>(&a)) {
    const auto* y = std::get_if<TableConstant>(&b);
    if (!y || x->Entries.size() != y->Entries.size()) return false;
    // Entries are paired by position, so two tables with the same pairs in a different order are
    // unequal.
    for (size_t n = 0; n < x->Entries.size(); ++n) {
      const TableConstantEntry& e = x->Entries[n];
      const TableConstantEntry& g = y->Entries[n];
      if (!constantsEqualAt(e.Key, g.Key, P1, P2, depth + 1)) return false;
      // A negative Value is no constant index. Both sides must then be negative, but which
      // negative number each holds does not matter.
      if ((e.Value < 0) != (g.Value < 0)) return false;
      if (e.Value >= 0 && !constantsEqualAt(e.Value, g.Value, P1, P2, depth + 1)) return false;
    }
    return true;
  }
  // Imports and closures are never equal.
  return false;
}

bool constantsEqualAt(int64_t i, int64_t j, const Proto& P1, const Proto& P2, int depth) {
  // An index outside its constant list equals nothing, not even the same bad index on the other
  // side. The 64-bit parameters take unsigned aux words without turning them negative.
  if (i < 0 || j < 0 || static_cast<uint64_t>(i) >= P1.Constants.size() ||
      static_cast<uint64_t>(j) >= P2.Constants.size())
    return false;
  return valuesEqualAt(P1.Constants[static_cast<size_t>(i)], P2.Constants[static_cast<size_t>(j)],
                       P1, P2, depth);
}

// True for what branch() returns when both targets were found, false for a mismatch.
bool isBranch(const instructionMatch& m) { return m.isJump; }

}  // namespace

bool constantValuesEqual(const Constant& a, const Constant& b, const Proto& P1, const Proto& P2) {
  return valuesEqualAt(a, b, P1, P2, 0);
}

bool constantsEqual(int64_t i, int64_t j, const Proto& P1, const Proto& P2) {
  return constantsEqualAt(i, j, P1, P2, 0);
}

// The top two bits of an import word give the number of names in the path, 1 to 3; the names
// follow as 10-bit constant indices. Each name is compared by value, since the two prototypes may
// keep the same string at different indices.
bool importsEqual(uint32_t u, uint32_t v, const Proto& P1, const Proto& P2) {
  const uint32_t n = u >> 30;
  if (n == 0 || n != (v >> 30)) return false;
  for (uint32_t k = 0; k < n; ++k) {
    // Gives shifts 20, 10 and 0 for the first, second and third name. With n = 2 the lowest ten
    // bits are never looked at.
    const uint32_t shift = 20 - 10 * k;
    if (!constantsEqual((u >> shift) & 1023, (v >> shift) & 1023, P1, P2)) return false;
  }
  return true;
}

// Offsets count from the word after the jump: at PC 10, D = 4 leads to 15 and D = -6 to 5.
int insJumpTarget(const Instruction& ins, const Proto& proto) {
  if (ins.op == Op::JUMPX) {
    if (ins.PC < 0 || static_cast<size_t>(ins.PC) >= proto.Code.size()) return kNoJumpTarget;
    // JUMPX keeps its offset in the upper 24 bits of the code word. The cast to signed comes
    // before the shift so that a backward jump stays negative: upper bits 0xFFFFFE give -2, hence
    // the target PC - 1.
    const int32_t offset = static_cast<int32_t>(proto.Code[static_cast<size_t>(ins.PC)]) >> 8;
    return ins.PC + offset + 1;
  }
  return ins.PC + ins.D + 1;
}

// Two upvalues match when both trace back to the same register of the same prototype and that
// register still held the same variable at both captures. An origin that is not valid never
// matches.
bool upvalsMatch(const protoInfos& records, const protoInfo& fInfo, int fIndex,
                 const protoInfo& cInfo, int cIndex, deinlineBudget* budget) {
  if (fIndex < 0 || static_cast<size_t>(fIndex) >= fInfo.origins.size() || cIndex < 0 ||
      static_cast<size_t>(cIndex) >= cInfo.origins.size())
    return false;
  const upvalOrigin& a = fInfo.origins[static_cast<size_t>(fIndex)];
  const upvalOrigin& b = cInfo.origins[static_cast<size_t>(cIndex)];
  if (!a.valid || !b.valid || a.proto != b.proto || a.reg != b.reg) return false;
  if (a.capPC == b.capPC) return true;
  if (a.proto < 0 || static_cast<size_t>(a.proto) >= records.size()) return false;
  // Between the two captures the variable must stay the same one: not closed, and (unless both
  // captures share it by reference) not assigned.
  const protoInfo& origin = records[static_cast<size_t>(a.proto)];
  const int lo = std::min(a.capPC, b.capPC), hi = std::max(a.capPC, b.capPC);
  const bool bothByRef = a.byRef && b.byRef;
  for (int k = origin.firstAtOrAfter(lo); k < origin.size(); ++k) {
    const Instruction& ins = origin.at(k);
    if (ins.PC >= hi) break;
    // A spent budget counts as a mismatch, because the rest of the range was not checked. A null
    // budget means no limit.
    if (budget && !budget->take()) return false;
    // CLOSEUPVALS closes every register from A upwards: A = 3 ends the variable in register 5 but
    // not the one in register 2.
    if (ins.op == Op::CLOSEUPVALS && ins.A <= a.reg) return false;
    // A capture by value keeps what the register held at that moment, so an assignment in between
    // makes the two differ. Two captures by reference both see it.
    if (!bothByRef && insWritesReg(ins, a.reg)) return false;
  }
  return true;
}

// Takes c from the caller and f from the callee and returns a mismatch, a plain match, or a match
// with both jump targets. Registers given to the binder before a later operand fails are not taken
// back here.
instructionMatch matchInstruction(const Bytecode& bytecode, const protoInfos& records, int caller,
                                  int callee, regBinder& binder, const Instruction& c,
                                  const Instruction& f, deinlineBudget* budget) {
  const instructionMatch no{};
  if (caller < 0 || callee < 0 || static_cast<size_t>(caller) >= records.size() ||
      static_cast<size_t>(callee) >= records.size() ||
      static_cast<size_t>(caller) >= bytecode.Protos.size() ||
      static_cast<size_t>(callee) >= bytecode.Protos.size())
    return no;
  if (c.op != f.op && !(callOps.has(c.op) && callOps.has(f.op))) return no;
  const Proto& cp = bytecode.Protos[static_cast<size_t>(caller)];
  const Proto& fp = bytecode.Protos[static_cast<size_t>(callee)];
  const protoInfo& ci = records[static_cast<size_t>(caller)];
  const protoInfo& fi = records[static_cast<size_t>(callee)];

  // The callee's register comes first in both helpers. Each case below hands over its uses before
  // its definitions, because an instruction may write a register it also reads, as in a MOVE or
  // ADD whose A equals B.
  auto use = [&](int fr, int cr) { return binder.useReg(fr, cr); };
  auto def = [&](int fr, int cr) { return binder.defReg(fr, cr); };
  // An aux word read as a register; absurd values never match.
  auto useAux = [&](uint32_t fr, uint32_t cr) {
    if (fr > 0xFFFF || cr > 0xFFFF) return false;
    return binder.useReg(static_cast<int>(fr), static_cast<int>(cr));
  };
  auto K = [&](int64_t fx, int64_t cx) { return constantsEqual(fx, cx, fp, cp); };
  const instructionMatch plain{0, 0, false, true};
  // Offsets are not compared. Both absolute targets go back to the matcher, which alone can tell
  // whether they correspond.
  auto branch = [&]() {
    const int ft = insJumpTarget(f, fp), ct = insJumpTarget(c, cp);
    if (ft == kNoJumpTarget || ct == kNoJumpTarget) return no;
    return instructionMatch{ft, ct, true, true};
  };
  auto result = [&](bool ok) { return ok ? plain : no; };

  switch (f.op) {
    case Op::NOP:
    case Op::COVERAGE:
      return plain;
    case Op::LOADNIL:
      return result(def(f.A, c.A));
    case Op::LOADB:
      // C is a forward skip after the load, so it must agree exactly, like the boolean in B.
      return result(f.B == c.B && f.C == c.C && def(f.A, c.A));
    case Op::LOADN:
      return result(f.D == c.D && def(f.A, c.A));
    case Op::LOADK:
      return result(K(f.D, c.D) && def(f.A, c.A));
    case Op::LOADKX:
      return result(K(f.Aux, c.Aux) && def(f.A, c.A));
    case Op::MOVE:
      return result(use(f.B, c.B) && def(f.A, c.A));
    case Op::GETGLOBAL:
      return result(K(f.Aux, c.Aux) && def(f.A, c.A));
    case Op::SETGLOBAL:
      return result(K(f.Aux, c.Aux) && use(f.A, c.A));
    case Op::GETUPVAL:
      return result(upvalsMatch(records, fi, f.B, ci, c.B, budget) && def(f.A, c.A));
    case Op::SETUPVAL:
      return result(upvalsMatch(records, fi, f.B, ci, c.B, budget) && use(f.A, c.A));
    case Op::GETIMPORT:
      return result(importsEqual(f.Aux, c.Aux, fp, cp) && def(f.A, c.A));
    case Op::GETTABLE:
      return result(use(f.B, c.B) && use(f.C, c.C) && def(f.A, c.A));
    case Op::SETTABLE:
      return result(use(f.A, c.A) && use(f.B, c.B) && use(f.C, c.C));
    case Op::GETTABLEKS:
    case Op::GETUDATAKS:
      return result(K(f.Aux, c.Aux) && use(f.B, c.B) && def(f.A, c.A));
    case Op::SETTABLEKS:
    case Op::SETUDATAKS:
      return result(K(f.Aux, c.Aux) && use(f.A, c.A) && use(f.B, c.B));
    case Op::GETTABLEN:
      return result(f.C == c.C && use(f.B, c.B) && def(f.A, c.A));
    case Op::SETTABLEN:
      return result(f.C == c.C && use(f.A, c.A) && use(f.B, c.B));
    case Op::NAMECALL:
    case Op::NAMECALLUDATA:
      // NAMECALL writes two registers, the method to A and the object to A + 1.
      return result(K(f.Aux, c.Aux) && use(f.B, c.B) && def(f.A, c.A) && def(f.A + 1, c.A + 1));
    case Op::CALL:
    case Op::CALLFB: {
      // B is the argument count plus one and C the result count plus one; 0 means a variable
      // number, whose registers the instruction does not tell. B = 3, C = 2 uses A to A + 2 (the
      // function and two arguments) and defines A alone.
      if (f.B != c.B || f.C != c.C || f.B == 0 || f.C == 0) return no;
      for (int n = 0; n < f.B; ++n)
        if (!use(f.A + n, c.A + n)) return no;
      for (int n = 0; n <= f.C - 2; ++n)
        if (!def(f.A + n, c.A + n)) return no;
      return plain;
    }
    case Op::ADD:
    case Op::SUB:
    case Op::MUL:
    case Op::DIV:
    case Op::IDIV:
    case Op::MOD:
    case Op::POW:
    case Op::AND:
    case Op::OR:
      return result(use(f.B, c.B) && use(f.C, c.C) && def(f.A, c.A));
    case Op::ADDK:
    case Op::SUBK:
    case Op::MULK:
    case Op::DIVK:
    case Op::IDIVK:
    case Op::MODK:
    case Op::POWK:
    case Op::ANDK:
    case Op::ORK:
      return result(K(f.C, c.C) && use(f.B, c.B) && def(f.A, c.A));
    case Op::SUBRK:
    // Here the constant is the left operand, so B is the constant index and C the register.
    case Op::DIVRK:
      return result(K(f.B, c.B) && use(f.C, c.C) && def(f.A, c.A));
    case Op::NOT:
    case Op::MINUS:
    case Op::LENGTH:
      return result(use(f.B, c.B) && def(f.A, c.A));
    case Op::CONCAT: {
      // The operands are the registers B to C inclusive. Callee 4 to 6 against caller 10 to 12
      // pairs 4 with 10, 5 with 11 and 6 with 12.
      if (f.C - f.B != c.C - c.B) return no;
      for (int n = 0; n <= f.C - f.B; ++n)
        if (!use(f.B + n, c.B + n)) return no;
      return result(def(f.A, c.A));
    }
    case Op::NEWTABLE:
      return result(f.B == c.B && f.Aux == c.Aux && def(f.A, c.A));
    case Op::DUPTABLE:
      return result(K(f.D, c.D) && def(f.A, c.A));
    case Op::SETLIST: {
      // C is the number of values plus one, so C = 3 uses B and B + 1; 0 again means a variable
      // number. Aux is the first table index written.
      if (f.C != c.C || f.C == 0 || f.Aux != c.Aux || !use(f.A, c.A)) return no;
      for (int n = 0; n <= f.C - 2; ++n)
        if (!use(f.B + n, c.B + n)) return no;
      return plain;
    }
    case Op::JUMP:
    case Op::JUMPX:
    case Op::JUMPBACK:
      return branch();
    case Op::JUMPIF:
    case Op::JUMPIFNOT:
      return use(f.A, c.A) ? branch() : no;
    case Op::JUMPIFEQ:
    case Op::JUMPIFLE:
    case Op::JUMPIFLT:
    case Op::JUMPIFNOTEQ:
    case Op::JUMPIFNOTLE:
    case Op::JUMPIFNOTLT:
      // The second operand of these comparisons is a register kept in the aux word.
      return use(f.A, c.A) && useAux(f.Aux, c.Aux) ? branch() : no;
    case Op::JUMPXEQKNIL:
      return (f.Aux >> 31) == (c.Aux >> 31) && use(f.A, c.A) ? branch() : no;
    case Op::JUMPXEQKB:
      // Bit 0 is the boolean compared with and bit 31 inverts the test; the other bits are
      // ignored.
      return (f.Aux & 0x80000001u) == (c.Aux & 0x80000001u) && use(f.A, c.A) ? branch() : no;
    case Op::JUMPXEQKN:
    case Op::JUMPXEQKS:
      // Bit 31 inverts the test and the low 24 bits are the constant's index, so only the index
      // goes through K.
      return (f.Aux >> 31) == (c.Aux >> 31) && K(f.Aux & 0xFFFFFF, c.Aux & 0xFFFFFF) &&
                     use(f.A, c.A)
                 ? branch()
                 : no;
    case Op::FASTCALL:
      // A names the builtin and C is the distance to the ordinary call. No fast call defines a
      // register here; the results are bound at the CALL itself.
      return result(f.A == c.A && f.C == c.C);
    case Op::FASTCALL1:
      return result(f.A == c.A && f.C == c.C && use(f.B, c.B));
    case Op::FASTCALL2:
      return result(f.A == c.A && f.C == c.C && use(f.B, c.B) && useAux(f.Aux, c.Aux));
    case Op::FASTCALL2K:
      return result(f.A == c.A && f.C == c.C && use(f.B, c.B) && K(f.Aux, c.Aux));
    case Op::FASTCALL3:
      // The second and third arguments are registers packed into the two lowest bytes of the aux
      // word.
      return result(
          f.A == c.A && f.C == c.C && use(f.B, c.B) &&
          use(static_cast<int>(f.Aux & 255), static_cast<int>(c.Aux & 255)) &&
          use(static_cast<int>((f.Aux >> 8) & 255), static_cast<int>((c.Aux >> 8) & 255)));
    case Op::FASTPCALL:
      return result(f.A == c.A && f.B == c.B && f.C == c.C);
    case Op::FORNPREP:
    case Op::FORNLOOP:
      return use(f.A, c.A) && use(f.A + 1, c.A + 1) && use(f.A + 2, c.A + 2) ? branch() : no;
    case Op::FORGLOOP:
      return f.Aux == c.Aux && use(f.A, c.A) ? branch() : no;
    case Op::FORGPREP:
    case Op::FORGPREP_NEXT:
    case Op::FORGPREP_INEXT: {
      if (!use(f.A, c.A) || !use(f.A + 1, c.A + 1) || !use(f.A + 2, c.A + 2)) return no;
      const instructionMatch b = branch();
      if (!isBranch(b)) return no;
      // The number of loop variables stands only in the FORGLOOP that the prep jumps to, so both
      // targets must be decoded instructions of that kind with equal aux words.
      const Instruction* fl = fi.insts.find(b.fTarget);
      const Instruction* cl = ci.insts.find(b.cTarget);
      if (!fl || !cl || fl->op != Op::FORGLOOP || cl->op != Op::FORGLOOP || fl->Aux != cl->Aux)
        return no;
      // The loop variables follow the three control registers and must be bound before the loop
      // body that reads them is matched: A = 5 with two variables defines 8 and 9.
      for (int n = 0; n < static_cast<int>(fl->Aux & 255); ++n)
        if (!def(f.A + 3 + n, c.A + 3 + n)) return no;
      return b;
    }
    default:
      // RETURN (the matcher's own business), closures, captures, varargs and the rest.
      return no;
  }
}

}  // namespace decompiler

// Opcode numbering, the decoded instruction record, the decoder and the
// opcode groups and operator tables that later stages consult.
//
// Stages name opcodes through the `Op` enumeration (whose order is the
// opcode numbering); `Instruction::Name` gives the opcode's name text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/bytecode.h"
#include "core/error.h"

namespace decompiler {

// clang-format off
#define KR_OPCODE_LIST(X)                                                                \
  X(NOP) X(BREAK) X(LOADNIL) X(LOADB) X(LOADN) X(LOADK)                                  \
  X(MOVE) X(GETGLOBAL) X(SETGLOBAL) X(GETUPVAL) X(SETUPVAL) X(CLOSEUPVALS)               \
  X(GETIMPORT) X(GETTABLE) X(SETTABLE) X(GETTABLEKS) X(SETTABLEKS) X(GETTABLEN)          \
  X(SETTABLEN) X(NEWCLOSURE) X(NAMECALL) X(CALL) X(RETURN) X(JUMP)                       \
  X(JUMPBACK) X(JUMPIF) X(JUMPIFNOT) X(JUMPIFEQ) X(JUMPIFLE) X(JUMPIFLT)                 \
  X(JUMPIFNOTEQ) X(JUMPIFNOTLE) X(JUMPIFNOTLT) X(ADD) X(SUB) X(MUL)                      \
  X(DIV) X(MOD) X(POW) X(ADDK) X(SUBK) X(MULK)                                           \
  X(DIVK) X(MODK) X(POWK) X(AND) X(OR) X(ANDK)                                           \
  X(ORK) X(CONCAT) X(NOT) X(MINUS) X(LENGTH) X(NEWTABLE)                                 \
  X(DUPTABLE) X(SETLIST) X(FORNPREP) X(FORNLOOP) X(FORGLOOP) X(FORGPREP_INEXT)           \
  X(FASTCALL3) X(FORGPREP_NEXT) X(NATIVECALL) X(GETVARARGS) X(DUPCLOSURE) X(PREPVARARGS) \
  X(LOADKX) X(JUMPX) X(FASTCALL) X(COVERAGE) X(CAPTURE) X(SUBRK)                         \
  X(DIVRK) X(FASTCALL1) X(FASTCALL2) X(FASTCALL2K) X(FORGPREP) X(JUMPXEQKNIL)            \
  X(JUMPXEQKB) X(JUMPXEQKN) X(JUMPXEQKS) X(IDIV) X(IDIVK) X(GETUDATAKS)                  \
  X(SETUDATAKS) X(NAMECALLUDATA) X(NEWCLASSMEMBER) X(CALLFB) X(CMPPROTO) X(FASTPCALL)
// clang-format on

enum class Op : uint8_t {
#define KR_OPCODE_ENUM(name) name,
  KR_OPCODE_LIST(KR_OPCODE_ENUM)
#undef KR_OPCODE_ENUM
};

inline constexpr int kOpcodeCount = 90;

// The opcode names by number.
const std::array<std::string_view, kOpcodeCount>& opcodeNames();
std::string_view opcodeName(Op op);
// Opcode number by name; nullopt when unknown.
std::optional<Op> opcodeByName(std::string_view name);
// True for the opcodes followed by an AUX word (numbers 90..255 are false).
bool opcodeHasAux(int opcode);

class OpSet {
 public:
  constexpr OpSet() = default;
  constexpr OpSet(std::initializer_list<Op> ops) {
    for (Op op : ops)
      bits_[static_cast<int>(op) >> 6] |= uint64_t(1) << (static_cast<int>(op) & 63);
  }
  constexpr bool has(Op op) const {
    return (bits_[static_cast<int>(op) >> 6] >> (static_cast<int>(op) & 63)) & 1;
  }

 private:
  uint64_t bits_[2] = {0, 0};
};

// The opcodes whose instruction is followed by an AUX word.
inline constexpr OpSet auxOps{
    Op::GETGLOBAL,     Op::SETGLOBAL,      Op::GETIMPORT, Op::GETTABLEKS, Op::SETTABLEKS,
    Op::NAMECALL,      Op::JUMPIFEQ,       Op::JUMPIFLE,  Op::JUMPIFLT,   Op::JUMPIFNOTEQ,
    Op::JUMPIFNOTLE,   Op::JUMPIFNOTLT,    Op::NEWTABLE,  Op::SETLIST,    Op::FORGLOOP,
    Op::FASTCALL3,     Op::LOADKX,         Op::FASTCALL2, Op::FASTCALL2K, Op::JUMPXEQKNIL,
    Op::JUMPXEQKB,     Op::JUMPXEQKN,      Op::JUMPXEQKS, Op::GETUDATAKS, Op::SETUDATAKS,
    Op::NAMECALLUDATA, Op::NEWCLASSMEMBER, Op::CALLFB,    Op::CMPPROTO,
};
inline bool hasAux(Op op) { return auxOps.has(op); }

// One decoded instruction: 16 bytes, as every prototype keeps one per instruction.
struct Instruction {
  int PC = 0;
  Op op = Op::NOP;
  uint8_t A = 0;
  uint8_t B = 0;
  uint8_t C = 0;
  int D = 0;  // signed 16-bit as decoded; a jump that replaces a RETURN may reach further
  uint32_t Aux = 0;
  // The pc after the instruction and its AUX word.
  int NextPC() const { return PC + (hasAux(op) ? 2 : 1); }
  // The opcode's name (static storage).
  std::string_view Name() const { return opcodeName(op); }
};
static_assert(sizeof(Instruction) == 16);

// A decoded prototype: instructions in ascending pc order and a pc index.
struct DecodedInstructions {
  std::vector<Instruction> list;  // ascending pc
  std::vector<int> pcs;           // the instruction pcs, ascending
  std::vector<int32_t> slot;      // pc -> index into list, -1 for AUX words / no instruction

  bool empty() const { return list.empty(); }
  size_t size() const { return list.size(); }
  // The instruction starting at pc, or nullptr.
  const Instruction* find(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= slot.size()) return nullptr;
    int32_t s = slot[static_cast<size_t>(pc)];
    return s < 0 ? nullptr : &list[static_cast<size_t>(s)];
  }
  bool has(int pc) const { return find(pc) != nullptr; }
};

// Decodes a prototype's code words. The Roblox encoding stores opcode*227 mod 256.
Result<DecodedInstructions> decodeInstructions(bool roblox, const Proto& proto);

// ---- Opcode groups -----------------------------------------------------------

// The A operand of CAPTURE: what the closure captures as its next upvalue.
inline constexpr int kCaptureValue = 0;    // the value register B holds now
inline constexpr int kCaptureRef = 1;      // register B itself, by reference
inline constexpr int kCaptureUpvalue = 2;  // upvalue B of the enclosing function

inline constexpr OpSet forPrepOps{Op::FORNPREP, Op::FORGPREP, Op::FORGPREP_NEXT,
                                  Op::FORGPREP_INEXT};
inline constexpr OpSet genericForPrepOps{Op::FORGPREP, Op::FORGPREP_NEXT, Op::FORGPREP_INEXT};
inline constexpr OpSet fastCallOps{Op::FASTCALL,   Op::FASTCALL1, Op::FASTCALL2,
                                   Op::FASTCALL2K, Op::FASTCALL3, Op::FASTPCALL};
inline constexpr OpSet jumpOps{Op::JUMP, Op::JUMPBACK, Op::JUMPX};
inline constexpr OpSet nopOps{Op::NOP, Op::COVERAGE, Op::PREPVARARGS};
inline constexpr OpSet closureOps{Op::NEWCLOSURE, Op::DUPCLOSURE};
inline constexpr OpSet callOps{Op::CALL, Op::CALLFB};
inline constexpr OpSet namecallOps{Op::NAMECALL, Op::NAMECALLUDATA};
inline constexpr OpSet loadOps{Op::LOADNIL, Op::LOADB, Op::LOADN, Op::LOADK, Op::LOADKX};
inline constexpr OpSet simpleProducerOps{Op::LOADNIL,  Op::LOADB,     Op::LOADN,    Op::LOADK,
                                         Op::LOADKX,   Op::GETGLOBAL, Op::GETUPVAL, Op::GETIMPORT,
                                         Op::NEWTABLE, Op::DUPTABLE};
inline constexpr OpSet testOps{Op::JUMPIF, Op::JUMPIFNOT};
inline constexpr OpSet barrierOps{
    Op::FORNPREP, Op::FORGPREP, Op::FORGPREP_NEXT, Op::FORGPREP_INEXT, Op::RETURN,  Op::JUMPBACK,
    Op::FORNLOOP, Op::FORGLOOP, Op::CLOSEUPVALS,   Op::SETGLOBAL,      Op::SETUPVAL};
inline constexpr OpSet tableStoreOps{Op::SETTABLE, Op::SETTABLEKS, Op::SETTABLEN, Op::SETUDATAKS};

// ---- Operator tables (empty view when the opcode has no entry) --------------

std::string_view arithOp(Op op);  // ADD "+", SUB "-", MUL "*", DIV "/", MOD "%", POW "^", IDIV "//"
std::string_view arithKOp(Op op);   // ADDK ... IDIVK
std::string_view logicOp(Op op);    // AND "and", OR "or"
std::string_view logicKOp(Op op);   // ANDK "and", ORK "or"
std::string_view unaryOp(Op op);    // NOT "not", MINUS "-", LENGTH "#"
std::string_view compareOp(Op op);  // JUMPIFEQ "==", JUMPIFLE "<=", JUMPIFLT "<"
std::string_view flippedCompareOp(std::string_view op);  // "<" -> ">", "<=" -> ">="

}  // namespace decompiler

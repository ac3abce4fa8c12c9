// Opcode tables, the instruction decoder and the operator tables.
#include <unordered_map>

#include "core/opcodes.h"

namespace decompiler {

namespace {

// All 90 names in opcode order, split once on first use.
constexpr std::string_view kOpcodeNameText =
    "NOP BREAK LOADNIL LOADB LOADN LOADK MOVE GETGLOBAL SETGLOBAL GETUPVAL SETUPVAL CLOSEUPVALS "
    "GETIMPORT GETTABLE SETTABLE GETTABLEKS SETTABLEKS GETTABLEN SETTABLEN NEWCLOSURE NAMECALL "
    "CALL RETURN JUMP JUMPBACK JUMPIF JUMPIFNOT JUMPIFEQ JUMPIFLE JUMPIFLT JUMPIFNOTEQ "
    "JUMPIFNOTLE JUMPIFNOTLT ADD SUB MUL DIV MOD POW ADDK SUBK MULK DIVK MODK POWK AND OR ANDK "
    "ORK CONCAT NOT MINUS LENGTH NEWTABLE DUPTABLE SETLIST FORNPREP FORNLOOP FORGLOOP "
    "FORGPREP_INEXT FASTCALL3 FORGPREP_NEXT NATIVECALL GETVARARGS DUPCLOSURE PREPVARARGS LOADKX "
    "JUMPX FASTCALL COVERAGE CAPTURE SUBRK DIVRK FASTCALL1 FASTCALL2 FASTCALL2K FORGPREP "
    "JUMPXEQKNIL JUMPXEQKB JUMPXEQKN JUMPXEQKS IDIV IDIVK GETUDATAKS SETUDATAKS NAMECALLUDATA "
    "NEWCLASSMEMBER CALLFB CMPPROTO FASTPCALL";

// Pairs the two lookup directions, number to name and name to number. The views in both members
// point into kOpcodeNameText, which has static storage, so they stay valid for the whole run. A
// name's position in that text is its opcode number, so the text must keep the order of Op.
struct OpcodeTables {
  std::array<std::string_view, kOpcodeCount> names{};
  std::unordered_map<std::string_view, Op> byName;

  OpcodeTables() {
    size_t start = 0;
    int n = 0;
    while (start < kOpcodeNameText.size() && n < kOpcodeCount) {
      size_t end = kOpcodeNameText.find(' ', start);
      // The last name has no space after it, so it runs to the end of the text. For "NOP BREAK"
      // the first pass finds the space at 3, stores "NOP" as number 0 and restarts at 4.
      if (end == std::string_view::npos) end = kOpcodeNameText.size();
      names[static_cast<size_t>(n++)] = kOpcodeNameText.substr(start, end - start);
      start = end + 1;
    }
    for (int i = 0; i < kOpcodeCount; ++i) byName.emplace(names[static_cast<size_t>(i)], Op(i));
  }
};

const OpcodeTables& tables() {
  // A function-local static is built once even when threads race to the first call, and it is
  // const afterwards, so lookups need no lock.
  static const OpcodeTables t;
  return t;
}

}  // namespace

const std::array<std::string_view, kOpcodeCount>& opcodeNames() { return tables().names; }

std::string_view opcodeName(Op op) {
  int n = static_cast<int>(op);
  return n < kOpcodeCount ? tables().names[static_cast<size_t>(n)] : std::string_view();
}

std::optional<Op> opcodeByName(std::string_view name) {
  const auto& m = tables().byName;
  auto it = m.find(name);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

// The range test must come before hasAux: OpSet holds 128 bits, so a negative or larger number
// would index outside them.
bool opcodeHasAux(int opcode) { return opcode >= 0 && opcode < kOpcodeCount && hasAux(Op(opcode)); }

Result<DecodedInstructions> decodeInstructions(bool roblox, const Proto& proto) {
  const OpcodeTables& t = tables();
  const std::vector<uint32_t>& code = proto.Code;
  const size_t n = code.size();
  DecodedInstructions out;
  // Slots start at -1 and only the first word of an instruction gets an index. A GETGLOBAL, its
  // AUX word and a MOVE give slot {0, -1, 1} and pcs {0, 2}.
  out.slot.assign(n, -1);
  out.list.reserve(n);
  out.pcs.reserve(n);
  size_t pc = 0;
  while (pc < n) {
    uint32_t word = code[pc];
    unsigned opcode = word & 0xFF;
    // Undoes the multiplication by 227: 227 * 203 = 46081, which is 1 mod 256. MOVE, number 6, is
    // stored as 82, and 82 * 203 = 16646 leaves 6. Operands and AUX words are not scaled.
    if (roblox) opcode = (opcode * 203u) & 0xFF;
    if (opcode >= static_cast<unsigned>(kOpcodeCount))
      return DecompileError(formatMessage("Unknown opcode %d at word %d", static_cast<int>(opcode),
                                          static_cast<int>(pc)));
    size_t size = hasAux(static_cast<Op>(opcode)) ? 2 : 1;
    if (pc + size > n) {
      std::string name(t.names[opcode]);
      return DecompileError(
          formatMessage("Missing AUX word for %s at word %d", name.c_str(), static_cast<int>(pc)));
    }
    Instruction ins;
    ins.PC = static_cast<int>(pc);
    ins.op = static_cast<Op>(opcode);
    ins.A = static_cast<uint8_t>(word >> 8);
    ins.B = static_cast<uint8_t>(word >> 16);
    ins.C = static_cast<uint8_t>(word >> 24);
    // D overlays B and C as one signed 16-bit number, so a word with 0xFFFF on top gives D = -1
    // and B = C = 255.
    ins.D = static_cast<int16_t>(static_cast<uint16_t>(word >> 16));
    ins.Aux = size == 2 ? code[pc + 1] : 0;
    out.slot[pc] = static_cast<int32_t>(out.list.size());
    out.list.push_back(ins);
    out.pcs.push_back(ins.PC);
    pc += size;
  }
  return out;
}

std::string_view arithOp(Op op) {
  switch (op) {
    case Op::ADD:
      return "+";
    case Op::SUB:
      return "-";
    case Op::MUL:
      return "*";
    case Op::DIV:
      return "/";
    case Op::MOD:
      return "%";
    case Op::POW:
      return "^";
    case Op::IDIV:
      return "//";
    default:
      return {};
  }
}

// SUBRK and DIVRK have no entry here or in arithOp, so both tables give the empty view for them.
std::string_view arithKOp(Op op) {
  switch (op) {
    case Op::ADDK:
      return "+";
    case Op::SUBK:
      return "-";
    case Op::MULK:
      return "*";
    case Op::DIVK:
      return "/";
    case Op::MODK:
      return "%";
    case Op::POWK:
      return "^";
    case Op::IDIVK:
      return "//";
    default:
      return {};
  }
}

std::string_view logicOp(Op op) {
  switch (op) {
    case Op::AND:
      return "and";
    case Op::OR:
      return "or";
    default:
      return {};
  }
}

std::string_view logicKOp(Op op) {
  switch (op) {
    case Op::ANDK:
      return "and";
    case Op::ORK:
      return "or";
    default:
      return {};
  }
}

std::string_view unaryOp(Op op) {
  switch (op) {
    case Op::NOT:
      return "not";
    case Op::MINUS:
      return "-";
    case Op::LENGTH:
      return "#";
    default:
      return {};
  }
}

std::string_view compareOp(Op op) {
  switch (op) {
    case Op::JUMPIFEQ:
      return "==";
    case Op::JUMPIFLE:
      return "<=";
    case Op::JUMPIFLT:
      return "<";
    default:
      return {};
  }
}

// Mirrors the operator for swapped operands, a < b being b > a; it does not negate. "==" is
// symmetric and gives the empty view, as does other text.
std::string_view flippedCompareOp(std::string_view op) {
  if (op == "<") return ">";
  if (op == "<=") return ">=";
  return {};
}

}  // namespace decompiler

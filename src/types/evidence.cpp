// Parameter evidence: what a function does with one parameter, by one straight walk over its code.
#include <array>

#include "types/internal.h"

namespace decompiler {

// The returned view points at the constant's text, so it must not outlive proto's constants. A
// negative index, one past the end, or a constant of another kind gives nullopt, which lets
// callers pass raw operands without checking them first.
std::optional<std::string_view> stringConstantAt(const Proto& proto, int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= proto.Constants.size()) return std::nullopt;
  const auto* s = std::get_if<StringConstant>(&proto.Constants[static_cast<size_t>(index)]);
  if (!s) return std::nullopt;
  return std::string_view(s->Value);
}

// The top two bits of aux hold the number of path parts and each part is a 10-bit constant index,
// first part highest. With count 2 and indexes 5 and 7, constants 5 and 7 are joined with a dot.
// The count is at most 3, so kShift is never read past its end.
std::string importPathName(uint32_t aux, const Proto& proto) {
  const uint32_t count = aux >> 30;
  std::string path;
  static constexpr int kShift[3] = {20, 10, 0};
  for (uint32_t i = 0; i < count; ++i) {
    auto name = stringConstantAt(proto, (aux >> kShift[i]) & 0x3FF);
    // One part that is not a string voids the whole path, so a shortened path cannot pass for a
    // real name. A count of zero also ends as an empty string.
    if (!name) return std::string();
    if (i > 0) path += '.';
    path += *name;
  }
  return path;
}

// For the userdata forms only the low 16 bits of Aux are the key's constant index, so the rest
// must be masked off before stringConstantAt sees it.
int64_t keyConstIndex(const Instruction& ins) {
  switch (ins.op) {
    case Op::GETUDATAKS:
    case Op::SETUDATAKS:
    case Op::NAMECALLUDATA:
      return ins.Aux & 0xFFFF;
    default:
      return ins.Aux;
  }
}

// Accepts a RETURN at pc, or exactly one load followed by a RETURN. Two loads before the return
// already give false, as does a pc with no instruction.
bool isImmediateReturn(const facts& f, int pc) {
  const Instruction* ins = f.instructionAt(pc);
  if (!ins) return false;
  if (ins->op == Op::RETURN) return true;
  if (!loadOps.has(ins->op)) return false;
  // LOADKX carries its constant index in an extra word, so its successor is two words on instead
  // of one.
  const int64_t next = static_cast<int64_t>(pc) + (ins->op == Op::LOADKX ? 2 : 1);
  if (next > f.codeSize) return false;
  const Instruction* after = f.instructionAt(static_cast<int>(next));
  return after && after->op == Op::RETURN;
}

namespace {

// Register -> text table over the 256 registers an operand can name.
class RegTexts {
 public:
  const std::string_view* find(int r) const {
    // The pointer leads into the table itself, so a later set on the same register changes what it
    // shows.
    if (r < 0 || r >= kRegs || !has_.has(r)) return nullptr;
    return &text_[static_cast<size_t>(r)];
  }
  void set(int r, std::string_view t) {
    if (r < 0 || r >= kRegs) return;
    text_[static_cast<size_t>(r)] = t;
    has_.add(r);
  }
  // Only the mask bit is cleared. The old text stays in the array, which is why find must test the
  // bit before it hands out an entry.
  void erase(int r) {
    if (r < 0 || r >= kRegs) return;
    has_ = has_.andNot(maskBit(r));
  }
  bool empty() const { return has_.isZero(); }

 private:
  static constexpr int kRegs = 256;
  std::array<std::string_view, kRegs> text_{};
  regMask has_;
};

void removeReg(regMask& m, int r) { m = m.andNot(maskBit(r)); }

}  // namespace

// Visits each pc of pcOrder at most once and merges no state at joins. For every instruction the
// switch first applies the facts that held before it, then the registers it defines are cleared.
// Without facts, only what the tag tells is filled in.
ParamEvidence collectParamEvidence(const facts* f, int paramIndex, uint8_t rawTag,
                                   const Proto& proto) {
  ParamEvidence ev;
  ev.ParamIndex = paramIndex;
  // The low seven bits are the type and the top bit is the optional mark: 0x87 sets both
  // IsUserdata and Optional.
  ev.IsUserdata = (rawTag & 0x7F) == 7;
  ev.Optional = (rawTag & 0x80) != 0;
  if (!f) return ev;

  regMask alias = maskBit(paramIndex);  // registers holding the parameter
  regMask typeofCallees;                // registers holding the global typeof
  regMask typeofResults;                // registers holding typeof(parameter)
  regMask isaCallees;                   // method calls of IsA prepared on the parameter
  RegTexts isaResults;                  // register -> class of parameter:IsA(class)
  RegTexts strings;                     // register -> string constant it holds
  static const Instruction kNone{};

  for (int pc : f->pcOrder) {
    // A pc without an instruction reads as an instruction that matches no rule.
    const Instruction* found = f->instructionAt(pc);
    const Instruction& I = found ? *found : kNone;
    const bool named = found != nullptr;
    switch (named ? I.op : Op::NOP) {
      case Op::CALL:
      case Op::CALLFB: {
        // B is the argument count plus one, so 2 means a single argument, in A+1. For IsA below, B
        // is 3: the object sits in A+1 and the class name in A+2.
        const bool typeofCall = typeofCallees.has(I.A) && I.B == 2 && alias.has(I.A + 1);
        const bool isaCall = isaCallees.has(I.A);
        std::string_view className;
        if (isaCall && I.B == 3)
          if (const std::string_view* s = strings.find(I.A + 2)) className = *s;
        // Call results are exempt from the clearing after the switch, so old facts about A have to
        // go here, before the new ones are set.
        removeReg(typeofResults, I.A);
        isaResults.erase(I.A);
        removeReg(isaCallees, I.A);
        if (typeofCall) typeofResults.add(I.A);
        if (isaCall && !className.empty()) isaResults.set(I.A, className);
        break;
      }
      case Op::MOVE:
        if (alias.has(I.B)) {
          // The copy holds the parameter too; whatever else is known of it stays.
          alias.add(I.A);
          // Going straight to the next pc skips the clearing below, which would remove the alias
          // just added for A.
          continue;
        }
        if (const std::string_view* s = strings.find(I.B)) {
          strings.set(I.A, *s);
        } else {
          // MOVE is exempt from the string clearing below, so a copy of something that is not a
          // known string must drop the old text here.
          strings.erase(I.A);
        }
        break;
      case Op::LOADK:
      case Op::LOADKX: {
        const int64_t k = I.op == Op::LOADK ? static_cast<int64_t>(I.D) : int64_t{I.Aux};
        auto s = k >= 0 ? stringConstantAt(proto, k) : std::nullopt;
        if (s) {
          strings.set(I.A, *s);
        } else {
          strings.erase(I.A);
        }
        break;
      }
      case Op::JUMPIF:
      case Op::JUMPIFNOT:
        if (const std::string_view* cls = isaResults.find(I.A)) {
          // Where execution goes when IsA answered false.
          const int64_t start = I.op == Op::JUMPIF ? int64_t{pc} + 1 : int64_t{pc} + I.D + 1;
          if (start >= 0 && start <= f->codeSize && isImmediateReturn(*f, static_cast<int>(start)))
            ev.IsAGuards.emplace(*cls);
        }
        break;
      case Op::JUMPXEQKS:
        if (typeofResults.has(I.A)) {
          if (auto s = stringConstantAt(proto, I.Aux & 0xFFFFFF)) {
            // Where execution goes when typeof differs from the text.
            const bool notEqual = (I.Aux >> 31) != 0;
            // The top bit of Aux turns the test into a jump on difference. At pc 20 with D 5 the
            // differing path starts at 26 when it is set, else at 22, past the extra word.
            const int64_t start = notEqual ? int64_t{pc} + I.D + 1 : int64_t{pc} + 2;
            if (start >= 0 && start <= f->codeSize &&
                isImmediateReturn(*f, static_cast<int>(start)))
              ev.TypeofGuards.emplace(*s);
          }
        }
        break;
      case Op::GETGLOBAL:
        if (stringConstantAt(proto, I.Aux).value_or("") == "typeof") typeofCallees.add(I.A);
        break;
      case Op::GETIMPORT:
        if (importPathName(I.Aux, proto) == "typeof") typeofCallees.add(I.A);
        break;
      case Op::GETTABLEKS:
      case Op::GETUDATAKS:
        // This runs before the defined registers are cleared, so a read that overwrites the
        // parameter's own register still counts.
        if (alias.has(I.B))
          if (auto s = stringConstantAt(proto, keyConstIndex(I))) ev.FieldsRead.emplace(*s);
        break;
      case Op::SETTABLEKS:
      case Op::SETUDATAKS:
        if (alias.has(I.B))
          if (auto s = stringConstantAt(proto, keyConstIndex(I))) ev.FieldsWritten.emplace(*s);
        break;
      case Op::NAMECALL:
      case Op::NAMECALLUDATA:
        if (alias.has(I.B)) {
          if (auto s = stringConstantAt(proto, keyConstIndex(I))) {
            ev.MethodsCalled.emplace(*s);
            // The CALL with the same A picks this mark up, after the class name has been loaded
            // into A+2.
            if (*s == "IsA") isaCallees.add(I.A);
          }
        }
        break;
      default:
        break;
    }

    // Registers the instruction defines lose what was known of them, except what the
    // instruction itself just established.
    const Op op = named ? I.op : Op::NOP;
    const bool keepsTypeof = named && (op == Op::GETIMPORT || op == Op::GETGLOBAL);
    const bool keepsResults = named && callOps.has(op);
    const bool keepsIsaCallee = named && namecallOps.has(op);
    const bool keepsString = named && (op == Op::LOADK || op == Op::LOADKX || op == Op::MOVE);
    f->defs[pc].forEach([&](int r) {
      // Dropped without exception, since MOVE is the one instruction that makes an alias and that
      // path has already left the loop body.
      removeReg(alias, r);
      if (!keepsTypeof) removeReg(typeofCallees, r);
      if (!keepsResults) {
        removeReg(typeofResults, r);
        isaResults.erase(r);
      }
      if (!keepsIsaCallee) removeReg(isaCallees, r);
      if (!keepsString) strings.erase(r);
    });

    // Nothing that could still give evidence is tracked.
    if (alias.isZero() && typeofResults.isZero() && isaResults.empty()) break;
  }
  return ev;
}

}  // namespace decompiler

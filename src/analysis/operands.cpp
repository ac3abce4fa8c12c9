// Operand access: constants, names, literal text, load expressions, field
// suffixes and branch targets of decoded instructions.
#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "analysis/facts.h"
#include "analysis/internal.h"
#include "core/literals.h"

namespace decompiler {

namespace {

// Accepts a name only if it can stand bare in source text: an identifier that is also no keyword.
// "end" therefore fails with the caller's message, while "ending" passes.
Result<std::string> identifierName(std::string_view bytes, const char* message) {
  if (!isIdentBytes(bytes) || isLuauKeyword(bytes)) return DecompileError(message);
  return std::string(bytes);
}

}  // namespace

// The index is signed and 64 bits wide so that a negative operand is refused before the comparison
// with the unsigned size, where it would otherwise turn into a huge positive number.
Result<Constant> AnalysisContext::constant(const Proto& proto, int64_t index) const {
  if (index < 0 || static_cast<uint64_t>(index) >= proto.Constants.size())
    return DecompileError(
        formatMessage("Invalid constant index %lld", static_cast<long long>(index)));
  return proto.Constants[static_cast<size_t>(index)];
}

// The view borrows the constant's bytes rather than copying them, so it must not outlive them. A
// constant of another kind is an error, distinct from a bad index.
Result<std::string_view> AnalysisContext::stringConstant(const Proto& proto, int64_t index) const {
  if (index < 0 || static_cast<uint64_t>(index) >= proto.Constants.size())
    return DecompileError(
        formatMessage("Invalid constant index %lld", static_cast<long long>(index)));
  const auto* s = std::get_if<StringConstant>(&proto.Constants[static_cast<size_t>(index)]);
  if (!s)
    return DecompileError(
        formatMessage("Expected string constant at index %lld", static_cast<long long>(index)));
  return std::string_view(s->Value);
}

Result<std::string> AnalysisContext::globalName(const Proto& proto, int64_t index) const {
  KR_ASSIGN_OR_RETURN(std::string_view bytes, stringConstant(proto, index));
  return identifierName(bytes, "Global name is not a Luau identifier");
}

Result<std::string> AnalysisContext::methodName(const Proto& proto, const Instruction& ins) const {
  // NAMECALLUDATA keeps the constant index in the low 16 bits of Aux, NAMECALL uses the whole
  // word. Aux 0x30007 means index 7 for the first and 196615 for the second.
  int64_t index = ins.op == Op::NAMECALLUDATA ? (ins.Aux & 0xFFFFu) : ins.Aux;
  KR_ASSIGN_OR_RETURN(std::string_view bytes, stringConstant(proto, index));
  return identifierName(bytes, "Method name is not a Luau identifier");
}

Result<std::string> AnalysisContext::literal(const Proto& proto, int64_t index) const {
  if (index < 0 || static_cast<uint64_t>(index) >= proto.Constants.size())
    return DecompileError(
        formatMessage("Invalid constant index %lld", static_cast<long long>(index)));
  const Constant& k = proto.Constants[static_cast<size_t>(index)];
  if (const auto* n = std::get_if<NumberConstant>(&k)) return numberLiteral(n->Value);
  if (const auto* b = std::get_if<BoolConstant>(&k))
    return std::string(b->Value ? "true" : "false");
  if (const auto* s = std::get_if<StringConstant>(&k)) return quoteBytes(s->Value);
  if (std::holds_alternative<NilConstant>(k)) return std::string("nil");
  // The fourth component picks the constructor: (1, 2, 3, 0) is written with three arguments, (1,
  // 2, 3, 4) needs the form that takes four, since the shorter one would lose the 4.
  if (const auto* v = std::get_if<VectorConstant>(&k)) {
    // The container always holds four components.
    const double* c = v->Components;
    std::string out;
    if (c[3] == 0) {
      out = "Vector3.new(";
      for (int i = 0; i < 3; ++i) {
        if (i) out += ", ";
        out += numberLiteral(c[i]);
      }
    } else {
      out = "vector.create(";
      for (int i = 0; i < 4; ++i) {
        if (i) out += ", ";
        out += numberLiteral(c[i]);
      }
    }
    out += ")";
    return out;
  }
  // Constants such as imports have no literal spelling and end here as an error.
  return DecompileError("Nonliteral constant used as a literal");
}

Result<std::string> AnalysisContext::loadExpression(const Proto& proto,
                                                    const Instruction& ins) const {
  // GETGLOBAL must be handled first: its Aux is a plain constant index, whereas the code below
  // unpacks Aux as an import path.
  if (ins.op == Op::GETGLOBAL) return globalName(proto, ins.Aux);
  // The top two bits give the number of names in the path, 1 to 3; the names follow in 10-bit
  // fields.
  const uint32_t n = ins.Aux >> 30;
  if (n == 0) return DecompileError("Invalid import path length");
  KR_ASSIGN_OR_RETURN(Constant k, constant(proto, ins.D));
  const auto* imp = std::get_if<ImportConstant>(&k);
  // The mask covers the length and the n fields in use, so leftover low bits cannot cause a
  // mismatch: n = 1 gives 0xFFF00000, n = 2 gives 0xFFFFFC00 and n = 3 compares all bits.
  const uint32_t mask = 0xFFFFFFFFu << (30 - 10 * n);
  if (!imp || (imp->Path & mask) != (ins.Aux & mask))
    return DecompileError("GETIMPORT disagrees with its import constant");
  const uint32_t ids[3] = {(ins.Aux >> 20) & 1023u, (ins.Aux >> 10) & 1023u, ins.Aux & 1023u};
  // Only the first name has to be a bare identifier; later parts are handed to formatFieldSuffix
  // without that test.
  KR_ASSIGN_OR_RETURN(std::string text, globalName(proto, ids[0]));
  for (uint32_t i = 1; i < n; ++i) {
    KR_ASSIGN_OR_RETURN(std::string_view part, stringConstant(proto, ids[i]));
    text += formatFieldSuffix(part);
  }
  return text;
}

Result<std::string> AnalysisContext::fieldSuffix(const Proto& proto, const Instruction& ins) const {
  const bool udata =
      ins.op == Op::GETUDATAKS || ins.op == Op::SETUDATAKS || ins.op == Op::NAMECALLUDATA;
  int64_t index = udata ? (ins.Aux & 0xFFFFu) : ins.Aux;
  KR_ASSIGN_OR_RETURN(std::string_view key, stringConstant(proto, index));
  return formatFieldSuffix(key);
}

// Offsets count from the word after the instruction: PC 10 with D 4 gives 15. A branch that lands
// on a JUMPX yields the JUMPX's own target, following one hop only. The result is not
// range-checked, so callers must test it before indexing by it.
int jumpTargetOf(const Proto& proto, const Instruction& ins, bool roblox) {
  const int64_t codeSize = static_cast<int64_t>(proto.Code.size());
  if (ins.op == Op::JUMPX) {
    if (ins.PC < 0 || ins.PC >= codeSize) return ins.PC + ins.D + 1;
    // The offset is the signed upper 24 bits of the raw code word, and the shift of a signed value
    // keeps the sign: upper bits 0xFFFFFE give -2.
    int32_t e = static_cast<int32_t>(proto.Code[static_cast<size_t>(ins.PC)]) >> 8;
    return static_cast<int>(ins.PC + static_cast<int64_t>(e) + 1);
  }
  const int64_t t = static_cast<int64_t>(ins.PC) + ins.D + 1;
  const bool branch = jumpOps.has(ins.op) || isTestOp(ins.op) || forPrepOps.has(ins.op) ||
                      ins.op == Op::FORNLOOP || ins.op == Op::FORGLOOP;
  if (branch && t >= 0 && t < codeSize) {
    uint32_t w = proto.Code[static_cast<size_t>(t)];
    unsigned opnum = w & 0xFFu;
    // Only the copy of the opcode byte is remapped; w stays raw because the offset is read from it
    // below. As 203 is odd, different bytes stay different modulo 256.
    if (roblox) opnum = (opnum * 203u) & 0xFFu;
    if (opnum < static_cast<unsigned>(kOpcodeCount) && static_cast<Op>(opnum) == Op::JUMPX) {
      // With t = 15 and an offset of 100 the branch ends at 116, counted from the JUMPX and not
      // from the branch.
      int32_t e = static_cast<int32_t>(w) >> 8;
      return static_cast<int>(t + e + 1);
    }
  }
  return static_cast<int>(t);
}

int AnalysisContext::jumpTarget(const Proto& proto, const Instruction& ins) const {
  return jumpTargetOf(proto, ins, roblox);
}

}  // namespace decompiler

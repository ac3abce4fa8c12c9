// Calls, method calls, returns and string interpolation.
#include <algorithm>
#include <iterator>

#include "translate/translate.h"

namespace decompiler {

// Joins the value texts with ", ". In Lua a call in last position passes on all its results, so a
// last value that Expands but is not Multi is put in parentheses to cut it to one: f() and g()
// give "f(), (g())". keepOpen leaves the last value bare; earlier positions are cut to one result
// by the language itself.
std::string arguments(const std::vector<ValuePtr>& values, bool keepOpen) {
  size_t total = 0;
  for (const auto& v : values) total += v->Text.size() + 4;
  std::string out;
  out.reserve(total);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    const Value& v = *values[i];
    if (i + 1 == values.size() && !keepOpen && v.Expands && !v.Multi) {
      out += '(';
      out += v.Text;
      out += ')';
    } else {
      out += v.Text;
    }
  }
  return out;
}

std::optional<std::string> unquoteLuaBytes(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string_view body = text.substr(1, text.size() - 2);
  std::string out;
  out.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash at the end of the body means the final quote was itself escaped, so the literal
    // is not closed.
    if (i + 1 >= body.size()) return std::nullopt;
    char e = body[++i];
    // Each continue here resumes the byte loop; only the default case leaves the switch and
    // reaches the decimal check below.
    switch (e) {
      case '"':
      case '\'':
      case '\\':
        out += e;
        continue;
      case 'a':
        out += '\a';
        continue;
      case 'b':
        out += '\b';
        continue;
      case 'f':
        out += '\f';
        continue;
      case 'n':
        out += '\n';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'v':
        out += '\v';
        continue;
      default:
        break;
    }
    auto digit = [](char d) { return d >= '0' && d <= '9'; };
    // Decimal escapes must have exactly three digits: \065 gives 0 + 60 + 5 = 65, 'A'. A shorter
    // one such as \9 is refused.
    if (digit(e) && i + 2 < body.size() && digit(body[i + 1]) && digit(body[i + 2])) {
      int v = (e - '0') * 100 + (body[i + 1] - '0') * 10 + (body[i + 2] - '0');
      if (v > 255) return std::nullopt;
      out += static_cast<char>(v);
      i += 2;
      continue;
    }
    return std::nullopt;
  }
  return out;
}

// Rewrites a literal format string and its arguments as a backtick string: "%*: 5%%" with x
// becomes `{x}: 5%`. A format with effects or register reads is no plain literal and is refused.
// On nullopt the caller writes the ordinary method call.
std::optional<std::string> tryFormatInterpolation(const Value& format,
                                                  const std::vector<ValuePtr>& args) {
  if (args.empty() || !format.Effects.empty() || !maskEmpty(format.Regs)) return std::nullopt;
  auto bytes = unquoteLuaBytes(format.Text);
  if (!bytes) return std::nullopt;
  // An open result list has no fixed count to match against the %* marks, and text that spans
  // lines is kept out of the braces.
  for (const auto& a : args)
    if (a->Multi || a->Text.find('\n') != std::string::npos) return std::nullopt;
  std::string out = "`";
  size_t next = 0;
  const std::string& s = *bytes;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      if (i + 1 >= s.size()) return std::nullopt;
      char n = s[i + 1];
      if (n == '*') {
        if (next >= args.size()) return std::nullopt;
        const std::string& t = args[next++]->Text;
        // Luau rejects "{{" in an interpolated string, so a table constructor is set off with
        // spaces.
        if (!t.empty() && t[0] == '{') {
          out += "{ ";
          out += t;
          out += " }";
        } else {
          out += '{';
          out += t;
          out += '}';
        }
        ++i;
        continue;
      }
      if (n == '%') {
        out += '%';
        ++i;
        continue;
      }
      return std::nullopt;
    }
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c >= 0x7F) {
      return std::nullopt;
    } else if (c == '\\' || c == '`' || c == '{') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  // Leftover arguments would vanish from the output along with their effects, so the counts must
  // match exactly.
  if (next != args.size()) return std::nullopt;
  out += '`';
  return out;
}

// Translates a CALL, with extraPC naming the preceding NAMECALL or negative for a plain call. B
// counts the callee plus its arguments, 0 meaning an open list; C is the result count plus one, 0
// meaning all results.
Status call(block& b, const std::string& method, int extraPC, const Instruction& ins) {
  Function& fn = *b.fn;
  const int pc = ins.PC;
  bool isMethod = !method.empty();
  int n = isMethod ? 2 : 1;
  if (ins.B != 0 && ins.B < n)
    return DecompileError(formatMessage("Invalid argument count at word %d", pc));
  std::vector<operand> ops;
  ops.reserve(ins.B != 0 ? static_cast<size_t>(ins.B) : 4);
  // For a method call this is A + 1, where namecall() put the object. With A = 3 and B = 4, a
  // plain call reads callee R3 and arguments R4 to R6; a method call reads object R4 and arguments
  // R5 and R6.
  operand calleeOp = makeOperand(ins.A + n - 1, pc);
  calleeOp.prefix = true;
  ops.push_back(calleeOp);
  int f = ins.A + n;
  if (ins.B != 0) {
    for (int r = f; r <= ins.A + ins.B - 1; ++r) ops.push_back(makeOperand(r, pc));
  } else {
    // The open list starts at s: registers from f up to s - 1 are single arguments and the list
    // comes last. A start below f would overlap the callee.
    int s = b.pendingMulti >= 0 ? b.pendingMulti : b.packedMulti;
    if (s < 0 || s < f)
      return UnstructuredControlFlowError(
          formatMessage("CALL has no matching multi-return producer at word %d", pc));
    for (int r = f; r < s; ++r) ops.push_back(makeOperand(r, pc));
    operand m = makeOperand(s, pc);
    m.multi = true;
    ops.push_back(m);
  }
  const int ownBuf[2] = {extraPC, pc};
  const listRef<int> own = extraPC >= 0 ? listRef<int>(ownBuf, 2) : listRef<int>(ownBuf + 1, 1);
  KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals, b.take(ops, own));
  // Must run before the moves below, which leave null pointers in vals.
  EffectsRegs er = mergeValueList(vals);
  ValuePtr callee = std::move(vals[0]);
  std::vector<ValuePtr> args(std::make_move_iterator(vals.begin() + 1),
                             std::make_move_iterator(vals.end()));
  er.effects.insert(er.effects.end(), own.begin(), own.end());

  // An interpolated string yields exactly one value, so only a call with a fixed argument list and
  // one kept result qualifies.
  if (method == "format" && ins.B != 0 && ins.C == 2) {
    if (auto text = tryFormatInterpolation(*callee, args)) {
      ValuePtr v = newValue(std::move(*text), kPrecAtom);
      v->Effects = er.effects;
      v->Regs = er.regs;
      return b.define(ins.A, std::move(v), pc);
    }
  }

  std::string calleeText = wrap(*callee, kPrecName);
  if (isMethod) {
    calleeText += ':';
    calleeText += method;
  }
  bool keepOpen = ins.B == 0;
  bool haveSummary = false;
  ProtoSummary summary;
  // With a known callee prototype that accepts this argument count, the last argument needs no
  // parentheses. A method call is left out because its callee value is the object, not the
  // function.
  if (!isMethod && callee->CalleeProto >= 0) {
    auto [s, found] = fn.emitter->protoSummary(callee->CalleeProto);
    if (found) {
      summary = s;
      haveSummary = true;
      if (s.AcceptsFixedArgCount(static_cast<int>(args.size()))) keepOpen = true;
    }
  }
  std::string argText = arguments(args, keepOpen);
  std::string text;
  text.reserve(calleeText.size() + argText.size() + 2);
  text += calleeText;
  text += '(';
  text += argText;
  text += ')';
  // With no results there is no register to define, so the call is written as a statement.
  if (ins.C == 1) return b.statement(text, er.effects);
  ValuePtr v = newValue(std::move(text), kPrecName);
  v->Call = true;
  v->Effects = std::move(er.effects);
  v->Regs = er.regs;
  v->Multi = ins.C == 0;
  // A call cut to one result (C = 2) still expands if its text lands last in a list, so it is
  // marked for arguments() to parenthesise, unless the summary proves a single return. C = 3 gives
  // Width 2 and no mark.
  v->Expands = ins.C == 0 || (ins.C == 2 && !(haveSummary && summary.IsExactSingleReturn()));
  v->Width = std::max(ins.C - 1, 1);
  return b.define(ins.A, std::move(v), pc);
}

// Handles NAMECALL together with the CALL that must follow on the same A, and returns the pc after
// that CALL so it is not translated twice.
Result<int> namecall(block& b, const Instruction& ins) {
  Function& fn = *b.fn;
  const int pc = ins.PC;
  const Instruction* next = fn.F().instructions.find(ins.NextPC());
  if (!next || !callOps.has(next->op) || next->A != ins.A)
    return DecompileError(formatMessage("NAMECALL without matching CALL at word %d", pc));
  KR_ASSIGN_OR_RETURN(std::string method, fn.emitter->methodName(fn.proto, ins));
  KR_TRY(fn.registerIndex(ins.A + 1));
  operand obj = makeOperand(ins.B, pc);
  obj.prefix = true;
  regMask excluded = maskAbove(ins.A + 2, fn.proto.StackSize);
  KR_ASSIGN_OR_RETURN(auto vals, b.take({obj}, {}, false, {}, excluded, regMask{}));
  // NAMECALL overwrites A, so a value still pending there is dead. It is dropped only if it has no
  // effects and fills just A; otherwise it is flushed to keep its effects or its other registers.
  // The object is taken first, as B may be the same register as A.
  int h = b.coverOf(ins.A);
  if (h >= 0) {
    ValuePtr w = b.pending[h];
    if (!w->Effects.empty() || h != ins.A || w->Width != 1) {
      KR_TRY(b.flush(h));
    } else {
      b.pending.erase(h);
      // pendingMulti must not go on naming an erased entry, or a later open call or return would
      // use it as its list start.
      if (w->Multi && b.pendingMulti == h) b.pendingMulti = -1;
    }
  }
  KR_TRY(b.define(ins.A + 1, std::move(vals[0]), pc));
  KR_TRY(call(b, method, pc, *next));
  return next->NextPC();
}

// RETURN gives B - 1 values starting at A: A = 2, B = 3 returns R2 and R3, and B = 1 is a bare
// return. B = 0 ends with the open list.
Status returnValues(block& b, const Instruction& ins) {
  const int pc = ins.PC;
  std::vector<operand> ops;
  if (ins.B > 1) ops.reserve(static_cast<size_t>(ins.B - 1));
  if (ins.B != 0) {
    for (int r = ins.A; r <= ins.A + ins.B - 2; ++r) ops.push_back(makeOperand(r, pc));
  } else {
    int s = b.pendingMulti >= 0 ? b.pendingMulti : b.packedMulti;
    if (s < 0 || s < ins.A)
      return UnstructuredControlFlowError(
          formatMessage("RETURN has no matching multi-return producer at word %d", pc));
    for (int r = ins.A; r < s; ++r) ops.push_back(makeOperand(r, pc));
    operand m = makeOperand(s, pc);
    m.multi = true;
    ops.push_back(m);
  }
  KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals, b.take(ops, {}));
  std::string text = "return";
  if (!vals.empty()) {
    text += ' ';
    // With a fixed count a last call may get parentheses, since "return f()" would pass on all
    // results where the bytecode returns one.
    text += arguments(vals, ins.B == 0);
  }
  EffectsRegs er = mergeValueList(vals);
  int first = pc;
  // Widens the statement's range back to its earliest value: origins 12, -1 and 9 with pc 15 give
  // first = 9. Negative origins are ignored.
  if (b.fn->emitter && b.fn->emitter->exactBytecode) {
    for (const auto& v : vals)
      if (v->Origin >= 0 && v->Origin < first) first = v->Origin;
  }
  return b.finishReturnAt(std::move(text), er.effects, first, pc);
}

}  // namespace decompiler

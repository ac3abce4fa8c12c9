// Expression values and operators with precedence.
#include <re2/re2.h>

#include <algorithm>
#include <string_view>

#include "core/literals.h"
#include "core/text.h"
#include "translate/translate.h"

namespace decompiler {

namespace {

bool isIdentText(std::string_view s) {
  if (s.empty()) return false;
  unsigned char c0 = static_cast<unsigned char>(s[0]);
  if (!((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z') || c0 == '_')) return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!isIdentChar(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

// ---- register sets ---------------------------------------------------------------

regMask maskOf(int reg) { return maskBit(reg); }
regMask maskUnion(const regMask& a, const regMask& b) { return a.Or(b); }
bool maskHas(const regMask& m, int reg) { return m.has(reg); }
bool maskEmpty(const regMask& m) { return m.isZero(); }
bool maskIntersects(const regMask& a, const regMask& b) { return !a.And(b).isZero(); }

// ---- construction --------------------------------------------------------------

ValuePtr newValue(std::string text, int prec) {
  auto v = std::make_shared<Value>();
  v->Text = std::move(text);
  v->Prec = prec;
  return v;
}

// Copying a Value alone would share its builder, so entries added to the copy would appear in the
// original. The builder is cloned, but the entry values inside it remain shared.
ValuePtr deepCopyValue(const Value& v) {
  auto c = std::make_shared<Value>(v);
  if (v.Table) c->Table = std::make_shared<TableBuilder>(*v.Table);
  return c;
}

// Infers precedence from the literal's spelling, so that wrap can add parentheses later: -5 is
// unary and 2 * math.pi is a product. Text that ends in a closing parenthesis without starting
// with one is treated as a call and marked as expanding.
ValuePtr literalValue(std::string text) {
  int prec = kPrecAtom;
  bool expands = false;
  if (text.find(" * ") != std::string::npos || text.find(" / ") != std::string::npos) {
    prec = kPrecMul;
  } else if (startsWith(text, "-")) {
    prec = kPrecUnary;
  } else if (!text.empty() && text.back() == ')' && text[0] != '(') {
    prec = kPrecName;
    expands = true;
  }
  ValuePtr v = newValue(std::move(text), prec);
  v->Expands = expands;
  return v;
}

// A constant has no effects, reads no registers and holds no table. Products are refused unless
// they mention math.pi, and functions, table constructors and varargs are refused by how their
// text starts. Null gives false.
bool isConstantValue(const Value* v) {
  if (!v) return false;
  if (!v->Effects.empty() || !maskEmpty(v->Regs) || v->Table) return false;
  bool precOk = v->Prec == kPrecUnary || v->Prec == kPrecAtom ||
                (v->Prec == kPrecMul && v->Text.find("math.pi") != std::string::npos);
  if (!precOk) return false;
  if (startsWith(v->Text, "function") || startsWith(v->Text, "{")) return false;
  if (startsWith(v->Text, "...")) return false;
  return true;
}

int binaryPrecedence(std::string_view op) {
  if (op == "or") return kPrecOr;
  if (op == "and") return kPrecAnd;
  if (op == "==" || op == "~=" || op == "<" || op == "<=" || op == ">" || op == ">=")
    return kPrecCompare;
  if (op == "..") return kPrecConcat;
  if (op == "+" || op == "-") return kPrecAdd;
  if (op == "*" || op == "/" || op == "//" || op == "%") return kPrecMul;
  if (op == "^") return kPrecPow;
  return 0;
}

// Adds parentheses only when v binds more loosely than p; equal precedence stays bare, so callers
// pass one level more where equal must be wrapped.
std::string wrap(const Value& v, int p) {
  if (v.Prec >= p) return v.Text;
  std::string s;
  s.reserve(v.Text.size() + 2);
  s += '(';
  s += v.Text;
  s += ')';
  return s;
}

// Parentheses cut a call to exactly one result. A Multi value is left bare because its remaining
// results are wanted.
std::string single(const Value& v) {
  if (v.Expands && !v.Multi) return "(" + v.Text + ")";
  return v.Text;
}

// Widens the span to include line and ignores unknown lines: 10 to 12 stamped with 8 becomes 8 to
// 12.
void stampLine(Value* v, int line) {
  if (!v || line <= 0) return;
  if (v->StartLine == 0 || v->StartLine > line) v->StartLine = line;
  if (v->EndLine < line) v->EndLine = line;
}

regMask firstLineRegs(const Value& v) { return v.hasFirstRegs ? v.firstRegs : v.Regs; }

// Effects are joined in argument order with duplicates kept, so callers must list values in
// evaluation order. Null values are skipped.
EffectsRegs mergeValues(std::initializer_list<const Value*> values) {
  EffectsRegs out;
  for (const Value* v : values) {
    if (!v) continue;
    out.effects.insert(out.effects.end(), v->Effects.begin(), v->Effects.end());
    out.regs = maskUnion(out.regs, v->Regs);
  }
  return out;
}

EffectsRegs mergeValueList(const std::vector<ValuePtr>& values) {
  EffectsRegs out;
  for (const auto& v : values) {
    if (!v) continue;
    out.effects.insert(out.effects.end(), v->Effects.begin(), v->Effects.end());
    out.regs = maskUnion(out.regs, v->Regs);
  }
  return out;
}

// Takes the smallest known start and the largest end. If only a start is known, the end is raised
// to it, so a start of 12 with end 0 gives 12 to 12.
std::pair<int, int> mergeValueLines(std::initializer_list<const Value*> values) {
  int start = 0, last = 0;
  for (const Value* v : values) {
    if (!v) continue;
    if (v->StartLine > 0 && (start == 0 || v->StartLine < start)) start = v->StartLine;
    if (v->EndLine > last) last = v->EndLine;
  }
  if (start > 0 && last < start) last = start;
  return {start, last};
}

std::pair<int, int> mergeValueLineList(const std::vector<ValuePtr>& values) {
  int start = 0, last = 0;
  for (const auto& v : values) {
    if (!v) continue;
    if (v->StartLine > 0 && (start == 0 || v->StartLine < start)) start = v->StartLine;
    if (v->EndLine > last) last = v->EndLine;
  }
  if (start > 0 && last < start) last = start;
  return {start, last};
}

// Unlike mergeValues, this sorts the effects and drops repeats: 7, 3, 7 becomes 3, 7.
EffectsRegs spreadValues(std::initializer_list<const Value*> values) {
  EffectsRegs out = mergeValues(values);
  std::sort(out.effects.begin(), out.effects.end());
  out.effects.erase(std::unique(out.effects.begin(), out.effects.end()), out.effects.end());
  return out;
}

// The original keeps its builder and can still gain entries, which the returned text will not
// show. A value without a builder is returned as it is, not copied.
ValuePtr finish(const ValuePtr& v) {
  if (!v || !v->Table) return v;
  auto c = std::make_shared<Value>(*v);
  c->Text = v->Table->render();
  c->Table.reset();
  return c;
}

// Accepts a plain name or one field of a plain name: x and a.b pass, while a.b.c and t[i] do not.
bool isCompoundTarget(const Value* v) {
  if (!v || v->Prec < kPrecName) return false;
  std::string_view t = v->Text;
  if (isIdentText(t)) return true;
  size_t dot = t.find('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  if (t.find('.', dot + 1) != std::string_view::npos) return false;
  return isIdentText(t.substr(0, dot)) && isIdentText(t.substr(dot + 1));
}

// ---- operators -------------------------------------------------------------------

ValuePtr binaryExpr(std::string_view op, const ValuePtr& left, const ValuePtr& right,
                    listRef<int> effects) {
  if (ValuePtr folded = tryFoldBinary(op, left, right)) return folded;
  int a = binaryPrecedence(op);
  int lp, rp;
  // Concatenation and power group to the right, so only an equal left operand needs parentheses.
  // The other operators wrap an equal right one, keeping a - (b - c) intact, and comparisons wrap
  // both sides.
  if (op == ".." || op == "^") {
    lp = a + 1;
    rp = a;
  } else {
    lp = a == kPrecCompare ? kPrecCompare + 1 : a;
    rp = a + 1;
  }
  std::string text;
  text.reserve(left->Text.size() + right->Text.size() + op.size() + 6);
  text += wrap(*left, lp);
  text += ' ';
  text += op;
  text += ' ';
  text += wrap(*right, rp);
  ValuePtr v = newValue(std::move(text), a);
  EffectsRegs er = mergeValues({left.get(), right.get()});
  v->Effects = std::move(er.effects);
  v->Effects.insert(v->Effects.end(), effects.begin(), effects.end());
  v->Regs = er.regs;
  auto [s, e] = mergeValueLines({left.get(), right.get()});
  v->StartLine = s;
  v->EndLine = e;
  v->Depth = std::max(left->Depth, right->Depth) + 1;
  // The right text is stored without parentheses because a compound assignment evaluates it as a
  // whole: x - (b - c) becomes x -= b - c.
  if ((op == "+" || op == "-" || op == "*" || op == "/" || op == "//" || op == "%" || op == "^") &&
      isCompoundTarget(left.get())) {
    v->CompoundOp = std::string(op);
    v->CompoundLeft = left->Text;
    v->CompoundRight = right->Text;
  }
  return v;
}

// Swaps the first == or ~= outside quotes and brackets, so f(a == b) == c becomes f(a == b) ~= c.
// Other comparisons give no result: with NaN, not (a < b) differs from a >= b.
std::optional<std::string> flipEquality(std::string_view text) {
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      // Skips the escaped character, so that an escaped quote does not end the string.
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (c == '"' || c == '\'' || c == '`') {
      quote = c;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
      continue;
    }
    if (c == ')' || c == ']' || c == '}') {
      if (depth > 0) --depth;
      continue;
    }
    if (depth == 0 && c == ' ' && i + 4 <= text.size()) {
      std::string_view four = text.substr(i, 4);
      if (four == " == " || four == " ~= ") {
        std::string out(text);
        // The operators differ only in their first character, one past the leading space.
        out[i + 1] = four == " == " ? '~' : '=';
        return out;
      }
    }
  }
  return std::nullopt;
}

namespace {

// A value of `text` made from one operand: it carries the operand's effects (then `effects`),
// registers, line span and first-line registers, one level deeper.
ValuePtr overOperand(std::string text, int prec, const Value& operand, listRef<int> effects) {
  ValuePtr v = newValue(std::move(text), prec);
  v->Effects = operand.Effects;
  v->Effects.insert(v->Effects.end(), effects.begin(), effects.end());
  v->Regs = operand.Regs;
  v->StartLine = operand.StartLine;
  v->EndLine = operand.EndLine;
  v->Depth = operand.Depth + 1;
  if (operand.hasFirstRegs) {
    v->hasFirstRegs = true;
    v->firstRegs = operand.firstRegs;
  }
  return v;
}

}  // namespace

ValuePtr unaryExpr(std::string_view op, const ValuePtr& operand, listRef<int> effects) {
  if (ValuePtr folded = tryFoldUnary(op, operand)) return folded;
  if (op == "not" && operand->Prec == kPrecCompare) {
    if (auto flipped = flipEquality(operand->Text))
      return overOperand(std::move(*flipped), kPrecCompare, *operand, effects);
  }
  std::string inner = wrap(*operand, kPrecUnary);
  // Two minus signs in a row would start a Lua comment, so negating -x gives -(-x).
  if (op == "-" && startsWith(inner, "-")) inner = "(" + inner + ")";
  std::string text;
  if (op == "not") {
    text = "not " + inner;
  } else {
    text.reserve(op.size() + inner.size());
    text += op;
    text += inner;
  }
  ValuePtr v = overOperand(std::move(text), kPrecUnary, *operand, effects);
  // The operand is remembered only when the negation adds no effects of its own.
  if (op == "not" && effects.empty()) {
    v->Negated = operand;
    v->BareLocal = operand->BareLocal;
  }
  return v;
}

ValuePtr concatExpr(std::vector<ValuePtr> parts, listRef<int> effects) {
  parts = foldConcatParts(std::move(parts));
  if (parts.size() == 1) return parts[0];
  size_t total = 0;
  for (const auto& p : parts) total += p->Text.size() + 6;
  std::string text;
  text.reserve(total);
  int maxDepth = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) text += " .. ";
    const Value& p = *parts[i];
    // Nested concatenations fall below this limit as well, so their grouping stays visible.
    if (p.Prec < kPrecAdd) {
      text += '(';
      text += p.Text;
      text += ')';
    } else {
      text += p.Text;
    }
    maxDepth = std::max(maxDepth, p.Depth);
  }
  ValuePtr v = newValue(std::move(text), kPrecConcat);
  EffectsRegs er = mergeValueList(parts);
  v->Effects = std::move(er.effects);
  v->Effects.insert(v->Effects.end(), effects.begin(), effects.end());
  v->Regs = er.regs;
  auto [s, e] = mergeValueLineList(parts);
  v->StartLine = s;
  v->EndLine = e;
  // Counts a chain like nested binary operators: three parts of depth 0 give 2, as two binaryExpr
  // calls would.
  v->Depth = static_cast<int>(parts.size()) + maxDepth - 1;
  if (parts.size() >= 2 && isCompoundTarget(parts[0].get())) {
    v->CompoundOp = "..";
    v->CompoundLeft = parts[0]->Text;
    if (parts.size() == 2) {
      v->CompoundRight = parts[1]->Text;
    } else {
      // The remaining parts form the right side of the compound form: s .. a .. b gives s and a ..
      // b.
      std::string right;
      for (size_t i = 1; i < parts.size(); ++i) {
        if (i > 1) right += " .. ";
        right += wrap(*parts[i], kPrecAdd);
      }
      v->CompoundRight = std::move(right);
    }
  }
  return v;
}

}  // namespace decompiler

// Constant folding: operators over literals fold only when the result prints
// back exactly and compactly.
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/literals.h"
#include "translate/translate.h"

namespace decompiler {

namespace {

// Evaluates operators on literals at translation time, working from the rendered text and
// precedence of the operands. The parse helpers turn that text back into a number, string, boolean
// or nil, and tryFoldUnary and tryFoldBinary compute a result and print it as a new literal. A
// null result means that nothing was folded and the operator has to stay. Numeric results must
// pass isExactCleanFloat, so folding does not replace a short expression with a long decimal.
// Adjacent string literals in a concatenation are joined separately by foldConcatParts.
bool foldable(const Value* v) { return v && v->pure() && !v->Table; }

ValuePtr numberValue(double x) { return literalValue(numberLiteral(x)); }

}  // namespace

ValuePtr boolLiteralValue(bool b) { return newValue(b ? "true" : "false", kPrecAtom); }

std::optional<double> parsePureNumber(const Value* v) {
  if (!foldable(v)) return std::nullopt;
  // Unary precedence is let through for negative literals such as "-5".
  if (v->Prec != kPrecAtom && v->Prec != kPrecUnary) return std::nullopt;
  const std::string& t = v->Text;
  if (t.empty() || t.find("math.pi") != std::string::npos || t.find('/') != std::string::npos)
    return std::nullopt;
  double x = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
  // The whole text must be consumed: "0x10" stops after the "0" and is rejected.
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  // from_chars also accepts the words "inf" and "nan", which are ordinary names in Lua.
  if (std::isnan(x) || std::isinf(x)) return std::nullopt;
  return x;
}

std::optional<std::string> isPureString(const Value* v) {
  if (!foldable(v) || v->Prec != kPrecAtom) return std::nullopt;
  return unquoteLuaBytes(v->Text);
}

bool isPureBool(const Value* v) {
  return foldable(v) && v->Prec == kPrecAtom && (v->Text == "true" || v->Text == "false");
}

bool isPureNil(const Value* v) { return foldable(v) && v->Prec == kPrecAtom && v->Text == "nil"; }

// Accepts whole numbers below 1e15 and fractions of at most 8 characters in shortest fixed form,
// sign included. So 0.75 passes, while 0.1 + 0.2 gives 0.30000000000000004 and is refused.
bool isExactCleanFloat(double x) {
  if (std::isnan(x) || std::isinf(x)) return false;
  // Negative zero compares equal to 0, so only the sign bit reveals it.
  if (x == 0 && std::signbit(x)) return false;
  if (x == std::trunc(x) && std::fabs(x) < 1e15) return true;
  char buf[400];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  if (ec != std::errc()) return false;
  return ptr - buf <= 8;
}

ValuePtr tryFoldUnary(std::string_view op, const ValuePtr& operand) {
  const Value* v = operand.get();
  if (!foldable(v)) return nullptr;
  if (op == "#") {
    if (auto s = isPureString(v)) return literalValue(std::to_string(s->size()));
    return nullptr;
  }
  if (op == "-") {
    auto x = parsePureNumber(v);
    // Negating 0 would give negative zero, so it is left alone.
    if (x && *x != 0 && isExactCleanFloat(-*x)) return numberValue(-*x);
    return nullptr;
  }
  if (op == "not") {
    if (v->Prec == kPrecAtom && v->Text == "true") return boolLiteralValue(false);
    if (v->Prec == kPrecAtom && (v->Text == "false" || v->Text == "nil"))
      return boolLiteralValue(true);
    // Only nil and false are falsy in Lua, so even "not 0" is false.
    if (parsePureNumber(v) || isPureString(v)) return boolLiteralValue(false);
  }
  return nullptr;
}

// Both operands must be foldable before anything else is tried, which is why the and/or cases may
// drop the right side without losing an effect.
ValuePtr tryFoldBinary(std::string_view op, const ValuePtr& left, const ValuePtr& right) {
  const Value* l = left.get();
  const Value* r = right.get();
  if (!foldable(l) || !foldable(r)) return nullptr;
  auto a = parsePureNumber(l);
  auto b = a ? parsePureNumber(r) : std::nullopt;
  if (a && b) {
    double x = *a, y = *b;
    auto lit = [](double z) -> ValuePtr { return isExactCleanFloat(z) ? numberValue(z) : nullptr; };
    if (op == "+") return lit(x + y);
    if (op == "-") return lit(x - y);
    if (op == "*") return lit(x * y);
    if (op == "/") return y != 0 ? lit(x / y) : nullptr;
    // Follows Lua's floored modulo: -5 % 3 is -5 - floor(-5 / 3) * 3 = 1, where std::fmod would
    // give -2.
    if (op == "%") return y != 0 ? lit(x - std::floor(x / y) * y) : nullptr;
    if (op == "//") return y != 0 ? lit(std::floor(x / y)) : nullptr;
    if (op == "^") return std::fabs(y) <= 32 ? lit(std::pow(x, y)) : nullptr;
    if (op == "<") return boolLiteralValue(x < y);
    if (op == "<=") return boolLiteralValue(x <= y);
    if (op == ">") return boolLiteralValue(x > y);
    if (op == ">=") return boolLiteralValue(x >= y);
    if (op == "==") return boolLiteralValue(x == y);
    if (op == "~=") return boolLiteralValue(x != y);
    return nullptr;
  }
  if ((op == "==" || op == "~=")) {
    if (isPureBool(l) && isPureBool(r)) {
      bool eq = l->Text == r->Text;
      return boolLiteralValue(op == "==" ? eq : !eq);
    }
    auto sa = isPureString(l);
    if (sa) {
      auto sb = isPureString(r);
      if (sb) {
        bool eq = *sa == *sb;
        return boolLiteralValue(op == "==" ? eq : !eq);
      }
    }
  }
  if (op == "and" && l->Prec == kPrecAtom) {
    // Here the right operand itself is returned, not a copy.
    if (l->Text == "true") return right;
    if (l->Text == "false") return boolLiteralValue(false);
    if (l->Text == "nil") return newValue("nil", kPrecAtom);
  }
  if (op == "or" && l->Prec == kPrecAtom) {
    if (l->Text == "true") return boolLiteralValue(true);
    if (l->Text == "false" || l->Text == "nil") return right;
  }
  return nullptr;
}

std::vector<ValuePtr> foldConcatParts(std::vector<ValuePtr> parts) {
  if (parts.size() < 2) return parts;
  std::vector<ValuePtr> out;
  out.reserve(parts.size());
  // Decoded bytes of the last output part when it is a string literal.
  std::optional<std::string> lastBytes;
  for (auto& p : parts) {
    std::optional<std::string> bytes = isPureString(p.get());
    // Joined literals are capped at 128 bytes: 100 and 28 bytes merge, 100 and 29 stay apart. The
    // parts "ab", "cd", x, "e" become "abcd", x, "e".
    if (bytes && lastBytes && lastBytes->size() + bytes->size() <= 128) {
      *lastBytes += *bytes;
      out.back() = newValue(quoteBytes(*lastBytes), kPrecAtom);
      continue;
    }
    // Must describe the part pushed next. For a non-string it becomes empty, which stops literals
    // on either side of it from merging.
    lastBytes = std::move(bytes);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace decompiler

// Typing of expressions that exist only as emitted text: the right-hand sides of locals and
// assignments that the annotation and typed-naming passes read. No syntax tree is built: the
// typer looks at the top level of the text (outside strings and brackets), picks the first shape
// that fits and recurses into the operands it needs.
#include <re2/re2.h>

#include <algorithm>

#include "core/literals.h"
#include "lines/lines.h"
#include "types/internal.h"

namespace decompiler {

namespace {

// The backtick counts as a quote, so an interpolated string is passed over as one literal, its
// embedded expressions included.
bool isQuote(char c) { return c == '"' || c == '\'' || c == '`'; }
bool identByte(char c) { return isIdentChar(static_cast<unsigned char>(c)); }

// Index just past the literal that opens at s[i] (the closing quote included, or the end).
size_t skipLiteral(std::string_view s, size_t i) {
  // A backslash skips two characters, so an escaped quote does not end the literal: in "a\"b" the
  // scan steps over the inner quote and stops at the last one. A trailing backslash or a missing
  // closing quote can push j beyond the text, hence the clamp on return.
  const char q = s[i];
  size_t j = i + 1;
  while (j < s.size() && s[j] != q) j += s[j] == '\\' ? 2 : 1;
  return std::min(j + 1, s.size());
}

// Walks the characters outside literals: f(index, char, atTopLevel) returns false to stop. The
// depth counters move after the callback, so an opening bracket is itself at the outer level.
// Bracket depths outside literals.
struct nesting {
  // The counters are signed, and top() wants exactly zero. A closer without an opener therefore
  // makes the count negative and hides the text after it from top-level matches.
  int paren = 0, bracket = 0, brace = 0;
  bool top() const { return paren == 0 && bracket == 0 && brace == 0; }
  void step(char c) {
    switch (c) {
      case '(':
        ++paren;
        break;
      case ')':
        --paren;
        break;
      case '[':
        ++bracket;
        break;
      case ']':
        --bracket;
        break;
      case '{':
        ++brace;
        break;
      case '}':
        --brace;
        break;
      default:
        break;
    }
  }
};

// The callback never sees a quote or anything inside a literal. A closing bracket is reported
// while its own level is still open, so unlike the opening one it does not count as top level.
template <class F>
void scanCode(std::string_view s, F&& f) {
  nesting depth;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (isQuote(c)) {
      i = skipLiteral(s, i);
      continue;
    }
    if (!f(i, c, depth.top())) return;
    depth.step(c);
    ++i;
  }
}

bool isIdent(std::string_view s) { return isIdentString(s); }

// Covers both the built-in vector kind and the two named vector types, which arithmetic and
// negation treat alike.
bool isVectorLike(const InferredType& t) {
  return t.Kind == TypeKind::Vector ||
         (t.Kind == TypeKind::Named && (t.Name == "Vector3" || t.Name == "Vector2"));
}

InferredType kind(TypeKind k) { return InferredType{k, false, {}}; }

InferredType optionalOf(InferredType t) {
  t.Optional = true;
  return t;
}

InferredType named(std::string name, bool optional) {
  return InferredType{TypeKind::Named, optional, std::move(name)};
}

// The first argument of a call as the standard-library table wants it.
CallArg firstCallArg(std::string_view args) {
  // The literal is handed on as the raw text between its quotes, with escapes left as written.
  // Backtick strings count as Other, since their value may not be constant.
  std::string_view t = trimSpace(args);
  if (t.empty()) return {CallArgKind::Absent, {}};
  std::string_view first = trimSpace(splitTopLevel(t, ',').front());
  if (first.size() >= 2 && (first[0] == '"' || first[0] == '\'') && first.back() == first[0])
    return {CallArgKind::StringLiteral, first.substr(1, first.size() - 2)};
  return {CallArgKind::Other, {}};
}

// Deeply nested or very long expressions are cut short: beyond these the type is any.
constexpr int kMaxDepth = 64;
// That is 16 MiB. Each recursive call is charged for its whole operand, so text nested several
// levels deep is paid for once per level.
constexpr size_t kWorkBudget = size_t(1) << 24;  // bytes scanned per top-level call

// One object serves one top-level expression. The budget is shared by the whole recursion, while
// depth is passed along as an argument.
class ExprTyper {
 public:
  ExprTyper(int line, const SourceTypeLookup& lookup, const ExternalTypeDetector* detector)
      : line_(line), lookup_(lookup), d_(detector) {}

  // The tests run from the loosest binding construct to the tightest: if, or, and, comparison,
  // concat, arithmetic, unary operators, then literals, names, calls and fields. Moving one
  // changes the split: "a + 1 == b or c" must be cut at "or" before the comparison or the plus is
  // looked at.
  InferredType type(std::string_view expr, int depth) {
    // The size is compared before it is subtracted, because budget_ is unsigned and would wrap
    // round to a huge value.
    if (depth > kMaxDepth || expr.size() > budget_) return kind(TypeKind::Any);
    budget_ -= expr.size();
    std::string_view t = stripOuterParens(trimSpace(expr));
    if (t.empty()) return kind(TypeKind::Any);
    // A plain name matches none of the operator and literal shapes read below.
    if (isIdent(t) && t != "nil" && t != "true" && t != "false") return nameType(t);

    // The branch types are folded from left to right. A nil branch only makes the result optional,
    // so "if c then 1 else nil" gives an optional number.
    if (auto branches = extractIfExprBranches(t); branches && branches->size() >= 2) {
      InferredType acc;
      for (std::string_view b : *branches)
        acc = joinWithExternalSubtype(acc, type(b, depth + 1), d_);
      return acc;
    }
    if (auto ops = splitTopLevelKeyword(t, "or")) {
      InferredType acc = type(ops->front(), depth + 1);
      for (size_t k = 1; k < ops->size(); ++k)
        acc = inferOrFallbackType(acc, type((*ops)[k], depth + 1), d_, (*ops)[k]);
      return acc;
    }
    if (auto ops = splitTopLevelKeyword(t, "and")) {
      // Only the last operand gives the type, as the earlier ones merely decide whether it is
      // reached. It becomes optional because a falsy earlier operand can be the result instead: "x
      // and 5" is an optional number.
      InferredType last = type(ops->back(), depth + 1);
      if (last.Kind != TypeKind::Unset && last.Kind != TypeKind::Nil &&
          last.Kind != TypeKind::Any) {
        last.Optional = true;
      }
      return last;
    }
    if (hasTopLevelComparison(t)) return kind(TypeKind::Boolean);
    if (hasTopLevelConcat(t)) return kind(TypeKind::String);
    // Binary operators come before the unary ones, so "-a + b" is split at the plus and is not
    // read as the negation of "a + b".
    if (ArithSplit a = splitTopLevelArith(t); a.found) return arith(a, depth);
    if (startsWith(t, "not ") || startsWith(t, "not(")) return kind(TypeKind::Boolean);
    if (t[0] == '#' && t.size() > 1) return kind(TypeKind::Number);
    // Worked out before the minus test so that "-5" is taken as a literal and only something like
    // "-x" goes through the negation below.
    const bool number = isNumberLiteralText(t);
    if (t[0] == '-' && t.size() > 1 && !number) {
      InferredType v = type(trimSpace(t.substr(1)), depth + 1);
      if (v.Kind == TypeKind::Number || isVectorLike(v)) {
        // Negation yields a value whenever it succeeds, so the operand's optional mark is not
        // carried over.
        v.Optional = false;
        return v;
      }
      return kind(TypeKind::Any);
    }
    if (t == "nil") return kind(TypeKind::Nil);
    if (t == "true" || t == "false") return kind(TypeKind::Boolean);
    // Looking at the first and last character is enough only because operators were handled above:
    // "a" == "b" also opens and closes with a quote.
    if (t.size() >= 2 && isQuote(t[0]) && t.back() == t[0]) return kind(TypeKind::String);
    if (number) return kind(TypeKind::Number);
    // A lone opening brace is accepted too, so a constructor cut off after its first character
    // still counts as a table.
    if (t == "{" || (t.front() == '{' && t.back() == '}')) return kind(TypeKind::Table);
    if (startsWith(t, "function(")) return kind(TypeKind::Function);
    if (d_ != nullptr && startsWith(t, "Enum.")) {
      std::vector<std::string_view> parts = splitDots(t);
      // Exactly three names are needed: "Enum.Material.Wood" gets the type "Enum.Material". Other
      // shapes go on to the general rules below.
      if (parts.size() == 3 && isIdent(parts[1]) && isIdent(parts[2]))
        return named("Enum." + std::string(parts[1]), false);
    }
    if (isIdent(t)) return nameType(t);
    if (t.back() == ')') {
      int open = matchingOpenParen(t);
      // An index of 0 would leave no callee text, and -1 means no partner was found. Both fall
      // through to the field rule.
      if (open >= 1) return call(t, static_cast<size_t>(open), depth);
    }
    // Cutting at the last dot leaves the longest object: "a.b.c" reads field c of "a.b", whose
    // type is found by recursion.
    int dot = lastTopLevelByte(t, '.');
    if (dot >= 1) return field(t, static_cast<size_t>(dot), depth);
    return kind(TypeKind::Any);
  }

 private:
  // The type of a name: a binding's, else a global's the type system knows.
  InferredType nameType(std::string_view t) {
    InferredType out;
    // The lookup is asked first, so a local binding shadows a global of the same name. The line is
    // passed along so that the lookup can take position into account.
    if (lookup_ && lookup_(t, line_, out)) return out;
    if (d_ != nullptr && d_->InferGlobalType) {
      auto [g, ok] = d_->InferGlobalType(t);
      if (ok) return g;
    }
    return kind(TypeKind::Any);
  }

  // Cuts at each dot with no regard to strings or brackets, and an empty part is kept. That
  // suffices for Enum paths, whose parts the caller checks as identifiers.
  static std::vector<std::string_view> splitDots(std::string_view t) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
      size_t dot = t.find('.', start);
      parts.push_back(t.substr(start, dot == std::string_view::npos ? dot : dot - start));
      if (dot == std::string_view::npos) return parts;
      start = dot + 1;
    }
  }

  // Two numbers give a number, and two equal vector types give that type. A vector may be scaled
  // by a number on either side of "*", but divided only with the vector on the left, so "2 / v" is
  // any. Results are never optional, since an operator returns a value.
  InferredType arith(const ArithSplit& a, int depth) {
    InferredType l = type(a.left, depth + 1);
    InferredType r = type(a.right, depth + 1);
    if (l.Kind == TypeKind::Number && r.Kind == TypeKind::Number) return kind(TypeKind::Number);
    if (isVectorLike(l) && ((r.Kind == l.Kind && r.Name == l.Name) ||
                            ((a.op == "*" || a.op == "/") && r.Kind == TypeKind::Number))) {
      l.Optional = false;
      return l;
    }
    if (a.op == "*" && l.Kind == TypeKind::Number && isVectorLike(r)) {
      r.Optional = false;
      return r;
    }
    return kind(TypeKind::Any);
  }

  InferredType call(std::string_view t, size_t open, int depth) {
    std::string_view callee = trimSpace(t.substr(0, open));
    // The closing parenthesis is the last character, so two characters besides the callee are left
    // out: for "f(a)", open is 1 and the length is 4 - 1 - 2 = 1.
    std::string_view argText = t.substr(open + 1, t.size() - open - 2);
    std::vector<std::string> args =
        extractConstStringArgs(argText).value_or(std::vector<std::string>{});
    int colon = lastTopLevelByte(callee, ':');
    // Without a colon this is a plain function call. The standard-library table is asked before
    // the detector, so its answer wins for names both know.
    if (colon <= 0) {
      auto [lib, ok] = CoreStdlibReturnType(callee, firstCallArg(argText));
      if (ok) return lib;
      if (d_ != nullptr && d_->InferCallReturn) {
        auto [r, known] = d_->InferCallReturn(callee, args);
        if (known) return r;
      }
      return kind(TypeKind::Any);
    }
    std::string_view method = trimSpace(callee.substr(static_cast<size_t>(colon) + 1));
    std::string_view receiver = trimSpace(callee.substr(0, static_cast<size_t>(colon)));
    if (isIdent(method) && d_ != nullptr && d_->InferMethodReturn) {
      // The last colon was the split point, so in "a:b():c(x)" the receiver is "a:b()" and chains
      // resolve from the inside out. The receiver's type is passed on even when it is any, leaving
      // the decision to the detector.
      InferredType recv = type(receiver, depth + 1);
      auto [r, known] = d_->InferMethodReturn(recv, method, args);
      if (known) return r;
    }
    return kind(TypeKind::Any);
  }

  InferredType field(std::string_view t, size_t dot, int depth) {
    std::string_view object = trimSpace(t.substr(0, dot));
    std::string_view name = trimSpace(t.substr(dot + 1));
    if (!isIdent(name) || d_ == nullptr || !d_->InferFieldType) return kind(TypeKind::Any);
    InferredType obj = type(object, depth + 1);
    // Only named types have fields to look up here, so a field of a plain table or of an unknown
    // object is any.
    if (obj.Kind != TypeKind::Named || obj.Name.empty()) return kind(TypeKind::Any);
    auto [r, known] = d_->InferFieldType(obj, name);
    return known ? r : kind(TypeKind::Any);
  }

  int line_;
  // Held by reference, so the lookup must outlive the typer. inferSourceExprType ensures this by
  // using the object within a single call.
  const SourceTypeLookup& lookup_;
  const ExternalTypeDetector* d_;
  size_t budget_ = kWorkBudget;
};

}  // namespace

bool isNumberLiteralText(std::string_view text) {
  // Read as -?(?:0[xX][0-9A-Fa-f_]+|0[bB][01_]+|[0-9][0-9_]*(?:\.[0-9_]*)?(?:[eE][+-]?[0-9_]+)?)
  // reads the whole text. A digit opens every literal (after the sign).
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto digitOrSep = [&](char c) { return digit(c) || c == '_'; };
  const size_t digitAt = !text.empty() && text[0] == '-' ? 1 : 0;
  if (digitAt >= text.size() || !digit(text[digitAt])) return false;
  const std::string_view s = text.substr(digitAt);
  auto allOf = [](std::string_view r, auto pred) {
    return !r.empty() && std::all_of(r.begin(), r.end(), pred);
  };
  // The prefixed forms return at once instead of falling back to the decimal rule, and allOf
  // refuses an empty rest, so "0x" on its own is not a number.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    return allOf(s.substr(2), [&](char c) {
      return digitOrSep(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B'))
    return allOf(s.substr(2), [](char c) { return c == '0' || c == '1' || c == '_'; });
  // Starts at 1 because the first digit has been checked. For "1.5e-3" the index moves past the
  // dot to 2, the 5 to 3, the e to 4, the sign to 5 and the 3 to 6, which is the full length.
  size_t i = 1;
  auto skipDigits = [&] {
    const size_t from = i;
    while (i < s.size() && digitOrSep(s[i])) ++i;
    return i > from;
  };
  skipDigits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    skipDigits();
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // An exponent needs at least one digit or separator, so "1e" and "1e+" are refused, whereas
    // the digits after a dot may be missing.
    if (!skipDigits()) return false;
  }
  return i == s.size();
}

// A fresh typer per call gives every expression the full budget and depth. The detector may be
// null, and rules that depend on it are then skipped.
InferredType inferSourceExprType(std::string_view expr, int line, const SourceTypeLookup& lookup,
                                 const ExternalTypeDetector* detector) {
  return ExprTyper(line, lookup, detector).type(expr, 0);
}

// The order of the tests matters: an unset side gives way even to any, any then absorbs everything
// else, and nil turns into an optional mark on the other side.
InferredType joinWithExternalSubtype(const InferredType& a, const InferredType& b,
                                     const ExternalTypeDetector* detector) {
  if (a.Kind == TypeKind::Unset) return b;
  if (b.Kind == TypeKind::Unset) return a;
  if (a.Kind == TypeKind::Any || b.Kind == TypeKind::Any) return kind(TypeKind::Any);
  if (a.Kind == TypeKind::Nil && b.Kind == TypeKind::Nil) return a;
  if (a.Kind == TypeKind::Nil) return optionalOf(b);
  if (b.Kind == TypeKind::Nil) return optionalOf(a);
  if (a.Kind == TypeKind::Named && b.Kind == TypeKind::Named) {
    const bool opt = a.Optional || b.Optional;
    if (a.Name == b.Name) return named(a.Name, opt);
    if (detector != nullptr && detector->IsSubtype) {
      // Of two related names the wider one is kept, since a value from either side must fit: if a
      // is a subtype of b, the result is b.
      if (detector->IsSubtype(a.Name, b.Name)) return named(b.Name, opt);
      if (detector->IsSubtype(b.Name, a.Name)) return named(a.Name, opt);
    }
  }
  // Reached by unrelated names and by all remaining pairs of kinds.
  return a.Join(b);
}

// Types "left or right". A nil on the left is replaced by the right operand, so between named
// types the result is usually optional only if the right side is.
InferredType inferOrFallbackType(const InferredType& left, const InferredType& right,
                                 const ExternalTypeDetector* detector, std::string_view rightText) {
  if (left.Kind == TypeKind::Unset || left.Kind == TypeKind::Nil) return right;
  if (left.Kind == TypeKind::Named && right.Kind == TypeKind::Named) {
    if (left.Name == right.Name) return named(left.Name, right.Optional);
    if (detector != nullptr && detector->IsSubtype && detector->IsSubtype(left.Name, right.Name)) {
      // When the fallback is a child lookup, the narrower type on the left is kept in place of the
      // wider one the lookup yields. Here an optional mark from either side survives.
      if (rightText.find(":WaitForChild(") != std::string_view::npos ||
          rightText.find(":FindFirstChild(") != std::string_view::npos) {
        return named(left.Name, left.Optional || right.Optional);
      }
      return named(right.Name, right.Optional);
    }
  }
  // A plain join would turn this into any, so the known name on the left is saved first.
  if (left.Kind == TypeKind::Named && right.Kind == TypeKind::Any) return named(left.Name, false);
  return joinWithExternalSubtype(left, right, detector);
}

// Gives opening minus closing braces on one line: "}, {" is 0 and "f({" is 1. Braces inside
// strings do not count, and an unclosed quote hides the rest of the line.
int netBraceDelta(std::string_view line) {
  // Only braces move the count: most lines hold none.
  if (line.find('{') == std::string_view::npos && line.find('}') == std::string_view::npos)
    return 0;
  int delta = 0;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (isQuote(c)) {
      i = skipLiteral(line, i);
      continue;
    }
    // Two dashes start a comment, so the braces after them are ignored. Literals are skipped
    // first, which keeps dashes inside a string from ending the count.
    if (c == '-' && i + 1 < line.size() && line[i + 1] == '-') break;
    if (c == '{') ++delta;
    if (c == '}') --delta;
    ++i;
  }
  return delta;
}

// Scans from the end to find the partner of the last closing parenthesis. For "f(a)(b)" that is
// index 4, so call sees "f(a)" as the callee. Returns -1 when there is no partner.
int matchingOpenParen(std::string_view text) {
  int depth = 0;
  for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
    const char c = text[static_cast<size_t>(i)];
    if (isQuote(c)) {
      // Going backward, the first quote met closes a literal, so everything down to its opening
      // quote is skipped. If none is found, j becomes -1 and the outer loop ends without a match.
      int j = i - 1;
      while (j >= 0 && !(text[static_cast<size_t>(j)] == c &&
                         (j == 0 || text[static_cast<size_t>(j - 1)] != '\\'))) {
        --j;
      }
      i = j;  // the opening quote; the loop steps past it
      continue;
    }
    if (c == ')') {
      ++depth;
    } else if (c == '(') {
      if (depth == 1) return i;
      --depth;
    }
  }
  return -1;
}

// The outer pair goes only if its two ends belong together: "((a))" becomes "a", but "(a)(b)"
// stays, because its last parenthesis pairs with index 3 and not 0.
std::string_view stripOuterParens(std::string_view text) {
  while (text.size() >= 2 && text.front() == '(' && text.back() == ')' &&
         matchingOpenParen(text) == 0) {
    text = trimSpace(text.substr(1, text.size() - 2));
  }
  return text;
}

// Returns -1 if there is no match. In "a.b(c.d).e" the dot inside the call is passed over and the
// result for a dot is 8.
int lastTopLevelByte(std::string_view text, char b) {
  int last = -1;
  scanCode(text, [&](size_t i, char c, bool top) {
    if (top && c == b) last = static_cast<int>(i);
    return true;
  });
  return last;
}

// There is at least one piece even for empty text, which firstCallArg relies on when it takes the
// front. Pieces are not trimmed, and a trailing separator leaves an empty last piece.
std::vector<std::string_view> splitTopLevel(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  scanCode(text, [&](size_t i, char c, bool top) {
    if (top && c == sep) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
    return true;
  });
  out.push_back(text.substr(start));
  return out;
}

// Returns at least two operands or nullopt. The keyword must have a blank or ")" before it and a
// blank or "(" after it, so the "or" inside "color" is no split point. kw must not be empty, as
// its first character is read.
std::optional<std::vector<std::string_view>> splitTopLevelKeyword(std::string_view text,
                                                                  std::string_view kw) {
  // Every split point is an occurrence of kw: a text without one has none.
  if (text.find(kw) == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> out;
  size_t start = 0;
  size_t skipUntil = 0;
  scanCode(text, [&](size_t i, char c, bool top) {
    if (i < skipUntil || !top || i == 0 || c != kw[0]) return true;
    const char before = text[i - 1];
    if (before != ' ' && before != '\t' && before != ')') return true;
    // A keyword at the very end has no right operand and is not a split. The same test keeps the
    // read of the following character in range.
    if (text.substr(i, kw.size()) != kw || i + kw.size() >= text.size()) return true;
    const char after = text[i + kw.size()];
    if (after != ' ' && after != '\t' && after != '(') return true;
    out.push_back(trimSpace(text.substr(start, i - start)));
    start = i + kw.size();
    skipUntil = start;
    return true;
  });
  if (out.empty()) return std::nullopt;
  out.push_back(trimSpace(text.substr(start)));
  return out;
}

// Positions are kept: an argument that is not a quoted literal becomes an empty string, so "Part",
// x gives two entries with the second one empty. An empty argument list gives nullopt instead.
std::optional<std::vector<std::string>> extractConstStringArgs(std::string_view args) {
  if (trimSpace(args).empty()) return std::nullopt;
  std::vector<std::string> out;
  for (std::string_view piece : splitTopLevel(args, ',')) {
    std::string_view p = trimSpace(piece);
    if (p.size() >= 2 && (p[0] == '"' || p[0] == '\'') && p.back() == p[0]) {
      out.emplace_back(p.substr(1, p.size() - 2));
    } else {
      out.emplace_back();
    }
  }
  return out;
}

// Collects the branch values and leaves out the conditions. In "if a then if b then 1 else 2 else
// 3" the inner if raises nesting and its else lowers it again, so the branches are "if b then 1
// else 2" and "3".
std::optional<std::vector<std::string_view>> extractIfExprBranches(std::string_view text) {
  if (!startsWith(text, "if ") && !startsWith(text, "if(")) return std::nullopt;
  std::vector<std::string_view> out;
  int nesting = 0;
  bool inCondition = true;
  size_t branchStart = 0;
  size_t wordEnd = 0;  // words are read whole; positions inside one are passed over
  bool done = false;
  scanCode(text, [&](size_t i, char c, bool top) {
    if (i < wordEnd || !identByte(c)) return true;
    size_t e = i;
    while (e < text.size() && identByte(text[e])) ++e;
    // Set before the top-level test, so no word is entered halfway. Reading "elseif" whole keeps
    // its tail from being taken as a nested "if".
    wordEnd = e;
    if (!top) return true;
    std::string_view w = text.substr(i, e - i);
    if (w == "if") {
      // The "if" at index 0 is the expression itself; only later ones are nested.
      if (i > 0) ++nesting;
    } else if (nesting > 0) {
      // The else ends the nested expression's claim on keywords, as an if expression has exactly
      // one. Its own elseif and then are ignored while nesting is above zero.
      if (w == "else") --nesting;
    } else if (inCondition) {
      if (w == "then") {
        inCondition = false;
        branchStart = e;
      }
    } else if (w == "elseif") {
      out.push_back(trimSpace(text.substr(branchStart, i - branchStart)));
      inCondition = true;
    } else if (w == "else") {
      out.push_back(trimSpace(text.substr(branchStart, i - branchStart)));
      // The final branch runs to the end of the text, so the scan can stop here. Text that never
      // reaches this else gives nullopt.
      out.push_back(trimSpace(text.substr(e)));
      done = true;
      return false;
    }
    return true;
  });
  if (!done) return std::nullopt;
  return out;
}

bool hasTopLevelComparison(std::string_view text) {
  // Every comparison operator holds "<", ">" or "=".
  if (text.find('=') == std::string_view::npos && text.find('<') == std::string_view::npos &&
      text.find('>') == std::string_view::npos)
    return false;
  bool found = false;
  scanCode(text, [&](size_t i, char c, bool top) {
    if (!top) return true;
    const bool nextEq = i + 1 < text.size() && text[i + 1] == '=';
    // "<=" and ">=" are caught by their first character, while "=" and "~" need a following "=". A
    // ">" right after "-" is an arrow and not a comparison.
    if (c == '<' || (c == '>' && (i == 0 || text[i - 1] != '-')) ||
        ((c == '=' || c == '~') && nextEq)) {
      found = true;
      return false;
    }
    return true;
  });
  return found;
}

bool hasTopLevelConcat(std::string_view text) {
  if (text.find("..") == std::string_view::npos) return false;
  bool found = false;
  scanCode(text, [&](size_t i, char c, bool top) {
    // Later dots of a run are skipped so that each run is measured once, from its first dot. Only
    // a run of exactly two is a concat; three dots are varargs.
    if (!top || c != '.' || (i > 0 && text[i - 1] == '.')) return true;
    size_t run = 0;
    while (i + run < text.size() && text[i + run] == '.') ++run;
    if (run == 2) {
      found = true;
      return false;
    }
    return true;
  });
  return found;
}

// Finds the loosest top-level binary operator: 1 for plus and minus, 2 for multiplication,
// division and modulo, 3 for power. A bestPrec of 4 means none was found. "a + b * c" is split at
// the plus.
ArithSplit splitTopLevelArith(std::string_view text) {
  // Most texts hold no operator byte at all.
  static constexpr std::string_view kOperators = "+-*/%^";
  if (std::none_of(kOperators.begin(), kOperators.end(),
                   [&](char op) { return text.find(op) != std::string_view::npos; }))
    return {};
  nesting depth;
  char prev = 0;  // last character that is not a blank, 0 at the start
  int bestPrec = 4;
  size_t bestPos = 0, bestLen = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (isQuote(c)) {
      i = skipLiteral(text, i);
      // A literal ends an operand, so prev must show it; otherwise an operator after a string
      // would look like a prefix sign.
      prev = c;
      continue;
    }
    // Read before the step, in the same order as scanCode uses.
    const bool top = depth.top();
    depth.step(c);
    int prec = 0;
    size_t len = 1;
    if (c == '+' || c == '-') {
      prec = 1;
    } else if (c == '*' || c == '%') {
      prec = 2;
    } else if (c == '/') {
      prec = 2;
      if (i + 1 < text.size() && text[i + 1] == '/') len = 2;
    } else if (c == '^') {
      prec = 3;
    }
    if (prec != 0 && top && prev != 0) {
      static constexpr std::string_view kPrefixContext = "([{%*+,-/^";
      // An operator right after another operator, an opening bracket or a comma is a sign: in "a *
      // -b" the minus is passed over and the split falls on "*".
      const bool afterOperator = kPrefixContext.find(prev) != std::string_view::npos;
      // The sign in "1e-5" belongs to the number, which shows in a digit and an e directly before
      // it.
      const bool exponent = (c == '+' || c == '-') && i >= 2 &&
                            (text[i - 1] == 'e' || text[i - 1] == 'E') && text[i - 2] >= '0' &&
                            text[i - 2] <= '9';
      // Accepting equal precedence moves the split to the last such operator, so "a - b - c"
      // becomes "a - b" and "c", matching left-to-right grouping.
      if (!afterOperator && !exponent && prec <= bestPrec) {
        bestPrec = prec;
        bestPos = i;
        bestLen = len;
      }
    }
    if (c != ' ' && c != '\t') prev = text[i + len - 1];
    i += len;
  }
  ArithSplit out;
  // An operator with nothing after it gives no split, so both operands of a found split have text
  // to read.
  if (bestPrec == 4 || bestPos == 0 || bestPos + bestLen >= text.size()) return out;
  out.left = trimSpace(text.substr(0, bestPos));
  out.op = text.substr(bestPos, bestLen);
  out.right = trimSpace(text.substr(bestPos + bestLen));
  out.found = true;
  return out;
}

}  // namespace decompiler

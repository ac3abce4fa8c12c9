// Typed register renaming, the last naming pass over the script text: register locals that no
// other rule named, and annotated register parameters, take a name made of a stem for their type
// and a number (num0, str1, tbl0, player0, cframe0). Types come from declarations, annotations
// and the values the text assigns; whatever cannot be typed keeps its generated name.
#include <algorithm>
#include <deque>

#include "core/literals.h"
#include "lines/lines.h"
#include "types/internal.h"

namespace decompiler {

namespace {

struct typedRegBinding {
  int id = 0;
  std::string name;
  int declLine = 0;
  int scopeStart = 0;
  int scopeEnd = 0;
  int indent = 0;
  bool bare = false;
  bool isParam = false;
  bool isLocalFunc = false;
  bool shadowOnly = false;
  bool hasUnknownAssign = false;
  std::string initExpr;
  int position = 0;  // which value of initExpr (a call's results) the binding takes
  InferredType fixedType;
  std::vector<smartLocalAssign> assigns;
};

bool knownType(const InferredType& t) {
  return t.Kind != TypeKind::Unset && t.Kind != TypeKind::Any;
}

bool sameType(const InferredType& a, const InferredType& b) {
  return a.Kind == b.Kind && a.Optional == b.Optional && a.Name == b.Name;
}

InferredType anyType() { return InferredType{TypeKind::Any, false, {}}; }

// The type an annotation fixes: any when there is none or it says nothing usable.
InferredType annotationType(std::string_view annotation) {
  if (annotation.empty()) return anyType();
  InferredType t = parseAnnotationType(annotation);
  return knownType(t) ? t : anyType();
}

// (name, annotation) of one parameter or target piece, both trimmed.
std::pair<std::string_view, std::string_view> splitPiece(std::string_view piece) {
  piece = trimSpace(piece);
  const size_t colon = piece.find(':');
  if (colon == std::string_view::npos) return {piece, {}};
  return {trimSpace(piece.substr(0, colon)), trimSpace(piece.substr(colon + 1))};
}

// Whether some line holds the register prefix followed by a digit: every name the pass renames
// is written so on its declaration line.
bool mentionsGeneratedReg(const Lines& lines, std::string_view prefix) {
  for (const std::string& line : lines) {
    for (size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at + 1)) {
      const size_t next = at + prefix.size();
      if (next < line.size() && line[next] >= '0' && line[next] <= '9') return true;
    }
  }
  return false;
}

class Renamer {
 public:
  Renamer(Lines& lines, std::string_view prefix, const ExternalTypeDetector* detector)
      : lines_(lines), prefix_(prefix), detector_(detector), text_(lines, prefix) {}

  void run() {
    collectBindings();
    // Only a binding with a generated register name is ever renamed; without one, the types of
    // the others decide nothing.
    if (std::none_of(bindings_.begin(), bindings_.end(), [&](const typedRegBinding& b) {
          return !b.shadowOnly && isGeneratedReg(b.name, prefix_);
        })) {
      return;
    }
    scopes_.finish();
    collectAssignments();
    findReturnShapes();
    inferTypes();
    for (const typedRegBinding& b : bindings_) rename(b);
  }

 private:
  int blockEnd(int index, int depth) const { return text_.layout().blockEnd(index, depth); }

  typedRegBinding& add(std::string_view name, int declLine, int scopeStart, int scopeEnd,
                       int indent) {
    const int id = static_cast<int>(bindings_.size());
    typedRegBinding& b = bindings_.emplace_back();
    b.id = id;
    b.name = std::string(name);
    b.declLine = declLine;
    b.scopeStart = scopeStart;
    b.scopeEnd = scopeEnd;
    b.indent = indent;
    scopes_.add(b.name, b.id, declLine, scopeStart, scopeEnd);
    return b;
  }

  void collectBindings() {
    const int n = static_cast<int>(lines_.size());
    depth_.assign(static_cast<size_t>(n), 0);
    int running = 0;
    for (int i = 0; i < n; ++i) {
      depth_[static_cast<size_t>(i)] = running;
      running = std::max(0, running + netBraceDelta(lines_[static_cast<size_t>(i)]));
    }
    for (int m = 0; m < n; ++m) {
      const std::string& raw = lines_[static_cast<size_t>(m)];
      std::string_view t = trimSpace(raw);
      if (t.empty() || startsWith(t, "--")) continue;
      const int ind = indentOf(raw);
      const bool top = depth_[static_cast<size_t>(m)] == 0;
      if (top && t.find("local function") != std::string_view::npos) {
        if (const std::string_view name = matchLocalFunctionName(raw); !name.empty()) {
          typedRegBinding& b = add(name, m, m, blockEnd(m, ind), ind);
          b.isLocalFunc = true;
          b.fixedType = InferredType{TypeKind::Function, false, {}};
        }
      }
      collectParams(raw, m, ind);
      if (!top) continue;
      if (startsWith(t, "for ")) {
        collectLoop(t, m, ind);
        continue;
      }
      const std::string_view decl = withoutNativeAttr(t);
      if (startsWith(decl, "local ") && !startsWith(decl, "local function "))
        collectLocal(raw, decl, m, ind);
    }
  }

  void collectParams(const std::string& raw, int m, int ind) {
    if (raw.find("function") == std::string::npos) return;  // what every head holds
    auto [open, close] = findFuncParamParens(raw);
    if (open < 0 || open >= close) return;
    std::string_view inner = trimSpace(std::string_view(raw).substr(
        static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1)));
    if (inner.empty()) return;
    const int end = blockEnd(m, ind + 4);
    for (std::string_view piece : splitTopLevel(inner, ',')) {
      piece = trimSpace(piece);
      if (piece.empty() || piece == "..." || piece == "_") continue;
      auto [name, annotation] = splitPiece(piece);
      if (!isIdentString(name)) continue;
      typedRegBinding& b = add(name, m, m + 1, end, ind + 4);
      b.isParam = true;
      b.fixedType = annotationType(annotation);
    }
  }

  void collectLoop(std::string_view t, int m, int ind) {
    const int end = blockEnd(m, ind + 4);
    if (const std::optional<std::string_view> name = matchNumericForName(t)) {
      std::string_view v = trimSpace(*name);
      if (isIdentString(v)) {
        typedRegBinding& b = add(v, m, m + 1, end, ind + 4);
        b.shadowOnly = true;
        b.fixedType = InferredType{TypeKind::Number, false, {}};
      }
    } else if (const std::optional<std::string_view> names = matchGenericForNames(t)) {
      for (std::string_view v : splitTopLevel(*names, ',')) {
        v = trimSpace(v);
        if (!isIdentString(v)) continue;
        typedRegBinding& b = add(v, m, m + 1, end, ind + 4);
        b.shadowOnly = true;
        b.fixedType = anyType();
      }
    }
  }

  void collectLocal(const std::string& raw, std::string_view t, int m, int ind) {
    const int end = blockEnd(m, ind);
    const bool hasValue = raw.find('=') != std::string::npos;
    if (std::optional<LocalInitMatch> init; hasValue && (init = matchInitLocal(raw))) {
      typedRegBinding& b = add(init->name, m, m, end, ind);
      b.initExpr = std::string(trimSpace(init->value));
      InferredType fixed = parseAnnotationType(init->annotation);
      if (!trimSpace(init->annotation).empty() && knownType(fixed)) b.fixedType = fixed;
      return;
    }
    std::string_view targets = t.substr(6);
    if (size_t eq = targets.find('='); eq != std::string_view::npos)
      targets = targets.substr(0, eq);
    if (targets.find(',') == std::string_view::npos) {
      if (const std::optional<BareLocalMatch> bare = matchBareLocal(raw)) {
        typedRegBinding& b = add(bare->name, m, m, end, ind);
        b.bare = true;
        InferredType fixed = parseAnnotationType(bare->annotation);
        if (!trimSpace(bare->annotation).empty() && knownType(fixed)) b.fixedType = fixed;
      }
      return;
    }
    // Several targets: each one's value is known when it is one value of the list, or one
    // value of the call that ends it (position > 0 of the function's returns).
    std::vector<std::string> values;
    if (size_t eq = t.find('='); eq != std::string_view::npos && eq + 1 < t.size() &&
                                 t[eq + 1] != '=' && statementEnd(lines_, m, ind) == m + 1) {
      values = splitTopLevelParams(t.substr(eq + 1));
    }
    size_t k = 0;
    for (std::string_view piece : splitTopLevel(targets, ',')) {
      auto [n, a] = splitPiece(piece);
      const size_t at = k++;
      if (!isIdentString(n)) continue;
      typedRegBinding& b = add(n, m, m, end, ind);
      b.fixedType = annotationType(a);
      if (!trimSpace(a).empty() || values.empty() || !isGeneratedReg(n, prefix_)) {
        b.shadowOnly = true;
        continue;
      }
      b.fixedType = InferredType{};
      if (at + 1 < values.size()) {
        b.initExpr = std::string(trimSpace(values[at]));
      } else {
        b.initExpr = std::string(trimSpace(values.back()));
        b.position = static_cast<int>(at + 1 - values.size());
      }
    }
  }

  void collectAssignments() {
    const int n = static_cast<int>(lines_.size());
    for (int e = 0; e < n; ++e) {
      const std::string& raw = lines_[static_cast<size_t>(e)];
      std::string_view t = trimSpace(raw);
      if (depth_[static_cast<size_t>(e)] != 0 || t.empty() || startsWith(t, "--") ||
          startsWith(t, "local ") || startsWith(t, "return ")) {
        continue;
      }
      const size_t at = afterLeadingName(raw);
      if (at == std::string_view::npos) continue;
      const char next = raw[at];
      const bool compound = next == '+' || next == '-' || next == '*' || next == '/' ||
                            next == '%' || next == '^' || next == '.';
      std::optional<AssignMatch> a;
      if (compound && (a = matchAssign(raw, AssignShape::Compound))) {
        const int id = scopes_.visible(a->target, e);
        if (id < 0) continue;
        std::string value;
        if (a->op == "..=") {
          value = "\"\"";
        } else {
          value.append(a->target).append(" ").append(a->op.substr(0, a->op.size() - 1));
          value.append(" (").append(trimSpace(a->value)).append(")");
        }
        bindings_[static_cast<size_t>(id)].assigns.push_back({e, std::move(value)});
      } else if (next == ',' && (a = matchAssign(raw, AssignShape::Several))) {
        for (std::string_view target : splitTopLevel(a->target, ',')) {
          const int id = scopes_.visible(trimSpace(target), e);
          if (id >= 0) bindings_[static_cast<size_t>(id)].hasUnknownAssign = true;
        }
      } else if (next == '=' && (a = matchAssign(raw, AssignShape::Plain))) {
        std::string_view r = trimSpace(a->value);
        if (startsWith(r, "=") || endsWith(r, ",")) continue;
        const int id = scopes_.visible(a->target, e);
        if (id >= 0) bindings_[static_cast<size_t>(id)].assigns.push_back({e, std::string(r)});
      }
    }
  }

  // Local functions whose every return gives back the same thing: one of their parameters
  // unchanged (nothing assigns it), or always a value of one literal kind (a table constructor, a
  // string, a number, a boolean). The body ends with that return, and nothing assigns the
  // function. A call of one has the type of that argument or that kind.
  void findReturnShapes() {
    shapes_.assign(bindings_.size(), ReturnShape{});
    for (const typedRegBinding& b : bindings_) {
      if (!b.isLocalFunc || b.hasUnknownAssign || !b.assigns.empty()) continue;
      const std::string& header = lines_[static_cast<size_t>(b.declLine)];
      auto [open, close] = findFuncParamParens(header);
      if (open < 0 || open >= close) continue;
      const std::vector<std::string> params = splitTopLevelParams(std::string_view(header).substr(
          static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1)));
      const int bodyEnd = blockEnd(b.declLine, b.indent + 4);
      // The last statement of the body, read from its first line.
      int last = bodyEnd - 1;
      while (last > b.declLine && (text_.layout().blank(last) ||
                                   indentOf(lines_[static_cast<size_t>(last)]) != b.indent + 4 ||
                                   startsWith(trimSpace(lines_[static_cast<size_t>(last)]), "}"))) {
        --last;
      }
      if (last <= b.declLine ||
          !startsWith(trimSpace(lines_[static_cast<size_t>(last)]), "return "))
        continue;
      ReturnShape shape;
      bool same = true, nested = false;
      std::vector<std::string> written;  // parameters the body assigns
      std::vector<std::string_view> paramNames;
      for (const std::string& p : params) paramNames.push_back(splitPiece(p).first);
      std::vector<std::string_view> toks;  // one buffer for every line of the body
      std::string masked;
      for (int l = b.declLine + 1; l < bodyEnd && same; ++l) {
        std::string_view t = trimSpace(lines_[static_cast<size_t>(l)]);
        toks.clear();
        tokenizeViewsInto(t, toks, masked);
        for (size_t j = 0; j < toks.size() && same; ++j) {
          if (toks[j] == "function") nested = true;
          if (toks[j] == "return") {
            if (j != 0) same = false;
            continue;
          }
          // A parameter written (a target before an assignment sign) is no longer the argument.
          if (std::find(paramNames.begin(), paramNames.end(), toks[j]) != paramNames.end() &&
              assignsToken(toks, j)) {
            written.emplace_back(toks[j]);
          }
        }
        if (!same || toks.empty() || toks[0] != "return") continue;
        const std::string_view value = trimSpace(t.substr(6));
        const std::vector<std::string> values = splitTopLevelParams(value);
        ReturnShape one;
        if (values.size() == 1) {
          for (size_t k = 0; k < paramNames.size(); ++k)
            if (paramNames[k] == value && value != "...") one.param = static_cast<int>(k);
          if (one.param < 0) one.literal = literalKindOf(value);
        } else if (values.size() > 1 && !endsWith(value, ",")) {
          one.literal = literalKindOf(trimSpace(values[0]));
          for (size_t k = 1; k < values.size() && !one.literal.empty(); ++k) {
            one.more.push_back(literalKindOf(trimSpace(values[k])));
            if (one.more.back().empty()) one.literal = {};
          }
        }
        if (one.param < 0 && one.literal.empty()) same = false;
        if (!same) break;
        if (shape.param < 0 && shape.literal.empty()) {
          shape = one;
        } else if (shape.param != one.param || shape.literal != one.literal ||
                   shape.more != one.more) {
          same = false;
        }
      }
      if (same && shape.param >= 0 &&
          std::find(written.begin(), written.end(), paramNames[static_cast<size_t>(shape.param)]) !=
              written.end()) {
        same = false;
      }
      if (same && !shape.literal.empty() && nested) same = false;
      if (same) shapes_[static_cast<size_t>(b.id)] = shape;
    }
  }

  // A literal of the kind of a returned value, or "" when the value is not one literal.
  static std::string_view literalKindOf(std::string_view value) {
    if (value == "{" || (startsWith(value, "{") && endsWith(value, "}"))) return "{}";
    if (value == "true" || value == "false") return "true";
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\') {
          ++i;
        } else if (value[i] == '"') {
          return {};
        }
      }
      return "\"\"";
    }
    if (isNumberLiteralText(value)) return "0";
    return {};
  }

  // toks[j] stands before a plain or compound assignment sign of its statement.
  static bool assignsToken(const std::vector<std::string_view>& toks, size_t j) {
    for (size_t k = j + 1; k < toks.size(); ++k) {
      const std::string_view s = toks[k];
      if (s == "=" ||
          (s.size() >= 2 && s.back() == '=' && s != "==" && s != "~=" && s != "<=" && s != ">=")) {
        return true;
      }
    }
    return false;
  }

  // The expression a call of such a function stands for: its argument, as often as the calls
  // nest, or a literal of its kind; the expression itself otherwise.
  std::string_view throughIdentity(std::string_view expr, int line) const {
    for (int depth = 0; depth < 8; ++depth) {
      const size_t open = expr.find('(');
      if (open == std::string_view::npos || open == 0 || expr.back() != ')') break;
      const std::string_view callee = trimSpace(expr.substr(0, open));
      if (!isIdentString(callee)) break;
      const int id = scopes_.visible(callee, line);
      if (id < 0) break;
      const ReturnShape& shape = shapes_[static_cast<size_t>(id)];
      if (shape.param < 0 && shape.literal.empty()) break;
      // The "(" after the callee must close at the end: one call, not f(a)(b) or f(a) + g(b).
      const size_t closeAt = closingBracket(expr, open);
      if (closeAt != expr.size() - 1) break;
      if (!shape.literal.empty()) return shape.literal;
      const std::vector<std::string> args =
          splitTopLevelParams(expr.substr(open + 1, closeAt - open - 1));
      const size_t k = static_cast<size_t>(shape.param);
      if (k >= args.size()) break;
      // The argument is a substring of expr: a view of it stays valid.
      const std::string_view arg = trimSpace(args[k]);
      const size_t at = expr.find(arg, open + 1);
      if (arg.empty() || at == std::string_view::npos) break;
      expr = expr.substr(at, arg.size());
    }
    return expr;
  }

  // The bracket that closes the one at `open` (strings skipped), or npos.
  static size_t closingBracket(std::string_view expr, size_t open) {
    int level = 0;
    for (size_t i = open; i < expr.size(); ++i) {
      const char c = expr[i];
      if (c == '"') {
        for (++i; i < expr.size() && expr[i] != '"'; ++i)
          if (expr[i] == '\\') ++i;
        continue;
      }
      if (c == '(' || c == '{' || c == '[') ++level;
      if ((c == ')' || c == '}' || c == ']') && --level == 0) return i;
    }
    return std::string_view::npos;
  }

  // A literal of the kind of value `position` (> 0) of the call expr, "" when unknown.
  std::string_view laterResult(std::string_view expr, int line, int position) const {
    const size_t open = expr.find('(');
    if (open == std::string_view::npos || open == 0 || expr.back() != ')') return {};
    const std::string_view callee = trimSpace(expr.substr(0, open));
    if (!isIdentString(callee) || closingBracket(expr, open) != expr.size() - 1) return {};
    const int id = scopes_.visible(callee, line);
    if (id < 0) return {};
    const ReturnShape& shape = shapes_[static_cast<size_t>(id)];
    if (shape.literal.empty() || static_cast<size_t>(position) > shape.more.size()) return {};
    return shape.more[static_cast<size_t>(position) - 1];
  }

  void inferTypes() {
    types_.resize(bindings_.size());
    for (const typedRegBinding& b : bindings_) types_[static_cast<size_t>(b.id)] = b.fixedType;
    // A binding's type is a function of the types its evaluation looked up: when none of them
    // changed since its last evaluation, evaluating it again gives the same type. Every change
    // takes the next step number; reads[id] lists the bindings the last evaluation of id found.
    const size_t count = bindings_.size();
    std::vector<uint32_t> changedAt(count, 0), evaluatedAt(count, 0);
    std::vector<std::vector<int>> reads(count);
    std::vector<bool> evaluated(count, false);
    uint32_t step = 0;
    std::vector<int>* reading = nullptr;
    const SourceTypeLookup lookup = [&](std::string_view name, int line, InferredType& out) {
      const int id = scopes_.visible(name, line);
      if (id < 0) return false;
      if (reading != nullptr) reading->push_back(id);
      if (!knownType(types_[static_cast<size_t>(id)])) return false;
      out = types_[static_cast<size_t>(id)];
      return true;
    };
    auto unchangedSince = [&](size_t id) {
      if (!evaluated[id]) return false;
      for (int r : reads[id])
        if (changedAt[static_cast<size_t>(r)] > evaluatedAt[id]) return false;
      return true;
    };
    for (int iteration = 0; iteration < 6; ++iteration) {
      bool changed = false;
      for (const typedRegBinding& b : bindings_) {
        if (b.fixedType.Kind != TypeKind::Unset) continue;
        const size_t id = static_cast<size_t>(b.id);
        InferredType& stored = types_[id];
        if (b.hasUnknownAssign) {
          if (!sameType(stored, anyType())) {
            stored = anyType();
            changedAt[id] = ++step;
            changed = true;
          }
          continue;
        }
        if (unchangedSince(id)) continue;
        evaluated[id] = true;
        evaluatedAt[id] = step;
        reads[id].clear();
        reading = &reads[id];
        InferredType t;
        if (b.bare) {
          t.Kind = TypeKind::Nil;
        } else if (!b.initExpr.empty()) {
          std::string_view value = b.position == 0
                                       ? throughIdentity(b.initExpr, b.declLine)
                                       : laterResult(b.initExpr, b.declLine, b.position);
          if (!value.empty()) t = inferSourceExprType(value, b.declLine, lookup, detector_);
          // The binding's own assignments below may read it (r += 1).
          if (knownType(t) && stored.Kind == TypeKind::Unset) {
            stored = t;
            changedAt[id] = ++step;
          }
        }
        for (const smartLocalAssign& a : b.assigns) {
          if (a.rhs == b.name) continue;
          t = joinWithExternalSubtype(
              t, inferSourceExprType(throughIdentity(a.rhs, a.line), a.line, lookup, detector_),
              detector_);
        }
        reading = nullptr;
        if (!sameType(stored, t)) {
          stored = std::move(t);
          changedAt[id] = ++step;
          changed = true;
        }
      }
      if (!changed) break;
    }
  }

  // The scope of a local ends early where the same block declares the name again; that line's
  // value may still read this binding (its tail line), unless it declares a local function or
  // no value.
  void scopeOf(const typedRegBinding& b, int& end, int& tail) const {
    end = b.scopeEnd;
    tail = -1;
    if (b.isParam) return;
    const int from = b.isLocalFunc ? b.declLine + 1 : statementEnd(lines_, b.declLine, b.indent);
    for (int l : text_.linesWith(b.name, from, end)) {
      const std::string& line = lines_[static_cast<size_t>(l)];
      std::string_view t = trimSpace(line);
      if (t.empty() || indentOf(line) != b.indent) continue;
      if (!localDeclaresName(t, b.name) && !localFuncDeclaresName(t, b.name)) continue;
      end = l;
      std::string_view rest = withoutNativeAttr(t);
      if (!startsWith(rest, "local function ") && rest.find('=') != std::string_view::npos)
        tail = l;
      return;
    }
  }

  void rename(const typedRegBinding& b) {
    if (b.shadowOnly || !isGeneratedReg(b.name, prefix_)) return;
    const std::string stem = typeNamePrefix(types_[static_cast<size_t>(b.id)]);
    if (stem.empty() || (b.isParam && b.hasUnknownAssign)) return;
    int end = 0, tail = -1;
    scopeOf(b, end, tail);
    const std::string fresh = text_.alloc(stem, b.declLine, end, b.indent, b.isParam);
    if (fresh.empty() || fresh == b.name) return;
    const std::string& old = b.name;
    const std::string decl = lines_[static_cast<size_t>(b.declLine)];

    if (b.isParam) {
      auto [open, close] = findFuncParamParens(decl);
      if (open < 0 || open >= close) return;
      std::vector<std::string> pieces = splitTopLevelParams(std::string_view(decl).substr(
          static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1)));
      bool found = false;
      std::string list;
      for (std::string& piece : pieces) {
        auto [name, annotation] = splitPiece(piece);
        std::string text(trimSpace(piece));
        if (!found && name == old) {
          found = true;
          text = annotation.empty() ? fresh : fresh + ": " + std::string(annotation);
        }
        if (!list.empty()) list += ", ";
        list += text;
      }
      if (!found) return;
      text_.setLine(b.declLine, decl.substr(0, static_cast<size_t>(open) + 1) + list +
                                    decl.substr(static_cast<size_t>(close)));
      text_.replaceInScope(b.scopeStart, end, b.indent, old, fresh);
      return;
    }

    if (b.isLocalFunc) {
      const std::string head = std::string(static_cast<size_t>(b.indent), ' ') + "local function ";
      if (!startsWith(decl, head + old)) return;
      std::string renamed = head + fresh + decl.substr(head.size() + old.size());
      StrippedParams sp = stripParameters(renamed);
      text_.setLine(b.declLine, std::move(renamed));
      // A parameter of the same old name keeps it inside the body; the uses after the body
      // follow the function's new name.
      const bool paramHides = sp.params && sp.params->count(old) != 0;
      text_.replaceInScope(paramHides ? blockEnd(b.declLine, b.indent + 4) : b.declLine + 1, end,
                           b.indent, old, fresh);
      if (tail >= 0) renameTail(tail, b.indent, old, fresh);
      return;
    }

    // A local: only its name on the declaration line changes; the annotation and the value stay
    // (the value still reads the earlier variable).
    size_t cut = std::string::npos;
    if (b.bare) {
      cut = decl.find(':');
    } else {
      const size_t eq = decl.find('=');
      if (eq == std::string::npos) return;
      const size_t colon = decl.find(':');
      cut = colon < eq ? colon : eq;
    }
    const std::string_view declView(decl);
    text_.setLine(b.declLine, replaceIdentInLine(declView.substr(0, cut), old, fresh) +
                                  std::string(cut == std::string::npos ? std::string_view()
                                                                       : declView.substr(cut)));
    text_.replaceInScope(statementEnd(lines_, b.declLine, b.indent), end, b.indent, old, fresh);
    if (tail >= 0) renameTail(tail, b.indent, old, fresh);
  }

  // The statement that declares the name again reads this binding in its value: the value is
  // renamed on the first line and on every continuation line of the statement (a table
  // constructor, a call with a function literal), except where a function literal's parameter or a
  // nested local rebinds the name.
  void renameTail(int tail, int indent, const std::string& old, const std::string& fresh) {
    const std::string line = lines_[static_cast<size_t>(tail)];
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    int hiddenUntil = 0;
    StrippedParams sp = stripParameters(line);
    if (sp.params && sp.params->count(old) != 0) hiddenUntil = blockEnd(tail, indent + 4);
    text_.setLine(tail, line.substr(0, eq) +
                            replaceIdentInLine(std::string_view(line).substr(eq), old, fresh));
    text_.replaceInScope(tail + 1, statementEnd(lines_, tail, indent), indent, old, fresh,
                         hiddenUntil);
  }

  Lines& lines_;
  std::string prefix_;
  const ExternalTypeDetector* detector_;
  TypedNameText text_;
  std::vector<int> depth_;
  std::deque<typedRegBinding> bindings_;  // grows without moving the bindings it holds
  ScopedBindings scopes_;
  std::vector<InferredType> types_;
  // What a local function gives back on every path: parameter `param`, or a value of the kind of
  // `literal`.
  struct ReturnShape {
    int param = -1;
    std::string_view literal;
    std::vector<std::string_view> more;  // kinds of the later values of "return a, b, c"
  };
  std::vector<ReturnShape> shapes_;  // per binding
};

}  // namespace

Lines RenameTypedRegisters(Lines lines, std::string_view prefix,
                           const ExternalTypeDetector* detector) {
  if (lines.empty() || prefix.empty() || !mentionsGeneratedReg(lines, prefix)) return lines;
  Renamer(lines, prefix, detector).run();
  return lines;
}

}  // namespace decompiler

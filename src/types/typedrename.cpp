// Typed register renaming, the last naming pass over the script text: register locals that no
// other rule named, and annotated register parameters, take a name made of a stem for their type
// and a number (num0, str1, tbl0, player0, cframe0). Types come from declarations, annotations
// and the values the text assigns; whatever cannot be typed keeps its generated name.
#include <re2/re2.h>

#include <algorithm>

#include "core/literals.h"
#include "lines/lines.h"
#include "types/internal.h"

namespace decompiler {

namespace {

const RE2& localFuncRe() {
  static const RE2 re(R"(^([ \t]*)(?:@native\s+)?local function ([A-Za-z_][A-Za-z0-9_]*)\s*\()");
  return re;
}
const RE2& bareLocalRe() {
  static const RE2 re(R"(^([ \t]*)local ([A-Za-z_][A-Za-z0-9_]*)(?:\s*:\s*(.+))?$)");
  return re;
}
const RE2& compoundRe() {
  static const RE2 re(
      R"(^([ \t]*)([A-Za-z_][A-Za-z0-9_]*)\s*(\+=|-=|\*=|/=|//=|%=|\^=|\.\.=)\s*(.+)$)");
  return re;
}
const RE2& multiAssignRe() {
  static const RE2 re(
      R"(^([ \t]*)([A-Za-z_][A-Za-z0-9_]*(?:\s*,\s*[A-Za-z_][A-Za-z0-9_]*)+)\s*=\s*(.+)$)");
  return re;
}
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

class Renamer {
 public:
  Renamer(Lines& lines, std::string_view prefix, const ExternalTypeDetector* detector)
      : lines_(lines), prefix_(prefix), detector_(detector), text_(lines, prefix) {}

  void run() {
    collectBindings();
    if (bindings_.empty()) return;
    scopes_.finish();
    collectAssignments();
    inferTypes();
    for (const typedRegBinding& b : bindings_) rename(b);
  }

 private:
  int blockEnd(int index, int depth) const { return text_.layout().blockEnd(index, depth); }

  typedRegBinding& add(std::string_view name, int declLine, int scopeStart, int scopeEnd,
                       int indent) {
    typedRegBinding b;
    b.id = static_cast<int>(bindings_.size());
    b.name = std::string(name);
    b.declLine = declLine;
    b.scopeStart = scopeStart;
    b.scopeEnd = scopeEnd;
    b.indent = indent;
    scopes_.add(b.name, b.id, declLine, scopeStart, scopeEnd);
    bindings_.push_back(std::move(b));
    return bindings_.back();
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
      std::string space, name;
      if (top && t.find("local function") != std::string_view::npos &&
          RE2::PartialMatch(raw, localFuncRe(), &space, &name)) {
        typedRegBinding& b = add(name, m, m, blockEnd(m, ind), ind);
        b.isLocalFunc = true;
        b.fixedType = InferredType{TypeKind::Function, false, {}};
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
    std::string names, rest;
    if (RE2::FullMatch(t, numericForRe(), &names, &rest)) {
      std::string_view v = trimSpace(names);
      if (isIdentString(v)) {
        typedRegBinding& b = add(v, m, m + 1, end, ind + 4);
        b.shadowOnly = true;
        b.fixedType = InferredType{TypeKind::Number, false, {}};
      }
    } else if (RE2::FullMatch(t, genericForRe(), &names, &rest)) {
      for (std::string_view v : splitTopLevel(names, ',')) {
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
    std::string space, name, annotation, init;
    if (raw.find('=') != std::string::npos &&
        RE2::FullMatch(raw, initLocalRe(), &space, &name, &annotation, &init)) {
      typedRegBinding& b = add(name, m, m, end, ind);
      b.initExpr = std::string(trimSpace(init));
      InferredType fixed = parseAnnotationType(annotation);
      if (!trimSpace(annotation).empty() && knownType(fixed)) b.fixedType = fixed;
      return;
    }
    std::string_view targets = t.substr(6);
    if (size_t eq = targets.find('='); eq != std::string_view::npos)
      targets = targets.substr(0, eq);
    if (targets.find(',') == std::string_view::npos) {
      if (RE2::FullMatch(raw, bareLocalRe(), &space, &name, &annotation)) {
        typedRegBinding& b = add(name, m, m, end, ind);
        b.bare = true;
        InferredType fixed = parseAnnotationType(annotation);
        if (!trimSpace(annotation).empty() && knownType(fixed)) b.fixedType = fixed;
      }
      return;
    }
    for (std::string_view piece : splitTopLevel(targets, ',')) {
      auto [n, a] = splitPiece(piece);
      if (!isIdentString(n)) continue;
      typedRegBinding& b = add(n, m, m, end, ind);
      b.shadowOnly = true;
      b.fixedType = annotationType(a);
    }
  }

  void collectAssignments() {
    const int n = static_cast<int>(lines_.size());
    std::string space, name, op, rhs;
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
      if (compound && RE2::FullMatch(raw, compoundRe(), &space, &name, &op, &rhs)) {
        const int id = scopes_.visible(name, e);
        if (id < 0) continue;
        std::string value = op == "..=" ? std::string("\"\"")
                                        : name + " " + op.substr(0, op.size() - 1) + " (" +
                                              std::string(trimSpace(rhs)) + ")";
        bindings_[static_cast<size_t>(id)].assigns.push_back({e, std::move(value)});
      } else if (next == ',' && RE2::FullMatch(raw, multiAssignRe(), &space, &name, &rhs)) {
        for (std::string_view target : splitTopLevel(name, ',')) {
          const int id = scopes_.visible(trimSpace(target), e);
          if (id >= 0) bindings_[static_cast<size_t>(id)].hasUnknownAssign = true;
        }
      } else if (next == '=' && RE2::FullMatch(raw, assignRe(), &space, &name, &rhs)) {
        std::string_view r = trimSpace(rhs);
        if (startsWith(r, "=") || endsWith(r, ",")) continue;
        const int id = scopes_.visible(name, e);
        if (id >= 0) bindings_[static_cast<size_t>(id)].assigns.push_back({e, std::string(r)});
      }
    }
  }

  void inferTypes() {
    types_.resize(bindings_.size());
    for (const typedRegBinding& b : bindings_) types_[static_cast<size_t>(b.id)] = b.fixedType;
    const SourceTypeLookup lookup = [&](std::string_view name, int line, InferredType& out) {
      const int id = scopes_.visible(name, line);
      if (id < 0 || !knownType(types_[static_cast<size_t>(id)])) return false;
      out = types_[static_cast<size_t>(id)];
      return true;
    };
    for (int iteration = 0; iteration < 6; ++iteration) {
      bool changed = false;
      for (const typedRegBinding& b : bindings_) {
        if (b.fixedType.Kind != TypeKind::Unset) continue;
        InferredType& stored = types_[static_cast<size_t>(b.id)];
        if (b.hasUnknownAssign) {
          if (!sameType(stored, anyType())) {
            stored = anyType();
            changed = true;
          }
          continue;
        }
        InferredType t;
        if (b.bare) {
          t.Kind = TypeKind::Nil;
        } else if (!b.initExpr.empty()) {
          t = inferSourceExprType(b.initExpr, b.declLine, lookup, detector_);
          // The binding's own assignments below may read it (r += 1).
          if (knownType(t) && stored.Kind == TypeKind::Unset) stored = t;
        }
        for (const smartLocalAssign& a : b.assigns) {
          if (a.rhs == b.name) continue;
          t = joinWithExternalSubtype(t, inferSourceExprType(a.rhs, a.line, lookup, detector_),
                                      detector_);
        }
        if (!sameType(stored, t)) {
          stored = std::move(t);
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
  std::vector<typedRegBinding> bindings_;
  ScopedBindings scopes_;
  std::vector<InferredType> types_;
};

}  // namespace

Lines RenameTypedRegisters(Lines lines, std::string_view prefix,
                           const ExternalTypeDetector* detector) {
  if (lines.empty() || prefix.empty()) return lines;
  Renamer(lines, prefix, detector).run();
  return lines;
}

}  // namespace decompiler

// Local type annotation: a bare local (declared without a value) whose later assignments all
// give values of one named type (a Roblox class, datatype or enum) is declared with that type,
// optional because it holds nil until its first assignment: `local model: Model?`.
#include <algorithm>
#include <climits>
#include <map>

#include "core/literals.h"
#include "lines/lines.h"
#include "types/internal.h"

namespace decompiler {

namespace {

struct smartLocalBinding {
  int id = 0;
  std::string name;
  int declLine = 0;
  bool bare = false;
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

// Leading blanks and tabs; -1 for a line that is empty after trimming or the line-gap sentinel.
// t is the line trimmed.
int annotIndent(std::string_view line, std::string_view t) {
  if (t.empty() || t == kLineGapSentinel) return -1;
  int n = 0;
  while (static_cast<size_t>(n) < line.size() &&
         (line[static_cast<size_t>(n)] == ' ' || line[static_cast<size_t>(n)] == '\t')) {
    ++n;
  }
  return n;
}

// A line that may be a bare declaration (`local name`, no value, no list): only such a line can
// get an annotation. t is the line trimmed.
bool mayBeBareLocal(std::string_view raw, std::string_view t) {
  return startsWith(t, "local ") && raw.find_first_of("=(,") == std::string_view::npos;
}

bool closesFunction(std::string_view t) {
  return t == "end" || startsWith(t, "end)") || startsWith(t, "end,") || startsWith(t, "end;");
}

}  // namespace

Lines AnnotateSmartLocals(Lines lines, const ExternalTypeDetector* detector) {
  if (detector == nullptr || lines.empty()) return lines;
  // Only a bare declaration gets an annotation: without a line that may be one, nothing changes.
  // (A line without "local " anywhere is none.)
  if (std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("local ") != std::string::npos && mayBeBareLocal(l, trimSpace(l));
      }))
    return lines;
  const int n = static_cast<int>(lines.size());

  std::vector<std::string_view> trimmed(static_cast<size_t>(n));
  std::vector<int> indent(static_cast<size_t>(n));
  std::vector<int> depth(static_cast<size_t>(n));
  std::map<int, std::vector<int>> closers;  // lines closing a function, by indentation
  int running = 0;
  for (int i = 0; i < n; ++i) {
    const std::string& l = lines[static_cast<size_t>(i)];
    trimmed[static_cast<size_t>(i)] = trimSpace(l);
    indent[static_cast<size_t>(i)] = annotIndent(l, trimmed[static_cast<size_t>(i)]);
    depth[static_cast<size_t>(i)] = running;
    running = std::max(0, running + netBraceDelta(l));
    if (indent[static_cast<size_t>(i)] >= 0 && closesFunction(trimmed[static_cast<size_t>(i)]))
      closers[indent[static_cast<size_t>(i)]].push_back(i);
  }
  std::vector<int> keys(indent);
  for (int& k : keys)
    if (k < 0) k = INT_MAX;
  const FirstBelowIndex below(std::move(keys));

  std::vector<smartLocalBinding> bindings;
  ScopedBindings scopes;
  auto addBinding = [&](std::string name, int declLine, int scopeStart, int scopeEnd) {
    smartLocalBinding b;
    b.id = static_cast<int>(bindings.size());
    b.name = std::move(name);
    b.declLine = declLine;
    scopes.add(b.name, b.id, declLine, scopeStart, scopeEnd);
    bindings.push_back(std::move(b));
    return &bindings.back();
  };

  for (int e = 0; e < n; ++e) {
    std::string_view t = trimmed[static_cast<size_t>(e)];
    if (t.empty() || startsWith(t, "--")) continue;
    const int ind = indent[static_cast<size_t>(e)];

    // Annotated parameters of the function heads on the line. Strings are masked first: a head
    // written inside a string literal declares nothing.
    if (t.find("function") != std::string_view::npos) {
      const std::string masked = maskStringLiterals(t);
      int headEnd = -1;
      for (std::string_view params : functionHeadParams(masked)) {
        std::string_view list = trimSpace(params);
        if (list.empty()) continue;
        for (std::string_view piece : splitTopLevel(list, ',')) {
          piece = trimSpace(piece);
          const size_t colon = piece.find(':');
          if (piece.empty() || piece == "..." || colon == std::string_view::npos) continue;
          std::string_view name = trimSpace(piece.substr(0, colon));
          InferredType type = parseAnnotationType(trimSpace(piece.substr(colon + 1)));
          if (!isIdentString(name) || !knownType(type)) continue;
          if (headEnd < 0) {
            headEnd = below.firstBelow(e + 1, ind);
            if (auto it = closers.find(ind); it != closers.end()) {
              auto c = std::upper_bound(it->second.begin(), it->second.end(), e);
              if (c != it->second.end()) headEnd = std::min(headEnd, *c);
            }
          }
          addBinding(std::string(name), e, e + 1, headEnd)->fixedType = type;
        }
      }
    }

    if (depth[static_cast<size_t>(e)] != 0) continue;
    const std::string& raw = lines[static_cast<size_t>(e)];
    if (!startsWith(t, "local ")) continue;  // what both shapes below begin with
    // A bare declaration holds no "=", a declaration with a value does.
    if (mayBeBareLocal(raw, t)) {
      const std::optional<BareLocalMatch> bare = matchBareLocal(raw);
      if (bare && bare->annotation.empty())
        addBinding(std::string(bare->name), e, e, below.firstBelow(e + 1, ind))->bare = true;
    } else if (std::optional<LocalInitMatch> init;
               raw.find('=') != std::string::npos && (init = matchInitLocal(raw))) {
      smartLocalBinding* b =
          addBinding(std::string(init->name), e, e, below.firstBelow(e + 1, ind));
      b->initExpr = std::string(trimSpace(init->value));
      std::string_view a = trimSpace(init->annotation);
      if (!a.empty()) {
        InferredType type = parseAnnotationType(a);
        if (knownType(type)) b->fixedType = type;
      }
    }
  }
  if (std::none_of(bindings.begin(), bindings.end(),
                   [](const smartLocalBinding& b) { return b.bare; }))
    return lines;
  scopes.finish();

  for (int g = 0; g < n; ++g) {
    std::string_view t = trimmed[static_cast<size_t>(g)];
    if (depth[static_cast<size_t>(g)] != 0 || t.empty() || startsWith(t, "--") ||
        startsWith(t, "local ") || startsWith(t, "return ")) {
      continue;
    }
    const std::string& raw = lines[static_cast<size_t>(g)];
    const size_t at = afterLeadingName(raw);
    if (at == std::string_view::npos || raw[at] != '=') continue;
    const std::optional<AssignMatch> assign = matchAssign(raw, AssignShape::Plain);
    if (!assign) continue;
    std::string_view r = trimSpace(assign->value);
    if (startsWith(r, "=") || endsWith(r, ",")) continue;
    const int id = scopes.visible(assign->target, g);
    if (id >= 0) bindings[static_cast<size_t>(id)].assigns.push_back({g, std::string(r)});
  }

  // Only a bare declaration that is assigned later gets an annotation.
  if (std::none_of(bindings.begin(), bindings.end(),
                   [](const smartLocalBinding& b) { return b.bare && !b.assigns.empty(); }))
    return lines;

  std::vector<InferredType> types(bindings.size());
  for (const smartLocalBinding& b : bindings) types[static_cast<size_t>(b.id)] = b.fixedType;
  // A binding's type is a function of the types its evaluation looked up: when none of them
  // changed since its last evaluation, evaluating it again gives the same type. Every change
  // takes the next step number; reads[id] lists the bindings the last evaluation of id found.
  std::vector<uint32_t> changedAt(bindings.size(), 0), evaluatedAt(bindings.size(), 0);
  std::vector<std::vector<int>> reads(bindings.size());
  std::vector<bool> evaluated(bindings.size(), false);
  uint32_t step = 0;
  std::vector<int>* reading = nullptr;
  const SourceTypeLookup lookup = [&](std::string_view name, int line, InferredType& out) {
    const int id = scopes.visible(name, line);
    if (id >= 0 && reading != nullptr) reading->push_back(id);
    if (id < 0 || !knownType(types[static_cast<size_t>(id)])) return false;
    out = types[static_cast<size_t>(id)];
    return true;
  };
  auto unchangedSince = [&](size_t id) {
    if (!evaluated[id]) return false;
    for (int r : reads[id])
      if (changedAt[static_cast<size_t>(r)] > evaluatedAt[id]) return false;
    return true;
  };
  for (int pass = 0; pass < 6; ++pass) {
    bool changed = false;
    for (const smartLocalBinding& b : bindings) {
      if (b.fixedType.Kind != TypeKind::Unset) continue;
      const size_t id = static_cast<size_t>(b.id);
      if (unchangedSince(id)) continue;
      evaluated[id] = true;
      evaluatedAt[id] = step;
      reads[id].clear();
      reading = &reads[id];
      InferredType t;
      if (b.bare) {
        t.Kind = TypeKind::Nil;
      } else if (!b.initExpr.empty()) {
        t = inferSourceExprType(b.initExpr, b.declLine, lookup, detector);
      }
      for (const smartLocalAssign& a : b.assigns) {
        if (a.rhs == b.name) continue;
        t = joinWithExternalSubtype(t, inferSourceExprType(a.rhs, a.line, lookup, detector),
                                    detector);
      }
      reading = nullptr;
      InferredType& cur = types[id];
      if (!sameType(cur, t)) {
        cur = std::move(t);
        changedAt[id] = ++step;
        changed = true;
      }
    }
    if (!changed) break;
  }

  for (const smartLocalBinding& b : bindings) {
    const InferredType& t = types[static_cast<size_t>(b.id)];
    if (!b.bare || b.assigns.empty() || t.Kind != TypeKind::Named || t.Name.empty()) continue;
    lines[static_cast<size_t>(b.declLine)] += ": " + t.Name + "?";
  }
  return lines;
}

}  // namespace decompiler

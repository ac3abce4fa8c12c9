// Parameters named by how the function body uses them, by the parameters of the script's own
// functions they are passed to, and by the record key under which the body stores them.
#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_set>

#include "core/literals.h"
#include "naming/param_rules.h"
#include "naming/refine.h"
#include "naming/refine_internal.h"
#include "naming/shapes.h"

namespace decompiler {

namespace {

const std::vector<std::string_view>& playerFieldNames() {
  static const std::vector<std::string_view> kNames = {
      "Character", "CharacterAdded", "CharacterRemoving", "UserId", "DisplayName"};
  return kNames;
}

const std::vector<std::string_view>& paramNodeFieldNames() {
  static const std::vector<std::string_view> kNames = {"TTL", "Index", "Item", "Callback",
                                                       "IsDestroyable"};
  return kNames;
}

bool has(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

// Visits the lines of [from, to): those of lineList when given, else all of them.
template <typename Visit>
void forLines(const Lines& lines, int from, int to, const std::vector<int>* lineList,
              Visit&& visit) {
  to = std::min(to, static_cast<int>(lines.size()));
  from = std::max(from, 0);
  if (lineList != nullptr) {
    for (auto it = std::lower_bound(lineList->begin(), lineList->end(), from);
         it != lineList->end() && *it < to; ++it)
      if (!visit(lines[static_cast<size_t>(*it)])) return;
    return;
  }
  for (int l = from; l < to; ++l)
    if (!visit(lines[static_cast<size_t>(l)])) return;
}

// A value text that stores v: exactly v, or v or a default.
bool storesVar(std::string_view value, std::string_view v) {
  return value == v || (startsWith(value, v) && startsWith(value.substr(v.size()), " or "));
}

// Some line of [from, to) has the identifier `name` (as a word, strings not told apart).
bool bodyMentions(const RefineText& text, int from, int to, std::string_view name) {
  for (int l = std::max(from, 0); l < std::min(to, text.size()); ++l)
    if (identInText(text[l], name)) return true;
  return false;
}

// The key under which the function whose header is line i is stored in a table, or "": written
// as "function A.b(" or as "A.b = function(", or a field of a table constructor ("b = function("
// closed by "end," or "end}").
std::string tableFieldFunction(const RefineText& text, int i, int open, int end) {
  const std::string_view line = text[i];
  const std::string_view head = line.substr(0, static_cast<size_t>(open));
  const size_t kw = head.rfind("function");
  if (kw == std::string_view::npos) return {};
  const std::string_view before = trimSpace(head.substr(0, kw));
  const std::string_view fname = trimSpace(head.substr(kw + 8));
  if (!fname.empty()) {
    const size_t dot = fname.rfind('.');
    if (!before.empty() || dot == std::string_view::npos ||
        fname.find(':') != std::string_view::npos)
      return {};
    return std::string(fname.substr(dot + 1));
  }
  std::string_view key;
  if (matchMemberAssignHead(before, key)) return std::string(key);
  if (!matchNameAssignHead(before, key) || end >= text.size()) return {};
  const std::string_view close = trimSpace(text[end]);
  return close == "end," || startsWith(close, "end}") || startsWith(close, "end,")
             ? std::string(key)
             : std::string();
}

// The names the script calls as methods (x:name(...)).
std::unordered_set<std::string> methodCallNames(const RefineText& text) {
  std::unordered_set<std::string> out;
  std::string_view name;
  for (int l = 0; l < text.size(); ++l) {
    const std::string& line = text[l];
    for (size_t pos = 0, end = 0; findMethodCall(line, pos, name, end); pos = end)
      out.emplace(name);
  }
  return out;
}

// The first operand of these metamethods is the object they belong to.
bool objectMetamethod(std::string_view key) {
  static constexpr std::string_view kNames[] = {"__index",    "__newindex", "__call",
                                                "__tostring", "__len",      "__unm",
                                                "__iter",     "__close",    "__namecall"};
  return std::find(std::begin(kNames), std::end(kNames), key) != std::end(kNames);
}

// Some function enclosing line i is a method or takes a parameter named self: a `self` there
// would hide the method's own.
bool insideMethod(const RefineText& text, int i) {
  for (int hi = i, cur = text.indent(i); cur > 0;) {
    const int o = text.layout().lastShallower(hi, cur);
    if (o < 0) return false;
    const std::string& line = text[o];
    if (line.find("function") != std::string::npos) {
      auto [open, close] = findFuncParamParens(line);
      if (open >= 0) {
        const std::string_view head = std::string_view(line).substr(0, static_cast<size_t>(open));
        const size_t kw = head.rfind("function");
        if (kw != std::string_view::npos && head.substr(kw).find(':') != std::string_view::npos)
          return true;
      }
      if (hasParameter(line, "self")) return true;
    }
    hi = o;
    cur = text.indent(o);
  }
  return false;
}

// The names the fallback gives the parameters of one header whose uses show only a role. Two or
// more operands and plain values get letters (a, b, c as in "function(a, b) return a + b end"),
// and so do two or more flags and two or more objects; one of a role gets its word.
std::vector<std::string> roleNames(const std::vector<ParamRole>& roles) {
  std::vector<std::string> out(roles.size());
  auto operandOrValue = [](ParamRole r) {
    return r == ParamRole::Operand || r == ParamRole::Value;
  };
  auto flag = [](ParamRole r) { return r == ParamRole::Flag; };
  auto object = [](ParamRole r) { return r == ParamRole::Object; };
  constexpr int kMaxLetters = 6;
  char letter = 'a';
  auto letters = [&](auto inGroup) {
    const int count = static_cast<int>(std::count_if(roles.begin(), roles.end(), inGroup));
    if (count < 2 || letter - 'a' + count > kMaxLetters) return count;
    for (size_t k = 0; k < roles.size(); ++k)
      if (inGroup(roles[k])) out[k] = std::string(1, letter++);
    return count;
  };
  const int values = letters(operandOrValue);
  const int flags = letters(flag);
  const int objects = letters(object);
  for (size_t k = 0; k < roles.size(); ++k) {
    if (!out[k].empty()) continue;
    std::string_view word;
    switch (roles[k]) {
      case ParamRole::Number:
        word = "n";
        break;
      case ParamRole::Operand:
        word = values == 1 ? "x" : "";
        break;
      case ParamRole::Flag:
        word = flags == 1 ? "flag" : "";
        break;
      case ParamRole::Value:
        word = values == 1 ? "value" : "";
        break;
      case ParamRole::Text:
        word = "str";
        break;
      case ParamRole::Key:
        word = "key";
        break;
      case ParamRole::Object:
        word = objects == 1 ? "obj" : "";
        break;
      case ParamRole::None:
        break;
    }
    out[k] = std::string(word);
  }
  return out;
}

}  // namespace

nameCandidate inferParamOrLoopVarUsage(const Lines& lines, int from, int to, std::string_view v,
                                       std::string_view annotation,
                                       const std::vector<int>* lineList) {
  bool instance = false, player = false, node = false, tableKey = false, indexAssign = false,
       tonum = false, timeAdd = false, spawned = false;
  const std::string colon = std::string(v) + ":", dot = std::string(v) + ".";
  if (v.empty()) return nameCandidate();
  forLines(lines, from, to, lineList, [&](std::string_view line) {
    if (!hasWordBoundary(line, v)) return true;
    if (!instance) {
      instance = (has(line, colon) && matchVarColonMethod(line, v, instanceMethodNames())) ||
                 (has(line, "typeof(") && matchTypeofInstance(line, v));
    }
    if (!player) player = has(line, dot) && matchVarDotField(line, v, playerFieldNames());
    if (!node) node = has(line, dot) && matchVarDotField(line, v, paramNodeFieldNames());
    if (!tableKey) tableKey = has(line, "[") && matchIdentBracketVar(line, v);
    if (!indexAssign) indexAssign = has(line, ".Index") && matchIndexAssignVar(line, v);
    if (!tonum)
      tonum = has(line, "tonumber(") && matchCallSingleArg(line, "tonumber", v, false, false);
    if (!timeAdd) timeAdd = has(line, "()") && matchTimeAddVar(line, v);
    if (!spawned && (has(line, "spawn(") || has(line, "defer("))) {
      for (std::string_view callee : {"task.spawn", "spawn", "task.defer", "defer"})
        spawned = spawned || matchCallSingleArg(line, callee, v, true, true);
    }
    return true;
  });

  nameCandidate best;
  auto offer = [&best](bool when, const char* name, int score, const char* label) {
    nameCandidate c{when ? name : "", when ? score : 0, when ? label : ""};
    if (when && c.betterThan(best)) best = std::move(c);
  };
  offer(player, "player", 90, "roblox-player-prop");
  offer(instance, "instance", 90, "roblox-instance-usage");
  offer(annotation == "vector" || annotation == "Vector3", "vec", 80, "vector-param-type");
  offer(spawned || has(annotation, "->"), "callback", 85, "callback-type-or-spawn");
  offer(node, "node", 85, "node-field-access");
  offer(tableKey && (annotation == "number" || indexAssign), "index", 85, "numeric-table-index");
  offer(tonum && (timeAdd || annotation == "number?"), timeAdd ? "lifetime" : "duration", 85,
        "duration-tonumber");
  return best;
}

std::string inferRecordFieldAlias(const Lines& lines, int from, int to, std::string_view v,
                                  std::string_view prefix, const std::vector<int>* lineList) {
  std::string alias;
  bool conflict = false;
  if (v.empty()) return alias;
  auto record = [&](std::string_view k) {
    if (k == v || !isIdentString(k) || isLuauKeyword(k) || startsWith(k, "__") ||
        isGeneratedReg(k, prefix)) {
      return;
    }
    std::string n = lowerCamel(k);
    if (n.empty() || isGeneratedReg(n, prefix)) return;
    if (alias.empty()) {
      alias = std::move(n);
    } else if (alias != n) {
      conflict = true;
    }
  };
  forLines(lines, from, to, lineList, [&](std::string_view line) {
    if (!has(line, v)) return true;
    std::string_view c = trimSpace(line);
    // An entry line of a multi-line record constructor: key = value,
    if (!c.empty() && c.back() == ',') {
      size_t eq = c.find(" = ");
      if (eq != std::string_view::npos && eq > 0) {
        std::string_view value = trimSpace(c.substr(eq + 3, c.size() - 1 - (eq + 3)));
        if (storesVar(value, v)) {
          record(trimSpace(c.substr(0, eq)));
          return !conflict;
        }
      }
    }
    // A one-line constructor with at least two entries.
    const size_t open = c.find('{'), close = c.rfind('}');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
      std::vector<std::string> pieces = splitTopLevelParams(c.substr(open + 1, close - open - 1));
      if (pieces.size() >= 2) {
        for (const std::string& piece : pieces) {
          size_t eq = piece.find(" = ");
          if (eq == std::string::npos || eq == 0) continue;
          std::string_view p(piece);
          if (storesVar(trimSpace(p.substr(eq + 3)), v)) record(trimSpace(p.substr(0, eq)));
        }
      }
    }
    // A field assignment: object.key = v (or a default). A field of self names nothing.
    const size_t eq = c.find(" = ");
    if (eq != std::string_view::npos && eq > 0 && storesVar(trimSpace(c.substr(eq + 3)), v)) {
      std::string_view target = trimSpace(c.substr(0, eq));
      const size_t p = target.rfind('.');
      if (p != std::string_view::npos && p >= 1 && p + 1 < target.size()) {
        std::string_view object = target.substr(0, p);
        if (isIdentString(object) && object != "self" && !isGeneratedReg(object, prefix)) {
          record(target.substr(p + 1));
        }
      }
    }
    return !conflict;
  });
  return conflict ? std::string() : alias;
}

bool renameParamsByUsage(RefineText& text, const FuncSignatures& signatures, ParamPass pass) {
  const std::string_view prefix = text.prefix();
  if (prefix.empty()) return false;
  const bool fallback = pass == ParamPass::Fallback;
  std::optional<std::unordered_set<std::string>> methodNames;  // read on first need
  bool changed = false;
  for (int i : text.functionLines(0, text.size())) {
    // Plain variables, not a structured binding: the lambdas below capture them.
    int open = 0, close = 0;
    std::tie(open, close) = findFuncParamParens(text[i]);
    if (open < 0 || close <= open) continue;
    const std::string_view inner = std::string_view(text[i]).substr(
        static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1));
    if (trimSpace(inner).empty()) continue;
    const int d = text.indent(i);
    const int end = text.blockEnd(i, d + 4);
    std::vector<std::string> pieces = splitTopLevelParams(inner);
    std::vector<std::string> names(pieces.size()), annotations(pieces.size());
    for (size_t k = 0; k < pieces.size(); ++k) {
      std::string& piece = pieces[k];
      piece = std::string(trimSpace(piece));
      names[k] = piece;
      const size_t colon = piece.find(':');
      if (colon != std::string::npos) {
        names[k] = std::string(trimSpace(std::string_view(piece).substr(0, colon)));
        annotations[k] = std::string(trimSpace(std::string_view(piece).substr(colon + 1)));
      }
      if (piece.empty() || piece == "..." || piece == "_") names[k].clear();
    }
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return isGeneratedReg(n, prefix); }))
      continue;
    const std::vector<nameCandidate> context = inferParamContextNames(text[i], open, pieces.size());
    // What the evidence of the body proposes for piece k.
    auto evidenceOf = [&](size_t k) {
      const std::string& name = names[k];
      const std::vector<int>& list = text.regLines(name);
      // Where the function is written comes first: among equal scores it stays.
      nameCandidate best = context[k];
      nameCandidate u =
          inferParamOrLoopVarUsage(text.lines(), i + 1, end, name, annotations[k], &list);
      if (u.betterThan(best)) best = std::move(u);
      nameCandidate c =
          inferFromCallSites(text.lines(), i + 1, end, name, prefix, signatures, &list);
      if (c.betterThan(best)) best = std::move(c);
      if (best.score < kNameAcceptScore) {
        std::string a = inferRecordFieldAlias(text.lines(), i + 1, end, name, prefix, &list);
        if (!a.empty()) best = nameCandidate{std::move(a), 85, "record-field-alias"};
      }
      if (best.score < kNameAcceptScore) best = inferParamValueKind(text, i + 1, end, name);
      return best;
    };
    auto evidence = [&](size_t k) {
      const std::string& name = names[k];
      // The evidence read from the body as it was the last time, when the body and the
      // signatures are still the same.
      RefineText::ParamEvidence key{i, k, name, annotations[k], context[k], end, 0, 0, {}};
      if (const nameCandidate* kept = text.keptEvidence(key)) return *kept;
      key.best = evidenceOf(k);
      text.keepEvidence(key);
      return key.best;
    };
    // The fallback names the parameters no evidence names, from the role their uses show, all at
    // once: the letters of one header are given together.
    std::vector<nameCandidate> proposals(pieces.size());
    std::vector<std::string> byRole(pieces.size());
    if (fallback) {
      std::vector<ParamRole> roles(pieces.size(), ParamRole::None);
      std::vector<bool> object(pieces.size(), false);
      for (size_t k = 0; k < pieces.size(); ++k) {
        // An annotated parameter is named after its type later.
        if (!isGeneratedReg(names[k], prefix) || !annotations[k].empty() ||
            evidence(k).score >= kNameAcceptScore)
          continue;
        ParamUse use = inferParamUse(text, i + 1, end, names[k]);
        roles[k] = use.role;
        object[k] = use.object;
      }
      byRole = roleNames(roles);
      for (size_t k = 0; k < pieces.size(); ++k)
        if (!byRole[k].empty()) proposals[k] = nameCandidate{byRole[k], 80, "param-role"};
      // The first parameter of a function stored in a table and called as a method (or an
      // object's metamethod), whose fields or methods the body uses: the object it is called on.
      if (object[0]) {
        const std::string key = tableFieldFunction(text, i, open, end);
        if (!methodNames) methodNames = methodCallNames(text);
        if (!key.empty() && (methodNames->count(key) != 0 || objectMetamethod(key)) &&
            !insideMethod(text, i))
          proposals[0] = nameCandidate{"self", 85, "method-object"};
      }
    }
    bool lineChanged = false;
    // The header is rewritten after every piece, so the next allocation sees the new name.
    auto rewriteHeader = [&] {
      const std::string& line = text[i];
      std::string header = line.substr(0, static_cast<size_t>(open) + 1);
      for (size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0) header += ", ";
        header += pieces[k];
      }
      header += line.substr(static_cast<size_t>(close));
      text.set(i, std::move(header));
      lineChanged = true;
      // Later pieces are found at the same positions: the parentheses moved with the header.
      auto pos = findFuncParamParens(text[i]);
      open = pos.first;
      close = pos.second;
    };
    // A parameter the body never mentions becomes `_`, unless the body reads a `_` of its own
    // scope that the parameter would hide (several `_` parameters are allowed). Only a body that
    // stands on lines of its own, indented under the header or empty, is known to be all read.
    auto unused = [&](const std::string& name) {
      const std::string_view rest =
          trimSpace(std::string_view(text[i]).substr(static_cast<size_t>(close) + 1));
      if (!rest.empty() && rest.front() != ':') return false;  // a body on the header line
      if (i + 1 >= text.size()) return false;
      const bool indented = end > i + 1 && text.indent(i + 1) > d;
      const bool empty =
          end == i + 1 && text.indent(i + 1) == d && startsWith(trimSpace(text[i + 1]), "end");
      if (!indented && !empty) return false;
      return !usedInLines(text, text.regLines(name), i + 1, end, name) &&
             !bodyMentions(text, i + 1, end, "_");
    };
    for (size_t k = 0; k < pieces.size(); ++k) {
      std::string& piece = pieces[k];
      const std::string& name = names[k];
      const std::string& annotation = annotations[k];
      if (!isGeneratedReg(name, prefix)) continue;
      if (fallback && unused(name)) {
        piece = annotation.empty() ? "_" : "_: " + annotation;
        rewriteHeader();
        continue;
      }
      const nameCandidate best = fallback ? proposals[k] : evidence(k);
      if (best.score < kNameAcceptScore || text.unclearRebind(i + 1, end, name)) continue;
      std::string renamed = text.allocName(best.name, i, end, d + 4);
      // A numbered self would read as another object: the name of its role instead.
      if (best.name == "self" && renamed != "self")
        renamed = byRole[k].empty() ? std::string() : text.allocName(byRole[k], i, end, d + 4);
      if (renamed.empty()) continue;
      piece = annotation.empty() ? renamed : renamed + ": " + annotation;
      text.replace(i + 1, end, d + 4, name, renamed);
      rewriteHeader();
    }
    changed = changed || lineChanged;
  }
  return changed;
}

bool renameParamsByUsage(Lines& lines, std::string_view prefix, const FuncSignatures& signatures,
                         ParamPass pass) {
  RefineText text(lines, prefix);
  return renameParamsByUsage(text, signatures, pass);
}

}  // namespace decompiler

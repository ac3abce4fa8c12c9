// Parameters named by how the function body uses them, by the parameters of the script's own
// functions they are passed to, and by the record key under which the body stores them.
#include <algorithm>

#include "core/literals.h"
#include "naming/param_rules.h"
#include "naming/refine.h"
#include "naming/refine_internal.h"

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
    // A field assignment: object.key = v
    const size_t eq = c.find(" = ");
    if (eq != std::string_view::npos && eq > 0 && trimSpace(c.substr(eq + 3)) == v) {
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

bool renameParamsByUsage(RefineText& text, const FuncSignatures& signatures) {
  const std::string_view prefix = text.prefix();
  if (prefix.empty()) return false;
  bool changed = false;
  for (int i : text.functionLines(0, text.size())) {
    auto [open, close] = findFuncParamParens(text[i]);
    if (open < 0 || close <= open) continue;
    const std::string_view inner = std::string_view(text[i]).substr(
        static_cast<size_t>(open) + 1, static_cast<size_t>(close - open - 1));
    if (trimSpace(inner).empty()) continue;
    const int d = text.indent(i);
    const int end = text.blockEnd(i, d + 4);
    std::vector<std::string> pieces = splitTopLevelParams(inner);
    for (std::string& piece : pieces) piece = std::string(trimSpace(piece));
    const std::vector<nameCandidate> context = inferParamContextNames(text[i], open, pieces.size());
    bool lineChanged = false;
    for (size_t k = 0; k < pieces.size(); ++k) {
      std::string& piece = pieces[k];
      if (piece.empty() || piece == "..." || piece == "_") continue;
      std::string name = piece, annotation;
      const size_t colon = piece.find(':');
      if (colon != std::string::npos) {
        name = std::string(trimSpace(std::string_view(piece).substr(0, colon)));
        annotation = std::string(trimSpace(std::string_view(piece).substr(colon + 1)));
      }
      if (!isGeneratedReg(name, prefix)) continue;
      const std::vector<int>& list = text.regLines(name);
      // Where the function is written comes first: among equal scores it stays.
      nameCandidate best = context[k];
      nameCandidate u = inferParamOrLoopVarUsage(text.lines(), i + 1, end, name, annotation, &list);
      if (u.betterThan(best)) best = std::move(u);
      nameCandidate c =
          inferFromCallSites(text.lines(), i + 1, end, name, prefix, signatures, &list);
      if (c.betterThan(best)) best = std::move(c);
      if (best.score < kNameAcceptScore) {
        std::string a = inferRecordFieldAlias(text.lines(), i + 1, end, name, prefix, &list);
        if (!a.empty()) best = nameCandidate{std::move(a), 85, "record-field-alias"};
      }
      if (best.score < kNameAcceptScore) best = inferParamValueKind(text, i + 1, end, name);
      if (best.score < kNameAcceptScore || text.unclearRebind(i + 1, end, name)) continue;
      std::string renamed = text.allocName(best.name, i, end, d + 4);
      if (renamed.empty()) continue;
      piece = annotation.empty() ? renamed : renamed + ": " + annotation;
      text.replace(i + 1, end, d + 4, name, renamed);
      // The header is rewritten after every piece, so the next allocation sees the new name.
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
    }
    changed = changed || lineChanged;
  }
  return changed;
}

bool renameParamsByUsage(Lines& lines, std::string_view prefix, const FuncSignatures& signatures) {
  RefineText text(lines, prefix);
  return renameParamsByUsage(text, signatures);
}

}  // namespace decompiler

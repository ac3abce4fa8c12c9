// Register locals named by their value and by how their scope uses them: bare reassignments that
// may become locals of their own, and declarations that kept their register names.
#include <algorithm>
#include <cctype>

#include "core/literals.h"
#include "naming/refine.h"
#include "naming/refine_internal.h"

namespace decompiler {

namespace {

// The trimmed line opens a loop whose body runs more than once.
bool opensLoop(std::string_view t) {
  return startsWith(t, "while ") || startsWith(t, "for ") || t == "repeat" ||
         startsWith(t, "repeat ");
}

// hasMatchingSameDepthDecl over the register's lines: the walk up stops at the enclosing opener.
bool sameDepthDeclMatches(const RefineText& text, int idx, int depth, std::string_view reg,
                          std::string_view name) {
  const std::string declPrefix = "local " + std::string(reg) + " = ";
  const int opener = text.layout().lastShallower(idx, depth);
  const std::vector<int>& list = text.regLines(reg);
  auto it = std::lower_bound(list.begin(), list.end(), idx);
  while (it != list.begin()) {
    const int l = *--it;
    if (l <= opener) break;
    if (text.layout().blank(l) || text.indent(l) != depth) continue;
    std::string_view t = trimSpace(text[l]);
    if (startsWith(t, declPrefix)) {
      return inferRHSExprCandidate(t.substr(declPrefix.size())).name == name;
    }
  }
  return false;
}

// The value assigned to reg by the statement t when reg is one of its targets: the value text of
// a single plain assignment, "?" for any other (compound, several targets); "" when t does not
// assign reg.
std::string_view assignedValue(std::string_view t, std::string_view reg) {
  size_t eq = 0;
  while ((eq = t.find('=', eq)) != std::string_view::npos) {
    const bool comparison =
        (eq + 1 < t.size() && t[eq + 1] == '=') ||
        (eq > 0 && (t[eq - 1] == '=' || t[eq - 1] == '~' || t[eq - 1] == '<' || t[eq - 1] == '>'));
    if (!comparison) break;
    eq += 2;
  }
  if (eq == std::string_view::npos || eq == 0) return {};
  std::string_view lhs = trimSpace(t.substr(0, eq));
  const bool compound =
      !lhs.empty() && std::string_view("+-*/%^.").find(lhs.back()) != std::string_view::npos;
  while (!lhs.empty() && std::string_view("+-*/%^.").find(lhs.back()) != std::string_view::npos)
    lhs.remove_suffix(1);
  const std::vector<std::string> pieces = splitTopLevelParams(lhs);
  bool target = false;
  for (const std::string& p : pieces) {
    std::string_view piece = trimSpace(p);
    if (startsWith(piece, "local ")) piece = trimSpace(piece.substr(6));
    target = target || piece == reg;
  }
  if (!target) return {};
  if (compound || pieces.size() != 1) return "?";
  return trimSpace(t.substr(eq + 1));
}

// A register that only ever holds the value of one plain variable (a global such as print or
// setmetatable cached in a register): that variable's name.
nameCandidate aliasCandidate(const RefineText& text, int first, int end, std::string_view reg,
                             std::string_view rhs) {
  if (!isIdentString(rhs) || isLuauKeyword(rhs) || rhs == "self" || rhs == "_" ||
      isGeneratedReg(rhs, text.prefix()) || hasGeneratedPrefix(rhs, text.prefix())) {
    return {};
  }
  const std::vector<int>& list = text.regLines(reg);
  for (auto it = std::lower_bound(list.begin(), list.end(), first); it != list.end() && *it < end;
       ++it) {
    std::string_view value = assignedValue(trimSpace(text[*it]), reg);
    if (!value.empty() && value != rhs) return {};
  }
  return nameCandidate{std::string(rhs), 80, "variable-alias"};
}

// The usage scan over the register's lines of [from, to).
nameCandidate usageCandidate(const RefineText& text, int from, int to, std::string_view reg,
                             std::string_view rhs, bool hasRHS) {
  const std::vector<int>& list = text.regLines(reg);
  // An empty list would mean "every line"; a list past the range visits none.
  static const std::vector<int> kPastEnd{INT32_MAX};
  return inferLocalUsageCandidateIndexed(text.lines(), from, to, reg, rhs, hasRHS,
                                         list.empty() ? &kPastEnd : &list);
}

}  // namespace

bool canPromoteInnerDeadRegAssign(const RefineText& text, int i, int depth, std::string_view reg,
                                  std::string_view rhs) {
  if (identInText(rhs, reg)) return false;
  const std::vector<int>& list = text.regLines(reg);
  const int last = statementEnd(text.lines(), i, depth);
  if (usedInLines(text, list, i + 1, last, reg)) return false;

  // The declaration, in an enclosing block of the same function. Walking up, every enclosing
  // opener is passed; between two openers only lines at the current depth can declare.
  const IndentIndex& layout = text.layout();
  int decl = -1, declDepth = 0;
  int firstLoop = -1;           // outermost loop opener passed on the way up
  std::vector<int> untilLines;  // the condition lines of the repeat loops passed
  for (int hi = i, cur = depth; decl < 0;) {
    const int o = layout.lastShallower(hi, cur);
    auto it = std::lower_bound(list.begin(), list.end(), hi);
    while (it != list.begin()) {
      const int l = *--it;
      if (l <= o) break;
      if (layout.blank(l) || layout.indent(l) != cur) continue;
      if (localDeclaresName(trimSpace(text[l]), reg)) {
        decl = l;
        declDepth = cur;
        break;
      }
    }
    if (decl >= 0 || o < 0) break;
    std::string_view t = trimSpace(withoutNativeAttr(text[o]));
    if (startsWith(t, "function") || startsWith(t, "local function") ||
        t.find("= function(") != std::string_view::npos) {
      break;
    }
    cur = layout.indent(o);
    if (localDeclaresName(trimSpace(text[o]), reg)) {
      decl = o;
      declDepth = cur;
      break;
    }
    if (opensLoop(t)) {
      firstLoop = o;
      const int close = layout.blockEnd(o, cur + 4) - 1;
      if (startsWith(t, "repeat") && close > o && startsWith(trimSpace(text[close]), "until")) {
        untilLines.push_back(close);
      }
    }
    hi = o;
  }
  if (decl < 0 || declDepth >= depth) return false;

  for (int l : text.functionLines(decl, i))
    if (text[l].find("function(") != std::string::npos) return false;

  // A loop between the declaration and the assignment that reads the register before the
  // assignment (in its header, or earlier in its body) sees the value of the previous iteration:
  // the assignment carries it, and a local of the inner block would not.
  if (firstLoop >= 0 && usedInLines(text, list, firstLoop, i, reg)) return false;
  for (int u : untilLines)
    if (identInText(text[u], reg)) return false;

  const int innerEnd = text.blockEnd(i, depth);
  const int declEnd = text.blockEnd(decl, declDepth);
  return !usedInLines(text, list, innerEnd, declEnd, reg);
}

bool canPromoteInnerDeadRegAssign(const Lines& lines, int i, int depth, std::string_view reg,
                                  std::string_view rhs) {
  Lines copy = lines;
  // The register prefix is the name without its number.
  size_t digits = reg.size();
  while (digits > 0 && reg[digits - 1] >= '0' && reg[digits - 1] <= '9') --digits;
  RefineText indexed(copy, reg.substr(0, digits));
  return canPromoteInnerDeadRegAssign(indexed, i, depth, reg, rhs);
}

int findEffectiveScopeEnd(const RefineText& text, int from, int to, int depth, std::string_view reg,
                          std::string_view name) {
  const std::string assign = std::string(reg) + " = ";
  const std::vector<int>& list = text.regLines(reg);
  for (auto it = std::lower_bound(list.begin(), list.end(), from); it != list.end() && *it < to;
       ++it) {
    const int l = *it;
    if (text.layout().blank(l) || text.indent(l) != depth) continue;
    std::string_view t = trimSpace(text[l]);
    if (t.find(reg) == std::string_view::npos) continue;
    if (localDeclaresName(t, reg)) return l;
    if (!startsWith(t, assign)) continue;
    std::string_view rest = trimSpace(t.substr(assign.size()));
    nameCandidate c = inferRHSExprCandidate(rest);
    if (c.score >= kNameAcceptScore && (name.empty() || name != c.name) &&
        canPromoteIndexed(text.indexed(), l, depth, reg, rest, false)) {
      return l;
    }
  }
  return to;
}

int findEffectiveScopeEnd(const Lines& lines, int from, int to, int depth, std::string_view reg,
                          std::string_view name, std::string_view prefix) {
  Lines copy = lines;
  RefineText text(copy, prefix);
  return findEffectiveScopeEnd(text, from, to, depth, reg, name);
}

bool promoteDeadSemanticAssigns(RefineText& text) {
  const std::string_view prefix = text.prefix();
  if (prefix.empty()) return false;
  bool changed = false;
  for (int i : text.registerLines()) {
    if (text.layout().blank(i)) continue;
    const int depth = text.indent(i);
    std::string_view t = trimSpace(text[i]);
    if (!startsWith(t, prefix) || startsWith(t, "local ")) continue;
    const size_t e = t.find(" = ");
    if (e == std::string_view::npos || e == 0) continue;
    const std::string reg(t.substr(0, e));
    if (!isGeneratedReg(reg, prefix)) continue;
    const std::string rhs(trimSpace(t.substr(e + 3)));

    const bool outer = canPromoteIndexed(text.indexed(), i, depth, reg, rhs, false);
    const bool inner = !outer && canPromoteInnerDeadRegAssign(text, i, depth, reg, rhs);
    if (!outer && !inner) continue;
    int end = text.blockEnd(i, depth);
    nameCandidate best = inferRHSExprCandidate(rhs);
    end = findEffectiveScopeEnd(text, i + 1, end, depth, reg, best.name);
    if (best.score < kNameAcceptScore && outer) {
      nameCandidate u = usageCandidate(text, i + 1, end, reg, rhs, true);
      if (u.betterThan(best)) best = std::move(u);
    }
    const std::string indent(static_cast<size_t>(depth), ' ');
    if (best.score >= kNameAcceptScore) {
      if (outer && !best.name.empty() && sameDepthDeclMatches(text, i, depth, reg, best.name)) {
        continue;
      }
      if (text.unclearRebind(i + 1, end, reg)) continue;
      std::string name = text.allocName(best.name, i, end, depth);
      if (name.empty()) continue;
      text.set(i, indent + "local " + name + " = " + rhs);
      text.replaceScope(i + 1, end, depth, reg, name);
      changed = true;
    } else if (outer && rhs == "{") {
      text.set(i, indent + "local " + reg + " = " + rhs);
      changed = true;
    }
  }
  return changed;
}

bool promoteDeadSemanticAssigns(Lines& lines, std::string_view prefix) {
  RefineText text(lines, prefix);
  return promoteDeadSemanticAssigns(text);
}

bool renameLocalsByUsage(RefineText& text, const FuncSignatures& signatures) {
  const std::string_view prefix = text.prefix();
  if (prefix.empty()) return false;
  bool changed = false;
  for (int j : text.registerLines()) {
    if (text.layout().blank(j)) continue;
    std::string_view t = trimSpace(text[j]);
    if (!startsWith(t, "local ") || startsWith(t, "local function ")) continue;
    std::string_view rest = t.substr(6);
    if (!startsWith(rest, prefix)) continue;  // the target must be a register name
    std::string_view target;
    std::string rhs;
    bool hasRHS = false;
    const size_t eq = rest.find('=');
    if (eq == std::string_view::npos) {
      if (rest.find(',') != std::string_view::npos) continue;
      target = trimSpace(rest);
    } else {
      target = trimSpace(rest.substr(0, eq));
      if (target.find(',') != std::string_view::npos) continue;
      rhs = std::string(trimSpace(rest.substr(eq + 1)));
      hasRHS = true;
    }
    if (!isGeneratedReg(target, prefix)) continue;
    const std::string reg(target);
    const int depth = text.indent(j);
    int end = text.blockEnd(j, depth);
    const int first = statementEnd(text.lines(), j, depth);
    nameCandidate r = hasRHS ? inferRHSExprCandidate(rhs) : nameCandidate();
    end = findEffectiveScopeEnd(text, first, end, depth, reg, r.name);

    const std::vector<int>& list = text.regLines(reg);
    nameCandidate best;
    auto offer = [&best](nameCandidate c) {
      if (c.betterThan(best)) best = std::move(c);
    };
    if (hasRHS) {
      // A same-depth reassignment with a different value makes the value's name misleading.
      const std::string assign = reg + " = ";
      bool reassigned = false;
      for (auto it = std::lower_bound(list.begin(), list.end(), first);
           it != list.end() && *it < end && !reassigned; ++it) {
        if (text.layout().blank(*it) || text.indent(*it) != depth) continue;
        std::string_view lt = trimSpace(text[*it]);
        if (!startsWith(lt, assign)) continue;
        reassigned = r.name.empty() ||
                     inferRHSExprCandidate(trimSpace(lt.substr(assign.size()))).name != r.name;
      }
      if (!reassigned) {
        offer(r);
        if (rhs == "{") offer(inferMultilineTableCandidate(text.lines(), j, first, reg));
      }
    }
    offer(usageCandidate(text, first, end, reg, rhs, hasRHS));
    if (!rhs.empty() && rhs.front() == '{') {
      offer(factoryReturnCandidate(text.lines(), j, end, depth, reg, &text.layout(), &list));
    }
    offer(inferFromCallSites(text.lines(), first, end, reg, prefix, signatures, &list));
    if (hasRHS) offer(aliasCandidate(text, first, end, reg, rhs));
    if (best.score < kNameAcceptScore || text.unclearRebind(first, end, reg)) continue;
    std::string name;
    // An alias takes the very name it copies when nothing after its declaration mentions that
    // name: the value, read before the new local exists, still reads the original.
    if (best.label == "variable-alias") name = text.allocName(best.name, first, end, depth);
    if (name != best.name) {
      // A number after a name that ends in one reads as another variable (G1 -> G12).
      if (best.label == "variable-alias" &&
          std::isdigit(static_cast<unsigned char>(best.name.back())))
        continue;
      name = text.allocName(best.name, j, end, depth);
    }
    if (name.empty()) continue;
    const std::string indent(static_cast<size_t>(depth), ' ');
    text.set(j, hasRHS ? indent + "local " + name + " = " + rhs : indent + "local " + name);
    text.replaceScope(first, end, depth, reg, name);
    changed = true;
  }
  return changed;
}

bool renameLocalsByUsage(Lines& lines, std::string_view prefix, const FuncSignatures& signatures) {
  RefineText text(lines, prefix);
  return renameLocalsByUsage(text, signatures);
}

}  // namespace decompiler

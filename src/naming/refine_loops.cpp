// Loop variables under conventional names: numeric counters i, j, k (or _ when unread), the key or
// index of a generic loop, and its value named by use.
#include <algorithm>

#include "core/text.h"
#include "naming/refine.h"
#include "naming/refine_internal.h"

namespace decompiler {

namespace {

// The list must be ascending, since the binary search finds the first entry at or after from, and
// its entries must be valid line numbers. Both patterns are plain substrings, and an empty list
// gives false.
bool anyLineContains(const Lines& lines, const std::vector<int>& list, int from, int to,
                     std::string_view a, std::string_view b) {
  for (auto it = std::lower_bound(list.begin(), list.end(), from); it != list.end() && *it < to;
       ++it) {
    const std::string& line = lines[static_cast<size_t>(*it)];
    if (line.find(a) != std::string::npos || line.find(b) != std::string::npos) return true;
  }
  return false;
}

std::string joinVars(const std::vector<std::string>& vars) {
  std::string out;
  for (size_t k = 0; k < vars.size(); ++k) {
    if (k > 0) out += ", ";
    out += vars[k];
  }
  return out;
}

// An unread counter becomes _ and its body needs no rewriting. One that is read is renamed in the
// header and then through the body, and is left alone when a rebinding in the body makes its scope
// unclear.
bool renameNumericLoop(RefineText& text, int i, const std::string& v, const std::string& range) {
  const int d = text.indent(i);
  const int end = text.blockEnd(i, d + 4);
  const bool used = usedInLines(text, text.regLines(v), i + 1, end, v);
  if (used && text.unclearRebind(i + 1, end, v)) return false;
  std::string name = "_";
  if (used) {
    name.clear();
    // A letter counts as free only when allocName hands it back unchanged, so a loop where i is
    // taken gets j. With all three taken, whatever variant allocName makes from i is used.
    for (const char* c : {"i", "j", "k"}) {
      if (text.allocName(c, i, end, d + 4) == c) {
        name = c;
        break;
      }
    }
    if (name.empty()) name = text.allocName("i", i, end, d + 4);
    if (name.empty()) return false;
  }
  text.set(i, std::string(static_cast<size_t>(d), ' ') + "for " + name + " = " + range + " do");
  if (used) text.replace(i + 1, end, d + 4, v, name);
  return true;
}

// The loop header is line i, or lines i to bodyStart - 1 when its iterator expression goes on over
// more lines; `tail` ends the rewritten first line (" do" for a one-line header).
bool renameGenericLoop(RefineText& text, int i, std::vector<std::string> vars,
                       const std::string& iter, int bodyStart, std::string_view tail) {
  const std::string_view prefix = text.prefix();
  const int d = text.indent(i);
  // The scan starts from the last header line, which is i for a one-line header. Starting from i
  // in a longer header would measure the iterator's own lines instead of the body.
  const int end = text.blockEnd(bodyStart - 1, d + 4);
  bool changed = false;
  // Variables past the second keep their names but are still written back by joinVars.
  for (size_t k = 0; k < vars.size() && k < 2; ++k) {
    // A copy is needed because vars[k] is overwritten before the body replacement looks for the
    // old name.
    const std::string v = vars[k];
    if (!isGeneratedReg(v, prefix)) continue;
    const std::vector<int>& list = text.regLines(v);
    nameCandidate c;
    if (k == 0) {
      // The test is anchored at the start because "ipairs(" also contains "pairs(" and must reach
      // the index branch.
      if (startsWith(iter, "pairs(")) {
        c = {"key", 80, "pairs-key"};
      } else if (iter.find("ipairs(") != std::string::npos ||
                 text[i].find("in classNames") != std::string::npos ||
                 bodyUsesAsIndex(text.lines(), bodyStart, end, v, iter, &list)) {
        c = {"index", 85, "loop-index"};
      } else {
        c = {"key", 80, "loop-key"};
      }
    } else {
      c = inferParamOrLoopVarUsage(text.lines(), bodyStart, end, v, "", &list);
      if (c.score < kNameAcceptScore) {
        c = iter == "classNames" ? nameCandidate{"className", 85, "class-name-iter"}
                                 : nameCandidate{"value", 80, "loop-value"};
      }
    }
    if (text.unclearRebind(bodyStart, end, v)) continue;
    std::string name = text.allocName(c.name, i, end, d + 4);
    if (name.empty()) continue;
    vars[k] = name;
    // Rewriting the header for each variable lets the second allocation see the name the first one
    // just took.
    text.set(i, concat(std::string(static_cast<size_t>(d), ' '), "for ", joinVars(vars), " in ",
                       iter, tail));
    text.replace(bodyStart, end, d + 4, v, name);
    changed = true;
  }
  return changed;
}

}  // namespace

bool bodyUsesAsIndex(const Lines& lines, int from, int to, std::string_view v,
                     std::string_view iter, const std::vector<int>* lineList) {
  // For iterator t and variable v1 the patterns are "next(t, v1)" and "[v1]", so other spacing
  // does not match.
  const std::string next = concat("next(", iter, ", ", v, ")");
  const std::string index = concat("[", v, "]");
  if (lineList != nullptr) return anyLineContains(lines, *lineList, from, to, next, index);
  to = std::min(to, static_cast<int>(lines.size()));
  for (int l = std::max(from, 0); l < to; ++l) {
    const std::string& line = lines[static_cast<size_t>(l)];
    if (line.find(next) != std::string::npos || line.find(index) != std::string::npos) return true;
  }
  return false;
}

bool renameLoopVarsByUsage(RefineText& text) {
  const std::string_view prefix = text.prefix();
  if (prefix.empty()) return false;
  bool changed = false;
  for (int i : text.registerLines()) {
    if (text.layout().blank(i)) continue;
    std::string_view t = trimSpace(text[i]);
    if (!startsWith(t, "for")) continue;
    ForHeaderMatch m = matchForHeader(t);
    if (m.kind == ForHeaderMatch::Numeric) {
      std::string v(trimSpace(m.vars));
      if (isGeneratedReg(v, prefix)) {
        // The call stands left of the || so that it still runs once changed is true.
        changed = renameNumericLoop(text, i, v, std::string(trimSpace(m.expr))) || changed;
      }
      continue;
    }
    int bodyStart = i + 1;
    std::string_view tail = " do";
    if (m.kind == ForHeaderMatch::None) {
      // A header whose iterator expression (a table, a function) goes on over more lines: the
      // body starts after the line at the loop's indentation that closes it with "do".
      if (t.size() > 3 && (t.substr(t.size() - 3) == " do" || t.find(" do ") != std::string::npos))
        continue;
      m = matchForHeader(t, true);
      if (m.kind == ForHeaderMatch::None) continue;
      const int d = text.indent(i);
      const int close = text.blockEnd(i, d + 1);
      if (close <= i + 1 || close >= text.size() || text.indent(close) != d) continue;
      std::string_view ct = trimSpace(text[close]);
      if (ct.empty() || !(ct.front() == '}' || ct.front() == ')' || startsWith(ct, "end")) ||
          !(ct.size() >= 3 && ct.substr(ct.size() - 3) == " do")) {
        continue;
      }
      bodyStart = close + 1;
      // The closing line already carries the "do", so the rewritten first line must not add
      // another.
      tail = "";
    }
    // The header is rewritten below: the parts are copied first.
    std::vector<std::string> vars;
    // The names "k, v" split at the comma into k and v, and the piece without a following comma
    // ends the loop.
    for (size_t start = 0;;) {
      size_t comma = m.vars.find(',', start);
      vars.emplace_back(trimSpace(m.vars.substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    changed = renameGenericLoop(text, i, std::move(vars), std::string(trimSpace(m.expr)), bodyStart,
                                tail) ||
              changed;
  }
  return changed;
}

bool renameLoopVarsByUsage(Lines& lines, std::string_view prefix) {
  RefineText text(lines, prefix);
  return renameLoopVarsByUsage(text);
}

}  // namespace decompiler

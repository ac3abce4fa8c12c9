// The blank-line layout of normal mode: every empty line and marker goes, then exactly one empty
// line is put between two statements of a block where the source had a gap or the kinds of the
// two statements call for it. Blank lines never go inside multi-line tables or call arguments.
//
// Blocks are walked with an explicit work list rather than recursion, and statement ends are
// found by jumping between lines of equal or lower indentation, so deep or long inputs cost
// time in proportion to their length and never exhaust the stack.
#include <algorithm>

#include "core/tables.h"
#include "core/text.h"
#include "lines/lines.h"

namespace decompiler {

namespace {

std::string_view firstWord(std::string_view t) {
  size_t i = 0;
  while (i < t.size() &&
         ((t[i] >= 'a' && t[i] <= 'z') || (t[i] >= 'A' && t[i] <= 'Z') || t[i] == '_')) {
    ++i;
  }
  if (i > 0) return t.substr(0, i);
  // The first non-space character.
  size_t j = 0;
  while (j < t.size() && (t[j] == ' ' || t[j] == '\t' || t[j] == '\n' || t[j] == '\r' ||
                          t[j] == '\v' || t[j] == '\f')) {
    ++j;
  }
  return j < t.size() ? t.substr(j, 1) : std::string_view();
}

// The last byte of the code part of a trimmed line (strings masked, cut before its first "--",
// trimmed), 0 when the code part is empty. Without a string to mask the line is read in place.
char codeTailBack(std::string_view trimmed) {
  std::string masked;
  std::string_view code = trimmed;
  if (trimmed.find('"') != std::string_view::npos || trimmed.find('`') != std::string_view::npos) {
    masked = maskStringLiterals(trimmed);
    code = masked;
  }
  code = trimSpace(code.substr(0, code.find("--")));
  return code.empty() ? '\0' : code.back();
}

// Whether the name the previous statement's head declares or assigns (found by `match`) is
// read in the given head.
bool headMatchUsed(bool (*match)(std::string_view, std::string_view*), std::string_view prevHead,
                   std::string_view head) {
  std::string_view n;
  if (!match(prevHead, &n)) return false;
  if (n == "_" || n == "function") return false;
  return identInText(head, n);
}

std::vector<wsContainerKind> containerKinds(const std::vector<int>& indent,
                                            const std::vector<std::string_view>& trimmed,
                                            const std::vector<bool>& longMask);

// Everything the block walk reads about the kept lines, computed once.
struct Layout {
  const Lines& kept;
  std::vector<int> indent;
  std::vector<std::string_view> trimmed;
  std::vector<bool> longMask;
  std::vector<wsContainerKind> kinds;
  std::vector<bool> gap;
  std::vector<bool> blank;
  // nextLE[i]: the first later line outside long strings indented at most as deep as line i.
  std::vector<int> nextLE;

  Layout(const Lines& k, std::vector<bool> gaps) : kept(k), gap(std::move(gaps)) {
    const size_t n = kept.size();
    indent.resize(n);
    trimmed.resize(n);
    for (size_t i = 0; i < n; ++i) {
      indent[i] = indentOf(kept[i]);
      trimmed[i] = trimSpace(kept[i]);
    }
    longMask = computeLongStringMask(kept);
    kinds = containerKinds(indent, trimmed, longMask);
    blank.assign(n, false);
    nextLE.assign(n, static_cast<int>(n));
    std::vector<int> stack;  // candidates among the later lines, nearest on top
    for (size_t ii = n; ii-- > 0;) {
      if (longMask[ii]) continue;
      while (!stack.empty() && indent[static_cast<size_t>(stack.back())] > indent[ii])
        stack.pop_back();
      nextLE[ii] = stack.empty() ? static_cast<int>(n) : stack.back();
      stack.push_back(static_cast<int>(ii));
    }
  }

  int findStmtEnd(int head, int to, int n) const {
    int k = nextLE[static_cast<size_t>(head)];
    while (true) {
      if (k >= to) return to;
      size_t kk = static_cast<size_t>(k);
      if (indent[kk] < n) return k;
      std::string_view t = trimmed[kk];
      if (t == "else" || startsWith(t, "elseif ")) {
        k = nextLE[kk];
        continue;
      }
      return isBlockCloseOrCont(t) ? k + 1 : k;
    }
  }

  bool shouldSeparate(const wsStmt& e, int n, int k, const wsStmt& l) const {
    if (e.kind == wsFunction || e.kind == wsBlock || e.kind == wsGuard || l.kind == wsFunction) {
      return true;
    }
    std::string_view eh = trimmed[static_cast<size_t>(e.head)];
    std::string_view lh = trimmed[static_cast<size_t>(l.head)];
    if (l.kind == wsBlock && !prevDeclaresUsedInHeader(eh, lh)) return true;
    if (e.kind == wsMultilineTable || l.kind == wsMultilineTable) return true;
    if (n > 0) return false;
    if (e.kind == wsServiceLookup && l.kind != wsServiceLookup) return true;
    if (e.kind == wsRequire) return l.kind != wsRequire && l.kind != wsServiceLookup;
    if (l.kind == wsReturn && e.kind != wsReturn && k >= 2) return !prevAssignsUsedInHeader(eh, lh);
    return false;
  }

  struct Work {
    bool recurse;  // false: statements of a block; true: sub-blocks below a statement head
    int from;
    int to;
    int indent;
  };

  void markBlankLinesInRange(int from, int to, int n, std::vector<Work>& work) {
    std::vector<wsStmt> stmts;
    int j = from;
    while (j < to) {
      size_t jj = static_cast<size_t>(j);
      if (longMask[jj] || indent[jj] != n || isBlockCloseOrCont(trimmed[jj])) {
        ++j;
        continue;
      }
      // Attribute and comment lines in front of the head belong to its statement.
      int k = j;
      while (k < to && !longMask[static_cast<size_t>(k)] && indent[static_cast<size_t>(k)] == n &&
             (startsWith(trimmed[static_cast<size_t>(k)], "@") ||
              startsWith(trimmed[static_cast<size_t>(k)], "--"))) {
        ++k;
      }
      int head = k;
      if (!(head < to && !longMask[static_cast<size_t>(head)] &&
            indent[static_cast<size_t>(head)] == n)) {
        // No head at this indentation follows: a declaration written with its attribute on its
        // own line ("@native local function f()", body deeper) is itself the head.
        head = -1;
        for (int h = k - 1; h >= j; --h) {
          if (startsWith(trimmed[static_cast<size_t>(h)], "@")) {
            head = h;
            break;
          }
        }
        if (head < 0) {
          j = k;  // comments only: nothing to lay out, and the walk moves on
          continue;
        }
      }
      int end = findStmtEnd(head, to, n);
      stmts.push_back(wsStmt{j, head, end, classifyStmt(kept, head, end, n)});
      j = std::max(end, j + 1);
    }
    if (kinds[static_cast<size_t>(from)] == wsCode && stmts.size() >= 2) {
      for (size_t s = 1; s < stmts.size(); ++s) {
        const wsStmt& l = stmts[s];
        size_t start = static_cast<size_t>(l.start);
        if (gap[start] || shouldSeparate(stmts[s - 1], n, static_cast<int>(s), l))
          blank[start] = true;
      }
    }
    for (const wsStmt& s : stmts) {
      if (s.end > s.head + 1) work.push_back(Work{true, s.head + 1, s.end, n});
    }
  }

  void recurseIntoSubBlocks(int from, int to, int n, std::vector<Work>& work) {
    int j = from;
    while (j < to) {
      size_t jj = static_cast<size_t>(j);
      if (longMask[jj] || indent[jj] <= n) {
        ++j;
        continue;
      }
      int e = nextLE[jj];
      while (e < to && indent[static_cast<size_t>(e)] > n) e = nextLE[static_cast<size_t>(e)];
      e = std::min(e, to);
      work.push_back(Work{false, j, e, indent[jj]});
      j = e;
    }
  }

  void run() {
    std::vector<Work> work{Work{false, 0, static_cast<int>(kept.size()), 0}};
    while (!work.empty()) {
      Work w = work.back();
      work.pop_back();
      if (w.from >= w.to) continue;
      if (w.recurse) {
        recurseIntoSubBlocks(w.from, w.to, w.indent, work);
      } else {
        markBlankLinesInRange(w.from, w.to, w.indent, work);
      }
    }
  }
};

}  // namespace

bool isBlockCloseOrCont(std::string_view trimmed) {
  if (trimmed.empty()) return false;
  if (trimmed[0] == '}' || trimmed[0] == ')') return true;
  // Every word below begins with "e", "t" or "u".
  if (trimmed[0] != 'e' && trimmed[0] != 't' && trimmed[0] != 'u') return false;
  std::string_view w = firstWord(trimmed);
  return w == "end" || w == "else" || w == "then" || w == "until" || w == "elseif";
}

bool prevDeclaresUsedInHeader(std::string_view prevHead, std::string_view head) {
  return headMatchUsed(matchLocalName, prevHead, head);
}

bool prevAssignsUsedInHeader(std::string_view prevHead, std::string_view head) {
  return headMatchUsed(matchAssignedName, prevHead, head);
}

wsStmtKind classifyStmt(const Lines& kept, int head, int end, int indent) {
  std::string_view t = trimSpace(kept[static_cast<size_t>(head)]);
  const bool multi = end > head + 1;
  std::string_view noAttr = withoutNativeAttr(t);
  if (startsWith(noAttr, "local function ") || startsWith(noAttr, "function ")) return wsFunction;
  if (multi && matchesFuncAssign(t)) return wsFunction;
  if (t == "return" || startsWith(t, "return ")) return wsReturn;
  // A guard begins with "if".
  if (!multi && startsWith(t, "if") && matchesOneLineGuard(t)) return wsGuard;
  if (multi && (startsWith(t, "if ") || startsWith(t, "for ") || startsWith(t, "while ") ||
                startsWith(t, "repeat ") || startsWith(t, "do ") || t == "repeat" || t == "do")) {
    return wsBlock;
  }
  if (multi && codeTailBack(t) == '{') return wsMultilineTable;
  if (indent > 0 || multi) return wsOther;
  if (t.find(":GetService(") != std::string_view::npos) return wsServiceLookup;
  if (t.find("require(") != std::string_view::npos) return wsRequire;
  return wsOther;
}

LongBracket matchLongBracket(std::string_view text, size_t pos) {
  if (pos >= text.size() || text[pos] != '[') return {};
  size_t i = pos + 1;
  while (i < text.size() && text[i] == '=') ++i;
  if (i >= text.size() || text[i] != '[') return {};
  size_t eqs = i - pos - 1;
  LongBracket lb;
  lb.close = concat("]", std::string(eqs, '='), "]");
  lb.openLen = static_cast<int>(eqs) + 2;
  lb.found = true;
  return lb;
}

std::string findUnclosedLongString(std::string_view text) {
  // Every long bracket and long comment opens with "[".
  if (text.find('[') == std::string_view::npos) return std::string();
  size_t i = 0;
  const size_t n = text.size();
  auto skipLong = [&](size_t openAt, const LongBracket& lb) -> bool {
    size_t pos = text.find(lb.close, openAt + static_cast<size_t>(lb.openLen));
    if (pos == std::string_view::npos) return false;
    i = pos + lb.close.size();
    return true;
  };
  while (i < n) {
    char c = text[i];
    if (c == '"' || c == '\'') {
      ++i;
      while (i < n && text[i] != c) i += text[i] == '\\' ? 2 : 1;
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      LongBracket lb = matchLongBracket(text, i + 2);
      if (!lb.found) return std::string();
      if (!skipLong(i + 2, lb)) return lb.close;
      continue;
    }
    if (c == '[') {
      LongBracket lb = matchLongBracket(text, i);
      if (lb.found) {
        if (!skipLong(i, lb)) return lb.close;
        continue;
      }
    }
    ++i;
  }
  return std::string();
}

std::vector<bool> computeLongStringMask(const Lines& kept) {
  std::vector<bool> mask(kept.size(), false);
  std::string pending;
  for (size_t i = 0; i < kept.size(); ++i) {
    std::string_view l = kept[i];
    if (pending.empty()) {
      pending = findUnclosedLongString(l);
      continue;
    }
    mask[i] = true;
    size_t pos = l.find(pending);
    if (pos != std::string_view::npos) {
      std::string_view rest = l.substr(pos + pending.size());
      pending = findUnclosedLongString(rest);
    }
  }
  return mask;
}

namespace {

// computeContainerKinds over the indentation and trimmed text of every line, computed once.
std::vector<wsContainerKind> containerKinds(const std::vector<int>& indent,
                                            const std::vector<std::string_view>& trimmed,
                                            const std::vector<bool>& longMask) {
  struct wsContainer {
    wsContainerKind kind;
    int indent;
  };
  std::vector<wsContainer> stack{{wsCode, 0}};
  const size_t n = indent.size();
  std::vector<wsContainerKind> out(n, wsCode);
  for (size_t i = 0; i < n; ++i) {
    if (longMask[i]) {
      out[i] = stack.back().kind;
      continue;
    }
    int k = indent[i];
    std::string_view t = trimmed[i];
    while (stack.size() > 1 && stack.back().indent > k) stack.pop_back();
    if (isBlockCloseOrCont(t)) {
      while (stack.size() > 1 && stack.back().indent >= k) stack.pop_back();
    }
    out[i] = stack.back().kind;
    if (i + 1 < n && !longMask[i + 1]) {
      int next = indent[i + 1];
      if (next > k) {
        const char back = codeTailBack(t);
        wsContainerKind kind = wsCode;
        if (back == '{') kind = wsTable;
        if (back == '(') kind = wsCallArgs;
        stack.push_back({kind, next});
      }
    }
  }
  return out;
}

}  // namespace

std::vector<wsContainerKind> computeContainerKinds(const Lines& kept,
                                                   const std::vector<bool>& longMask) {
  std::vector<int> indent(kept.size());
  std::vector<std::string_view> trimmed(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    indent[i] = indentOf(kept[i]);
    trimmed[i] = trimSpace(kept[i]);
  }
  return containerKinds(indent, trimmed, longMask);
}

Lines stripLineGapSentinels(const Lines& lines) {
  bool any = false;
  for (const std::string& l : lines) {
    if (isLineSentinel(l)) {
      any = true;
      break;
    }
  }
  if (!any) return lines;
  Lines out;
  out.reserve(lines.size());
  for (const std::string& l : lines) {
    if (!isLineSentinel(l)) out.push_back(l);
  }
  return out;
}

Lines FormatWhitespace(Lines lines) {
  if (lines.size() < 2) return stripLineGapSentinels(lines);
  // The kept lines move to the front of the list, in order.
  std::vector<bool> gaps;
  gaps.reserve(lines.size());
  bool dropped = false;
  size_t kept = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (trimSpace(l).empty() || isLineSentinel(l)) {
      dropped = true;
      continue;
    }
    if (kept != i) lines[kept] = std::move(lines[i]);
    ++kept;
    gaps.push_back(dropped);
    dropped = false;
  }
  lines.resize(kept);
  if (kept < 2) return lines;
  Layout layout(lines, std::move(gaps));
  layout.run();
  if (std::find(layout.blank.begin() + 1, layout.blank.end(), true) == layout.blank.end())
    return lines;
  Lines out;
  out.reserve(kept + kept / 4);
  for (size_t i = 0; i < kept; ++i) {
    if (layout.blank[i] && !out.empty()) out.emplace_back();
    out.push_back(std::move(lines[i]));
  }
  return out;
}

}  // namespace decompiler

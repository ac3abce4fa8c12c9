// PENDING MERGE: a private stand-in for the promotion test of dead register assignments, which the
// register-local renaming brings (branch naming14). The temporary elimination needs it; delete this
// file when that branch lands and its canPromoteDeadRegAssign is in the folder.
#include <algorithm>

#include "lines/lines.h"
#include "naming/naming.h"

namespace decompiler {

namespace {

constexpr int kLocalBudget = 190;  // 200 locals per function, less a margin

// True for an empty line as well; a tab counts as content.
bool blankOrSpaces(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

bool declaresName(std::string_view trimmed, std::string_view name) {
  return localDeclaresName(trimmed, name) || localFuncDeclaresName(trimmed, name);
}

// Half-open: end is the first line where the name is visible again.
struct Range {
  int start;
  int end;
};

bool inRanges(const std::vector<Range>& ranges, int line) {
  for (const Range& r : ranges)
    if (line >= r.start && line < r.end) return true;
  return false;
}

// The loop variables of a `for` header (tokens after "for" up to the first "=" or "in") and
// whether the name is also among the tokens after it.
void loopTokens(std::string_view trimmed, std::string_view name, bool& bound, bool& read) {
  std::vector<std::string> toks = tokens(trimmed);
  bound = false;
  read = false;
  // Token 0 is "for" itself. In "for v1 = v1, 3 do" the first v1 sets bound and the second sets
  // read.
  size_t k = 1;
  for (; k < toks.size(); ++k) {
    if (toks[k] == "=" || toks[k] == "in") break;
    if (toks[k] == name) bound = true;
  }
  for (++k; k < toks.size(); ++k)
    if (toks[k] == name) read = true;
}

}  // namespace

// Each numbered step can only refuse; true is what remains when none did. depth is an indentation
// in spaces, compared with indentOf. Nothing here checks that line i really is "name = rhs" at
// that depth, so the caller must pass values that agree.
bool canPromoteDeadRegAssign(const Lines& lines, int i, int depth, std::string_view name,
                             std::string_view rhs, bool allowSelfRef) {
  const int n = static_cast<int>(lines.size());
  if (i < 0 || i >= n || name.empty()) return false;

  // 1. Self-reference.
  if (!allowSelfRef) {
    // A new local is not yet in scope inside its own value, so a read there would still mean the
    // earlier variable. The loop below extends the test to the statement's further lines.
    if (identInText(rhs, name)) return false;
    int stmtEnd = statementEnd(lines, i, depth);
    for (int l = i + 1; l < stmtEnd; ++l)
      if (identInText(lines[static_cast<size_t>(l)], name)) return false;
  }

  // 2. Declaration in the same block.
  int decl = -1;
  // Deeper lines belong to inner blocks and are skipped. A shallower line means the block started
  // without a declaration, unless it is the gap sentinel.
  for (int l = i - 1; l >= 0; --l) {
    std::string_view line = lines[static_cast<size_t>(l)];
    if (blankOrSpaces(line)) continue;
    int k = indentOf(line);
    if (k > depth) continue;
    std::string_view t = trimSpace(line);
    if (k < depth) {
      if (t == kLineGapSentinel) continue;
      return false;
    }
    if (t.empty() || t == kLineGapSentinel) continue;
    if (declaresName(t, name)) {
      decl = l;
      break;
    }
  }
  if (decl < 0) return false;

  // 3. Use before reuse.
  {
    std::string_view t = trimSpace(lines[static_cast<size_t>(decl)]);
    std::string bare = "local " + std::string(name);
    // "local v1" followed directly by "v1 = 5" is refused, because that assignment gives the
    // declared variable its first value. A mention of v1 in between lets it pass.
    if (t == bare || t == bare + " = nil") {
      bool used = false;
      for (int l = decl + 1; l < i && !used; ++l)
        used = identInText(lines[static_cast<size_t>(l)], name);
      if (!used) return false;
    }
  }

  // 4. No capture between.
  int bodyEnd = -1;
  std::vector<Range> shadows;
  // A closure that mentions the variable shares it with line i; once line i declares a new local,
  // its value would no longer reach that closure. Outside function bodies (o >= bodyEnd) only
  // headers matter; inside one, a mention that no shadow range hides refuses.
  for (int o = decl; o < i; ++o) {
    std::string_view line = lines[static_cast<size_t>(o)];
    if (o >= bodyEnd) {
      if (line.find("function") == std::string_view::npos || blankOrSpaces(line)) continue;
      int k = indentOf(line);
      std::string_view t = trimSpace(line);
      if (!isFuncDeclHeader(t)) continue;
      int end = blockEnd(lines, o, k + 4);
      StrippedParams sp = stripParameters(line);
      if (sp.params && sp.params->count(std::string(name)) != 0) shadows.push_back({o + 1, end});
      // A one-line function has its body on the header, which the checks further down do not
      // reach. If it is the declaration itself, only the text after ")" is tested, or its own name
      // would refuse.
      if (t.find("end") != std::string_view::npos) {
        std::string_view check = t;
        if (o == decl && localFuncDeclaresName(t, name)) {
          size_t close = t.find(')');
          check = close == std::string_view::npos ? std::string_view() : t.substr(close + 1);
        }
        if (identInText(check, name)) return false;
      }
      bodyEnd = std::max(bodyEnd, end);
      continue;
    }
    if (line.find(name) == std::string_view::npos || inRanges(shadows, o)) continue;
    std::string_view t = trimSpace(line);
    if (t.empty()) continue;
    int j = indentOf(line);
    if (declaresName(t, name)) {
      // "local v1 = v1 + 1" still reads the outer variable and refuses; "local v1 = 5" hides it
      // until its block ends.
      size_t eq = t.find('=');
      if (eq != std::string_view::npos && identInText(t.substr(eq + 1), name)) return false;
      shadows.push_back({o, blockEnd(lines, o, j)});
      continue;
    }
    if (startsWith(t, "for ")) {
      bool bound = false, read = false;
      loopTokens(t, name, bound, read);
      if (bound) {
        if (read) return false;
        shadows.push_back({o, blockEnd(lines, o, j + 4)});
        continue;
      }
    }
    if (line.find("function") != std::string_view::npos) {
      StrippedParams sp = stripParameters(line);
      if (sp.params && sp.params->count(std::string(name)) != 0) {
        shadows.push_back({o + 1, blockEnd(lines, o, j + 4)});
      }
    }
    if (identInText(line, name)) return false;
  }

  // 5. Room for a local.
  int from = 0, to = n;
  if (depth > 0) {
    for (int l = i - 1; l >= 0; --l) {
      std::string_view line = lines[static_cast<size_t>(l)];
      int m = indentOf(line);
      if (m >= depth || line.find("function") == std::string_view::npos) continue;
      if (isFuncDeclHeader(trimSpace(line))) {
        from = l + 1;
        to = blockEnd(lines, l, m + 4);
        break;
      }
    }
  }
  int count = 0;
  for (int l = from; l < to; ++l) {
    std::string_view line = lines[static_cast<size_t>(l)];
    // Deeper lines are left out of the count. The 190th match refuses, so at most 189 may already
    // be there.
    if (blankOrSpaces(line) || indentOf(line) > depth) continue;
    if (startsWith(line.substr(static_cast<size_t>(indentOf(line))), "local ") &&
        ++count >= kLocalBudget) {
      return false;
    }
  }
  return true;
}

}  // namespace decompiler

// Choosing a name that is free where a variable lives, and writing it over the variable's scope.
#include <re2/re2.h>

#include <algorithm>
#include <unordered_set>

#include "core/literals.h"
#include "lines/lines.h"
#include "naming/naming.h"

namespace decompiler {

namespace {

const RE2& genericForPattern() {
  static const RE2 kPattern(
      R"(^for\s+([A-Za-z_][A-Za-z0-9_]*(?:\s*,\s*[A-Za-z_][A-Za-z0-9_]*)*)\s+in\s+(.+)\s+do$)");
  return kPattern;
}

const RE2& numericForPattern() {
  static const RE2 kPattern(R"(^for\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.+)\s+do$)");
  return kPattern;
}

// Empty, blank or a marker line (line-gap sentinel, exact-line tag): no statement.
bool ignorableLine(std::string_view line) {
  std::string_view t = trimSpace(line);
  return t.empty() || isLineSentinel(t);
}

// Adds the comma-separated names of `list` (trimmed; annotations kept as written) that begin with
// `name` to the clash set.
void addTargets(std::string_view list, std::string_view name,
                std::unordered_set<std::string>& clash) {
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    std::string_view piece = trimSpace(list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (startsWith(piece, name)) clash.emplace(piece);
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

struct ShadowRange {
  int start;
  int end;
};

// Replaces the free uses of `old` only in the text after the first "=" of a declaration, or after
// the variable list of a `for` header (offset into the line).
std::string replaceAfter(std::string_view line, size_t offset, std::string_view old,
                         std::string_view replacement) {
  std::string out(line.substr(0, offset));
  out += replaceIdentInLine(line.substr(offset), old, replacement);
  return out;
}

}  // namespace

forLoopHeader parseForLoopHeader(std::string_view trimmed) {
  forLoopHeader h;
  if (!startsWith(trimmed, "for ") && !startsWith(trimmed, "for\t")) return h;
  re2::StringPiece input(trimmed.data(), trimmed.size());
  re2::StringPiece groups[2];
  const RE2* matched = nullptr;
  if (genericForPattern().Match(input, 0, input.size(), RE2::ANCHOR_BOTH, groups, 2)) {
    matched = &genericForPattern();
  } else if (numericForPattern().Match(input, 0, input.size(), RE2::ANCHOR_BOTH, groups, 2)) {
    matched = &numericForPattern();
  }
  if (matched == nullptr) return h;
  std::string_view list(groups[1].data(), groups[1].size());
  h.varsEnd = static_cast<size_t>(groups[1].data() - trimmed.data()) + list.size();
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    h.vars.emplace_back(trimSpace(list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  h.ok = true;
  return h;
}

std::string allocScopedName(std::string_view name, const Lines& lines, int start, int end,
                            int depth, std::string_view prefix) {
  if (name.empty() || isLuauKeyword(name) || !isIdentString(name) || isGeneratedReg(name, prefix)) {
    return std::string();
  }
  const int n = static_cast<int>(lines.size());
  start = std::clamp(start, 0, n);
  // A new local stays visible to the end of its block even when the caller's scope ends earlier
  // (at a reassignment that becomes a variable of its own): every later use in the block counts.
  int last = std::clamp(std::max(end, blockEnd(lines, start, depth)), start, n);

  std::unordered_set<std::string> clash;
  {
    Lines scope;
    for (int l = start; l < last; ++l) {
      const std::string& line = lines[static_cast<size_t>(l)];
      if (line.find(name) != std::string::npos) scope.push_back(line);
    }
    collectReservedInto(scope, prefix, name, clash);
  }

  int cur = depth;
  for (int l = start - 1; l >= 0; --l) {
    const std::string& line = lines[static_cast<size_t>(l)];
    if (ignorableLine(line)) continue;
    const int k = indentOf(line);
    if (k > cur) continue;
    std::string_view t = trimSpace(line);
    if (k == cur && !startsWith(t, "local ")) continue;
    if (k < cur) {
      if (line.find("function") != std::string::npos) {
        StrippedParams sp = stripParameters(line);
        if (sp.params) {
          for (const std::string& p : *sp.params)
            if (startsWith(p, name)) clash.insert(p);
        }
      }
      if (startsWith(t, "for ")) {
        forLoopHeader h = parseForLoopHeader(t);
        for (const std::string& v : h.vars)
          if (startsWith(v, name)) clash.insert(v);
      }
      cur = k;
    }
    if (startsWith(t, "local ")) {
      std::string_view rest = t.substr(6);
      if (startsWith(rest, "function ")) {
        std::string_view after = rest.substr(9);
        size_t paren = after.find('(');
        if (paren != std::string_view::npos && paren > 0) {
          std::string_view fn = trimSpace(after.substr(0, paren));
          if (startsWith(fn, name)) clash.emplace(fn);
        }
      } else {
        size_t eq = rest.find('=');
        addTargets(eq == std::string_view::npos ? rest : rest.substr(0, eq), name, clash);
      }
    }
  }

  std::string wanted(name);
  if (clash.count(wanted) == 0) return wanted;
  const std::string sep = isGeneratedReg(wanted + "2", prefix) ? "_" : "";
  for (int suffix = 2;; ++suffix) {
    std::string candidate = wanted + sep + std::to_string(suffix);
    if (clash.count(candidate) == 0 && !isLuauKeyword(candidate) &&
        !isGeneratedReg(candidate, prefix)) {
      return candidate;
    }
  }
}

void replaceInScope(Lines& lines, int from, int to, int depth, std::string_view old,
                    std::string_view replacement) {
  if (old.empty()) return;
  const int n = static_cast<int>(lines.size());
  from = std::clamp(from, 0, n);
  to = std::clamp(to, from, n);

  // Lines that mention `old`, and how much of each is renamed.
  enum class Part { Whole, AfterOffset };
  struct Use {
    int line;
    Part part;
    size_t offset;  // in the untrimmed line
  };
  std::vector<Use> uses;
  std::vector<ShadowRange> ranges;
  for (int l = from; l < to; ++l) {
    const std::string& line = lines[static_cast<size_t>(l)];
    if (line.find(old) == std::string::npos) continue;
    std::string_view t = trimSpace(line);
    if (t.empty()) continue;
    const int k = indentOf(line);
    const size_t lead = static_cast<size_t>(t.data() - line.data());
    if (k > depth && localFuncDeclaresName(t, old)) {
      ranges.push_back({l, blockEnd(lines, l, k)});
      continue;
    }
    if (k > depth && localDeclaresName(t, old)) {
      // An inner local of the same name hides the variable from the end of its declaration to the
      // end of its block. Its value is evaluated before it exists and still reads the variable,
      // so the text after the "=" (and any continuation lines) is renamed.
      ranges.push_back({statementEnd(lines, l, k), blockEnd(lines, l, k)});
      size_t eq = t.find('=');
      if (eq != std::string_view::npos) uses.push_back({l, Part::AfterOffset, lead + eq + 1});
      continue;
    }
    Use use{l, Part::Whole, 0};
    if (startsWith(t, "for ")) {
      forLoopHeader h = parseForLoopHeader(t);
      if (h.ok && std::find(h.vars.begin(), h.vars.end(), old) != h.vars.end()) {
        ranges.push_back({l + 1, blockEnd(lines, l, k + 4)});
        use = {l, Part::AfterOffset, lead + h.varsEnd};
      }
    }
    if (line.find("function") != std::string::npos) {
      StrippedParams sp = stripParameters(line);
      if (sp.params && sp.params->count(std::string(old)) != 0) {
        ranges.push_back({l + 1, blockEnd(lines, l, k + 4)});
      }
    }
    uses.push_back(use);
  }

  // A line is hidden when some range that starts at or before it has not ended yet: with the
  // ranges in ascending order of start, one sweep keeps the furthest end seen so far.
  std::sort(ranges.begin(), ranges.end(),
            [](const ShadowRange& a, const ShadowRange& b) { return a.start < b.start; });
  size_t r = 0;
  int hiddenUntil = -1;
  for (const Use& u : uses) {
    while (r < ranges.size() && ranges[r].start <= u.line) {
      hiddenUntil = std::max(hiddenUntil, ranges[r].end);
      ++r;
    }
    if (u.line < hiddenUntil) continue;
    std::string& line = lines[static_cast<size_t>(u.line)];
    line = u.part == Part::Whole ? replaceIdentInLine(line, old, replacement)
                                 : replaceAfter(line, u.offset, old, replacement);
  }
}

}  // namespace decompiler

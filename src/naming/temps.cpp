// Removal of needless temporaries: the driver and the passes that merge two adjacent lines.
#include <optional>
#include <utility>

#include "core/literals.h"
#include "lines/lines.h"
#include "naming/internal.h"
#include "naming/naming.h"
#include "naming/temps_internal.h"

namespace decompiler {

namespace temps {

std::optional<std::string_view> localDeclText(std::string_view trimmed) {
  if (!startsWith(trimmed, "local ") || startsWith(trimmed, "local function ")) return std::nullopt;
  return trimmed.substr(6);
}

std::optional<Assign> splitFirstAssign(std::string_view text) {
  size_t at = text.find(" = ");
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  return Assign{trimSpace(text.substr(0, at)), trimSpace(text.substr(at + 3))};
}

}  // namespace temps

namespace {

using temps::localDeclText;
using temps::splitFirstAssign;

// Walks the pairs (i, i + 1) of lines at the same indentation; `merge(i, k)` gives the line that
// replaces both, or nothing. A merged line is not looked at again. The rules read the input as it
// is (some look above the pair), so the result is built only when the walk is done.
template <class Merge>
Lines mergeAdjacent(Lines& lines, Merge&& merge) {
  if (lines.size() < 2) return std::move(lines);
  const int n = static_cast<int>(lines.size());
  std::vector<std::pair<int, std::string>> merged;  // first line of each merged pair, new text
  for (int i = 0; i + 1 < n;) {
    const int k = indentOf(lines[static_cast<size_t>(i)]);
    if (k == indentOf(lines[static_cast<size_t>(i + 1)])) {
      std::optional<std::string> line = merge(i, k);
      if (line) {
        merged.emplace_back(i, std::move(*line));
        i += 2;
        continue;
      }
    }
    ++i;
  }
  if (merged.empty()) return std::move(lines);
  Lines out;
  out.reserve(lines.size() - merged.size());
  size_t next = 0;
  for (int i = 0; i < n; ++i) {
    if (next < merged.size() && merged[next].first == i) {
      out.push_back(std::move(merged[next++].second));
      ++i;
      continue;
    }
    out.push_back(std::move(lines[static_cast<size_t>(i)]));
  }
  return out;
}

std::string indented(int k, std::string_view text) {
  std::string out(static_cast<size_t>(k), ' ');
  out.append(text);
  return out;
}

// The expression has no top-level comma outside strings: one expression, not a list.
bool singleExpression(std::string_view expr) {
  return splitTopLevelParams(maskStringLiterals(expr)).size() == 1;
}

}  // namespace

bool isNonExpandingExpr(std::string_view e) {
  if (e.empty() || e.find("...") != std::string_view::npos) return false;
  if (startsWith(e, "function(") || startsWith(e, "{")) return false;
  if (e.back() != ')') return true;
  if (e.front() != '(') return false;
  int depth = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i] == '(') {
      ++depth;
    } else if (e[i] == ')' && --depth == 0) {
      return i + 1 == e.size();
    }
  }
  return false;
}

Lines collapseAdjacentNilInit(Lines lines) {
  return mergeAdjacent(lines, [&](int i, int k) -> std::optional<std::string> {
    auto decl = localDeclText(trimSpace(lines[static_cast<size_t>(i)]));
    if (!decl) return std::nullopt;
    std::string_view x = trimSpace(*decl);
    if (endsWith(x, " = nil")) x = trimSpace(x.substr(0, x.size() - 6));
    if (!isIdentString(x)) return std::nullopt;
    std::string_view next = trimSpace(lines[static_cast<size_t>(i + 1)]);
    if (!startsWith(next, x) || next.substr(x.size(), 3) != " = ") return std::nullopt;
    std::string_view e = trimSpace(next.substr(x.size() + 3));
    if (e.empty() || statementEnd(lines, i + 1, k) != i + 2) return std::nullopt;
    if (e.find("function(") != std::string_view::npos || identInText(e, x)) return std::nullopt;
    std::string text = "local ";
    text.append(x).append(" = ").append(e);
    return indented(k, text);
  });
}

Lines collapseDeadMultiAssignInit(Lines lines, std::string_view prefix) {
  // The walk does not edit the lines, so one index (built at the first candidate) serves every
  // promotion check.
  std::optional<IndexedLines> indexed;
  return mergeAdjacent(lines, [&](int i, int k) -> std::optional<std::string> {
    auto decl = localDeclText(trimSpace(lines[static_cast<size_t>(i)]));
    if (!decl) return std::nullopt;
    std::string_view b = trimSpace(*decl);
    if (!isGeneratedReg(b, prefix)) return std::nullopt;
    auto assign = splitFirstAssign(trimSpace(lines[static_cast<size_t>(i + 1)]));
    if (!assign) return std::nullopt;
    size_t comma = assign->target.find(',');
    if (comma == std::string_view::npos ||
        assign->target.find(',', comma + 1) != std::string_view::npos) {
      return std::nullopt;
    }
    std::string_view a = trimSpace(assign->target.substr(0, comma));
    if (trimSpace(assign->target.substr(comma + 1)) != b) return std::nullopt;
    if (!isGeneratedReg(a, prefix) || a == b) return std::nullopt;
    if (identInText(assign->value, a) || identInText(assign->value, b)) return std::nullopt;
    // A value that goes on over more lines (a function literal) must not read b either: before
    // the merge it sees the local declared above, after it an outer variable or a global.
    for (int l = i + 2, stop = statementEnd(lines, i + 1, k); l < stop; ++l)
      if (identInText(lines[static_cast<size_t>(l)], b)) return std::nullopt;
    if (!indexed) indexed.emplace(lines, prefix);
    if (!canPromoteIndexed(*indexed, i + 1, k, a, assign->value, false)) return std::nullopt;
    std::string text = "local ";
    text.append(a).append(", ").append(b).append(" = ").append(assign->value);
    return indented(k, text);
  });
}

Lines collapseImmediateReturnTemp(Lines lines, std::string_view prefix) {
  return mergeAdjacent(lines, [&](int i, int k) -> std::optional<std::string> {
    auto decl = localDeclText(trimSpace(lines[static_cast<size_t>(i)]));
    if (!decl) return std::nullopt;
    auto assign = splitFirstAssign(*decl);
    if (!assign || !isGeneratedReg(assign->target, prefix)) return std::nullopt;
    std::string_view next = trimSpace(lines[static_cast<size_t>(i + 1)]);
    if (!startsWith(next, "return ") || next.substr(7) != assign->target) return std::nullopt;
    // `local r = a, b` keeps one value where `return a, b` would give two.
    if (!isNonExpandingExpr(assign->value) || !singleExpression(assign->value) ||
        identInText(assign->value, assign->target)) {
      return std::nullopt;
    }
    std::string text = "return ";
    text.append(assign->value);
    return indented(k, text);
  });
}

Lines eliminateTempVars(Lines lines, std::string_view prefix, bool anyLineInfo) {
  if (lines.empty()) return lines;
  if (anyLineInfo) {
    lines = collapseDeadMultiAssignInit(std::move(lines), prefix);
    return collapseImmutableValSnapshots(std::move(lines), prefix);
  }
  lines = collapseAdjacentNilInit(std::move(lines));
  lines = collapseDeadMultiAssignInit(std::move(lines), prefix);
  lines = collapseImmutableValSnapshots(std::move(lines), prefix);
  lines = collapseImmediateReturnTemp(std::move(lines), prefix);
  return inlineSingleUsePureTemps(std::move(lines), prefix);
}

}  // namespace decompiler

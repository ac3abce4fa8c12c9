// Name candidates from the text of an assigned expression, and from what a declaration opens
// (a multi-line table of class names) or what its function returns (a factory's product).
#include <algorithm>

#include "core/literals.h"
#include "core/text.h"
#include "lines/lines.h"
#include "naming/refine.h"
#include "naming/refine_internal.h"
#include "naming/shapes.h"
#include "types/types.h"

namespace decompiler {

namespace {

// Only A to Z change; other bytes, including those of UTF-8 sequences, are copied as they are.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// The whole trimmed line is "Name" or "Name", with an identifier between the quotes.
bool quotedNameEntry(std::string_view t, std::string_view& name) {
  // One trailing comma is dropped, so the last entry of a table and the ones before it read alike.
  // The size test then rules out an empty pair of quotes.
  if (!t.empty() && t.back() == ',') t.remove_suffix(1);
  if (t.size() < 3 || t.front() != '"' || t.back() != '"') return false;
  name = t.substr(1, t.size() - 2);
  return isIdentString(name);
}

nameCandidate candidate(std::string name, int score, const char* label) {
  return nameCandidate{std::move(name), score, label};
}

// The noun of a factory name ("CreateButton(" -> "button"), or "".
std::string factoryNoun(std::string_view text) {
  std::string_view noun;
  // A cheap test on the first byte before the full match: "CreateButton(" goes on, "UpdateButton("
  // is refused at once.
  if (text.empty() || text.front() < 'B' || text.front() > 'N') return std::string();
  if (!matchFactoryCall(text, noun)) return std::string();
  std::string name = lowerCamel(noun);
  // A noun that turns into a Luau keyword cannot name a local.
  if (name.empty() || isLuauKeyword(name)) return std::string();
  return name;
}

}  // namespace

// The rules run in order and the first that matches decides, whatever score a later one would
// give. A candidate with an empty name means that no rule applied.
nameCandidate inferRHSExprCandidate(std::string_view expr) {
  expr = trimSpace(expr);
  if (expr.empty()) return nameCandidate();
  std::string_view a, b;
  // Each pattern is tried only when the text has the byte it cannot match without.
  const bool plus = contains(expr, "+");
  if (endsWith(expr, "()") && matchTimeRead(expr)) {
    return candidate("now", 85, "time-call");
  }
  if (contains(expr, "delay(") && matchTaskCall(expr, "delay")) {
    return candidate("delayedThread", 90, "delay-call");
  }
  if (contains(expr, "spawn(") && matchTaskCall(expr, "spawn")) {
    return candidate("thread", 80, "spawn-call");
  }
  // "#v1" gives size and "#v1 + 1" gives nextIndex. When neither form matches, the expression
  // still goes through the rules below.
  if (expr.front() == '#') {
    if (matchLengthOf(expr, a)) return candidate("size", 85, "length-op");
    if (plus && matchNameOp(expr, "+", "1", a, nullptr, true)) {
      return candidate("nextIndex", 85, "length-plus-one");
    }
  }
  // This rule and the next two follow the index arithmetic of a binary heap: "childIndex // 2"
  // gives parentIndex, "parentIndex * 2" gives leftIndex and "leftIndex + 1" gives rightIndex.
  // They read the operand's name, so "v3 // 2" matches none of them.
  if (contains(expr, "//") && matchNameOp(expr, "//", "2", a) && contains(lowerAscii(a), "index")) {
    return candidate("parentIndex", 85, "parent-index-div2");
  }
  if (contains(expr, "*") && matchNameOp(expr, "*", "2", a) && contains(lowerAscii(a), "index")) {
    return candidate("leftIndex", 85, "left-index-mul2");
  }
  if (plus && matchNameOp(expr, "+", "1", a) && startsWith(lowerAscii(a), "left")) {
    return candidate("rightIndex", 85, "right-index-plus1");
  }
  if (isSingleCallExpr(expr, "next")) return candidate("nextKey", 85, "next-call");
  if (std::string noun = factoryNoun(expr); !noun.empty()) {
    return candidate(std::move(noun), 85, "factory-call");
  }
  // The general inference comes after the special shapes above, which therefore win even with
  // their lower scores. A keyword result is passed over and the remaining rules are still tried.
  if (std::string n = inferNameFromRHS(expr); !n.empty() && !isLuauKeyword(n)) {
    return candidate(std::move(n), 90, "rhs-pattern");
  }
  if (endsWith(expr, ".Destroy") && contains(expr, " and ")) {
    return candidate("destroyFn", 80, "guarded-destroy-fn");
  }
  // The order of the operands matters: "expiresAt - now" gives waitTime, "now - expiresAt" does
  // not. "ttl" has to be the whole left name, while the other left words may be part of it.
  if (contains(expr, "-") && matchNameOp(expr, "-", "", a, &b)) {
    std::string la = lowerAscii(a), lb = lowerAscii(b);
    if ((la == "ttl" || contains(la, "expir") || contains(la, "deadline")) &&
        (lb == "now" || contains(lb, "time") || contains(lb, "clock"))) {
      return candidate("waitTime", 85, "ttl-delta");
    }
  }
  return nameCandidate();
}

bool isSingleCallExpr(std::string_view expr, std::string_view fname) {
  // The size test leaves room for both parentheses, which also keeps the index fname.size() inside
  // the text.
  if (expr.size() < fname.size() + 2 || !startsWith(expr, fname) || expr[fname.size()] != '(' ||
      expr.back() != ')') {
    return false;
  }
  int depth = 0;
  for (size_t k = fname.size(); k < expr.size(); ++k) {
    if (expr[k] == '(') {
      ++depth;
    } else if (expr[k] == ')') {
      // The parenthesis that closes the first one must be the last byte. "next(v1)" closes at
      // index 7 of 8 bytes and passes; "next(v1) or (v2)" also closes at 7 but has 16 bytes, so it
      // is refused.
      if (--depth == 0) return k + 1 == expr.size();
    }
  }
  return false;
}

// Walks upwards from the line before idx and lets the nearest declaration of reg at this depth
// decide: true when its expression would be given the same name. Declarations further up are not
// consulted.
bool hasMatchingSameDepthDecl(const Lines& lines, int idx, int depth, std::string_view reg,
                              std::string_view name) {
  const std::string declPrefix = "local " + std::string(reg) + " = ";
  for (int l = std::min(idx, static_cast<int>(lines.size())) - 1; l >= 0; --l) {
    const std::string& line = lines[static_cast<size_t>(l)];
    std::string_view t = trimSpace(line);
    if (t.empty() || isLineSentinel(t)) continue;
    const int k = indentOf(line);
    // A shallower line is where the enclosing block begins, so nothing above it is in the same
    // block. Deeper lines are passed over.
    if (k < depth) return false;
    if (k == depth && startsWith(t, declPrefix)) {
      return inferRHSExprCandidate(t.substr(declPrefix.size())).name == name;
    }
  }
  return false;
}

nameCandidate inferMultilineTableCandidate(const Lines& lines, int declIdx, int stmtEnd,
                                           std::string_view /*reg*/) {
  const int last = std::min(stmtEnd - 1, static_cast<int>(lines.size()));
  int entries = 0;
  for (int l = std::max(declIdx + 1, 0); l < last; ++l) {
    std::string_view t = trimSpace(lines[static_cast<size_t>(l)]);
    if (t.empty() || t == "}") continue;
    ++entries;
    std::string_view name;
    // One line that is not a quoted Roblox class name rules out the whole table.
    if (!quotedNameEntry(t, name) || !IsRobloxClassName(name)) return nameCandidate();
  }
  if (entries < 2) return nameCandidate();
  return candidate("classNames", 90, "roblox-class-list");
}

nameCandidate inferFactoryReturnVarName(const Lines& lines, int declIdx, int scopeEnd, int depth,
                                        std::string_view reg) {
  return factoryReturnCandidate(lines, declIdx, scopeEnd, depth, reg, nullptr, nullptr);
}

nameCandidate factoryReturnCandidate(const Lines& lines, int declIdx, int scopeEnd, int depth,
                                     std::string_view reg, const IndentIndex* layout,
                                     const std::vector<int>* lineList) {
  const int n = static_cast<int>(lines.size());
  const std::string ret = "return " + std::string(reg);
  bool found = false;
  // The whole line has to match, so "return v1" counts and "return v1, v2" does not.
  auto test = [&](int l) { return trimSpace(lines[static_cast<size_t>(l)]) == ret; };
  const int to = std::min(scopeEnd, n);
  if (lineList != nullptr) {
    // The binary search needs lineList in ascending order. Its entries only narrow the search,
    // since the text of each line is still compared.
    for (auto it = std::lower_bound(lineList->begin(), lineList->end(), declIdx + 1);
         it != lineList->end() && *it < to && !found; ++it)
      found = test(*it);
  } else {
    for (int l = std::max(declIdx + 1, 0); l < to && !found; ++l) found = test(l);
  }
  if (!found) return nameCandidate();

  int opener = -1;
  if (layout != nullptr) {
    opener = layout->lastShallower(declIdx, depth);
  } else {
    // Without a layout, the opener is found by walking up to the nearest line indented less than
    // depth, skipping blank lines and markers.
    for (int l = std::min(declIdx, n) - 1; l >= 0; --l) {
      const std::string& line = lines[static_cast<size_t>(l)];
      std::string_view t = trimSpace(line);
      if (t.empty() || isLineSentinel(t)) continue;
      if (indentOf(line) < depth) {
        opener = l;
        break;
      }
    }
  }
  if (opener < 0) return nameCandidate();
  std::string_view t = trimSpace(lines[static_cast<size_t>(opener)]);
  std::string_view fname, params;
  // The block holding the declaration must be opened by the function itself; a declaration
  // directly inside an "if" gets no name here.
  if (!matchFuncDecl(t, fname, params)) return nameCandidate();
  size_t dot = fname.rfind('.');
  if (dot != std::string_view::npos) fname = fname.substr(dot + 1);
  // factoryNoun expects the text of a call, so the parenthesis is added: "Shop.CreateButton" is
  // cut to "CreateButton", tested as "CreateButton(" and gives "button".
  std::string noun = factoryNoun(concat(fname, "("));
  if (noun.empty()) return nameCandidate();
  return candidate(std::move(noun), 85, "factory-return-table");
}

}  // namespace decompiler

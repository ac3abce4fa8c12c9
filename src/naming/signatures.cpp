// Parameter lists of the script's own functions, and names taken from the parameters a variable
// is passed to.
#include <algorithm>

#include "core/literals.h"
#include "lines/lines.h"
#include "naming/naming.h"
#include "naming/shapes.h"

namespace decompiler {

namespace {

bool wordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A digit may continue a name but not begin one, so the `.5` in `x.5` is not read as a further
// segment.
bool nameStartByte(char c) { return wordByte(c) && !(c >= '0' && c <= '9'); }

// Where the dotted name that begins at `at` (a name start byte) ends.
size_t dottedNameEnd(std::string_view line, size_t at) {
  size_t e = at;
  while (true) {
    while (e < line.size() && wordByte(line[e])) ++e;
    // The dot joins two segments when a name start byte follows it. `a.b.c(` therefore gives one
    // name that ends at the paren, while in `a..b` the name ends after `a`, because a
    // concatenation is not a field access.
    if (e + 1 < line.size() && line[e] == '.' && nameStartByte(line[e + 1])) {
      ++e;
      continue;
    }
    return e;
  }
}

}  // namespace

// Finds the first name at or after `pos` that is directly followed by "(", and returns where the
// name begins and the index of that paren. In `obj:m(x)` the colon ends the first name, so the
// head found is `m`.
CallHead findCallHead(std::string_view line, size_t pos) {
  // Every call head ends in "(": none is left past the last one.
  const size_t lastOpen = line.rfind('(');
  if (lastOpen == std::string_view::npos) return {};
  for (size_t at = pos; at < lastOpen; ++at) {
    // The byte before must not be a word byte: when `pos` falls inside `foo(`, the tail `oo` must
    // not pass for a function name.
    if (!nameStartByte(line[at]) || (at > 0 && wordByte(line[at - 1]))) continue;
    const size_t end = dottedNameEnd(line, at);
    if (end < line.size() && line[end] == '(') return {at, end};
    // A name starting at a later segment of this chain ends where it ends: no head in it.
    at = end - 1;
  }
  return {};
}

// Goes through the lines once from top to bottom. An alias therefore finds its source only if that
// function was recorded on an earlier line, and a later declaration of the same name replaces the
// earlier list.
FuncSignatures buildFuncSignatures(const Lines& lines) {
  FuncSignatures signatures;
  std::string_view name, params, target, source;
  for (const std::string& raw : lines) {
    std::string_view t = trimSpace(raw);
    if (t.empty()) continue;
    const bool declHead =
        startsWith(t, "function") || startsWith(t, "local") || startsWith(t, "@native");
    if (declHead && t.find("function") != std::string_view::npos &&
        matchFuncDecl(t, name, params)) {
      std::vector<std::string> list;
      for (const std::string& piece : splitTopLevelParams(params)) {
        std::string_view p = trimSpace(piece);
        // A type annotation is cut off, so `n: number` is stored as `n`.
        size_t colon = p.find(':');
        if (colon != std::string_view::npos) p = trimSpace(p.substr(0, colon));
        list.emplace_back(p);
      }
      signatures[std::string(name)] = std::move(list);
      continue;
    }
    // An alias begins with a dotted name and "=".
    size_t k = 0;
    while (k < t.size() && (isIdentChar(static_cast<unsigned char>(t[k])) || t[k] == '.')) ++k;
    // A left side without a dot is not taken as an alias: `a.b = f` gets the parameter list of
    // `f`, `g = f` does not.
    const bool dotted = t.substr(0, k).find('.') != std::string_view::npos;
    while (k < t.size() && (t[k] == ' ' || (t[k] >= '\t' && t[k] <= '\r'))) ++k;
    if (dotted && k < t.size() && t[k] == '=' && matchFieldAlias(t, target, source)) {
      auto it = signatures.find(std::string(source));
      if (it != signatures.end()) {
        // The list is copied before operator[] runs, because inserting the target can invalidate
        // `it` if the map is a hash table.
        std::vector<std::string> copy = it->second;
        signatures[std::string(target)] = std::move(copy);
      }
    }
  }
  return signatures;
}

// Counts the depth from `open` to the paren that brings it back to zero: for `f(g(x), y)` and 1
// the result is 9. The result is -1 when `open` is not on a "(" or when the call does not close on
// this line.
int findMatchingParen(std::string_view line, size_t open) {
  if (open >= line.size() || line[open] != '(') return -1;
  int depth = 0;
  for (size_t i = open; i < line.size(); ++i) {
    if (line[i] == '(') {
      ++depth;
    } else if (line[i] == ')' && --depth == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Turns `part2` into `part`. The name stays whole when the remainder would be shorter than two
// characters (`x1`), a keyword (`end1`) or a generated register name.
std::string stripTrailingDigits(std::string_view name, std::string_view prefix) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  std::string_view rest = name.substr(0, end);
  if (end == name.size() || rest.size() < 2 || isLuauKeyword(rest) ||
      isGeneratedReg(rest, prefix)) {
    return std::string(name);
  }
  return std::string(rest);
}

// Proposes a name for `v` from the parameters it is passed to in lines `from` to `to - 1`. The
// calls that give a usable name must agree on it; one that differs ends the search with no
// candidate.
nameCandidate inferFromCallSites(const Lines& lines, int from, int to, std::string_view v,
                                 std::string_view prefix, const FuncSignatures& signatures,
                                 const std::vector<int>* lineList) {
  if (signatures.empty() || v.empty()) return {};
  std::string agreed;
  const int n = std::min(to, static_cast<int>(lines.size()));
  from = std::max(from, 0);
  std::vector<int> all;
  if (lineList == nullptr) {
    for (int l = from; l < n; ++l)
      if (lines[static_cast<size_t>(l)].find(v) != std::string::npos) all.push_back(l);
    lineList = &all;
  }
  // The binary search needs `lineList` in ascending order. The list may hold lines that no longer
  // mention `v`, since the text is tested again below.
  for (auto it = std::lower_bound(lineList->begin(), lineList->end(), from);
       it != lineList->end() && *it < n; ++it) {
    std::string_view line = lines[static_cast<size_t>(*it)];
    if (line.find(v) == std::string_view::npos) continue;
    size_t pos = 0;
    while (pos < line.size()) {
      const CallHead head = findCallHead(line, pos);
      if (head.open == std::string_view::npos) break;
      const size_t open = head.open;
      // The search goes on just after the open paren, not after the closing one, so nested calls
      // are seen too: in `f(g(x))` the argument of `f` is `g(x)`, and the next round finds `g`
      // with the argument `x`.
      pos = open + 1;
      auto it = signatures.find(std::string(line.substr(head.begin, open - head.begin)));
      if (it == signatures.end() || it->second.empty()) continue;
      const int close = findMatchingParen(line, open);
      // A call that goes on over further lines has no closing paren here and is passed over.
      if (close < 0 || static_cast<size_t>(close) <= open) continue;
      const std::vector<std::string>& params = it->second;
      std::vector<std::string> args =
          splitTopLevelParams(line.substr(open + 1, static_cast<size_t>(close) - open - 1));
      for (size_t k = 0; k < args.size() && k < params.size(); ++k) {
        // The argument must be `v` alone; `v + 1` or `v.x` tells nothing about the name of `v`.
        if (trimSpace(args[k]) != v) continue;
        const std::string& p = params[k];
        // The object of a method says nothing of the value passed in its place.
        if (p.empty() || p == "_" || p == "..." || p == "self" || isLuauKeyword(p) ||
            !isIdentString(p) || isGeneratedReg(p, prefix)) {
          continue;
        }
        // Digits go before the comparison, so `part1` at one call and `part2` at another agree on
        // `part`.
        std::string proposed = stripTrailingDigits(p, prefix);
        if (agreed.empty()) {
          agreed = std::move(proposed);
        } else if (agreed != proposed) {
          return {};
        }
      }
    }
  }
  if (agreed.empty()) return {};
  return {agreed, 85, "call-site-param"};
}

}  // namespace decompiler

// Declaration of register locals: each name is declared once, just before the unindented
// statement that holds its first free use, by rewriting that statement when it is a plain
// assignment to the names, else with a bare "local a, b" line in front of it.
#include <algorithm>
#include <cstdint>
#include <queue>

#include "core/literals.h"
#include "core/text.h"
#include "lines/lines.h"

namespace decompiler {

namespace {

bool nameOrder(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool isBlankLine(std::string_view line) { return trimSpace(line).empty(); }

bool startsWord(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The wanted names with a cheap first test: a word whose (first byte, length) or (last byte,
// length) pair no wanted name has is not looked up. The rest probe a small open-addressing table
// of views of the names: one allocation per table rather than one node per name.
class WantedWords {
 public:
  explicit WantedWords(const NameSet& names) : names_(names.begin(), names.end()) {
    size_t cap = 8;
    while (cap < names_.size() * 2) cap *= 2;
    mask_ = cap - 1;
    slots_.assign(cap, 0);
    gone_.assign(names_.size(), false);
    for (size_t k = 0; k < names_.size(); ++k) {
      std::string_view n = names_[k];
      if (n.empty()) continue;
      shape_[static_cast<unsigned char>(n[0]) & 127] |= lengthBit(n.size());
      lastShape_[static_cast<unsigned char>(n.back()) & 127] |= lengthBit(n.size());
      size_t at = static_cast<size_t>(hashBytes(n)) & mask_;
      while (slots_[at] != 0) at = (at + 1) & mask_;
      slots_[at] = static_cast<uint32_t>(k + 1);
    }
  }
  bool contains(std::string_view w) const {
    if (w.empty()) return false;
    const uint64_t len = lengthBit(w.size());
    if ((shape_[static_cast<unsigned char>(w[0]) & 127] & len) == 0 ||
        (lastShape_[static_cast<unsigned char>(w.back()) & 127] & len) == 0)
      return false;
    const size_t at = indexOf(w);
    return at != kMissing && !gone_[at];
  }
  // A name whose first use is known no longer matters: lines that mention only such names hold
  // nothing to find.
  void erase(std::string_view w) {
    const size_t at = indexOf(w);
    if (at != kMissing) gone_[at] = true;
  }
  // True when some identifier word of the raw line is wanted. Masking strings and stripping
  // parameter lists neither join nor split such words, so every identifier token of the line is
  // one of them: a line without a wanted word can neither use nor bind a wanted name.
  bool anyWordIn(std::string_view line) const {
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
      if (!startsWord(line[i])) {
        ++i;
        continue;
      }
      const size_t start = i;
      while (i < n && isIdentChar(static_cast<unsigned char>(line[i]))) ++i;
      if (contains(line.substr(start, i - start))) return true;
    }
    return false;
  }

 private:
  static constexpr size_t kMissing = static_cast<size_t>(-1);
  static uint64_t lengthBit(size_t len) { return uint64_t{1} << std::min<size_t>(len, 63); }
  size_t indexOf(std::string_view w) const {
    for (size_t at = static_cast<size_t>(hashBytes(w)) & mask_; slots_[at] != 0;
         at = (at + 1) & mask_) {
      const size_t k = slots_[at] - 1;
      if (names_[k] == w) return k;
    }
    return kMissing;
  }
  std::vector<std::string_view> names_;
  std::vector<uint32_t> slots_;  // index + 1 into names_, 0 when free
  std::vector<bool> gone_;
  size_t mask_ = 0;
  uint64_t shape_[128] = {};
  uint64_t lastShape_[128] = {};
};

Lines groupExactImpl(Lines lines);

}  // namespace

std::vector<loopScope> loopScopes(const Lines& lines, const NameSet& names) {
  const int n = static_cast<int>(lines.size());
  auto endsDo = [&](int j) {
    const std::string& l = lines[static_cast<size_t>(j)];
    return l.size() >= 3 && std::string_view(l).substr(l.size() - 3) == " do";
  };
  // The first line at or after the current "for" line whose text ends with " do" (n when none).
  // "for" lines come in order, so the search only moves forward.
  int nextDo = -1;
  struct Pending {
    int forLine;
    int indent;
    loopScope scope;
  };
  std::vector<Pending> found;
  std::vector<std::string_view> toks;
  std::string masked;
  for (int i = 0; i < n; ++i) {
    const std::string& l = lines[static_cast<size_t>(i)];
    const size_t ind = static_cast<size_t>(indentOf(l));
    // Most lines fail at their first byte.
    if (ind >= l.size() || l[ind] != 'f' || l.compare(ind, 4, "for ") != 0) continue;
    toks.clear();
    tokenizeViewsInto(l, toks, masked);
    size_t k = 0;
    while (k < toks.size() && toks[k] != "=" && toks[k] != "in") ++k;
    if (k == toks.size()) continue;
    if (nextDo < i) {
      nextDo = i;
      while (nextDo < n && !endsDo(nextDo)) ++nextDo;
    }
    const int header = nextDo;
    if (header >= n) continue;  // no header end: the loop's variables are not placed
    Pending p{i, static_cast<int>(ind), loopScope{header, n, {}}};
    for (size_t t = 1; t < k; ++t) {
      std::string name(toks[t]);
      if (names.count(name) != 0) p.scope.bound.insert(std::move(name));
    }
    found.push_back(std::move(p));
  }
  // Each loop's "end": the first line after its header at the "for" line's indentation that is
  // exactly "end". One backward sweep answers all loops; a loop without one runs to the end.
  std::vector<size_t> order(found.size());
  for (size_t q = 0; q < order.size(); ++q) order[q] = q;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return found[a].scope.header > found[b].scope.header; });
  std::unordered_map<int, int> nearestEnd;  // indentation -> nearest "end" line seen so far
  size_t q = 0;
  for (int j = n - 1; j >= 0 && q < order.size(); --j) {
    while (q < order.size() && found[order[q]].scope.header == j) {
      auto it = nearestEnd.find(found[order[q]].indent);
      if (it != nearestEnd.end()) found[order[q]].scope.close = it->second;
      ++q;
    }
    const std::string& l = lines[static_cast<size_t>(j)];
    const size_t ind = static_cast<size_t>(indentOf(l));
    if (l.size() == ind + 3 && l.compare(ind, 3, "end") == 0) nearestEnd[static_cast<int>(ind)] = j;
  }
  std::vector<loopScope> out;
  out.reserve(found.size());
  for (Pending& p : found) out.push_back(std::move(p.scope));
  return out;
}

std::map<std::string, int> mentions(const Lines& lines, const NameSet& names) {
  std::map<std::string, int> result;
  if (names.empty()) return result;
  const int n = static_cast<int>(lines.size());
  std::vector<loopScope> scopes = loopScopes(lines, names);

  // Loop variables are bound on the lines strictly between header and close: (line, scope)
  // pairs in line order, then scope order, met by a cursor each.
  std::vector<std::pair<int, int>> loopEnter, loopLeave;
  for (size_t s = 0; s < scopes.size(); ++s) {
    if (scopes[s].bound.empty() || scopes[s].close <= scopes[s].header + 1) continue;
    loopEnter.push_back({scopes[s].header + 1, static_cast<int>(s)});
    loopLeave.push_back({scopes[s].close, static_cast<int>(s)});
  }
  std::sort(loopEnter.begin(), loopEnter.end());
  std::sort(loopLeave.begin(), loopLeave.end());
  size_t nextEnter = 0, nextLeave = 0;
  std::unordered_map<std::string, int> loopBound;

  // Bindings not yet started wait in a heap ordered by start (then creation); started ones live
  // on a stack ordered by level, so the bindings a shallower line ends are always on top.
  std::vector<localBinding> store;
  auto later = [&](int a, int b) {
    const localBinding& x = store[static_cast<size_t>(a)];
    const localBinding& y = store[static_cast<size_t>(b)];
    return x.start != y.start ? x.start > y.start : a > b;
  };
  std::priority_queue<int, std::vector<int>, decltype(later)> pending(later);
  std::vector<int> active;
  std::unordered_map<std::string, int> activeBound;

  std::vector<std::string_view> toks;
  std::string masked;
  NameSet untilNames;
  // Every token of every line is looked up: hashed, not ordered. Only the names still without a
  // first use are wanted; bindings and scopes of the others change nothing.
  WantedWords wanted(names);
  // With identifier names only, lines without a wanted word are not tokenized.
  const bool prefilter = std::all_of(names.begin(), names.end(),
                                     [](const std::string& s) { return isIdentString(s); });
  size_t remaining = names.size();
  for (int i = 0; i < n; ++i) {
    for (; nextLeave < loopLeave.size() && loopLeave[nextLeave].first <= i; ++nextLeave) {
      if (loopLeave[nextLeave].first < i) continue;
      for (const std::string& v : scopes[static_cast<size_t>(loopLeave[nextLeave].second)].bound)
        --loopBound[v];
    }
    for (; nextEnter < loopEnter.size() && loopEnter[nextEnter].first <= i; ++nextEnter) {
      if (loopEnter[nextEnter].first < i) continue;
      for (const std::string& v : scopes[static_cast<size_t>(loopEnter[nextEnter].second)].bound)
        ++loopBound[v];
    }
    const std::string& line = lines[static_cast<size_t>(i)];
    const int ind = indentOf(line);
    // Only a line whose indentation runs to its end or to other white space can be blank.
    const size_t body = static_cast<size_t>(ind);
    if ((body == line.size() || !isIdentChar(static_cast<unsigned char>(line[body]))) &&
        isBlankLine(line))
      continue;
    // The indentation holds no word.
    const bool skipTokens = prefilter && !wanted.anyWordIn(std::string_view(line).substr(body));
    // Without "function" the stripped line is the masked line, which tokenizing masks anyway.
    StrippedParams sp;
    const bool hasFunction = !skipTokens && line.find("function") != std::string::npos;
    if (hasFunction) sp = stripParameters(line);
    const std::string_view code = hasFunction ? std::string_view(sp.line) : std::string_view(line);

    while (!pending.empty() && store[static_cast<size_t>(pending.top())].start <= i) {
      int b = pending.top();
      pending.pop();
      int level = store[static_cast<size_t>(b)].level;
      auto pos = std::upper_bound(active.begin(), active.end(), level, [&](int lv, int x) {
        return lv < store[static_cast<size_t>(x)].level;
      });
      active.insert(pos, b);
      for (const std::string& v : store[static_cast<size_t>(b)].bound) ++activeBound[v];
    }
    if (skipTokens) {
      // Only the scopes that end here matter: no name of the line is wanted.
      while (!active.empty() && store[static_cast<size_t>(active.back())].level > ind) {
        for (const std::string& v : store[static_cast<size_t>(active.back())].bound)
          --activeBound[v];
        active.pop_back();
      }
      continue;
    }
    untilNames.clear();
    const bool untilLine = code.substr(static_cast<size_t>(ind), 5) == "until";
    while (!active.empty() && store[static_cast<size_t>(active.back())].level > ind) {
      const localBinding& b = store[static_cast<size_t>(active.back())];
      if (b.throughUntil && b.level == ind + 4 && untilLine) {
        untilNames.insert(b.bound.begin(), b.bound.end());
      }
      for (const std::string& v : b.bound) --activeBound[v];
      active.pop_back();
    }

    toks.clear();
    tokenizeViewsInto(code, toks, masked);
    size_t from = 0;
    if (toks.size() >= 2 && toks[0] == "@" && toks[1] == "native") from = 2;
    size_t scanFrom = from;
    bool scan = true;
    auto addBinding = [&](localBinding b) {
      store.push_back(std::move(b));
      pending.push(static_cast<int>(store.size()) - 1);
    };
    if (from < toks.size() && toks[from] == "local") {
      if (from + 2 < toks.size() && toks[from + 1] == "function") {
        if (wanted.contains(toks[from + 2])) {
          addBinding(localBinding{i + 1, ind, NameSet{std::string(toks[from + 2])}, true});
        }
        scan = false;
      } else {
        NameSet bound;
        size_t k = from + 1;
        for (; k < toks.size() && toks[k] != "="; ++k) {
          if (wanted.contains(toks[k])) bound.emplace(toks[k]);
        }
        if (!bound.empty()) {
          addBinding(localBinding{statementEnd(lines, i, ind), ind, std::move(bound), true});
        }
        scanFrom = k + 1;  // past the "=" (past the end when there is none)
      }
    } else if (from < toks.size() && toks[from] == "for") {
      size_t k = from;
      while (k < toks.size() && toks[k] != "=" && toks[k] != "in") ++k;
      scanFrom = k;
    }
    if (scan) {
      for (size_t k = scanFrom; k < toks.size(); ++k) {
        if (!wanted.contains(toks[k])) continue;
        const std::string t(toks[k]);
        auto ab = activeBound.find(t);
        if (ab != activeBound.end() && ab->second > 0) continue;
        if (untilNames.count(t) != 0) continue;
        auto lb = loopBound.find(t);
        if (lb != loopBound.end() && lb->second > 0) continue;
        result.emplace(t, i);
        if (--remaining == 0) return result;
        wanted.erase(t);
      }
    }
    if (sp.params) {
      NameSet bound;
      for (const std::string& p : *sp.params) {
        if (wanted.contains(p)) bound.insert(p);
      }
      if (!bound.empty()) addBinding(localBinding{i + 1, ind + 1, std::move(bound), false});
    }
  }
  return result;
}

namespace {

// rewriteLocalAssign on lines the caller owns: on success the first line is rewritten in place
// and the declared names are returned; otherwise the lines are left as they were.
bool rewriteLocalAssignInPlace(Lines& statement, const NameSet& names, NameSet& declared) {
  if (statement.empty()) return false;
  // Only the targets, the first "=" and the two tokens after it matter, and a statement may be
  // a whole block: tokenize line by line and stop once those are known.
  constexpr size_t kNone = std::string::npos;
  std::vector<std::string> toks;
  size_t eq = kNone;
  size_t checked = 0;
  for (const std::string& l : statement) {
    tokenizeInto(l, toks);
    for (; eq == kNone && checked < toks.size(); ++checked) {
      const std::string& t = toks[checked];
      if (t == "=") {
        eq = checked;
        break;
      }
      if (checked % 2 == 1 ? t != "," : names.count(t) == 0) return false;
    }
    if (eq != kNone && toks.size() >= eq + 3) break;
  }
  if (eq == kNone || eq % 2 == 0) return false;
  NameSet targets;
  for (size_t k = 0; k < eq; k += 2) targets.insert(toks[k]);
  if (eq + 1 < toks.size() && toks[eq + 1] == "=") return false;
  std::string& first = statement.front();

  bool restAreMarkers = true;
  for (size_t k = 1; k < statement.size(); ++k)
    restAreMarkers = restAreMarkers && isLineSentinel(statement[k]);
  if (restAreMarkers && toks.size() == eq + 2 && toks[eq + 1] == "nil") {
    size_t lastEq = first.rfind('=');
    std::string_view head =
        std::string_view(first).substr(0, lastEq == std::string::npos ? 0 : lastEq);
    while (!head.empty() && (head.back() == ' ' || head.back() == '\t' || head.back() == '\r' ||
                             head.back() == '\n')) {
      head.remove_suffix(1);
    }
    first = "local " + std::string(head);
    declared = std::move(targets);
    return true;
  }
  if (eq == 1 && statement.size() >= 2 && statement.back() == "end") {
    const std::string& target = toks[0];
    std::string prefix = target + " = function(";
    if (first.compare(0, prefix.size(), prefix) == 0) {
      first = "local function " + target + "(" + first.substr(prefix.size());
      declared = std::move(targets);
      return true;
    }
  }
  size_t firstEq = first.find('=');
  if (firstEq == std::string::npos) return false;
  std::string_view rhsFirst = std::string_view(first).substr(firstEq + 1);
  while (!rhsFirst.empty() &&
         (rhsFirst.front() == ' ' || rhsFirst.front() == '\t' || rhsFirst.front() == '\n' ||
          rhsFirst.front() == '\r' || rhsFirst.front() == '\v' || rhsFirst.front() == '\f')) {
    rhsFirst.remove_prefix(1);
  }
  // The right-hand side is the statement with its first line cut after the "=": swapped in
  // for the test rather than copying the whole statement.
  std::string rhs(rhsFirst);
  first.swap(rhs);
  const bool selfReference = !mentions(statement, targets).empty();
  first.swap(rhs);
  if (selfReference) return false;
  first.insert(0, "local ");
  declared = std::move(targets);
  return true;
}

}  // namespace

RewrittenLocal rewriteLocalAssign(const Lines& statement, const NameSet& names) {
  RewrittenLocal res;
  Lines lines = statement;
  if (!rewriteLocalAssignInPlace(lines, names, res.declared)) return res;
  res.lines = std::move(lines);
  res.ok = true;
  return res;
}

Lines DeclareLocals(const Lines& lines, const NameSet& names) {
  return DeclareLocals(Lines(lines), names);
}

Lines DeclareLocals(Lines&& lines, const NameSet& names) {
  std::map<std::string, int> first = mentions(lines, names);
  if (first.empty()) return std::move(lines);
  const int n = static_cast<int>(lines.size());
  std::vector<int> starts;
  for (int i = 0; i < n; ++i) {
    if (statementStart(lines[static_cast<size_t>(i)])) starts.push_back(i);
  }
  std::map<int, std::vector<std::string>> points;
  for (auto& [name, use] : first) {
    auto it = std::upper_bound(starts.begin(), starts.end(), use);
    int point = it == starts.begin() ? 0 : *(it - 1);
    points[point].push_back(name);
  }
  Lines out;
  out.reserve(lines.size() + points.size());
  int copied = 0;
  for (auto& [point, declNames] : points) {
    for (int k = copied; k < point; ++k) out.push_back(std::move(lines[static_cast<size_t>(k)]));
    auto next = std::upper_bound(starts.begin(), starts.end(), point);
    int stmtEnd = next == starts.end() ? n : *next;
    std::sort(declNames.begin(), declNames.end(), nameOrder);
    Lines stmt(std::make_move_iterator(lines.begin() + std::max(point, copied)),
               std::make_move_iterator(lines.begin() + stmtEnd));
    NameSet pointSet(declNames.begin(), declNames.end());
    NameSet declared;
    if (rewriteLocalAssignInPlace(stmt, pointSet, declared)) {
      declNames.erase(std::remove_if(declNames.begin(), declNames.end(),
                                     [&](const std::string& s) { return declared.count(s) != 0; }),
                      declNames.end());
    }
    if (!declNames.empty()) out.push_back("local " + joinText(declNames, ", "));
    for (std::string& l : stmt) out.push_back(std::move(l));
    copied = std::max(copied, stmtEnd);
  }
  for (int k = copied; k < n; ++k) out.push_back(std::move(lines[static_cast<size_t>(k)]));
  Lines().swap(lines);
  return groupExactImpl(std::move(out));
}

BareLocalDecl parseBareLocalDeclNames(std::string_view line) {
  BareLocalDecl res;
  size_t ind = static_cast<size_t>(indentOf(line));
  std::string_view s = line.substr(ind);
  if (s.substr(0, 6) != "local " || s.substr(0, 15) == "local function ") return res;
  std::string_view rest = trimSpace(s.substr(6));
  if (rest.empty() || rest.find('=') != std::string_view::npos ||
      rest.find(';') != std::string_view::npos) {
    return res;
  }
  std::string_view firstName;
  size_t start = 0;
  while (true) {
    size_t comma = rest.find(',', start);
    std::string_view part = trimSpace(rest.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!isIdentString(part)) return res;
    if (start == 0) firstName = part;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  res.indent = std::string(line.substr(0, ind));
  res.names = std::string(rest);
  res.first = std::string(firstName);
  res.ok = true;
  return res;
}

namespace {

// The grouping of tag/declaration pairs; takes its lines by value so that callers holding a list
// they no longer need can move it in.
Lines groupExactImpl(Lines lines) {
  if (lines.size() < 4) return lines;
  // Without line tags nothing changes: keep the list rather than build a second one.
  if (std::none_of(lines.begin(), lines.end(),
                   [](const std::string& l) { return parseExactLineTag(l).second; }))
    return lines;
  Lines out;
  out.reserve(lines.size());
  const size_t n = lines.size();
  size_t i = 0;
  while (i < n) {
    auto [tag, isTag] = parseExactLineTag(lines[i]);
    BareLocalDecl decl;
    if (isTag && i + 1 < n) decl = parseBareLocalDeclNames(lines[i + 1]);
    if (!decl.ok) {
      out.push_back(std::move(lines[i]));
      ++i;
      continue;
    }
    std::vector<std::string> group{decl.names};
    size_t j = i + 2;
    while (j + 1 < n) {
      auto [tag2, isTag2] = parseExactLineTag(lines[j]);
      if (!isTag2 || tag2 != tag) break;
      BareLocalDecl more = parseBareLocalDeclNames(lines[j + 1]);
      if (!more.ok || more.indent != decl.indent) break;
      group.push_back(std::move(more.names));
      j += 2;
    }
    out.push_back(std::move(lines[i]));
    out.push_back(decl.indent + "local " + joinText(group, ", "));
    i = j;
  }
  return out;
}

}  // namespace

Lines groupExactSameLineBareLocals(const Lines& lines) { return groupExactImpl(lines); }

namespace {

template <class Map>
Lines groupLoadNilImpl(const Lines& lines, const Map& firstLoadNilLine) {
  if (lines.size() <= 1 || firstLoadNilLine.empty()) return lines;
  auto lineOf = [&](const std::string& name) {
    auto it = firstLoadNilLine.find(name);
    return it == firstLoadNilLine.end() ? 0 : it->second;
  };
  Lines out;
  out.reserve(lines.size());
  const size_t n = lines.size();
  size_t i = 0;
  while (i < n) {
    BareLocalDecl decl = parseBareLocalDeclNames(lines[i]);
    int src = decl.ok ? lineOf(decl.first) : 0;
    if (src <= 0) {
      out.push_back(lines[i]);
      ++i;
      continue;
    }
    std::vector<std::string> group{decl.names};
    size_t j = i + 1;
    for (; j < n; ++j) {
      BareLocalDecl more = parseBareLocalDeclNames(lines[j]);
      if (!more.ok || more.indent != decl.indent || lineOf(more.first) != src) break;
      group.push_back(std::move(more.names));
    }
    out.push_back(decl.indent + "local " + joinText(group, ", "));
    i = j;
  }
  return out;
}

}  // namespace

Lines groupLoadNilSameLineBareLocals(const Lines& lines,
                                     const std::map<std::string, int>& firstLoadNilLine) {
  return groupLoadNilImpl(lines, firstLoadNilLine);
}

Lines groupLoadNilSameLineBareLocals(const Lines& lines,
                                     const std::unordered_map<std::string, int>& firstLoadNilLine) {
  return groupLoadNilImpl(lines, firstLoadNilLine);
}

}  // namespace decompiler

// Choosing a name that is free where a variable lives, and writing it over the variable's scope.
#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/linelist.h"
#include "core/literals.h"
#include "core/text.h"
#include "lines/lines.h"
#include "naming/naming.h"

namespace decompiler {

namespace {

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

// Replaces the free uses of `old` only in the text after the first "=" of a declaration, or after
// the variable list of a `for` header (offset into the line).
std::string replaceAfter(std::string_view line, size_t offset, std::string_view old,
                         std::string_view replacement) {
  std::string out(line.substr(0, offset));
  out += replaceIdentInLine(line.substr(offset), old, replacement);
  return out;
}

// Whether the text is a run of characters RE2's "." takes: no line feed, and multi-byte
// characters only of the UTF-8 shapes (lead byte C2-DF, E0-EF or F0-F4 and its continuation bytes).
bool dotRun(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t more = 0;
    if (b < 0x80) {
      if (b == '\n') return false;
    } else if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
    } else {
      return false;
    }
    if (s.size() - i - 1 < more) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if (c < 0x80 || c > 0xBF) return false;
    }
    i += more + 1;
  }
  return true;
}

// The group of `\s*(.+)\s*` matched against the whole of q with at least minLead white-space
// bytes in front (leftmost-first: the leading run as long as it can be, then the group), or
// nullopt when there is no match.
std::optional<std::string_view> spacedGroup(std::string_view q, size_t minLead) {
  const size_t lead = patternSpacesEnd(q, 0);
  size_t start = 0;
  if (lead < q.size()) {
    size_t core = q.size();
    while (isPatternSpace(q[core - 1])) --core;
    if (lead < minLead || !dotRun(q.substr(lead, core - lead))) return std::nullopt;
    start = lead;
  } else {
    // White space only: the group is the last byte that is no line feed.
    size_t k = q.size();
    while (k > 0 && q[k - 1] == '\n') --k;
    if (k == 0 || k - 1 < minLead) return std::nullopt;
    start = k - 1;
  }
  size_t end = q.find('\n', start);
  if (end == std::string_view::npos) end = q.size();
  return q.substr(start, end - start);
}

}  // namespace

ForHeaderMatch matchForHeader(std::string_view t, bool open) {
  ForHeaderMatch m;
  if (t.size() < 4 || t.substr(0, 3) != "for" || !isPatternSpace(t[3])) return m;
  size_t at = patternSpacesEnd(t, 3);
  const size_t varsBegin = at;
  auto name = [&](size_t from) {  // the end of the name at from, or from when none is there
    const size_t e = nameEnd(t, from);
    return e == std::string_view::npos ? from : e;
  };
  size_t e = name(at);
  if (e == at) return m;
  // The text the expression group and its closing " do" are read from, and the white space the
  // group needs in front.
  std::string_view tail;
  size_t minLead = 0;
  ForHeaderMatch::Kind kind = ForHeaderMatch::Numeric;
  at = e;
  size_t after = patternSpacesEnd(t, at);
  if (!open && after < t.size() && t[after] == '=') {
    tail = t.substr(after + 1);
  } else {
    kind = ForHeaderMatch::Generic;
    while (after < t.size() && t[after] == ',') {
      const size_t next = patternSpacesEnd(t, after + 1);
      const size_t end = name(next);
      if (end == next) break;
      at = end;
      after = patternSpacesEnd(t, at);
    }
    if (after == at || t.substr(after, 2) != "in") return m;
    tail = t.substr(after + 2);
    minLead = 1;
  }
  std::optional<std::string_view> expr;
  if (open) {
    expr = spacedGroup(tail, minLead);
    // The group runs to the end of the text.
    if (expr && expr->data() + expr->size() != tail.data() + tail.size()) expr.reset();
  } else {
    if (tail.size() < 3 || tail.substr(tail.size() - 2) != "do" ||
        !isPatternSpace(tail[tail.size() - 3])) {
      return m;
    }
    expr = spacedGroup(tail.substr(0, tail.size() - 3), minLead);
  }
  if (!expr) return m;
  m.kind = kind;
  m.vars = t.substr(varsBegin, at - varsBegin);
  m.expr = *expr;
  return m;
}

forLoopHeader parseForLoopHeader(std::string_view trimmed) {
  forLoopHeader h;
  const ForHeaderMatch m = matchForHeader(trimmed);
  if (m.kind == ForHeaderMatch::None) return h;
  std::string_view list = m.vars;
  h.varsEnd = static_cast<size_t>(list.data() - trimmed.data()) + list.size();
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

ScopedNameIndex::ScopedNameIndex(const Lines& lines, std::string_view prefix,
                                 const IndentIndex* layout)
    : prefix_(prefix), layout_(layout != nullptr ? *layout : IndentIndex(lines)) {
  stored_.resize(lines.size());
  for (int l = 0; l < layout_.size(); ++l) {
    if (layout_.blank(l)) continue;
    namesOf(lines[static_cast<size_t>(l)], now_);
    store(l, now_);
    addNames(l, now_.uses, now_.decls);
  }
}

int ScopedNameIndex::intern(std::string_view name) {
  if (auto it = ids_.find(name); it != ids_.end()) return it->second;
  const int id = static_cast<int>(spelled_.size());
  spelled_.emplace_back(name);
  ids_.emplace(spelled_.back(), id);
  uses_.emplace_back();
  decls_.emplace_back();
  return id;
}

void ScopedNameIndex::namesOf(std::string_view text, LineNames& names) {
  names.uses.clear();
  names.decls.clear();
  scratch_.clear();
  collectReservedOfLine(text, prefix_, scratch_);
  for (std::string_view name : scratch_) names.uses.push_back(intern(name));
  std::sort(names.uses.begin(), names.uses.end());
  names.uses.erase(std::unique(names.uses.begin(), names.uses.end()), names.uses.end());

  std::string_view t = trimSpace(text);
  auto declare = [&](std::string_view name, bool opener) {
    if (!name.empty()) names.decls.push_back(2 * intern(name) + (opener ? 1 : 0));
  };
  if (text.find("function") != std::string_view::npos) {
    StrippedParams sp = stripParameters(text);
    if (sp.params) {
      for (const std::string& p : *sp.params) declare(p, true);
    }
  }
  if (startsWith(t, "for ")) {
    const ForHeaderMatch m = matchForHeader(t);
    if (m.kind != ForHeaderMatch::None) {
      for (size_t start = 0;;) {
        size_t comma = m.vars.find(',', start);
        declare(
            trimSpace(m.vars.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start)),
            true);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
    }
  }
  if (startsWith(t, "local ")) {
    std::string_view rest = t.substr(6);
    if (startsWith(rest, "function ")) {
      std::string_view after = rest.substr(9);
      size_t paren = after.find('(');
      if (paren != std::string_view::npos && paren > 0) {
        declare(trimSpace(after.substr(0, paren)), false);
      }
    } else {
      size_t eq = rest.find('=');
      std::string_view list = eq == std::string_view::npos ? rest : rest.substr(0, eq);
      size_t from = 0;
      while (true) {
        size_t comma = list.find(',', from);
        declare(trimSpace(list.substr(
                    from, comma == std::string_view::npos ? std::string_view::npos : comma - from)),
                false);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
      }
    }
  }
  std::sort(names.decls.begin(), names.decls.end());
  names.decls.erase(std::unique(names.decls.begin(), names.decls.end()), names.decls.end());
}

namespace {

void eraseSorted(std::vector<int>& v, int line) {
  auto pos = std::lower_bound(v.begin(), v.end(), line);
  if (pos != v.end() && *pos == line) v.erase(pos);
}

}  // namespace

void ScopedNameIndex::store(int line, const LineNames& names) {
  Stored& s = stored_[static_cast<size_t>(line)];
  const size_t need = names.uses.size() + names.decls.size();
  if (need > s.uses + s.decls) s.at = static_cast<uint32_t>(pool_.size());
  if (s.at + need > pool_.size()) pool_.resize(s.at + need);
  std::copy(names.uses.begin(), names.uses.end(), pool_.begin() + s.at);
  std::copy(names.decls.begin(), names.decls.end(), pool_.begin() + s.at + names.uses.size());
  s.uses = static_cast<uint32_t>(names.uses.size());
  s.decls = static_cast<uint32_t>(names.decls.size());
}

std::span<const int> ScopedNameIndex::storedUses(int line) const {
  const Stored& s = stored_[static_cast<size_t>(line)];
  return std::span<const int>(pool_.data() + s.at, s.uses);
}

std::span<const int> ScopedNameIndex::storedDecls(int line) const {
  const Stored& s = stored_[static_cast<size_t>(line)];
  return std::span<const int>(pool_.data() + s.at + s.uses, s.decls);
}

void ScopedNameIndex::addNames(int line, std::span<const int> uses, std::span<const int> decls) {
  for (int id : uses) insertSortedUnique(uses_[static_cast<size_t>(id)], line);
  for (int decl : decls) {
    Declared& d = decls_[static_cast<size_t>(decl / 2)];
    insertSortedUnique(d.lines, line);
    if (decl % 2 == 0) insertSortedUnique(d.locals[layout_.indent(line)], line);
  }
}

void ScopedNameIndex::dropNames(int line, std::span<const int> uses, std::span<const int> decls) {
  for (int id : uses) eraseSorted(uses_[static_cast<size_t>(id)], line);
  for (int decl : decls) {
    Declared& d = decls_[static_cast<size_t>(decl / 2)];
    // A name declared twice on one line (as a local and as a parameter) was listed once.
    eraseSorted(d.lines, line);
    if (decl % 2 == 0) {
      auto byIndent = d.locals.find(layout_.indent(line));
      if (byIndent != d.locals.end()) {
        eraseSorted(byIndent->second, line);
        if (byIndent->second.empty()) d.locals.erase(byIndent);
      }
    }
  }
}

void ScopedNameIndex::update(const Lines& lines, int line) {
  if (line < 0 || line >= size() || static_cast<size_t>(line) >= lines.size()) return;
  if (layout_.blank(line)) return;
  const size_t at = static_cast<size_t>(line);
  // Only the names that come or go are touched: a rename changes one or two of a line's names.
  namesOf(lines[at], now_);
  const std::span<const int> oldUses = storedUses(line), oldDecls = storedDecls(line);
  gone_.uses.clear();
  gone_.decls.clear();
  added_.uses.clear();
  added_.decls.clear();
  std::set_difference(oldUses.begin(), oldUses.end(), now_.uses.begin(), now_.uses.end(),
                      std::back_inserter(gone_.uses));
  std::set_difference(now_.uses.begin(), now_.uses.end(), oldUses.begin(), oldUses.end(),
                      std::back_inserter(added_.uses));
  std::set_difference(oldDecls.begin(), oldDecls.end(), now_.decls.begin(), now_.decls.end(),
                      std::back_inserter(gone_.decls));
  std::set_difference(now_.decls.begin(), now_.decls.end(), oldDecls.begin(), oldDecls.end(),
                      std::back_inserter(added_.decls));
  dropNames(line, gone_.uses, gone_.decls);
  store(line, now_);
  addNames(line, added_.uses, added_.decls);
  // A name that stays declared on the line keeps its entry in `lines` even when only one of its
  // kinds went.
  for (int decl : gone_.decls) {
    for (int kept : now_.decls) {
      if (kept / 2 == decl / 2)
        insertSortedUnique(decls_[static_cast<size_t>(decl / 2)].lines, line);
    }
  }
  for (const LineNames* changed : {&gone_, &added_}) {
    for (int id : changed->uses) refreshNumbered(id);
    for (int decl : changed->decls) refreshNumbered(decl / 2);
  }
}

// ---- Numbered names --------------------------------------------------------------------

std::pair<int, int> ScopedNameIndex::numberedValue(std::string_view name) const {
  std::pair<int, int> v{INT_MAX, -1};
  const int id = nameId(name);
  if (id < 0) return v;
  const Declared& d = declarationsOf(id);
  auto top = d.locals.find(0);
  if (top != d.locals.end() && !top->second.empty()) v.first = top->second.front();
  const std::vector<int>& u = usesOf(id);
  if (!u.empty()) v.second = u.back();
  return v;
}

void ScopedNameIndex::refreshNumbered(int id) {
  if (stems_.empty()) return;
  const std::string_view name = spelled_[static_cast<size_t>(id)];
  if (name.empty() || name.back() < '0' || name.back() > '9') return;
  // Every split into a stem and a number of at most six digits without a leading zero.
  for (size_t p = name.size(); p > 0 && name.size() - p < 6;) {
    --p;
    if (name[p] < '0' || name[p] > '9') break;
    if (p == 0 || name[p] == '0') continue;
    auto it = stems_.find(name.substr(0, p));
    if (it == stems_.end()) continue;
    int k = 0;
    for (size_t q = p; q < name.size(); ++q) k = k * 10 + (name[q] - '0');
    if (k < it->second.cap) it->second.set(k, numberedValue(name));
  }
}

void ScopedNameIndex::NumberedStem::set(int k, std::pair<int, int> value) {
  size_t node = static_cast<size_t>(cap + k);
  maxFirst[node] = value.first;
  minLast[node] = value.second;
  for (node /= 2; node >= 1; node /= 2) {
    maxFirst[node] = std::max(maxFirst[2 * node], maxFirst[2 * node + 1]);
    minLast[node] = std::min(minLast[2 * node], minLast[2 * node + 1]);
  }
}

void ScopedNameIndex::widen(NumberedStem& s, std::string_view stem, int need) const {
  const int old = s.cap;
  int cap = std::max(old, 64);
  while (cap <= need) cap *= 2;
  std::vector<int> maxFirst(2 * static_cast<size_t>(cap), INT_MAX);
  std::vector<int> minLast(2 * static_cast<size_t>(cap), -1);
  for (int k = 0; k < old; ++k) {
    maxFirst[static_cast<size_t>(cap + k)] = s.maxFirst[static_cast<size_t>(old + k)];
    minLast[static_cast<size_t>(cap + k)] = s.minLast[static_cast<size_t>(old + k)];
  }
  std::string name(stem);
  for (int k = std::max(old, 2); k < cap; ++k) {
    name.resize(stem.size());
    name += std::to_string(k);
    std::pair<int, int> v = numberedValue(name);
    maxFirst[static_cast<size_t>(cap + k)] = v.first;
    minLast[static_cast<size_t>(cap + k)] = v.second;
  }
  for (size_t node = static_cast<size_t>(cap) - 1; node >= 1; --node) {
    maxFirst[node] = std::max(maxFirst[2 * node], maxFirst[2 * node + 1]);
    minLast[node] = std::min(minLast[2 * node], minLast[2 * node + 1]);
  }
  s.cap = cap;
  s.maxFirst = std::move(maxFirst);
  s.minLast = std::move(minLast);
}

// The first k in [max(lo, from), hi) below node that is neither declared at the top level before
// topEnd nor used at or after useFrom, or -1. A segment whose every number is declared before
// topEnd (greatest first line below it) or used at or after useFrom (least last line) is passed
// over whole.
int ScopedNameIndex::NumberedStem::find(int node, int lo, int hi, int from, int topEnd,
                                        int useFrom) const {
  const size_t at = static_cast<size_t>(node);
  if (hi <= from || maxFirst[at] < topEnd || minLast[at] >= useFrom) return -1;
  if (hi - lo == 1) return lo;
  const int mid = lo + (hi - lo) / 2;
  int found = find(2 * node, lo, mid, from, topEnd, useFrom);
  return found >= 0 ? found : find(2 * node + 1, mid, hi, from, topEnd, useFrom);
}

int ScopedNameIndex::firstUntaken(std::string_view stem, int from, int topEnd, int useFrom) const {
  // Numbers past six digits are never summed up: they are tried one by one.
  constexpr int kMaxNumber = 999999;
  if (from > kMaxNumber / 2) return from;
  auto it = stems_.find(stem);
  if (it == stems_.end()) it = stems_.emplace(std::string(stem), NumberedStem()).first;
  NumberedStem& s = it->second;
  while (true) {
    if (from >= s.cap) {
      if (s.cap > kMaxNumber / 2) return from;
      widen(s, stem, from);
    }
    int found = s.find(1, 0, s.cap, from, topEnd, useFrom);
    if (found >= 0) return found;
    from = s.cap;  // every number below the end is taken: look further
  }
}

namespace {

// What the index knows of a scope for allocScopedName: lines [start, last) are read for uses, and
// the spine of enclosing blocks above start for declarations.
class IndexedScope {
 public:
  IndexedScope(const ScopedNameIndex& index, int start, int last, int depth)
      : index_(index), start_(start), last_(last) {
    // Walking up from `start`, the current depth drops at each line indented less than it (the
    // openers of the enclosing blocks). Between two such lines every line stands at least as deep
    // as the current depth, and a local there is seen only at exactly that depth; on an opener
    // line every name it declares is seen.
    const IndentIndex& layout = index.layout();
    for (int hi = start, cur = depth;;) {
      int o = layout.lastShallower(hi, cur);
      spine_.push_back({o, hi, cur});
      if (o < 0) break;
      hi = o;
      cur = layout.indent(o);
    }
  }

  // Whether `name` clashes: lines [start, last) use it, or a line above start declares it where
  // the scope can see it.
  bool clashes(std::string_view name) const {
    const int id = index_.nameId(name);
    if (id < 0) return false;
    const std::vector<int>& u = index_.usesOf(id);
    if (auto p = std::lower_bound(u.begin(), u.end(), start_); p != u.end() && *p < last_)
      return true;
    const ScopedNameIndex::Declared& d = index_.declarationsOf(id);
    auto anyIn = [](const std::vector<int>& v, int lo, int hi) {  // some element in (lo, hi)
      auto p = std::upper_bound(v.begin(), v.end(), lo);
      return p != v.end() && *p < hi;
    };
    for (const Segment& seg : spine_) {
      auto locals = d.locals.find(seg.depth);
      if (locals != d.locals.end() && anyIn(locals->second, seg.opener, seg.end)) return true;
      if (seg.opener >= 0 && std::binary_search(d.lines.begin(), d.lines.end(), seg.opener))
        return true;
    }
    return false;
  }

  // The arguments of ScopedNameIndex::firstUntaken that pass over what clashes() would find:
  // the outermost segment of the spine sees the top-level locals above its end, and a scope that
  // reaches the end of the list clashes with every name used at or after start.
  int topEnd() const { return spine_.back().depth == 0 ? spine_.back().end : INT_MIN; }
  int useFrom() const { return last_ == index_.size() ? start_ : INT_MAX; }

 private:
  struct Segment {
    int opener;  // -1 at the top of the list
    int end;     // lines (opener, end)
    int depth;
  };
  const ScopedNameIndex& index_;
  int start_, last_;
  std::vector<Segment> spine_;
};

}  // namespace

std::string allocScopedName(std::string_view name, const Lines& lines, int start, int end,
                            int depth, std::string_view prefix, const ScopedNameIndex* index) {
  if (name.empty() || isLuauKeyword(name) || !isIdentString(name) || isGeneratedReg(name, prefix)) {
    return std::string();
  }
  const int n = static_cast<int>(lines.size());
  if (index != nullptr && index->size() != n) index = nullptr;  // not an index of these lines
  start = std::clamp(start, 0, n);
  // A new local stays visible to the end of its block even when the caller's scope ends earlier
  // (at a reassignment that becomes a variable of its own): every later use in the block counts.
  const int blockLast =
      index != nullptr ? index->layout().blockEnd(start, depth) : blockEnd(lines, start, depth);
  const int last = std::clamp(std::max(end, blockLast), start, n);

  std::string wanted(name);
  const std::string sep = isGeneratedReg(wanted + "2", prefix) ? "_" : "";
  if (index != nullptr) {
    // Each candidate is looked up by itself; runs of numbers taken above or below are passed over
    // through the index, so a name taken hundreds of times costs no more than one taken once.
    const IndexedScope scope(*index, start, last, depth);
    if (!scope.clashes(wanted)) return wanted;
    const std::string stem = wanted + sep;
    const int topEnd = scope.topEnd(), useFrom = scope.useFrom();
    for (int suffix = 2;; ++suffix) {
      // The first few numbers are tried as they come; past them the stem's numbers are summed up.
      if (suffix >= 8) suffix = index->firstUntaken(stem, suffix, topEnd, useFrom);
      std::string candidate = stem + std::to_string(suffix);
      if (!scope.clashes(candidate) && !isLuauKeyword(candidate) &&
          !isGeneratedReg(candidate, prefix)) {
        return candidate;
      }
    }
  }

  std::unordered_set<std::string> clash;
  {
    Lines scope;
    for (int l = start; l < last; ++l) {
      const std::string& line = lines[static_cast<size_t>(l)];
      if (line.find(name) != std::string::npos) scope.push_back(line);
    }
    collectReservedInto(scope, prefix, name, clash);

    int cur = depth;
    for (int l = start - 1; l >= 0; --l) {
      const std::string& line = lines[static_cast<size_t>(l)];
      const int k = indentOf(line);
      if (k > cur || ignorableLine(line)) continue;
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
  }

  if (clash.count(wanted) == 0) return wanted;
  for (int suffix = 2;; ++suffix) {
    std::string candidate = wanted + sep + std::to_string(suffix);
    if (clash.count(candidate) == 0 && !isLuauKeyword(candidate) &&
        !isGeneratedReg(candidate, prefix)) {
      return candidate;
    }
  }
}

void replaceInScope(Lines& lines, int from, int to, int depth, std::string_view old,
                    std::string_view replacement, ScopedNameIndex* index,
                    const std::vector<int>* lineList) {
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
  std::vector<shadowRange> ranges;
  std::vector<std::pair<int, size_t>> tails;  // (line, offset past a hiding function's "end")
  std::vector<int> all;
  if (lineList == nullptr) {
    for (int l = from; l < to; ++l)
      if (lines[static_cast<size_t>(l)].find(old) != std::string::npos) all.push_back(l);
    lineList = &all;
  }
  for (auto it = std::lower_bound(lineList->begin(), lineList->end(), from);
       it != lineList->end() && *it < to; ++it) {
    const int l = *it;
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
    if (hasParameter(line, old)) {
      // A function whose parameter binds the name hides its body up to its matching "end"; the
      // rest of that end's line reads the variable again.
      BoundBodyEnd e = boundFunctionBodyEnd(lines, l, old);
      if (e.kind == BoundBodyEnd::Found) {
        ranges.push_back({l + 1, e.line});
        tails.push_back({e.line, e.after});
      } else if (e.kind == BoundBodyEnd::Unclear) {
        ranges.push_back({l + 1, blockEnd(lines, l, k + 4)});
      }
    }
    for (const std::pair<int, size_t>& tail : tails) {
      if (tail.first == l) use = {l, Part::AfterOffset, std::max(use.offset, tail.second)};
    }
    uses.push_back(use);
  }

  // A line is hidden when some range that starts at or before it has not ended yet: with the
  // ranges in ascending order of start, one sweep keeps the furthest end seen so far.
  std::sort(ranges.begin(), ranges.end(),
            [](const shadowRange& a, const shadowRange& b) { return a.start < b.start; });
  size_t r = 0;
  int hiddenUntil = -1;
  for (const Use& u : uses) {
    while (r < ranges.size() && ranges[r].start <= u.line) {
      hiddenUntil = std::max(hiddenUntil, ranges[r].end);
      ++r;
    }
    if (u.line < hiddenUntil) continue;
    std::string& line = lines[static_cast<size_t>(u.line)];
    std::string renamed = u.part == Part::Whole ? replaceIdentInLine(line, old, replacement)
                                                : replaceAfter(line, u.offset, old, replacement);
    if (renamed == line) continue;
    line = std::move(renamed);
    if (index != nullptr) index->update(lines, u.line);
  }
}

}  // namespace decompiler

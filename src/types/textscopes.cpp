// Scope lookups of the text passes over whole scripts: the first line below an indentation, and
// the binding a name means at a line; the statement shapes those passes read.
#include <algorithm>
#include <climits>
#include <optional>

#include "core/literals.h"
#include "core/text.h"
#include "types/internal.h"

namespace decompiler {

const RE2& initLocalRe() {
  static const RE2 re(R"(^([ \t]*)local ([A-Za-z_][A-Za-z0-9_]*)(?:\s*:\s*([^=]+?))?\s*=\s*(.+)$)");
  return re;
}

const RE2& assignRe() {
  static const RE2 re(R"(^([ \t]*)([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.+)$)");
  return re;
}

const RE2& numericForRe() {
  static const RE2 re(R"(^for\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.+)\s+do$)");
  return re;
}

const RE2& genericForRe() {
  static const RE2 re(
      R"(^for\s+([A-Za-z_][A-Za-z0-9_]*(?:\s*,\s*[A-Za-z_][A-Za-z0-9_]*)*)\s+in\s+(.+)\s+do$)");
  return re;
}

namespace {

size_t skipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}
// What `\s*(.+)$` captures in s: the text after the leading blanks, or its last byte when all of
// it is blank; nullopt when it holds a line feed there or is empty.
std::optional<std::string_view> patternTail(std::string_view s) {
  const size_t k = patternSpacesEnd(s, 0);
  if (k == s.size()) {
    if (s.empty() || s.back() == '\n') return std::nullopt;
    return s.substr(s.size() - 1);
  }
  std::string_view v = s.substr(k);
  if (v.find('\n') != std::string_view::npos) return std::nullopt;
  return v;
}
// The name of "local NAME" past the indentation: where it begins (at) and where it ends, or npos
// when the line does not start so.
size_t localNameEnd(std::string_view raw, size_t& at) {
  const size_t i = skipBlanks(raw, 0);
  if (!raw.substr(i).starts_with("local ")) return std::string_view::npos;
  at = i + 6;
  return nameEnd(raw, at);
}
std::string_view piece(const re2::StringPiece& p) { return {p.data(), p.size()}; }

// Moves `end` (just past a name) over every following ", name" (blanks allowed around the
// comma); gives how many names were added.
int extendNameList(std::string_view s, size_t& end) {
  int more = 0;
  while (true) {
    const size_t comma = patternSpacesEnd(s, end);
    if (comma >= s.size() || s[comma] != ',') return more;
    const size_t next = nameEnd(s, patternSpacesEnd(s, comma + 1));
    if (next == std::string_view::npos) return more;
    end = next;
    ++more;
  }
}

}  // namespace

// A line with a byte above 0x7f goes to the pattern: its "." and "[^=]" follow UTF-8 rules.
std::optional<LocalInitMatch> matchInitLocal(std::string_view raw) {
  if (hasHighByte(raw)) {
    re2::StringPiece name, annotation, value;
    if (!RE2::FullMatch(re2::StringPiece(raw.data(), raw.size()), initLocalRe(), nullptr, &name,
                        &annotation, &value))
      return std::nullopt;
    return LocalInitMatch{piece(name), piece(annotation), piece(value)};
  }
  size_t at = 0;
  const size_t end = localNameEnd(raw, at);
  if (end == std::string_view::npos) return std::nullopt;
  LocalInitMatch m;
  m.name = raw.substr(at, end - at);
  size_t eq = patternSpacesEnd(raw, end);
  if (eq >= raw.size()) return std::nullopt;
  if (raw[eq] == ':') {
    // The annotation runs to the first "=": without its blanks, or its last blank when it is all
    // blanks; it cannot be empty.
    const size_t colon = eq;
    eq = raw.find('=', colon + 1);
    if (eq == std::string_view::npos || eq == colon + 1) return std::nullopt;
    const std::string_view between = raw.substr(colon + 1, eq - colon - 1);
    const size_t from = patternSpacesEnd(between, 0);
    if (from == between.size()) {
      m.annotation = between.substr(between.size() - 1);
    } else {
      size_t to = between.size();
      while (isPatternSpace(between[to - 1])) --to;
      m.annotation = between.substr(from, to - from);
    }
  } else if (raw[eq] != '=') {
    return std::nullopt;
  }
  const std::optional<std::string_view> value = patternTail(raw.substr(eq + 1));
  if (!value) return std::nullopt;
  m.value = *value;
  return m;
}

std::optional<BareLocalMatch> matchBareLocal(std::string_view raw) {
  if (hasHighByte(raw)) {
    static const RE2 re(R"(^[ \t]*local ([A-Za-z_][A-Za-z0-9_]*)(?:\s*:\s*(.+))?$)");
    re2::StringPiece name, annotation;
    if (!RE2::FullMatch(re2::StringPiece(raw.data(), raw.size()), re, &name, &annotation))
      return std::nullopt;
    return BareLocalMatch{piece(name), piece(annotation)};
  }
  size_t at = 0;
  const size_t end = localNameEnd(raw, at);
  if (end == std::string_view::npos) return std::nullopt;
  BareLocalMatch m;
  m.name = raw.substr(at, end - at);
  if (end == raw.size()) return m;
  const size_t colon = patternSpacesEnd(raw, end);
  if (colon >= raw.size() || raw[colon] != ':') return std::nullopt;
  const std::optional<std::string_view> annotation = patternTail(raw.substr(colon + 1));
  if (!annotation) return std::nullopt;
  m.annotation = *annotation;
  return m;
}

std::string_view matchLocalFunctionName(std::string_view raw) {
  size_t i = skipBlanks(raw, 0);
  if (raw.substr(i).starts_with("@native")) {
    i += 7;
    if (i >= raw.size() || !isPatternSpace(raw[i])) return {};
    i = patternSpacesEnd(raw, i);
  }
  if (!raw.substr(i).starts_with("local function ")) return {};
  i += 15;
  const size_t end = nameEnd(raw, i);
  if (end == std::string_view::npos) return {};
  const size_t open = patternSpacesEnd(raw, end);
  if (open >= raw.size() || raw[open] != '(') return {};
  return raw.substr(i, end - i);
}

std::optional<AssignMatch> matchAssign(std::string_view raw, AssignShape shape) {
  if (hasHighByte(raw)) {
    static const RE2 plain(R"(^[ \t]*([A-Za-z_][A-Za-z0-9_]*)\s*()=\s*(.+)$)");
    static const RE2 compound(
        R"(^[ \t]*([A-Za-z_][A-Za-z0-9_]*)\s*(\+=|-=|\*=|/=|//=|%=|\^=|\.\.=)\s*(.+)$)");
    static const RE2 several(
        R"(^[ \t]*([A-Za-z_][A-Za-z0-9_]*(?:\s*,\s*[A-Za-z_][A-Za-z0-9_]*)+)\s*()=\s*(.+)$)");
    const RE2& re = shape == AssignShape::Plain      ? plain
                    : shape == AssignShape::Compound ? compound
                                                     : several;
    re2::StringPiece target, op, value;
    if (!RE2::FullMatch(re2::StringPiece(raw.data(), raw.size()), re, &target, &op, &value))
      return std::nullopt;
    return AssignMatch{piece(target), piece(op), piece(value)};
  }
  const size_t start = skipBlanks(raw, 0);
  size_t end = nameEnd(raw, start);
  if (end == std::string_view::npos) return std::nullopt;
  if (shape == AssignShape::Several) {
    if (extendNameList(raw, end) == 0) return std::nullopt;
  }
  AssignMatch m;
  m.target = raw.substr(start, end - start);
  const size_t at = patternSpacesEnd(raw, end);
  const std::string_view rest = raw.substr(std::min(at, raw.size()));
  if (shape == AssignShape::Compound) {
    static constexpr std::string_view kOps[] = {"+=", "-=", "*=", "/=", "//=", "%=", "^=", "..="};
    for (std::string_view op : kOps) {
      if (rest.starts_with(op)) {
        m.op = rest.substr(0, op.size());
        break;
      }
    }
    if (m.op.empty()) return std::nullopt;
  } else if (!rest.starts_with('=')) {
    return std::nullopt;
  }
  const std::optional<std::string_view> value =
      patternTail(rest.substr(shape == AssignShape::Compound ? m.op.size() : 1));
  if (!value) return std::nullopt;
  m.value = *value;
  return m;
}

namespace {

// "for" and at least one blank: where the first name may begin, or npos.
size_t forNamesStart(std::string_view t) {
  if (!t.starts_with("for")) return std::string_view::npos;
  const size_t i = patternSpacesEnd(t, 3);
  return i == 3 ? std::string_view::npos : i;
}
// What `\s*(.+)\s+do$` (lead 0) or `\s+(.+)\s+do$` (lead 1) needs of the rest of a head without a
// line feed: "do" at the end, a blank before it, a value of at least one byte, and a blank first
// when one is required.
bool forHeadTail(std::string_view rest, size_t lead) {
  if (!rest.ends_with("do")) return false;
  rest.remove_suffix(2);
  return rest.size() >= lead + 2 && isPatternSpace(rest.back()) &&
         (lead == 0 || isPatternSpace(rest.front()));
}
// Texts the patterns read by UTF-8 rules or across lines go to them.
bool forHeadNeedsPattern(std::string_view t) {
  return hasHighByte(t) || t.find('\n') != std::string_view::npos;
}
// The one group of `re` when it reads the whole of t.
std::optional<std::string_view> wholeMatchCapture(std::string_view t, const RE2& re) {
  re2::StringPiece group;
  if (!RE2::FullMatch(re2::StringPiece(t.data(), t.size()), re, &group)) return std::nullopt;
  return piece(group);
}

}  // namespace

std::optional<std::string_view> matchNumericForName(std::string_view t) {
  if (forHeadNeedsPattern(t)) return wholeMatchCapture(t, numericForRe());
  const size_t at = forNamesStart(t);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t end = nameEnd(t, at);
  if (end == std::string_view::npos) return std::nullopt;
  const size_t eq = patternSpacesEnd(t, end);
  if (eq >= t.size() || t[eq] != '=' || !forHeadTail(t.substr(eq + 1), 0)) return std::nullopt;
  return t.substr(at, end - at);
}

std::optional<std::string_view> matchGenericForNames(std::string_view t) {
  if (forHeadNeedsPattern(t)) return wholeMatchCapture(t, genericForRe());
  const size_t at = forNamesStart(t);
  if (at == std::string_view::npos) return std::nullopt;
  size_t end = nameEnd(t, at);
  if (end == std::string_view::npos) return std::nullopt;
  extendNameList(t, end);
  const size_t in = patternSpacesEnd(t, end);
  if (in == end || !t.substr(in).starts_with("in") || !forHeadTail(t.substr(in + 2), 1))
    return std::nullopt;
  return t.substr(at, end - at);
}

std::vector<std::string_view> functionHeadParams(std::string_view text) {
  std::vector<std::string_view> out;
  if (hasHighByte(text)) {
    static const RE2 re(R"(\bfunction(?:\s+[A-Za-z_][A-Za-z0-9_.:]*)?\s*\(([^)]*)\))");
    re2::StringPiece in(text.data(), text.size()), params;
    while (RE2::FindAndConsume(&in, re, &params)) out.push_back(piece(params));
    return out;
  }
  // A head's parameters run to the first ")" after its "(": once a head finds none, no later
  // head can.
  size_t from = 0;
  while (true) {
    const size_t at = text.find("function", from);
    if (at == std::string_view::npos) return out;
    from = at + 1;
    if (at > 0 && isIdentChar(static_cast<unsigned char>(text[at - 1]))) continue;
    size_t i = at + 8;
    const size_t blanks = patternSpacesEnd(text, i);
    if (blanks > i && blanks < text.size() && isNameStartByte(text[blanks])) {
      i = blanks;
      while (i < text.size() &&
             (isIdentChar(static_cast<unsigned char>(text[i])) || text[i] == '.' || text[i] == ':'))
        ++i;
    }
    i = patternSpacesEnd(text, i);
    if (i >= text.size() || text[i] != '(') continue;
    const size_t close = text.find(')', i + 1);
    if (close == std::string_view::npos) return out;
    out.push_back(text.substr(i + 1, close - i - 1));
    from = close + 1;
  }
}

size_t afterLeadingName(std::string_view raw) {
  size_t i = 0;
  while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
  if (i >= raw.size()) return std::string_view::npos;
  const char c = raw[i];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'))
    return std::string_view::npos;
  while (i < raw.size() && isIdentChar(static_cast<unsigned char>(raw[i]))) ++i;
  while (i < raw.size() && (raw[i] == ' ' || (raw[i] >= '\t' && raw[i] <= '\r'))) ++i;
  return i < raw.size() ? i : std::string_view::npos;
}

FirstBelowIndex::FirstBelowIndex(std::vector<int> keys) : n_(static_cast<int>(keys.size())) {
  while (size_ < n_) size_ *= 2;
  tree_.assign(static_cast<size_t>(2 * size_), INT_MAX);
  for (int j = 0; j < n_; ++j) tree_[static_cast<size_t>(size_ + j)] = keys[static_cast<size_t>(j)];
  for (int k = size_ - 1; k >= 1; --k)
    tree_[static_cast<size_t>(k)] =
        std::min(tree_[static_cast<size_t>(2 * k)], tree_[static_cast<size_t>(2 * k + 1)]);
}

int FirstBelowIndex::find(int node, int lo, int hi, int from, int bound) const {
  if (hi <= from || lo >= n_ || tree_[static_cast<size_t>(node)] >= bound) return -1;
  if (hi - lo == 1) return lo;
  const int mid = lo + (hi - lo) / 2;
  const int r = find(2 * node, lo, mid, from, bound);
  return r >= 0 ? r : find(2 * node + 1, mid, hi, from, bound);
}

int FirstBelowIndex::firstBelow(int from, int bound) const {
  if (n_ == 0 || from >= n_) return n_;
  const int r = find(1, 0, size_, std::max(from, 0), bound);
  return r < 0 ? n_ : r;
}

void ScopedBindings::add(std::string_view name, int id, int declLine, int scopeStart,
                         int scopeEnd) {
  auto it = byName_.find(name);
  if (it == byName_.end()) it = byName_.emplace(std::string(name), std::vector<Entry>{}).first;
  it->second.push_back({declLine, scopeStart, scopeEnd, id, -1});
}

void ScopedBindings::finish() {
  // up: the nearest earlier binding of the same name whose scope ends later. A binding whose
  // scope ended before a line rules out every binding between it and its up as well.
  std::vector<int> stack;
  for (auto& [name, list] : byName_) {
    stack.clear();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
      Entry& e = list[static_cast<size_t>(i)];
      while (!stack.empty() && list[static_cast<size_t>(stack.back())].scopeEnd <= e.scopeEnd)
        stack.pop_back();
      e.up = stack.empty() ? -1 : stack.back();
      stack.push_back(i);
    }
  }
}

int ScopedBindings::visible(std::string_view name, int line) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return -1;
  const std::vector<Entry>& list = it->second;
  auto after = std::lower_bound(list.begin(), list.end(), line,
                                [](const Entry& e, int l) { return e.declLine < l; });
  int i = static_cast<int>(after - list.begin()) - 1;
  while (i >= 0) {
    const Entry& e = list[static_cast<size_t>(i)];
    if (e.scopeStart <= line && line < e.scopeEnd) return e.id;
    i = e.scopeEnd <= line ? e.up : i - 1;
  }
  return -1;
}

}  // namespace decompiler

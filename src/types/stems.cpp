// Typed names: the stem of a type, a fresh numbered name that nothing visible at a declaration
// uses, and the replacement of a name through its scope that respects nested declarations.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/linelist.h"
#include "core/literals.h"
#include "core/text.h"
#include "types/internal.h"

namespace decompiler {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Byte classes of the word scan: 0 ends a word, 1 is a digit, 2 a letter or "_".
constexpr std::array<uint8_t, 256> kWordBytes = [] {
  std::array<uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = 1;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = 2;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = 2;
  t['_'] = 2;
  return t;
}();

// The first ASCII digit at or after i, or npos; eight bytes at a time while they hold none (a
// byte b is a digit when b ^ '0' is below 10).
size_t nextDigit(std::string_view s, size_t i) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const size_t n = s.size();
  for (; i + 8 <= n; i += 8) {
    uint64_t x = 0;
    std::memcpy(&x, s.data() + i, 8);
    const uint64_t y = x ^ (kOnes * '0');
    if (((y - kOnes * 10) & ~y & (kOnes * 0x80)) != 0) break;
  }
  for (; i < n; ++i)
    if (s[i] >= '0' && s[i] <= '9') return i;
  return std::string_view::npos;
}

// The identifier-shaped words of a line that end in a digit (register and typed names), as the
// renaming lexer reads identifiers: a letter or "_" starts one even right after a digit, so in a
// run of name bytes the word begins at the first letter or "_". Only a run holding a digit can
// end in one, so the scan jumps from digit to digit and reads the run around each.
template <class F>
void forEachNumberedWord(std::string_view line, F&& f) {
  auto cls = [&](size_t i) { return kWordBytes[static_cast<unsigned char>(line[i])]; };
  const size_t n = line.size();
  for (size_t d = nextDigit(line, 0); d != std::string_view::npos; d = nextDigit(line, d)) {
    size_t runStart = d;
    while (runStart > 0 && cls(runStart - 1) != 0) --runStart;
    size_t runEnd = d + 1;
    while (runEnd < n && cls(runEnd) != 0) ++runEnd;
    size_t start = runStart;
    while (start < runEnd && cls(start) == 1) ++start;
    if (start < runEnd && cls(runEnd - 1) == 1) f(line.substr(start, runEnd - start));
    d = runEnd;
  }
}

// The names a `for` header binds (the generic form first).
std::vector<std::string> forLoopNames(std::string_view trimmed) {
  std::vector<std::string> out;
  if (const std::optional<std::string_view> names = matchGenericForNames(trimmed)) {
    for (std::string_view p : splitTopLevel(*names, ',')) out.emplace_back(trimSpace(p));
  } else if (const std::optional<std::string_view> name = matchNumericForName(trimmed)) {
    out.emplace_back(trimSpace(*name));
  }
  return out;
}

// The names a line beginning with "local " declares: a local function's name, or the targets
// before the first "=" without their annotations.
std::vector<std::string_view> localLineNames(std::string_view trimmed) {
  std::vector<std::string_view> out;
  std::string_view rest = trimmed.substr(6);
  if (startsWith(rest, "function ")) {
    rest = trimSpace(rest.substr(9));
    size_t paren = rest.find('(');
    if (paren != std::string_view::npos && paren >= 1)
      out.push_back(trimSpace(rest.substr(0, paren)));
    return out;
  }
  size_t eq = rest.find('=');
  if (eq != std::string_view::npos) rest = rest.substr(0, eq);
  size_t start = 0;
  while (true) {
    size_t comma = rest.find(',', start);
    std::string_view piece =
        trimSpace(rest.substr(start, comma == std::string_view::npos ? comma : comma - start));
    size_t colon = piece.find(':');
    if (colon != std::string_view::npos) piece = trimSpace(piece.substr(0, colon));
    if (!piece.empty()) out.push_back(piece);
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

}  // namespace

std::string namedTypePrefix(std::string_view name) {
  if (name.empty()) return {};
  if (startsWith(name, "Enum.")) {
    std::string_view rest = name.substr(5);
    std::string lowered = lowerCamel(rest);
    if (!rest.empty() && isIdentString(lowered)) return lowered;
    return "enum";
  }
  static const std::pair<std::string_view, std::string_view> kFixed[] = {
      {"Enum", "enum"},
      {"EnumItem", "enum"},
      {"UDim", "udim"},
      {"UDim2", "udim"},
      {"CFrame", "cframe"},
      {"Color3", "color"},
      {"BrickColor", "color"},
      {"buffer", "buf"},
      {"Region3", "region"},
      {"Region3int16", "region"},
      {"Vector2", "vec"},
      {"Vector3", "vec"},
      {"Vector2int16", "vec"},
      {"Vector3int16", "vec"},
      {"RBXScriptSignal", "signal"},
      {"RBXScriptConnection", "conn"},
  };
  for (const auto& [type, stem] : kFixed)
    if (name == type) return std::string(stem);
  std::string lowered = lowerCamel(name);
  if (isIdentString(lowered)) return lowered;
  return {};
}

std::string typeNamePrefix(const InferredType& t) {
  switch (t.Kind) {
    case TypeKind::Boolean:
      return "bool";
    case TypeKind::Number:
      return "num";
    case TypeKind::String:
      return "str";
    case TypeKind::Table:
      return "tbl";
    case TypeKind::Function:
      return "func";
    case TypeKind::Thread:
      return "thread";
    case TypeKind::Vector:
      return "vec";
    case TypeKind::Named:
      return namedTypePrefix(t.Name);
    default:
      return {};
  }
}

TypedNameText::TypedNameText(Lines& lines, std::string_view prefix)
    : lines_(lines), prefix_(prefix), layout_(lines) {}

namespace {}  // namespace

int TypedNameText::findWordSlot(uint64_t hash) const {
  const size_t mask = wordTable_.size() - 1;
  size_t at = static_cast<size_t>(hash) & mask;
  while (wordTable_[at].word >= 0 && wordTable_[at].hash != hash) at = (at + 1) & mask;
  return static_cast<int>(at);
}

int TypedNameText::wordId(std::string_view word, bool add) const {
  const uint64_t h = hashBytes(word);
  WordSlot* slot = &wordTable_[static_cast<size_t>(findWordSlot(h))];
  if (slot->word >= 0) return slot->word;
  if (!add) return -1;
  const int id = static_cast<int>(wordHashes_.size());
  *slot = WordSlot{h, id};
  wordHashes_.push_back(h);
  added_.emplace_back();
  decls_.emplace_back();
  if (wordHashes_.size() * 2 > wordTable_.size()) {  // grow, keeping the load at most a half
    wordTable_.assign(wordTable_.size() * 2, WordSlot{});
    for (size_t k = 0; k < wordHashes_.size(); ++k)
      wordTable_[static_cast<size_t>(findWordSlot(wordHashes_[k]))] =
          WordSlot{wordHashes_[k], static_cast<int>(k)};
  }
  return id;
}

void TypedNameText::ensureIndexed() const {
  if (indexed_) return;
  indexed_ = true;
  // One walk over each line's words fills both indexes: the (word, line) pairs in line order,
  // then grouped by word (a counting sort keeps each word's lines ascending).
  std::vector<int> lastLine;               // per word: the last line recorded for it
  std::vector<std::pair<int, int>> found;  // (word, line)
  size_t size = 64;
  while (size < lines_.size()) size <<= 1;
  wordTable_.assign(size, WordSlot{});
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
    std::string_view line = lines_[static_cast<size_t>(i)];
    const bool local = startsWith(trimSpace(line), "local ");
    const int ind = local ? indentOf(line) : 0;
    forEachNumberedWord(line, [&](std::string_view w) {
      const int word = wordId(w, true);
      if (static_cast<size_t>(word) == lastLine.size()) lastLine.push_back(-1);
      if (lastLine[static_cast<size_t>(word)] != i) {
        lastLine[static_cast<size_t>(word)] = i;
        found.emplace_back(word, i);
      }
      if (local) indexDecl(word, ind, i);
    });
  }
  wordStart_.assign(wordHashes_.size() + 1, 0);
  for (const auto& [word, line] : found) ++wordStart_[static_cast<size_t>(word) + 1];
  for (size_t k = 1; k < wordStart_.size(); ++k) wordStart_[k] += wordStart_[k - 1];
  wordLines_.resize(found.size());
  std::vector<int> fill(wordStart_.begin(), wordStart_.end() - 1);
  for (const auto& [word, line] : found)
    wordLines_[static_cast<size_t>(fill[static_cast<size_t>(word)]++)] = line;
}

std::span<const int> TypedNameText::indexedLines(int id) const {
  if (id < 0 || static_cast<size_t>(id) + 1 >= wordStart_.size()) return {};
  const size_t at = static_cast<size_t>(wordStart_[static_cast<size_t>(id)]);
  const size_t end = static_cast<size_t>(wordStart_[static_cast<size_t>(id) + 1]);
  return std::span<const int>(wordLines_).subspan(at, end - at);
}

void TypedNameText::indexDecl(int word, int ind, int i) const {
  // The first index appends in order; a renamed line may land anywhere.
  insertSortedUnique(decls_[static_cast<size_t>(word)], DeclAt{ind, i});
}

void TypedNameText::indexLine(int i) const {
  std::string_view line = lines_[static_cast<size_t>(i)];
  if (!startsWith(trimSpace(line), "local ")) return;
  const int ind = indentOf(line);
  forEachNumberedWord(line, [&](std::string_view w) { indexDecl(wordId(w, true), ind, i); });
}

void TypedNameText::setLine(int i, std::string text) {
  std::string& slot = lines_[static_cast<size_t>(i)];
  if (slot == text) return;
  ensureIndexed();  // of the text before the change
  slot = std::move(text);
  forEachNumberedWord(slot, [&](std::string_view w) {
    const int word = wordId(w, true);
    // A word the first index holds on this line already needs no entry.
    if (const std::span<const int> known = indexedLines(word);
        std::binary_search(known.begin(), known.end(), i))
      return;
    insertSortedUnique(added_[static_cast<size_t>(word)], i);
  });
  indexLine(i);
}

std::vector<int> TypedNameText::linesWith(std::string_view word, int from, int to) const {
  std::vector<int> out;
  from = std::max(from, 0);
  to = std::min(to, static_cast<int>(lines_.size()));
  if (from >= to) return out;
  if (word.empty() || !isDigit(word.back())) {
    // Not indexed: every line may hold it.
    for (int i = from; i < to; ++i) out.push_back(i);
    return out;
  }
  ensureIndexed();
  const int id = wordId(word, false);
  if (id < 0) return out;
  const std::span<const int> known = indexedLines(id);
  for (auto lo = std::lower_bound(known.begin(), known.end(), from); lo != known.end() && *lo < to;
       ++lo)
    out.push_back(*lo);
  const std::vector<int>& added = added_[static_cast<size_t>(id)];
  const size_t before = out.size();
  for (auto lo = std::lower_bound(added.begin(), added.end(), from); lo != added.end() && *lo < to;
       ++lo)
    out.push_back(*lo);
  if (before != 0 && before != out.size()) {
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  return out;
}

bool TypedNameText::declaredOn(int line, std::string_view name) const {
  std::string_view t = trimSpace(lines_[static_cast<size_t>(line)]);
  if (!startsWith(t, "local ")) return false;
  for (std::string_view n : localLineNames(t))
    if (n == name) return true;
  return false;
}

std::string TypedNameText::alloc(std::string_view stem, int start, int end, int indent,
                                 bool isParam) const {
  if (stem.empty() || !isIdentString(stem)) return {};
  const int n = static_cast<int>(lines_.size());
  if (start < 0 || start >= n) return {};
  end = std::clamp(end, start, n);

  // Names of the enclosing lines (parameters, loop variables, locals declared on them), and the
  // stretches between them whose lines at the stretch's own level declare visible locals.
  std::set<std::string, std::less<>> enclosing;
  auto takeIfStem = [&](std::string_view name) {
    if (!name.empty() && startsWith(name, stem)) enclosing.emplace(name);
  };
  if (isParam) {
    StrippedParams sp = stripParameters(lines_[static_cast<size_t>(start)]);
    if (sp.params)
      for (const std::string& p : *sp.params) takeIfStem(p);
  }
  struct Stretch {
    int after, before, level;  // lines strictly between after and before, at indentation level
  };
  std::vector<Stretch> stretches;
  int limit = indent;
  int pos = start;
  while (true) {
    const int p = layout_.lastShallower(pos, limit);
    stretches.push_back({p, pos, limit});
    if (p < 0) break;
    const std::string& line = lines_[static_cast<size_t>(p)];
    std::string_view t = trimSpace(line);
    if (line.find("function") != std::string::npos) {
      StrippedParams sp = stripParameters(line);
      if (sp.params)
        for (const std::string& name : *sp.params) takeIfStem(name);
    }
    if (startsWith(t, "for "))
      for (const std::string& name : forLoopNames(t)) takeIfStem(name);
    limit = layout_.indent(p);
    if (startsWith(t, "local "))
      for (std::string_view name : localLineNames(t)) takeIfStem(name);
    pos = p;
  }

  auto usedInScope = [&](const std::string& cand) {
    Lines one(1);
    std::set<std::string> found;
    for (int l : linesWith(cand, start, end)) {
      one[0] = lines_[static_cast<size_t>(l)];
      collectReservedInto(one, prefix_, cand, found);
      if (found.count(cand) != 0) return true;
    }
    return false;
  };
  auto declaredIn = [&](const Stretch& s, const std::string& cand) {
    ensureIndexed();
    const int id = wordId(cand, false);
    if (id < 0) return false;
    const std::vector<DeclAt>& list = decls_[static_cast<size_t>(id)];
    for (auto l = std::upper_bound(list.begin(), list.end(), DeclAt{s.level, s.after});
         l != list.end() && l->first == s.level && l->second < s.before; ++l) {
      if (layout_.indent(l->second) == s.level && declaredOn(l->second, cand)) return true;
    }
    return false;
  };

  std::string withZero(stem);
  withZero.push_back('0');
  const std::string sep = isDigit(stem.back()) || isGeneratedReg(withZero, prefix_) ? "_" : "";
  // Declarations earlier in the declaration's own block stay before every later line of that
  // block, so the numbers they take are remembered there (a long block of numbered locals would
  // otherwise be searched from 0 each time).
  // The same holds for the enclosing blocks: what their declarations took before the line that
  // opens the nested block stays taken inside it.
  auto key = std::make_tuple(std::string(stem), indent, stretches.front().after);
  int first = 0;
  for (const Stretch& s : stretches) {
    auto f = floors_.find(std::make_tuple(std::string(stem), s.level, s.after));
    if (f != floors_.end() && f->second.start <= s.before) first = std::max(first, f->second.next);
  }
  int next = first;  // below it every candidate is taken for good
  // Every taken candidate is a distinct name written in the text, so the search ends; the cap
  // only bounds the work on absurd input.
  const int cap = n + 1024;
  for (int k = first; k <= cap; ++k) {
    std::string cand = std::string(stem) + sep + std::to_string(k);
    if (isLuauKeyword(cand) || isGeneratedReg(cand, prefix_) ||
        declaredIn(stretches.front(), cand)) {
      if (next == k) next = k + 1;
      continue;
    }
    if (enclosing.count(cand) != 0 || usedInScope(cand)) continue;
    bool declared = false;
    for (size_t i = 1; i < stretches.size() && !declared; ++i)
      declared = declaredIn(stretches[i], cand);
    if (declared) continue;
    floors_[key] = Floor{start, next};
    return cand;
  }
  return {};
}

void TypedNameText::replaceInScope(int from, int to, int indent, std::string_view old,
                                   std::string_view replacement, int shadowEnd) {
  // Hidden stretches start at or after the line that opens them and lines are visited in order,
  // so one bound says whether the current line is hidden.
  int tailLine = -1;  // the line of a hiding function's "end", read again after tailOffset
  size_t tailOffset = 0;
  for (int a : linesWith(old, from, to)) {
    if (a < shadowEnd) continue;
    const std::string& line = lines_[static_cast<size_t>(a)];
    std::string_view t = trimSpace(line);
    if (t.empty() || line.find(old) == std::string::npos) continue;
    const int j = indentOf(line);
    if (j > indent && localFuncDeclaresName(t, old)) {
      shadowEnd = std::max(shadowEnd, layout_.blockEnd(a, j));
      continue;
    }
    if (j > indent && localDeclaresName(t, old)) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) {
        setLine(a, line.substr(0, eq) +
                       replaceIdentInLine(std::string_view(line).substr(eq), old, replacement));
      }
      shadowEnd = std::max(shadowEnd, layout_.blockEnd(a, j));
      continue;
    }
    if (startsWith(t, "for ")) {
      bool bound = false;
      std::string_view marker;
      if (const std::optional<std::string_view> names = matchGenericForNames(t)) {
        for (std::string_view p : splitTopLevel(*names, ','))
          if (trimSpace(p) == old) bound = true;
        marker = " in ";
      } else if (const std::optional<std::string_view> name = matchNumericForName(t)) {
        bound = trimSpace(*name) == old;
        marker = " = ";
      }
      if (bound) {
        const size_t m = line.find(marker);
        if (m != std::string::npos) {
          setLine(a, line.substr(0, m) +
                         replaceIdentInLine(std::string_view(line).substr(m), old, replacement));
        }
        shadowEnd = std::max(shadowEnd, layout_.blockEnd(a, j + 4));
        continue;
      }
    }
    if (hasParameter(line, old)) {
      // The function's body is hidden up to its matching "end"; the rest of that line is not.
      BoundBodyEnd e = boundFunctionBodyEnd(lines_, a, old);
      if (e.kind == BoundBodyEnd::Found && e.line >= shadowEnd) {
        shadowEnd = e.line;
        tailLine = e.line;
        tailOffset = e.after;
      } else if (e.kind == BoundBodyEnd::Unclear) {
        shadowEnd = std::max(shadowEnd, layout_.blockEnd(a, j + 4));
      }
    }
    if (a == tailLine) {
      setLine(a,
              line.substr(0, tailOffset) +
                  replaceIdentInLine(std::string_view(line).substr(tailOffset), old, replacement));
    } else {
      setLine(a, replaceIdentInLine(line, old, replacement));
    }
  }
}

std::string allocTypedRegName(std::string_view stem, const Lines& lines, int start, int end,
                              int indent, bool isParam, std::string_view prefix) {
  Lines copy = lines;
  return TypedNameText(copy, prefix).alloc(stem, start, end, indent, isParam);
}

Lines& replaceTypedRegInScope(Lines& lines, int from, int to, int indent, std::string_view old,
                              std::string_view replacement) {
  if (old.empty()) return lines;
  TypedNameText(lines, "").replaceInScope(from, to, indent, old, replacement);
  return lines;
}

}  // namespace decompiler

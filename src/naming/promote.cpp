// The indexed line list of the renaming passes, the promotion test for reassignments of register
// locals, and the names a script already uses.
#include <algorithm>

#include "core/linelist.h"
#include "core/literals.h"
#include "naming/internal.h"
#include "naming/naming.h"

namespace decompiler {

namespace {

// Most locals a function may declare before promotion stops adding more: Luau's limit of 200,
// less a margin.
constexpr int kLocalBudget = 190;

bool wordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool beginsLocal(std::string_view line, int indent) {
  return line.substr(static_cast<size_t>(indent), 6) == "local ";
}

bool declaresName(std::string_view trimmed, std::string_view name) {
  return localDeclaresName(trimmed, name) || localFuncDeclaresName(trimmed, name);
}

// The text after the first "=" reads the name.
bool readsAfterEq(std::string_view trimmed, std::string_view name) {
  size_t eq = trimmed.find('=');
  return eq != std::string_view::npos && identInText(trimmed.substr(eq + 1), name);
}

// The lines of an ascending list that lie in [from, to).
std::vector<int> linesWithin(const std::vector<int>& lines, int from, int to) {
  auto first = std::lower_bound(lines.begin(), lines.end(), from);
  return std::vector<int>(first, std::lower_bound(first, lines.end(), std::max(from, to)));
}

}  // namespace

// ---- IndexedLines ----------------------------------------------------------------------

IndexedLines::IndexedLines(Lines& lines, std::string_view prefix)
    : lines_(&lines), prefix_(prefix), layout_(lines) {
  isFunc_.assign(lines.size(), 0);
  isCont_.assign(lines.size(), 0);
  isLocal_.assign(lines.size(), 0);
  for (int j = 0; j < size(); ++j) indexLine(j);
}

void IndexedLines::addMention(std::string_view name, int j) {
  auto it = mentions_.find(name);
  if (it == mentions_.end()) it = mentions_.emplace(std::string(name), std::vector<int>()).first;
  insertSortedUnique(it->second, j);
}

void IndexedLines::indexLine(int j) {
  const std::string& s = (*lines_)[static_cast<size_t>(j)];
  // Register names: every run of word bytes that, after leading digits (which a name never starts
  // with), has the generated shape.
  if (!prefix_.empty()) {
    for (size_t p = s.find(prefix_); p != std::string::npos;) {
      size_t a = p;
      while (a > 0 && wordByte(s[a - 1])) --a;
      bool start = true;
      for (size_t k = a; k < p; ++k) start = start && s[k] >= '0' && s[k] <= '9';
      size_t b = p + prefix_.size();
      while (b < s.size() && wordByte(s[b])) ++b;
      if (start) {
        std::string_view word(s.data() + p, b - p);
        if (isGeneratedReg(word, prefix_)) addMention(word, j);
      }
      p = s.find(prefix_, b);
    }
  }
  // A line that gains or loses a word joins or leaves its list (lines arrive in ascending order
  // while the index is built, so those are appends).
  auto track = [j](bool has, std::vector<char>& flags, std::vector<int>& list) {
    char& flag = flags[static_cast<size_t>(j)];
    if (has == static_cast<bool>(flag)) return;
    if (has) {
      list.insert(std::lower_bound(list.begin(), list.end(), j), j);
    } else {
      list.erase(std::lower_bound(list.begin(), list.end(), j));
    }
    flag = has;
  };
  track(s.find("function") != std::string::npos, isFunc_, funcLines_);
  track(s.find("continue") != std::string::npos, isCont_, contLines_);
  const int ind = layout_.indent(j);
  const bool local = !layout_.blank(j) && beginsLocal(s, ind);
  if (local != static_cast<bool>(isLocal_[static_cast<size_t>(j)])) {
    std::vector<int>& v = localsByIndent_[ind];
    auto it = std::lower_bound(v.begin(), v.end(), j);
    if (local) {
      v.insert(it, j);
    } else if (it != v.end() && *it == j) {
      v.erase(it);
    }
    isLocal_[static_cast<size_t>(j)] = local;
  }
}

void IndexedLines::set(int j, std::string text) {
  if (j < 0 || j >= size()) return;
  std::string& line = (*lines_)[static_cast<size_t>(j)];
  if (line == text) return;
  line = std::move(text);
  indexLine(j);
}

std::vector<int> IndexedLines::mentions(std::string_view name, int from, int to) const {
  std::vector<int> out;
  from = std::max(from, 0);
  to = std::min(to, size());
  if (from >= to) return out;
  if (!isGeneratedReg(name, prefix_)) {
    for (int j = from; j < to; ++j) out.push_back(j);
    return out;
  }
  auto it = mentions_.find(name);
  if (it == mentions_.end()) return out;
  const std::vector<int>& v = it->second;
  for (auto p = std::lower_bound(v.begin(), v.end(), from); p != v.end() && *p < to; ++p)
    out.push_back(*p);
  return out;
}

int IndexedLines::lastMention(std::string_view name, int from, int before) const {
  from = std::max(from, 0);
  before = std::min(before, size());
  if (from >= before) return -1;
  if (!isGeneratedReg(name, prefix_)) return before - 1;
  auto it = mentions_.find(name);
  if (it == mentions_.end()) return -1;
  const std::vector<int>& v = it->second;
  auto p = std::lower_bound(v.begin(), v.end(), before);
  if (p == v.begin() || *(p - 1) < from) return -1;
  return *(p - 1);
}

std::vector<int> IndexedLines::continueLines(int from, int to) const {
  return linesWithin(contLines_, from, to);
}

std::vector<int> IndexedLines::functionLines(int from, int to) const {
  return linesWithin(funcLines_, from, to);
}

int IndexedLines::countLocals(int from, int to, int depth, int limit) const {
  int count = 0;
  for (const auto& [ind, v] : localsByIndent_) {
    if (ind > depth) break;
    count += static_cast<int>(std::lower_bound(v.begin(), v.end(), to) -
                              std::lower_bound(v.begin(), v.end(), from));
    if (count >= limit) return count;
  }
  return count;
}

// ---- Promotion -------------------------------------------------------------------------

bool canPromoteIndexed(const IndexedLines& L, int i, int depth, std::string_view name,
                       std::string_view rhs, bool allowSelfRef) {
  const int n = L.size();
  if (i < 0 || i >= n || name.empty()) return false;
  const IndentIndex& layout = L.layout();

  // 1. The statement must not read the name, unless asked to allow it.
  if (!allowSelfRef) {
    if (identInText(rhs, name)) return false;
    int end = statementEnd(L.lines(), i, depth);
    for (int j : L.mentions(name, i + 1, end))
      if (identInText(L[j], name)) return false;
  }

  // 2. The declaration: the nearest line of the same block, at the same depth, declaring it.
  const int outer = layout.lastShallower(i, depth);
  int decl = -1;
  for (int j = L.lastMention(name, outer + 1, i); j >= 0; j = L.lastMention(name, outer + 1, j)) {
    if (layout.blank(j) || layout.indent(j) != depth) continue;
    if (declaresName(trimSpace(L[j]), name)) {
      decl = j;
      break;
    }
  }
  if (decl < 0) return false;

  // 3. A bare declaration followed by the assignment is its initialisation, not a reuse.
  {
    std::string_view t = trimSpace(L[decl]);
    std::string bare = "local " + std::string(name);
    if (t == bare || t == bare + " = nil") {
      bool used = false;
      for (int j : L.mentions(name, decl + 1, i))
        if (identInText(L[j], name)) {
          used = true;
          break;
        }
      if (!used) return false;
    }
  }

  // 4. No function written between the declaration and the assignment may see the variable.
  {
    std::vector<int> funcs = L.functionLines(decl, i);
    std::vector<int> uses = L.mentions(name, decl, i);
    std::vector<int> order;
    order.reserve(funcs.size() + uses.size());
    std::merge(funcs.begin(), funcs.end(), uses.begin(), uses.end(), std::back_inserter(order));
    order.erase(std::unique(order.begin(), order.end()), order.end());
    std::vector<shadowRange> shadows;
    std::vector<std::string> toks;
    int bodyEnd = -1;  // end of the furthest function body seen so far
    for (int o : order) {
      const std::string& line = L[o];
      if (o >= bodyEnd) {
        if (line.find("function") == std::string::npos || layout.blank(o)) continue;
        const int k = layout.indent(o);
        std::string_view t = trimSpace(line);
        if (!isFuncDeclHeader(t)) continue;
        const int end = layout.blockEnd(o, k + 4);
        if (hasParameter(line, name)) shadows.push_back({o + 1, end});
        if (t.find("end") != std::string_view::npos) {
          std::string_view check = t;
          if (o == decl && localFuncDeclaresName(t, name)) {
            size_t close = check.find(')');
            check = close == std::string_view::npos ? std::string_view() : check.substr(close + 1);
          }
          if (identInText(check, name)) return false;
        }
        bodyEnd = std::max(bodyEnd, end);
        continue;
      }
      if (line.find(name) == std::string::npos || inShadowRange(shadows, o)) continue;
      std::string_view t = trimSpace(line);
      if (t.empty()) continue;
      const int j = layout.indent(o);
      if (declaresName(t, name)) {
        if (t.find('=') != std::string_view::npos && readsAfterEq(t, name)) return false;
        shadows.push_back({o, layout.blockEnd(o, j)});
        continue;
      }
      if (startsWith(t, "for ")) {
        LoopBinding b = forLoopBinding(t, name, toks);
        if (b == LoopBinding::BoundAndRead) return false;
        if (b == LoopBinding::Bound) {
          shadows.push_back({o, layout.blockEnd(o, j + 4)});
          continue;
        }
      }
      if (hasParameter(line, name)) shadows.push_back({o + 1, layout.blockEnd(o, j + 4)});
      if (identInText(t, name)) return false;
    }
  }

  // 5. Room for one more local in the enclosing function (the whole script at depth 0).
  int from = 0, to = n;
  if (depth > 0) {
    for (int p = layout.lastShallower(i, depth); p >= 0;
         p = layout.lastShallower(p, layout.indent(p))) {
      const std::string& line = L[p];
      if (line.find("function") == std::string::npos) continue;
      if (!isFuncDeclHeader(trimSpace(line))) continue;
      from = p + 1;
      to = layout.blockEnd(p, layout.indent(p) + 4);
      break;
    }
  }
  if (L.countLocals(from, to, depth, kLocalBudget) >= kLocalBudget) return false;

  // 6. In a repeat body whose condition reads the name, a local declared after a continue would
  // leave the condition reading a variable the continue jumps over, which Luau refuses.
  const int end = layout.blockEnd(i, depth);
  if (depth > 0 && end > i + 1 && end <= n && startsWith(trimSpace(L[end - 1]), "until") &&
      identInText(L[end - 1], name)) {
    for (int k : L.continueLines(outer + 1, i)) {
      std::vector<std::string> t;
      tokenizeInto(L[k], t);
      if (std::find(t.begin(), t.end(), "continue") != t.end()) return false;
    }
  }
  return true;
}

bool canPromoteDeadRegAssign(const Lines& lines, int i, int depth, std::string_view name,
                             std::string_view rhs, bool allowSelfRef) {
  Lines copy = lines;
  std::string prefix;
  // Any prefix serves: with a name that does not have the generated shape the index falls back to
  // every line, which is exactly the plain walk.
  IndexedLines indexed(copy, prefix);
  return canPromoteIndexed(indexed, i, depth, name, rhs, allowSelfRef);
}

std::set<std::string> collectReserved(const Lines& lines, std::string_view prefix) {
  std::set<std::string> out;
  for (std::string_view k : luauKeywords()) out.emplace(k);
  collectReservedInto(lines, prefix, "", out);
  return out;
}

}  // namespace decompiler

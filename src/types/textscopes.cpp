// Scope lookups of the text passes over whole scripts: the first line below an indentation, and
// the binding a name means at a line; the statement shapes those passes read.
#include <algorithm>
#include <climits>

#include "core/literals.h"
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

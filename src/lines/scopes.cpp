// Scope helpers of the renaming passes: shadowed stretches, loop-variable bindings, function
// parameter lists and an index of the block layout that answers block ends in logarithmic time.
#include <algorithm>
#include <climits>

#include "core/literals.h"
#include "lines/lines.h"

namespace decompiler {

namespace {

bool wordByte(char c) { return isIdentChar(static_cast<unsigned char>(c)); }

}  // namespace

bool inShadowRange(const std::vector<shadowRange>& ranges, int line) {
  for (const shadowRange& r : ranges)
    if (line >= r.start && line < r.end) return true;
  return false;
}

LoopBinding forLoopBinding(std::string_view trimmed, std::string_view name,
                           std::vector<std::string>& buf) {
  // A cheap substring test spares most lines the tokenizing; the token comparisons below decide,
  // since a hit may lie inside a longer word.
  if (name.empty() || trimmed.find(name) == std::string_view::npos) return LoopBinding::None;
  buf.clear();
  tokenizeInto(trimmed, buf);
  size_t k = 1;
  bool bound = false;
  for (; k < buf.size(); ++k) {
    if (buf[k] == "=" || buf[k] == "in") break;
    if (buf[k] == name) bound = true;
  }
  if (!bound) return LoopBinding::None;
  // Tokens after the "=" or "in" count as reads: for name i, "for i = i, 10 do" gives BoundAndRead
  // and "for i = 1, 10 do" gives Bound.
  for (++k; k < buf.size(); ++k)
    if (buf[k] == name) return LoopBinding::BoundAndRead;
  return LoopBinding::Bound;
}

// Returns the byte offsets in the untrimmed line of the parameter list's "(" and its matching ")":
// "function f(a, b)" gives {10, 15}. A line whose trimmed text closes a block at its end yields
// {-1, -1}.
std::pair<int, int> findFuncParamParens(std::string_view line) {
  std::string_view t = trimSpace(line);
  if (endsWith(t, " end") || endsWith(t, " end)") || endsWith(t, " end,")) return {-1, -1};
  constexpr std::string_view kw = "function";
  const size_t n = line.size();
  size_t j = 0;
  while (j + kw.size() <= n) {
    char c = line[j];
    if (c == '"' || c == '`') {
      // A backslash skips the byte after it, so an escaped quote does not end the string. An
      // unterminated string pushes j past the line and ends the search.
      size_t k = j + 1;
      while (k < n && line[k] != c) k += line[k] == '\\' ? 2 : 1;
      j = k + 1;
      continue;
    }
    if (line.substr(j, kw.size()) == kw && (j == 0 || !wordByte(line[j - 1])) &&
        (j + kw.size() >= n || !wordByte(line[j + kw.size()]))) {
      size_t i = j + kw.size();
      while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
      while (i < n && (wordByte(line[i]) || line[i] == '.' || line[i] == ':')) ++i;
      while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i < n && line[i] == '(') {
        int depth = 0;
        for (size_t k = i; k < n; ++k) {
          if (line[k] == '(') {
            ++depth;
          } else if (line[k] == ')' && --depth == 0) {
            if (k > i) return {static_cast<int>(i), static_cast<int>(k)};
            break;
          }
        }
      }
    }
    ++j;
  }
  return {-1, -1};
}

IndentIndex::IndentIndex(const Lines& lines) : n_(static_cast<int>(lines.size())) {
  indent_.resize(lines.size());
  key_.resize(lines.size());
  until_.resize(lines.size());
  for (size_t j = 0; j < lines.size(); ++j) {
    const std::string& l = lines[j];
    const int ind = indentOf(l);
    indent_[j] = ind;
    // The leading spaces are passed over once.
    std::string_view t = trimSpace(std::string_view(l).substr(static_cast<size_t>(ind)));
    // Blank and sentinel lines get the largest key, so no depth query can stop at them.
    key_[j] = (t.empty() || isLineSentinel(t)) ? INT_MAX : ind;
    until_[j] = t.substr(0, 5) == "until";
  }
  size_ = 1;
  while (size_ < n_) size_ *= 2;
  tree_.assign(static_cast<size_t>(2 * size_), INT_MAX);
  for (int j = 0; j < n_; ++j) tree_[static_cast<size_t>(size_ + j)] = key_[static_cast<size_t>(j)];
  // Runs downwards because a parent's minimum needs both children finished.
  for (int k = size_ - 1; k >= 1; --k)
    tree_[static_cast<size_t>(k)] =
        std::min(tree_[static_cast<size_t>(2 * k)], tree_[static_cast<size_t>(2 * k + 1)]);
}

int IndentIndex::indent(int j) const {
  return j >= 0 && j < n_ ? indent_[static_cast<size_t>(j)] : 0;
}

bool IndentIndex::blank(int j) const {
  return j < 0 || j >= n_ || key_[static_cast<size_t>(j)] == INT_MAX;
}

int IndentIndex::firstBelow(int node, int lo, int hi, int from, int depth) const {
  if (hi <= from || lo >= n_ || tree_[static_cast<size_t>(node)] >= depth) return -1;
  if (hi - lo == 1) return lo;
  int mid = lo + (hi - lo) / 2;
  // The minimum may come from a line before from, so the left half can fail and the right half
  // must still be tried.
  int r = firstBelow(2 * node, lo, mid, from, depth);
  return r >= 0 ? r : firstBelow(2 * node + 1, mid, hi, from, depth);
}

int IndentIndex::lastBelow(int node, int lo, int hi, int before, int depth) const {
  if (lo >= before || tree_[static_cast<size_t>(node)] >= depth) return -1;
  if (hi - lo == 1) return lo;
  int mid = lo + (hi - lo) / 2;
  // The right half goes first, to find the nearest line before the limit.
  int r = lastBelow(2 * node + 1, mid, hi, before, depth);
  return r >= 0 ? r : lastBelow(2 * node, lo, mid, before, depth);
}

int IndentIndex::blockEnd(int index, int depth) const {
  if (depth <= 0 || n_ == 0) return n_;
  int j = firstBelow(1, 0, size_, std::max(index + 1, 0), depth);
  if (j < 0) return n_;
  if (depth == indent_[static_cast<size_t>(j)] + 4 && until_[static_cast<size_t>(j)]) return j + 1;
  return j;
}

int IndentIndex::lastShallower(int index, int depth) const {
  if (n_ == 0 || index <= 0) return -1;
  // The line at index itself is excluded, and an index past the end searches all lines.
  return lastBelow(1, 0, size_, std::min(index, n_), depth);
}

}  // namespace decompiler

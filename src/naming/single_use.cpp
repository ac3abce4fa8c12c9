// Temporaries that need more than two adjacent lines: a register local holding a literal or
// another local that is read once on the next line, and value snapshots of locals that never
// change.
#include <algorithm>

#include "core/literals.h"
#include "core/text.h"
#include "lines/lines.h"
#include "naming/naming.h"
#include "naming/shapes.h"
#include "naming/temps_internal.h"

namespace decompiler {

namespace {

using temps::localDeclText;
using temps::splitFirstAssign;

// A line with no statement: empty after trimming, or the line-gap sentinel.
bool ignorable(std::string_view line) {
  std::string_view t = trimSpace(line);
  return t.empty() || t == kLineGapSentinel;
}

bool startsWithAny(std::string_view t, std::initializer_list<std::string_view> heads) {
  for (std::string_view h : heads)
    if (startsWith(t, h)) return true;
  return false;
}

// A double-quoted literal whose escapes are all valid and which holds no unescaped quote (so
// `"a" .. "b"` is not one literal).
bool isQuotedLiteral(std::string_view text) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  std::string_view body = text.substr(1, text.size() - 2);
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '"') return false;
    if (c != '\\') continue;
    // A backslash at the end of the body would escape the closing quote, so the literal would not
    // end there.
    if (i + 1 >= body.size()) return false;
    char e = body[++i];
    if (std::string_view("\"'\\abfnrtv").find(e) != std::string_view::npos) continue;
    if (i + 2 >= body.size()) return false;  // three decimal digits follow
    int value = 0;
    for (size_t d = 0; d < 3; ++d) {
      char digit = body[i + d];
      if (digit < '0' || digit > '9') return false;
      value = value * 10 + (digit - '0');
    }
    // Decimal escapes name one byte: `\255` passes, `\256` does not.
    if (value > 255) return false;
    // `i` stands on the first digit; this step and the loop increment pass all three.
    i += 2;
  }
  return true;
}

size_t countSubstring(std::string_view text, std::string_view part) {
  size_t count = 0;
  // Counts plain text, not identifiers: `v1` is also found in `v12`. An excess count only makes
  // the caller keep a temporary.
  for (size_t p = text.find(part); p != std::string_view::npos; p = text.find(part, p + 1)) ++count;
  return count;
}

// The line with every free use of `name` replaced by `value`. A negative number is put in
// parentheses where it would otherwise join a preceding "-" into a comment (or a double negation)
// or become the base of "^", which binds tighter than the unary minus.
std::string substituteValue(std::string_view line, std::string_view name, std::string_view value) {
  if (value.empty() || value.front() != '-') return replaceIdentInLine(line, name, value);
  const std::string wrapped = concat("(", value, ")");
  // If the line already holds the marker byte, the marks could not be told from its own text, so
  // each use gets the parentheses.
  if (line.find('\x01') != std::string_view::npos) return replaceIdentInLine(line, name, wrapped);
  // One marker byte stands for each use, so the neighbours of each can be looked at separately.
  // With the value `-1`, `a - v` becomes `a - (-1)` and `v ^ 2` becomes `(-1) ^ 2`, but `f(v)`
  // becomes `f(-1)`.
  const std::string marked = replaceIdentInLine(line, name, "\x01");
  std::string out;
  out.reserve(marked.size() + 8);
  for (size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] != '\x01') {
      out += marked[i];
      continue;
    }
    size_t before = i;
    while (before > 0 && (marked[before - 1] == ' ' || marked[before - 1] == '\t')) --before;
    size_t after = i + 1;
    while (after < marked.size() && (marked[after] == ' ' || marked[after] == '\t')) ++after;
    bool minusBefore = before > 0 && marked[before - 1] == '-';
    bool powerAfter = after < marked.size() && marked[after] == '^';
    out += minusBefore || powerAfter ? wrapped : std::string(value);
  }
  return out;
}

// Assignments that isMutatedOnLine does not see: inside a statement written on one line with its
// block (`if c then x = 1 end`, `function() x += 1 end`). A free use of the name followed by an
// assignment operator or by "," (a target list) counts.
bool assignsInsideOneLineBlock(std::string_view line, std::string_view trimmed,
                               std::string_view name) {
  bool compound = trimmed.find(" then ") != std::string_view::npos ||
                  trimmed.find(" do ") != std::string_view::npos ||
                  trimmed.find("else ") != std::string_view::npos ||
                  trimmed.find("function") != std::string_view::npos ||
                  startsWith(trimmed, "repeat ");
  if (!compound || !identInText(line, name)) return false;
  const std::string marked = replaceIdentInLine(line, name, "\x01");
  for (size_t i = marked.find('\x01'); i != std::string::npos; i = marked.find('\x01', i + 1)) {
    size_t a = i + 1;
    while (a < marked.size() && (marked[a] == ' ' || marked[a] == '\t')) ++a;
    std::string_view rest = std::string_view(marked).substr(a);
    // This also matches a call argument such as `f(x, 1)`. Such a false hit is harmless to the
    // result: the caller then leaves the snapshot as it is.
    if (startsWith(rest, ",")) return true;
    if (startsWith(rest, "=") && !startsWith(rest, "==")) return true;
    for (std::string_view op : {"+=", "-=", "*=", "/=", "//=", "%=", "^=", "..="})
      if (startsWith(rest, op)) return true;
  }
  return false;
}

bool changesName(std::string_view line, std::string_view trimmed, std::string_view name) {
  return isMutatedOnLine(trimmed, name) || assignsInsideOneLineBlock(line, trimmed, name);
}

// End of the block that contains each line (blockEnd(lines, i, indentation of line i)); the
// indentation of lines never changes in these passes, so one table serves a whole pass.
std::vector<int> blockEnds(const Lines& lines) {
  const int n = static_cast<int>(lines.size());
  // A line that no shallower line follows keeps `n`, the end of the list.
  std::vector<int> ends(static_cast<size_t>(n), n);
  std::vector<int> open;  // lines still waiting for a shallower line, increasing indentation
  for (int l = 0; l < n; ++l) {
    const std::string& line = lines[static_cast<size_t>(l)];
    // A blank line has no meaningful indentation; if it took part, it would close the blocks
    // around it.
    if (ignorable(line)) continue;
    const int k = indentOf(line);
    const bool until = startsWith(trimSpace(line), "until");
    while (!open.empty() && indentOf(lines[static_cast<size_t>(open.back())]) > k) {
      const int o = open.back();
      open.pop_back();
      ends[static_cast<size_t>(o)] =
          (until && indentOf(lines[static_cast<size_t>(o)]) == k + 4) ? l + 1 : l;
    }
    open.push_back(l);
  }
  // Lines at depth 0 belong to the whole list.
  for (int l = 0; l < n; ++l)
    if (indentOf(lines[static_cast<size_t>(l)]) == 0) ends[static_cast<size_t>(l)] = n;
  return ends;
}

}  // namespace

// Accepts the prefix, digits, one underscore and digits. With the prefix `v`, `v3_1` passes; `v3`,
// `v_1`, `v3_` and `v3_1_2` do not.
bool isValSnapshotReg(std::string_view name, std::string_view prefix) {
  if (prefix.empty() || !startsWith(name, prefix)) return false;
  std::string_view rest = name.substr(prefix.size());
  size_t underscore = rest.find('_');
  if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 >= rest.size()) {
    return false;
  }
  for (size_t i = 0; i < rest.size(); ++i) {
    if (i == underscore) continue;
    if (rest[i] < '0' || rest[i] > '9') return false;
  }
  return true;
}

// A leading minus or digit leaves the decision to isPlainDecimal. Other text must be one of the
// three words or a double-quoted literal, so empty text and single-quoted strings are refused.
bool isPureSimpleLiteral(std::string_view text) {
  if (text == "nil" || text == "true" || text == "false") return true;
  if (!text.empty() && (text.front() == '-' || (text.front() >= '0' && text.front() <= '9'))) {
    return isPlainDecimal(text);
  }
  return isQuotedLiteral(text);
}

// Looks for `name` among the targets left of the first " = ". `t` must be trimmed. Lines that
// begin with `local` declare a new variable and do not count.
bool isAssignedTargetOnLine(std::string_view t, std::string_view name) {
  if (startsWithAny(t, {"local ", "if ", "elseif ", "while ", "until ", "return "})) return false;
  size_t a = t.find(" = ");
  if (a == std::string_view::npos || a == 0) return false;
  std::string_view targets = t.substr(0, a);
  if (targets.find_first_of("()") != std::string_view::npos) return false;
  size_t start = 0;
  while (true) {
    size_t comma = targets.find(',', start);
    std::string_view piece = trimSpace(targets.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // The whole target is compared: `a, b = 1, 2` assigns `b`, but `a.x = 1` does not assign `a`,
    // as the variable still holds the same table.
    if (piece == name) return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

bool isMutatedOnLine(std::string_view t, std::string_view name) {
  if (isAssignedTargetOnLine(t, name)) return true;
  if (startsWithAny(t, {"local ", "if ", "elseif ", "while ", "until ", "return "})) return false;
  if (startsWith(t, name)) {
    // The operators in the list begin with a space, so `v1` does not match `v12 += 1`, where the
    // rest begins with `2`.
    std::string_view rest = t.substr(name.size());
    for (std::string_view op : {" += ", " -= ", " *= ", " /= ", " //= ", " %= ", " ^= ", " ..= "})
      if (startsWith(rest, op)) return true;
  }
  // `function f(` assigns the variable `f`, whereas `function f.g(` sets a field and leaves `f`
  // unchanged.
  if (startsWith(t, "function ")) {
    std::string_view rest = t.substr(9);
    if (startsWith(rest, name) && rest.substr(name.size(), 1) == "(") return true;
  }
  return false;
}

// Tells whether the line brings a new variable called `name` into scope, as a local, a local
// function, a loop variable or a parameter. `line` is searched for "function" anywhere, since a
// function literal can stand in the middle of a statement.
bool lineDeclaresIdent(std::string_view line, std::string_view t, std::string_view name) {
  if (localDeclaresName(t, name) || localFuncDeclaresName(t, name)) return true;
  if (startsWith(t, "for ")) {
    forLoopHeader h = parseForLoopHeader(t);
    if (std::find(h.vars.begin(), h.vars.end(), name) != h.vars.end()) return true;
  }
  if (line.find("function") == std::string_view::npos) return false;
  StrippedParams sp = stripParameters(line);
  return sp.params && sp.params->count(std::string(name)) != 0;
}

// Walks upwards from line `j`, with `b` as the smallest indentation met so far. Deeper lines
// belong to blocks already closed and are passed over; a shallower line opens an enclosing block,
// so its parameters and loop variables are in scope. The walk does not stop at a function header,
// so locals of outer functions are found too.
bool isDeclaredLocalOrParam(const Lines& lines, int j, int k, std::string_view name) {
  int b = k;
  const int n = static_cast<int>(lines.size());
  for (int l = std::min(j, n) - 1; l >= 0; --l) {
    const std::string& line = lines[static_cast<size_t>(l)];
    if (ignorable(line)) continue;
    const int i = indentOf(line);
    if (i > b) continue;
    std::string_view t = trimSpace(line);
    if (i < b) {
      if (line.find("function") != std::string::npos) {
        StrippedParams sp = stripParameters(line);
        if (sp.params && sp.params->count(std::string(name)) != 0) return true;
      }
      if (startsWith(t, "for ")) {
        forLoopHeader h = parseForLoopHeader(t);
        if (std::find(h.vars.begin(), h.vars.end(), name) != h.vars.end()) return true;
      }
      b = i;
    }
    if (localDeclaresName(t, name)) return true;
  }
  return false;
}

// Works in place: a declaration is marked in `removed` and its value written into the next line,
// so the indices in `ends` and `mentions` stay valid until the result is built. Chains collapse in
// one pass: `local v1 = 5`, `local v2 = v1`, `f(v2)` first gives `local v2 = 5`, then `f(5)`.
Lines inlineSingleUsePureTemps(Lines lines, std::string_view prefix) {
  if (lines.size() < 2) return lines;
  Lines work = std::move(lines);
  const int n = static_cast<int>(work.size());
  std::vector<char> removed(static_cast<size_t>(n), 0);
  const std::vector<int> ends = blockEnds(work);
  RegLineIndex mentions = buildRegLineIndex(work, prefix);

  for (int j = 0; j + 1 < n; ++j) {
    if (removed[static_cast<size_t>(j)]) continue;
    const std::string& line = work[static_cast<size_t>(j)];
    auto decl = localDeclText(trimSpace(line));
    if (!decl) continue;
    auto assign = splitFirstAssign(*decl);
    if (!assign || assign->value.empty() || !isGeneratedReg(assign->target, prefix)) continue;
    const int k = indentOf(line);
    // A value that goes on over more lines is left alone, because line `j + 1` would then be part
    // of the same statement.
    if (statementEnd(work, j, k) != j + 1) continue;
    const std::string t(assign->target);
    const std::string e(assign->value);

    const bool literal = isPureSimpleLiteral(e);
    // A value that is not a literal must be a name declared above as a local or parameter; a
    // global is refused.
    if (!literal &&
        (!isIdentString(e) || isLuauKeyword(e) || !isDeclaredLocalOrParam(work, j, k, e))) {
      continue;
    }

    const std::string& nextLine = work[static_cast<size_t>(j + 1)];
    if (indentOf(nextLine) != k) continue;
    std::string_view d = trimSpace(nextLine);
    if (d.empty() || startsWith(d, "for ") || d.find("function(") != std::string_view::npos ||
        localDeclaresName(d, t)) {
      continue;
    }
    // A next line that begins with the temporary assigns it or reaches into it, and the variable
    // itself is needed there.
    if (startsWith(d, t)) {
      std::string_view rest = d.substr(t.size());
      if (startsWithAny(rest, {" =", " +=", " -=", " *=", " /=", " //=", " %=", " ^=", " ..=", ".",
                               "[", ":"})) {
        continue;
      }
    }
    // Covers a target further along the list, as in `a, v1 = 1, 2`.
    if (isAssignedTargetOnLine(d, t)) continue;
    if (literal) {
      // A literal cannot stand before a field, index, method or call.
      bool member = false;
      for (const char* after : {".", "[", ":", "("})
        if (d.find(t + after) != std::string_view::npos) member = true;
      if (member) continue;
    } else if (d.find('(') != std::string_view::npos) {
      // The temporary holds the value from before this line. A call on the line could change the
      // source local before it is read, so a name is not moved past one. A literal has no such
      // limit.
      continue;
    }
    if (!identInText(d, t)) continue;

    // No other use in the rest of the block.
    const int end = ends[static_cast<size_t>(j)];
    bool usedLater = false;
    auto it = mentions.find(t);
    if (it != mentions.end()) {
      const std::vector<int>& where = it->second;
      // The search starts after line `j + 1`, whose uses are about to be replaced. The index may
      // list lines that were removed or rewritten since, so the current text decides.
      for (auto p = std::upper_bound(where.begin(), where.end(), j + 1);
           p != where.end() && *p < end && !usedLater; ++p) {
        usedLater =
            !removed[static_cast<size_t>(*p)] && identInText(work[static_cast<size_t>(*p)], t);
      }
    }
    if (usedLater) continue;

    std::string replaced = substituteValue(nextLine, t, e);
    // Unchanged text means that no use was replaced, and then the declaration must stay. Results
    // over 120 bytes are also refused.
    if (replaced == nextLine || replaced.size() > 120) continue;
    // A literal may be written several times on the line, a name only once.
    if (!literal && countSubstring(nextLine, t) >= 2) continue;

    work[static_cast<size_t>(j + 1)] = std::move(replaced);
    removed[static_cast<size_t>(j)] = 1;
    // The value may bring a register name into the line: keep the index a superset.
    if (!literal && isGeneratedReg(e, prefix)) {
      std::vector<int>& where = mentions[e];
      // The binary searches in `mentions` need ascending line numbers, so the line goes in at its
      // place and is not entered twice.
      auto pos = std::lower_bound(where.begin(), where.end(), j + 1);
      if (pos == where.end() || *pos != j + 1) where.insert(pos, j + 1);
    }
  }

  Lines out;
  out.reserve(work.size());
  for (int l = 0; l < n; ++l)
    if (!removed[static_cast<size_t>(l)]) out.push_back(std::move(work[static_cast<size_t>(l)]));
  return out;
}

// Replaces a snapshot such as `local v3_1 = x` by `x` itself. This holds only while both names
// keep their value and `x` means the same variable at each use, so the steps below find the
// declaration of `x`, the reach of its scope, changes to either name and shadowing, and keep the
// snapshot at the first doubt.
Lines collapseImmutableValSnapshots(Lines lines, std::string_view prefix) {
  if (lines.size() < 2) return lines;
  Lines work = std::move(lines);
  const int n = static_cast<int>(work.size());
  std::vector<char> removed(static_cast<size_t>(n), 0);
  std::vector<int> ends;  // built when the first snapshot is met

  // Removed lines keep their text in `work`, so without this test they would still count as uses,
  // changes or declarations.
  auto skip = [&](int l) {
    return removed[static_cast<size_t>(l)] || ignorable(work[static_cast<size_t>(l)]);
  };

  for (int i = 0; i < n; ++i) {
    if (removed[static_cast<size_t>(i)]) continue;
    const std::string& line = work[static_cast<size_t>(i)];
    if (line.find('_') == std::string::npos) continue;
    auto decl = localDeclText(trimSpace(line));
    if (!decl) continue;
    auto assign = splitFirstAssign(*decl);
    if (!assign || !isValSnapshotReg(assign->target, prefix)) continue;
    const std::string s(assign->target);
    const std::string x(assign->value);
    if (!isIdentString(x) || x == s) continue;
    const int j = indentOf(line);
    if (statementEnd(work, i, j) != i + 1) continue;
    if (ends.empty()) ends = blockEnds(work);

    // The declaration of x, in this function.
    int declLine = -1, declIndent = 0;
    {
      // `f` is the smallest indentation met on the way up; deeper lines lie in closed blocks that
      // cannot declare `x` for this line.
      int f = j;
      for (int l = i - 1; l >= 0; --l) {
        if (skip(l)) continue;
        const std::string& cand = work[static_cast<size_t>(l)];
        const int m = indentOf(cand);
        if (m > f) continue;
        std::string_view t = trimSpace(cand);
        if (m < f) {
          if (cand.find("function") != std::string::npos) {
            StrippedParams sp = stripParameters(cand);
            if (sp.params && !sp.params->empty() && sp.params->count(x) != 0) {
              declLine = l;
              // Parameters belong to the function body, one step of four spaces deeper than the
              // header.
              declIndent = m + 4;
              break;
            }
          }
          // The walk ends at the enclosing function: a variable from outside it is not followed.
          if (isFuncDeclHeader(t) || cand.find("function(") != std::string::npos) break;
          // A loop variable called `x` hides declarations further up, so the search ends without a
          // result and the snapshot stays.
          if (startsWith(t, "for ") && lineDeclaresIdent(cand, t, x)) break;
          f = m;
        }
        if (localDeclaresName(t, x) || localFuncDeclaresName(t, x)) {
          declLine = l;
          declIndent = m;
          break;
        }
      }
    }
    // Globals, variables of outer functions and loop variables arrive here without a declaration
    // and are left alone.
    if (declLine < 0) continue;

    const int end = ends[static_cast<size_t>(i)];
    int last = n;
    // For a parameter this is the end of the block around the function header, which covers at
    // least the whole body.
    if (j >= declIndent) last = ends[static_cast<size_t>(declLine)];
    for (int l = i + 1; l < last; ++l) {
      if (skip(l)) continue;
      const std::string& cand = work[static_cast<size_t>(l)];
      if (indentOf(cand) != declIndent) continue;
      std::string_view t = trimSpace(cand);
      // A second declaration at the same depth starts another variable called `x`, so the range of
      // the first one stops there.
      if (localDeclaresName(t, x) || localFuncDeclaresName(t, x)) {
        last = l;
        break;
      }
    }

    bool mutated = false;
    // Starts at the declaration, not at the snapshot: a loop can come back to an assignment
    // written above it.
    for (int l = declLine + 1; l < last && !mutated; ++l) {
      if (skip(l)) continue;
      const std::string& cand = work[static_cast<size_t>(l)];
      if (cand.find(x) == std::string::npos) continue;
      mutated = changesName(cand, trimSpace(cand), x);
    }
    if (mutated) continue;

    int lastUse = -1;
    bool refused = false;
    for (int l = i + 1; l < end; ++l) {
      if (skip(l)) continue;
      const std::string& cand = work[static_cast<size_t>(l)];
      if (cand.find(s) == std::string::npos) continue;
      std::string_view t = trimSpace(cand);
      if (changesName(cand, t, s) || lineDeclaresIdent(cand, t, s)) {
        refused = true;
        break;
      }
      if (identInText(cand, s)) lastUse = l;
    }
    // A snapshot that is not read later is kept. A use at or beyond `last` would read a different
    // `x`.
    if (refused || lastUse < 0 || lastUse >= last) continue;

    bool shadowed = false;
    // A declaration of `x` in a deeper block counts as well: with `local x = 2` inside an `if`, a
    // use of the snapshot after it would become the inner `x`.
    for (int l = i + 1; l <= lastUse && !shadowed; ++l) {
      if (skip(l)) continue;
      const std::string& cand = work[static_cast<size_t>(l)];
      if (cand.find(x) == std::string::npos) continue;
      shadowed = lineDeclaresIdent(cand, trimSpace(cand), x);
    }
    if (shadowed) continue;

    for (int l = i + 1; l <= lastUse; ++l) {
      if (removed[static_cast<size_t>(l)]) continue;
      std::string& cand = work[static_cast<size_t>(l)];
      // The plain search is a quick filter; `v3_1` is also found in `v3_12`, and identInText then
      // rejects that line.
      if (cand.find(s) != std::string::npos && identInText(cand, s))
        cand = replaceIdentInLine(cand, s, x);
    }
    removed[static_cast<size_t>(i)] = 1;
  }

  Lines out;
  out.reserve(work.size());
  for (int l = 0; l < n; ++l)
    if (!removed[static_cast<size_t>(l)]) out.push_back(std::move(work[static_cast<size_t>(l)]));
  return out;
}

}  // namespace decompiler

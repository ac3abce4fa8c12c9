// Lexing primitives over single emitted lines: string masking, tokens, statement boundaries and
// function parameter lists. They assume the emitter's layout and never fail.
#include "core/literals.h"
#include "core/text.h"
#include "lines/lines.h"

namespace decompiler {

namespace {

// Breaks single emitted lines into pieces that can be compared without string contents getting in
// the way. Masking comes first: the tokenizer and the parameter stripper both work on a masked
// line, so quotes, brackets and keywords inside literals are never seen as code. Parameter
// stripping then hands each bracketed list to the comma splitter to collect names. The boundary
// helpers at the end look only at indentation and the first characters of a line, so they depend
// on block bodies being indented deeper than their headers.
bool isSpaceByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isLetterOrUnderscore(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// The cast keeps bytes above 0x7F in 128..255 where char is signed, instead of turning them
// negative.
bool identByte(char c) { return isIdentChar(static_cast<unsigned char>(c)); }

// The first word: the longest run of ASCII letters and "_", else the first (UTF-8) character.
std::string_view firstWordOf(std::string_view s) {
  if (s.empty()) return s;
  size_t i = 0;
  while (i < s.size() && isLetterOrUnderscore(s[i])) ++i;
  if (i > 0) return s.substr(0, i);
  return s.substr(0, decodeUtf8(s, 0).len);
}

}  // namespace

void appendSplit(Lines& out, std::string_view text) {
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      // The tail is added even when empty, so "a\n" gives "a" and "".
      out.emplace_back(text.substr(start));
      return;
    }
    out.emplace_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

// For "a, b: (x, y), c" the comma inside the parentheses sits at depth 1, so the pieces are "a", "
// b: (x, y)" and " c".
std::vector<std::string> splitTopLevelParams(std::string_view text) {
  std::vector<std::string> out;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      // An unmatched closer must not take depth to -1, or later top-level commas would no longer
      // split.
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 0) {
      out.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.emplace_back(text.substr(start));
  return out;
}

// Walks the line with a stack of open backtick strings and holes. An empty stack or a hole on top
// means code, which is copied; otherwise literal text is dropped. So `a{x}b` becomes ""{x}, with
// the hole's braces kept.
std::string maskStringLiterals(std::string_view line) {
  if (line.find('"') == std::string_view::npos && line.find('`') == std::string_view::npos) {
    return std::string(line);
  }
  // Open backtick strings and interpolation holes, innermost last. A hole counts its own braces.
  struct Frame {
    bool hole;
    int braces;
  };
  std::vector<Frame> stack;
  std::string out;
  out.reserve(line.size());
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    char c = line[i];
    if (stack.empty() || stack.back().hole) {
      if (c == '"') {
        out += "\"\"";
        // An escape skips two bytes, so \" does not end the string. An unterminated string
        // swallows the rest of the line.
        ++i;
        while (i < n && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
        if (i < n) ++i;  // closing quote
        continue;
      }
      if (c == '`') {
        out += "\"\"";
        stack.push_back({false, 0});
        ++i;
        continue;
      }
      if (!stack.empty()) {
        if (c == '{') {
          ++stack.back().braces;
        } else if (c == '}') {
          // With no inner brace open, this "}" ends the hole and the enclosing backtick string
          // resumes. In `{ {1} }` the first "}" only lowers the count from 1 to 0.
          if (stack.back().braces == 0) {
            stack.pop_back();
          } else {
            --stack.back().braces;
          }
        }
      }
      out += c;
      ++i;
      continue;
    }
    // Inside the literal text of a backtick string.
    if (c == '\\') {
      // May step past n on a trailing backslash; the loop condition then ends the walk.
      i += 2;
    } else if (c == '`') {
      stack.pop_back();
      ++i;
    } else if (c == '{') {
      out += '{';
      stack.push_back({true, 0});
      ++i;
    } else {
      ++i;
    }
  }
  return out;
}

namespace {

// The tokenizer behind both token lists: hands each kept token to `keep`.
template <class Keep>
void forEachToken(std::string_view line, std::string& masked, Keep&& keep) {
  if (parseExactLineTag(line).second) return;
  // Most lines hold no string: they are read in place rather than copied.
  std::string_view s = line;
  if (line.find('"') != std::string_view::npos || line.find('`') != std::string_view::npos) {
    masked = maskStringLiterals(line);
    s = masked;
  }
  // Carries across white space and is updated by dropped tokens too. "a.b:c" keeps a, "." and ":"
  // but drops b and c.
  bool afterDot = false;  // the previous token (kept or not) was "." or ":"
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    char c = s[i];
    if (isSpaceByte(c)) {
      ++i;
      continue;
    }
    size_t start = i;
    bool isString = false;
    if (c == '"') {
      isString = true;
      ++i;
      while (i < n && s[i] != '"') i += s[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, n);
    } else if (c == '.') {
      // The longest run of dots is tried first. Read as single dots, ".." would set afterDot and
      // lose the operand y of x..y.
      i = s.substr(i, 3) == "..." ? i + 3 : (s.substr(i, 2) == ".." ? i + 2 : i + 1);
    } else if (isLetterOrUnderscore(c)) {
      while (i < n && identByte(s[i])) ++i;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      i += decodeUtf8(s, i).len;
    } else {
      ++i;
    }
    std::string_view tok = s.substr(start, i - start);
    bool kept = !isString && !afterDot;
    afterDot = tok == "." || tok == ":";
    if (kept) keep(tok);
  }
}

}  // namespace

std::vector<std::string>& tokenizeInto(std::string_view line, std::vector<std::string>& out) {
  std::string masked;
  // Tokens are copied into strings because they may point into the local masked buffer, which dies
  // on return.
  forEachToken(line, masked, [&](std::string_view tok) { out.emplace_back(tok); });
  return out;
}

// Reusing `masked` for another line with strings invalidates views still held from the earlier
// one.
std::vector<std::string_view>& tokenizeViewsInto(std::string_view line,
                                                 std::vector<std::string_view>& out,
                                                 std::string& masked) {
  forEachToken(line, masked, [&](std::string_view tok) { out.push_back(tok); });
  return out;
}

std::vector<std::string> tokens(std::string_view line) {
  std::vector<std::string> out;
  tokenizeInto(line, out);
  return out;
}

bool statementStart(std::string_view line) {
  if (line.empty()) return false;
  char c = line[0];
  // An indented line is never a start, so callers see only unindented statements.
  if (isSpaceByte(c)) return false;
  if (parseExactLineTag(line).second) return false;
  std::string_view w = firstWordOf(line);
  return !(w == ")" || w == "}" || w == "end" || w == "else" || w == "then" || w == "until" ||
           w == "elseif");
}

void extractParamNames(std::string_view list, NameSet& out) {
  for (const std::string& piece : splitTopLevelParams(list)) {
    std::string_view p = trimSpace(piece);
    size_t colon = p.find(':');
    // Cuts the type annotation at the first colon: "cb: (x: T) -> U" leaves "cb".
    if (colon != std::string_view::npos) p = trimSpace(p.substr(0, colon));
    // "..." is not an identifier, so varargs add no name.
    if (isIdentString(p)) out.emplace(p);
  }
}

bool hasParameter(std::string_view line, std::string_view name) {
  // A line without the keyword has no parameter list: nothing is masked or copied for it.
  if (line.find("function") == std::string_view::npos) return false;
  const StrippedParams sp = stripParameters(line);
  return sp.params && sp.params->count(std::string(name)) != 0;
}

// Rewrites "local f = function(a, b: T) return a end" to "local f = function() return a end" with
// params {a, b}. Each pass copies the text before a keyword, then resumes after the keyword or
// after its list, so i always advances.
StrippedParams stripParameters(std::string_view line) {
  StrippedParams res;
  res.line = maskStringLiterals(line);
  if (line.find("function") == std::string_view::npos) return res;
  // Engaged even if the keyword turns out to lie in a string or a longer word; the set is then
  // empty.
  res.params.emplace();
  // Owns the text that `s` views, leaving res.line free to receive the result.
  const std::string masked = std::move(res.line);
  std::string_view s = masked;
  std::string out;
  out.reserve(s.size());
  constexpr std::string_view kw = "function";
  size_t i = 0;
  while (i < s.size()) {
    size_t p = s.find(kw, i);
    if (p == std::string_view::npos) break;
    size_t after = p + kw.size();
    // Rejects the keyword as part of a longer identifier such as "myfunction".
    bool standalone =
        (p == 0 || !identByte(s[p - 1])) && (after >= s.size() || !identByte(s[after]));
    if (!standalone) {
      out.append(s.substr(i, after - i));
      i = after;
      continue;
    }
    out.append(s.substr(i, p - i));
    size_t j = after;
    while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
    size_t nameStart = j;
    while (j < s.size() && (identByte(s[j]) || s[j] == '.' || s[j] == ':')) ++j;
    std::string_view name = s.substr(nameStart, j - nameStart);
    while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
    size_t close = std::string_view::npos;
    if (j < s.size() && s[j] == '(') {
      // Counting depth skips parentheses inside parameter types, as in (cb: (x) -> ()).
      int depth = 0;
      for (size_t k = j; k < s.size(); ++k) {
        if (s[k] == '(') {
          ++depth;
        } else if (s[k] == ')' && --depth == 0) {
          close = k;
          break;
        }
      }
    }
    // Without a complete list only the keyword is copied, and whatever follows it is scanned as
    // ordinary text.
    if (close == std::string_view::npos) {
      out.append(kw);
      i = after;
      continue;
    }
    extractParamNames(s.substr(j + 1, close - j - 1), *res.params);
    out.append(kw);
    if (!name.empty()) {
      out += ' ';
      out.append(name);
    }
    out.append("()");
    i = close + 1;
  }
  if (i < s.size()) out.append(s.substr(i));
  res.line = std::move(out);
  return res;
}

// Expects text with its indentation removed. "end)" and "end," count, "endpoint" does not.
bool isCloseBlock(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '}' || text[0] == ')') return true;
  if (text.substr(0, 3) != "end") return false;
  return text.size() == 3 || !identByte(text[3]);
}

// For "if x then", "    y()", "end", "z()" with i = 0 and depth 0, the deeper line and the closer
// are passed over and the result is 3. Empty lines before the next statement fall inside the
// range.
int statementEnd(const Lines& lines, int i, int depth) {
  const int n = static_cast<int>(lines.size());
  for (int j = std::max(i + 1, 0); j < n; ++j) {
    const std::string& l = lines[static_cast<size_t>(j)];
    if (l.empty()) continue;
    int ind = indentOf(l);
    if (ind < depth) return j;
    if (ind == depth && !isCloseBlock(std::string_view(l).substr(static_cast<size_t>(ind)))) {
      return j;
    }
  }
  return n;
}

}  // namespace decompiler

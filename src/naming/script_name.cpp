// The script name as an identifier, and the module value a script returns at its end.
#include "core/literals.h"
#include "naming/naming.h"

namespace decompiler {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool allUnderscores(std::string_view s) {
  return s.find_first_not_of('_') == std::string_view::npos;
}

}  // namespace

// An empty result means that no usable name was found, so a caller must test for it. For "
// 2nd-floor (old) " the trim leaves "2nd-floor (old)", the leading digit gains a "_", runs of
// other characters collapse into one "_", and the trailing one is popped: "_2nd_floor_old".
std::string sanitizeScriptName(std::string_view name) {
  size_t b = 0, e = name.size();
  while (b < e && isSpace(name[b])) ++b;
  while (e > b && isSpace(name[e - 1])) --e;
  std::string_view trimmed = name.substr(b, e - b);
  // A name that is already an identifier keeps its underscores, even trailing ones that the
  // rebuild below would strip.
  if (isIdentifier(trimmed)) return allUnderscores(trimmed) ? std::string() : std::string(trimmed);

  std::string out;
  out.reserve(trimmed.size() + 1);
  for (char c : trimmed) {
    if (isIdentChar(static_cast<unsigned char>(c))) {
      if (out.empty() && c >= '0' && c <= '9') out.push_back('_');
      out.push_back(c);
    } else if (!out.empty() && out.back() != '_') {
      out.push_back('_');
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  if (out.empty() || allUnderscores(out) || !isIdentifier(out)) return std::string();
  return out;
}

std::string matchConstructorCall(std::string_view expr, std::string_view prefix) {
  size_t sep = expr.find_first_of(".:");
  if (sep == std::string_view::npos || sep == 0) return std::string();
  std::string_view reg = expr.substr(0, sep);
  std::string_view rest = expr.substr(sep + 1);
  if (!isGeneratedReg(reg, prefix) || !startsWith(rest, "new(") || !endsWith(expr, ")"))
    return std::string();
  // The "(" of "new(" must close exactly at the last character.
  int depth = 0;
  // sep + 4 is the index of the "(" in "new(", so depth becomes 1 on the first step.
  // "r.new(a).b(c)" falls back to 0 at its first ")", before the end, and is refused.
  for (size_t k = sep + 4; k < expr.size(); ++k) {
    if (expr[k] == '(') {
      ++depth;
    } else if (expr[k] == ')') {
      if (--depth == 0) return k + 1 == expr.size() ? std::string(reg) : std::string();
      if (depth < 0) return std::string();
    }
  }
  return std::string();
}

// The index tells which line holds the value: the return itself for a register or its constructor
// call, the statement above for "return {}" or "return nil". {-1, ""} means that no form matched.
std::pair<int, std::string> findModuleReturn(const Lines& lines, std::string_view prefix) {
  // Trimmed text; a line-gap sentinel reads as an empty line.
  auto trimmed = [](std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    s = s.substr(b, e - b);
    // The explicit length 3 keeps the NUL in the comparison; a view built from the bare literal
    // would stop before it.
    return s == std::string_view("--\0", 3) ? std::string_view() : s;
  };
  int last = static_cast<int>(lines.size()) - 1;
  while (last >= 0 && trimmed(lines[static_cast<size_t>(last)]).empty()) --last;
  if (last < 0) return {-1, std::string()};
  std::string_view line = lines[static_cast<size_t>(last)];
  // The untrimmed line is tested, so an indented return, one inside a block, does not count.
  if (line.empty() || line[0] == ' ' || !startsWith(line, "return ")) return {-1, std::string()};
  std::string_view expr = trimmed(line.substr(7));
  if (isGeneratedReg(expr, prefix)) return {last, std::string(expr)};
  std::string reg = matchConstructorCall(expr, prefix);
  if (!reg.empty()) return {last, reg};
  if (expr == "{}" || expr == "nil") {
    int above = last - 1;
    while (above >= 0 && trimmed(lines[static_cast<size_t>(above)]).empty()) --above;
    if (above >= 0) {
      std::string_view prev = lines[static_cast<size_t>(above)];
      if (!prev.empty() && prev[0] != ' ') {
        reg = matchConstructorCall(trimmed(prev), prefix);
        if (!reg.empty()) return {above, reg};
      }
    }
  }
  return {-1, std::string()};
}

}  // namespace decompiler

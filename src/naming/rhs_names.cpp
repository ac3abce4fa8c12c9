// Names read off the expression assigned to a register local.
#include <re2/re2.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/lazyregex.h"
#include "core/literals.h"
#include "core/text.h"
#include "lines/lines.h"
#include "naming/internal.h"
#include "naming/naming.h"
#include "naming/shapes.h"

namespace decompiler {

namespace {

// Suggests readable variable names from pieces of Luau source text. inferNameFromRHS trims an
// expression and runs an ordered chain of matchers, where the first hit wins and an empty string
// means no suggestion. inferTableFieldAlias instead looks at where a variable is stored, passing
// one result string through tableFieldAliasInLine line by line until two keys disagree. The
// expression rules do not test a suggestion for keywords or clashes; allocScopedName rejects
// keywords and finds a free name.
std::string_view trimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\n' || s[b] == '\r' || s[b] == '\f' ||
                   s[b] == '\v'))
    ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\n' || s[e - 1] == '\r' ||
                   s[e - 1] == '\f' || s[e - 1] == '\v'))
    --e;
  return s.substr(b, e - b);
}

// Data types whose constructor call names nothing in particular.
const std::unordered_set<std::string_view>& datatypeNames() {
  // The views point at string literals, which live as long as the program, so the set owns no
  // text.
  static const std::unordered_set<std::string_view> kNames = {
      "Instance",      "Vector3",
      "Vector2",       "CFrame",
      "Color3",        "UDim",
      "UDim2",         "Rect",
      "Ray",           "Region3",
      "NumberRange",   "NumberSequence",
      "ColorSequence", "TweenInfo",
      "BrickColor",    "Faces",
      "Axes",          "PhysicalProperties",
      "OverlapParams", "RaycastParams",
      "PathWaypoint",  "CatalogSearchParams",
      "DateTime",      "Font",
      "FloatCurveKey", "RotationCurveKey"};
  return kNames;
}

// Whether s holds the piece, ASCII letters compared without case (piece in lower case). Only for
// pieces without "k" or "s", whose case-insensitive patterns also match non-ASCII letters.
bool holdsNoCase(std::string_view s, std::string_view piece) {
  // Only s is folded, so an upper-case letter in piece would never match.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::search(s.begin(), s.end(), piece.begin(), piece.end(),
                     [&](char a, char b) { return lower(a) == b; }) != s.end();
}

}  // namespace

std::string inferNameFromRHS(std::string_view exprIn) {
  static const LazyRegex kGetServiceCall(
      R"re((?i)^(?:[A-Za-z_][A-Za-z0-9_]*\.)*getService\(\s*game\s*,\s*"([A-Za-z_][A-Za-z0-9_]*)"\s*\)$)re");
  // The greedy ".*" and the closing anchor pick the last child call in a chain.
  static const LazyRegex kRequireChild(
      R"re(^require\(.*:(?:WaitForChild|FindFirstChild)\("([A-Za-z_][A-Za-z0-9_]*)"\)\)$)re");
  static const LazyRegex kRequireField(R"re(^require\(.*\.([A-Za-z_][A-Za-z0-9_]*)\)$)re");
  // There is no closing anchor, so further constructor arguments may follow the second class name.
  static const LazyRegex kChoiceInstance(
      R"re(^if .+ then Instance\.new\("([A-Za-z_][A-Za-z0-9_]*)"(?:,|\)).* else Instance\.new\("([A-Za-z_][A-Za-z0-9_]*)"(?:,|\)))re");
  static const LazyRegex kFastFlag(
      R"re((?:getUserFlag|GetFastFlag)\("([A-Za-z_][A-Za-z0-9_]*)"\)$)re");

  std::string_view expr = trimView(exprIn);
  // The front() and back() calls below are undefined on an empty view.
  if (expr.empty()) return std::string();
  // Each pattern is tried only where the text has what it cannot match without (its fixed
  // pieces, its first or last byte): a value is often a long text, a function's body even.
  const auto holds = [&](std::string_view piece) {
    return expr.find(piece) != std::string_view::npos;
  };
  const bool endsParen = expr.back() == ')';
  const bool quoted = endsParen && holds("\"");
  const bool required = endsParen && startsWith(expr, "require(");
  std::string a, b;
  std::string_view v;
  if (quoted && holds(":GetService(") && matchGetService(expr, v)) return std::string(v);
  // The piece starts after the "S" of "getService" because the case-insensitive pattern also takes
  // a non-ASCII form of that letter, which a byte comparison would miss.
  if (quoted && holdsNoCase(expr, "ervice(") && RE2::PartialMatch(expr, kGetServiceCall, &a))
    return a;
  if (holds(".LocalPlayer") && matchLocalPlayerOr(expr)) return "localPlayer";
  if (required && quoted && RE2::PartialMatch(expr, kRequireChild, &a)) return a;
  // Module names keep their capitals: require(script.Parent.Signal) gives "Signal".
  if (required && RE2::PartialMatch(expr, kRequireField, &a)) return a;
  if (startsWith(expr, "Instance.new(") && matchInstanceNew(expr, v)) return lowerCamel(v);
  // RE2 has no backreferences, so the two class names are captured apart and compared here.
  // "Frame" in both branches gives a name; "Frame" and "TextLabel" fall through to the later
  // rules.
  if (startsWith(expr, "if ") && holds("Instance.new(") &&
      RE2::PartialMatch(expr, kChoiceInstance, &a, &b) && a == b)
    return lowerCamel(a);
  if (quoted && (holds("FindFirstChild") || holds("WaitForChild")) && matchFindChild(expr, v))
    return lowerCamel(v);
  if (holds(":QueryDescendants(")) return "descendants";
  if (startsWith(expr, "coroutine.create(")) return "co";
  if (holds(":Connect(") && matchConnectField(expr, v)) return lowerCamel(v) + "Conn";
  // Excluded data types are not final failures: the expression still goes on to the rules below.
  if (expr.front() >= 'A' && expr.front() <= 'Z' && holds(".new(") && matchClassNew(expr, v) &&
      !datatypeNames().count(v))
    return lowerCamel(v);
  if (startsWith(expr, "setmetatable(") && matchSetmetatableLiteral(expr)) return "self";
  if (quoted && holds("Flag(\"") && RE2::PartialMatch(expr, kFastFlag, &a)) return "FFlag" + a;
  // The broadest rule stands last so that the specific idioms win. A one-character match is
  // dropped as too vague for a name.
  if (!startsWith(expr, "Enum.") && holds(".") && matchFieldPath(expr, v) && v.size() > 1)
    return lowerCamel(v);
  return std::string();
}

// Unlike the naming rule, the conditional form counts here even when its branches create different
// classes.
bool isInstanceNewExpr(std::string_view rhs) {
  static const LazyRegex kChoiceInstance(
      R"re(^if .+ then Instance\.new\("[A-Za-z_][A-Za-z0-9_]*"(?:,|\)).* else Instance\.new\("[A-Za-z_][A-Za-z0-9_]*"(?:,|\)))re");
  std::string_view expr = trimView(rhs);
  if (expr.find("Instance.new(") == std::string_view::npos) return false;
  std::string_view className;
  return matchInstanceNew(expr, className) || RE2::PartialMatch(expr, kChoiceInstance);
}

// Order matters: the first operand must be okVar and the second resVar.
bool matchesFlagAnd(std::string_view rhs, std::string_view okVar, std::string_view resVar) {
  std::string_view a, b;
  return matchNameAndName(rhs, a, b) && a == okVar && b == resVar;
}

// Returns false only when a key contradicts result. True also covers lines with no usable key,
// which leave result as it was.
bool tableFieldAliasInLine(std::string_view line, std::string_view name, std::string_view prefix,
                           std::string& result) {
  if (name.empty() || line.find(name) == std::string_view::npos) return true;
  size_t pos = 0, mStart = 0, mEnd = 0;
  std::string_view key, value;
  while (pos <= line.size() && findNameAssign(line, pos, mStart, mEnd, key, value)) {
    // Resuming past the match lets one line offer several fields, as in {A = v1, B = v1}.
    pos = mEnd;
    if (value != name) continue;
    if (key == name || isLuauKeyword(key) || startsWith(key, "__") || isGeneratedReg(key, prefix))
      continue;
    // The variable must be the whole value: "A = v1," counts, "A = v1 + 1" does not.
    std::string_view after = trimView(line.substr(mEnd));
    if (!(after.empty() || after[0] == ',' || after[0] == '}' || startsWith(after, "--"))) continue;
    std::string_view before = trimView(line.substr(0, mStart));
    // A preceding "{", "," or "." marks a table key, while "local A = v1" is rejected because the
    // text before it ends in a letter.
    if (!before.empty()) {
      char last = before.back();
      if (last != '{' && last != ',' && last != '.') continue;
    } else {
      // With nothing before the key, only an indented line ending in a comma is taken as a table
      // entry; otherwise it could be a plain assignment.
      bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
      std::string_view whole = trimView(line);
      if (!indented || whole.empty() || whole.back() != ',') continue;
    }
    std::string cand = lowerCamel(key);
    // The register test is repeated because the conversion can change the key's spelling.
    if (cand.empty() || isGeneratedReg(cand, prefix)) continue;
    if (result.empty()) {
      result = std::move(cand);
    } else if (cand != result) {
      return false;
    }
  }
  return true;
}

std::string inferTableFieldAlias(const std::vector<std::string>& lines, int from, int to,
                                 std::string_view name, std::string_view prefix) {
  std::string result;
  if (name.empty()) return result;
  int lo = std::max(from, 0);
  // The comparison is made in 64 bits, so the line count is not narrowed before the smaller value
  // is chosen. A negative or reversed range simply runs no iterations.
  int hi = static_cast<int>(std::min<int64_t>(to, static_cast<int64_t>(lines.size())));
  // One conflict discards a name already found: "{Size = v1}" followed by "{Scale = v1}" gives "".
  for (int i = lo; i < hi; ++i)
    if (!tableFieldAliasInLine(lines[static_cast<size_t>(i)], name, prefix, result))
      return std::string();
  return result;
}

}  // namespace decompiler

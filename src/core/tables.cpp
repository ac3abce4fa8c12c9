// The fixed regular expressions, each compiled on first use.
#include "core/tables.h"

#include "core/literals.h"
#include "core/text.h"

namespace decompiler {

namespace {

const RE2& compile(const char* pattern) {
  // Leaked on purpose: the patterns live for the whole process.
  return *new RE2(pattern);
}

}  // namespace

const RE2& identPattern() {
  static const RE2& re = compile("^[A-Za-z_][A-Za-z0-9_]*$");
  return re;
}
const RE2& dottedPathPattern() {
  static const RE2& re = compile(R"(^[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)+$)");
  return re;
}
const RE2& funcHeaderPattern() {
  static const RE2& re = compile(R"(\bfunction\b(\s*[A-Za-z_][A-Za-z0-9_.:]*)?\s*\(([^()]*)\))");
  return re;
}
const RE2& firstWordPattern() {
  static const RE2& re = compile(R"(^(?:[A-Za-z_]+|\S))");
  return re;
}
const RE2& localNamePattern() {
  static const RE2& re = compile(R"(^local\s+([A-Za-z_][A-Za-z0-9_]*)\b)");
  return re;
}
const RE2& assignedNamePattern() {
  static const RE2& re = compile(R"(^(?:local\s+)?([A-Za-z_][A-Za-z0-9_]*)\s*=)");
  return re;
}
const RE2& funcAssignPattern() {
  static const RE2& re =
      compile(R"((?:^local\s+|^)[A-Za-z_][A-Za-z0-9_.\[\]"]*?\s*=\s*function\s*\()");
  return re;
}
const RE2& oneLineGuardPattern() {
  static const RE2& re = compile(R"(^if\b.*\bthen\s+(?:return\b|break\b|continue\b).*\bend$)");
  return re;
}
const RE2& numericForHeaderPattern() {
  static const RE2& re = compile(R"(^for\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.+)\s+do$)");
  return re;
}
const RE2& genericForHeaderPattern() {
  static const RE2& re = compile(
      R"(^for\s+([A-Za-z_][A-Za-z0-9_]*(?:\s*,\s*[A-Za-z_][A-Za-z0-9_]*)*)\s+in\s+(.+)\s+do$)");
  return re;
}

namespace {

// \b looks at name bytes only, so every byte above 0x7f is a non-word byte.
bool wordBoundaryAt(std::string_view s, size_t i) {
  const bool before = i > 0 && isIdentChar(s[i - 1]);
  const bool after = i < s.size() && isIdentChar(s[i]);
  return before != after;
}

// Where the name after a leading "local" and at least one space begins, or npos.
size_t afterLocal(std::string_view line) {
  if (line.substr(0, 5) != "local" || line.size() <= 5 || !isPatternSpace(line[5])) {
    return std::string_view::npos;
  }
  return patternSpacesEnd(line, 5);
}

// NAME\s*= from i: the end of NAME when it is followed by the "=", else npos.
size_t nameBeforeEquals(std::string_view line, size_t i) {
  if (i >= line.size() || !isNameStartByte(line[i])) return std::string_view::npos;
  const size_t end = nameBytesEnd(line, i);
  const size_t eq = patternSpacesEnd(line, end);
  return eq < line.size() && line[eq] == '=' ? end : std::string_view::npos;
}

// TARGET\s*=\s*function\s*\( from i, TARGET a name start then [A-Za-z0-9_.\[\]"]*: none of
// those bytes is a space or "=", so the target always runs as far as it can.
bool functionAssignedAt(std::string_view line, size_t i) {
  if (i >= line.size() || !isNameStartByte(line[i])) return false;
  size_t j = i + 1;
  while (j < line.size() && (isIdentChar(line[j]) || line[j] == '.' || line[j] == '[' ||
                             line[j] == ']' || line[j] == '"')) {
    ++j;
  }
  j = patternSpacesEnd(line, j);
  if (j >= line.size() || line[j] != '=') return false;
  j = patternSpacesEnd(line, j + 1);
  if (line.substr(j, 8) != "function") return false;
  j = patternSpacesEnd(line, j + 8);
  return j < line.size() && line[j] == '(';
}

}  // namespace

bool matchLocalName(std::string_view line, std::string_view* name) {
  // The longest name always ends on a word boundary.
  const size_t i = afterLocal(line);
  if (i == std::string_view::npos || i >= line.size() || !isNameStartByte(line[i])) return false;
  if (name) *name = line.substr(i, nameBytesEnd(line, i) - i);
  return true;
}

bool matchAssignedName(std::string_view line, std::string_view* name) {
  // The optional "local" is tried first; without it "local" itself may be the name.
  for (size_t i : {afterLocal(line), size_t{0}}) {
    if (i == std::string_view::npos) continue;
    const size_t end = nameBeforeEquals(line, i);
    if (end == std::string_view::npos) continue;
    if (name) *name = line.substr(i, end - i);
    return true;
  }
  return false;
}

bool matchesFuncAssign(std::string_view line) {
  const size_t i = afterLocal(line);
  return (i != std::string_view::npos && functionAssignedAt(line, i)) ||
         functionAssignedAt(line, 0);
}

bool matchesOneLineGuard(std::string_view line) {
  // "." takes whole UTF-8 characters, which a byte scan does not follow: such lines go to the
  // pattern (rare in generated code).
  for (char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), oneLineGuardPattern());
  }
  // ^if\b .* \bthen\s+(?:return|break|continue)\b .* \bend$, where "." is any byte but "\n".
  const size_t n = line.size();
  if (n < 3 || line.substr(0, 2) != "if" || !wordBoundaryAt(line, 2)) return false;
  if (line.substr(n - 3) != "end" || !wordBoundaryAt(line, n - 3)) return false;
  // The tail ".*\bend$" holds from any point after the last newline.
  const size_t lastNewline = line.rfind('\n');
  for (size_t t = line.find("then", 2); t != std::string_view::npos; t = line.find("then", t + 1)) {
    if (line.substr(2, t - 2).find('\n') != std::string_view::npos) break;  // ".*" stops at "\n"
    if (!wordBoundaryAt(line, t)) continue;
    const size_t k = patternSpacesEnd(line, t + 4);
    if (k == t + 4) continue;
    for (std::string_view word : {"return", "break", "continue"}) {
      if (line.substr(k, word.size()) != word || !wordBoundaryAt(line, k + word.size())) continue;
      const size_t after = k + word.size();
      if (after <= n - 3 && (lastNewline == std::string_view::npos || lastNewline < after)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace decompiler

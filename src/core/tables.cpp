// The keyword set and the fixed regular expressions, built at load.
#include "core/tables.h"

#include "core/literals.h"

namespace decompiler {

const std::unordered_set<std::string_view>& luauKeywords() {
  static const std::unordered_set<std::string_view> kKeywords = {
      "and",    "break",    "continue", "do",   "else",  "elseif", "end", "false",
      "for",    "function", "if",       "in",   "local", "nil",    "not", "or",
      "repeat", "return",   "then",     "true", "until", "while"};
  return kKeywords;
}

bool isLuauKeyword(std::string_view s) { return luauKeywords().count(s) != 0; }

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

namespace {

// Compile every pattern and build the keyword set at load, before the first request.
struct BuildAtLoad {
  BuildAtLoad() {
    luauKeywords();
    identPattern();
    dottedPathPattern();
    funcHeaderPattern();
    firstWordPattern();
    localNamePattern();
    assignedNamePattern();
    funcAssignPattern();
    oneLineGuardPattern();
  }
} buildAtLoad;

}  // namespace

}  // namespace decompiler

// The fixed regular expressions, each compiled on first use.
#include "core/tables.h"

#include "core/literals.h"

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

}  // namespace decompiler

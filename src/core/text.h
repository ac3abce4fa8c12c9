// Small text helpers shared by every stage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/literals.h"

namespace decompiler {

// Byte length of the Unicode white-space character (ASCII blanks and controls \t..\r, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 in UTF-8) that starts at
// s[i], or 0.
size_t unicodeSpaceAt(std::string_view s, size_t i);
// The text without leading and trailing Unicode white space.
std::string_view trimUnicodeSpace(std::string_view s);

// ---- Byte classes of the line patterns, for the scanners that stand in for them ----

// Name bytes are isIdentChar's [A-Za-z0-9_] (the patterns' \w and \b read ASCII only).
inline bool isNameStartByte(char c) { return isIdentChar(c) && !(c >= '0' && c <= '9'); }
// The patterns' \s: space, tab, line feed, form feed, carriage return (a vertical tab is not one).
inline bool isPatternSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
// Where the run of name bytes ([A-Za-z0-9_]*) that begins at i ends.
inline size_t nameBytesEnd(std::string_view s, size_t i) {
  while (i < s.size() && isIdentChar(s[i])) ++i;
  return i;
}
// Where the name ([A-Za-z_][A-Za-z0-9_]*) that begins at i ends, or npos when none begins there.
inline size_t nameEnd(std::string_view s, size_t i) {
  if (i >= s.size() || !isNameStartByte(s[i])) return std::string_view::npos;
  return nameBytesEnd(s, i + 1);
}
// A byte above 0x7f: a pattern's "." or negated class reads it as part of a UTF-8 character, so
// the scanners hand such text to the pattern.
inline bool hasHighByte(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}
// FNV-1a over the bytes, its high half folded into the low one: for open-addressing tables indexed
// by the low bits.
inline uint64_t hashBytes(std::string_view s) {
  uint64_t h = 14695981039346656037ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (h >> 32);
}
// Where the run of \s that begins at i ends.
inline size_t patternSpacesEnd(std::string_view s, size_t i) {
  while (i < s.size() && isPatternSpace(s[i])) ++i;
  return i;
}

inline bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

inline bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// True when name is the register prefix followed by one or more ASCII digits and nothing else:
// the shape of a generated register name.
inline bool isGeneratedReg(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// The register prefix followed by a digit or "_": the shape of every generated name (registers,
// capture copies, loop and helper variables).
inline bool hasGeneratedPrefix(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  char c = name[prefix.size()];
  return (c >= '0' && c <= '9') || c == '_';
}

// The texts one after another. Use it instead of `"x" + std::string(...)`: GCC 12 at -O3 reports
// a false -Wrestrict overlap in the string code that operator inlines.
template <class... Parts>
std::string concat(const Parts&... parts) {
  const std::string_view views[] = {std::string_view(parts)...};
  size_t total = 0;
  for (std::string_view v : views) total += v.size();
  std::string out;
  out.reserve(total);
  for (std::string_view v : views) out.append(v);
  return out;
}

// The parts with `sep` between them.
std::string joinText(const std::vector<std::string>& parts, std::string_view sep);

// One UTF-8 character: its code point and length in bytes.
struct Utf8Char {
  int32_t cp = -1;  // -1: not a character (the byte stands alone)
  size_t len = 1;
};

// The character starting at s[i] (i < s.size()). A byte that does not start a well-formed
// character (a stray continuation byte, a truncated or overlong sequence, a surrogate, a value
// above U+10FFFF) gives {-1, 1}.
Utf8Char decodeUtf8(std::string_view s, size_t i);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void appendUtf8(std::string& out, uint32_t cp);

}  // namespace decompiler

// Small text helpers shared by every stage.
#pragma once

#include <cstddef>
#include <string_view>

namespace decompiler {

// Byte length of the Unicode white-space character (ASCII blanks and controls \t..\r, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 in UTF-8) that starts at
// s[i], or 0.
size_t unicodeSpaceAt(std::string_view s, size_t i);
// The text without leading and trailing Unicode white space.
std::string_view trimUnicodeSpace(std::string_view s);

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

}  // namespace decompiler

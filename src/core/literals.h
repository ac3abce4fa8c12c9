// Luau literal text and identifier tests shared by every text-producing stage.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace decompiler {

// The 22 Luau keywords.
const std::unordered_set<std::string_view>& luauKeywords();
bool isLuauKeyword(std::string_view s);

// A-Z a-z 0-9 _ (inline: the text passes ask it for every byte they scan).
inline bool isIdentChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool isIdentString(std::string_view s);  // identifier shape; keywords allowed
inline bool isIdentBytes(std::string_view s) { return isIdentString(s); }
bool isIdentifier(std::string_view s);  // identifier shape and not a keyword

// A double-quoted Luau string literal of arbitrary bytes.
std::string quoteBytes(std::string_view bytes);
// ".key" for an identifier key that is no keyword, else "[\"...\"]".
std::string formatFieldSuffix(std::string_view key);
// The Luau text of a number.
std::string numberLiteral(double x);
// The math.pi text of a double whose bit pattern is one of the 18 known multiples and fractions.
std::optional<std::string_view> piLiteral(double x);
size_t piLiteralCount();

}  // namespace decompiler

// Luau literal text: identifier tests, string quoting, field suffixes and number text.
#include "core/literals.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/text.h"

namespace decompiler {

// Turns names, byte strings and doubles into Luau source text. A field key is written bare only
// when it passes both the identifier test and the keyword test; other keys are quoted byte by
// byte. Numbers are tried as special values first, then against the pi table, then as whole, fixed
// or scientific digits. The pi table and the keyword set are function-local statics, built on
// first use and read-only afterwards.
bool isIdentString(std::string_view s) {
  if (s.empty()) return false;
  unsigned char first = static_cast<unsigned char>(s[0]);
  if (first >= '0' && first <= '9') return false;
  for (char c : s)
    if (!isIdentChar(static_cast<unsigned char>(c))) return false;
  return true;
}

bool isIdentifier(std::string_view s) { return isIdentString(s) && !isLuauKeyword(s); }

std::string quoteBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out.push_back('"');
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 32 || c > 126) {
          out.push_back('\\');
          // Three digits are written even for small bytes, because Luau reads up to three after a
          // backslash: byte 7 before the character 1 gives \0071, while \71 would be the letter G.
          out.push_back(static_cast<char>('0' + c / 100));
          out.push_back(static_cast<char>('0' + (c / 10) % 10));
          out.push_back(static_cast<char>('0' + c % 10));
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string formatFieldSuffix(std::string_view key) {
  // A keyword such as end must take the bracket form ["end"], since t.end would not parse.
  if (isIdentifier(key)) {
    std::string out;
    out.reserve(key.size() + 1);
    out.push_back('.');
    out.append(key);
    return out;
  }
  return concat("[", quoteBytes(key), "]");
}

namespace {

const std::unordered_map<uint64_t, std::string_view>& piTable() {
  static const std::unordered_map<uint64_t, std::string_view> kPi = {
      {0x400921FB54442D18ull, "math.pi"},       {0xC00921FB54442D18ull, "-math.pi"},
      {0x401921FB54442D18ull, "math.pi * 2"},   {0xC01921FB54442D18ull, "-math.pi * 2"},
      {0x402921FB54442D18ull, "math.pi * 4"},   {0xC02921FB54442D18ull, "-math.pi * 4"},
      {0x3FF921FB54442D18ull, "math.pi / 2"},   {0xBFF921FB54442D18ull, "-math.pi / 2"},
      {0x3FF0C152382D7366ull, "math.pi / 3"},   {0xBFF0C152382D7366ull, "-math.pi / 3"},
      {0x3FE921FB54442D18ull, "math.pi / 4"},   {0xBFE921FB54442D18ull, "-math.pi / 4"},
      {0x3FE0C152382D7366ull, "math.pi / 6"},   {0xBFE0C152382D7366ull, "-math.pi / 6"},
      {0x3F91DF46A2529D39ull, "math.pi / 180"}, {0xBF91DF46A2529D39ull, "-math.pi / 180"},
      {0x404CA5DC1A63C1F8ull, "180 / math.pi"}, {0xC04CA5DC1A63C1F8ull, "-180 / math.pi"},
  };
  return kPi;
}

}  // namespace

std::optional<std::string_view> piLiteral(double x) {
  const auto& t = piTable();
  // Compares the exact 64 bits, so a double one unit away from pi prints as plain digits.
  auto it = t.find(std::bit_cast<uint64_t>(x));
  if (it == t.end()) return std::nullopt;
  return it->second;
}

size_t piLiteralCount() { return piTable().size(); }

std::string numberLiteral(double x) {
  // NaN and the infinities come first because Luau has no literal for them: to_chars would write
  // nan or inf, which Luau reads as variable names.
  if (std::isnan(x)) return "(0/0)";
  if (std::isinf(x)) return x > 0 ? "(1/0)" : "(-1/0)";
  // Both zeros compare equal to 0, so only the sign bit tells them apart.
  if (x == 0) return std::signbit(x) ? "-0.0" : "0";
  if (auto pi = piLiteral(x)) return std::string(*pi);
  std::array<char, 64> buf;
  double ax = std::fabs(x);
  if (std::trunc(x) == x && ax < 1e15) {
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<int64_t>(x));
    return std::string(buf.data(), r.ptr);
  }
  // to_chars without a precision gives the shortest text that reads back as the same double. Whole
  // values from 1e15 up get ".0", so 1e15 becomes 1000000000000000.0, while 0.00001 falls through
  // to 1e-05.
  if (ax >= 1e-4 && ax < 1e16) {
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed);
    std::string out(buf.data(), r.ptr);
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
  }
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific);
  return std::string(buf.data(), r.ptr);
}

const std::unordered_set<std::string_view>& luauKeywords() {
  static const std::unordered_set<std::string_view> kKeywords = {
      "and",    "break",    "continue", "do",   "else",  "elseif", "end", "false",
      "for",    "function", "if",       "in",   "local", "nil",    "not", "or",
      "repeat", "return",   "then",     "true", "until", "while"};
  return kKeywords;
}

bool isLuauKeyword(std::string_view s) { return luauKeywords().count(s) != 0; }

}  // namespace decompiler

// Text helpers: joining, UTF-8 characters and Unicode white space.
#include "core/text.h"

namespace decompiler {

// Bytes past the end read as 0, which matches none of the sequences below, so a character cut off
// by the end of the text gives 0 without a length test in each branch.
size_t unicodeSpaceAt(std::string_view s, size_t i) {
  auto at = [&](size_t k) -> unsigned {
    return i + k < s.size() ? static_cast<uint8_t>(s[i + k]) : 0u;
  };
  const unsigned c = at(0);
  if (i >= s.size()) return 0;
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;
  if (c == 0xE2 && at(1) == 0x80) {
    const unsigned d = at(2);
    // The third byte carries the low six bits: 0x80..0x8A is U+2000..U+200A, 0xA8 and 0xA9 are
    // U+2028 and U+2029, 0xAF is U+202F. U+200B (0x8B) is not white space here.
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
    return 0;
  }
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
  return 0;
}

std::string_view trimUnicodeSpace(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    const size_t n = unicodeSpaceAt(s, b);
    if (n == 0) break;
    b += n;
  }
  // For text that is all white space b has already reached the end, so the loop below does not run
  // and the result is empty.
  size_t e = s.size();
  while (e > b) {
    // A white-space character is one to three bytes long; find one that ends at e.
    size_t found = 0;
    // The length must equal len, so that the character ends exactly at e. For a trailing E3 80 80,
    // lengths 1 and 2 start on a continuation byte and give 0; length 3 matches.
    for (size_t len = 1; len <= 3 && len <= e - b; ++len)
      if (unicodeSpaceAt(s, e - len) == len) {
        found = len;
        break;
      }
    if (found == 0) break;
    e -= found;
  }
  return s.substr(b, e - b);
}

std::string joinText(const std::vector<std::string>& parts, std::string_view sep) {
  size_t total = 0;
  // Counts one separator more than is written, so the reserved size always suffices.
  for (const std::string& p : parts) total += p.size() + sep.size();
  std::string out;
  out.reserve(total);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

Utf8Char decodeUtf8(std::string_view s, size_t i) {
  const unsigned c = static_cast<uint8_t>(s[i]);
  if (c < 0x80) return {static_cast<int32_t>(c), 1};
  size_t len;
  int32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    // Continuation bytes, C0 and C1 (overlong forms only) and F5 and above cannot lead a
    // character.
    return {};
  }
  if (len > s.size() - i) return {};
  for (size_t k = 1; k < len; ++k) {
    const unsigned d = static_cast<uint8_t>(s[i + k]);
    if ((d & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = cp << 6 | static_cast<int32_t>(d & 0x3F);
  }
  // Two-byte forms need no overlong test, because the lowest lead byte, C2, already gives at least
  // 0x80.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return {};
  return {cp, len};
}

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace decompiler

// Unicode white-space trimming.
#include "core/text.h"

#include <cstdint>

namespace decompiler {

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
  size_t e = s.size();
  while (e > b) {
    // A white-space character is one to three bytes long; find one that ends at e.
    size_t found = 0;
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

}  // namespace decompiler

// The shared text helpers: UTF-8 decoding and encoding.
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace decompiler {
namespace {

TEST(Utf8, DecodesWellFormedCharactersAndRejectsTheRest) {
  struct Case {
    std::string text;
    int32_t cp;
    size_t len;
  };
  const Case cases[] = {
      {"A", 'A', 1},
      {std::string(1, '\0'), 0, 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", -1, 1},              // continuation byte alone
      {"\xC0\x80", -1, 1},          // overlong two-byte form
      {"\xC1\xBF", -1, 1},          // overlong two-byte form
      {"\xE0\x80\x80", -1, 1},      // overlong three-byte form
      {"\xF0\x80\x80\x80", -1, 1},  // overlong four-byte form
      {"\xED\xA0\x80", -1, 1},      // surrogate
      {"\xF4\x90\x80\x80", -1, 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", -1, 1},  // no such lead byte
      {"\xE2\x82", -1, 1},          // truncated at the end
      {"\xE2\x41\x42", -1, 1},      // continuation missing
  };
  for (const Case& c : cases) {
    Utf8Char got = decodeUtf8(c.text, 0);
    EXPECT_EQ(got.cp, c.cp) << testing::PrintToString(c.text);
    EXPECT_EQ(got.len, c.len) << testing::PrintToString(c.text);
  }
  // Decoding starts at the given offset and never reads past the end.
  EXPECT_EQ(decodeUtf8("x\xC3\xA9", 1).cp, 0xE9);
  EXPECT_EQ(decodeUtf8("x\xC3", 1).cp, -1);
}

TEST(Utf8, EncodesWhatItDecodes) {
  for (uint32_t cp : {0x0u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string s;
    appendUtf8(s, cp);
    Utf8Char back = decodeUtf8(s, 0);
    EXPECT_EQ(back.cp, static_cast<int32_t>(cp)) << cp;
    EXPECT_EQ(back.len, s.size()) << cp;
  }
}

}  // namespace
}  // namespace decompiler

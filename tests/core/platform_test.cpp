/*
 * Compares the SHA-256 results for five inputs with fixed hex digests and checks that the reported
 * processor count is at least one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/processors.h"
#include "core/sha256.h"

namespace {

std::string hex(const decompiler::Sha256Digest& d) {
  std::string s;
  // Room for two hex digits and the zero byte that snprintf adds.
  char buf[3];
  for (uint8_t b : d) {
    // The zero-padded width keeps the digits aligned: byte 0x0a gives "0a", not "a".
    std::snprintf(buf, sizeof buf, "%02x", b);
    s += buf;
  }
  return s;
}

// Known digests; each platform's provider must give the same ones.
TEST(Platform, Sha256KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string("\0\xff\x1b", 3),
       "127912c63df816e55db2fce852a88c5bc2fc03d0512702273d94102edf3ca981"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    auto d = decompiler::ComputeSha256(c.input);
    // Stops the test when no digest came back, since the next line dereferences it.
    ASSERT_TRUE(d.has_value()) << c.input.size();
    EXPECT_EQ(hex(*d), c.digest) << "input of " << c.input.size() << " bytes";
  }
}

TEST(Platform, AtLeastOneProcessor) { EXPECT_GE(decompiler::AvailableProcessors(), 1); }

}  // namespace

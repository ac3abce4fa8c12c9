#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kestrune.h"

namespace {

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string and
// no error, so check for empty before relying on the content.
std::string fixture(const char* name) {
  std::ifstream in(std::filesystem::path(KESTRUNE_FIXTURES_DIR) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pointer borrows the string's storage, so the string must outlive the call. A temporary
// argument lasts just until the end of the full expression.
const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Owns the two strings of one request. Copying a Call would free them twice, so pass it by
// reference.
struct Call {
  int32_t rc = -1;
  char* source = reinterpret_cast<char*>(1);  // stale values the export must clear
  int64_t length = 99;
  char* error = reinterpret_cast<char*>(1);
  // Address 1 is a marker that was never allocated. If the export left it in place, it must not
  // reach kestrune_free, so null is passed instead.
  ~Call() {
    kestrune_free(source == reinterpret_cast<char*>(1) ? nullptr : source);
    kestrune_free(error == reinterpret_cast<char*>(1) ? nullptr : error);
  }
  // Building a std::string from a null pointer is undefined, so a missing error reads as empty
  // text.
  std::string err() const { return error ? error : ""; }
};

// Use a fresh Call for each request: the pointers of an earlier one would be overwritten without
// being freed.
void luac(Call& c, const uint8_t* data, int64_t length, int32_t roblox = 0,
          const char* name = nullptr, const char* types = nullptr) {
  c.rc = kestrune_luac(data, length, roblox, name, types, 0, &c.source, &c.length, &c.error);
}

#if defined(_WIN32)
// The export directory of the loaded kestrune.dll: exactly the five names, undecorated, at
// ordinals 1 to 5 in alphabetical order.
TEST(Exports, ExactlyFiveSymbols) {
  // Finds the module already loaded in this process and adds no reference, so there is no handle
  // to release.
  HMODULE module = GetModuleHandleW(L"kestrune.dll");
  ASSERT_NE(module, nullptr);
  // A module handle is the address where the image is mapped, so the header offsets and relative
  // addresses below are all added to it.
  const auto* base = reinterpret_cast<const uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(dir.VirtualAddress, 0u);
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  // This count also covers functions exported by ordinal alone, so checking it together with
  // NumberOfNames rules out nameless exports.
  EXPECT_EQ(exports->NumberOfFunctions, 5u);
  ASSERT_EQ(exports->NumberOfNames, 5u);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  std::vector<std::pair<std::string, DWORD>> table;
  // Entry i of the ordinal table belongs to name i and is a zero-based index; adding Base gives
  // the public ordinal. With Base 1, index 3 becomes 4.
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    table.emplace_back(reinterpret_cast<const char*>(base + names[i]), exports->Base + ordinals[i]);
  EXPECT_EQ(table, (std::vector<std::pair<std::string, DWORD>>{{"kestrune_clear_cache", 1},
                                                               {"kestrune_free", 2},
                                                               {"kestrune_is_bytecode", 3},
                                                               {"kestrune_luac", 4},
                                                               {"kestrune_version", 5}}));
}
#else
TEST(Exports, ExactlyFiveSymbols) {
  // The dynamic table is what other programs can bind to, and --defined-only leaves out the
  // library's own imports. If nm cannot run, no names are read and the comparison below fails.
  std::string cmd = std::string("nm -D --defined-only ") + KESTRUNE_LIB_PATH + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> names;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    // For "0000000000001130 T kestrune_free" the last space is at index 18, the type letter at 17
    // and the name from 19 on. The test for sp >= 2 keeps the index of the letter in range.
    size_t sp = l.rfind(' ');
    std::string kind = sp != std::string::npos && sp >= 2 ? l.substr(sp - 1, 1) : "";
    if (kind == "T" || kind == "W" || kind == "D" || kind == "B" || kind == "R" || kind == "V" ||
        kind == "i" || kind == "u")
      names.insert(l.substr(sp + 1));
  }
  pclose(p);
  EXPECT_EQ(names,
            (std::set<std::string>{"kestrune_clear_cache", "kestrune_free", "kestrune_is_bytecode",
                                   "kestrune_luac", "kestrune_version"}));
}
#endif

TEST(Exports, Version) {
  const char* a = kestrune_version();
  EXPECT_STREQ(a, KESTRUNE_PROJECT_VERSION);
  // Compares addresses, not text: a second call returns the same pointer, so the string is no
  // fresh allocation for the caller to free.
  EXPECT_EQ(a, kestrune_version());
  // Null must be accepted, because the destructor of Call passes it for each string that was not
  // set.
  kestrune_free(nullptr);
}

TEST(Exports, BufferChecks) {
  const uint8_t one = 6;
  struct Case {
    const uint8_t* data;
    int64_t length;
    const char* message;
  };
  // A null pointer with length 0 is reported as empty, and with length 5 as null, so a zero length
  // takes precedence over the pointer.
  const Case cases[] = {
      {nullptr, 0, "input data is empty"},
      {&one, 0, "input data is empty"},
      {nullptr, 5, "input data pointer is null"},
      {&one, -1, "input data length out of range"},
  };
  for (const Case& c : cases) {
    Call call;
    luac(call, c.data, c.length);
    EXPECT_EQ(call.rc, 1);
    EXPECT_EQ(call.err(), c.message);
    EXPECT_EQ(call.source, nullptr);
    EXPECT_EQ(call.length, 0);
    EXPECT_EQ(kestrune_is_bytecode(c.data, c.length), 0);
  }
  char* error = nullptr;
  // Starts nonzero so that the check for 0 shows the length is cleared even when the call is
  // rejected.
  int64_t length = 5;
  EXPECT_EQ(kestrune_luac(&one, 1, 0, nullptr, nullptr, 0, nullptr, &length, &error), 1);
  EXPECT_STREQ(error, "out_source pointer is null");
  EXPECT_EQ(length, 0);
  kestrune_free(error);
  // Every out-parameter but out_source may be null.
  EXPECT_EQ(kestrune_luac(&one, 1, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr), 1);
}

TEST(Exports, DecompileAndErrors) {
  std::string chunk = fixture("arithmetic_ops.O1g1.luauc");
  ASSERT_FALSE(chunk.empty());
  EXPECT_EQ(kestrune_is_bytecode(bytes(chunk), static_cast<int64_t>(chunk.size())), 1);
  EXPECT_EQ(kestrune_is_bytecode(bytes(std::string("hello")), 5), 0);

  // The first request now meets an empty cache, while the second one repeats it and may be
  // answered from there.
  kestrune_clear_cache();
  Call a, b;
  luac(a, bytes(chunk), static_cast<int64_t>(chunk.size()));
  ASSERT_EQ(a.rc, 0) << a.err();
  EXPECT_EQ(a.error, nullptr);
  ASSERT_NE(a.source, nullptr);
  // The length leaves out the terminator, and equality with strlen also shows that the text has no
  // embedded zero byte.
  EXPECT_EQ(static_cast<size_t>(a.length), std::strlen(a.source));
  EXPECT_EQ(
      std::string(a.source).rfind("-- Recovered by kestrune v" KESTRUNE_PROJECT_VERSION ";", 0),
      0u);
  luac(b, bytes(chunk), static_cast<int64_t>(chunk.size()), 0, "", "");  // null == ""
  ASSERT_EQ(b.rc, 0);
  EXPECT_NE(a.source, b.source);  // two independent copies
  EXPECT_STREQ(a.source, b.source);

  Call wrongEnc;
  luac(wrongEnc, bytes(chunk), static_cast<int64_t>(chunk.size()), 1);
  EXPECT_EQ(wrongEnc.rc, 2);
  EXPECT_EQ(wrongEnc.err(),
            "Opcode encoding mismatch; this bytecode decodes as standard. Use --opcode-encoding "
            "standard");
  EXPECT_EQ(wrongEnc.source, nullptr);
  EXPECT_EQ(wrongEnc.length, 0);

  Call badTypes;
  luac(badTypes, bytes(chunk), static_cast<int64_t>(chunk.size()), 0, nullptr, "xyz");
  EXPECT_EQ(badTypes.rc, 2);
  EXPECT_EQ(badTypes.err(), R"(invalid smart types system "xyz" (choose from 'none', 'roblox'))");

  Call payload;
  const uint8_t zero = 0;
  luac(payload, &zero, 1);
  EXPECT_EQ(payload.rc, 2);
  EXPECT_EQ(payload.err(), "Luau compiler-error payload, not executable bytecode");

  std::string roblox = fixture("arithmetic_ops.O1g1.roblox.luauc");
  Call rb;
  luac(rb, bytes(roblox), static_cast<int64_t>(roblox.size()), 1);
  EXPECT_EQ(rb.rc, 0) << rb.err();
  kestrune_clear_cache();
}

TEST(Exports, ConcurrentTypedRequests) {
  // A chunk with enough prototypes for the fact precomputation to use worker threads, whose
  // parameter types come from the built-in type system; several callers at once, the cache
  // emptied now and then so the work is done again. Every answer is the same text.
  std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/tests/types/data/typed_functions.O2.luauc",
                   std::ios::binary);
  const std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(chunk.empty());
  kestrune_clear_cache();
  // One slot for each thread and no resizing while they run, so the threads need no lock.
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      // Even rounds pass null and odd rounds "roblox". Both must give the same text, so null has
      // to select an equivalent type system for this chunk.
      for (int i = 0; i < 12; ++i) {
        Call c;
        luac(c, bytes(chunk), static_cast<int64_t>(chunk.size()), 0, nullptr,
             i % 2 ? "roblox" : nullptr);
        // A failure is turned into text as well, so it takes part in the comparison.
        std::string text = c.rc == 0 ? c.source : "error " + c.err();
        if (seen[t].empty()) seen[t] = text;
        // Once set, the mark stays: the next text does not equal "differs" either, so a later
        // correct answer cannot hide a mismatch.
        if (text != seen[t]) seen[t] = "differs";
        if (t == 0) kestrune_clear_cache();
      }
    });
  for (auto& th : threads) th.join();
  for (const std::string& s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_NE(seen[0].find(": Player): number"), std::string::npos) << seen[0];
  kestrune_clear_cache();
}

#if defined(__linux__)
// Linux lists one entry per thread of the process here. Errors go to ec instead of being thrown,
// and end the count early.
size_t threadCount() {
  std::error_code ec;
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

// A small chunk starts no thread; large chunks from many callers at once share one pool of
// threads that stays the same size from one burst of requests to the next. Every answer is the
// same text.
TEST(Exports, RequestsShareOnePool) {
  const std::string small = fixture("arithmetic_ops.O1g1.luauc");
  std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/tests/types/data/typed_functions.O2.luauc",
                   std::ios::binary);
  const std::string large((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(large.empty());
  kestrune_clear_cache();
  // Threads left by earlier tests are part of this number, so later counts are compared with it
  // and not with 1.
  const size_t before = threadCount();
  Call one;
  luac(one, bytes(small), static_cast<int64_t>(small.size()));
  ASSERT_EQ(one.rc, 0) << one.err();
  EXPECT_EQ(threadCount(), before);

  std::vector<size_t> after;
  std::vector<std::string> seen(16);
  for (int burst = 0; burst < 2; ++burst) {
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 6; ++i) {
          Call c;
          luac(c, bytes(large), static_cast<int64_t>(large.size()));
          const std::string text = c.rc == 0 ? c.source : "error " + c.err();
          if (seen[t].empty()) seen[t] = text;
          if (text != seen[t]) seen[t] = "differs";
          // Without this, later rounds could be answered from the cache and put no load on the
          // pool.
          kestrune_clear_cache();
        }
      });
    for (auto& th : threads) th.join();
    after.push_back(threadCount());
  }
  for (const std::string& s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(seen[0].rfind("error", 0), std::string::npos) << seen[0];
  // hardware_concurrency may return 0 when the number is unknown. Raising it to 1 keeps processors
  // - 1 from wrapping around; with 8 processors at most 7 threads may be added.
  const unsigned processors = std::max(std::thread::hardware_concurrency(), 1u);
  EXPECT_LE(after[0], before + processors - 1);
  EXPECT_EQ(after[1], after[0]);
  kestrune_clear_cache();
}
#endif

}  // namespace

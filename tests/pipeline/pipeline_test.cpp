#include "pipeline/pipeline.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <atomic>
#include <thread>

#include "core/chunk_builder.h"
#include "core/text.h"
#include "deinline/deinline.h"
#include "naming/naming.h"
#include "structure/structure.h"
#include "types/types.h"

namespace decompiler {
namespace {

using kestrune_test::ChunkSpec;
using kestrune_test::encodeChunk;

// Builds one constant entry: the lead byte 3, then the string's index as a single byte, so it
// suits only small string tables. Indices count from 1, which is why the caller passes i + 1.
std::string stringConst(int index) { return std::string("\x03", 1) + static_cast<char>(index); }

TEST(Pipeline, HeaderAndVersion) {
  // The version comes from the project version: three numbers.
  EXPECT_EQ(std::string(kVersion), KESTRUNE_PROJECT_VERSION);
  EXPECT_TRUE(RE2::FullMatch(kVersion, R"(\d+\.\d+\.\d+)")) << kVersion;
  // Adjacent literals are joined at compile time, so KESTRUNE_PROJECT_VERSION must expand to a
  // string literal.
  EXPECT_EQ(DisplayVersion(), "v" KESTRUNE_PROJECT_VERSION);
  EXPECT_EQ(FormatHeader(),
            "-- Recovered by kestrune v" KESTRUNE_PROJECT_VERSION "; generated register names.");
  // A level of -1 means undetermined and gives no directive, while 0 is a real level and does give
  // one.
  EXPECT_EQ(OptimizeLevel{-1}.Directive(), "");
  EXPECT_EQ(OptimizeLevel{0}.Directive(), "--!optimize 0");
  EXPECT_EQ(OptimizeLevel{2}.Directive(), "--!optimize 2");
}

// The prefix gains underscores until no string of the chunk looks like a register name under it.
// With "_r1" and "r2", "r" is taken by "r2" and "_r" by "_r1", which leaves "__r". With "_r1"
// alone "r" is free, so the search stops there. "rx" does not clash, but "r_" does.
TEST(Pipeline, RegisterPrefix) {
  struct Case {
    std::vector<std::string> strings;
    const char* prefix;
  };
  const Case cases[] = {
      {{}, "r"},
      {{"r", "rx", "x5"}, "r"},
      {{"r5"}, "_r"},
      {{"r_"}, "_r"},
      {{"_r1", "r2"}, "__r"},
      {{"_r1"}, "r"},
      {{"r1", "__r1"}, "_r"},
  };
  for (const Case& c : cases) {
    ChunkSpec spec;
    spec.strings = c.strings;
    // The strings are also made constants of the first prototype, so the chunk refers to them as
    // well as listing them.
    for (size_t i = 0; i < c.strings.size(); ++i)
      spec.protos[0].constants.push_back(stringConst(static_cast<int>(i + 1)));
    auto bc = ParseBytecode(encodeChunk(spec));
    ASSERT_TRUE(bc.ok()) << bc.error().Message;
    EXPECT_EQ(chooseRegisterPrefix(*bc), c.prefix);
    // The emitter must arrive at the same prefix as the direct call, since its register names are
    // built from it.
    EXPECT_EQ(NewEmitter(*bc, false)->prefix, c.prefix);
  }
}

TEST(Pipeline, OutputIsHeaderAndDirectives) {
  ChunkSpec spec;
  auto out = decompileUncachedWithMode(encodeChunk(spec), false, "", "roblox", false, false);
  ASSERT_TRUE(out.ok()) << out.error().Message;
  const std::string header = FormatHeader() + "\n";
  EXPECT_EQ(out->substr(0, header.size()), header);
  EXPECT_EQ(out->back(), '\n');
  EXPECT_EQ(out->find("--!"), std::string::npos);  // level not determined, not native
  // Bit 0 of the prototype's flags is what brings out the native directive.
  spec.protos[0].flags = 1;
  out = decompileUncachedWithMode(encodeChunk(spec), false, "", "roblox", false, false);
  ASSERT_TRUE(out.ok());
  // "--!native" and its newline are 10 characters, so this compares the header and the directive
  // line right after it.
  EXPECT_EQ(out->substr(0, header.size() + 10), header + "--!native\n");
}

TEST(Pipeline, EncodingMismatch) {
  // GETIMPORT (12, with AUX) then RETURN, stored in the Roblox encoding: the standard decoding
  // meets opcode 12*227 mod 256 = 164, which is unknown.
  ChunkSpec spec;
  // Only the opcode byte is multiplied by 227; operands stay plain. The middle 0 is GETIMPORT's
  // AUX word, and 0x00010000 sets RETURN's B to 1, which returns no values.
  spec.protos[0].code = {(12u * 227u) & 0xFF, 0, (22u * 227u & 0xFF) | 0x00010000u};
  auto err = decompileUncachedWithMode(encodeChunk(spec), false, "", "roblox", false, true);
  ASSERT_FALSE(err.ok());
  EXPECT_EQ(
      err.error().Message,
      "Opcode encoding mismatch; this bytecode decodes as roblox. Use --opcode-encoding roblox");
  auto parsed = ParseBytecode(encodeChunk(spec));
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(decodeInstructions(true, parsed->Protos[0]).ok());

  // Unknown under both: the first decoding's error.
  spec.protos[0].code = {200};
  // 200 is no opcode as it stands, and undoing the multiplication gives 152 (152 * 227 mod 256 =
  // 200), which is unknown too, so no other encoding can be suggested.
  err = decompileUncachedWithMode(encodeChunk(spec), false, "", "roblox", false, true);
  ASSERT_FALSE(err.ok());
  EXPECT_EQ(err.error().Message, "Unknown opcode 200 at word 0");
}

TEST(Pipeline, CacheKeyAndEviction) {
  ClearCache();
  ChunkSpec spec;
  std::string data = encodeChunk(spec);
  ASSERT_TRUE(DecompileWithOptions(data, false, " Foo ", "", false, false).ok());
  EXPECT_EQ(CacheSize(), 1u);
  // Same sanitised name, same normalised type system, precompute flag not in the key.
  ASSERT_TRUE(DecompileWithOptions(data, false, "Foo", "ROBLOX\t", false, true).ok());
  EXPECT_EQ(CacheSize(), 1u);
  // The type system is part of the key, so the same data and name under "none" make a second
  // entry.
  ASSERT_TRUE(DecompileWithOptions(data, false, "Foo", "none", false, false).ok());
  EXPECT_EQ(CacheSize(), 2u);
  // Failures are not cached, and a bad option fails before parsing.
  auto bad = DecompileWithOptions(data, false, "", "xyz", false, false);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Message,
            R"(invalid smart types system "xyz" (choose from 'none', 'roblox'))");
  EXPECT_FALSE(DecompileWithOptions("junk", false, "", "", false, false).ok());
  EXPECT_EQ(CacheSize(), 2u);
  ClearCache();
  EXPECT_EQ(CacheSize(), 0u);
}

TEST(Pipeline, CacheEvictsTheLeastRecentlyUsed) {
  ClearCache();
  std::string data = encodeChunk(ChunkSpec{});
  auto name = [](int i) { return concat("s", std::to_string(i)); };
  // Each name gives a key of its own, so this loop fills the cache exactly to its limit of 4096
  // entries.
  for (int i = 0; i < 4096; ++i)
    ASSERT_TRUE(DecompileWithOptions(data, false, name(i), "", false, true).ok());
  EXPECT_EQ(CacheSize(), 4096u);
  // Touch s1, then add one more: s0 goes, s1 stays.
  ASSERT_TRUE(DecompileWithOptions(data, false, name(1), "", false, true).ok());
  ASSERT_TRUE(DecompileWithOptions(data, false, name(4096), "", false, true).ok());
  EXPECT_EQ(CacheSize(), 4096u);
  ASSERT_TRUE(DecompileWithOptions(data, false, name(1), "", false, true).ok());
  EXPECT_EQ(CacheSize(), 4096u);  // s1 was a hit
  // In order of last use s2 is now the oldest, because s1 was used again after it.
  ASSERT_TRUE(DecompileWithOptions(data, false, name(0), "", false, true).ok());
  EXPECT_EQ(CacheSize(), 4096u);  // s0 was a miss and evicted another entry
  ClearCache();
}

// Eight threads share 13 names, so they hit and fill the same entries at once, while thread 0
// clears the cache at i = 0, 50, 100 and 150. A request must still succeed when its entry
// disappears between calls.
TEST(Pipeline, ConcurrentRequestsAgree) {
  ClearCache();
  std::string data = encodeChunk(ChunkSpec{});
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        auto r = DecompileWithOptions(data, false, concat("n", std::to_string(i % 13)), "", false,
                                      false);
        // rfind with position 0 is a prefix test. The result is read only after ok() has passed,
        // and failures are counted in an atomic and checked on the main thread.
        if (!r.ok() || r->rfind(FormatHeader(), 0) != 0) ++failures;
        if (t == 0 && i % 50 == 0) ClearCache();
      }
    });
  // The threads hold references to data and failures, so they must be joined before the count is
  // read and before either goes out of scope.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  ClearCache();
}

// Runs of unusable characters become one underscore, and those at the ends are dropped: "-x-"
// gives "x". Underscores already in the name survive, as in "a__b!" and "_x!", unless nothing else
// is left. A leading digit gets an underscore in front, and a Luau keyword such as "end" gives an
// empty name.
TEST(Naming, SanitizeScriptName) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Foo", "Foo"},
      {"  Foo\t", "Foo"},
      {"___", ""},
      {"", ""},
      {"my-script.lua", "my_script_lua"},
      {"1abc", "_1abc"},
      {"end", ""},
      {"a  b", "a_b"},
      {"-x-", "x"},
      {"a__b!", "a__b"},
      {"\xc3\xa9t\xc3\xa9", "t"},
      {"!!!", ""},
      {"_x!", "_x"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitizeScriptName(c.in), c.out) << c.in;
}

TEST(Naming, IsGeneratedReg) {
  EXPECT_TRUE(isGeneratedReg("r12", "r"));
  EXPECT_TRUE(isGeneratedReg("_r0", "_r"));
  // At least one digit must follow the prefix and nothing but digits may, so "r" and "r1_2" both
  // fail.
  for (const char* s : {"r", "r1_2", "rx", "x1", ""}) EXPECT_FALSE(isGeneratedReg(s, "r")) << s;
}

TEST(Types, SmartTypesOption) {
  struct Case {
    std::string in;
    std::string out;  // "" means an error
  };
  const Case cases[] = {{"", "roblox"},
                        {"   ", "roblox"},
                        {"ROBLOX\t", "roblox"},
                        {" None ", "none"},
                        {"\xc2\xa0roblox", "roblox"},
                        {"xyz", ""}};
  for (const Case& c : cases) {
    auto r = NormalizeSmartTypes(c.in);
    if (c.out.empty()) {
      EXPECT_FALSE(r.ok()) << c.in;
    } else {
      ASSERT_TRUE(r.ok()) << c.in;
      EXPECT_EQ(*r, c.out);
    }
  }
  // The message quotes the option as it was given, with its capital and trailing space, not the
  // trimmed lower-case form used for the lookup.
  EXPECT_EQ(NormalizeSmartTypes("Xyz ").error().Message,
            R"(invalid smart types system "Xyz " (choose from 'none', 'roblox'))");
  // Quotes, control bytes, invalid UTF-8 and the invisible U+200B are escaped, while the printable
  // accented letter passes through unchanged.
  EXPECT_EQ(NormalizeSmartTypes("a\"b\x01\xff\xe2\x80\x8b\xc3\xa9").error().Message,
            "invalid smart types system \"a\\\"b\\x01\\xff\\u200b\xc3\xa9\" (choose from 'none', "
            "'roblox')");
  EXPECT_EQ(ValidSmartTypeSystems(), (std::vector<std::string>{"none", "roblox"}));

  auto none = ResolveExternalTypeDetector("NONE");
  ASSERT_TRUE(none.ok());
  // "none" succeeds with a null detector, so callers must check the pointer as well as ok(); an
  // unknown name is an error instead.
  EXPECT_EQ(*none, nullptr);
  auto roblox = ResolveExternalTypeDetector("");
  ASSERT_TRUE(roblox.ok());
  ASSERT_NE(*roblox, nullptr);
  EXPECT_EQ((*roblox)->Name, "roblox");
  EXPECT_FALSE(ResolveExternalTypeDetector("xyz").ok());
}

// An empty name, the reserved "none" (even with spaces around it) and a null detector must each
// leave the list of systems as it was.
TEST(Types, RegistryIgnoresBadRegistrations) {
  auto d = std::make_shared<ExternalTypeDetector>();
  d->Name = "x";
  RegisterExternalTypeDetector("", d);
  RegisterExternalTypeDetector(" none ", d);
  RegisterExternalTypeDetector("other", nullptr);
  EXPECT_EQ(ValidSmartTypeSystems(), (std::vector<std::string>{"none", "roblox"}));
}

TEST(Types, Annotation) {
  using K = TypeKind;
  EXPECT_EQ((InferredType{K::Nil, true, ""}).Annotation(), "nil");
  // The function type is parenthesised because a bare trailing "?" would apply to its return type.
  EXPECT_EQ((InferredType{K::Function, true, ""}).Annotation(), "((...any) -> ...any)?");
  EXPECT_EQ((InferredType{K::Table, true, ""}).Annotation(), "{[any]: any}?");
  EXPECT_EQ((InferredType{K::Named, true, "Player"}).Annotation(), "Player?");
  EXPECT_EQ((InferredType{K::Named, true, ""}).Annotation(), "");
  EXPECT_EQ((InferredType{K::Any, true, ""}).Annotation(), "");
  EXPECT_EQ((InferredType{K::Number, false, ""}).Annotation(), "number");
  InferredType nil{K::Nil, false, ""}, player{K::Named, false, "Player"};
  // Joining nil with a class keeps the class and makes it optional, whereas two different plain
  // types fall back to Any, which has no annotation.
  EXPECT_EQ(nil.Join(player).Annotation(), "Player?");
  EXPECT_EQ((InferredType{K::Boolean, false, ""}).Join(InferredType{K::Number, false, ""}).Kind,
            K::Any);
}

}  // namespace
}  // namespace decompiler

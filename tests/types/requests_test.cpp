// Parameter and return annotations in whole requests: with the built-in system, without a type
// system, and in exact-line mode.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <fstream>
#include <iterator>

#include "pipeline/pipeline.h"

namespace decompiler {
namespace {

std::string typedFunctions() {
  std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/tests/types/data/typed_functions.O2.luauc",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string decompile(std::string_view types, bool exact) {
  auto r = DecompileWithOptions(typedFunctions(), false, "", types, exact, false);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().Message);
  return r.ok() ? *r : std::string();
}

TEST(TypeAnnotations, ThroughRequests) {
  struct Case {
    const char* header;
    bool roblox, none, exact;  // present with the built-in system, with "none", in exact mode
  };
  // Headers as patterns: outside exact mode register parameters take names from their use or
  // their types, which later naming rules may choose differently.
  const Case cases[] = {
      {R"(player = function\(\w+: Player\): number)", true, false, false},
      {R"(declared = function\(\w+: number, \w+: Humanoid\))", true, false, false},
      {R"(character = function\(\w+: Player\): Model\?)", true, false, false},
      {R"(primary = function\(\w+: Model\?\))", true, false, false},
      {R"(declared = function\(\w+: number, \w+\))", false, true, true},
      {R"(planar = function\(\w+: vector\))", true, true, false},
      {R"(planarOptional = function\(\w+: vector\?\))", true, true, false},
      {R"(numberOrNil = function\(\w+: number\): number\?)", true, true, false},
      {R"(concat = function\(\w+: number\): string)", true, true, false},
      {R"(numberOrNil = function\(r0: number\) )", false, false, true},
  };
  const std::string roblox = decompile("", false), none = decompile(" None ", false),
                    exact = decompile("roblox", true);
  for (const Case& c : cases) {
    EXPECT_EQ(RE2::PartialMatch(roblox, c.header), c.roblox) << c.header;
    EXPECT_EQ(RE2::PartialMatch(none, c.header), c.none) << c.header;
    EXPECT_EQ(RE2::PartialMatch(exact, c.header), c.exact) << c.header;
  }
  for (const char* cls : {"Player", "Humanoid", "Model", "BasePart", "Mouse"}) {
    EXPECT_EQ(none.find(std::string(": ") + cls), std::string::npos) << cls;
    EXPECT_EQ(exact.find(std::string(": ") + cls), std::string::npos) << cls;
  }
  ClearCache();
}

}  // namespace
}  // namespace decompiler

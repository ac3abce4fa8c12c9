// Parameter and return annotations in whole requests: with the built-in system, without a type
// system, and in exact-line mode.
#include <gtest/gtest.h>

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
  const Case cases[] = {
      {"player = function(r0: Player): number", true, false, false},
      {"declared = function(r0: number, r1: Humanoid)", true, false, false},
      {"character = function(r0: Player): Model?", true, false, false},
      {"primary = function(r0: Model?)", true, false, false},
      {"declared = function(r0: number, r1)", false, true, true},
      {"planar = function(r0: vector)", true, true, false},
      {"planarOptional = function(r0: vector?)", true, true, false},
      {"numberOrNil = function(r0: number): number?", true, true, false},
      {"concat = function(r0: number): string", true, true, false},
      {"numberOrNil = function(r0: number) ", false, false, true},
  };
  const std::string roblox = decompile("", false), none = decompile(" None ", false),
                    exact = decompile("roblox", true);
  for (const Case& c : cases) {
    EXPECT_EQ(roblox.find(c.header) != std::string::npos, c.roblox) << c.header;
    EXPECT_EQ(none.find(c.header) != std::string::npos, c.none) << c.header;
    EXPECT_EQ(exact.find(c.header) != std::string::npos, c.exact) << c.header;
  }
  for (const char* cls : {"Player", "Humanoid", "Model", "BasePart", "Mouse"}) {
    EXPECT_EQ(none.find(std::string(": ") + cls), std::string::npos) << cls;
    EXPECT_EQ(exact.find(std::string(": ") + cls), std::string::npos) << cls;
  }
  ClearCache();
}

}  // namespace
}  // namespace decompiler

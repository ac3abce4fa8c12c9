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

// Parameter names come from the naming passes; these checks are about annotations, so every
// parameter of a function header is written as `_`.
std::string eraseParamNames(const std::string& text) {
  std::string out;
  size_t pos = 0;
  for (size_t at; (at = text.find("function(", pos)) != std::string::npos;) {
    size_t open = at + 9, close = text.find(')', open);
    if (close == std::string::npos) break;
    out.append(text, pos, open - pos);
    std::string_view params(text.data() + open, close - open);
    for (size_t start = 0; start <= params.size();) {
      size_t comma = params.find(", ", start);
      std::string_view param = params.substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      size_t colon = param.find(':');
      out += param.empty() || param == "..."
                 ? std::string(param)
                 : "_" + std::string(colon == std::string_view::npos ? "" : param.substr(colon));
      if (comma == std::string_view::npos) break;
      out += ", ";
      start = comma + 2;
    }
    pos = close;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string decompile(std::string_view types, bool exact) {
  auto r = DecompileWithOptions(typedFunctions(), false, "", types, exact, false);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().Message);
  return r.ok() ? eraseParamNames(*r) : std::string();
}

TEST(TypeAnnotations, ThroughRequests) {
  struct Case {
    const char* header;
    bool roblox, none, exact;  // present with the built-in system, with "none", in exact mode
  };
  const Case cases[] = {
      {"player = function(_: Player): number", true, false, false},
      {"declared = function(_: number, _: Humanoid)", true, false, false},
      {"character = function(_: Player): Model?", true, false, false},
      {"primary = function(_: Model?)", true, false, false},
      {"declared = function(_: number, _)", false, true, true},
      {"planar = function(_: vector)", true, true, false},
      {"planarOptional = function(_: vector?)", true, true, false},
      {"numberOrNil = function(_: number): number?", true, true, false},
      {"concat = function(_: number): string", true, true, false},
      {"numberOrNil = function(_: number) ", false, false, true},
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

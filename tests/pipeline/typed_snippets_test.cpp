// Whole requests over the snippets of the typed text passes: bare locals assigned instances of one
// class carry an optional annotation, those of unrelated classes or of plain values do not, and
// register locals named by no other rule take names from their types.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"

namespace decompiler {
namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SnippetCase {
  const char* file;
  std::vector<const char*> present;  // multi-line patterns the text must contain
  std::vector<const char*> absent;   // and must not
};

TEST(TypedSnippets, ReadAsTheirCommentsDescribe) {
  const std::filesystem::path dir =
      std::filesystem::path(KESTRUNE_FIXTURES_DIR) / "snippets" / "compile-only";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no fixtures at " << dir;
  // One class; nil and a class; a class and the same class found by a method.
  const std::vector<const char*> annotated = {
      R"(local (\w+): Part\?\n\s*(\w+) = Instance\.new\("Part"\))",
      R"(local (\w+): Model\?\n\s*(\w+) = workspace:FindFirstChild)",
      R"(local (\w+): Part\?\n\s*(\w+) = if workspace:GetAttribute\("y"\))",
  };
  // Unrelated classes and plain numbers stay unannotated.
  const std::vector<const char*> plain = {
      R"(local \w+:[^\n]*\n\s*\w+ = if workspace:GetAttribute\("x"\))",
      R"(local \w+:[^\n]*\n\s*\w+ = 5)",
  };
  const SnippetCase cases[] = {
      {"type_local_annotations.O1g1.luauc", annotated, plain},
      {"type_local_annotations.O1g1.roblox.luauc", annotated, plain},
      {"type_local_annotations.O0g2.luauc", annotated, plain},
      {"type_typed_register_names.O1g1.luauc",
       {R"(local num0 = 0 \+ #)", R"(local str0\n\s*str0 = "items")", R"(local bool0 = #\w+ > 2)",
        R"(local tbl0 = \{\})", R"(local func0 = function\(\))",
        R"(local color0 = BrickColor\.new)", R"(local material0 = Enum\.Material\.Plastic)"},
       {R"(\br[0-9]+ =)"}},
      {"type_typed_register_names.O2g0.luauc",
       {R"(local function func0\(r0\))", R"(local num0 = 0 \+ #r0)", R"(local bool0 = #r0 > 2)",
        R"(local color0 = BrickColor\.new)", R"(return num0, "items", bool0, \{\}, color0)"},
       {}},
  };
  for (const SnippetCase& c : cases) {
    const std::string name = c.file;
    auto out =
        decompileUncachedWithMode(readFile(dir / name), name.find(".roblox.") != std::string::npos,
                                  "", "roblox", false, false);
    ASSERT_TRUE(out.ok()) << name;
    for (const char* p : c.present)
      EXPECT_TRUE(RE2::PartialMatch(*out, p)) << name << " lacks " << p << "\n" << *out;
    for (const char* p : c.absent)
      EXPECT_FALSE(RE2::PartialMatch(*out, p)) << name << " has " << p << "\n" << *out;
    // The annotation and the assignment below it name the same local.
    for (const char* p : c.present) {
      std::string decl, target;
      if (RE2::PartialMatch(*out, p, &decl, &target)) {
        EXPECT_EQ(decl, target) << name << " " << p;
      }
    }
  }
}

}  // namespace
}  // namespace decompiler

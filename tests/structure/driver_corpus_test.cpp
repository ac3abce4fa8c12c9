// Whole chunks of the fixture corpus through the pipeline: straight-line and
// closure snippets come out structured at every level, and the text of a chunk
// does not depend on worker threads or on the result cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"

namespace decompiler {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The chunks of one fixture directory whose file name starts with one of the prefixes.
std::vector<fs::path> chunks(const fs::path& dir, const std::vector<std::string>& prefixes) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".luauc") continue;
    const std::string name = e.path().filename().string();
    for (const std::string& p : prefixes)
      if (name.rfind(p, 0) == 0) {
        out.push_back(e.path());
        break;
      }
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool robloxEncoded(const fs::path& p) {
  return p.filename().string().find(".roblox.") != std::string::npos;
}

TEST(DriverCorpus, StraightLineAndClosureSnippetsAreStructured) {
  const fs::path dir = fs::path(KESTRUNE_FIXTURES_DIR) / "snippets" / "run";
  const auto files =
      chunks(dir, {"call_", "closure_capture", "closure_counter", "closure_grandchild",
                   "closure_many", "closure_method", "closure_mutual", "closure_no_upvalues",
                   "closure_param", "closure_self", "closure_shared", "closure_upvalue",
                   "compound_", "expr_", "table_", "scope_do_block", "vararg_"});
  ASSERT_GT(files.size(), 100u);
  for (const fs::path& f : files) {
    Result<std::string> r =
        decompileUncachedWithMode(readFile(f), robloxEncoded(f), "", "roblox", false, false);
    ASSERT_TRUE(r.ok()) << f.filename() << ": " << r.error().message();
    // A dispatch loop would declare the program-counter variable.
    EXPECT_EQ(r->find("_pc = "), std::string::npos) << f.filename();
    EXPECT_EQ(r->rfind("-- Recovered by kestrune v", 0), 0u) << f.filename();
  }
}

TEST(DriverCorpus, SameTextWithAndWithoutWorkersAndCache) {
  // The top-level fixtures include chunks with many prototypes, whose facts are
  // precomputed on worker threads.
  const auto files = chunks(fs::path(KESTRUNE_FIXTURES_DIR), {""});
  ASSERT_FALSE(files.empty());
  int compared = 0;
  for (const fs::path& f : files) {
    if (f.filename().string().find(".O2g2.") == std::string::npos &&
        f.filename().string().find(".roblox.") == std::string::npos)
      continue;
    const std::string data = readFile(f);
    const bool rb = robloxEncoded(f);
    Result<std::string> threaded = decompileUncachedWithMode(data, rb, "", "roblox", false, false);
    Result<std::string> inline_ = decompileUncachedWithMode(data, rb, "", "roblox", false, true);
    ASSERT_EQ(threaded.ok(), inline_.ok()) << f.filename();
    if (!threaded.ok()) {
      EXPECT_EQ(threaded.error().message(), inline_.error().message()) << f.filename();
      continue;
    }
    EXPECT_EQ(*threaded, *inline_) << f.filename();
    Result<std::string> first = DecompileWithOptions(data, rb, "", "", false, false);
    Result<std::string> cached = DecompileWithOptions(data, rb, "", "", false, true);
    ASSERT_TRUE(first.ok() && cached.ok()) << f.filename();
    EXPECT_EQ(*first, *threaded) << f.filename();
    EXPECT_EQ(*cached, *first) << f.filename();
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

TEST(DriverCorpus, ThreadedLoopShapesAreStructuredInBothModes) {
  // Loops whose loop instruction the compiler aimed past a break or at itself
  // (a body that is only `continue`), a self-calling local function in a reused
  // register, and statements that begin with a parenthesis.
  const fs::path dir = fs::path(KESTRUNE_SOURCE_DIR) / "tests" / "e2e" / "programs";
  const auto files =
      chunks(dir, {"empty_loops.", "for_break.", "self_recursive_closure.", "paren_statements."});
  ASSERT_EQ(files.size(), 4u * 18u);
  for (const fs::path& f : files) {
    for (bool exact : {false, true}) {
      Result<std::string> r =
          decompileUncachedWithMode(readFile(f), robloxEncoded(f), "", "roblox", exact, false);
      ASSERT_TRUE(r.ok()) << f.filename() << ": " << r.error().message();
      EXPECT_EQ(r->find("_pc = "), std::string::npos) << f.filename() << " exact " << exact;
    }
  }
}

TEST(DriverCorpus, NestedInlinedClosuresStopAtTheRequestBudget) {
  // Level 2 inlines each of N nested local functions into its parent, so every
  // function creates closures of all its descendants and the text doubles per
  // level. The request fails cleanly instead of exhausting memory.
  const fs::path dir = fs::path(KESTRUNE_SOURCE_DIR) / "tests" / "structure" / "data";
  for (const char* name : {"nested_closures_22.O2g1.luauc", "nested_closures_30.O2g1.luauc"}) {
    const std::string data = readFile(dir / name);
    ASSERT_FALSE(data.empty()) << name;
    for (bool exact : {false, true}) {
      Result<std::string> r = decompileUncachedWithMode(data, false, "", "roblox", exact, false);
      ASSERT_FALSE(r.ok()) << name;
      EXPECT_FALSE(r.error().isUnstructured()) << name;
      EXPECT_NE(r.error().message().find("Decompiled text exceeds the limit of 32 MiB"),
                std::string::npos)
          << r.error().message();
    }
  }
}

}  // namespace
}  // namespace decompiler

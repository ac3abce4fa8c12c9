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

}  // namespace
}  // namespace decompiler

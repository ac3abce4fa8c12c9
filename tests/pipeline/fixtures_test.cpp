// Every bytecode file of the fixture tree parses and its main prototype decodes under its own
// encoding; under the other encoding the request names the right one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "pipeline/pipeline.h"

namespace decompiler {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> fixtureChunks() {
  std::vector<fs::path> out;
  fs::path root(KESTRUNE_FIXTURES_DIR);
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".luauc") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

bool isRoblox(const fs::path& p) {
  return p.filename().string().find(".roblox.") != std::string::npos;
}

TEST(Fixtures, EveryChunkParsesAndDecodes) {
  auto files = fixtureChunks();
  ASSERT_GT(files.size(), 100u) << "fixtures not found under " << KESTRUNE_FIXTURES_DIR;
  int mismatches = 0;
  for (const fs::path& p : files) {
    std::string data = readFile(p);
    auto bc = ParseBytecode(data);
    ASSERT_TRUE(bc.ok()) << p << ": " << bc.error().Message;
    ASSERT_GE(bc->Main, 0);
    const Proto& main = bc->Protos.at(static_cast<size_t>(bc->Main));
    bool roblox = isRoblox(p);
    auto d = decodeInstructions(roblox, main);
    ASSERT_TRUE(d.ok()) << p << ": " << d.error().Message;
    ASSERT_FALSE(d->empty());
    EXPECT_EQ(d->list.back().op, Op::RETURN) << p;
    for (const Proto& proto : bc->Protos) {
      auto all = decodeInstructions(roblox, proto);
      EXPECT_TRUE(all.ok()) << p << ": " << all.error().Message;
    }

    // The wrong encoding: either it happens to decode, or the request says which one to use.
    auto wrong = decompileUncachedWithMode(data, !roblox, "", "roblox", false, true);
    if (!wrong.ok() && wrong.error().Message.rfind("Opcode encoding mismatch", 0) == 0) {
      const char* name = roblox ? "roblox" : "standard";
      EXPECT_EQ(wrong.error().Message,
                std::string("Opcode encoding mismatch; this bytecode decodes as ") + name +
                    ". Use --opcode-encoding " + name)
          << p;
      ++mismatches;
    }
  }
  // Nearly every chunk contains an opcode that the other encoding cannot decode.
  EXPECT_GT(mismatches, static_cast<int>(files.size()) / 2);
}

TEST(Fixtures, VersionsMatchTheFileNames) {
  for (const fs::path& p : fixtureChunks()) {
    std::string name = p.filename().string();
    auto bc = ParseBytecode(readFile(p));
    ASSERT_TRUE(bc.ok());
    int expected = (name.find(".v9.") != std::string::npos || isRoblox(p)) ? 9 : 14;
    EXPECT_EQ(bc->Version, expected) << p;
  }
}

// A call on a parenthesised value that begins a block: the ";" that keeps it from continuing an
// earlier statement must not stand first in the block, where Luau reads it as an empty statement
// and rejects it. The placed layout joins such a body onto its header's line.
TEST(Fixtures, NoBlockBeginsWithASemicolon) {
  for (const char* name : {"errors_pcall.O0g1.luauc", "errors_pcall.O2g1.luauc"}) {
    fs::path p = fs::path(KESTRUNE_FIXTURES_DIR) / name;
    if (!fs::exists(p)) GTEST_SKIP() << p << " not found";
    for (bool exact : {false, true}) {
      auto out = decompileUncachedWithMode(readFile(p), false, "", "roblox", exact, false);
      ASSERT_TRUE(out.ok()) << name << ": " << out.error().Message;
      EXPECT_NE(out->find("(5)()"), std::string::npos) << name;
      EXPECT_EQ(out->find("function() ;"), std::string::npos) << name << " exact=" << exact;
      std::istringstream in(*out);
      for (std::string line; std::getline(in, line);) {
        size_t first = line.find_first_not_of(" \t");
        EXPECT_FALSE(first != std::string::npos && line[first] == ';')
            << name << " exact=" << exact << ": " << line;
      }
    }
  }
}

}  // namespace
}  // namespace decompiler

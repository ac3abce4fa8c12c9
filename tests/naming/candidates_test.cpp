// Scored name candidates and the register line index.
#include <gtest/gtest.h>

#include "naming/naming.h"

namespace decompiler {
namespace {

TEST(NameCandidates, BetterThan) {
  struct Case {
    nameCandidate offered;
    nameCandidate best;
    bool want;
  };
  const Case cases[] = {
      {{"list", 85, "indexed-table"}, {}, true},
      {{"list", 85, "indexed-table"}, {"counter", 80, "counter-var"}, true},
      {{"list", 80, "index-keyed-list"}, {"counter", 85, "counter-var"}, false},
      // Equal scores: the one offered first stays, unless it has no name.
      {{"list", 85, "indexed-table"}, {"counter", 85, "counter-var"}, false},
      {{"list", 85, "indexed-table"}, {"", 85, ""}, true},
      {{}, {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.offered.betterThan(c.best), c.want) << c.offered.name << " vs " << c.best.name;
}

TEST(NameCandidates, RegLineIndex) {
  const Lines lines = {
      "xr5 = r5 + r50",  // 0
      "r5x = 1",         // 1: no register word
      "f(r5, r5)",       // 2: listed once
      "s = \"r7\"",      // 3: strings are not told apart
      "r",               // 4: the prefix alone
      "r5",              // 5
  };
  RegLineIndex index = buildRegLineIndex(lines, "r");
  EXPECT_EQ(index["r5"], (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(index["r50"], (std::vector<int>{0}));
  EXPECT_EQ(index["r7"], (std::vector<int>{3}));
  EXPECT_EQ(index.count("xr5"), 0u);
  EXPECT_EQ(index.count("r5x"), 0u);
  EXPECT_EQ(index.size(), 3u);

  // A longer prefix: "_r5" is a register, "r5" and "a_r5" are not.
  index = buildRegLineIndex({"_r5 = r5 + a_r5 + _r"}, "_r");
  EXPECT_EQ(index.size(), 1u);
  EXPECT_EQ(index["_r5"], (std::vector<int>{0}));
  EXPECT_TRUE(buildRegLineIndex({"r1"}, "").empty());
}

}  // namespace
}  // namespace decompiler

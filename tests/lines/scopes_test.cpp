// Scope helpers of the renaming passes.
#include <gtest/gtest.h>

#include "lines/lines.h"

namespace decompiler {
namespace {

TEST(Scopes, ForLoopBinding) {
  struct Case {
    const char* line;
    LoopBinding want;
  };
  // The outcome depends on the loop variable first: pairs(r1) without binding r1 gives None.
  // BoundAndRead marks headers such as for r1 = r1, 10, where the second r1 is still the outer
  // one.
  const Case cases[] = {
      {"for r1 = 1, 10 do", LoopBinding::Bound},
      {"for r1 = r1, 10 do", LoopBinding::BoundAndRead},
      {"for k, r1 in pairs(t) do", LoopBinding::Bound},
      {"for k, v in pairs(r1) do", LoopBinding::None},
      {"for r1, v in next, r1 do", LoopBinding::BoundAndRead},
      {"for r10 = 1, 2 do", LoopBinding::None},
      {"for k in t.r1 do", LoopBinding::None},      // a field is no read of the local
      {"for r1 in \"r1\" do", LoopBinding::Bound},  // nor is a string
  };
  // One buffer serves all the calls, so leftovers from an earlier row must not affect the next.
  std::vector<std::string> buf;
  for (const Case& c : cases) EXPECT_EQ(forLoopBinding(c.line, "r1", buf), c.want) << c.line;
}

TEST(Scopes, FindFuncParamParens) {
  struct Case {
    const char* line;
    int open, close;
  };
  // Offsets count from 0: in x.onEvent = function(a, b) the keyword fills 12 to 19 and its
  // parentheses stand at 20 and 25. The list must close the line; a body behind it gives -1 for
  // both.
  const Case cases[] = {
      {"local f = function(a) return a end", -1, -1},
      {"print(1)", -1, -1},
      {"print(\"function(x)\")", -1, -1},
      {"x.onEvent = function(a, b)", 20, 25},
      {"function t:m(a)", 12, 14},
      {"local function f ()", 17, 18},
      {"foo(function(x)", 12, 14},
      {"myfunction(x)", -1, -1},
      {"f(function(x) end)", -1, -1},
      {"function(", -1, -1},
  };
  for (const Case& c : cases) {
    auto [o, cl] = findFuncParamParens(c.line);
    EXPECT_EQ(o, c.open) << c.line;
    EXPECT_EQ(cl, c.close) << c.line;
  }
}

TEST(Scopes, ShadowRanges) {
  const std::vector<shadowRange> ranges = {{2, 4}, {7, 8}};
  EXPECT_FALSE(inShadowRange(ranges, 1));
  EXPECT_TRUE(inShadowRange(ranges, 2));
  EXPECT_TRUE(inShadowRange(ranges, 3));
  EXPECT_FALSE(inShadowRange(ranges, 4));
  EXPECT_TRUE(inShadowRange(ranges, 7));
  EXPECT_FALSE(inShadowRange({}, 0));
}

TEST(Scopes, IndentIndexBlockEnds) {
  const Lines lines = {
      "local x = 1",                  // 0
      "if x then",                    // 1
      "    repeat",                   // 2
      "        x += 1",               // 3
      "",                             // 4: empty lines never end a block
      std::string(kLineGapSentinel),  // 5
      "    until x > 3",              // 6
      "    print(x)",                 // 7
      "end",                          // 8
      "print(x)",                     // 9
  };
  const IndentIndex layout(lines);
  EXPECT_EQ(layout.size(), 10);
  EXPECT_EQ(layout.blockEnd(2, 8), 7);  // the until line belongs to the repeat body
  EXPECT_EQ(layout.blockEnd(1, 4), 8);
  // No line is indented by less than 0, so the block runs to the line count.
  EXPECT_EQ(layout.blockEnd(0, 0), 10);
  EXPECT_EQ(layout.blockEnd(9, 4), 10);
  EXPECT_TRUE(layout.blank(4));
  EXPECT_TRUE(layout.blank(5));
  EXPECT_FALSE(layout.blank(6));
  // Looks upwards from the line before the given one: above 7, the nearest indented by less than 4
  // is the if at 1.
  EXPECT_EQ(layout.lastShallower(7, 4), 1);
  EXPECT_EQ(layout.lastShallower(3, 8), 2);
  EXPECT_EQ(layout.lastShallower(9, 0), -1);
  EXPECT_EQ(layout.lastShallower(0, 4), -1);
  // A line tag never ends a block: the tag of an until line stands at the until's indentation.
  const Lines tagged = {"repeat", "    local r1 = f()", makeExactLineTag(3), "until r1",
                        "print(1)"};
  const IndentIndex exact(tagged);
  // The tag at 2 is passed over, and the until at 3 is shallower but still belongs to the body,
  // which makes the end 4.
  EXPECT_EQ(exact.blockEnd(1, 4), 4);
  EXPECT_TRUE(exact.blank(2));
  // With no lines, positions past the end are still valid questions.
  const IndentIndex empty(Lines{});
  EXPECT_EQ(empty.blockEnd(0, 4), 0);
  EXPECT_EQ(empty.lastShallower(3, 4), -1);
}

}  // namespace
}  // namespace decompiler

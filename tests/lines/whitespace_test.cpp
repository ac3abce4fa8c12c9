/*
 * Checks where blank lines are put in the output and the helpers that such a decision can draw on.
 * Existing blank lines and markers are dropped, then single blank lines are set by source gaps and
 * by the kind of the neighbouring statements. Long strings need separate tracking, because their
 * text may look like code and must not be spaced. Most rows hold complete inputs and outputs, so
 * an extra blank line fails as well as a missing one.
 */
#include <gtest/gtest.h>

#include "lines/lines.h"

namespace decompiler {
namespace {

const std::string kGap(kLineGapSentinel);

TEST(Whitespace, Layout) {
  struct Case {
    const char* what;
    Lines in;
    Lines want;
  };
  // Several gaps in a row give one blank line, and none is placed before the first statement or
  // inside a table or an argument list. A loop stays attached to the local its header uses, unless
  // that local comes from require. A return is set off from the third statement on, unless it uses
  // what the line before assigned.
  const Case cases[] = {
      {"source gap", {"a = 1", kGap, "b = 2"}, {"a = 1", "", "b = 2"}},
      {"several gaps", {"a = 1", "", kGap, "  ", "b = 2"}, {"a = 1", "", "b = 2"}},
      {"first line", {kGap, "a = 1", "b = 2"}, {"a = 1", "b = 2"}},
      {"markers only", {kGap, makeExactLineTag(3), "a = 1"}, {"a = 1"}},
      {"table",
       {"local t = {", "    a = 1,", kGap, "", "    b = 2,", "}", "x = 1"},
       {"local t = {", "    a = 1,", "    b = 2,", "}", "", "x = 1"}},
      {"call arguments", {"f(", "    a,", kGap, "    b", ")"}, {"f(", "    a,", "    b", ")"}},
      {"service lookups",
       {"local P = game:GetService(\"Players\")", "local R = game:GetService(\"R\")", "x = 1"},
       {"local P = game:GetService(\"Players\")", "local R = game:GetService(\"R\")", "", "x = 1"}},
      {"loop uses the local",
       {"local n = #t", "for i = 1, n do", "    f(i)", "end"},
       {"local n = #t", "for i = 1, n do", "    f(i)", "end"}},
      {"loop after require",
       {"local n = require(m)", "for i = 1, n do", "    f(i)", "end"},
       {"local n = require(m)", "", "for i = 1, n do", "    f(i)", "end"}},
      {"return second", {"a = 1", "return a"}, {"a = 1", "return a"}},
      {"return uses assignment", {"x = 1", "a = 2", "return a"}, {"x = 1", "a = 2", "return a"}},
      {"return third", {"x = 1", "a = 2", "return x"}, {"x = 1", "a = 2", "", "return x"}},
      {"guard", {"if a then return end", "b()"}, {"if a then return end", "", "b()"}},
      {"branches",
       {"if a then", "    x = 1", "    local function f()", "    end", "elseif b then", "    y = 1",
        "    z = 2", "else", "    w = 1", "end", "q = 1"},
       {"if a then", "    x = 1", "", "    local function f()", "    end", "elseif b then",
        "    y = 1", "    z = 2", "else", "    w = 1", "end", "", "q = 1"}},
      {"long string",
       {"s = [[", "function f()", "end", "]]", "y = 1"},
       {"s = [[", "function f()", "end", "]]", "y = 1"}},
      {"native attribute",
       {"x = 1", "@native local function f()", "    a = 1", "    return a", "end", "y = 2"},
       {"x = 1", "", "@native local function f()", "    a = 1", "    return a", "end", "",
        "y = 2"}},
      {"native attribute last",
       {"x = 1", "@native local function f()"},
       {"x = 1", "", "@native local function f()"}},
      {"comments only", {"x = 1", "-- a", "    -- b"}, {"x = 1", "-- a", "    -- b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatWhitespace(c.in), c.want) << c.what;
}

TEST(Whitespace, DeepNesting) {
  // Thousands of nested blocks are walked without recursion.
  Lines in;
  // The indentation grows by one blank per level, so each do opens a block of its own.
  const int depth = 3000;
  for (int i = 0; i < depth; ++i) in.push_back(std::string(static_cast<size_t>(i), ' ') + "do");
  in.push_back(std::string(depth, ' ') + "x = 1");
  in.push_back(std::string(depth, ' ') + "local function f() end");
  for (int i = depth - 1; i >= 0; --i)
    in.push_back(std::string(static_cast<size_t>(i), ' ') + "end");
  Lines out = FormatWhitespace(in);
  // One blank line is added, between x = 1 at index 3000 and the function, which moves from 3001
  // to 3002.
  ASSERT_EQ(out.size(), in.size() + 1);
  EXPECT_EQ(out[depth + 1], "");
}

TEST(Whitespace, Helpers) {
  EXPECT_EQ(stripLineGapSentinels({"a", kGap, "  " + makeExactLineTag(2), "b"}), (Lines{"a", "b"}));
  EXPECT_EQ(findUnclosedLongString("x = [==[ abc"), "]==]");
  // The first string is closed on the line, so the bracket still owed is that of the second, with
  // the same number of equals signs.
  EXPECT_EQ(findUnclosedLongString("x = [[a]] .. [=[b"), "]=]");
  EXPECT_EQ(findUnclosedLongString("x = \"[[\" -- c"), "");
  EXPECT_EQ(findUnclosedLongString("--[[ open"), "]]");
  EXPECT_EQ(findUnclosedLongString("x = t[ [[k]] ]"), "");
  LongBracket lb = matchLongBracket("[==[", 0);
  EXPECT_TRUE(lb.found);
  EXPECT_EQ(lb.close, "]==]");
  // Two brackets and two equals signs.
  EXPECT_EQ(lb.openLen, 4);
  EXPECT_FALSE(matchLongBracket("[=x", 0).found);
  EXPECT_EQ(computeLongStringMask({"a = [[", "b", "]] c = [[", "d ]]", "e"}),
            (std::vector<bool>{false, true, true, true, false}));
  EXPECT_TRUE(isBlockCloseOrCont("end)"));
  EXPECT_TRUE(isBlockCloseOrCont("elseif x then"));
  EXPECT_FALSE(isBlockCloseOrCont("ending = 1"));
  EXPECT_TRUE(prevDeclaresUsedInHeader("local n = 1", "for i = 1, n do"));
  // The name _ is not taken as a use, even where the header repeats it.
  EXPECT_FALSE(prevDeclaresUsedInHeader("local _ = 1", "for i = 1, _ do"));
  EXPECT_TRUE(prevAssignsUsedInHeader("a = 2", "return a"));
  // Assigning the field a.b does not assign a itself.
  EXPECT_FALSE(prevAssignsUsedInHeader("a.b = 2", "return a"));
}

}  // namespace
}  // namespace decompiler

// The passes of the temporary elimination that merge two adjacent lines, and the driver.
#include <gtest/gtest.h>

#include "lines/lines.h"
#include "naming/naming.h"

namespace decompiler {
namespace {

const std::string kGap(kLineGapSentinel);

struct MergeCase {
  Lines in;
  Lines want;
};

TEST(TempElimination, AdjacentNilInit) {
  const MergeCase cases[] = {
      {{"local x", "x = f()"}, {"local x = f()"}},
      {{"local x = nil", "x = f()"}, {"local x = f()"}},
      {{"    local count", "    count = 1", "    print(count)"},
       {"    local count = 1", "    print(count)"}},
      // The value reads the name, holds a function literal, goes on over more lines, or the two
      // lines stand at different depths or are not adjacent: nothing changes.
      {{"local x", "x = f(x)"}, {"local x", "x = f(x)"}},
      {{"local x", "x = function() return 1 end"}, {"local x", "x = function() return 1 end"}},
      {{"local x", "x = f(", "    1", ")"}, {"local x", "x = f(", "    1", ")"}},
      {{"local x", "    x = 1"}, {"local x", "    x = 1"}},
      {{"local x", kGap, "x = 1"}, {"local x", kGap, "x = 1"}},
      {{"local x: number", "x = 1"}, {"local x: number", "x = 1"}},
      {{"local x, y", "x = 1"}, {"local x, y", "x = 1"}},
      {{"local x", "xy = 1"}, {"local x", "xy = 1"}},
      // A merged line is not looked at again; the walk goes on after it.
      {{"local a", "a = 1", "local b", "b = 2"}, {"local a = 1", "local b = 2"}},
  };
  for (const MergeCase& c : cases) EXPECT_EQ(collapseAdjacentNilInit(c.in), c.want) << c.in[1];
}

TEST(TempElimination, DeadMultiAssignInit) {
  const MergeCase cases[] = {
      {{"local r1 = 1", "print(r1)", "local r2", "r1, r2 = f()", "print(r1, r2)"},
       {"local r1 = 1", "print(r1)", "local r1, r2 = f()", "print(r1, r2)"}},
      // Wrong order, three targets, a value that reads a target.
      {{"local r1 = 1", "local r2", "r2, r1 = f()"}, {"local r1 = 1", "local r2", "r2, r1 = f()"}},
      {{"local r1 = 1", "local r3", "r1, r2, r3 = f()"},
       {"local r1 = 1", "local r3", "r1, r2, r3 = f()"}},
      {{"local r1 = 1", "local r2", "r1, r2 = f(r1)"},
       {"local r1 = 1", "local r2", "r1, r2 = f(r1)"}},
      // r1 is not declared in this block: it may not be declared afresh.
      {{"local r2", "r1, r2 = f()"}, {"local r2", "r1, r2 = f()"}},
      // A function literal on the following lines reads r2: after a merge it would no longer see
      // the local declared above.
      {{"local r1 = 1", "local r2", "r1, r2 = pcall(function()", "    return r2", "end)"},
       {"local r1 = 1", "local r2", "r1, r2 = pcall(function()", "    return r2", "end)"}},
      {{"local r1 = 1", "local r2", "r1, r2 = pcall(function()", "    return 1", "end)"},
       {"local r1 = 1", "local r1, r2 = pcall(function()", "    return 1", "end)"}},
  };
  for (const MergeCase& c : cases)
    EXPECT_EQ(collapseDeadMultiAssignInit(c.in, "r"), c.want) << c.in.back();
}

TEST(TempElimination, ImmediateReturn) {
  const MergeCase cases[] = {
      {{"    local r3 = a + b", "    return r3"}, {"    return a + b"}},
      {{"local r3 = (f(a))", "return r3"}, {"return (f(a))"}},
      {{"local r3 = t[f(a)].x", "return r3"}, {"return t[f(a)].x"}},
      {{"local r3 = f(a)", "return r3"}, {"local r3 = f(a)", "return r3"}},
      {{"local r3 = (a)(b)", "return r3"}, {"local r3 = (a)(b)", "return r3"}},
      {{"local r3 = ...", "return r3"}, {"local r3 = ...", "return r3"}},
      {{"local r3 = {}", "return r3"}, {"local r3 = {}", "return r3"}},
      {{"local r3 = function() end", "return r3"}, {"local r3 = function() end", "return r3"}},
      {{"local r3 = a", "    return r3"}, {"local r3 = a", "    return r3"}},
      {{"local r3 = a", "return r3, r4"}, {"local r3 = a", "return r3, r4"}},
      {{"local x = a", "return x"}, {"local x = a", "return x"}},
      // One value kept from a list would become two returned values.
      {{"local r3 = a, b", "return r3"}, {"local r3 = a, b", "return r3"}},
      {{"local r3 = \"a, b\"", "return r3"}, {"return \"a, b\""}},
  };
  for (const MergeCase& c : cases)
    EXPECT_EQ(collapseImmediateReturnTemp(c.in, "r"), c.want) << c.in[0];
}

TEST(TempElimination, NonExpandingExpr) {
  struct Case {
    const char* expr;
    bool want;
  };
  const Case cases[] = {
      {"", false},          {"a + b", true},   {"f(a)", false},   {"(f(a))", true},
      {"(a) + (b)", false}, {"g(...)", false}, {"{1, 2}", false}, {"function() end", false},
      {"t.x", true},        {"-f()", false},   {"(a)(b)", false}, {"not x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(isNonExpandingExpr(c.expr), c.want) << c.expr;
}

TEST(TempElimination, DriverPassesByLineInformation) {
  const Lines lines = {
      "local x",         "x = 1", "local r4 = x", "local r4_1 = r4", "local f = function()",
      "    return r4_1", "end",   "local r2 = 5", "print(r2)",
  };
  // With line information only the multiple-assignment and snapshot passes run.
  EXPECT_EQ(eliminateTempVars(lines, "r", true),
            (Lines{"local x", "x = 1", "local r4 = x", "local f = function()", "    return r4",
                   "end", "local r2 = 5", "print(r2)"}));
  EXPECT_EQ(eliminateTempVars(lines, "r", false),
            (Lines{"local x = 1", "local r4 = x", "local f = function()", "    return r4", "end",
                   "print(5)"}));
  EXPECT_TRUE(eliminateTempVars({}, "r", false).empty());
}

}  // namespace
}  // namespace decompiler

// Single-use temporaries and value snapshots.
#include <gtest/gtest.h>

#include "lines/lines.h"
#include "naming/naming.h"

namespace decompiler {
namespace {

struct PassCase {
  Lines in;
  Lines want;
};

TEST(SingleUseTemps, Inlined) {
  const PassCase cases[] = {
      {{"local r1 = 5", "print(r1)"}, {"print(5)"}},
      // A chain collapses into its last line.
      {{"local r1 = 5", "local r2 = r1", "print(r2)"}, {"print(5)"}},
      {{"local count = 1", "local r1 = count", "total = r1 + total"},
       {"local count = 1", "total = count + total"}},
      // Literals may replace several uses.
      {{"local r1 = \"a\"", "t[r1] = r1 .. r1"}, {"t[\"a\"] = \"a\" .. \"a\""}},
      {{"local r1 = 1", "r10 = r1 + r10"}, {"r10 = 1 + r10"}},
      {{"local r1 = nil", "t.x = r1"}, {"t.x = nil"}},
      {{"local r1 = true", "if r1 then", "    f()", "end"}, {"if true then", "    f()", "end"}},
      // A parameter of the enclosing function.
      {{"local function f(count)", "    local r1 = count", "    total = r1", "end"},
       {"local function f(count)", "    total = count", "end"}},
  };
  for (const PassCase& c : cases) EXPECT_EQ(inlineSingleUsePureTemps(c.in, "r"), c.want) << c.in[1];
}

TEST(SingleUseTemps, Kept) {
  const Lines cases[] = {
      // A local is never written into a line with a call: the call might change it first.
      {"local count = 1", "local r1 = count", "print(r1)"},
      {"local count = 1", "local r1 = count", "x = r1 + r1"},
      {"local count = 1", "local r1 = count", "y = r1 + r10"},
      // A global, a call or a table is no pure value.
      {"local r1 = count", "total = r1"},
      {"local r1 = f()", "total = r1"},
      {"local r1 = {}", "total = r1"},
      // Literals before a field, index, method or call.
      {"local r1 = 5", "print(r1.field)"},
      {"local r1 = \"a\"", "print(r1:upper())"},
      {"local r1 = \"a\"", "x = r1[1]"},
      {"local r1 = nil", "r1()"},
      // The next line is a loop head, holds a function literal or assigns the temporary.
      {"local r1 = 3", "for i = 1, r1 do", "end"},
      {"local r1 = 3", "f(function() return r1 end)"},
      {"local r1 = 3", "r1 = r1 + 1"},
      {"local r1 = 3", "r1 += 1"},
      {"local r1 = 3", "a, r1 = 1, 2"},
      {"local r1 = 3", "local r1 = 4"},
      // Another use later in the block, including deeper lines.
      {"local r1 = 3", "print(r1)", "print(r1)"},
      {"local r1 = 3", "print(r1)", "if c then", "    print(r1)", "end"},
      // Different depth, no adjacent use, a line that would grow past 120 bytes.
      {"local r1 = 3", "    print(r1)"},
      {"local r1 = 3", "", "print(r1)"},
      {"local r1 = \"" + std::string(100, 'x') + "\"", "print(r1, r1)"},
      // Not a register name, or a concatenation of two strings (no single literal).
      {"local x = 3", "print(x)"},
      {"local r1 = \"a\" .. \"b\"", "print(#r1)"},
  };
  for (const Lines& c : cases) EXPECT_EQ(inlineSingleUsePureTemps(c, "r"), c) << c[1];
}

TEST(SingleUseTemps, NegativeNumbersKeepTheirMeaning) {
  // Written plainly into "-r1" the value would start a comment, and "-5 ^ 2" is -(5 ^ 2).
  const PassCase cases[] = {
      {{"local r1 = -5", "print(-r1)"}, {"print(-(-5))"}},
      {{"local r1 = -5", "x = r1 ^ 2"}, {"x = (-5) ^ 2"}},
      {{"local r1 = -5", "x = 2 ^ r1"}, {"x = 2 ^ -5"}},
      {{"local r1 = -5", "x = a - r1"}, {"x = a - (-5)"}},
      {{"local r1 = -2.5", "x = r1 + 1"}, {"x = -2.5 + 1"}},
      {{"local r1 = -1", "x = { r1 , -r1 ^ r1 }"}, {"x = { -1 , -(-1) ^ -1 }"}},
  };
  for (const PassCase& c : cases) EXPECT_EQ(inlineSingleUsePureTemps(c.in, "r"), c.want) << c.in[1];
}

TEST(SingleUseTemps, Predicates) {
  for (const char* lit :
       {"nil", "true", "false", "0", "-0", "12", "-3.25", "\"a\\\"b\"", "\"\\255\\n\"", "\"\""})
    EXPECT_TRUE(isPureSimpleLiteral(lit)) << lit;
  for (const char* no : {"", "01", "1.", ".5", "1e5", "0x10", "--1", "\"a\" .. \"b\"", "\"\\256\"",
                         "\"\\q\"", "\"a", "x", "{}"})
    EXPECT_FALSE(isPureSimpleLiteral(no)) << no;

  EXPECT_TRUE(isAssignedTargetOnLine("a, count = 1, 2", "count"));
  EXPECT_FALSE(isAssignedTargetOnLine("local count = 1", "count"));
  EXPECT_FALSE(isAssignedTargetOnLine("t[count] = 1", "count"));
  EXPECT_FALSE(isAssignedTargetOnLine("if count == 1 then", "count"));
  for (const char* t : {"count = count + 1", "count += 1", "count ..= \"x\"", "count //= 2",
                        "function count()", "x, count = f()"})
    EXPECT_TRUE(isMutatedOnLine(t, "count")) << t;
  for (const char* t : {"local count = 1", "print(count)", "t.count = 1", "return count"})
    EXPECT_FALSE(isMutatedOnLine(t, "count")) << t;

  EXPECT_TRUE(isValSnapshotReg("r12_3", "r"));
  EXPECT_TRUE(isValSnapshotReg("_r1_0", "_r"));
  for (const char* no : {"r12", "r_3", "r12_", "r12_3x", "x12_3", "r1_2_3"})
    EXPECT_FALSE(isValSnapshotReg(no, "r")) << no;
}

TEST(SingleUseTemps, DeclaredLocalOrParam) {
  const Lines lines = {
      "local a = 1",                     // 0
      "do",                              // 1
      "    local hidden = 2",            // 2
      "end",                             // 3
      "local function f(p, q: number)",  // 4
      "    for i, v in pairs(t) do",     // 5
      "        x = 1",                   // 6
      "    end",                         // 7
      "end",                             // 8
  };
  EXPECT_TRUE(isDeclaredLocalOrParam(lines, 6, 8, "a"));
  EXPECT_TRUE(isDeclaredLocalOrParam(lines, 6, 8, "p"));
  EXPECT_TRUE(isDeclaredLocalOrParam(lines, 6, 8, "q"));
  EXPECT_TRUE(isDeclaredLocalOrParam(lines, 6, 8, "v"));
  EXPECT_FALSE(isDeclaredLocalOrParam(lines, 6, 8, "hidden"));
  EXPECT_FALSE(isDeclaredLocalOrParam(lines, 6, 8, "x"));
  EXPECT_FALSE(isDeclaredLocalOrParam(lines, 8, 0, "p"));
}

TEST(ValueSnapshots, Collapsed) {
  const PassCase cases[] = {
      {{"local function f(count)", "    local r3_1 = count", "    g(function()",
        "        return r3_1", "    end)", "end"},
       {"local function f(count)", "    g(function()", "        return count", "    end)", "end"}},
      {{"local total = 0", "local r4_2 = total", "h(function() return r4_2 end)", "print(total)"},
       {"local total = 0", "h(function() return total end)", "print(total)"}},
  };
  for (const PassCase& c : cases)
    EXPECT_EQ(collapseImmutableValSnapshots(c.in, "r"), c.want) << c.in[1];
}

TEST(ValueSnapshots, Kept) {
  auto snapshot = [](std::vector<std::string> before, std::vector<std::string> after) {
    Lines lines = {"local function f(count)"};
    for (auto& l : before) lines.push_back("    " + l);
    lines.push_back("    local r3_1 = count");
    lines.push_back("    g(function()");
    lines.push_back("        return r3_1");
    lines.push_back("    end)");
    for (auto& l : after) lines.push_back("    " + l);
    lines.push_back("end");
    return lines;
  };
  const Lines cases[] = {
      // The copied local changes somewhere in its scope.
      snapshot({}, {"count = count + 1"}),
      snapshot({"count += 1"}, {}),
      snapshot({}, {"a, count = 1, 2"}),
      snapshot({}, {"function count()", "end"}),
      snapshot({}, {"if c then count = 1 end"}),
      snapshot({}, {"local h = function() count = 2 end"}),
      // The snapshot itself is reassigned or declared again in its block.
      snapshot({}, {"r3_1 = 5"}),
      snapshot({}, {"local r3_1 = 5"}),
      // The copied name is declared again before the last use.
      {"local function f(count)", "    local r3_1 = count", "    local count = 2",
       "    print(r3_1)", "end"},
      // A loop variable, an upvalue or a global.
      {"for count = 1, 3 do", "    local r3_1 = count", "    g(function() return r3_1 end)", "end"},
      {"local count = 1", "local function f()", "    local r3_1 = count",
       "    g(function() return r3_1 end)", "end"},
      {"local r3_1 = count", "g(function() return r3_1 end)"},
      // Never used.
      {"local count = 1", "local r3_1 = count", "print(count)"},
  };
  for (const Lines& c : cases) EXPECT_EQ(collapseImmutableValSnapshots(c, "r"), c) << c[1];
}

}  // namespace
}  // namespace decompiler

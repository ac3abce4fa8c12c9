/*
 * Checks how names, strings and numbers become Luau source text, and how single source lines are
 * recognised. The line checks exist twice, as RE2 patterns and as scans, and the agreement test
 * uses the patterns as the reference for both the answer and the captured name. A change to one
 * side therefore needs the same change on the other, with lines around the new edge added to the
 * table.
 */
#include "core/literals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"

namespace decompiler {
namespace {

TEST(Literals, Identifiers) {
  for (const char* s : {"", "1a", "a-b", "\xc3\xa9"}) EXPECT_FALSE(isIdentString(s)) << s;
  // This check looks at the shape alone, so the keyword "end" passes; isIdentifier also refuses
  // keywords. Letters outside ASCII fail in both spellings of the rule that are built on shape.
  for (const char* s : {"_", "end", "a1"}) EXPECT_TRUE(isIdentString(s)) << s;
  EXPECT_FALSE(isIdentifier("end"));
  EXPECT_TRUE(isIdentifier("ends"));
  EXPECT_EQ(luauKeywords().size(), 22u);
  EXPECT_TRUE(isLuauKeyword("continue"));
}

TEST(Literals, QuoteBytes) {
  EXPECT_EQ(quoteBytes("A\"\\\n\x7f"), R"("A\"\\\n\127")");
  // The explicit length 5 is needed because the text starts with a zero byte, which would
  // otherwise end it at once. Numeric escapes are decimal with three digits, so 0xC8 becomes \200,
  // and a digit that follows cannot be taken as part of the escape.
  EXPECT_EQ(quoteBytes(std::string("\0\t\r'\xc8", 5)), R"("\000\t\r'\200")");
  EXPECT_EQ(formatFieldSuffix("name"), ".name");
  // A keyword cannot follow a dot in Luau, so it needs the bracket form, just like a name with a
  // space.
  EXPECT_EQ(formatFieldSuffix("end"), R"(["end"])");
  EXPECT_EQ(formatFieldSuffix("a b"), R"(["a b"])");
}

TEST(Literals, Numbers) {
  const double pi = 3.141592653589793;
  struct Case {
    double x;
    const char* text;
  };
  // Whole numbers stay plain at 15 digits, gain ".0" at 16 digits and use an exponent from 1e16.
  // Negative zero keeps its sign, which "0" would lose. Some multiples of pi are written with
  // math.pi, but pi / 3 stays a decimal. NaN and the infinities have no literal, so they become
  // divisions in parentheses.
  const Case cases[] = {
      {3, "3"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {0.00005, "5e-05"},
      {0.0001, "0.0001"},
      {9007199254740992.0, "9007199254740992.0"},
      {-0.0, "-0.0"},
      {0.0, "0"},
      {pi, "math.pi"},
      {pi / 3, "1.0471975511965976"},
      {-pi / 2, "-math.pi / 2"},
      {180 / pi, "180 / math.pi"},
      {1.5e300, "1.5e+300"},
      {-123456789012345.0, "-123456789012345"},
      {NAN, "(0/0)"},
      {INFINITY, "(1/0)"},
      {-INFINITY, "(-1/0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberLiteral(c.x), c.text);
  EXPECT_EQ(piLiteralCount(), 18u);
}

TEST(Tables, Patterns) {
  EXPECT_TRUE(RE2::FullMatch("abc_1", identPattern()));
  EXPECT_FALSE(RE2::FullMatch("1abc", identPattern()));
  EXPECT_TRUE(RE2::FullMatch("a.b.c", dottedPathPattern()));
  EXPECT_FALSE(RE2::FullMatch("a", dottedPathPattern()));
  std::string name, params;
  EXPECT_TRUE(
      RE2::PartialMatch("local function foo.bar(a, b)", funcHeaderPattern(), &name, &params));
  // The captured name begins right after the word function, so the space before it is included.
  EXPECT_EQ(name, " foo.bar");
  EXPECT_EQ(params, "a, b");
  std::string local;
  EXPECT_TRUE(RE2::PartialMatch("local x1 = 2", localNamePattern(), &local));
  EXPECT_EQ(local, "x1");
  EXPECT_TRUE(RE2::PartialMatch("t[\"a\"] = function(", funcAssignPattern()));
  EXPECT_TRUE(RE2::PartialMatch("if x then return end", oneLineGuardPattern()));
  EXPECT_TRUE(RE2::PartialMatch("y = 1", assignedNamePattern()));
  EXPECT_FALSE(RE2::PartialMatch("  ", firstWordPattern()));
}

// The scans give the patterns' answers and groups, on lines chosen around each rule of them.
TEST(Tables, ScansAgreeWithPatterns) {
  // Many lines differ from a neighbour in one detail: spacing, a line break, a missing word
  // boundary, a keyword used as a name, or bytes that are not valid UTF-8.
  const std::vector<std::string> lines = {
      "",
      "local",
      "local ",
      "local x",
      "local x1 = 2",
      "local  \t_y=3",
      "localx = 1",
      "local = 1",
      "local   = function(",
      "local 1 = 2",
      "local\nx = 1",
      "local\vx = 1",
      "local x\xc3\xa9 = 1",
      "local x: number = 1",
      "x = 1",
      "x == 1",
      "x.y = 1",
      "_ = f()",
      " x = 1",
      "x\r= 1",
      "function = 1",
      "t[\"a\"] = function(",
      "t.a.b = function (a)",
      "a.b[c] =function\t(",
      "local t.x = function(",
      "local f = functionx(",
      "f = function",
      "f = function\n(",
      "x = y = function(",
      "1x = function(",
      "a[1] = function(",
      "a b = function(",
      "if x then return end",
      "if x then return x end",
      "if(x)then break end",
      "if x then continue;end",
      "if x then\nreturn end",
      "if x\n then return end",
      "if x then return\nend",
      "if x then return x\n end",
      "ifx then return end",
      "if x xthen return end",
      "if x then returns end",
      "if x then return xend",
      "if x then return end ",
      "if x then return",
      "if x thenreturn end",
      "if then return end",
      "if a then b() end then return end",
      "if a then b then break end",
      "if x then return \"\xc3\xa9\" end",
      "if x then return \"\xff\" end",
      "if \xff then return end",
      "if x then return end\xc3\xa9",
  };
  for (const std::string& line : lines) {
    const re2::StringPiece text(line);
    std::string want;
    std::string_view got;
    const bool local = RE2::PartialMatch(text, localNamePattern(), &want);
    EXPECT_EQ(matchLocalName(line, &got), local) << line;
    // The names are compared only after a match, because after a miss the variables may still hold
    // the result of an earlier check.
    if (local) {
      EXPECT_EQ(got, want) << line;
    }
    const bool assigned = RE2::PartialMatch(text, assignedNamePattern(), &want);
    EXPECT_EQ(matchAssignedName(line, &got), assigned) << line;
    if (assigned) {
      EXPECT_EQ(got, want) << line;
    }
    EXPECT_EQ(matchesFuncAssign(line), RE2::PartialMatch(text, funcAssignPattern())) << line;
    EXPECT_EQ(matchesOneLineGuard(line), RE2::PartialMatch(text, oneLineGuardPattern())) << line;
  }
  // Each scan matches somewhere in the table, so the comparison is not only of failures.
  EXPECT_TRUE(matchLocalName("local x1 = 2", nullptr));
  // The scan takes "local" as an ordinary name here, since it checks the shape and not the keyword
  // list. A null output pointer asks for the answer alone.
  EXPECT_TRUE(matchAssignedName("local = 1", nullptr));
  EXPECT_TRUE(matchesFuncAssign("a.b[c] =function\t("));
  EXPECT_TRUE(matchesOneLineGuard("if x then\nreturn end"));
}

}  // namespace
}  // namespace decompiler

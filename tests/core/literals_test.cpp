#include "core/literals.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/tables.h"

namespace decompiler {
namespace {

TEST(Literals, Identifiers) {
  for (const char* s : {"", "1a", "a-b", "\xc3\xa9"}) EXPECT_FALSE(isIdentString(s)) << s;
  for (const char* s : {"_", "end", "a1"}) EXPECT_TRUE(isIdentString(s)) << s;
  EXPECT_FALSE(isIdentifier("end"));
  EXPECT_TRUE(isIdentifier("ends"));
  EXPECT_EQ(luauKeywords().size(), 22u);
  EXPECT_TRUE(isLuauKeyword("continue"));
}

TEST(Literals, QuoteBytes) {
  EXPECT_EQ(quoteBytes("A\"\\\n\x7f"), R"("A\"\\\n\127")");
  EXPECT_EQ(quoteBytes(std::string("\0\t\r'\xc8", 5)), R"("\000\t\r'\200")");
  EXPECT_EQ(formatFieldSuffix("name"), ".name");
  EXPECT_EQ(formatFieldSuffix("end"), R"(["end"])");
  EXPECT_EQ(formatFieldSuffix("a b"), R"(["a b"])");
}

TEST(Literals, Numbers) {
  const double pi = 3.141592653589793;
  struct Case {
    double x;
    const char* text;
  };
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

}  // namespace
}  // namespace decompiler

/*
 * Checks the low-level reading of single lines that scope and layout work can build on: masking
 * strings, splitting into tokens, stripping parameter lists, and judging where statements start
 * and end. The rows fix edge cases such as unterminated strings, nested braces and marker lines.
 * Where two functions answer the same question, one is used to check the other.
 */
#include <gtest/gtest.h>

#include "lines/lines.h"

namespace decompiler {
namespace {

TEST(Lexing, MaskStringLiterals) {
  struct Case {
    const char* in;
    const char* want;
  };
  // Each string shrinks to an empty pair of double quotes, and a backtick string keeps its holes
  // after that pair, so `hi {a} and {b}!` becomes ""{a}{b}. Braces inside a hole are counted, an
  // open string is closed, and single quotes are left as they are.
  const Case cases[] = {
      {"x = 1", "x = 1"},
      {"s = \"a`b\" .. y", "s = \"\" .. y"},
      {"s = `hi {a} and {b}!`", "s = \"\"{a}{b}"},
      {"s = \"a\\\"b\" .. c", "s = \"\" .. c"},
      {"s = `x{f({1})}y`", "s = \"\"{f({1})}"},
      {"s = `a{`in{z}`}b`", "s = \"\"{\"\"{z}}"},
      {"s = \"open", "s = \"\""},
      {"s = 'single'", "s = 'single'"},
  };
  for (const Case& c : cases) EXPECT_EQ(maskStringLiterals(c.in), c.want) << c.in;
}

TEST(Lexing, Tokens) {
  struct Case {
    std::string in;
    std::vector<std::string> want;
  };
  // A name after a single dot or a colon yields no token, though the dot or colon does: t.y gives
  // t and a dot. Digits come one by one, so 12 is two tokens, and strings vanish.
  const Case cases[] = {
      {"x = t.y + 12", {"x", "=", "t", ".", "+", "1", "2"}},
      {"a .. b", {"a", "..", "b"}},
      {"f(\"r1\")", {"f", "(", ")"}},
      {"o:m(...)", {"o", ":", "(", "...", ")"}},
      {"a.b.c", {"a", ".", "."}},
      {"x = \"s\".len", {"x", "=", "."}},
      {"é = 1", {"é", "=", "1"}},
      {makeExactLineTag(4), {}},
      {std::string(kLineGapSentinel), {"-", "-", std::string(1, '\0')}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.in), c.want) << c.in;
  // tokenizeInto appends.
  std::vector<std::string> buf{"keep"};
  tokenizeInto("a b", buf);
  EXPECT_EQ(buf, (std::vector<std::string>{"keep", "a", "b"}));
}

TEST(Lexing, StatementStart) {
  struct Case {
    std::string in;
    bool want;
  };
  // Only unindented lines can start a statement. A closing keyword must stand as a word, so
  // endpoint passes, and a gap marker counts as a start while a line tag does not.
  const Case cases[] = {
      {"end)", false},
      {"endpoint = 1", true},
      {"end1 = 1", false},
      {"  x = 1", false},
      {"\tx = 1", false},
      {"", false},
      {"elseif x then", false},
      {"}", false},
      {"x = 1", true},
      {makeExactLineTag(3), false},
      {std::string(kLineGapSentinel), true},
      {"until x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(statementStart(c.in), c.want) << c.in;
}

TEST(Lexing, StripParameters) {
  StrippedParams p = stripParameters("local f = function(a, b: number, ...)");
  EXPECT_EQ(p.line, "local f = function()");
  ASSERT_TRUE(p.params.has_value());
  EXPECT_EQ(*p.params, (NameSet{"a", "b"}));

  p = stripParameters("local function g (x)");
  EXPECT_EQ(p.line, "local function g()");
  EXPECT_EQ(*p.params, (NameSet{"x"}));

  // The set is present but empty here, unlike for x = 1 below, where the optional holds nothing.
  p = stripParameters("myfunction(x)");
  EXPECT_EQ(p.line, "myfunction(x)");
  ASSERT_TRUE(p.params.has_value());
  EXPECT_TRUE(p.params->empty());

  p = stripParameters("x = 1");
  EXPECT_FALSE(p.params.has_value());

  p = stripParameters("f(function(a, t: {x: (number) -> ()}) end, \"s\")");
  EXPECT_EQ(p.line, "f(function() end, \"\")");
  EXPECT_EQ(*p.params, (NameSet{"a", "t"}));

  p = stripParameters("function broken(a");
  EXPECT_EQ(p.line, "function broken(a");

  NameSet names;
  // Commas inside braces do not split, so {b, c} is one piece and no name; the dots and 1x are no
  // names either.
  extractParamNames("a, {b, c}, d: {[string]: number}, ...: any, 1x", names);
  EXPECT_EQ(names, (NameSet{"a", "d"}));
}

// hasParameter answers what stripParameters' parameter set says, for lines with and without a
// parameter list.
TEST(Lexing, HasParameter) {
  const std::vector<std::string> lines = {
      "local f = function(a, b: number, ...)",
      "  local function g (x)",
      "myfunction(x)",
      "x = 1",
      "f(function(a, t: {x: (number) -> ()}) end, \"function(s)\")",
      "function broken(a",
      "print(\"function(a)\")",
  };
  for (const std::string& line : lines)
    for (std::string_view name : {"a", "b", "s", "t", "x", "..."}) {
      // The optional is tested before its set is read, so a line without a parameter list counts
      // as not having the name.
      const StrippedParams sp = stripParameters(line);
      EXPECT_EQ(hasParameter(line, name), sp.params && sp.params->count(std::string(name)) != 0)
          << line << " / " << name;
    }
  EXPECT_TRUE(hasParameter("local function g (x)", "x"));
  EXPECT_FALSE(hasParameter("print(\"function(a)\")", "a"));
}

TEST(Lexing, StatementEndAndHelpers) {
  Lines ifElse{"if x then", "    y()", "", "else", "    z()", "end", "w()"};
  // The result is one past the statement. The else at 3 is left outside, while the end in the next
  // case is included.
  EXPECT_EQ(statementEnd(ifElse, 0, 0), 3);
  Lines ifEnd{"if x then", "    y()", "end", "w()"};
  EXPECT_EQ(statementEnd(ifEnd, 0, 0), 3);
  Lines call{"f(", "    1", ")", "g()"};
  EXPECT_EQ(statementEnd(call, 0, 0), 3);
  EXPECT_EQ(statementEnd({"x"}, 0, 0), 1);

  EXPECT_TRUE(isCloseBlock("end"));
  EXPECT_TRUE(isCloseBlock("end)"));
  EXPECT_TRUE(isCloseBlock("})"));
  EXPECT_FALSE(isCloseBlock("ending"));
  EXPECT_FALSE(isCloseBlock("else"));

  EXPECT_TRUE(isGeneratedReg("r12", "r"));
  EXPECT_FALSE(isGeneratedReg("r", "r"));
  EXPECT_FALSE(isGeneratedReg("r1a", "r"));
  EXPECT_FALSE(isGeneratedReg("x1", "r"));

  EXPECT_EQ(splitTopLevelParams(""), (std::vector<std::string>{""}));
  // The surplus ] and ) do not push the nesting depth below zero, so the comma before g still
  // splits. Blanks around the pieces are kept.
  EXPECT_EQ(splitTopLevelParams("a, f(b, c), {d, e}]) , g"),
            (std::vector<std::string>{"a", " f(b, c)", " {d, e}]) ", " g"}));
  EXPECT_EQ(indentOf("    \tx"), 4);
}

TEST(Lexing, AppendSplitAtLineFeeds) {
  struct Case {
    std::string_view text;
    Lines want;
  };
  // A text with n line feeds gives n + 1 lines, so an empty text still adds one empty line.
  const Case cases[] = {
      {"a = 1", {"a = 1"}},
      {"", {""}},
      {"if x then\n    y()\nend", {"if x then", "    y()", "end"}},
      {"a\n", {"a", ""}},
      {"\n\n", {"", "", ""}},
  };
  for (const Case& c : cases) {
    Lines out{"kept"};
    appendSplit(out, c.text);
    Lines want{"kept"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(out, want) << c.text;
  }
}

}  // namespace
}  // namespace decompiler

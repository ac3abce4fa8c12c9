/*
 * Checks the text-level handling of names in Luau source lines: finding, replacing and collecting
 * identifiers, recognising declarations, and locating where a block or a function body ends. Most
 * tests walk a table of inputs with expected results and stream the input or a description into
 * the assertion, so a failure names its row. A name counts where it is free in code: fields,
 * methods, strings, comments and names bound by parameters are left alone. Positions are
 * zero-based line indices or character offsets.
 */
#include <gtest/gtest.h>

#include "core/text.h"
#include "lines/lines.h"

namespace decompiler {
namespace {

// Two dots and one dot are told apart: in s .. r1 the name is an operand and is replaced, while
// t.r1 names a field and stays. Names match whole, so r10 is not touched by r1.
TEST(Identifiers, ReplaceIdentInLine) {
  struct Case {
    const char* line;
    const char* want;  // r1 replaced by "count"
  };
  const Case cases[] = {
      {"r1 = t.r1 + \"r1\" .. r1 -- r1", "count = t.r1 + \"r1\" .. count -- r1"},
      {"function r1(a)", "function count(a)"},
      {"s = `r1 {r1} r1`", "s = `r1 {count} r1`"},
      {"t : r1()", "t : r1()"},
      {"s .. r1", "s .. count"},
      {"r10 = r1", "r10 = count"},
      {"x = 0xr1", "x = 0xr1"},  // the part after 0 reads as the identifier "xr1"
      // Parameters shadow the name up to the function's matching "end" ...
      {"local f = function(r1, r2) return r1 end", "local f = function(r1, r2) return r1 end"},
      // ... and no further.
      {"f(function(r1) return r1 end, r1)", "f(function(r1) return r1 end, count)"},
      {"f(function(r1) if r1 then do r1() end end return r1 end, r1)",
       "f(function(r1) if r1 then do r1() end end return r1 end, count)"},
      {"f(function(r1) local y = if r1 then 1 else 2 return r1 end, r1)",
       "f(function(r1) local y = if r1 then 1 else 2 return r1 end, count)"},
      {"f(function(r1) repeat r1() until r1 return r1 end, r1)",
       "f(function(r1) repeat r1() until r1 return r1 end, count)"},
      // A function whose parameters do not bind the name replaces inside its body.
      {"f(function(a) return r1 end)", "f(function(a) return count end)"},
      // A parameter list without its ")" keeps the rest of the line.
      {"f(function(r1, r2", "f(function(r1, r2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(replaceIdentInLine(c.line, "r1", "count"), c.want) << c.line;
  // An empty name matches nothing; the line comes back without y inserted anywhere.
  EXPECT_EQ(replaceIdentInLine("x = 1", "", "y"), "x = 1");
}

TEST(Identifiers, IdentInText) {
  struct Case {
    const char* text;
    bool want;
  };
  const Case cases[] = {
      {"x.r1", false},  {"r10", false},    {"f(r1)", true}, {"\"r1\"", false},
      {"-- r1", false}, {"a . r1", false}, {"a..r1", true}, {"function(r1) return r1 end", false},
  };
  for (const Case& c : cases) EXPECT_EQ(identInText(c.text, "r1"), c.want) << c.text;
  EXPECT_FALSE(identInText("r1", ""));
}

TEST(Identifiers, CollectReserved) {
  std::set<std::string> out;
  // The prefix r marks generated names, which are left out when digits follow it; the empty fourth
  // argument filters nothing. Table keys before = are skipped, while keywords such as local are
  // kept.
  collectReservedInto({"local t = {size = 1, total = n}"}, "r", "", out);
  EXPECT_EQ(out, (std::set<std::string>{"local", "t", "n"}));
  out.clear();
  collectReservedInto({"r12 = foo", "x = a .. b", "y = p.q -- comment z"}, "r", "", out);
  EXPECT_EQ(out, (std::set<std::string>{"foo", "x", "a", "b", "y", "p"}));
  out.clear();
  collectReservedInto({"    key = value,", "if a == b then"}, "r", "", out);
  EXPECT_EQ(out, (std::set<std::string>{"value", "if", "a", "b", "then"}));
  std::unordered_set<std::string> filtered;
  // With count as the filter, names that do not begin with it are dropped: x, y and local go,
  // count and count2 stay.
  collectReservedInto({"local count = count2 + x", "y = 1"}, "r", "count", filtered);
  EXPECT_EQ(filtered, (std::unordered_set<std::string>{"count", "count2"}));
  // One line's names in order, each use listed (tabs and vertical tabs are blanks, a hole of a
  // backtick string is code, a double-quoted string and a comment are not).
  std::vector<std::string_view> names;
  collectReservedOfLine("\tx = `a{b}c` .. \"s\" .. x\v+ y1 + r3 -- z", "r", names);
  EXPECT_EQ(names, (std::vector<std::string_view>{"x", "b", "x", "y1"}));

  // Many names repeated in shifting orders: the set holds exactly the names the lines list.
  Lines many;
  // The modulus wraps the numbers into a0 to a89, so the lines overlap: k = 12 starts at a84, k =
  // 13 at a1.
  for (int k = 0; k < 30; ++k) {
    std::string l = concat("local v", std::to_string(k), " = ");
    for (int j = 0; j < 12; ++j) l += concat("a", std::to_string((k * 7 + j * 5) % 90), " + ");
    many.push_back(concat(l, "math.floor(x)"));
  }
  // The single-line function serves as the reference; the ordered and the hashed result must both
  // equal the union of its lists.
  std::set<std::string> want;
  for (const std::string& l : many) {
    names.clear();
    collectReservedOfLine(l, "r", names);
    want.insert(names.begin(), names.end());
  }
  std::set<std::string> got;
  collectReservedInto(many, "r", "", got);
  EXPECT_EQ(got, want);
  std::unordered_set<std::string> gotHashed;
  collectReservedInto(many, "r", "", gotHashed);
  EXPECT_EQ(gotHashed, (std::unordered_set<std::string>(want.begin(), want.end())));
}

TEST(Identifiers, DeclarationTests) {
  EXPECT_EQ(stripNativeAttr("@native   local function f()"),
            (std::pair<std::string, bool>{"local function f()", true}));
  // The attribute must stand at the very start of the line; one leading blank leaves it in place.
  EXPECT_EQ(stripNativeAttr(" @native f()"), (std::pair<std::string, bool>{" @native f()", false}));
  EXPECT_TRUE(localFuncDeclaresName("@native local function f(a)", "f"));
  EXPECT_FALSE(localFuncDeclaresName("local function fg(a)", "f"));
  EXPECT_TRUE(isFuncDeclHeader("x = function(a)"));
  EXPECT_TRUE(isFuncDeclHeader("function t.m(a)"));
  EXPECT_FALSE(isFuncDeclHeader("x = functions(a)"));
  EXPECT_TRUE(localDeclaresName("local a, b: number = 1, 2", "b"));
  EXPECT_TRUE(localDeclaresName("local a", "a"));
  EXPECT_FALSE(localDeclaresName("local function a()", "a"));
  EXPECT_FALSE(localDeclaresName("local a = b", "b"));
}

TEST(Identifiers, BlockEnd) {
  std::string sentinel(kLineGapSentinel);
  Lines lines{"if x then", "    a()", "", sentinel, "    b()", "  " + makeExactLineTag(4), "end"};
  EXPECT_EQ(blockEnd(lines, 0, 4), 5);  // the less indented tag ends the block
  Lines rep{"repeat", "    if y then", "        a()", "    until z", "    q()"};
  EXPECT_EQ(blockEnd(rep, 1, 8), 4);
  EXPECT_EQ(blockEnd(rep, 1, 0), 5);
  EXPECT_EQ(blockEnd(rep, 3, 12), 4);
}

TEST(Identifiers, LowerCamel) {
  struct Case {
    const char* in;
    const char* want;
  };
  // In a run of capitals the last one stays when a lower-case letter follows, since it begins the
  // next word: NPCModel gives npcModel. The literal with the bytes C1 81 is split before B because
  // a hex escape would otherwise take B in as another digit.
  const Case cases[] = {
      {"Part", "part"},
      {"GUI", "gui"},
      {"part", "part"},
      {"NPCModel", "npcModel"},
      {"UIGradient", "uiGradient"},
      {"ABc", "aBc"},
      {"", ""},
      {"ÉCran", "éCran"},
      {"Éclair", "éclair"},
      {"X1", "x1"},
      // Bytes that are not characters (a stray continuation byte, an overlong form) are kept.
      {"AB\x80", "aB\x80"},
      {"ABc\xE0\x80\x80", "aBc\xE0\x80\x80"},
      {"\xC1\x81"
       "B",
       "\xC1\x81"
       "B"},
  };
  for (const Case& c : cases) EXPECT_EQ(lowerCamel(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace decompiler

namespace decompiler {
namespace {

// The body of a function literal binding a name ends at its matching "end", whatever the layout.
TEST(Identifiers, BoundFunctionBodyEnd) {
  struct Case {
    const char* what;
    Lines lines;
    BoundBodyEnd::Kind kind;
    // The index of the line holding the closing end; after is the offset just past that word. In "
    // return r5 end, 1" that is 4 blanks plus 13 characters, 17.
    int line;
    size_t after;
  };
  // With two functions binding r5, the first end on the last line closes the inner one and the
  // second the outer, which gives offset 4 + 3 = 7.
  const Case cases[] = {
      {"indented body", {"g(function(r5)", "    return r5", "end)"}, BoundBodyEnd::Found, 2, 3},
      {"body not indented under a continuation line",
       {"    and function(r5)", "    return -r5", "end or r5"},
       BoundBodyEnd::Found,
       2,
       3},
      {"nested blocks, an if-expression and keywords in strings and comments",
       {"x = function(r5)", "    if r5 then -- end", "        y = if r5 then \"end\" else 2",
        "    end", "    repeat", "    until r5", "    return r5 end, 1"},
       BoundBodyEnd::Found,
       6,
       17},
      {"a function of the header line that ends on it",
       {"f(function(r5) return r5 end)", "end"},
       BoundBodyEnd::None,
       -1,
       0},
      {"the parameter belongs to another function",
       {"g(function(a)", "    return r5", "end)"},
       BoundBodyEnd::None,
       -1,
       0},
      {"the outermost binding function counts",
       {"g(function(r5) return function(r5)", "    return r5", "end end)"},
       BoundBodyEnd::Found,
       2,
       7},
      {"no end", {"g(function(r5)", "    return r5"}, BoundBodyEnd::Unclear, -1, 0},
      {"the first end closes it",
       {"    and function(r5)", "end", "end"},
       BoundBodyEnd::Found,
       1,
       3},
  };
  for (const Case& c : cases) {
    BoundBodyEnd e = boundFunctionBodyEnd(c.lines, 0, "r5");
    EXPECT_EQ(e.kind, c.kind) << c.what;
    EXPECT_EQ(e.line, c.line) << c.what;
    EXPECT_EQ(e.after, c.after) << c.what;
  }
  EXPECT_EQ(boundFunctionBodyEnd({"x"}, 3, "r5").kind, BoundBodyEnd::None);
}

}  // namespace
}  // namespace decompiler

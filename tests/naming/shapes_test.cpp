// The hand scanners of the naming rules give the answers and captures of the expressions they
// stand for, on a table of texts widened with every prefix, every suffix and variants of spacing
// and bytes.
#include "naming/shapes.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace decompiler {
namespace {

using Views = std::vector<std::string_view>;
using Scanner = std::function<bool(std::string_view, Views&)>;

// One row pairs an expression with the scanner that must agree with it, both on whether a text
// matches and on what the groups capture.
struct Shape {
  const char* pattern;
  RE2::Anchor anchor;  // UNANCHORED for a partial match, ANCHOR_BOTH for a full one
  // Must equal the number of groups in the pattern, because it sets how many slots are read from
  // both sides. The test checks it against RE2's own count before matching.
  int captures;
  // Slot k of the vector receives group k + 1 of the pattern. The caller sizes the vector
  // beforehand, since the lambdas write by index and don't grow it.
  Scanner scan;
};

// The table is built on the first call and kept for the life of the program, so returning a
// reference is valid.
const std::vector<Shape>& shapes() {
  // A pattern that uses ^ or $ with UNANCHORED is still held to that end of the text; the other
  // end is free. The R"re( delimiter is needed where a pattern contains a parenthesis followed by
  // a quote, which would close a plain R"( literal early. The matchNameOp rows show its modes: a
  // fixed right operand such as "1", an empty operand with a second slot when the right side is a
  // name, and a final true for the form that starts with #.
  static const std::vector<Shape> kShapes = {
      {R"(^(?:@native\s+)?(?:local\s+)?function\s+([A-Za-z_][A-Za-z0-9_.]*)\s*\((.*)\)(?:\s*:\s*.*)?$)",
       RE2::ANCHOR_BOTH, 2,
       [](std::string_view t, Views& c) { return matchFuncDecl(t, c[0], c[1]); }},
      {R"(^([A-Za-z_][A-Za-z0-9_.]*\.[A-Za-z_][A-Za-z0-9_]*)\s*=\s*([A-Za-z_][A-Za-z0-9_]*)$)",
       RE2::ANCHOR_BOTH, 2,
       [](std::string_view t, Views& c) { return matchFieldAlias(t, c[0], c[1]); }},
      {R"(^(?:@native\s+)?(?:local\s+)?function\s+([A-Za-z_][A-Za-z0-9_.:]*)\s*\()",
       RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchNamedFuncHead(t, c[0]); }},
      {R"(^(?:local\s+)?([A-Za-z_][A-Za-z0-9_.]*)\s*=\s*function\s*\()", RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchAssignedFuncHead(t, c[0]); }},
      {R"(^[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*\.([A-Za-z_][A-Za-z0-9_]*)$)",
       RE2::UNANCHORED, 1, [](std::string_view t, Views& c) { return matchFieldPath(t, c[0]); }},
      {R"re(:GetService\("([A-Za-z_][A-Za-z0-9_]*)"\)$)re", RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchGetService(t, c[0]); }},
      {R"re(^[A-Za-z_][A-Za-z0-9_]*\.LocalPlayer\s+or\s+)re", RE2::UNANCHORED, 0,
       [](std::string_view t, Views&) { return matchLocalPlayerOr(t); }},
      {R"re(:(?:FindFirstChild|WaitForChild|FindFirstChildOfClass|FindFirstChildWhichIsA)\("([A-Za-z_][A-Za-z0-9_]*)"(?:,[^)]*)?\)$)re",
       RE2::UNANCHORED, 1, [](std::string_view t, Views& c) { return matchFindChild(t, c[0]); }},
      {R"re(^Instance\.new\("([A-Za-z_][A-Za-z0-9_]*)"(?:,|\)))re", RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchInstanceNew(t, c[0]); }},
      {R"re(\.([A-Za-z_][A-Za-z0-9_]*):Connect\()re", RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchConnectField(t, c[0]); }},
      {R"re(^([A-Z][A-Za-z0-9_]*)\.new\()re", RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchClassNew(t, c[0]); }},
      {R"re(^([A-Za-z_][A-Za-z0-9_]*)\s+and\s+([A-Za-z_][A-Za-z0-9_]*)$)re", RE2::UNANCHORED, 2,
       [](std::string_view t, Views& c) { return matchNameAndName(t, c[0], c[1]); }},
      {R"(([A-Za-z_][A-Za-z0-9_]*)?\.([A-Za-z_][A-Za-z0-9_]*):(?:Connect|Once|ConnectParallel)\(\s*$)",
       RE2::UNANCHORED, 2,
       [](std::string_view t, Views& c) { return matchSignalConnect(t, c[0], c[1]); }},
      {R"(\.([A-Za-z_][A-Za-z0-9_]*)\s*=\s*$)", RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchDotFieldAssignTail(t, c[0]); }},
      {R"((?:^|[\s,{.])([A-Za-z_][A-Za-z0-9_]*)\s*=\s*$)", RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchFieldAssignTail(t, c[0]); }},
      {R"([.:]([A-Za-z_][A-Za-z0-9_]*)$)", RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchMemberTail(t, c[0]); }},
      {R"(^[A-Za-z_][A-Za-z0-9_.]*\.([A-Za-z_][A-Za-z0-9_]*)\s*=$)", RE2::ANCHOR_BOTH, 1,
       [](std::string_view t, Views& c) { return matchMemberAssignHead(t, c[0]); }},
      {R"(^([A-Za-z_][A-Za-z0-9_]*)\s*=$)", RE2::ANCHOR_BOTH, 1,
       [](std::string_view t, Views& c) { return matchNameAssignHead(t, c[0]); }},
      {R"re(^([A-Za-z_][A-Za-z0-9_]*)\.__index\s*=\s*([A-Za-z_][A-Za-z0-9_]*)$)re",
       RE2::ANCHOR_BOTH, 2,
       [](std::string_view t, Views& c) { return matchIndexAssign(t, c[0], c[1]); }},
      {R"re(^(@native\s+)?function\s+([A-Za-z_][A-Za-z0-9_]*)\.([A-Za-z_][A-Za-z0-9_]*)\((.*)\)$)re",
       RE2::ANCHOR_BOTH, 4,
       [](std::string_view t, Views& c) { return matchFieldFuncDecl(t, c[0], c[1], c[2], c[3]); }},
      {"[a-z]+[0-9]+", RE2::ANCHOR_BOTH, 0,
       [](std::string_view t, Views&) { return isLowerThenDigits(t); }},
      {R"(^(?:[A-Za-z_][A-Za-z0-9_]*\.)*([A-Za-z_][A-Za-z0-9_]*)\[[^\[\]]+\]$)", RE2::ANCHOR_BOTH,
       1, [](std::string_view t, Views& c) { return matchIndexedElement(t, c[0]); }},
      {R"(^[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*\.([A-Za-z_][A-Za-z0-9_]*)\s+or\s+)"
       R"((?:"[^"]*"|-?[0-9][0-9.]*|true|false|\{\})$)",
       RE2::ANCHOR_BOTH, 1,
       [](std::string_view t, Views& c) { return matchFieldOrDefault(t, c[0]); }},
      {R"re(^setmetatable\(\s*\{.*\}\s*,\s*[A-Za-z_][A-Za-z0-9_]*\s*\)$)re", RE2::ANCHOR_BOTH, 0,
       [](std::string_view t, Views&) { return matchSetmetatableLiteral(t); }},
      {R"(^-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?$)", RE2::ANCHOR_BOTH, 0,
       [](std::string_view t, Views&) { return isPlainDecimal(t); }},
      {R"(^(?:os\.clock|os\.time|clock|tick|time|TimeNow|[A-Za-z_][A-Za-z0-9_]*TimeNow)\(\)$)",
       RE2::ANCHOR_BOTH, 0, [](std::string_view t, Views&) { return matchTimeRead(t); }},
      {R"(^(?:task\.)?delay\()", RE2::UNANCHORED, 0,
       [](std::string_view t, Views&) { return matchTaskCall(t, "delay"); }},
      {R"(^(?:task\.)?spawn\()", RE2::UNANCHORED, 0,
       [](std::string_view t, Views&) { return matchTaskCall(t, "spawn"); }},
      {R"(^(?:Make|Create|Build|New|Get|Find|Load)([A-Z][a-z][A-Za-z0-9_]*)\()", RE2::UNANCHORED, 1,
       [](std::string_view t, Views& c) { return matchFactoryCall(t, c[0]); }},
      {R"(^#([A-Za-z_][A-Za-z0-9_]*)$)", RE2::ANCHOR_BOTH, 1,
       [](std::string_view t, Views& c) { return matchLengthOf(t, c[0]); }},
      {R"(^#([A-Za-z_][A-Za-z0-9_]*)\s*\+\s*1$)", RE2::ANCHOR_BOTH, 1,
       [](std::string_view t, Views& c) { return matchNameOp(t, "+", "1", c[0], nullptr, true); }},
      {R"(^([A-Za-z_][A-Za-z0-9_]*)\s*//\s*2$)", RE2::ANCHOR_BOTH, 1,
       [](std::string_view t, Views& c) { return matchNameOp(t, "//", "2", c[0]); }},
      {R"(^([A-Za-z_][A-Za-z0-9_]*)\s*\*\s*2$)", RE2::ANCHOR_BOTH, 1,
       [](std::string_view t, Views& c) { return matchNameOp(t, "*", "2", c[0]); }},
      {R"(^([A-Za-z_][A-Za-z0-9_]*)\s*\+\s*1$)", RE2::ANCHOR_BOTH, 1,
       [](std::string_view t, Views& c) { return matchNameOp(t, "+", "1", c[0]); }},
      {R"(^([A-Za-z_][A-Za-z0-9_]*)\s*-\s*([A-Za-z_][A-Za-z0-9_]*)$)", RE2::ANCHOR_BOTH, 2,
       [](std::string_view t, Views& c) { return matchNameOp(t, "-", "", c[0], &c[1]); }},
  };
  return kShapes;
}

// Texts that each shape takes or nearly takes, and texts no shape expects.
const std::vector<std::string>& seedTexts() {
  // Near misses matter as much as hits, since they show where a scanner accepts too much. Some
  // seeds test backtracking: in "function f(a) ) :x ) junk" the last parenthesis can't end the
  // parameters because " junk" is no annotation, so the first pattern falls back to the one before
  // ":x" and captures "a) ". Others pair a valid two-byte character with a lone \xff, because RE2
  // reads text as UTF-8 and a dot or negated class does not take an invalid byte. A dot does not
  // take a newline either.
  static const std::vector<std::string> kSeeds = {
      "",
      " ",
      "\"",
      "function f(a, b)",
      "local function giveCoins(player, amount)",
      "@native local function M.f(x: number): boolean",
      "@native  function fast(...)",
      "function M.give(a: (number) -> (), b: string?): (boolean, number)",
      "function f(a) return g(b) end",
      "function f() :x",
      "function f(a) ) :x ) junk",
      "function  f  (  )  ",
      "local function(x)",
      "local local function f()",
      "function M:method(x)",
      "function 9f()",
      "functionf()",
      "local\tfunction\tf\t(a)",
      "function f(\"\xc3\xa9\")",
      "function f(a)\n: x",
      "function f(s = \"a\\\"b\") --[[ ) ]] -- )",
      "M.alias = giveCoins",
      "M.alias=giveCoins",
      "a.b.c = d",
      "a. = b",
      "a.9 = b",
      "a.b = 9c",
      "a.b = c d",
      "a = b",
      ".a = b",
      "M.new = function(self)",
      "local f = function (x)",
      "local = function()",
      "localx = function()",
      "a.b.c = function",
      "x = functions()",
      "local handler = function(player) print(\"= function(\") end",
      "game:GetService(\"Players\")",
      "game:GetService(\"9Players\")",
      "game:GetService(\"\")",
      "x:GetService('Players')",
      "game:GetService(\"Run\" .. s)",
      "Players.LocalPlayer or Players.PlayerAdded:Wait()",
      "Players.LocalPlayer  or\tx",
      "Players.LocalPlayeror x",
      "a.b.LocalPlayer or x",
      "Players.LocalPlayer or",
      "workspace:FindFirstChild(\"Part\")",
      "x:WaitForChild(\"Remotes\", 5)",
      "x:WaitForChild(\"Remotes\", f(5))",
      "a:FindFirstChildOfClass(\"Humanoid\")",
      "a:FindFirstChildWhichIsA(\"BasePart\", true)",
      "a:FindFirstChild(\"A\"):FindFirstChild(\"B\")",
      "a:FindFirstChild(\"A\", \"\xc3\xa9\")",
      "a:FindFirstChild(\"A\", \"\xff\")",
      "a:FindFirstChild(\"A\",\n\"b\")",
      "a:FindFirstChild(\"A\" , 1)",
      "a:FindFirstChild(\"x:WaitForChild(\"B\")",
      "Instance.new(\"Part\")",
      "Instance.new(\"Part\", workspace)",
      "Instance.new(\"Part\" )",
      "Instance.new(\"9Part\")",
      "Instance.new(Part)",
      "obj.Changed:Connect(function()",
      "a.b:Connect(f) .c:Connect(g)",
      "9a.b:Connect(",
      "Class.new(x)",
      "class.new(x)",
      "Vector3.new(1, 2, 3)",
      "Class.New(x)",
      "ok and value",
      "ok  and\tvalue",
      "ok andvalue",
      "ok and 9",
      "{ key = value, other = x }",
      "a == b",
      "t.x = y = z",
      "9abc = d",
      "abc.def=ghi;",
      "a = b.c",
      "Players.PlayerAdded:Connect(",
      "game.Players.PlayerAdded:Connect(  ",
      "x.y:Once(",
      "x.y:ConnectParallel(",
      "x.y:ConnectParallelX(",
      ".y:Connect(",
      "99.y:Connect(",
      "a9b.y:Connect(",
      "x.y:Connect  (",
      "x:y:Connect(",
      "t.onClick =",
      "t.onClick = ",
      "t.9x =",
      "{ key =",
      "f(a,key =",
      "local x =",
      "key =",
      "a.b =\n",
      "x ==",
      "obj.method",
      "obj:method",
      "obj:9method",
      "method",
      "obj:method(x) + a:b (c) :d( e::f(",
      "a : b(c)",
      "self.items =",
      "self.items  =",
      "a..b =",
      "a.b.=",
      "a.9 =",
      "items=",
      "items = ",
      "Class.__index = Class",
      "Class.__index=Other",
      "Class.__index = Class.x",
      "a.b.__index = c",
      "function Class.method(self, x)",
      "@native function Class.method(self, x)",
      "@nativefunction Class.method()",
      "function Class.method (self)",
      "function Class:method(self)",
      "function a.b.c(x)",
      "function a.b()x)",
      "function a.b(x) end",
      "tbl12",
      "tbl",
      "12",
      "Tbl1",
      "t1x",
      "self.items[i]",
      "players[#players]",
      "a.b[]",
      "a.b[c[d]]",
      "a.b[c] [d]",
      "a.9b[c]",
      "a[\xc3\xa9]",
      "a[\xff]",
      "a[\n]",
      "obj.name or \"anon\"",
      "opts.list or {}",
      "opts.list or { }",
      "a.b.c or -1.5",
      "a.b or -x",
      "a.b or 1e5",
      "a.b or 12..3",
      "a.b or true",
      "a.b or falsey",
      "a or 1",
      "a.b  or\t\"x\\\"y\"",
      "a.b or \"\xc3\xa9\"",
      "a.b or \"\xff\"",
      "a.b or \"\"",
      "setmetatable({}, Class)",
      "setmetatable( { a = 1 } , mt )",
      "setmetatable({a = {}}, {__index = x})",
      "setmetatable({}, 9x)",
      "setmetatable({},Class)x",
      "setmetatable({ \"\xc3\xa9\" }, mt)",
      "setmetatable({ \"\xff\" }, mt)",
      "setmetatable({\n}, mt)",
      "setmetatable{}, mt)",
      "setmetatable({, mt)",
      "0",
      "-0.5",
      "10.25",
      "007",
      "0.",
      ".5",
      "1.2.3",
      "-",
      "--1",
      "1e5",
      "os.clock()",
      "os.time()",
      "tick()",
      "workspace:GetServerTimeNow()",
      "GetServerTimeNow()",
      "TimeNow()",
      "9TimeNow()",
      "tick ()",
      "task.delay(1, f)",
      "delay(1)",
      "task.spawn(f)",
      "task .spawn(f)",
      "taskspawn(f)",
      "spawn (f)",
      "CreateButton(parent)",
      "MakeXy(",
      "Getx(",
      "GetX(",
      "GetXy",
      "FindXy_z9(a)",
      "Load(",
      "#items",
      "#items + 1",
      "#items+1",
      "# items",
      "#9",
      "index // 2",
      "index//2",
      "index / / 2",
      "index * 2",
      "left + 1",
      "left + 10",
      "left +1 ",
      "expiry - now",
      "expiry - -now",
      "a-b",
      "a - b - c",
      "x\v= y",
      "x\f=\ry",
      "--[[ a.b = c ]]",
      "[==[ x.y = z ]==]",
      "print(\"it's \\\"quoted\\\" = x\")",
      "caf\xc3\xa9.x = y",
      "a\xff.b = c",
  };
  return kSeeds;
}

// The seeds with every prefix, every suffix, and each space turned into other spacing.
std::vector<std::string> widenedTexts() {
  // The set drops repeats, such as the empty prefix that each seed yields, and its sorted order
  // keeps the sequence of texts the same from run to run.
  std::set<std::string> out;
  for (const std::string& s : seedTexts()) {
    // The bound includes s.size(), so the whole seed and the empty string both appear. For "a-b"
    // the cuts give "", "a", "a-" and "a-b", then "a-b", "-b", "b" and "". A cut inside a
    // multi-byte character leaves invalid UTF-8, which tests the scanners on broken bytes too.
    for (size_t k = 0; k <= s.size(); ++k) {
      out.insert(s.substr(0, k));
      out.insert(s.substr(k));
    }
    // Tab and newline count as \s in RE2, but the vertical tab and the no-break space \xc2\xa0 do
    // not, so those variants must stop a match where the pattern wants spacing. The empty string
    // tests whether spacing is required or optional.
    for (const char* space : {"\t", "\n", "\v", "", "  ", "\xc2\xa0"}) {
      std::string v;
      // Each space in the seed is replaced, also those inside quotes, while tabs and other bytes
      // are copied as they are.
      for (char c : s) v += c == ' ' ? std::string(space) : std::string(1, c);
      out.insert(v);
    }
    // Without multi-line mode, $ in RE2 matches at the very end and not before a final newline, so
    // "a.b.c = d" stops matching its pattern once the newline is added.
    out.insert(s + "\n");
    // A zero-width space in front moves the seed three bytes along: patterns tied to the start
    // must now fail, while free ones must still match and report the shifted place.
    out.insert("\xe2\x80\x8b" + s);
  }
  return {out.begin(), out.end()};
}

TEST(Shapes, ScannersMatchTheirPatterns) {
  // Built once for the whole table. The captures of both sides are views into these strings, so
  // the vector must stay unchanged while they are compared.
  const std::vector<std::string> texts = widenedTexts();
  for (const Shape& shape : shapes()) {
    const RE2 re(shape.pattern);
    ASSERT_TRUE(re.ok()) << shape.pattern;
    // A wrong count ends the test here, before it can be used to index the group array below.
    ASSERT_EQ(re.NumberOfCapturingGroups(), shape.captures);
    int matched = 0;
    for (const std::string& text : texts) {
      // Room for the whole match and four captures, the largest number in the table, used by the
      // matchFieldFuncDecl row.
      re2::StringPiece groups[5];
      // One more than the captures is asked for because groups[0] holds the whole match.
      const bool want = re.Match(text, 0, text.size(), shape.anchor, groups, shape.captures + 1);
      // Four slots cover the largest row, and a fresh vector for each text keeps a capture from an
      // earlier text from passing as a result.
      Views got(4);
      const bool have = shape.scan(text, got);
      ASSERT_EQ(have, want) << shape.pattern << "\non: " << text;
      // What a scanner leaves in its slots after a failed match is not compared, so callers can't
      // rely on it.
      if (!want) continue;
      // Counted because a pattern that matched nothing would agree with a scanner that returns
      // false for everything, and the row would prove nothing.
      ++matched;
      for (int k = 0; k < shape.captures; ++k) {
        const re2::StringPiece& g = groups[k + 1];
        // A group that took no part in the match has null data and size zero, which compares equal
        // to an empty view. That is the case for the optional receiver in ".y:Connect(", so a
        // scanner must report an empty first capture there.
        EXPECT_EQ(got[static_cast<size_t>(k)], std::string_view(g.data(), g.size()))
            << shape.pattern << "\non: " << text;
        // A capture is a piece of the text itself, at the expression's place.
        if (g.data() != nullptr && !g.empty()) {
          // Equal text is not enough, because a name can occur twice. In "Class.__index = Class"
          // both captures read the same but start at 0 and 16, and comparing pointers catches a
          // scanner that returns the wrong one.
          EXPECT_EQ(got[static_cast<size_t>(k)].data(), g.data()) << text;
        }
      }
    }
    EXPECT_GT(matched, 0) << "no text matches " << shape.pattern;
  }
}

// Every match of the key = value scan along a line, as the expression finds them from each end.
TEST(Shapes, FindNameAssignMatchesPattern) {
  // The closing \b keeps the value from ending inside a longer word. The key may start after a
  // byte that can't begin a name: "9abc = d" gives the key "abc" at offset 1.
  const RE2 re(R"(([A-Za-z_][A-Za-z0-9_]*)\s*=\s*([A-Za-z_][A-Za-z0-9_]*)\b)");
  for (const std::string& text : widenedTexts()) {
    std::vector<std::string> want, got;
    re2::StringPiece groups[3];
    // The search resumes where the last match ended, so a value is not used again as a key: "t.x =
    // y = z" gives the single entry "2:x=y". A match takes at least a key, an equals sign and a
    // value, so pos moves forward on each turn.
    for (size_t pos = 0;
         pos <= text.size() && re.Match(text, pos, text.size(), RE2::UNANCHORED, groups, 3);) {
      // RE2 is given the full text and a start position, so the group points into text and the
      // difference is an offset from its beginning, not from pos.
      const size_t b = static_cast<size_t>(groups[0].data() - text.data());
      want.push_back(std::to_string(b) + ":" + std::string(groups[1]) + "=" +
                     std::string(groups[2]));
      pos = b + groups[0].size();
    }
    size_t begin = 0, end = 0;
    std::string_view key, value;
    // begin and end are offsets into the whole text as well, which lets end serve directly as the
    // next start and begin be compared with the expression's offset.
    for (size_t pos = 0; pos <= text.size() && findNameAssign(text, pos, begin, end, key, value);
         pos = end) {
      got.push_back(std::to_string(begin) + ":" + std::string(key) + "=" + std::string(value));
      // A match of no width would leave the scan in place and could repeat it without end; this
      // stops the test instead.
      ASSERT_GT(end, begin);
    }
    EXPECT_EQ(got, want) << text;
  }
}

// Every method name of a line, as repeated finds of the expression give them.
TEST(Shapes, FindMethodCallMatchesPattern) {
  // Spacing may stand before the parenthesis but not after the colon. The seed "obj:method(x) +
  // a:b (c) :d( e::f(" gives method, b, d and f, the last one from the second of its two colons.
  const RE2 re(R"(:([A-Za-z_][A-Za-z0-9_]*)\s*\()");
  for (const std::string& text : widenedTexts()) {
    std::vector<std::string> want, got;
    // FindAndConsume moves this view past each match, so the loop below continues behind it while
    // text itself stays unchanged.
    re2::StringPiece in(text);
    std::string name;
    while (RE2::FindAndConsume(&in, re, &name)) want.push_back(name);
    size_t pos = 0, end = 0;
    std::string_view found;
    while (findMethodCall(text, pos, found, end)) {
      // emplace_back makes the string from the view explicitly; push_back would not compile, as a
      // view does not convert to a string implicitly.
      got.emplace_back(found);
      // The end must lie beyond the start of the search, or the next call would find the same
      // place again and the loop would not finish.
      ASSERT_GT(end, pos);
      pos = end;
    }
    // Names, their order and their number are compared here, not their offsets.
    EXPECT_EQ(got, want) << text;
  }
}

TEST(Shapes, Primitives) {
  // The result is the index just past the name, so the dot at 3 ends it.
  EXPECT_EQ(nameEnd("_a9.b", 0), 3u);
  EXPECT_EQ(nameEnd("9a", 0), std::string_view::npos);
  // A start equal to the length is allowed and gives npos, so a caller may ask at the end of a
  // text without checking first.
  EXPECT_EQ(nameEnd("a", 1), std::string_view::npos);
  // Unlike nameEnd, this takes a digit as the first byte and so runs over "9a" to the space at 2.
  EXPECT_EQ(nameBytesEnd("9a b", 0), 2u);
  EXPECT_EQ(patternSpacesEnd(" \t\n\f\r\vx", 0), 5u);  // \v is no \s
  EXPECT_TRUE(isIdentString("_x1"));
  EXPECT_FALSE(isIdentString(""));
  EXPECT_FALSE(isIdentString("x-1"));
  // Letters outside ASCII are rejected, in line with the A-Z and a-z classes of the patterns.
  EXPECT_FALSE(isIdentString("caf\xc3\xa9"));
  // Quotes and comment marks don't affect the answer; a newline or a byte outside ASCII makes it
  // false.
  EXPECT_TRUE(isPlainText("a = \"b\" -- c"));
  EXPECT_FALSE(isPlainText("a\nb"));
  EXPECT_FALSE(isPlainText("\xc3\xa9"));
}

}  // namespace
}  // namespace decompiler

// Function signatures of the script and names from the parameters a variable is passed to.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include "naming/naming.h"

namespace decompiler {
namespace {

using Params = std::vector<std::string>;

TEST(Signatures, BuildFuncSignatures) {
  const Lines lines = {
      "local function giveCoins(player, amount)",
      "end",
      "function M.give(a: number, b: string?): boolean",
      "@native function fast(...)",
      "function none()",
      "function M:method(x)",  // method syntax: not recorded
      "M.alias = giveCoins",   // alias of a known function
      "M.early = later",       // alias written before the declaration
      "function later(z)",
      "local function giveCoins(p)",  // a later declaration replaces the earlier one
  };
  FuncSignatures sigs = buildFuncSignatures(lines);
  EXPECT_EQ(sigs["giveCoins"], (Params{"p"}));
  EXPECT_EQ(sigs["M.give"], (Params{"a", "b"}));
  EXPECT_EQ(sigs["fast"], (Params{"..."}));
  EXPECT_EQ(sigs["none"], (Params{""}));
  EXPECT_EQ(sigs["M.alias"], (Params{"player", "amount"}));
  EXPECT_EQ(sigs["later"], (Params{"z"}));
  EXPECT_EQ(sigs.count("M:method"), 0u);
  EXPECT_EQ(sigs.count("M.method"), 0u);
  EXPECT_EQ(sigs.count("M.early"), 0u);
}

TEST(Signatures, InferFromCallSites) {
  const Lines decls = {
      "local function giveCoins(player, amount)",
      "local function spawnItem(item2)",
      "local function f2(x2, end2, _, ...)",
      "local function other(plr)",
      "M.give = giveCoins",
      "function T.deposit(self, amount)",
  };
  struct Case {
    Lines scope;
    const char* want;
  };
  const Case cases[] = {
      {{"giveCoins(r5, 10)"}, "player"},
      {{"giveCoins(10, r5)"}, "amount"},
      {{"spawnItem(r5)"}, "item"},
      {{"f2(r5)"}, "x2"},                    // one byte would remain
      {{"f2(1, r5)"}, "end2"},               // the remainder is a keyword
      {{"f2(1, 2, r5)"}, ""},                // "_"
      {{"f2(1, 2, 3, r5)"}, ""},             // "..."
      {{"giveCoins(1, 2, r5)"}, ""},         // beyond the last parameter
      {{"giveCoins(r5)", "other(r5)"}, ""},  // player and plr disagree
      {{"giveCoins(r5)", "giveCoins(r5, 1)"}, "player"},
      {{"M.give(r5)"}, "player"},
      {{"obj:giveCoins(r5)"}, "player"},
      {{"giveCoins(f(r5), r5)"}, "amount"},
      {{"giveCoins(r50)"}, ""},
      {{"unknown(r5)"}, ""},
      {{"giveCoins(r5"}, ""},      // never closed
      {{"T.deposit(r5, 1)"}, ""},  // the object of a method
      {{"T.deposit(t, r5)"}, "amount"},
  };
  for (const Case& c : cases) {
    Lines lines = decls;
    lines.insert(lines.end(), c.scope.begin(), c.scope.end());
    const int from = static_cast<int>(decls.size());
    nameCandidate got = inferFromCallSites(lines, from, static_cast<int>(lines.size()), "r5", "r",
                                           buildFuncSignatures(lines));
    EXPECT_EQ(got.name, c.want) << c.scope[0];
    if (*c.want) {
      EXPECT_EQ(got.score, 85);
      EXPECT_EQ(got.label, "call-site-param");
    } else {
      EXPECT_EQ(got.score, 0);
    }
  }
  EXPECT_EQ(inferFromCallSites({"giveCoins(r5)"}, 0, 1, "r5", "r", {}).name, "");
}

TEST(Signatures, Helpers) {
  EXPECT_EQ(stripTrailingDigits("item2", "r"), "item");
  EXPECT_EQ(stripTrailingDigits("item", "r"), "item");
  EXPECT_EQ(stripTrailingDigits("x12", "r"), "x12");
  EXPECT_EQ(stripTrailingDigits("do1", "r"), "do1");
  EXPECT_EQ(stripTrailingDigits("_r12", "r"), "_r");
  EXPECT_EQ(findMatchingParen("f(a(b), c) + 1", 1), 9);
  EXPECT_EQ(findMatchingParen("f(a(b), c", 1), -1);
  EXPECT_EQ(findMatchingParen("f(a)", 0), -1);
  EXPECT_EQ(findMatchingParen("f(a)", 10), -1);
}

// Every call head of a line, in order, as (begin, open) pairs: the scanner and the pattern it
// stands for agree.
TEST(Signatures, FindCallHeadMatchesPattern) {
  const RE2 pattern(R"(\b([A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*)\()");
  const std::vector<std::string> texts = {
      "",
      "f(x)",
      "local r1 = give(r2, take(r3))",
      "a.b.c(r5)",
      "obj:method(r5)",     // the method name after ":" is a head of its own
      "a.b c(r5)",          // a space breaks the name
      "x.5y(r5)",           // no name after the dot: "y" follows a digit
      "9f(r5)",             // a digit before the name: no boundary
      "_g(r5) + h2(r6)",    // "_" and digits inside names
      "a.(r5)",             // a dot with no name after it
      "t[1](r5)",           // no name right before "("
      "f (r5)",             // a space before "("
      "print(\"f(\", r5)",  // strings are not told apart
      "a..b(r5)",           // concatenation: "b" begins a head
      "\xc3\xa9"
      "f(r5)",        // a byte above 0x7f is no word byte
      "foo.bar.baz",  // no "(" at all
      "(((",          // brackets only
      "f(g(h(i(r5))))",
      "x = y.z(",  // the "(" ends the text
      // Chains that are no call: the scan goes on past their end.
      "a.b.c.d x(r5)",
      "a.b.c d.e(f) g.h",
      "a.b.c.d.e.f.g.h.i.j (k)",
      "x.y.z(a.b.c, d.e.f(g))",
      "a.b.9c.d(e)",
      "a_1.b_2 .c(d)",
  };
  for (const std::string& text : texts) {
    std::vector<std::pair<size_t, size_t>> want, got;
    re2::StringPiece input(text);
    re2::StringPiece match[2];
    size_t pos = 0;
    while (pos < text.size() &&
           pattern.Match(input, pos, input.size(), RE2::UNANCHORED, match, 2)) {
      const size_t begin = static_cast<size_t>(match[1].data() - text.data());
      const size_t open = begin + match[1].size();
      want.emplace_back(begin, open);
      pos = open + 1;
    }
    pos = 0;
    while (pos < text.size()) {
      const CallHead head = findCallHead(text, pos);
      if (head.open == std::string_view::npos) break;
      got.emplace_back(head.begin, head.open);
      pos = head.open + 1;
    }
    EXPECT_EQ(got, want) << text;
  }
  // The byte before pos still counts for the boundary.
  EXPECT_EQ(findCallHead("ab(x)", 1).open, std::string_view::npos);
  EXPECT_EQ(findCallHead("a.b(x)", 2).begin, 2u);
}

}  // namespace
}  // namespace decompiler

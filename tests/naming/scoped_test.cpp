// Allocation of a free name in a variable's scope, and the replacement over that scope.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <map>
#include <random>

#include "core/tables.h"
#include "lines/lines.h"
#include "naming/naming.h"

namespace decompiler {
namespace {

int size(const Lines& lines) { return static_cast<int>(lines.size()); }

// allocScopedName by walking the lines, checked against the answer through an index.
std::string alloc(std::string_view name, const Lines& lines, int start, int end, int depth,
                  std::string_view prefix = "r") {
  std::string plain = allocScopedName(name, lines, start, end, depth, prefix);
  ScopedNameIndex index(lines, prefix);
  EXPECT_EQ(allocScopedName(name, lines, start, end, depth, prefix, &index), plain)
      << name << " at line " << start;
  return plain;
}

TEST(ScopedNames, SuffixesAndUnusableNames) {
  const Lines lines = {
      "local r5 = f()",
      "print(r5, player)",
  };
  EXPECT_EQ(alloc("player", lines, 0, 2, 0, "r"), "player2");
  EXPECT_EQ(alloc("player", {"local r5 = f()", "g(player, player2)"}, 0, 2, 0, "r"), "player3");
  EXPECT_EQ(alloc("character", lines, 0, 2, 0, "r"), "character");
  // Names that can never be used.
  for (const char* bad : {"", "end", "local", "2fast", "a-b", "r12"})
    EXPECT_EQ(alloc(bad, lines, 0, 2, 0, "r"), "") << bad;
  // The register prefix itself takes "_2": "r2" would read as a register.
  EXPECT_EQ(alloc("r", {"local r5 = r", "print(r5)"}, 0, 2, 0, "r"), "r_2");
  // Every taken suffix is passed over.
  EXPECT_EQ(alloc("x", {"local r5 = x", "print(r5, x2)"}, 0, 2, 0, "r"), "x3");
}

TEST(ScopedNames, DeclarationsAbove) {
  struct Case {
    Lines lines;
    int start;
    int depth;
    const char* want;
  };
  const Case cases[] = {
      // A local at the same depth above the scope takes the name.
      {{"local player = 1", "local r5 = f()", "print(r5)"}, 1, 0, "player2"},
      // A local function, too.
      {{"local function player()", "end", "local r5 = f()"}, 2, 0, "player2"},
      // A local inside an earlier sibling block does not.
      {{"do", "    local player = 1", "end", "local r5 = f()", "print(r5)"}, 3, 0, "player"},
      // A parameter of an enclosing function and a variable of an enclosing loop do.
      {{"local function f(player)", "    local r5 = g()", "end"}, 1, 4, "player2"},
      {{"for player = 1, 3 do", "    local r5 = g()", "end"}, 1, 4, "player2"},
      {{"for _, player in pairs(t) do", "    local r5 = g()", "end"}, 1, 4, "player2"},
      // A parameter of an earlier function at the same depth does not.
      {{"local function f(player)", "end", "local r5 = g()"}, 2, 0, "player"},
      // Locals of the enclosing blocks are visible.
      {{"local player = 1", "if c then", "    local r5 = g()", "end"}, 2, 4, "player2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(alloc("player", c.lines, c.start, size(c.lines), c.depth, "r"), c.want)
        << c.lines[static_cast<size_t>(c.start)];
  }
}

TEST(ScopedNames, ClashesCollectedToTheEndOfTheBlock) {
  // The caller's scope ends at the reassignment (line 2), but a new local named "player" would
  // stay visible to the end of the block and capture the global used on line 3.
  const Lines lines = {
      "local r5 = f()",
      "print(r5)",
      "r5 = g()",
      "print(player)",
  };
  EXPECT_EQ(alloc("player", lines, 0, 2, 0, "r"), "player2");
  // The same inside a block.
  const Lines nested = {
      "if c then",           // 0
      "    local r5 = f()",  // 1
      "    r5 = g()",        // 2
      "    print(player)",   // 3
      "end",
      "print(player3)",  // after the block: does not count
  };
  EXPECT_EQ(alloc("player", nested, 1, 2, 4, "r"), "player2");
  EXPECT_EQ(alloc("player3", nested, 1, 2, 4, "r"), "player3");
}

TEST(ScopedNames, IndexFollowsEdits) {
  Lines lines = {
      "local r5 = f()",       // 0
      "print(r5)",            // 1
      "local function g(a)",  // 2
      "    local r6 = a",     // 3
      "    print(r6)",        // 4
      "end",                  // 5
  };
  ScopedNameIndex index(lines, "r");
  // Renaming r5 to "player" through the index makes the name taken below it.
  lines[0] = "local player = f()";
  index.update(lines, 0);
  replaceInScope(lines, 1, size(lines), 0, "r5", "player", &index);
  EXPECT_EQ(lines[1], "print(player)");
  EXPECT_EQ(allocScopedName("player", lines, 3, 5, 4, "r", &index), "player2");
  EXPECT_EQ(allocScopedName("a", lines, 3, 5, 4, "r", &index), "a2");
  // An edit that drops a declaration frees the name again.
  lines[0] = "local r5 = f()";
  index.update(lines, 0);
  lines[1] = "print(r5)";
  index.update(lines, 1);
  EXPECT_EQ(allocScopedName("player", lines, 3, 5, 4, "r", &index), "player");
  // An index of other lines is not used.
  Lines shorter = {"local r5 = f()"};
  EXPECT_EQ(allocScopedName("player", shorter, 0, 1, 0, "r", &index), "player");
}

TEST(ScopedNames, IndexAgreesWithTheWalk) {
  // Nested functions, loops, blocks and markers; every line and depth asked for three names.
  const Lines lines = {
      "local value = 1",
      "local function f(value2, item)",
      "    for key, item2 in pairs(value2) do",
      "        local r4 = item2",
      std::string("        ") + std::string(kLineGapSentinel),
      "        if r4 then",
      "            local value3 = r4",
      "            print(value3, key)",
      "        end",
      "    end",
      "    repeat",
      "        local item3 = 1",
      "    until item3",
      "    local key: string = \"k\"",
      "    return function(value4)",
      "        return value4 + item",
      "    end",
      "end",
      "",
      "local t = {value5 = 1, key2 = 2}",
      "print(t, value6)",
  };
  for (int start = 0; start <= size(lines); ++start) {
    for (int depth : {0, 4, 8, 12}) {
      for (const char* name : {"value", "item", "key"}) {
        alloc(name, lines, start, start + 1, depth);
        alloc(name, lines, start, size(lines), depth);
      }
    }
  }
}

// Many numbered names taken: the index passes over runs of taken numbers and must land on the
// same name as the walk.
TEST(ScopedNames, ManyNumberedNames) {
  // Lines declaring or using stem+k for k in [2, count] except the multiples of `gap`, each
  // line written by `form` with the name for "@" (indentation included).
  auto numbered = [](const std::string& stem, int count, int gap, const std::string& form) {
    Lines out;
    for (int k = 2; k <= count; ++k) {
      if (gap > 0 && k % gap == 0) continue;
      std::string text = form;
      text.replace(text.find('@'), 1, stem + std::to_string(k));
      out.push_back(text);
    }
    return out;
  };
  auto join = [](std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Lines query = {"local r5 = f()", "print(r5, item)"};
  const Lines nestedQuery = {"local function g()", "    local r5 = f()", "    print(r5, item)",
                             "end"};
  // Functions nested 38 deep, with parameters item2..item40 but item13, and a local in the last.
  Lines nestedParams;
  size_t deep = 0;
  for (int k = 2; k <= 40; ++k) {
    if (k == 13) continue;
    nestedParams.push_back(std::string(4 * deep++, ' ') + "local function h(item" +
                           std::to_string(k) + ")");
  }
  nestedParams.push_back(std::string(4 * deep, ' ') + "local r5 = item");
  while (deep-- > 0) nestedParams.push_back(std::string(4 * deep, ' ') + "end");
  struct Case {
    const char* what;
    Lines lines;
    int start;  // -1: the line before the last two (the query's declaration)
    int depth;
    const char* name;
    const char* want;
  };
  const Case cases[] = {
      {"top-level locals, a gap at 37", join({numbered("item", 300, 37, "local @ = 1"), query}), -1,
       0, "item", "item37"},
      {"top-level locals, no gap", join({numbered("item", 300, 0, "local @ = 1"), query}), -1, 0,
       "item", "item301"},
      {"seen from a nested function", join({numbered("item", 300, 0, "local @ = 1"), nestedQuery}),
       300, 4, "item", "item301"},
      {"locals of a sibling block are not seen",
       join({{"do"}, numbered("item", 300, 0, "    local @ = 1"), {"end"}, query}), 301, 0, "item",
       "item2"},
      {"locals of the enclosing block are",
       join({{"do", "    local item = 0"},
             numbered("item", 300, 151, "    local @ = 1"),
             {"    local r5 = f()"},
             {"end"}}),
       300, 4, "item", "item151"},
      {"used below, declared nowhere", join({query, numbered("item", 300, 0, "print(@)")}), 0, 0,
       "item", "item301"},
      {"used above only", join({numbered("item", 300, 0, "print(@)"), query}), -1, 0, "item",
       "item2"},
      {"parameters of enclosing functions", nestedParams, 38, 4 * 38, "item", "item13"},
      {"the register prefix takes _N",
       join({numbered("r_", 300, 0, "local @ = 1"), {"local r5 = r", "print(r5)"}}), -1, 0, "r",
       "r_301"},
      {"other stems and longer numbers do not count",
       join({numbered("item1", 300, 0, "local @ = 1"), numbered("items", 300, 0, "local @ = 1"),
             query}),
       -1, 0, "item", "item2"},
      {"numbers of a longer stem",
       join({numbered("item1", 300, 0, "local @ = 1"), {"local r5 = f()", "print(r5, item1)"}}), -1,
       0, "item1", "item1301"},
  };
  for (const Case& c : cases) {
    const int start = c.start >= 0 ? c.start : size(c.lines) - 2;
    EXPECT_EQ(alloc(c.name, c.lines, start, size(c.lines), c.depth), c.want) << c.what;
  }
}

TEST(ScopedNames, NumberedNamesFollowEdits) {
  // Top-level locals item, item2..item201, renamed away and back; the index must agree with the
  // walk after each edit.
  Lines lines = {"local item = 0"};
  for (int k = 2; k <= 201; ++k) lines.push_back("local item" + std::to_string(k) + " = 1");
  lines.push_back("local r5 = f()");
  const int start = size(lines) - 1;
  ScopedNameIndex index(lines, "r");
  auto check = [&](const char* want) {
    std::string plain = allocScopedName("item", lines, start, size(lines), 0, "r");
    EXPECT_EQ(allocScopedName("item", lines, start, size(lines), 0, "r", &index), plain);
    if (want != nullptr) {
      EXPECT_EQ(plain, want);
    }
  };
  check("item202");
  for (int k : {150, 7, 100}) {
    lines[static_cast<size_t>(k - 1)] = "local other" + std::to_string(k) + " = 1";
    index.update(lines, k - 1);
    check(nullptr);
  }
  check("item7");
  lines[6] = "local item7 = 1";
  index.update(lines, 6);
  check("item100");
  // A use at or below the scope's start takes the number, too.
  lines.back() = "local r5 = item100";
  index.update(lines, start);
  check("item150");
  // A nested function sees the top-level locals above it.
  lines.back() = "local function g()";
  index.update(lines, start);
  EXPECT_EQ(allocScopedName("item", lines, start, size(lines), 4, "r", &index), "item100");
}

TEST(ScopedNames, ReplaceInScope) {
  Lines lines = {
      "local r5 = f()",                       // 0
      "print(r5, \"r5\") -- r5",              // 1: strings and comments stay
      "do",                                   // 2
      "    print(r5)",                        // 3
      "    local r5 = r5 + 1",                // 4: the value still reads the outer variable
      "    print(r5)",                        // 5: the inner variable
      "end",                                  // 6
      "g(r5, function(r5)",                   // 7: the rest of the header is renamed
      "    return r5",                        // 8: the parameter
      "end)",                                 // 9
      "for r5 in pairs(r5) do",               // 10: the iterator is renamed, the variable not
      "    print(r5)",                        // 11
      "end",                                  // 12
      "local r6 = function() return r5 end",  // 13
  };
  const Lines want = {
      "local r5 = f()",
      "print(count, \"r5\") -- r5",
      "do",
      "    print(count)",
      "    local r5 = count + 1",
      "    print(r5)",
      "end",
      "g(count, function(r5)",
      "    return r5",
      "end)",
      "for r5 in pairs(count) do",
      "    print(r5)",
      "end",
      "local r6 = function() return count end",
  };
  replaceInScope(lines, 1, size(lines), 0, "r5", "count");
  EXPECT_EQ(lines, want);
}

TEST(ScopedNames, ReplaceInScopeInnerDeclarations) {
  Lines lines = {
      "local r5 = f()",           // 0
      "if c then",                // 1
      "    local r5 = 1",         // 2: declaring line left alone
      "    print(r5)",            // 3
      "    if d then",            // 4
      "        print(r5)",        // 5: still the inner variable
      "    end",                  // 6
      "end",                      // 7
      "if e then",                // 8
      "    local function r5()",  // 9: an inner local function hides it too
      "        return r5",        // 10
      "    end",                  // 11
      "end",                      // 12
      "print(r5)",                // 13
  };
  Lines want = lines;
  want[13] = "print(count)";
  replaceInScope(lines, 1, size(lines), 0, "r5", "count");
  EXPECT_EQ(lines, want);
}

// A function literal's body ends at its matching "end", however it is indented.
TEST(ScopedNames, ReplaceInScopeUnindentedFunctionBodies) {
  Lines lines = {
      "local r5 = f()",                                 // 0
      "local g = r5 == 1",                              // 1
      "    and function(r5)",                           // 2
      "    return -r5",                                 // 3: the parameter
      "end or r5 == 2 and function(r5) return r5 end",  // 4: after the end: the variable
      "    or function(a, r5)",                         // 5
      "    if r5 then",                                 // 6
      "        return \"end\", r5",                     // 7: a string is no end
      "    end",                                        // 8
      "    return r5 end, r5",                          // 9: the end in the middle of the line
      "print(r5)",                                      // 10
  };
  const Lines want = {
      "local r5 = f()",
      "local g = count == 1",
      "    and function(r5)",
      "    return -r5",
      "end or count == 2 and function(r5) return r5 end",
      "    or function(a, r5)",
      "    if r5 then",
      "        return \"end\", r5",
      "    end",
      "    return r5 end, count",
      "print(count)",
  };
  replaceInScope(lines, 1, size(lines), 0, "r5", "count");
  EXPECT_EQ(lines, want);
}

TEST(ScopedNames, ReplaceInScopeStopsAtTo) {
  Lines lines = {"local r5 = 1", "print(r5)", "r5 = 2", "print(r5)"};
  replaceInScope(lines, 1, 2, 0, "r5", "count");
  EXPECT_EQ(lines, (Lines{"local r5 = 1", "print(count)", "r5 = 2", "print(r5)"}));
  replaceInScope(lines, -3, 99, 0, "", "x");  // nothing to do, nothing out of range
  EXPECT_EQ(lines[3], "print(r5)");
}

// matchForHeader against the loop patterns it reads by hand: the same kind of loop and the same
// two groups, or no match for both. Returns the kinds found (closed form, open form).
std::pair<ForHeaderMatch::Kind, ForHeaderMatch::Kind> expectSameAsPatterns(std::string_view text) {
  static const RE2 open(
      R"(^for\s+([A-Za-z_][A-Za-z0-9_]*(?:\s*,\s*[A-Za-z_][A-Za-z0-9_]*)*)\s+in\s+(.+)$)");
  const std::string shown = testing::PrintToString(std::string(text));
  re2::StringPiece in(text.data(), text.size());
  auto check = [&](ForHeaderMatch m,
                   std::initializer_list<std::pair<const RE2*, ForHeaderMatch::Kind>> patterns) {
    re2::StringPiece groups[3];
    for (const auto& [re, kind] : patterns) {
      if (!re->Match(in, 0, in.size(), RE2::ANCHOR_BOTH, groups, 3)) continue;
      EXPECT_EQ(m.kind, kind) << shown;
      EXPECT_EQ(m.vars, std::string_view(groups[1].data(), groups[1].size())) << shown;
      EXPECT_EQ(m.expr, std::string_view(groups[2].data(), groups[2].size())) << shown;
      return;
    }
    EXPECT_EQ(m.kind, ForHeaderMatch::None) << shown;
  };
  const ForHeaderMatch closed = matchForHeader(text), opened = matchForHeader(text, true);
  check(closed, {{&numericForHeaderPattern(), ForHeaderMatch::Numeric},
                 {&genericForHeaderPattern(), ForHeaderMatch::Generic}});
  check(opened, {{&open, ForHeaderMatch::Generic}});
  return {closed.kind, opened.kind};
}

TEST(ScopedNames, ForHeadersReadLikeThePatterns) {
  struct Case {
    const char* text;
    ForHeaderMatch::Kind kind;
    const char* vars;
    const char* expr;
  };
  const Case cases[] = {
      {"for r5, r6 in pairs(t) do", ForHeaderMatch::Generic, "r5, r6", "pairs(t)"},
      {"for k in next, t, nil do", ForHeaderMatch::Generic, "k", "next, t, nil"},
      {"for a ,b,  c in f(g(h(1, 2)), \"in do\") do", ForHeaderMatch::Generic, "a ,b,  c",
       "f(g(h(1, 2)), \"in do\")"},
      {"for _, v in ipairs({ 1, 2 }) do", ForHeaderMatch::Generic, "_, v", "ipairs({ 1, 2 })"},
      {"for i = 1, #t do", ForHeaderMatch::Numeric, "i", "1, #t"},
      {"for i=10,1,-1 do", ForHeaderMatch::Numeric, "i", "10,1,-1"},
      {"for i=10,1,-1  do", ForHeaderMatch::Numeric, "i", "10,1,-1 "},
      {"for r3 = (a + (b * c)), math.max(x, y), step do", ForHeaderMatch::Numeric, "r3",
       "(a + (b * c)), math.max(x, y), step"},
      {"for i == 1 do", ForHeaderMatch::Numeric, "i", "= 1"},
      {"for i = do", ForHeaderMatch::None, "", ""},
      {"for i =  do", ForHeaderMatch::Numeric, "i", " "},
      {"for\ti\t=\t1,\t2\tdo", ForHeaderMatch::Numeric, "i", "1,\t2"},
      // Type annotations and other shapes the patterns do not take.
      {"for i: number = 1, 10 do", ForHeaderMatch::None, "", ""},
      {"for k: string, v in pairs(t) do", ForHeaderMatch::None, "", ""},
      {"for i = 1, 2", ForHeaderMatch::None, "", ""},
      {"for i = 1, 2 do end", ForHeaderMatch::None, "", ""},
      {"for k in pairs(t)do", ForHeaderMatch::None, "", ""},
      {"for k inpairs(t) do", ForHeaderMatch::None, "", ""},
      {"for k, in t do", ForHeaderMatch::None, "", ""},
      {"for 1 = 1, 2 do", ForHeaderMatch::None, "", ""},
      {"forward = 1 do", ForHeaderMatch::None, "", ""},
      {"print(1)", ForHeaderMatch::None, "", ""},
      {"", ForHeaderMatch::None, "", ""},
      {"for in in in do", ForHeaderMatch::Generic, "in", "in"},
      {"for k in \xc3\xa9t\xc3\xa9 do", ForHeaderMatch::Generic, "k", "\xc3\xa9t\xc3\xa9"},
      {"for k in t\xff do", ForHeaderMatch::None, "", ""},
  };
  for (const Case& c : cases) {
    ForHeaderMatch m = matchForHeader(c.text);
    EXPECT_EQ(m.kind, c.kind) << c.text;
    if (c.kind != ForHeaderMatch::None) {
      EXPECT_EQ(m.vars, c.vars) << c.text;
      EXPECT_EQ(m.expr, c.expr) << c.text;
    }
    expectSameAsPatterns(c.text);
  }
  // The open form of a header that goes on over more lines.
  ForHeaderMatch m = matchForHeader("for k, v in pairs({", true);
  EXPECT_EQ(m.kind, ForHeaderMatch::Generic);
  EXPECT_EQ(m.vars, "k, v");
  EXPECT_EQ(m.expr, "pairs({");
  EXPECT_EQ(matchForHeader("for i = f(", true).kind, ForHeaderMatch::None);
  for (const char* open : {"for k in pairs(t) do", "for k in f(\n", "for k in  \n", "for k in \t"})
    expectSameAsPatterns(open);
}

TEST(ScopedNames, ForHeadersReadLikeThePatternsOnRandomText) {
  // Headers put together from well- and ill-formed parts: white space of every kind, names, lists,
  // "=" or "in", expressions with UTF-8 both well formed and broken, "do" or not.
  std::mt19937 rng(12345);
  auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
  const std::vector<std::string> spaces = {"", " ", " ", "  ", "\t", "\n", " \n", "\r", "\f", "\v"};
  const std::vector<std::string> names = {"i", "r5", "_", "key2", "in", "do", "1x", ""};
  const std::vector<std::string> bits = {"a",
                                         "1",
                                         " ",
                                         "\t",
                                         "\n",
                                         "(",
                                         ")",
                                         ",",
                                         "=",
                                         "in",
                                         "do",
                                         "\"in do\"",
                                         "\xc3\xa9",
                                         "\xc3",
                                         "\xa9",
                                         "\xe2\x82\xac",
                                         "\xf0\x9f\x98\x80",
                                         "\xff",
                                         "\xed\xa0\x80",
                                         "\xf4\x90\x80\x80",
                                         "\xc0\x80",
                                         "\r",
                                         "\f"};
  std::map<std::pair<ForHeaderMatch::Kind, ForHeaderMatch::Kind>, int> seen;
  for (int n = 0; n < 20000; ++n) {
    std::string text = rng() % 10 == 0 ? pick({"fo", "forx", "For"}) : "for";
    text += pick(spaces) + pick(names);
    for (size_t k = rng() % 3; k > 0; --k) text += pick(spaces) + "," + pick(spaces) + pick(names);
    text += pick(spaces) + pick({"=", "in", "==", "inx"}) + pick(spaces);
    for (size_t k = rng() % 4; k > 0; --k) text += pick(bits);
    text += pick(spaces) + pick({"do", "do", "", "d"});
    ++seen[expectSameAsPatterns(text)];
  }
  // Every outcome came up often enough to be checked.
  using K = ForHeaderMatch::Kind;
  for (auto kinds : {std::pair{K::None, K::None}, std::pair{K::Numeric, K::None},
                     std::pair{K::Generic, K::Generic}, std::pair{K::None, K::Generic}})
    EXPECT_GE(seen[kinds], 50) << kinds.first << " " << kinds.second;
}

TEST(ScopedNames, ForLoopHeaders) {
  forLoopHeader h = parseForLoopHeader("for r5, r6 in pairs(t) do");
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.vars, (std::vector<std::string>{"r5", "r6"}));
  EXPECT_EQ(std::string("for r5, r6 in pairs(t) do").substr(h.varsEnd), " in pairs(t) do");
  h = parseForLoopHeader("for i = 1, #t do");
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.vars, (std::vector<std::string>{"i"}));
  EXPECT_FALSE(parseForLoopHeader("for i = 1, 2").ok);
  EXPECT_FALSE(parseForLoopHeader("print(1)").ok);
}

}  // namespace
}  // namespace decompiler

/*
 * Checks how local declarations are added to lines that assign or use names without declaring
 * them. The work rests on finding the first free mention of a name, outside any parameter, loop
 * variable or inner local that binds it; the declaration is then merged into an assignment there
 * or put on a line of its own. Adjacent bare declarations can be joined when they stem from the
 * same source line. Line indices in the expectations are zero-based.
 */
#include <gtest/gtest.h>

#include "core/text.h"
#include "lines/lines.h"

namespace decompiler {
namespace {

std::string tag(int n) { return makeExactLineTag(n); }

TEST(Locals, DeclareLocals) {
  struct Case {
    const char* what;
    Lines in;
    NameSet names;
    Lines want;
  };
  // An assignment is turned into a declaration only if that keeps its meaning. In r7 = r7 + 1 the
  // right side would read an outer r7, so the declaration goes first; with r3 alone to declare, r4
  // must not become local too. The function form uses local function because its body calls r5,
  // which would not be in scope inside local r5 = function. A first use inside a block is declared
  // before the whole outer statement, so the name outlives the block.
  const Case cases[] = {
      {"plain assignment", {"r7 = f()"}, {"r7"}, {"local r7 = f()"}},
      {"right side uses target", {"r7 = r7 + 1"}, {"r7"}, {"local r7", "r7 = r7 + 1"}},
      {"two targets", {"r3, r4 = f()"}, {"r3", "r4"}, {"local r3, r4 = f()"}},
      {"one of two targets", {"r3, r4 = f()"}, {"r3"}, {"local r3", "r3, r4 = f()"}},
      {"function form",
       {"r5 = function(a)", "    return r5(a)", "end"},
       {"r5"},
       {"local function r5(a)", "    return r5(a)", "end"}},
      {"nil form", {"r5 = nil"}, {"r5"}, {"local r5"}},
      {"nil form with tag", {"r5 = nil", tag(3)}, {"r5"}, {"local r5", tag(3)}},
      {"nil form of two", {"r1, r2 = nil"}, {"r1", "r2"}, {"local r1, r2"}},
      {"comparison",
       {"if r1 == r2 then", "    x()", "end"},
       {"r1", "r2"},
       {"local r1, r2", "if r1 == r2 then", "    x()", "end"}},
      {"nested first use",
       {"x = 1", "if c then", "    r3 = 2", "end"},
       {"r3"},
       {"x = 1", "local r3", "if c then", "    r3 = 2", "end"}},
      {"before first start", {"    f(r1)", "x = 2"}, {"r1"}, {"local r1", "    f(r1)", "x = 2"}},
      {"name order",
       {"f(r10, r2, r9)"},
       {"r2", "r9", "r10"},
       {"local r2, r9, r10", "f(r10, r2, r9)"}},
      {"exact same line",
       {tag(12), "r1 = nil", tag(12), "r2 = nil"},
       {"r1", "r2"},
       {tag(12), "local r1, r2"}},
      {"exact different lines",
       {tag(12), "r1 = nil", tag(13), "r2 = nil"},
       {"r1", "r2"},
       {tag(12), "local r1", tag(13), "local r2"}},
      {"unused", {"x = 1"}, {"r1"}, {"x = 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DeclareLocals(c.in, c.names), c.want) << c.what;
  EXPECT_EQ(DeclareLocals({"r1 = 1"}, {}), Lines{"r1 = 1"});
}

TEST(Locals, MentionsRespectsShadowing) {
  Lines lines{
      "x = t.r3 .. \"r3\"",  // 0: field and string
      "f = function(r3)",    // 1: parameter
      "    return r3",       // 2: the parameter, not the local
      "end",                 // 3
      "for r3 = 1, 2 do",    // 4: loop variable
      "    g(r3, r9)",       // 5: r9 is free here
      "end",                 // 6
      "local r3 = 1",        // 7: an inner local
      "h(r3)",               // 8: bound by it
      "o:r3()",              // 9: method name
  };
  // r3 is missing from the result because each of its mentions is a field, a string, a method name
  // or bound.
  EXPECT_EQ(mentions(lines, {"r3", "r9"}), (std::map<std::string, int>{{"r9", 5}}));

  Lines rep{"repeat", "    local r1 = f()", "until r1", "g(r1)"};
  EXPECT_EQ(mentions(rep, {"r1"}), (std::map<std::string, int>{{"r1", 3}}));

  Lines loop{"for i, r2 in pairs(t) do", "    f(r2)", "end", "g(r2)"};
  EXPECT_EQ(mentions(loop, {"r2"}), (std::map<std::string, int>{{"r2", 3}}));
  std::vector<loopScope> scopes = loopScopes(loop, {"r2", "i"});
  ASSERT_EQ(scopes.size(), 1u);
  EXPECT_EQ(scopes[0].header, 0);
  EXPECT_EQ(scopes[0].close, 2);
  EXPECT_EQ(scopes[0].bound, (NameSet{"i", "r2"}));

  Lines localFn{"local function r4()", "    return r4", "end", "r4()"};
  // A local function is in scope in its own body and after it, which leaves no free r4.
  EXPECT_TRUE(mentions(localFn, {"r4"}).empty());

  // A local's own initialiser still reads the outer name.
  Lines init{"local r6 = r6"};
  EXPECT_EQ(mentions(init, {"r6"}), (std::map<std::string, int>{{"r6", 0}}));
  EXPECT_TRUE(mentions(init, {}).empty());
}

TEST(Locals, MentionsInNestedBodiesAndManyNames) {
  // A first use deep inside nested closures still counts; one bound by an inner parameter list
  // or local does not. Blank lines (tabs included) and indentation hold no mention.
  Lines nested{
      "f = function(r1)",                 // 0
      "    \t",                           // 1: blank
      "    g = function()",               // 2
      "        local r2 = r1",            // 3: r1 is the parameter
      "        h = function(r3)",         // 4
      "            return r2 + r3 + r4",  // 5: r2 inner local, r3 parameter, r4 free
      "        end",                      // 6
      "    end",                          // 7
      "end",                              // 8
      "  ",                               // 9: blank
      "r1(r2, r3)",                       // 10
  };
  EXPECT_EQ(mentions(nested, {"r1", "r2", "r3", "r4"}),
            (std::map<std::string, int>{{"r1", 10}, {"r2", 10}, {"r3", 10}, {"r4", 5}}));

  // More names than one probe table's first size, most never used, with near misses of their
  // shape ("r10" against "r1", "r100").
  NameSet many;
  for (int k = 0; k < 40; ++k) many.insert(concat("r", std::to_string(k)));
  Lines uses{"x = r100 + r1x", "y = t.r7 + r39", "    for r5 = 1, r5 do", "    end", "z = r10"};
  EXPECT_EQ(mentions(uses, many), (std::map<std::string, int>{{"r39", 1}, {"r5", 2}, {"r10", 4}}));
}

TEST(Locals, RewriteAndBareDeclarations) {
  EXPECT_FALSE(rewriteLocalAssign({"if r1 == r2 then"}, {"r1", "r2"}).ok);
  EXPECT_FALSE(rewriteLocalAssign({"t.x = 1"}, {"t"}).ok);
  EXPECT_FALSE(rewriteLocalAssign({"r1 == r2"}, {"r1"}).ok);
  // Only the first line of a multi-line assignment changes; the table body is carried along as it
  // is.
  RewrittenLocal rw = rewriteLocalAssign({"r1 = {", "    a = r2,", "}"}, {"r1"});
  ASSERT_TRUE(rw.ok);
  EXPECT_EQ(rw.lines, (Lines{"local r1 = {", "    a = r2,", "}"}));
  EXPECT_EQ(rw.declared, NameSet{"r1"});

  BareLocalDecl d = parseBareLocalDeclNames("    local a,  b ");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.indent, "    ");
  // The blanks between the names are kept, those at the end are cut.
  EXPECT_EQ(d.names, "a,  b");
  EXPECT_EQ(d.first, "a");
  EXPECT_FALSE(parseBareLocalDeclNames("local a = 1").ok);
  EXPECT_FALSE(parseBareLocalDeclNames("local function f()").ok);
  EXPECT_FALSE(parseBareLocalDeclNames("local a, 1b").ok);

  EXPECT_EQ(groupExactSameLineBareLocals(
                {tag(12), "local r1", tag(12), "local r2", tag(13), "local r3", "x()"}),
            (Lines{tag(12), "local r1, r2", tag(13), "local r3", "x()"}));
  std::map<std::string, int> nilLines{{"r1", 5}, {"r2", 5}, {"r3", 6}, {"r4", 0}};
  EXPECT_EQ(groupLoadNilSameLineBareLocals(
                {"local r1", "local r2", "local r3", "local r4", "local r5", "x()"}, nilLines),
            (Lines{"local r1, r2", "local r3", "local r4", "local r5", "x()"}));
  EXPECT_EQ(groupLoadNilSameLineBareLocals({"local r1", "    local r2"}, nilLines),
            (Lines{"local r1", "    local r2"}));
}

}  // namespace
}  // namespace decompiler

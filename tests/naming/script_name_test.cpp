// The script name as an identifier, the module value a script returns, and method syntax for
// class functions.
#include <gtest/gtest.h>

#include "naming/naming.h"

namespace decompiler {
namespace {

TEST(ScriptName, Sanitize) {
  // An empty result marks an input that leaves no usable name: a keyword, or nothing but
  // underscores, blanks or bytes outside ASCII. A run of other bytes between words becomes one
  // underscore and absorbs an underscore beside it, so "a_ b" gives "a_b", while "a__b" is already
  // valid and stays. A leading digit gets an underscore in front, since an identifier can't start
  // with one.
  const std::pair<const char*, const char*> cases[] = {
      {"ShopManager", "ShopManager"},
      {" Shop Manager.lua ", "Shop_Manager_lua"},
      {"a - b", "a_b"},
      {"a__b", "a__b"},
      {"a_ b", "a_b"},
      {"2048", "_2048"},
      {"-3d", "_3d"},
      {"Modules/", "Modules"},
      {"end", ""},
      {"while", ""},
      {"nil", ""},
      {"___", ""},
      {"   ", ""},
      {"\xc3\xa9\xc3\xa8", ""},
      {"", ""},
      {"caf\xc3\xa9", "caf"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(sanitizeScriptName(in), want) << in;
}

TEST(ScriptName, FindModuleReturn) {
  struct Case {
    Lines lines;
    int line;
    const char* reg;
  };
  // The explicit length keeps the NUL byte; built from the pointer alone, the string would stop at
  // "--".
  const std::string gap("--\0", 3);
  // Line indexes count from zero and point at the line that holds the register, so r2.new() before
  // the gap gives 0 and not the index of the return. A trailing empty line is passed over, but
  // print(x) after the return rejects it. So do indentation, a name without the register prefix,
  // and a second call such as (b) behind the constructor.
  const Case cases[] = {
      {{"local r1 = {}", "return r1", ""}, 1, "r1"},
      {{"return r1.new(config)"}, 0, "r1"},
      {{"return r1:new()"}, 0, "r1"},
      {{"return r1.new(a)(b)"}, -1, ""},
      {{"r2.new()", gap, "return {}"}, 0, "r2"},
      {{"print(1)", "return nil"}, -1, ""},
      {{"    return r1"}, -1, ""},
      {{"return M"}, -1, ""},
      {{"return r1", "print(x)"}, -1, ""},
      {{}, -1, ""},
  };
  for (const Case& c : cases) {
    auto [line, reg] = findModuleReturn(c.lines, "r");
    EXPECT_EQ(line, c.line) << ::testing::PrintToString(c.lines);
    EXPECT_EQ(reg, c.reg) << ::testing::PrintToString(c.lines);
  }
  // The quoted parenthesis counts as an opening one, so the depth runs 1, 2, 1, 2, 1 and does not
  // get back to zero at the end.
  EXPECT_EQ(matchConstructorCall("r3.new(f(x), \"(\")", "r"), "");  // strings are not skipped
  EXPECT_EQ(matchConstructorCall("r3.new(f(x), y)", "r"), "r3");
  EXPECT_EQ(matchConstructorCall("x.new()", "r"), "");
  EXPECT_EQ(matchConstructorCall(".new()", "r"), "");
  EXPECT_EQ(matchConstructorCall("r3.old()", "r"), "");
}

TEST(ClassMethods, Convert) {
  struct Case {
    const char* what;
    Lines in;
    Lines want;
  };
  // Both lines matter: the case whose table lacks the __index line expects its function unchanged.
  const Lines cls = {"local Account = {}", "Account.__index = Account"};
  auto with = [&](Lines body) {
    Lines l = cls;
    l.insert(l.end(), body.begin(), body.end());
    return l;
  };
  // Where the wanted lines repeat the input, a condition for converting is not met, such as an
  // object parameter that is reassigned or a header that is indented. In the case with hidden
  // names, r1 stays inside the nested function and the do block, then becomes self again once the
  // block has ended.
  const std::vector<Case> cases = {
      {"a register object",
       with({"function Account.deposit(r1, r2)", "    r1.balance = r1.balance + r2", "end"}),
       with({"function Account:deposit(r2)", "    self.balance = self.balance + r2", "end"})},
      {"an unused first parameter", with({"function Account.m(_, x)", "    return x", "end"}),
       with({"function Account:m(x)", "    return x", "end"})},
      {"a native method", with({"@native function Account.m(r1)", "    return r1:get()", "end"}),
       with({"@native function Account:m()", "    return self:get()", "end"})},
      {"the constructor stays", with({"function Account.new(r1)", "    return r1.x", "end"}),
       with({"function Account.new(r1)", "    return r1.x", "end"})},
      {"an ordinary parameter name stays",
       with({"function Account.m(acc)", "    return acc.x", "end"}),
       with({"function Account.m(acc)", "    return acc.x", "end"})},
      {"a return annotation stays",
       with({"function Account.m(r1): number", "    return r1.x", "end"}),
       with({"function Account.m(r1): number", "    return r1.x", "end"})},
      {"an object assigned in the body stays",
       with({"function Account.m(r1, r2)", "    r1 = r2", "    return r1.x", "end"}),
       with({"function Account.m(r1, r2)", "    r1 = r2", "    return r1.x", "end"})},
      {"an object never used as r1. or r1: stays",
       with({"function Account.m(r1)", "    return r1", "end"}),
       with({"function Account.m(r1)", "    return r1", "end"})},
      {"a table without __index of itself",
       {"local T = {}", "function T.m(r1)", "    return r1.x", "end"},
       {"local T = {}", "function T.m(r1)", "    return r1.x", "end"}},
      {"inner names hiding the object keep their meaning",
       with({"function Account.m(r1)", "    local f = function(r1)", "        return r1.y",
             "    end", "    do", "        local r1 = 5", "        print(r1)", "    end",
             "    return r1.x", "end"}),
       with({"function Account:m()", "    local f = function(r1)", "        return r1.y", "    end",
             "    do", "        local r1 = 5", "        print(r1)", "    end", "    return self.x",
             "end"})},
      {"an indented header stays",
       with({"do", "    function Account.m(r1)", "        return r1.x", "    end", "end"}),
       with({"do", "    function Account.m(r1)", "        return r1.x", "    end", "end"})},
  };
  for (const Case& c : cases) {
    std::set<std::string> reserved = collectReserved(c.in, "r");
    EXPECT_EQ(convertClassMethods(c.in, "r", reserved), c.want) << c.what;
  }
  // A script that uses self anywhere is left entirely alone.
  Lines selfish = with({"function Account.m(_, x)", "    return x", "end", "local self = 1"});
  // The method here has the same form as the unused-parameter case that converts above, so the
  // later local named self is what holds it back.
  EXPECT_EQ(convertClassMethods(selfish, "r", collectReserved(selfish, "r")), selfish);
}

}  // namespace
}  // namespace decompiler

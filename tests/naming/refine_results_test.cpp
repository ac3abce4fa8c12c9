// Locals holding call results named by what the call gives: protected calls, library calls with
// conventional results, the script's own functions by the names they return, getters by their noun.
#include "naming/refine_results.h"

#include <gtest/gtest.h>

namespace decompiler {
namespace {

// Checks the pass that names locals after the value they are first given, by running small scripts
// through it and comparing the whole text. The evidence is the right side of the declaration,
// backed by what happens to the local later: a reassignment can take a name away, and the way a
// value is used can choose between two names. Many scripts put a local that earns a name beside
// one that must keep its register name, so a rule that becomes too broad fails just as one that
// stops working. Names given earlier in a script count as taken for later ones.
TEST(RefineCallResults, NamesByCall) {
  struct Case {
    const char* what;
    // Calls that span several lines are written as several elements, because the pass has to find
    // where such a call ends. "end)" closes a pcall and lets the names through, while "end) or
    // f()" means the value may come from elsewhere, and r1 and r2 stay.
    Lines lines;
    // A script in which nothing may be named repeats its input here. A register name left in a
    // script that is otherwise renamed is deliberate: require("../end") would give the name end,
    // which is a keyword and cannot be a local, so r6 stays.
    Lines want;
  };
  // Results are judged one by one. The returns of pick are "first, total" and "second, total": the
  // first position disagrees and r2 stays, the second agrees and becomes total. In the case of the
  // added zero, r1 grows by v and becomes total, r2 is set back to 0 and r3 grows by a constant 1,
  // so those two stay. A value stored as part.Size becomes size, but one stored under both x and y
  // has no single name. With setmetatable, an inline metatable gives proxy and an existing one
  // gives object.
  const Case cases[] = {
      {"protected call",
       {"local r1, r2 = pcall(f, 1)", "if r1 then", "    print(r2.x)", "end"},
       {"local ok, result = pcall(f, 1)", "if ok then", "    print(result.x)", "end"}},
      {"protected call whose second value is only reported",
       {"local r1, r2 = pcall(f)", "if not r1 then", "    print(r2)", "end", "warn(r2)"},
       {"local ok, err = pcall(f)", "if not ok then", "    print(err)", "end", "warn(err)"}},
      {"protected call over several lines",
       {"local r1, r2 = pcall(function()", "    return g()", "end)", "print(r1, r2)"},
       {"local ok, result = pcall(function()", "    return g()", "end)", "print(ok, result)"}},
      {"call over several lines that is not one call",
       {"local r1, r2 = pcall(function()", "    return g()", "end) or f()", "print(r1, r2)"},
       {"local r1, r2 = pcall(function()", "    return g()", "end) or f()", "print(r1, r2)"}},
      {"names taken in the scope",
       {"local r1, r2 = pcall(f)", "print(r1, r2, ok, result)"},
       {"local ok2, result2 = pcall(f)", "print(ok2, result2, ok, result)"}},
      {"a reassigned value keeps its register name",
       {"local r1, r2 = pcall(f)", "r2 = 5", "print(r1, r2)"},
       {"local ok, r2 = pcall(f)", "r2 = 5", "print(ok, r2)"}},
      {"reassigned in a list, in another order or by another call",
       {"local r1, r2 = coroutine.resume(co)", "r2, r1 = coroutine.resume(co)", "print(r1, r2)",
        "local r3, r4 = pcall(f)", "r3, r4 = coroutine.resume(co)", "print(r3, r4)"},
       {"local r1, r2 = coroutine.resume(co)", "r2, r1 = coroutine.resume(co)", "print(r1, r2)",
        "local r3, r4 = pcall(f)", "r3, r4 = coroutine.resume(co)", "print(r3, r4)"}},
      {"the same call again keeps the names",
       {"local r1, r2 = pcall(f)", "print(r1, r2)", "r1, r2 = pcall(function()", "    g()", "end)",
        "r1, r2 = pcall(f)"},
       {"local ok, result = pcall(f)", "print(ok, result)", "ok, result = pcall(function()",
        "    g()", "end)", "ok, result = pcall(f)"}},
      {"library results",
       {"local r1, r2 = string.find(s, \"x\")", "local r3 = pcall(g)", "print(r1, r2, r3)"},
       {"local start, finish = string.find(s, \"x\")", "local ok = pcall(g)",
        "print(start, finish, ok)"}},
      {"library values named by their arguments",
       {"local r1 = select(\"#\", ...)", "local r2 = select(i, ...)",
        "local r3 = coroutine.wrap(f)", "local r4 = require(\"./util\")",
        "local r5 = require(\"@pkg/json\")", "local r6 = require(\"../end\")",
        "print(r1, r2, r3, r4, r5, r6)"},
       {"local count = select(\"#\", ...)", "local arg = select(i, ...)",
        "local generator = coroutine.wrap(f)", "local util = require(\"./util\")",
        "local json = require(\"@pkg/json\")", "local r6 = require(\"../end\")",
        "print(count, arg, generator, util, json, r6)"}},
      {"objects of a class table without a name",
       {"local r1 = tbl0.new(3)", "local r2 = Vector3.new(1, 2, 3)", "local r3 = r0.new()",
        "print(r1, r2, r3)"},
       {"local object = tbl0.new(3)", "local r2 = Vector3.new(1, 2, 3)", "local object2 = r0.new()",
        "print(object, r2, object2)"}},
      {"own function by the names it returns",
       {"local function minmax(r0)", "    local lo, hi = 1, 2", "    if r0 then",
        "        return lo, hi", "    end", "    return lo, hi", "end", "local r1, r2 = minmax(t)",
        "print(r1, r2)"},
       {"local function minmax(r0)", "    local lo, hi = 1, 2", "    if r0 then",
        "        return lo, hi", "    end", "    return lo, hi", "end", "local lo, hi = minmax(t)",
        "print(lo, hi)"}},
      {"returns that disagree name nothing; a function literal's return is not the function's",
       {"function M:pick(r1)", "    if r1 then", "        return first, total", "    end",
        "    local f = function()", "        return other, total", "    end",
        "    return second, total", "end", "local r2, r3 = obj:pick(1)", "print(r2, r3)"},
       {"function M:pick(r1)", "    if r1 then", "        return first, total", "    end",
        "    local f = function()", "        return other, total", "    end",
        "    return second, total", "end", "local r2, total = obj:pick(1)", "print(r2, total)"}},
      {"getter and factory nouns",
       {"local r1 = getPlayerData(p)", "local r2 = animator:LoadAnimation(a)",
        "local r3 = isReady()", "print(r1, r2, r3)"},
       {"local playerData = getPlayerData(p)", "local animation = animator:LoadAnimation(a)",
        "local r3 = isReady()", "print(playerData, animation, r3)"}},
      {"returned self, numbered and one-letter names are not borrowed",
       {"function C:get()", "    return self", "end", "function C:two()", "    return tbl0, x",
        "end", "local r1 = c:get()", "local r2, r3 = c:two()", "print(r1, r2, r3)"},
       {"function C:get()", "    return self", "end", "function C:two()", "    return tbl0, x",
        "end", "local r1 = c:get()", "local r2, r3 = c:two()", "print(r1, r2, r3)"}},
      {"a field read with a literal default",
       {"local r1 = r0.name or \"anon\"", "local r2 = opts.list or {}", "local r3 = r0.v or r1",
        "print(r1, r2, r3)"},
       {"local name = r0.name or \"anon\"", "local list = opts.list or {}",
        "local r3 = r0.v or name", "print(name, list, r3)"}},
      {"tables given a metatable",
       {"local r1 = setmetatable({}, {__index = Base})", "r1.__index = r1",
        "local r2 = setmetatable({}, {", "    __index = function(_, r3)", "        return r3",
        "    end,", "})", "local r4 = setmetatable({}, mt)", "print(r2, r4)"},
       {"local r1 = setmetatable({}, {__index = Base})", "r1.__index = r1",
        "local proxy = setmetatable({}, {", "    __index = function(_, r3)", "        return r3",
        "    end,", "})", "local object = setmetatable({}, mt)", "print(proxy, object)"}},
      {"a constructor's object is self unless a function in its scope has one",
       {"function Account.new(r0)", "    local r1 = setmetatable({}, Account)",
        "    r1.balance = r0", "    return r1", "end", "function Account.new2()",
        "    local r1 = setmetatable({}, Account)", "    r1.f = function() return r1 end",
        "    return r1", "end"},
       {"function Account.new(r0)", "    local self = setmetatable({}, Account)",
        "    self.balance = r0", "    return self", "end", "function Account.new2()",
        "    local object = setmetatable({}, Account)",
        "    object.f = function() return object end", "    return object", "end"}},
      {"an element of a list with a plural name",
       {"local r1 = self.items[self.first]", "local r2 = entries[#entries]", "local r3 = boxes[1]",
        "local r4 = status[1]", "local r5 = items[i][2]", "local r6 = tbl0s[1]",
        "print(r1, r2, r3, r4, r5, r6)"},
       {"local item = self.items[self.first]", "local entry = entries[#entries]",
        "local box = boxes[1]", "local r4 = status[1]", "local r5 = items[i][2]",
        "local r6 = tbl0s[1]", "print(item, entry, box, r4, r5, r6)"}},
      {"a zero only ever added to",
       {"local r1 = 0", "for _, v in ipairs(t) do", "    r1 += v", "end", "local r2 = 0", "r2 += v",
        "r2 = 0", "local r3 = 0", "r3 += 1", "print(r1, r2, r3)"},
       {"local total = 0", "for _, v in ipairs(t) do", "    total += v", "end", "local r2 = 0",
        "r2 += v", "r2 = 0", "local r3 = 0", "r3 += 1", "print(total, r2, r3)"}},
      {"a value stored under one record key",
       {"local r1 = r0 * 2", "part.Size = r1", "local r2 = r0 + 1", "a.x = r2", "b.y = r2"},
       {"local size = r0 * 2", "part.Size = size", "local r2 = r0 + 1", "a.x = r2", "b.y = r2"}},
  };
  // The scripts are independent: names taken in one have no effect on the next, so a case can be
  // added or moved freely. Within a script the order does matter, as the second object of a class
  // table is numbered object2 after the first has taken object.
  for (const Case& c : cases) {
    // The names are written into the lines themselves, and the case is const, so the pass gets a
    // copy.
    Lines lines = c.lines;
    // Only the text and the register prefix go in. What a function returns has to be read from its
    // body in the same lines, which is why the scripts for minmax and pick spell the function out
    // above the call. Getters such as getPlayerData need no body, because the noun in the called
    // name is enough: it becomes playerData.
    renameCallResults(lines, "r");
    // Comparing whole scripts also catches a declaration renamed without its later uses, which
    // would leave those uses reading an undeclared register name.
    EXPECT_EQ(lines, c.want) << c.what;
  }
}

}  // namespace
}  // namespace decompiler

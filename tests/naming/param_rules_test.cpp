// Parameters named from where their function is written (signal handlers, callbacks, sort
// comparators, metamethods), from the list they are added to and from the kind of value the body
// treats them as; names stay unique and never hide another name.
#include <gtest/gtest.h>

#include "naming/naming.h"
#include "naming/refine.h"

namespace decompiler {
namespace {

struct Case {
  const char* what;
  Lines lines;
  Lines want;  // the whole text after the pass
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Lines lines = c.lines;
    renameParamsByUsage(lines, "r", buildFuncSignatures(lines));
    EXPECT_EQ(lines, c.want) << c.what;
  }
}

// The evidence pass, then the fallback for the parameters it left, as the refinement runs them.
void runWithFallback(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Lines lines = c.lines;
    renameParamsByUsage(lines, "r", buildFuncSignatures(lines));
    renameParamsByUsage(lines, "r", buildFuncSignatures(lines), ParamPass::Fallback);
    EXPECT_EQ(lines, c.want) << c.what;
  }
}

TEST(ParamRules, NamesFromWhereTheFunctionIsWritten) {
  runCases({
      {"player added",
       {"Players.PlayerAdded:Connect(function(r1)", "    print(r1)", "end)"},
       {"Players.PlayerAdded:Connect(function(player)", "    print(player)", "end)"}},
      {"child added, with a method call that would say instance",
       {"folder.ChildAdded:Connect(function(r1)", "    r1:IsA(\"Part\")", "end)"},
       {"folder.ChildAdded:Connect(function(child)", "    child:IsA(\"Part\")", "end)"}},
      // Instance.Changed passes a property name, ValueBase.Changed the new value.
      {"a signal whose classes disagree",
       {"x.Changed:Connect(function(r1)", "    print(r1)", "end)"},
       {"x.Changed:Connect(function(r1)", "    print(r1)", "end)"}},
      // The receiver's name tells the class: Humanoid.Touched passes other parameters.
      {"touched on a part",
       {"part.Touched:Connect(function(r1)", "    print(r1)", "end)"},
       {"part.Touched:Connect(function(otherPart)", "    print(otherPart)", "end)"}},
      {"touched on an unknown receiver",
       {"thing.Touched:Connect(function(r1)", "    print(r1)", "end)"},
       {"thing.Touched:Connect(function(r1)", "    print(r1)", "end)"}},
      {"value changed",
       {"intValue2.Changed:Connect(function(r1)", "    print(r1)", "end)"},
       {"intValue2.Changed:Connect(function(value)", "    print(value)", "end)"}},
      {"tagged instance",
       {"CollectionService:GetInstanceAddedSignal(\"Lava\"):Connect(function(r0)", "    print(r0)",
        "end)"},
       {"CollectionService:GetInstanceAddedSignal(\"Lava\"):Connect(function(instance)",
        "    print(instance)", "end)"}},
      {"callback assigned",
       {"remote.OnServerInvoke = function(r1, ...)", "    return r1", "end"},
       {"remote.OnServerInvoke = function(player, ...)", "    return player", "end"}},
      {"callback declared",
       {"function remote.OnServerInvoke(r1)", "    return r1", "end"},
       {"function remote.OnServerInvoke(player)", "    return player", "end"}},
      {"a module function is no callback",
       {"function M.new(r1)", "    print(r1)", "end"},
       {"function M.new(r1)", "    print(r1)", "end"}},
      {"sort comparator",
       {"table.sort(list, function(r0, r1)", "    return r0.rank < r1.rank", "end)"},
       {"table.sort(list, function(a, b)", "    return a.rank < b.rank", "end)"}},
      {"binary metamethod written as a method",
       {"function T:__eq(r1)", "    return self.x == r1.x", "end"},
       {"function T:__eq(other)", "    return self.x == other.x", "end"}},
      {"index and newindex in a metatable constructor",
       {"setmetatable(t, {", "    __index = function(r0, r1)", "        return r1", "    end,",
        "    __newindex = function(_, r1, r2)", "        rawset(store, r1, r2)", "    end,", "})"},
       {"setmetatable(t, {", "    __index = function(r0, key)", "        return key", "    end,",
        "    __newindex = function(_, key, value)", "        rawset(store, key, value)", "    end,",
        "})"}},
  });
}

TEST(ParamRules, NamesFromTheKindOfValue) {
  runCases({
      {"called",
       {"local function f(r0)", "    return r0(1)", "end"},
       {"local function f(fn)", "    return fn(1)", "end"}},
      {"string method",
       {"local function f(r0)", "    return r0:lower()", "end"},
       {"local function f(str)", "    return str:lower()", "end"}},
      {"compared with strings",
       {"local function f(r0)", "    if r0 == \"go\" then", "        return 1", "    end", "end"},
       {"local function f(str)", "    if str == \"go\" then", "        return 1", "    end",
        "end"}},
      {"list",
       {"local function f(r0)", "    return r0[#r0]", "end"},
       {"local function f(list)", "    return list[#list]", "end"}},
      {"ipairs",
       {"local function f(r0)", "    for _, v in ipairs(r0) do end", "end"},
       {"local function f(list)", "    for _, v in ipairs(list) do end", "end"}},
      {"pairs",
       {"local function f(r0)", "    for k in pairs(r0) do end", "end"},
       {"local function f(tbl)", "    for k in pairs(tbl) do end", "end"}},
      {"number",
       {"local function f(r0)", "    if r0 > 0 then return r0 - 1 end", "end"},
       {"local function f(n)", "    if n > 0 then return n - 1 end", "end"}},
      {"library argument",
       {"local function f(r0)", "    return math.max(1, r0)", "end"},
       {"local function f(n)", "    return math.max(1, n)", "end"}},
      {"constructor argument",
       {"local function f(r0)", "    return Vector3.new(0, r0, 0)", "end"},
       {"local function f(n)", "    return Vector3.new(0, n, 0)", "end"}},
      {"remainder",
       {"local function f(r0, r1)", "    return r0 % r1", "end"},
       {"local function f(n, n2)", "    return n % n2", "end"}},
      {"argument of a Roblox method",
       {"local function f(r1)", "    humanoid:TakeDamage(r1)", "end"},
       {"local function f(amount)", "    humanoid:TakeDamage(amount)", "end"}},
      {"a Roblox method argument beats the kind of value",
       {"local function f(r1)", "    model:PivotTo(r1)", "    print(r1 + 1)", "end"},
       {"local function f(targetCFrame)", "    model:PivotTo(targetCFrame)",
        "    print(targetCFrame + 1)", "end"}},
      {"loop limit",
       {"local function f(r0)", "    for i = 1, r0 do end", "end"},
       {"local function f(n)", "    for i = 1, n do end", "end"}},
      {"connection",
       {"local function f(r0)", "    r0:Disconnect()", "end"},
       {"local function f(connection)", "    connection:Disconnect()", "end"}},
      {"element of a plural list",
       {"function T:add(r1)", "    table.insert(self.parts, r1)", "end"},
       {"function T:add(part)", "    table.insert(self.parts, part)", "end"}},
      {"handed to pcall",
       {"local function f(r0, ...)", "    return pcall(r0, ...)", "end"},
       {"local function f(fn, ...)", "    return pcall(fn, ...)", "end"}},
      {"buffer and offsets",
       {"local function f(r0, r1)", "    return buffer.readu8(r0, r1)", "end"},
       {"local function f(buf, n)", "    return buffer.readu8(buf, n)", "end"}},
      // #s + 1 compares the length, not s, with a number.
      {"a string whose length is computed with",
       {"local function f(r0)", "    return r0:sub(2, #r0 + 1)", "end"},
       {"local function f(str)", "    return str:sub(2, #str + 1)", "end"}},
      {"appended element",
       {"local function f(r1)", "    entries[#entries + 1] = r1", "end"},
       {"local function f(entry)", "    entries[#entries + 1] = entry", "end"}},
  });
}

TEST(ParamRules, UnclearUsesKeepTheRegisterName) {
  runCases({
      {"number and string uses",
       {"local function f(r0)", "    if r0 > 0 then print(r0:lower()) end", "end"},
       {"local function f(r0)", "    if r0 > 0 then print(r0:lower()) end", "end"}},
      {"a string argument of a library call",
       {"local function f(r0)", "    return string.rep(r0, 3)", "end"},
       {"local function f(str)", "    return string.rep(str, 3)", "end"}},
      {"an argument of a nested call inside a library call",
       {"local function f(r0)", "    return math.max(1, g(r0))", "end"},
       {"local function f(r0)", "    return math.max(1, g(r0))", "end"}},
      {"a variadic Roblox method parameter",
       {"local function f(r1)", "    remote:FireServer(r1)", "end"},
       {"local function f(r1)", "    remote:FireServer(r1)", "end"}},
      {"two Roblox method parameters",
       {"local function f(r1)", "    x:FindFirstChild(r1)", "    h:TakeDamage(r1)", "end"},
       {"local function f(r1)", "    x:FindFirstChild(r1)", "    h:TakeDamage(r1)", "end"}},
      {"scaling works on vectors too",
       {"local function f(r0)", "    return r0 * 2", "end"},
       {"local function f(r0)", "    return r0 * 2", "end"}},
      {"a number that is also indexed",
       {"local function f(r0)", "    return r0[1] + 1, r0 > 1", "end"},
       {"local function f(r0)", "    return r0[1] + 1, r0 > 1", "end"}},
      {"a type guard",
       {"local function f(r0)", "    if type(r0) == \"number\" then", "        return r0 + 1",
        "    end", "end"},
       {"local function f(r0)", "    if type(r0) == \"number\" then", "        return r0 + 1",
        "    end", "end"}},
      {"several type guards",
       {"local function f(r0)", "    if type(r0) == \"number\" then", "        return 1",
        "    elseif type(r0) == \"string\" then", "        return 2", "    end", "end"},
       {"local function f(r0)", "    if type(r0) == \"number\" then", "        return 1",
        "    elseif type(r0) == \"string\" then", "        return 2", "    end", "end"}},
      {"a number in a string",
       {"local function f(r0)", "    print(\"r0 > 1\")", "end"},
       {"local function f(r0)", "    print(\"r0 > 1\")", "end"}},
      // The inner function's own r0 is compared, not the outer one.
      {"uses inside a nested function with the same parameter",
       {"local function f(r0)", "    g(r0, function(r0)", "        return r0 > 1", "    end)",
        "end"},
       {"local function f(r0)", "    g(r0, function(n)", "        return n > 1", "    end)",
        "end"}},
      // The inner function's body is not indented under its header: it ends at its own "end".
      {"a function literal continuing an expression rebinds the name",
       {"local function f(r0)", "    local g = r0 - 1 > 0", "        and function(r0)",
        "        return -r0", "    end or r0 + 1", "end"},
       {"local function f(n)", "    local g = n - 1 > 0", "        and function(r0)",
        "        return -r0", "    end or n + 1", "end"}},
      // No "end" closes the inner function: where it stops hiding the name is unknown.
      {"a function literal with no end",
       {"local function f(r0)", "    local g = r0 - 1 > 0 and function(r0)", "    return -r0",
        "end"},
       {"local function f(r0)", "    local g = r0 - 1 > 0 and function(r0)", "    return -r0",
        "end"}},
      {"two lists",
       {"function T:add(r1)", "    table.insert(self.parts, r1)",
        "    table.insert(self.items, r1)", "end"},
       {"function T:add(r1)", "    table.insert(self.parts, r1)",
        "    table.insert(self.items, r1)", "end"}},
  });
}

TEST(ParamRules, NamesFromTheRoleOfTheUses) {
  runWithFallback({
      {"two operands",
       {"local add = function(r0, r1)", "    return r0 + r1", "end"},
       {"local add = function(a, b)", "    return a + b", "end"}},
      {"one operand scaled (a number or a vector)",
       {"local function f(r0)", "    return r0 * 2", "end"},
       {"local function f(x)", "    return x * 2", "end"}},
      {"an ordering and plain values",
       {"local function f(r0, r1)", "    if r0 < r1 then", "        return r0, r1", "    end",
        "    return r1, r0", "end"},
       {"local function f(a, b)", "    if a < b then", "        return a, b", "    end",
        "    return b, a", "end"}},
      {"joined into text",
       {"local function f(r0)", "    return \"hi \" .. r0 .. \"!\"", "end"},
       {"local function f(str)", "    return \"hi \" .. str .. \"!\"", "end"}},
      {"joined into text and added up: a number",
       {"local function f(r0)", "    total += r0", "    text ..= r0", "end"},
       {"local function f(n)", "    total += n", "    text ..= n", "end"}},
      {"only tested",
       {"local function f(r0)", "    if r0 then", "        return 1", "    end", "end"},
       {"local function f(flag)", "    if flag then", "        return 1", "    end", "end"}},
      {"compared with booleans",
       {"local function f(r0)", "    return r0 == true, r0 == false", "end"},
       {"local function f(flag)", "    return flag == true, flag == false", "end"}},
      {"tested and passed on: a value",
       {"local function f(r0)", "    if r0 then print(r0) end", "end"},
       {"local function f(value)", "    if value then print(value) end", "end"}},
      {"flags of one condition, and an if-expression",
       {"local function f(r0, r1, r2)", "    if r0 and r1 then", "        return 1", "    end",
        "    return if r2 then 2 else 3", "end"},
       {"local function f(a, b, c)", "    if a and b then", "        return 1", "    end",
        "    return if c then 2 else 3", "end"}},
      {"a flag and two values",
       {"local function f(r0, r1, r2)", "    return r0 and r1 or r2", "end"},
       {"local function f(flag, a, b)", "    return flag and a or b", "end"}},
      {"returned",
       {"local function f(r0)", "    return r0", "end"},
       {"local function f(value)", "    return value", "end"}},
      {"a key",
       {"local function f(r0)", "    cache[r0] = cache[r0] or {}", "    return cache[r0]", "end"},
       {"local function f(key)", "    cache[key] = cache[key] or {}", "    return cache[key]",
        "end"}},
      {"a type guard",
       {"local function f(r0)", "    if type(r0) ~= \"string\" then", "        return r0",
        "    end", "    return r0:upper()", "end"},
       {"local function f(value)", "    if type(value) ~= \"string\" then", "        return value",
        "    end", "    return value:upper()", "end"}},
      {"fields only",
       {"local function f(r0)", "    if r0 and r0.admin then", "        return r0.name", "    end",
        "end"},
       {"local function f(obj)", "    if obj and obj.admin then", "        return obj.name",
        "    end", "end"}},
      {"two objects",
       {"local function f(r0, r1)", "    return {x = r0.x + r1.x}", "end"},
       {"local function f(a, b)", "    return {x = a.x + b.x}", "end"}},
      // The type names an annotated parameter later.
      {"annotated",
       {"local function f(r0: Part)", "    return r0.Size", "end"},
       {"local function f(r0: Part)", "    return r0.Size", "end"}},
      {"the length of a field is no length of the object",
       {"local function f(r0)", "    return #r0.name + 1", "end"},
       {"local function f(obj)", "    return #obj.name + 1", "end"}},
      {"never used",
       {"local function f(r0, r1)", "    return r1.w", "end"},
       {"local function f(_, obj)", "    return obj.w", "end"}},
      // The body reads a `_` of the enclosing scope: a parameter `_` would hide it.
      {"never used, with a `_` read in the body",
       {"local function f(r0)", "    return _", "end"},
       {"local function f(r0)", "    return _", "end"}},
      {"used only on the header line",
       {"local f = function(r0) return -r0 end"},
       {"local f = function(r0) return -r0 end"}},
      // The body of a function continuing an expression is not indented under its header.
      {"a body not indented under its header",
       {"local f = g and function(r0)", "return -r0", "end or nil"},
       {"local f = g and function(r0)", "return -r0", "end or nil"}},
      {"an empty body", {"local f = function(r0)", "end"}, {"local f = function(_)", "end"}},
      {"fields and numbers disagree",
       {"local function f(r0)", "    return r0.x + r0 * 2", "end"},
       {"local function f(r0)", "    return r0.x + r0 * 2", "end"}},
  });
}

TEST(ParamRules, TheObjectOfAMethod) {
  runWithFallback({
      {"a table field called as a method",
       {"local T = {", "    get = function(r0)", "        return r0.v", "    end,", "}",
        "print(T:get())"},
       {"local T = {", "    get = function(self)", "        return self.v", "    end,", "}",
        "print(T:get())"}},
      {"a function of a nested table",
       {"function game.world.count(r0)", "    return #r0.entities", "end",
        "print(game.world:count())"},
       {"function game.world.count(self)", "    return #self.entities", "end",
        "print(game.world:count())"}},
      {"never called as a method: an object",
       {"function M.area(r0)", "    return r0.w * r0.h", "end", "print(M.area(rect))"},
       {"function M.area(obj)", "    return obj.w * obj.h", "end", "print(M.area(rect))"}},
      {"an object's metamethod",
       {"local mt = {", "    __tostring = function(r0)", "        return r0.name", "    end,", "}"},
       {"local mt = {", "    __tostring = function(self)", "        return self.name", "    end,",
        "}"}},
      // Either operand of an arithmetic metamethod may be the object.
      {"an operator's operands",
       {"function V.__add(r0, r1)", "    return V.new(r0.x + r1.x)", "end"},
       {"function V.__add(a, b)", "    return V.new(a.x + b.x)", "end"}},
      // A self inside a method would hide the method's own.
      {"inside a method",
       {"function T:m()", "    self.cb = function(r0)", "        return r0.v", "    end", "end",
        "x:cb()"},
       {"function T:m()", "    self.cb = function(obj)", "        return obj.v", "    end", "end",
        "x:cb()"}},
      {"the body uses another self",
       {"T.get = function(r0)", "    return r0.v + self.v", "end", "T:get()"},
       {"T.get = function(obj)", "    return obj.v + self.v", "end", "T:get()"}},
  });
}

TEST(ParamRules, NamesStayUniqueInScope) {
  runCases({
      {"a local of the same name in the body",
       {"local function f(r0)", "    local n = 2", "    return r0 + 1, n", "end"},
       {"local function f(n2)", "    local n = 2", "    return n2 + 1, n", "end"}},
      {"two numbers",
       {"local function f(r0, r1)", "    return r0 - 1, r1 + 1", "end"},
       {"local function f(n, n2)", "    return n - 1, n2 + 1", "end"}},
      {"an enclosing parameter of the same name",
       {"Players.PlayerAdded:Connect(function(player)", "    x.Event:Connect(function(r1)",
        "        print(r1.Character, player)", "    end)", "end)"},
       {"Players.PlayerAdded:Connect(function(player)", "    x.Event:Connect(function(player2)",
        "        print(player2.Character, player)", "    end)", "end)"}},
  });
}

}  // namespace
}  // namespace decompiler

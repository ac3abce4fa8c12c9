// Parameters named from where their function is written (signal handlers, callbacks, sort
// comparators, metamethods), from the list they are added to and from the kind of value the body
// treats them as; names stay unique and never hide another name.
#include <gtest/gtest.h>

#include "naming/naming.h"
#include "naming/refine.h"

namespace decompiler {
namespace {

// Checks the pass that renames function parameters from register names such as r0 to names that
// say what they hold. Each case is a small script and the full text expected after the pass; one
// helper runs a table of them. The four tables go from the strongest evidence to the limits: the
// place where the function is written, the way the body uses the parameter, uses too unclear or
// contradictory to name anything, and clashes with names already in scope.
struct Case {
  const char* what;
  // One element per line, indentation included. Parameters to be named still carry the register
  // prefix "r"; other names, such as player or list, count as already chosen.
  Lines lines;
  Lines want;  // the whole text after the pass
};

// Compares the complete text and not just the function header, so a use left under its old name,
// or a change to a line that has nothing to do with the parameter, fails the case too.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The pass rewrites its lines in place, so it gets a copy and the table stays as written.
    Lines lines = c.lines;
    // The signatures are built from the same lines before the pass starts, so they describe the
    // functions under their register names. Signatures taken from other text would not match the
    // headers being renamed.
    renameParamsByUsage(lines, "r", buildFuncSignatures(lines));
    EXPECT_EQ(lines, c.want) << c.what;
  }
}

// The evidence here lies outside the body: the signal before Connect, the member a function is
// assigned to or declared as, the table key of a metamethod, or the library call it is handed to.
// The name goes by position in the parameter list and not by register number: the first parameter
// is r0 in the tagged instance case and r1 in the player added case, and both are named.
TEST(ParamRules, NamesFromWhereTheFunctionIsWritten) {
  // The place of the function outranks its body: a call to IsA would suggest an instance, yet
  // ChildAdded makes the parameter child. A number after the receiver's name does not hide its
  // kind, so intValue2 still counts as a value object. In the method form of __eq the first
  // operand is self, which leaves r1 as the other one. In the __index case the unused r0 keeps its
  // register name while the second parameter becomes key; a parameter written as "_" stays as it
  // is.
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

// Without a telling place, the operations in the body decide. Calling the parameter gives fn,
// string methods or comparison with a string literal give str, and arithmetic, ordering or a
// numeric library argument give n. The length operator and ipairs point to a list, while pairs
// also walks tables that are not lists and so gives the more general tbl.
TEST(ParamRules, NamesFromTheKindOfValue) {
  // A known method's parameter name is more exact than a kind: r1 + 1 alone would give n, but
  // PivotTo makes it targetCFrame. In the remainder case only the left operand is named, so "r0 %
  // r1" becomes "n % r1". For lists with a plural name the element takes the singular: both
  // table.insert into self.parts and a write to entries[#entries + 1] work this way, giving part
  // and entry.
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
       {"local function f(n, r1)", "    return n % r1", "end"}},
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
      {"appended element",
       {"local function f(r1)", "    entries[#entries + 1] = r1", "end"},
       {"local function f(entry)", "    entries[#entries + 1] = entry", "end"}},
  });
}

// A wrong name misleads more than a register name, so contradictory evidence cancels out. In the
// first case "r0 > 0" says number and "r0:lower()" says string, and r0 stays. The same holds when
// two methods or two lists propose different names, such as part and item.
TEST(ParamRules, UnclearUsesKeepTheRegisterName) {
  // Most cases expect their input back unchanged. The exceptions show how far a use reaches:
  // string.rep does name its first argument, but math.max says nothing about r0 inside g(r0),
  // which is an argument of g. In the continued expression "r0 - 1 > 0" and "or r0 + 1" belong to
  // the outer function and become n, while the header "function(r0)" and "-r0" between them belong
  // to the inner one and stay. Renaming those by mistake would join two different variables.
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

// A proposed name that is already taken gets a number, starting at 2. Without it the text would
// still look right but could refer to another variable.
TEST(ParamRules, NamesStayUniqueInScope) {
  // In the first case the parameter becomes n2 because the body declares "local n = 2". Called n,
  // it would be hidden by that local, and "n + 1" would give 3 whatever was passed in. Two number
  // parameters take n and n2 in list order. The nested handler prints both its own parameter and
  // the outer player, so reusing the name would make the outer one unreachable there.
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

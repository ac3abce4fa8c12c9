// The script-wide refinement of register names: candidates from expressions, the promotion of
// reassignments, locals, parameters and loop variables named by use, and the loop that drives them.
#include "naming/refine.h"

#include <gtest/gtest.h>

#include "naming/naming.h"
#include "naming/refine_internal.h"

namespace decompiler {
namespace {

// Most idioms are pinned next to a near miss, so loosening a rule shows up here. The form around
// an idiom matters: "next(t)" gives nextKey, while "next(t) or nil" and "next(a)(b)" give nothing.
// For index arithmetic the operand's name decides: "childIndex // 2" is a parentIndex, but "i //
// 2" has no candidate.
TEST(RefineExprCandidates, Idioms) {
  struct Case {
    const char* expr;
    const char* name;  // "" for no candidate
    // Accepted rows score from 80 to 90. A row without a name must come back with exactly 0, so a
    // refusal that leaves a score behind fails too.
    int score;
  };
  const Case cases[] = {
      {"os.clock()", "now", 85},
      {"tick()", "now", 85},
      {"GetServerTimeNow()", "now", 85},
      {"workspace:GetServerTimeNow()", "", 0},
      {"task.delay(5, f)", "delayedThread", 90},
      {"task.spawn(f)", "thread", 80},
      {"#items", "size", 85},
      {"#items + 1", "nextIndex", 85},
      {"#self.items", "", 0},
      {"i // 2", "", 0},
      {"childIndex // 2", "parentIndex", 85},
      {"nodeIndex * 2", "leftIndex", 85},
      {"leftIndex + 1", "rightIndex", 85},
      {"count + 1", "", 0},
      {"next(t)", "nextKey", 85},
      {"next(t) or nil", "", 0},
      {"next(a)(b)", "", 0},
      {"CreateButton(parent)", "button", 85},
      {"GetService(x)", "service", 85},
      {"Getx(1)", "", 0},
      {"MakeEnd(1)", "", 0},
      {"conn and conn.Destroy", "destroyFn", 80},
      {"expiresAt - now", "waitTime", 85},
      {"deadline - os.clock()", "", 0},
      {"Instance.new(\"Part\")", "part", 90},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    nameCandidate got = inferRHSExprCandidate(c.expr);
    EXPECT_EQ(got.name, c.name) << c.expr;
    EXPECT_EQ(got.score, c.score) << c.expr;
  }
  // The label tells which rule produced the name. Name and score alone would not show it, since
  // several rules share the score 85.
  EXPECT_EQ(inferRHSExprCandidate("CreateButton(parent)").label, "factory-call");
}

// These helpers judge an expression by the lines around it, so each call also passes line
// positions. Line numbers count from zero and depth is the indentation in columns.
TEST(RefineExprCandidates, DeclarationContext) {
  // The nearest same-depth declaration decides; a shallower line ends the walk.
  const Lines decl = {"local r5 = Instance.new(\"Part\")", "print(r5)",
                      "r5 = Instance.new(\"Part\")"};
  EXPECT_TRUE(hasMatchingSameDepthDecl(decl, 2, 0, "r5", "part"));
  EXPECT_FALSE(hasMatchingSameDepthDecl(decl, 2, 0, "r5", "model"));
  EXPECT_FALSE(hasMatchingSameDepthDecl(
      {"local r5 = Instance.new(\"Part\")", "if x then", "    r5 = Instance.new(\"Part\")"}, 2, 4,
      "r5", "part"));

  const Lines classes = {"local r5 = {", "    \"Part\",", "    \"Model\",", "}", "print(r5)"};
  EXPECT_EQ(inferMultilineTableCandidate(classes, 0, 4, "r5").name, "classNames");
  // One entry is not enough for classNames, even when it is a class. The next check has two
  // entries, and the one that is no class spoils the list.
  EXPECT_EQ(inferMultilineTableCandidate({"local r5 = {", "    \"Part\",", "}"}, 0, 3, "r5").name,
            "");
  EXPECT_EQ(inferMultilineTableCandidate(
                {"local r5 = {", "    \"Part\",", "    \"NotAClass\",", "}"}, 0, 4, "r5")
                .name,
            "");

  const Lines factory = {"function M.CreateButton(r1)", "    local r7 = {}", "    r7.Text = r1",
                         "    return r7", "end"};
  nameCandidate c = inferFactoryReturnVarName(factory, 1, 4, 4, "r7");
  EXPECT_EQ(c.name, "button");
  EXPECT_EQ(c.label, "factory-return-table");
  const Lines nested = {"function M.CreateButton(r1)", "    if r1 then", "        local r7 = {}",
                        "        return r7",           "    end",        "end"};
  // Here the table is declared and returned inside the if block, at depth 8 instead of directly in
  // the function body, so the function's name says nothing certain about it.
  EXPECT_EQ(inferFactoryReturnVarName(nested, 2, 4, 8, "r7").name, "");
}

// An assignment inside an inner block may become a local of that block only when the value the
// register held before is never needed again: not after the block, not by a closure, and not by
// the next iteration of a loop between the declaration and the assignment.
TEST(RefineLocals, InnerPromotionRefusesCarriedValues) {
  struct Case {
    const char* what;
    Lines lines;
    // Zero-based index of the assignment under test. The depth below is that line's indentation: 4
    // inside one block, 8 inside two.
    int line;
    int depth;
    bool want;
  };
  // The loop rows turn on order. With print(r1) above the assignment, the second iteration prints
  // what the first one stored, and a local of the body would lose that value. With the print below
  // it, each iteration writes before it reads, so the promotion is allowed. In the nested row the
  // if block itself never reads r1; the read two lines further up, in the for body, is what
  // refuses it.
  const Case cases[] = {
      {"if block, not used after",
       {"local r1 = 0", "if c() then", "    r1 = f()", "    print(r1)", "end"},
       2,
       4,
       true},
      {"read after the block",
       {"local r1 = 0", "if c() then", "    r1 = f()", "end", "print(r1)"},
       2,
       4,
       false},
      {"closure in between",
       {"local r1 = 0", "local r2 = function() return r1 end", "if c() then", "    r1 = f()",
        "end"},
       3,
       4,
       false},
      {"declared in an enclosing function's caller",
       {"local r1 = 0", "local function g()", "    r1 = f()", "end"},
       2,
       4,
       false},
      {"right-hand side reads it",
       {"local r1 = 0", "if c() then", "    r1 = r1 + 1", "end"},
       2,
       4,
       false},
      // The value goes from one iteration to the next.
      {"loop body reads it before the assignment",
       {"local r1 = 0", "while c() do", "    print(r1)", "    r1 = f()", "end"},
       3,
       4,
       false},
      {"loop condition reads it",
       {"local r1 = 0", "while r1 < 3 do", "    r1 = f()", "end"},
       2,
       4,
       false},
      {"nested block in a loop that reads it first",
       {"local r1 = 0", "for r2 = 1, 3 do", "    print(r1)", "    if c() then", "        r1 = f()",
        "    end", "end"},
       4,
       8,
       false},
      {"repeat condition reads it",
       {"local r1 = 0", "repeat", "    r1 = f()", "until r1 > 3"},
       2,
       4,
       false},
      {"loop reads it only after the assignment",
       {"local r1", "while c() do", "    r1 = f()", "    print(r1)", "end"},
       2,
       4,
       true},
  };
  for (const Case& c : cases) {
    Lines lines = c.lines;
    std::string_view t = trimSpace(lines[static_cast<size_t>(c.line)]);
    // Cuts the right-hand side out of the line: "r1 = r1 + 1" gives "r1 + 1". The chosen line of
    // every row must contain " = ", because a failed find returns npos and npos + 3 wraps round to
    // 2, which would cut at a meaningless place. Both views point into the local copy, so it has
    // to stay alive through the call.
    std::string_view rhs = t.substr(t.find(" = ") + 3);
    EXPECT_EQ(canPromoteInnerDeadRegAssign(lines, c.line, c.depth, "r1", rhs), c.want) << c.what;
  }
}

TEST(RefineLocals, PromotionOfAssignments) {
  // A dead reassignment becomes a named local over the rest of its block.
  Lines lines = {"local r5 = workspace.Base", "print(r5)", "r5 = Instance.new(\"Part\")",
                 "r5.Parent = workspace", "print(r5.Name)"};
  EXPECT_TRUE(promoteDeadSemanticAssigns(lines, "r"));
  EXPECT_EQ(lines[2], "local part = Instance.new(\"Part\")");
  EXPECT_EQ(lines[3], "part.Parent = workspace");
  EXPECT_EQ(lines[4], "print(part.Name)");
  EXPECT_EQ(lines[1], "print(r5)");

  // The unnamed declaration above would get the same name: left for the local pass.
  Lines same = {"local r5 = Instance.new(\"Part\")", "print(r5)", "r5 = Instance.new(\"Part\")",
                "print(r5)"};
  EXPECT_FALSE(promoteDeadSemanticAssigns(same, "r"));

  // A multi-line table without a name is still declared, under the register name.
  Lines table = {"local r5 = f()", "print(r5)", "r5 = {", "    1,", "}", "print(r5)"};
  EXPECT_TRUE(promoteDeadSemanticAssigns(table, "r"));
  // Even without a better name the declaration is worth having: it splits r5 into two variables,
  // so the value of f() and the table no longer share one.
  EXPECT_EQ(table[2], "local r5 = {");

  // The loop of the issue keeps its assignment: the next iteration prints the value.
  const Lines loop = {"local r1 = 0", "while c() do", "    print(r1)", "    r1 = os.clock()",
                      "end"};
  // os.clock() does have a candidate, now, so it is not for lack of a name that the line stays. A
  // local inside the body would make the second iteration print 0 again instead of the stored
  // time.
  Lines kept = loop;
  promoteDeadSemanticAssigns(kept, "r");
  EXPECT_EQ(kept, loop);
  // The whole driver is run as well, since another of its rules could still turn the line into a
  // declaration after this pass has refused it.
  EXPECT_EQ(refineSemanticNames(loop, "r")[3], "    r1 = os.clock()");
}

// Each row runs the pass once and compares the complete script. That catches a use that was missed
// as well as a rename that reached a different variable of the same name.
TEST(RefineLocals, DeclarationsByUsage) {
  struct Case {
    const char* what;
    Lines lines;
    Lines want;
  };
  // The alias rows depend on when a local becomes visible. In "local print = print" the right side
  // still reads the global, so the very name works while nothing later mentions it. Once
  // print("c") follows, the local would capture that call, so the alias becomes print2. For G1 a
  // second number would be needed, and the register name is kept instead. The r9 row follows the
  // same scoping: the reads inside the redeclaration's value still mean the old variable and
  // become freeze.
  const Case cases[] = {
      {"list",
       {"local r5 = {}", "print(#r5, r5[1])"},
       {"local list = {}", "print(#list, list[1])"}},
      {"counter",
       {"local r5 = 0", "r5 += 1", "print(r5)"},
       {"local counter = 0", "counter += 1", "print(counter)"}},
      {"value name up to a reassignment that becomes a variable of its own",
       {"local r5 = task.delay(1, f)", "print(r5)", "r5 = task.spawn(g)", "print(r5)"},
       {"local delayedThread = task.delay(1, f)", "print(delayedThread)",
        "local thread = task.spawn(g)", "print(thread)"}},
      {"classNames from the table entries, which are left as they are",
       {"local r5 = {", "    \"Part\",", "    \"Model\",", "}", "print(r5)"},
       {"local classNames = {", "    \"Part\",", "    \"Model\",", "}", "print(classNames)"}},
      {"call site",
       {"local function giveCoins(player, amount)", "end", "local r5 = f()", "giveCoins(r5, 10)"},
       {"local function giveCoins(player, amount)", "end", "local player = f()",
        "giveCoins(player, 10)"}},
      {"a redeclaration's value still reads the variable it ends",
       {"local r9 = table.freeze", "local r9 = r9({", "    r9,", "})", "print(r9)"},
       {"local freeze = table.freeze", "local r9 = freeze({", "    freeze,", "})", "print(r9)"}},
      // The second literal's body is not indented under its header: its own r5 stays.
      {"function literals continuing an expression rebind the name",
       {"local r5 = {}", "local g = #r5 > 0 and function(r5)", "    return r5 * 2",
        "end or #r5 == 1", "    and function(r5)", "    return -r5", "end", "print(#r5, r5[1])"},
       {"local list = {}", "local g = #list > 0 and function(r5)", "    return r5 * 2",
        "end or #list == 1", "    and function(r5)", "    return -r5", "end",
        "print(#list, list[1])"}},
      // A register that only ever holds one variable's value takes that variable's name; the
      // very name when nothing after the declaration mentions it, else a numbered one.
      {"a cached global",
       {"local r4 = print", "r4(\"a\", f())", "r4(\"b\")"},
       {"local print = print", "print(\"a\", f())", "print(\"b\")"}},
      {"a cached global, cached again and read directly too",
       {"local r4 = print", "r4(\"a\", f())", "r4 = print", "r4(\"b\")", "print(\"c\")"},
       {"local print2 = print", "print2(\"a\", f())", "print2 = print", "print2(\"b\")",
        "print(\"c\")"}},
      {"a register given another value is no alias",
       {"local r4 = print", "r4(\"a\")", "r4 = warn", "r4(\"b\")", "print(\"c\")"},
       {"local r4 = print", "r4(\"a\")", "r4 = warn", "r4(\"b\")", "print(\"c\")"}},
      {"a numbered name is not numbered again",
       {"local r4 = G1", "r4(\"a\")", "print(G1)"},
       {"local r4 = G1", "r4(\"a\")", "print(G1)"}},
      {"several targets are never handled",
       {"local r5, r6 = f()", "print(#r5, r5[1])"},
       {"local r5, r6 = f()", "print(#r5, r5[1])"}},
  };
  for (const Case& c : cases) {
    Lines lines = c.lines;
    // The signatures are collected before the pass edits anything. They let the call giveCoins(r5,
    // 10) name r5 after the first parameter, player.
    const FuncSignatures sigs = buildFuncSignatures(lines);
    renameLocalsByUsage(lines, "r", sigs);
    EXPECT_EQ(lines, c.want) << c.what;
  }
  // A same-depth reassignment with no name of its own stops the value's name, not the others.
  Lines clock = {"local r5 = os.clock()", "r5 = 0", "r5 += 1"};
  EXPECT_FALSE(renameLocalsByUsage(clock, "r", {}));
}

// Evidence for a parameter comes from its annotation, its uses in the body, the record keys it is
// stored under and the calls it is passed to. The annotation itself must survive the rename.
TEST(RefineParams, UsageCallSitesAndRecordKeys) {
  struct Case {
    const char* what;
    Lines lines;
    const char* header;  // wanted first line
  };
  // Stronger evidence wins wherever it stands: r1:IsA suggests instance, yet the later r1.UserId
  // makes it player, and os.clock() + r1 turns a would-be duration into lifetime. Record keys need
  // more care. A constructor on one line counts with two entries but not with one, a field of self
  // does not count, and the two keys x and y contradict each other, so r1 stays.
  const Case cases[] = {
      {"player property",
       {"local f = function(r1)", "    print(r1.Character)", "end"},
       "local f = function(player)"},
      {"instance method",
       {"local f = function(r1)", "    r1:IsA(\"Model\")", "end"},
       "local f = function(instance)"},
      {"player before instance",
       {"local f = function(r1)", "    r1:IsA(\"Model\")", "    print(r1.UserId)", "end"},
       "local f = function(player)"},
      {"typeof guard",
       {"local f = function(r1)", "    if typeof(r1) == \"Instance\" then", "    end", "end"},
       "local f = function(instance)"},
      {"vector annotation",
       {"local function f(r1: vector)", "    print(r1)", "end"},
       "local function f(vec: vector)"},
      {"function annotation",
       {"local function f(r1: (number) -> ())", "    print(r1)", "end"},
       "local function f(callback: (number) -> ())"},
      {"spawned",
       {"local function f(r1)", "    task.spawn(r1, 1)", "end"},
       "local function f(callback)"},
      {"numeric key",
       {"local function f(r1: number)", "    print(cache[r1])", "end"},
       "local function f(index: number)"},
      {"key without annotation needs an Index field",
       {"local function f(r1)", "    print(cache[r1])", "end"},
       "local function f(r1)"},
      {"duration",
       {"local function f(r1: number?)", "    print(tonumber(r1))", "end"},
       "local function f(duration: number?)"},
      {"lifetime",
       {"local function f(r1)", "    print(tonumber(r1))", "    print(os.clock() + r1)", "end"},
       "local function f(lifetime)"},
      {"record field",
       {"local function f(r1)", "    state.onClick = r1", "end"},
       "local function f(onClick)"},
      {"constructor entry",
       {"local function f(r1)", "    local r2 = {", "        onClick = r1,", "    }", "end"},
       "local function f(onClick)"},
      {"one-line constructor",
       {"local function f(r1)", "    g({name = r1, size = 3})", "end"},
       "local function f(name)"},
      {"single-entry constructor",
       {"local function f(r1)", "    g({name = r1})", "end"},
       "local function f(r1)"},
      {"a field of self",
       {"local function f(r1)", "    self.onClick = r1", "end"},
       "local function f(r1)"},
      {"two keys",
       {"local function f(r1)", "    a.x = r1", "    a.y = r1", "end"},
       "local function f(r1)"},
      {"vararg kept, spacing normalised",
       {"local function f(r1 ,  ...)", "    print(r1.Character)", "end"},
       "local function f(player, ...)"},
      {"call site",
       {"local function giveCoins(player, amount)", "end", "local function f(r1)",
        "    giveCoins(10, r1)", "end"},
       "local function giveCoins(player, amount)"},
  };
  for (const Case& c : cases) {
    Lines lines = c.lines;
    // The signatures are complete before the call starts, so they describe the script as it was
    // before this pass renamed a parameter.
    renameParamsByUsage(lines, "r", buildFuncSignatures(lines));
    EXPECT_EQ(lines[0], c.header) << c.what;
  }
  // The table compares first lines only, and in its call site row that line is the callee's
  // header, which must not change. The renamed function is checked here: r1 is the second argument
  // of giveCoins and so takes the second parameter's name, amount.
  Lines calls = {"local function giveCoins(player, amount)", "end", "local function f(r1)",
                 "    giveCoins(10, r1)", "end"};
  EXPECT_TRUE(renameParamsByUsage(calls, "r", buildFuncSignatures(calls)));
  EXPECT_EQ(calls[2], "local function f(amount)");
  EXPECT_EQ(calls[3], "    giveCoins(10, amount)");
}

// Loop variables get names by convention, chosen from the kind of iterator and from what the body
// does with them.
TEST(RefineLoops, ConventionalNames) {
  struct Case {
    const char* what;
    Lines lines;
    Lines want;
  };
  // Counters try i, j and k before numbering, so the fourth nested one becomes i2, and a counter
  // nobody reads becomes _. Over pairs the first variable is a key even in t[r1]; over a plain
  // table, indexing or next makes it an index. Loop variables do not exist yet in the header, so
  // an r2 read there is the outer one and stays, while a name used there counts as taken and leads
  // to value2. Without a closing "do" no body can be found, and nothing is touched.
  const Case cases[] = {
      {"nested counters",
       {"for r1 = 1, 10 do", "    for r2 = 1, 10 do", "        for r3 = 1, 10 do",
        "            for r4 = 1, 10 do", "                print(r1, r2, r3, r4)", "            end",
        "        end", "    end", "end"},
       {"for i = 1, 10 do", "    for j = 1, 10 do", "        for k = 1, 10 do",
        "            for i2 = 1, 10 do", "                print(i, j, k, i2)", "            end",
        "        end", "    end", "end"}},
      {"unread counter",
       {"for r1 = 1, n do", "    f()", "end"},
       {"for _ = 1, n do", "    f()", "end"}},
      {"i taken in the body",
       {"for r1 = 1, n do", "    print(r1, i)", "end"},
       {"for j = 1, n do", "    print(j, i)", "end"}},
      {"pairs: key even when indexing",
       {"for r1, r2 in pairs(t) do", "    print(t[r1], r2)", "end"},
       {"for key, value in pairs(t) do", "    print(t[key], value)", "end"}},
      {"ipairs",
       {"for r1, r2 in ipairs(list) do", "    print(r1, r2)", "end"},
       {"for index, value in ipairs(list) do", "    print(index, value)", "end"}},
      {"plain iteration indexing",
       {"for r1, r2 in t do", "    print(t[r1])", "end"},
       {"for index, value in t do", "    print(t[index])", "end"}},
      {"plain iteration with next",
       {"for r1 in t do", "    print(next(t, r1))", "end"},
       {"for index in t do", "    print(next(t, index))", "end"}},
      {"plain iteration",
       {"for r1, r2 in t do", "    print(r1)", "end"},
       {"for key, value in t do", "    print(key)", "end"}},
      {"class names",
       {"for r1, r2 in classNames do", "    print(r2)", "end"},
       {"for index, className in classNames do", "    print(className)", "end"}},
      {"value by usage",
       {"for r1, r2 in pairs(players) do", "    print(r2.Character)", "end"},
       {"for key, player in pairs(players) do", "    print(player.Character)", "end"}},
      {"third variable and named ones left alone",
       {"for _, r2, r3 in f() do", "    print(r2, r3)", "end"},
       {"for _, value, r3 in f() do", "    print(value, r3)", "end"}},
      {"header over several lines",
       {"for r1, r2 in ipairs({", "    \"a\",", "    \"b\",", "}) do", "    print(r1, r2)", "end"},
       {"for index, value in ipairs({", "    \"a\",", "    \"b\",", "}) do",
        "    print(index, value)", "end"}},
      {"header over several lines reads an outer register of the same name",
       {"local r2 = 1", "for _, r2 in pairs({", "    r2,", "}) do", "    print(r2)", "end"},
       {"local r2 = 1", "for _, value in pairs({", "    r2,", "}) do", "    print(value)", "end"}},
      {"header over several lines with a taken name",
       {"for _, r2 in ipairs({", "    value,", "}) do", "    print(r2)", "end"},
       {"for _, value2 in ipairs({", "    value,", "}) do", "    print(value2)", "end"}},
      {"unclosed header left alone",
       {"for _, r2 in ipairs({", "    1,", "})", "print(r2)"},
       {"for _, r2 in ipairs({", "    1,", "})", "print(r2)"}},
  };
  for (const Case& c : cases) {
    Lines lines = c.lines;
    renameLoopVarsByUsage(lines, "r");
    EXPECT_EQ(lines, c.want) << c.what;
  }
}

TEST(RefineDriver, EmptyAndUnchangedScripts) {
  EXPECT_TRUE(refineSemanticNames({}, "r").empty());
  const Lines plain = {"local x = 1", "print(x)"};
  // Neither line holds a register name, so the driver must hand the script back exactly as it
  // came.
  EXPECT_EQ(refineSemanticNames(plain, "r"), plain);
  // A parameter named in one round lets the call-site rule name a local in the next.
  const Lines rounds = {"local function give(r1)", "    print(r1.Character)", "end",
                        "local r2 = f()", "give(r2)"};
  const Lines out = refineSemanticNames(rounds, "r");
  EXPECT_EQ(out[0], "local function give(player)");
  EXPECT_EQ(out[3], "local player = f()");
  EXPECT_EQ(out[4], "give(player)");
}

// The refinement takes over the index of the pass before it: the lines that pass renamed are read
// as they are now, by the register lists and by the name allocation, and so are its own edits.
TEST(RefineDriver, TakenOverIndexSeesEdits) {
  {
    Lines lines = {"local r1 = 1", "print(r1)"};
    IndexedLines indexed(lines, "r");
    // These edits play the part of the earlier pass. They go through the index, which is then
    // moved into the text and must not be used afterwards.
    indexed.set(0, "local count = 1");
    indexed.set(1, "print(count)");
    RefineText text(lines, std::move(indexed));
    EXPECT_FALSE(text.anyRegister());  // r1 is still listed, but no line holds it
  }
  Lines lines = {"local r1 = 1", "local r2 = r1", "print(r2)"};
  IndexedLines indexed(lines, "r");
  indexed.set(0, "local count = 1");
  indexed.set(1, "local r2 = count");
  RefineText text(lines, std::move(indexed));
  ASSERT_TRUE(text.anyRegister());
  EXPECT_EQ(text.regLines("r2"), (std::vector<int>{1, 2}));
  EXPECT_EQ(text.allocName("count", 1, 3, 0), "count2");
  text.set(1, "local total = count");
  text.set(2, "print(total)");
  EXPECT_EQ(text.allocName("total", 2, 3, 0), "total2");
}

}  // namespace
}  // namespace decompiler

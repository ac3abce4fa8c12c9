// Usage evidence of register locals and the one-line matchers.
#include <gtest/gtest.h>

#include "naming/naming.h"

namespace decompiler {
namespace {

// The callee text must be followed directly by "(", so "task.cancel (r5)" fails, while spaces
// around the argument are accepted. The argument has to be the whole name: in "task.cancel(r50)"
// the text r5 is followed by "0", not by ")" or a comma.
TEST(UsageMatchers, CallSingleArg) {
  struct Case {
    const char* line;
    const char* callee;
    // When set, the callee may not be the tail of a longer word: "cancel" inside "mycancel(r5)"
    // matches only with this off.
    bool needBoundary;
    // When set, a comma may follow the variable, so "(r5, true)" is accepted; otherwise ")" has to
    // come next.
    bool allowMore;
    bool want;
  };
  const Case cases[] = {
      {"task.cancel( r5 )", "task.cancel", true, false, true},
      {"mycancel(r5)", "cancel", true, false, false},
      {"mycancel(r5)", "cancel", false, false, true},
      {"task.cancel(r5, true)", "task.cancel", true, false, false},
      {"task.cancel(r5, true)", "task.cancel", true, true, true},
      {"task.cancel(r50)", "task.cancel", true, false, false},
      {"task.cancel (r5)", "task.cancel", true, false, false},
      // A later occurrence may match after an earlier one failed.
      {"cancel(x) cancel(r5)", "cancel", true, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchCallSingleArg(c.line, c.callee, "r5", c.needBoundary, c.allowMore), c.want)
        << c.line << " / " << c.callee;
  }
}

TEST(UsageMatchers, MembersAndBrackets) {
  const auto& fields = localNodeFieldNames();
  EXPECT_TRUE(matchVarDotField("r5.Index = 1", "r5", fields));
  EXPECT_TRUE(matchVarDotField("x = r5.Item", "r5", fields));
  // The field is compared as a whole word; a prefix test would take "Items" for "Item".
  EXPECT_FALSE(matchVarDotField("x = r5.Items", "r5", fields));
  EXPECT_FALSE(matchVarDotField("xr5.Index = 1", "r5", fields));

  const auto& methods = instanceMethodNames();
  EXPECT_TRUE(matchVarColonMethod("r5:FindFirstChild(name)", "r5", methods));
  EXPECT_FALSE(matchVarColonMethod("r5:FindFirstChildWhichIsA(name)", "r5", methods));
  EXPECT_FALSE(matchVarColonMethod("ar5:Clone()", "r5", methods));

  std::vector<std::string> seen;
  // Expressions arrive in text order. The empty "r5[]" and the unclosed "r5[d" give no callback,
  // and "xr5[b]" is skipped because r5 there ends a longer word.
  forEachVarBracketExpr("t = r5[a] + r5[] + xr5[b] + r5[c.Key] + r5[d", "r5",
                        [&](std::string_view e) { seen.emplace_back(e); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c.Key"}));

  EXPECT_TRUE(hasWordBoundary("f(r5)", "r5"));
  // The first hit, inside "r50", fails the boundary test, so the search has to go on to the second
  // one.
  EXPECT_TRUE(hasWordBoundary("r50 + r5", "r5"));
  EXPECT_FALSE(hasWordBoundary("r50 + xr5", "r5"));
  EXPECT_FALSE(hasWordBoundary("r5", ""));
}

TEST(UsageMatchers, ParameterShapes) {
  EXPECT_TRUE(matchTypeofInstance("if typeof( r5 ) ~= \"Instance\" then", "r5"));
  EXPECT_TRUE(matchTypeofInstance("typeof(r5)==\"Instance\"", "r5"));
  EXPECT_FALSE(matchTypeofInstance("typeof(r5) == \"table\"", "r5"));
  EXPECT_TRUE(matchIdentBracketVar("x = cache[ r5 ]", "r5"));
  EXPECT_TRUE(matchIdentBracketVar("x = _t1[r5]", "r5"));
  // The bracket has to follow an identifier. A call result ends in ")", and "1" has no letter or
  // underscore to start a name, whereas the digit in "_t1" is fine.
  EXPECT_FALSE(matchIdentBracketVar("x = f()[r5]", "r5"));
  EXPECT_FALSE(matchIdentBracketVar("x = 1[r5]", "r5"));
  EXPECT_TRUE(matchIndexAssignVar("node.Index = r5", "r5"));
  EXPECT_FALSE(matchIndexAssignVar("node.Index = r55", "r5"));
  EXPECT_TRUE(matchTimeAddVar("local t = os.clock() + r5", "r5"));
  EXPECT_TRUE(matchTimeAddVar("t = TimeNow()+r5", "r5"));
  EXPECT_FALSE(matchTimeAddVar("t = os.clock() - r5", "r5"));
}

TEST(UsageEvidence, Candidates) {
  struct Case {
    // Null differs from an empty string literal, which is written as "\"\"" and counts as a value.
    const char* rhs;  // nullptr: no right-hand side
    Lines scope;
    const char* name;
    int score;
  };
  // Evidence adds up over the scope and can be overruled. "#r5" with "r5[1]" gives list, and a
  // further "r5[i // 2]" turns that into heap. For userIdMap each key has to end in ".UserId": one
  // "b.Name" key or a "#r5" leaves no name. A counter survives a reset to nil but not "r5 = 10",
  // and query at 90 beats text at 80.
  const Case cases[] = {
      {"{}", {"print(#r5)", "x = r5[1]"}, "list", 85},
      {"{}", {"print(#r5)", "x = r5[1]", "y = r5[i // 2]"}, "heap", 85},
      {"{}", {"print(#r5, r5[1])", "r5[1].TTL = 3"}, "heap", 85},
      {"{}", {"r5[player.UserId] = 1", "y = r5[other.UserId]"}, "userIdMap", 85},
      {"{}", {"r5[a.UserId] = 1", "y = r5[b.Name]"}, "", 0},
      {"{}", {"r5[a.UserId] = 1", "y = #r5"}, "", 0},
      {"{}", {"x = r5[index]"}, "list", 80},
      {"0", {"r5 += 1"}, "counter", 85},
      {"0", {"r5 = r5 + 1", "r5 = nil"}, "counter", 85},
      {"0", {"r5 += 1", "r5 = 10"}, "", 0},
      {"0", {"r5 = math.max(r5, x)"}, "maxValue", 80},
      {"\"\"", {"r5 ..= x"}, "text", 80},
      {"\"\"", {"r5 ..= x", "y = game:QueryDescendants(r5)"}, "query", 90},
      {nullptr, {"r5 = \"\"", "r5 ..= x"}, "text", 80},
      {"nil", {"r5 = task.delay(3, f)"}, "delayedThread", 90},
      {"f()", {"task.cancel(r5)"}, "delayedThread", 90},
      {"f()", {"local c = r5:FindFirstChild(name)"}, "instance", 90},
      {"f()", {"local c = r5:FindFirstChildWhichIsA(name)"}, "", 0},
      {"{}", {"table.insert(r5, x.Changed:Connect(f))"}, "connections", 90},
      {"{}", {"for _, c in ipairs(r5) do", "    c:Disconnect()", "end"}, "connections", 90},
      {nullptr, {"x = r5.Item"}, "node", 85},
      {"t[1]", {"x = r5.Callback"}, "node", 85},
      {"f()", {"x = r5.Callback"}, "", 0},
      {"itemCount", {"print(r5)"}, "savedItemCount", 80},
      {"count", {"print(r5)"}, "savedCount", 80},
      // The wrap line gives nothing at all, whatever else is seen.
      {"{}", {"print(#r5, r5[1])", "r5 = {r5[1]}"}, "", 0},
      // Uses of other names do not count.
      {"{}", {"print(#r50, r50[1])"}, "", 0},
      // On a line that uses the name, the reads are found as text, inside longer words too.
      {"{}", {"print(r5, #r55, xr5[1])"}, "list", 85},
      {"{}", {"print(r5)", "table.insert(xr5, a:Connect(f))"}, "", 0},
  };
  for (const Case& c : cases) {
    Lines lines = {std::string("local r5 = ") + (c.rhs ? c.rhs : "")};
    lines.insert(lines.end(), c.scope.begin(), c.scope.end());
    const int n = static_cast<int>(lines.size());
    nameCandidate got =
        inferLocalUsageCandidate(lines, 1, n, "r5", c.rhs ? c.rhs : "", c.rhs != nullptr);
    EXPECT_EQ(got.name, c.name) << c.scope[0];
    EXPECT_EQ(got.score, c.score) << c.scope[0];

    // The indexed scan gives the same answer.
    RegLineIndex index = buildRegLineIndex(lines, "r");
    // The index is built over all the lines, so the range arguments still have to restrict the
    // scan to the scope.
    nameCandidate indexed = inferLocalUsageCandidateIndexed(lines, 1, n, "r5", c.rhs ? c.rhs : "",
                                                            c.rhs != nullptr, &index["r5"]);
    EXPECT_EQ(indexed.name, got.name) << c.scope[0];
  }
}

TEST(UsageEvidence, OnlyTheScopeCounts) {
  const Lines lines = {"local r5 = {}", "print(#r5)", "x = r5[1]", "print(r5)"};
  EXPECT_EQ(inferLocalUsageCandidate(lines, 1, 2, "r5", "{}", true).name, "");
  EXPECT_EQ(inferLocalUsageCandidate(lines, 1, 3, "r5", "{}", true).name, "list");
  const std::vector<int> list = {1, 2, 3};
  // Entry 1 lies before the start and is ignored, so the length read is lost and "r5[1]" alone
  // gives no name.
  EXPECT_EQ(inferLocalUsageCandidateIndexed(lines, 2, 4, "r5", "{}", true, &list).name, "");
  // An end past the four lines is accepted here, as the listed line numbers stop at 3.
  EXPECT_EQ(inferLocalUsageCandidateIndexed(lines, 1, 99, "r5", "{}", true, &list).name, "list");
}

}  // namespace
}  // namespace decompiler

// The promotion test for reassigned register locals, the names in use, and the index behind the
// promotion test compared with the plain walk over real decompiled scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "naming/internal.h"
#include "naming/naming.h"
#include "pipeline/pipeline.h"

namespace decompiler {
namespace {

struct PromoteCase {
  const char* what;
  Lines lines;
  int line;  // the assignment "r2 = ..."
  // In "local r2 = r2 + 1" the right side still reads the earlier r2, because a local's scope
  // begins after its own statement. That is why a self reference can be allowed at all.
  bool allowSelfRef;
  bool want;
};

TEST(Promote, CanPromoteDeadRegAssign) {
  // A function that reads r2 holds on to the earlier variable; after a promotion it would miss the
  // new value. In a deeper block the new local would end with the block, and later reads would see
  // the old value. An until condition can see the locals of its loop body, so a continue that
  // jumps over "r2 = g()" would reach the condition with the new local's declaration skipped.
  const std::vector<PromoteCase> cases = {
      {"declaration with a value", {"local r2 = f()", "r2 = g()"}, 1, false, true},
      {"bare declaration right before", {"local r2", "r2 = g()"}, 1, false, false},
      {"nil declaration right before", {"local r2 = nil", "r2 = g()"}, 1, false, false},
      {"bare declaration used in between", {"local r2", "print(r2)", "r2 = g()"}, 2, false, true},
      {"assignment in a deeper block",
       {"local r2 = f()", "if x then", "    r2 = g()", "end"},
       2,
       false,
       false},
      {"no declaration", {"print(r2)", "r2 = g()"}, 1, false, false},
      {"a declaration in another block",
       {"if x then", "    local r2 = 1", "end", "if y then", "    r2 = g()", "end"},
       4,
       false,
       false},
      {"self reference", {"local r2 = 1", "r2 = r2 + 1"}, 1, false, false},
      {"self reference allowed", {"local r2 = 1", "r2 = r2 + 1"}, 1, true, true},
      {"self reference on a continuation line",
       {"local r2 = 1", "r2 = f({", "    r2,", "})"},
       1,
       false,
       false},
      {"a function in between that reads it",
       {"local r2 = 1", "local f = function()", "    return r2", "end", "r2 = g()"},
       4,
       false,
       false},
      {"a one-line function in between that reads it",
       {"local r2 = 1", "local f = function() return r2 end", "r2 = g()"},
       2,
       false,
       false},
      {"a function in between with its own local",
       {"local r2 = 1", "local f = function()", "    local r2 = 2", "    return r2", "end",
        "r2 = g()"},
       5,
       false,
       true},
      {"a function in between with the name as parameter",
       {"local r2 = 1", "local f = function(r2)", "    return r2", "end", "r2 = g()"},
       4,
       false,
       true},
      {"a function in between with the name as loop variable",
       {"local r2 = 1", "local f = function()", "    for r2 = 1, 2 do", "        print(r2)",
        "    end", "end", "r2 = g()"},
       6,
       false,
       true},
      {"a function in between whose loop reads the outer variable",
       {"local r2 = 1", "local f = function()", "    for r2 = r2, 2 do", "    end", "end",
        "r2 = g()"},
       5,
       false,
       false},
      {"a recursive local function declares it",
       {"local function r2()", "    return r2()", "end", "r2 = g()"},
       3,
       false,
       false},
      {"a repeat condition reading it after a continue",
       {"repeat", "    local r2 = f()", "    if c then", "        continue", "    end",
        "    r2 = g()", "until r2 > 3"},
       5,
       false,
       false},
      {"a repeat condition reading it without a continue",
       {"repeat", "    local r2 = f()", "    print(r2)", "    r2 = g()", "until r2 > 3"},
       3,
       false,
       true},
      {"a line-gap sentinel at a shallower depth does not end the walk",
       {"if x then", "    local r2 = 1", std::string("--\0", 3), "    r2 = g()", "end"},
       3,
       false,
       true},
  };
  for (const PromoteCase& c : cases) {
    std::string_view text = c.lines[static_cast<size_t>(c.line)];
    // For "    r2 = g()" the depth is 4 spaces, the match is at 6 and the right side starts at 9.
    // Where a statement runs over several lines the right side is just its first line, such as
    // "f({", so the walk must look for r2 on the following lines itself.
    size_t eq = text.find(" = ");
    ASSERT_NE(eq, std::string_view::npos) << c.what;
    const int depth = static_cast<int>(text.find_first_not_of(' '));
    EXPECT_EQ(
        canPromoteDeadRegAssign(c.lines, c.line, depth, "r2", text.substr(eq + 3), c.allowSelfRef),
        c.want)
        << c.what;
  }
}

// Luau allows 200 locals in a function, and each promotion adds one, so the test has to refuse
// before that is reached.
TEST(Promote, LocalBudget) {
  // 190 locals at the assignment's depth or shallower leave no room; 189 do.
  for (int count : {189, 190}) {
    Lines lines = {"local f = function()"};
    // Makes count - 1 locals, and r2 below completes the count: 188 + 1 = 189 may be promoted, 189
    // + 1 = 190 may not. Counting "local f" outside the function as well would push the first case
    // over the limit.
    for (int k = 0; k < count - 1; ++k) lines.push_back("    local x" + std::to_string(k) + " = 1");
    lines.push_back("    local r2 = 1");
    lines.push_back("    if c then");
    lines.push_back("        local deep = 1");  // deeper locals do not count
    lines.push_back("    end");
    lines.push_back("    r2 = g()");
    lines.push_back("end");
    // The last line is the closing "end", so the assignment is the one before it.
    const int at = static_cast<int>(lines.size()) - 2;
    EXPECT_EQ(canPromoteDeadRegAssign(lines, at, 4, "r2", "g()", false), count < 190) << count;
  }
  // Locals of a sibling function do not count against this one.
  Lines lines = {"local a = function()"};
  // 195 locals would be too many on their own, so the answer below is true only if the count
  // starts afresh in the second function.
  for (int k = 0; k < 195; ++k) lines.push_back("    local x" + std::to_string(k) + " = 1");
  lines.insert(lines.end(), {"end", "local b = function()", "    local r2 = 1", "    while c do",
                             "        print(r2)", "    end", "    r2 = g()", "end"});
  EXPECT_TRUE(
      canPromoteDeadRegAssign(lines, static_cast<int>(lines.size()) - 2, 4, "r2", "g()", false));
}

TEST(Promote, CollectReserved) {
  // A field after a dot, a table key and the text of a string cannot clash with a local, and r12
  // is itself a register name, so none of them is reserved.
  std::set<std::string> names = collectReserved({"local a = t.b", "f({c = 1}, r12, \"s\")"}, "r");
  for (const char* in : {"a", "t", "f", "local", "end", "while"})
    EXPECT_TRUE(names.count(in)) << in;
  for (const char* out : {"b", "c", "r12", "s"}) EXPECT_FALSE(names.count(out)) << out;
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The indexed promotion test gives the plain walk's answer for every register assignment of real
// decompiled scripts, both with and without self references allowed.
TEST(Promote, IndexAgreesWithPlainWalk) {
  const std::filesystem::path root = std::filesystem::path(KESTRUNE_FIXTURES_DIR);
  std::vector<std::filesystem::path> paths;
  // With an error code a missing fixture directory ends the loop instead of throwing; the check
  // for an empty list then reports it.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file() && name.find(".O0g0.luauc") != std::string::npos)
      paths.push_back(it->path());
  }
  ASSERT_FALSE(paths.empty());
  // Directory order is unspecified, so sorting keeps the order of failures stable.
  std::sort(paths.begin(), paths.end());
  int checked = 0;
  for (const auto& p : paths) {
    auto out = decompileUncachedWithMode(readFile(p), false, "", "none", false, true);
    if (!out.ok()) continue;
    Lines lines;
    std::istringstream in(out.value());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The index works on its own copy, so both tests start from equal text and the plain walk
    // reads lines the index cannot touch.
    Lines copy = lines;
    IndexedLines indexed(copy, "r");
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      const std::string& l = lines[static_cast<size_t>(i)];
      // A blank line gives npos, which becomes -1 and is skipped.
      const int depth = static_cast<int>(l.find_first_not_of(' '));
      if (depth < 0) continue;
      size_t eq = l.find(" = ", static_cast<size_t>(depth));
      if (eq == std::string::npos) continue;
      // Takes everything between the indentation and the first " = ", so "local r2 = 1" yields
      // "local r2", which is no bare register name.
      const std::string name =
          l.substr(static_cast<size_t>(depth), eq - static_cast<size_t>(depth));
      if (!isGeneratedReg(name, "r")) continue;
      const std::string rhs = l.substr(eq + 3);
      for (bool self : {false, true}) {
        ASSERT_EQ(canPromoteIndexed(indexed, i, depth, name, rhs, self),
                  canPromoteDeadRegAssign(lines, i, depth, name, rhs, self))
            << p.filename() << " line " << i << ": " << l;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace decompiler

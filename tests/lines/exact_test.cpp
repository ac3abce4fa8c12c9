#include <gtest/gtest.h>

#include "core/opcodes.h"
#include "lines/lines.h"

namespace decompiler {
namespace {

std::string tag(int n) { return makeExactLineTag(n); }

TEST(ExactMarkers, TagsAndSentinels) {
  // The explicit length matters: built from a plain literal, the string would stop at the NUL and
  // hold only the two dashes.
  EXPECT_EQ(tag(12), std::string("--\0L12", 6));
  struct Case {
    std::string line;
    int n;
    bool isTag;
    bool isSentinel;
  };
  // Every tag is also a sentinel, but not the reverse. A marker with a zero, negative, malformed
  // or missing number still has to be recognised as a sentinel so that it is not taken for code,
  // while its parsed number stays 0. After the NUL only L, whitespace or the end of the line
  // qualifies, so an X there makes it an ordinary line.
  const Case cases[] = {
      {tag(7), 7, true, true},
      {"    " + tag(3) + "  ", 3, true, true},
      {std::string("--\0L0", 5), 0, false, true},
      {std::string("--\0L-4", 6), 0, false, true},
      {std::string("--\0L5x", 6), 0, false, true},
      {std::string("--\0L", 4), 0, false, true},
      {std::string("--\0", 3), 0, false, true},
      {"  " + std::string("--\0", 3), 0, false, true},
      {"-- comment", 0, false, false},
      {std::string("--\0X", 4), 0, false, false},
      {std::string("x--\0", 4), 0, false, false},
      {std::string("--\0\t", 4), 0, false, true},
      {"--", 0, false, false},
      {std::string("--\0L99999999999", 15), 0, false, true},  // out of range: not a tag
  };
  for (const Case& c : cases) {
    auto [n, ok] = parseExactLineTag(c.line);
    EXPECT_EQ(n, c.n) << c.line;
    EXPECT_EQ(ok, c.isTag) << c.line;
    EXPECT_EQ(isLineSentinel(c.line), c.isSentinel) << c.line;
  }
}

TEST(ExactMarkers, SmallReaders) {
  std::string sentinel(kLineGapSentinel);
  // The tag nearest before the real line wins: 4 replaces 2, and the 9 after the line is ignored.
  SingleRealLine one = singleRealLine({tag(2), sentinel, tag(4), "x = 1", tag(9)});
  EXPECT_TRUE(one.ok);
  EXPECT_EQ(one.line, "x = 1");
  EXPECT_EQ(one.tag, 4);
  // With no real line the last tag seen is still reported, here 6, although ok is false; with two
  // real lines the tag falls back to 0.
  SingleRealLine none = singleRealLine({tag(2), sentinel, tag(6)});
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.tag, 6);
  SingleRealLine two = singleRealLine({tag(2), "a()", "b()"});
  EXPECT_FALSE(two.ok);
  EXPECT_EQ(two.tag, 0);

  auto [first, rest] = peelLeadingExactTag({tag(3), "x"});
  EXPECT_EQ(first, tag(3));
  EXPECT_EQ(rest, Lines{"x"});
  // Only a tag in first position is peeled. Here it comes second, so both lines stay and the
  // returned tag is empty.
  auto [none2, same] = peelLeadingExactTag({"x", tag(3)});
  EXPECT_EQ(none2, "");
  EXPECT_EQ(same.size(), 2u);

  // Indented tags count too, so the minimum of 9, 4 and 6 is 4; 0 means there is no tag at all.
  EXPECT_EQ(minTargetLineInLines({"a", tag(9), "  " + tag(4), tag(6)}), 4);
  EXPECT_EQ(minTargetLineInLines({"a"}), 0);
}

TEST(ExactLayout, AlignPadsAndJoins) {
  Result<Lines> r = alignExactLines({tag(1), "a = 1", tag(3), "b = 2", tag(3), "c = 3"}, 1);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (Lines{"a = 1", "", "b = 2; c = 3"}));

  // A comment on the line above is never joined onto: the statement takes the next line.
  r = alignExactLines({tag(1), "a = 1 -- note", tag(1), "b = 2"}, 1);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (Lines{"a = 1 -- note", "b = 2"}));

  // Sentinels are dropped; untagged lines take the next line.
  r = alignExactLines({tag(2), "if x then", std::string(kLineGapSentinel), "    y()", "end"}, 1);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (Lines{"", "if x then", "    y()", "end"}));
}

TEST(ExactLayout, JoinRules) {
  struct Case {
    const char* prev;
    const char* line;
    const char* want;
  };
  // The separator is a semicolon only between two complete statements. An unfinished left side, or
  // a right side that continues or closes it, gets a space, since a semicolon there would break
  // the syntax. Keywords count as whole words, so endpoint() is a new statement although it begins
  // with end.
  const Case cases[] = {
      {"x = 1", "end", "x = 1 end"},
      {"x = t", ".y = 2", "x = t .y = 2"},
      {"if a then", "b()", "if a then b()"},
      {"local t =", "{}", "local t = {}"},
      {"local f = function(a, b)", "return a", "local f = function(a, b) return a"},
      {"a = 1;", "b = 2", "a = 1; b = 2"},
      {"a = 1  ", "  b = 2", "a = 1; b = 2"},
      {"f(\"function(x)\")", "g()", "f(\"function(x)\"); g()"},
      {"return", "x", "return x"},
      {"x = y or", "z", "x = y or z"},
      {"x = 1", "elseif y then", "x = 1 elseif y then"},
      {"x = 1", "endpoint()", "x = 1; endpoint()"},
      // A statement that brings its own separator gets no second one.
      {"f(1)", ";(g or h)(2)", "f(1) ;(g or h)(2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(joinSameLine(c.prev, c.line), c.want) << c.prev;
  EXPECT_FALSE(canJoinSameLine("x = 1 -- note", "y = 2"));
  // Two dashes inside a string literal do not start a comment, so joining is still allowed; a real
  // trailing comment would swallow the joined statement.
  EXPECT_TRUE(canJoinSameLine("s = \"--\"", "y = 2"));
  EXPECT_FALSE(canJoinSameLine("   ", "y = 2"));
  EXPECT_TRUE(isFuncHeaderLine("function a.b:c(x, y)"));
  EXPECT_FALSE(isFuncHeaderLine("f(function(x) end)"));
  EXPECT_TRUE(isIncompletePrevLine("x = not"));
  EXPECT_FALSE(isIncompletePrevLine("x = cannot"));
}

TEST(ExactLayout, LocalDoHeaders) {
  struct Case {
    const char* text;
    bool want;
  };
  // Only declarations without a value, with nil or with an empty table qualify. The test is
  // textual and does not reject a keyword used as the name.
  const Case decls[] = {
      {"local t = {}", true},   {"local a, b", true},        {"local a, b = nil", true},
      {"local t = {1}", false}, {"local function f", false}, {"local a;", false},
      {"local", false},         {"local a,", false},         {"local end = nil", true},
  };
  for (const Case& c : decls) EXPECT_EQ(isNilOrEmptyTableLocalDecl(c.text), c.want) << c.text;

  // Both lines are tagged 4, so they merge and the second tag disappears with the merge.
  Lines in{tag(4), "local t = {}", tag(4), "do", tag(5), "    t.x = 1", "end"};
  EXPECT_EQ(inlineLocalDoHeaders(in),
            (Lines{tag(4), "local t = {}; do", tag(5), "    t.x = 1", "end"}));
  // Here do has no tag of its own and the next one is 7, three lines below the declaration, so the
  // input comes back unchanged.
  Lines far{tag(4), "local t = {}", "do", tag(7), "    t.x = 1", "end"};
  EXPECT_EQ(inlineLocalDoHeaders(far), far);
}

Bytecode chunk(uint8_t flags = 0) {
  Bytecode bc;
  bc.Protos.emplace_back();
  bc.Protos[0].Flags = flags;
  bc.Main = 0;
  return bc;
}

TEST(ExactOutput, DirectivesAndEndLine) {
  struct Case {
    uint8_t flags;
    int level;
    Lines lines;
    std::string want;
  };
  const Case cases[] = {
      {0, -1, {}, "\n"},
      {0, -1, {tag(5)}, "\n\n\n\n"},
      {1, -1, {tag(1), "x = 1"}, "x = 1\n"},
      {1, -1, {tag(3), "x = 1"}, "--!native\n\nx = 1\n"},
      {1, 2, {tag(3), "x = 1"}, "--!native\n--!optimize 2\nx = 1\n"},
      {0, 1, {tag(2), "x = 1"}, "\nx = 1\n"},
      {0, 0, {tag(2), "x = 1"}, "--!optimize 0\nx = 1\n"},
      {0, 0, {tag(1), "x = 1"}, "x = 1\n"},  // the first statement needs line 1
  };
  for (const Case& c : cases) {
    Result<std::string> out = formatExactOutput(chunk(c.flags), false, c.level, c.lines);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(*out, c.want);
  }
  Lines twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("f()");
  twelve.push_back(tag(20));
  Result<std::string> out = formatExactOutput(chunk(), false, -1, twelve);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(std::count(out->begin(), out->end(), '\n'), 19);
  EXPECT_EQ(out->back(), '\n');
  Lines many(25, "f()");
  many.push_back(tag(20));
  out = formatExactOutput(chunk(), false, -1, many);
  ASSERT_TRUE(out.ok());
  EXPECT_NE(out->back(), '\n');
  EXPECT_EQ(std::count(out->begin(), out->end(), '\n'), 24);
}

TEST(ExactOutput, PaddingIsBoundedByTheChunksLines) {
  // A tag the chunk cannot justify fails instead of allocating.
  Result<std::string> out = formatExactOutput(chunk(), false, -1, {tag(2000000000), "x = 1"});
  ASSERT_FALSE(out.ok());
  EXPECT_NE(out.error().message().find("line"), std::string::npos);
  // A trailing tag with no statement after it is bounded as well, because it too would cause
  // padding.
  out = formatExactOutput(chunk(), false, -1, {"x = 1", tag(2000000000)});
  ASSERT_FALSE(out.ok());
  // Beyond the margin over the chunk's last line, even under the fixed cap.
  out = formatExactOutput(chunk(), false, -1, {tag(50000), "x = 1"});
  EXPECT_FALSE(out.ok());
  // Justified by line information: allowed.
  Bytecode bc = chunk();
  bc.Protos.emplace_back();
  bc.Protos[1].LineDefined = 50000;
  out = formatExactOutput(bc, false, -1, {tag(50000), "x = 1"});
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(std::count(out->begin(), out->end(), '\n'), 50000);
  // Never past the fixed cap, whatever the line information says.
  bc.Protos[1].LineDefined = 2000000000;
  out = formatExactOutput(bc, false, -1, {tag(1500000), "x = 1"});
  EXPECT_FALSE(out.ok());
  // The aligner gets no chunk to compare with, so it enforces the fixed cap by itself.
  Result<Lines> aligned = alignExactLines({tag(kExactLineCap + 1), "x"}, 1);
  EXPECT_FALSE(aligned.ok());
}

// Packs the opcode into the lowest byte and a, b and c into the next three. Each operand must lie
// in 0 to 255, or it would spill into its neighbour.
uint32_t word(Op op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (uint32_t(a) << 8) | (uint32_t(b) << 16) | (uint32_t(c) << 24);
}

TEST(ExactOutput, MainCloseOrEofLine) {
  Bytecode bc = chunk();
  Proto& p = bc.Protos[0];
  p.Code = {word(Op::CLOSEUPVALS, 0, 0, 0), word(Op::RETURN, 0, 1, 0)};
  p.LineInfo = {7, 9};
  // The first number is the end line, the second the line of the CLOSEUPVALS before the final
  // RETURN.
  EXPECT_EQ(mainCloseOrEOFLine(bc, false), (std::pair<int, int>{9, 7}));
  p.LineInfo = {9, 7};
  EXPECT_EQ(mainCloseOrEOFLine(bc, false), (std::pair<int, int>{9, 9}));
  p.LineInfo = {9};  // incomplete line table
  EXPECT_EQ(mainCloseOrEOFLine(bc, false), (std::pair<int, int>{0, 0}));
  p.LineInfo = {1, 6};
  p.Code = {word(Op::LOADNIL, 0, 0, 0), word(Op::RETURN, 0, 1, 0)};
  // Without a CLOSEUPVALS the second number is 0.
  EXPECT_EQ(mainCloseOrEOFLine(bc, false), (std::pair<int, int>{6, 0}));
  // The end line extends the output to the final RETURN's line.
  Result<std::string> out = formatExactOutput(bc, false, -1, {tag(1), "x = 1"});
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(*out, "x = 1\n\n\n\n\n");
}

}  // namespace
}  // namespace decompiler

// Every operation on lines made of random pieces of Luau: none may crash or hang, and a few
// invariants must hold whatever the input.
#include <gtest/gtest.h>

#include <random>

#include "lines/lines.h"

namespace decompiler {
namespace {

// Builds 0 to 24 lines from the pieces. The generator is taken by reference, so each call
// continues its sequence and yields new lines.
Lines randomLines(std::mt19937& rng) {
  // Openers and closers are drawn independently, so strings, brackets and blocks are often left
  // open or closed twice. Markers can land in the middle of a line as well as alone on it.
  static const std::vector<std::string> pieces = {"if ",
                                                  "then",
                                                  " end",
                                                  "end",
                                                  "do",
                                                  "function",
                                                  "(",
                                                  ")",
                                                  "{",
                                                  "}",
                                                  "\"",
                                                  "`",
                                                  "[[",
                                                  "]]",
                                                  "--",
                                                  "local ",
                                                  "r1",
                                                  "r2",
                                                  " = ",
                                                  "==",
                                                  ",",
                                                  "@native ",
                                                  "for ",
                                                  " in ",
                                                  "repeat",
                                                  "until ",
                                                  "\\",
                                                  ".",
                                                  ":",
                                                  "return ",
                                                  "else",
                                                  "elseif ",
                                                  "nil",
                                                  "x",
                                                  " ",
                                                  "\t",
                                                  "[=[",
                                                  "]=]",
                                                  "'",
                                                  "é",
                                                  std::string(kLineGapSentinel),
                                                  makeExactLineTag(3),
                                                  makeExactLineTag(1)};
  // Both bounds of the distribution are inclusive, hence the - 1 for the last index of pieces.
  std::uniform_int_distribution<int> lineCount(0, 24), pieceCount(0, 9), indent(0, 4),
      pick(0, static_cast<int>(pieces.size()) - 1);
  Lines lines;
  int n = lineCount(rng);
  for (int i = 0; i < n; ++i) {
    // The leading indentation is 0, 4, 8, 12 or 16 blanks; blank and tab pieces can add to it.
    std::string l(static_cast<size_t>(4 * indent(rng)), ' ');
    int k = pieceCount(rng);
    for (int j = 0; j < k; ++j) l += pieces[static_cast<size_t>(pick(rng))];
    lines.push_back(std::move(l));
  }
  return lines;
}

TEST(Robustness, RandomLines) {
  // A fixed seed makes a failure repeatable with the same standard library. The distributions are
  // not specified bit for bit, so another library may produce other lines.
  std::mt19937 rng(12345);
  Bytecode bc;
  // One default-constructed proto keeps the list from being empty when formatExactOutput receives
  // it.
  bc.Protos.emplace_back();
  for (int round = 0; round < 1500; ++round) {
    Lines lines = randomLines(rng);
    const NameSet names{"r1", "r2"};

    // The blank-line layout only removes empty lines and markers, and only adds empty lines.
    Lines laid = FormatWhitespace(lines);
    // Both sides are compared without blank lines, so the order and the text of the remaining
    // lines must survive unchanged.
    Lines expected, got;
    for (const std::string& l : lines) {
      if (!trimSpace(l).empty() && !isLineSentinel(l)) expected.push_back(l);
    }
    // Markers are not filtered from the result as they are from the input, so one left in the
    // output makes the comparison fail.
    for (const std::string& l : laid) {
      if (!trimSpace(l).empty()) got.push_back(l);
    }
    ASSERT_EQ(got, expected);

    Lines declared = DeclareLocals(lines, names);
    // Joining lines may shorten the input, but not below half its size less two: 24 lines must
    // leave at least 10. The 2 is added on the left because subtracting it from an unsigned 0
    // would wrap around.
    EXPECT_GE(declared.size() + 2, lines.size() / 2);
    (void)mentions(lines, names);
    (void)loopScopes(lines, names);
    (void)groupLoadNilSameLineBareLocals(lines, std::map<std::string, int>{{"r1", 1}, {"r2", 1}});
    (void)formatExactOutput(bc, false, 2, lines);
    (void)stripLineGapSentinels(lines);
    (void)singleRealLine(lines);
    (void)minTargetLineInLines(lines);
    std::set<std::string> reserved;
    collectReservedInto(lines, "r", "", reserved);
    // The layout index answers exactly as the plain walks do, with line tags read as empty lines.
    const IndentIndex layout(lines);
    // The plain walk stops at a shallow line tag while the index passes over it. Tagged lines are
    // emptied, not erased, so that both sides keep the same indices.
    Lines untagged = lines;
    for (std::string& l : untagged)
      if (isLineSentinel(l)) l.clear();
    const int n = static_cast<int>(lines.size());
    // The range runs from one before the first line to one past the last, so the index must also
    // answer for positions outside the lines.
    for (int i = -1; i <= n; ++i) {
      // Negative depths have nothing shallower than them, and steps of 2 also fall between the
      // usual indentations of 4.
      for (int depth = -4; depth <= 24; depth += 2) {
        ASSERT_EQ(layout.blockEnd(i, depth), blockEnd(untagged, i, depth)) << i << " " << depth;
        int want = -1;
        // Walks back from the line above i. For i = -1 the loop starts at -2 and does not run,
        // which leaves the answer -1.
        for (int j = std::min(i, n) - 1; j >= 0; --j) {
          std::string_view t = trimSpace(untagged[static_cast<size_t>(j)]);
          if (t.empty() || t == kLineGapSentinel) continue;
          // The indentation can be read from the original lines, since the emptied ones were
          // skipped above.
          if (indentOf(lines[static_cast<size_t>(j)]) < depth) {
            want = j;
            break;
          }
        }
        ASSERT_EQ(layout.lastShallower(i, depth), want) << i << " " << depth;
      }
    }
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      const std::string& l = lines[static_cast<size_t>(i)];
      // An end equal to the number of lines is allowed because it is exclusive; anything larger
      // would index past the lines.
      EXPECT_LE(statementEnd(lines, i, indentOf(l)), static_cast<int>(lines.size()));
      EXPECT_LE(blockEnd(lines, i, indentOf(l) + 4), static_cast<int>(lines.size()));
      // Renaming to the same name changes nothing; the occurrence test agrees with renaming.
      EXPECT_EQ(replaceIdentInLine(l, "r1", "r1"), l);
      // Replacing with an empty name deletes the free uses, so the line differs exactly when there
      // was one: x = r1 loses its r1, while x.r1 stays whole.
      EXPECT_EQ(identInText(l, "r1"), replaceIdentInLine(l, "r1", "") != l);
      (void)maskStringLiterals(l);
      (void)tokens(l);
      (void)stripParameters(l);
      (void)statementStart(l);
      (void)findUnclosedLongString(l);
      (void)lowerCamel(l);
      (void)localDeclaresName(l, "r1");
      auto [open, close] = findFuncParamParens(l);
      // Either both offsets are -1 or both point at real parentheses in order, so checking one of
      // them is enough before cutting the list out.
      EXPECT_TRUE((open == -1 && close == -1) ||
                  (0 <= open && open < close && close < static_cast<int>(l.size()) &&
                   l[static_cast<size_t>(open)] == '(' && l[static_cast<size_t>(close)] == ')'));
    }
  }
}

}  // namespace
}  // namespace decompiler

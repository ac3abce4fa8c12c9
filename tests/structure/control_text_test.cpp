// Text rewrites of loop bodies and the rendering of if statements.
#include <gtest/gtest.h>

#include "structure/control.h"
#include "translate/value.h"

namespace decompiler {
namespace {

// Each entry passes through const char*, so a string ends at its first NUL character. Lines that
// hold a NUL, such as the sentinel below, have to be built from std::string instead.
Lines L(std::initializer_list<const char*> ls) {
  Lines out;
  for (const char* l : ls) out.emplace_back(l);
  return out;
}

TEST(ControlStripRepeatBreak, OneLineAndBlockForms) {
  struct Case {
    Lines in;
    // Condition text as the caller would print it. For a condition over several lines this
    // includes the line break and the indentation of the continuation.
    const char* cond;
    // When this is false, out repeats in: a guard that is not taken must leave the body untouched.
    bool found;
    Lines out;
  };
  // The explicit length keeps the trailing NUL in the string. Without it the constructor would
  // stop at "--", an ordinary empty comment.
  const std::string sentinel("--\0", 3);
  std::vector<Case> cases = {
      {L({"x = 1", "if x > 3 then break end"}), "x > 3", true, L({"x = 1"})},
      // Nothing would remain before the guard.
      {L({"if x > 3 then break end"}), "x > 3", false, L({"if x > 3 then break end"})},
      {L({"x = 1", "if y then", "    break", "end"}), "y", true, L({"x = 1"})},
      {L({"if y then", "    break", "end"}), "y", false, L({"if y then", "    break", "end"})},
      // Another condition does not match.
      {L({"x = 1", "if z then break end"}), "y", false, L({"x = 1", "if z then break end"})},
      // A multi-line condition in block form.
      {L({"x = 1", "if a", "    and b then", "    break", "end"}), "a\n    and b", true,
       L({"x = 1"})},
  };
  // Markers inside the guard go with it.
  cases.push_back({Lines{"x = 1", "if y then", sentinel, "    break", sentinel, "end"}, "y", true,
                   L({"x = 1"})});
  for (const Case& c : cases) {
    auto [out, found] = stripTrailingRepeatBreak(c.in, c.cond);
    // The last input line labels a failure, so each case needs at least one line.
    EXPECT_EQ(found, c.found) << c.in.back();
    EXPECT_EQ(out, c.out);
  }
}

TEST(ControlUnnestLoopGuardElse, FlattensShortThenLongElse) {
  // One then line against five else lines. The same five else lines with one fewer are left alone
  // in the next test, so this input sits right on the limit.
  Lines in = L({"a()", "if c then", "    b()", "else", "    d1()", "    d2()", "    d3()",
                "    d4()", "    d5()", "end"});
  // The else body moves behind the end and loses one indent level of four spaces. The added
  // continue keeps the then path from running into d1(), which it never reached before.
  Lines want = L({"a()", "if c then", "    b()", "    continue", "end", "d1()", "d2()", "d3()",
                  "d4()", "d5()"});
  EXPECT_EQ(unnestLoopGuardElse(in), want);

  // A then-part ending in an exit needs no continue.
  Lines ret = L({"if c then", "    return 1", "else", "    d1()", "    d2()", "    d3()",
                 "    d4()", "    d5()", "end"});
  // In Luau a return must be the last statement of its block, so a continue after it would not
  // parse. The return already keeps the then path away from d1().
  Lines retWant = L({"if c then", "    return 1", "end", "d1()", "d2()", "d3()", "d4()", "d5()"});
  EXPECT_EQ(unnestLoopGuardElse(ret), retWant);
}

TEST(ControlUnnestLoopGuardElse, LeavesOtherShapesAlone) {
  std::vector<Lines> unchanged = {
      // Only four else lines.
      L({"x()", "if c then", "    b()", "else", "    d1()", "    d2()", "    d3()", "    d4()",
         "end"}),
      // Four then lines.
      L({"if c then", "    b1()", "    b2()", "    b3()", "    b4()", "else", "    d1()",
         "    d2()", "    d3()", "    d4()", "    d5()", "end"}),
      // An elseif blocks it.
      L({"if c then", "    b()", "elseif e then", "    f()", "else", "    d1()", "    d2()",
         "    d3()", "    d4()", "    d5()", "end"}),
      // Six lines.
      L({"if c then", "    b()", "else", "    d1()", "    d2()", "end"}),
  };
  // Unchanged output is the whole check. The second line labels a failure because it differs
  // between most shapes, so each input needs two lines or more.
  for (const Lines& in : unchanged) EXPECT_EQ(unnestLoopGuardElse(in), in) << in[1];
}

TEST(ControlUnnestLoopGuardElse, RepeatsOnTheNewTail) {
  // The outer else holds four calls and a nine-line if. That inner if has one then line and five
  // else lines, so it qualifies by itself once the outer one is flattened.
  Lines in = L({"if c then", "    b()", "else", "    d1()", "    d2()", "    d3()", "    d4()",
                "    if e then", "        f()", "    else", "        g1()", "        g2()",
                "        g3()", "        g4()", "        g5()", "    end", "end"});
  Lines out = unnestLoopGuardElse(in);
  // After the first rewrite the inner if stands at the outer level as the last statement, and the
  // same rewrite applies again. Both continue lines therefore end up in the same loop body.
  Lines want =
      L({"if c then", "    b()", "    continue", "end", "d1()", "d2()", "d3()", "d4()", "if e then",
         "    f()", "    continue", "end", "g1()", "g2()", "g3()", "g4()", "g5()"});
  EXPECT_EQ(out, want);
}

// ---- if statements ----------------------------------------------------------------

condPtr leafOf(const char* text) { return truthLeaf(newValue(text, kPrecName), true); }

// Sets the text and nothing else, which is what the expectations on ifLinesAt below depend on.
regionResult part(Lines lines) {
  regionResult r;
  r.lines = std::move(lines);
  return r;
}

TEST(ControlIfLines, OneLineExitAndPlainForms) {
  condPtr c = leafOf("a");
  // The then part is the last argument, and the else part goes before it as a pointer, null when
  // there is none. A lone break collapses to one line, while return 1 below keeps the block form.
  EXPECT_EQ(ifLinesAt(nullptr, c.get(), nullptr, 0, part(L({"break"}))),
            L({"if a then break end"}));
  EXPECT_EQ(ifLinesAt(nullptr, c.get(), nullptr, 0, part(L({"return 1"}))),
            L({"if a then", "    return 1", "end"}));
  regionResult elsePart = part(L({"y()"}));
  EXPECT_EQ(ifLinesAt(nullptr, c.get(), &elsePart, 0, part(L({"x()"}))),
            L({"if a then", "    x()", "else", "    y()", "end"}));
}

TEST(ControlIfLines, ElseFoldsIntoElseif) {
  condPtr c = leafOf("a");
  // The else part is one whole nested if.
  regionResult nested = part(L({"if b then", "    y()", "else", "    z()", "end"}));
  // The nested if gives up its own end, since the whole chain is closed by a single one. Its else
  // becomes the else of the chain.
  EXPECT_EQ(ifLinesAt(nullptr, c.get(), &nested, 0, part(L({"x()"}))),
            L({"if a then", "    x()", "elseif b then", "    y()", "else", "    z()", "end"}));
  // A leading one-line return guard becomes an elseif holding return; the rest stays else.
  regionResult guard = part(L({"if b then return end", "z()"}));
  // Moving z() under else keeps the meaning: when b holds the return leaves first, so z() ran just
  // when b was false.
  EXPECT_EQ(ifLinesAt(nullptr, c.get(), &guard, 0, part(L({"x()"}))),
            L({"if a then", "    x()", "elseif b then", "    return", "else", "    z()", "end"}));
  // An if ending in return with code after it.
  regionResult exitIf = part(L({"if b then", "    w()", "    return 2", "end", "z()"}));
  EXPECT_EQ(ifLinesAt(nullptr, c.get(), &exitIf, 0, part(L({"x()"}))),
            L({"if a then", "    x()", "elseif b then", "    w()", "    return 2", "else",
               "    z()", "end"}));
  // Code before the nested if keeps a plain else.
  regionResult plain = part(L({"z()", "if b then", "    y()", "end"}));
  // Here z() has to run before b is tested, so an elseif would change the order of evaluation.
  EXPECT_EQ(ifLinesAt(nullptr, c.get(), &plain, 0, part(L({"x()"}))),
            L({"if a then", "    x()", "else", "    z()", "    if b then", "        y()", "    end",
               "end"}));
}

TEST(ControlIfLines, GroupConditions) {
  // The and group is nested inside the or group. Since and binds tighter in Luau, the first
  // expectation needs no parentheses.
  condPtr andAB = groupCond(LogicOp::And, {leafOf("a"), leafOf("b")});
  condPtr orC = groupCond(LogicOp::Or, {andAB, leafOf("c")});
  EXPECT_EQ(ifLinesAt(nullptr, orC.get(), nullptr, 0, part(L({"x()"}))),
            L({"if a and b or c then", "    x()", "end"}));
  // Negation is pushed down to the leaves: the outer or turns into and, the inner and into or. The
  // inner or now binds looser than the and around it, so it must be parenthesized.
  condPtr neg = orC->negate();
  EXPECT_EQ(ifLinesAt(nullptr, neg.get(), nullptr, 0, part(L({"x()"}))),
            L({"if (not a or not b) and not c then", "    x()", "end"}));
}

}  // namespace
}  // namespace decompiler

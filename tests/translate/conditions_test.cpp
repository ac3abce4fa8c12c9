// Condition trees: negation, rendering with source lines, and/or and if-then-else values.
#include <gtest/gtest.h>

#include "lines/lines.h"
#include "translate/translate.h"

namespace decompiler {
namespace {

// Builds condition trees from leaves with known names and source lines, then compares their
// rendered text. Leaves carry a positive and a negated form, groupCond joins them, and negate
// returns a new tree that is rendered the same way. The later tests give operands line numbers and
// registers, because these decide where and/or and if-then-else expressions break across lines.
ValuePtr nameV(const std::string& t, int line = 0) {
  auto v = newValue(t, kPrecName);
  v->StartLine = v->EndLine = line;
  return v;
}

condPtr leafOf(const std::string& t, int line = 0) { return truthLeaf(nameV(t, line), true); }

std::string render(const condPtr& c) { return renderCond(c.get())->Text; }

TEST(Conditions, NegationIsDeMorganAndTwiceIsIdentity) {
  auto a = compareLeaf(nameV("a"), "<", nameV("b"), false, {});
  condPtr tree = groupCond(LogicOp::And, {a, groupCond(LogicOp::Or, {leafOf("c"), leafOf("d")})});
  EXPECT_EQ(render(tree), "a < b and (c or d)");
  condPtr neg = tree->negate();
  // The comparison stays under "not" and does not turn into "a >= b": with NaN both comparisons
  // are false, so the two differ.
  EXPECT_EQ(render(neg), "not (a < b) or not c and not d");
  EXPECT_EQ(render(neg->negate()), render(tree));
  // The tree can yield c or d itself, which need not be a boolean. In the negated tree each
  // operand is a "not", so the result is one.
  EXPECT_EQ(condBoolean(tree.get()), false);
  EXPECT_EQ(condBoolean(neg.get()), true);
}

TEST(Conditions, Leaves) {
  auto lt = compareLeaf(nameV("a"), "<", nameV("b"), false, {});
  EXPECT_EQ(lt->pos->Text, "a < b");
  EXPECT_EQ(lt->neg->Text, "not (a < b)");
  // The true argument turns == into ~=. Equality has an exact opposite, so the negated form is "a
  // == b" without a "not".
  auto eq = compareLeaf(nameV("a"), "==", nameV("b"), true, {});
  EXPECT_EQ(eq->pos->Text, "a ~= b");
  EXPECT_EQ(eq->neg->Text, "a == b");
  EXPECT_TRUE(eq->boolean[0] && eq->boolean[1]);
  auto t = truthLeaf(nameV("x"), true);
  EXPECT_EQ(t->neg->Text, "not x");
  EXPECT_FALSE(condBoolean(t.get()));
  auto nt = truthLeaf(unaryExpr("not", nameV("x"), {}), true);
  EXPECT_EQ(nt->pos->Text, "not x");
  // Negating an existing "not" removes it and does not stack a second one.
  EXPECT_EQ(nt->neg->Text, "x");
  EXPECT_TRUE(condBoolean(nt.get()));
}

TEST(Conditions, GroupsFlattenAndParenthesise) {
  condPtr g = groupCond(LogicOp::Or, {groupCond(LogicOp::And, {leafOf("a"), leafOf("b")}),
                                      groupCond(LogicOp::And, {leafOf("c"), leafOf("d")})});
  // "and" binds tighter than "or", so no parentheses are needed; an "or" inside an "and" does need
  // them.
  EXPECT_EQ(render(g), "a and b or c and d");
  auto flat =
      groupCond(LogicOp::And, {leafOf("a"), groupCond(LogicOp::And, {leafOf("b"), leafOf("c")})});
  // The inner And merges into the outer one, giving three items where a nested tree would have
  // two.
  EXPECT_EQ(flat->items.size(), 3u);
}

TEST(Conditions, LineBreaksFollowSourceLines) {
  condPtr same = groupCond(LogicOp::And, {leafOf("a", 3), leafOf("b", 3)});
  EXPECT_EQ(render(same), "a and b");
  condPtr two = groupCond(LogicOp::And, {leafOf("a", 3), leafOf("b", 4)});
  EXPECT_EQ(render(two), "a\n    and b");
  std::string exact = renderCondWithLines(two.get(), true)->Text;
  EXPECT_EQ(exact, "a\n    " + makeExactLineTag(4) + "\n    and b");
  auto r = renderCond(two.get());
  // The span runs from the first operand's start to the last operand's end.
  EXPECT_EQ(r->StartLine, 3);
  EXPECT_EQ(r->EndLine, 4);
}

TEST(Conditions, BareLocalStaysWithItsReader) {
  auto x = nameV("x", 10);
  x->Regs = maskOf(2);
  x->BareLocal = true;
  auto use = nameV("x.y", 11);
  use->Regs = maskOf(2);
  EXPECT_EQ(logicExprWithLines(LogicOp::And, x, use, false)->Text, "x and x.y");
  auto other = nameV("z", 11);
  other->Regs = maskOf(5);
  EXPECT_EQ(logicExprWithLines(LogicOp::And, x, other, false)->Text, "x\n    and z");
}

TEST(Conditions, ChoiceExpressions) {
  auto c = nameV("c", 1), a = nameV("a", 1), b = nameV("b", 1);
  EXPECT_EQ(choiceExprWithLines(c, a, b, false)->Text, "if c then a else b");
  auto nested = choiceExprWithLines(nameV("d", 1), nameV("e", 1), nameV("f", 1), false);
  auto v = choiceExprWithLines(c, a, nested, false);
  // A choice in the else position is joined on as "elseif".
  EXPECT_EQ(v->Text, "if c then a elseif d then e else f");
  ASSERT_TRUE(v->Choice);
  EXPECT_EQ(v->Prec, kPrecIfElse);
  // Block layout: the else part starts two or more lines after the then part.
  auto blockV = choiceExprWithLines(
      nameV("c", 1), nameV("a", 2),
      choiceExprWithLines(nameV("d", 5), nameV("e", 5), nameV("f", 5), false), false);
  EXPECT_EQ(blockV->Text, "if c then\n    a\n    elseif d then e else f");
  // Blank lines get no indent, so no trailing spaces appear.
  EXPECT_EQ(indentMultilineExpr("a\n\nb"), "    a\n\n    b");
}

}  // namespace
}  // namespace decompiler

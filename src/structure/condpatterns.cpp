// Conditional value patterns: the two picks of a value region's test become
// one `and`/`or` expression where Luau's truthiness makes that exact, else an
// if-then-else expression, or a refusal that leaves the code to an `if`
// statement. The patterns are tried in a fixed order; the first that applies
// decides.
#include <string>
#include <utility>

#include "structure/internal.h"
#include "structure/values.h"
#include "translate/function.h"

namespace decompiler {

namespace {

// Turns the two outcomes of a conditional jump, the value on the taken path and the value on the
// fall-through path, into one expression. The walk over a value region calls the combiner once per
// test, innermost first, so an outer test sees what inner tests built. For that reason a composed
// pick remembers its operator and operands, and a later step can merge a shared tail instead of
// repeating it. Refusals are returned as errors, on which the region's entry restores its saved
// state and leaves the jump to become a statement.
constexpr size_t kMaxOneLineChoice = 120;

// Compares text and effects rather than pointers, because each path builds its own value objects.
// A missing value is like nothing, not even another missing one.
bool alike(const ValuePtr& x, const ValuePtr& y) {
  return x && y && x->Text == y->Text && x->Effects == y->Effects;
}

bool isLiteral(const pick& p, std::string_view text) {
  return p.value && p.value->Text == text && p.value->Effects.empty();
}

// The right operand of a composition by `op`, with its left operand as head.
const pickParts* tailOf(const pick& p, LogicOp op) {
  return p.parts && p.parts->op == op ? p.parts.get() : nullptr;
}

pick valuePick(ValuePtr v) {
  pick p;
  p.value = std::move(v);
  return p;
}

// Layout decides here. With line information, a choice spanning several lines is accepted only for
// a new local. Otherwise a newline is refused, and so is text over the limit unless line
// information gives a start line: 130 characters on one known line pass, but without line
// information they fail.
Result<pick> choice(const Function& fn, const valueRegionShape& region, const ValuePtr& cond,
                    const ValuePtr& thenV, const ValuePtr& elseV, bool exact) {
  ValuePtr v = choiceExprWithLines(cond, thenV, elseV, exact);
  const bool hasNewline = v->Text.find('\n') != std::string::npos;
  const bool multiLine = (v->StartLine > 0 && v->StartLine < v->EndLine) || hasNewline;
  if (fn.hasLineInfo() && multiLine) {
    if (region.existingTarget)
      return UnstructuredControlFlowError(
          "Multi-line assignment to existing local is an if-statement");
  } else if (hasNewline ||
             (v->Text.size() > kMaxOneLineChoice && !(fn.hasLineInfo() && v->StartLine != 0))) {
    return UnstructuredControlFlowError("If-expression is clearer as a statement");
  }
  return valuePick(std::move(v));
}

}  // namespace

// A yes is a proof, while a no only means unproven; the literal true also gets a no.
bool isTruthyValue(const Value& v) {
  if (v.Table || v.Closure) return true;
  // Atoms (not names, calls or indexing) beginning with these are function
  // literals and table constructors; 'functionTable[x]' is a name, not one.
  if (v.Prec == kPrecAtom && (v.Text.rfind("function", 0) == 0 || v.Text.rfind("{", 0) == 0))
    return true;
  // In Luau only nil and false are falsy, so constants such as 0 and the empty string count as
  // truthy.
  return isConstantValue(&v) && v.Text != "nil" && v.Text != "false" && v.Text != "true";
}

// The operands are kept beside the finished text so that tailOf can take the expression apart when
// an enclosing test is combined.
pick composePickExact(LogicOp op, const pick& left, bool exact, const pick& right) {
  pick p;
  p.value = logicExprWithLines(op, left.value, right.value, exact);
  p.parts = std::make_shared<pickParts>(pickParts{op, left, right});
  return p;
}

// The order of the steps matters: kept values and shared tails give the shortest exact forms, and
// the if-then-else at the end takes whatever is left.
Result<pick> valueCombine(Function& fn, const valueRegionShape& region, const condLeaf& leafNode,
                          const pick& taken, const Instruction& ins, const pick& fall) {
  const bool exact = exactMode(fn);
  auto compose = [&](LogicOp op, const pick& a, const pick& b) {
    return composePickExact(op, a, exact, b);
  };
  // pos holds when the jump is taken and neg when it falls through, so for JUMPIFNOT on x, neg is
  // x itself.
  const pick pos = valuePick(leafNode.pos);
  const pick neg = valuePick(leafNode.neg);
  const bool posBool = leafNode.boolean[0];
  const bool negBool = leafNode.boolean[1];
  const bool truthTest = ins.op == Op::JUMPIF || ins.op == Op::JUMPIFNOT;
  const bool jumpIf = ins.op == Op::JUMPIF;

  // 1. One path keeps the tested value.
  if (truthTest) {
    // The PC comparison makes sure the kept value comes from this very test, not an earlier one.
    // JUMPIF on x that keeps x when taken gives 'x or fall'; JUMPIFNOT gives 'x and fall'.
    if (taken.kind == PickKind::Same && taken.test == ins.PC && fall.kind != PickKind::Same)
      return compose(jumpIf ? LogicOp::Or : LogicOp::And, valuePick(taken.value), fall);
    if (fall.kind == PickKind::Same && fall.test == ins.PC && taken.kind != PickKind::Same)
      return compose(jumpIf ? LogicOp::And : LogicOp::Or, valuePick(fall.value), taken);
  }
  // 2.
  if (taken.kind == PickKind::Same || fall.kind == PickKind::Same)
    return UnstructuredControlFlowError("Value region keeps a tested value out of place");

  // 3. Shared tails of and/or chains.
  if (const pickParts* t = tailOf(fall, LogicOp::Or); t && alike(t->right.value, taken.value))
    return compose(LogicOp::Or, compose(LogicOp::And, neg, t->left), taken);
  // If taken is 'L or R' and fall is R, the result is '(pos and L) or R': a false pos drops
  // straight to R, a true one leaves 'L or R'.
  if (const pickParts* t = tailOf(taken, LogicOp::Or); t && alike(t->right.value, fall.value))
    return compose(LogicOp::Or, compose(LogicOp::And, pos, t->left), fall);
  // The same idea for 'and': with fall 'L and R' and taken R, '(pos or L) and R' skips L when pos
  // holds.
  if (const pickParts* t = tailOf(fall, LogicOp::And); t && alike(t->right.value, taken.value))
    return compose(LogicOp::And, compose(LogicOp::Or, pos, t->left), taken);
  if (const pickParts* t = tailOf(taken, LogicOp::And); t && alike(t->right.value, fall.value))
    return compose(LogicOp::And, compose(LogicOp::Or, neg, t->left), fall);

  // 4. Boolean literals.
  if (isLiteral(taken, "true") && isLiteral(fall, "false") && posBool) return pos;
  if (isLiteral(taken, "false") && isLiteral(fall, "true") && negBool) return neg;
  // The condition itself must yield the literal, hence the boolean check. With test 'a == b',
  // taken true and fall x, this gives 'a == b or x'; a non-boolean condition would leak its own
  // value in place of true.
  if (isLiteral(taken, "true") && posBool) return compose(LogicOp::Or, pos, fall);
  if (isLiteral(taken, "false") && negBool) return compose(LogicOp::And, neg, fall);
  if (isLiteral(fall, "false") && posBool) return compose(LogicOp::And, pos, taken);
  if (isLiteral(fall, "true") && negBool) return compose(LogicOp::Or, neg, taken);

  // 5.
  if (taken.kind == PickKind::Seed || fall.kind == PickKind::Seed)
    return UnstructuredControlFlowError("Value region seed is not a boolean operand");

  // 6. Tests of the target register itself.
  if (truthTest && ins.A == region.target) {
    // '(neg and fall) or taken' is right only when fall is truthy; a nil fall would let the
    // expression slip on to taken although neg holds.
    if (fall.truthy) return compose(LogicOp::Or, compose(LogicOp::And, neg, fall), taken);
    if (!exact && taken.truthy)
      return composePickExact(LogicOp::Or, composePickExact(LogicOp::And, pos, false, taken), false,
                              fall);
  }

  // 7. Merging with an if-then-else built on one path.
  if (fall.value && fall.value->Choice) {
    const choiceParts& c = *fall.value->Choice;
    // With fall 'if C then T else E' and taken E, the test joins the inner condition: 'if neg and
    // C then T else E'. When taken equals T instead, it becomes 'if pos or C then T else E'.
    if (alike(c.Else, taken.value))
      return choice(fn, region, logicExprWithLines(LogicOp::And, leafNode.neg, c.Cond, exact),
                    c.Then, c.Else, exact);
    if (alike(c.Then, taken.value))
      return choice(fn, region, logicExprWithLines(LogicOp::Or, leafNode.pos, c.Cond, exact),
                    c.Then, c.Else, exact);
  }
  if (taken.value && taken.value->Choice) {
    const choiceParts& c = *taken.value->Choice;
    // The mirror case, with the choice on the taken path, so pos and neg trade places.
    if (alike(c.Else, fall.value))
      return choice(fn, region, logicExprWithLines(LogicOp::And, leafNode.pos, c.Cond, exact),
                    c.Then, c.Else, exact);
    if (alike(c.Then, fall.value))
      return choice(fn, region, logicExprWithLines(LogicOp::Or, leafNode.neg, c.Cond, exact),
                    c.Then, c.Else, exact);
  }

  // 8.
  return choice(fn, region, leafNode.neg, fall.value, taken.value, exact);
}

}  // namespace decompiler

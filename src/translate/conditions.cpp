// Condition trees, and/or values and if-then-else expressions with line breaks
// that follow the source lines.
#include <algorithm>

#include "lines/lines.h"
#include "translate/translate.h"

namespace decompiler {

condPtr condLeaf::negate() const {
  auto n = std::make_shared<condLeaf>();
  n->pos = neg;
  n->neg = pos;
  n->boolean[0] = boolean[1];
  n->boolean[1] = boolean[0];
  n->line = line;
  n->bareLocal = bareLocal;
  n->bareReg = bareReg;
  return n;
}

std::string_view logicOpText(LogicOp op) { return op == LogicOp::And ? "and" : "or"; }

// Applies De Morgan: the operator flips and each item is negated in turn, so "a and b" becomes
// "not a or not b". Item order is kept, which preserves short-circuit evaluation order.
condPtr condGroup::negate() const {
  auto n = std::make_shared<condGroup>();
  n->op = op == LogicOp::And ? LogicOp::Or : LogicOp::And;
  n->items.reserve(items.size());
  for (const auto& it : items) n->items.push_back(it->negate());
  return n;
}

// Drops null nodes and splices in the items of a subgroup with the same operator. For And over a,
// And(b, c) and Or(d, e) the result is And(a, b, c, Or(d, e)). Only one level is opened, so
// subgroups are flat when they too were built here. The result may be empty or hold a single item.
std::shared_ptr<condGroup> groupCond(LogicOp op, const std::vector<condPtr>& nodes) {
  auto g = std::make_shared<condGroup>();
  g->op = op;
  for (const auto& n : nodes) {
    if (!n) continue;
    if (n->kind == condNode::Kind::Group) {
      auto* sub = static_cast<const condGroup*>(n.get());
      if (sub->op == g->op) {
        g->items.insert(g->items.end(), sub->items.begin(), sub->items.end());
        continue;
      }
    }
    g->items.push_back(n);
  }
  return g;
}

// Returns the first and last known line below a node, or {0, 0} when there is none. Only the
// positive form of a leaf is consulted.
std::pair<int, int> condLineBounds(const condNode* node) {
  if (!node) return {0, 0};
  if (node->kind == condNode::Kind::Leaf) {
    auto* leaf = static_cast<const condLeaf*>(node);
    int first = leaf->pos ? leaf->pos->StartLine : 0;
    int last = leaf->pos ? leaf->pos->EndLine : 0;
    if (leaf->line > 0) {
      if (first == 0 || first > leaf->line) first = leaf->line;
      if (last < leaf->line) last = leaf->line;
    }
    return {first, last};
  }
  auto* g = static_cast<const condGroup*>(node);
  int first = 0, last = 0;
  for (const auto& it : g->items) {
    auto [f, l] = condLineBounds(it.get());
    // A zero start must not win the minimum, or one item without a line would erase the start of
    // the whole group.
    if (f > 0 && (first == 0 || f < first)) first = f;
    last = std::max(last, l);
  }
  return {first, last};
}

// Tells whether the condition yields a real boolean rather than just a truthy value. In Lua "and"
// and "or" return one of their operands, so a group qualifies only if every item does.
bool condBoolean(const condNode* node) {
  if (!node) return false;
  if (node->kind == condNode::Kind::Leaf) return static_cast<const condLeaf*>(node)->boolean[0];
  for (const auto& it : static_cast<const condGroup*>(node)->items)
    if (!condBoolean(it.get())) return false;
  return true;
}

std::shared_ptr<condLeaf> truthLeaf(const ValuePtr& value, bool positive) {
  auto leaf = std::make_shared<condLeaf>();
  ValuePtr other;
  // Negated, when set, is the operand under an existing "not". Reusing it as the opposite form
  // avoids printing "not not x".
  bool negated = static_cast<bool>(value->Negated);
  other = negated ? value->Negated : unaryExpr("not", value, {});
  leaf->pos = positive ? value : other;
  leaf->neg = positive ? other : value;
  // The "not" form surely yields a boolean, the plain value does not.
  bool valueIsBool = negated;
  bool otherIsBool = !negated;
  leaf->boolean[0] = positive ? valueIsBool : otherIsBool;
  leaf->boolean[1] = positive ? otherIsBool : valueIsBool;
  return leaf;
}

std::shared_ptr<condLeaf> compareLeaf(const ValuePtr& lhs, std::string_view op, const ValuePtr& rhs,
                                      bool invert, const std::vector<int>& effects) {
  ValuePtr v = binaryExpr(op, lhs, rhs, effects);
  // Only "==" has a direct opposite here. An ordering such as "a < b" is negated as "not (a < b)",
  // because "a >= b" would differ for NaN operands.
  ValuePtr n = op == "==" ? binaryExpr("~=", lhs, rhs, effects) : unaryExpr("not", v, {});
  auto leaf = std::make_shared<condLeaf>();
  leaf->pos = invert ? n : v;
  leaf->neg = invert ? v : n;
  // Comparisons and "not" both yield booleans, so either polarity qualifies.
  leaf->boolean[0] = leaf->boolean[1] = true;
  return leaf;
}

// Renders items first, then decides the breaks from their line ranges. A lone leaf returns its
// positive value itself, not a copy; inside a group that value must not be null, since its lines
// are read at once.
ValuePtr renderCondWithLines(const condNode* node, bool exact) {
  if (!node) return newValue("", kPrecAtom);
  if (node->kind == condNode::Kind::Leaf) return static_cast<const condLeaf*>(node)->pos;
  auto* g = static_cast<const condGroup*>(node);
  int prec = g->op == LogicOp::And ? kPrecAnd : kPrecOr;
  size_t n = g->items.size();
  std::vector<ValuePtr> rendered(n);
  std::vector<int> firsts(n), lasts(n);
  for (size_t i = 0; i < n; ++i) {
    rendered[i] = renderCondWithLines(g->items[i].get(), exact);
    firsts[i] = rendered[i]->StartLine;
    lasts[i] = rendered[i]->EndLine;
    // A value without lines falls back to the bounds of its node, which also take the leaf's own
    // line into account.
    if (firsts[i] == 0 && lasts[i] == 0) {
      auto [f, l] = condLineBounds(g->items[i].get());
      firsts[i] = f;
      lasts[i] = l;
    }
  }
  // A test of a bare local stays on the line of the next item that reads it.
  for (size_t jj = n >= 2 ? n - 1 : 0; jj-- > 0;) {
    const condNode* item = g->items[jj].get();
    if (item->kind != condNode::Kind::Leaf) continue;
    auto* leaf = static_cast<const condLeaf*>(item);
    if (!leaf->bareLocal) continue;
    if (firsts[jj] > 0 && firsts[jj] == lasts[jj] && firsts[jj + 1] == lasts[jj] + 1 &&
        maskHas(firstLineRegs(*rendered[jj + 1]), leaf->bareReg)) {
      firsts[jj] = lasts[jj] = firsts[jj + 1];
    }
  }
  int first = 0, last = 0;
  for (size_t i = 0; i < n; ++i) {
    if (firsts[i] > 0 && (first == 0 || firsts[i] < first)) first = firsts[i];
    last = std::max(last, lasts[i]);
  }
  bool spans = first > 0 && first < last;
  std::string text;
  int writtenLast = 0;
  bool firstLineEnded = false;
  regMask firstRegs;
  for (size_t i = 0; i < n; ++i) {
    const Value& v = *rendered[i];
    if (i > 0) {
      if (spans && writtenLast > 0 && firsts[i] > writtenLast) {
        if (exact) {
          text += "\n    ";
          text += makeExactLineTag(firsts[i]);
        }
        text += "\n    ";
        text += logicOpText(g->op);
        text += ' ';
        firstLineEnded = true;
      } else {
        text += ' ';
        text += logicOpText(g->op);
        text += ' ';
      }
    }
    text += wrap(v, prec);
    if (lasts[i] > 0) writtenLast = std::max(writtenLast, lasts[i]);
    // Registers are gathered only up to the first line break, whether it comes from this loop or
    // from inside an item. A caller uses them to decide whether a bare local belongs on that line.
    if (!firstLineEnded) {
      firstRegs = maskUnion(firstRegs, firstLineRegs(v));
      if (v.hasFirstRegs) firstLineEnded = true;
    }
  }
  ValuePtr out = newValue(std::move(text), prec);
  EffectsRegs er = mergeValueList(rendered);
  out->Effects = std::move(er.effects);
  out->Regs = er.regs;
  out->StartLine = first;
  out->EndLine = last;
  if (firstLineEnded) {
    out->hasFirstRegs = true;
    out->firstRegs = firstRegs;
  }
  return out;
}

ValuePtr logicExprWithLines(LogicOp op, const ValuePtr& left, const ValuePtr& right, bool exact) {
  int e = op == LogicOp::Or ? kPrecOr : kPrecAnd;
  int s = left->StartLine, t = left->EndLine;
  if (left->BareLocal && s > 0 && s == t && right->StartLine == t + 1 &&
      maskIntersects(firstLineRegs(*right), left->Regs)) {
    s = t = right->StartLine;
  }
  bool brk = t >= 1 && t < right->StartLine;
  std::string text = wrap(*left, e);
  if (brk) {
    if (exact) {
      text += "\n    ";
      text += makeExactLineTag(right->StartLine);
    }
    text += "\n    ";
  } else {
    text += ' ';
  }
  text += logicOpText(op);
  text += ' ';
  text += wrap(*right, e);
  ValuePtr v = newValue(std::move(text), e);
  EffectsRegs er = spreadValues({left.get(), right.get()});
  v->Effects = std::move(er.effects);
  v->Regs = er.regs;
  // Without a known start on both sides the minimum could pick 0, so the general merge takes over.
  if (s < 1 || right->StartLine < 1) {
    auto [a, b] = mergeValueLines({left.get(), right.get()});
    v->StartLine = a;
    v->EndLine = b;
  } else {
    v->StartLine = std::min(s, right->StartLine);
    v->EndLine = std::max(t, right->EndLine);
  }
  if (brk) {
    v->hasFirstRegs = true;
    v->firstRegs = firstLineRegs(*left);
  } else if (right->hasFirstRegs) {
    v->hasFirstRegs = true;
    v->firstRegs = maskUnion(firstLineRegs(*left), firstLineRegs(*right));
  }
  v->Depth = std::max(left->Depth, right->Depth) + 1;
  return v;
}

// Indents each non-empty line by four spaces. Blank lines stay empty and a trailing newline is
// kept.
std::string indentMultilineExpr(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t pos = 0;
  while (true) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
    if (!line.empty()) out += "    ";
    out += line;
    if (nl == std::string_view::npos) break;
    out += '\n';
    pos = nl + 1;
  }
  return out;
}

// Picks one of three layouts: all on one line, keywords leading their values, or values in
// indented blocks.
ValuePtr choiceExprWithLines(const ValuePtr& cond, const ValuePtr& thenV, const ValuePtr& elseV,
                             bool exact) {
  std::string c = wrap(*cond, 1);
  std::string th = wrap(*thenV, 1);
  // An else value that is itself an if-expression begins with "if", so "else" is joined to it
  // without a space to form "elseif".
  bool nested = elseV->Prec == kPrecIfElse;
  const std::string& el = elseV->Text;
  bool multi = (cond->EndLine > 0 && cond->EndLine < thenV->StartLine) ||
               (thenV->EndLine > 0 && thenV->EndLine < elseV->StartLine) ||
               c.find('\n') != std::string::npos || th.find('\n') != std::string::npos ||
               el.find('\n') != std::string::npos;
  std::string text;
  if (!multi) {
    text = "if " + c + " then " + th + " ";
    text += nested ? "else" + el : "else " + el;
  } else if (thenV->EndLine < 1 || elseV->StartLine < thenV->EndLine + 2) {
    text = "if " + c;
    if (cond->EndLine < thenV->StartLine) {
      if (exact) text += "\n    " + makeExactLineTag(thenV->StartLine);
      text += "\n    then " + th;
    } else {
      text += " then " + th;
    }
    if (thenV->EndLine < elseV->StartLine) {
      if (exact) text += "\n    " + makeExactLineTag(elseV->StartLine);
      text += nested ? "\n    else" + el : "\n    else " + el;
    } else {
      text += nested ? " else" + el : " else " + el;
    }
  } else {
    text = "if " + c + " then";
    if (cond->EndLine < thenV->StartLine) {
      if (exact) text += "\n    " + makeExactLineTag(thenV->StartLine);
      text += '\n';
      text += indentMultilineExpr(th);
    } else {
      text += " " + th;
    }
    if (exact && elseV->StartLine > 1) text += "\n    " + makeExactLineTag(elseV->StartLine - 1);
    if (!nested) {
      text += "\n    else";
      if (exact) text += "\n    " + makeExactLineTag(elseV->StartLine);
      text += '\n';
      text += indentMultilineExpr(el);
    } else {
      std::string_view rest = el;
      if (rest.substr(0, 2) == "if") rest.remove_prefix(2);
      text += "\n    elseif";
      text += rest;
    }
  }
  ValuePtr v = newValue(std::move(text), kPrecIfElse);
  EffectsRegs er = spreadValues({cond.get(), thenV.get(), elseV.get()});
  v->Effects = std::move(er.effects);
  v->Regs = er.regs;
  auto [s, e] = mergeValueLines({cond.get(), thenV.get(), elseV.get()});
  v->StartLine = s;
  v->EndLine = e;
  auto parts = std::make_shared<choiceParts>();
  parts->Cond = cond;
  parts->Then = thenV;
  parts->Else = elseV;
  v->Choice = std::move(parts);
  v->Depth = std::max({cond->Depth, thenV->Depth, elseV->Depth}) + 1;
  return v;
}

}  // namespace decompiler

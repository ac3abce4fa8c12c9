// Test chains: the run of conditional jumps the compiler emits for one `if`
// condition, the parse of that run into an and/or condition tree, and the
// condition leaf of one conditional jump.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/linelist.h"
#include "structure/control.h"
#include "translate/translate.h"

namespace decompiler {

// ---- Leaves -------------------------------------------------------------------------

bool mirrored(Function& fn, block& b, int left, int right, int pc) {
  (void)fn;
  const std::vector<operand> ops{makeOperand(left, pc), makeOperand(right, pc)};
  auto counted = [&](const operand& op) -> const Value* {
    auto it = b.pending.find(op.reg);
    if (it == b.pending.end() || !it->second) return nullptr;
    if (!b.inlinable(op, *it->second, ops, regMask{})) return nullptr;
    return it->second.get();
  };
  const Value* l = counted(ops[0]);
  const Value* r = counted(ops[1]);
  if (l && r && !l->Effects.empty() && !r->Effects.empty())
    return l->Effects.front() > r->Effects.front();
  return isConstantValue(l) && !isConstantValue(r);
}

namespace {

// A copy of v whose line span includes `line`.
ValuePtr stampedCopy(const ValuePtr& v, int line) {
  if (!v) return v;
  auto c = std::make_shared<Value>(*v);
  stampLine(c.get(), line);
  return c;
}

Op positiveCompare(Op op) {
  switch (op) {
    case Op::JUMPIFNOTEQ:
      return Op::JUMPIFEQ;
    case Op::JUMPIFNOTLE:
      return Op::JUMPIFLE;
    case Op::JUMPIFNOTLT:
      return Op::JUMPIFLT;
    default:
      return op;
  }
}

}  // namespace

Result<std::shared_ptr<condLeaf>> leaf(Function& fn, block& b, const Instruction& test) {
  const int line = fn.hasLineInfo() ? b.validLineOfPC(test.PC) : 0;
  std::shared_ptr<condLeaf> out;
  switch (test.op) {
    case Op::JUMPIF:
    case Op::JUMPIFNOT: {
      KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals, b.take({makeOperand(test.A, test.PC)}, {}));
      out = truthTestLeaf(vals[0], test);
      break;
    }
    case Op::JUMPIFEQ:
    case Op::JUMPIFLE:
    case Op::JUMPIFLT:
    case Op::JUMPIFNOTEQ:
    case Op::JUMPIFNOTLE:
    case Op::JUMPIFNOTLT: {
      const Op base = positiveCompare(test.op);
      std::string op(compareOp(base));
      const bool invert = base != test.op;
      if (static_cast<int64_t>(test.Aux) >= fn.proto.StackSize) {
        KR_TRY(fn.registerIndex(static_cast<int>(std::min<int64_t>(test.Aux, INT_MAX))));
      }
      const int other = static_cast<int>(test.Aux);
      const bool swap = op != "==" && mirrored(fn, b, test.A, other, test.PC);
      const std::vector<int> effects{test.PC};
      if (!swap) {
        KR_ASSIGN_OR_RETURN(
            std::vector<ValuePtr> vals,
            b.take({makeOperand(test.A, test.PC), makeOperand(other, test.PC)}, effects));
        out = compareLeaf(vals[0], op, vals[1], invert, effects);
      } else {
        KR_ASSIGN_OR_RETURN(
            std::vector<ValuePtr> vals,
            b.take({makeOperand(other, test.PC), makeOperand(test.A, test.PC)}, effects));
        out = compareLeaf(vals[0], flippedCompareOp(op), vals[1], invert, effects);
      }
      break;
    }
    case Op::JUMPXEQKNIL:
    case Op::JUMPXEQKB:
    case Op::JUMPXEQKN:
    case Op::JUMPXEQKS: {
      std::string constant;
      if (test.op == Op::JUMPXEQKNIL) {
        constant = "nil";
      } else if (test.op == Op::JUMPXEQKB) {
        constant = (test.Aux & 1) ? "true" : "false";
      } else {
        KR_ASSIGN_OR_RETURN(constant, fn.emitter->literal(fn.proto, test.Aux & 0xffffff));
      }
      KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals, b.take({makeOperand(test.A, test.PC)}, {}));
      out =
          compareLeaf(vals[0], "==", literalValue(std::move(constant)), (test.Aux >> 31) != 0, {});
      break;
    }
    default:
      return DecompileError(
          formatMessage("Unsupported condition %s", std::string(test.Name()).c_str()));
  }
  if (line > 0) stampLeafLine(*out, line);
  return out;
}

std::shared_ptr<condLeaf> truthTestLeaf(const ValuePtr& v, const Instruction& test) {
  std::shared_ptr<condLeaf> out = truthLeaf(v, test.op == Op::JUMPIF);
  if (v->Origin < 0 && v->Regs == maskBit(test.A)) {
    out->bareLocal = true;
    out->bareReg = test.A;
    auto pos = std::make_shared<Value>(*out->pos);
    auto neg = std::make_shared<Value>(*out->neg);
    pos->BareLocal = true;
    neg->BareLocal = true;
    out->pos = std::move(pos);
    out->neg = std::move(neg);
  }
  return out;
}

void stampLeafLine(condLeaf& leaf, int line) {
  leaf.line = line;
  leaf.pos = stampedCopy(leaf.pos, line);
  leaf.neg = stampedCopy(leaf.neg, line);
}

// ---- Growing a chain ------------------------------------------------------------------

namespace {

constexpr OpSet kChainStops{Op::JUMP,       Op::JUMPBACK,      Op::JUMPX,          Op::FORNPREP,
                            Op::FORGPREP,   Op::FORGPREP_NEXT, Op::FORGPREP_INEXT, Op::NEWCLOSURE,
                            Op::DUPCLOSURE, Op::RETURN,        Op::CAPTURE,        Op::CLOSEUPVALS};

// One extension step; `inChain` holds the pcs of the chain's tests, ascending.
Result<std::optional<chainStep>> nextTestFrom(Function& fn, const Instruction& last,
                                              const std::vector<int>& inChain, int end) {
  // Tentative translation may add naming hints and snapshot locals; neither may
  // survive the attempt.
  const size_t hints = fn.closureHints.size();
  const int snapshots = fn.snapshots;
  struct Restore {
    Function& fn;
    size_t hints;
    int snapshots;
    ~Restore() {
      if (fn.closureHints.size() > hints) fn.closureHints.resize(hints);
      fn.snapshots = snapshots;
    }
  } restore{fn, hints, snapshots};

  const std::optional<chainStep> kNone;
  const facts& F = fn.F();
  block scratch(&fn);
  int pc = last.NextPC();
  int prev = -1;
  while (true) {
    if (pc >= end) return kNone;
    const Instruction* ins = F.instructionAt(pc);
    if (!ins || ins->NextPC() > end) return kNone;
    if (F.isLoopHead(pc)) return kNone;
    for (int p : F.preds[pc]) {
      if (prev < 0 ? !std::binary_search(inChain.begin(), inChain.end(), p) : p != prev)
        return kNone;
    }
    if (isTestOp(ins->op)) {
      if (fn.target(*ins) <= ins->PC) return kNone;
      auto lf = leaf(fn, scratch, *ins);
      if (!lf.ok()) {
        if (lf.error().isUnstructured()) return kNone;
        return std::move(lf).error();
      }
      if (!scratch.lines.empty() || !scratch.pending.empty() || scratch.pendingMulti != -1 ||
          scratch.packedMulti != -1)
        return kNone;
      return std::optional<chainStep>(chainStep{*ins, std::move(lf).value()});
    }
    if (kChainStops.has(ins->op) || (ins->op == Op::LOADB && ins->C != 0)) return kNone;
    auto next = translate(scratch, *ins);
    if (!next.ok()) {
      if (next.error().isUnstructured()) return kNone;
      return std::move(next).error();
    }
    const int np = next.value();
    if (np <= ins->PC) return kNone;  // no progress: nothing to chain
    if (np == ins->NextPC()) {
      prev = ins->PC;
    } else {
      auto ps = F.preds[ins->NextPC()];
      if (ps.size() != 1 || ps[0] != ins->PC) return kNone;
      prev = ins->NextPC();
    }
    pc = np;
  }
}

// The ascending pcs of a chain's tests. A chain holds at most a few hundred tests, so a sorted
// list costs the chain, not the function.
std::vector<int> chainSet(const std::vector<Instruction>& chain) {
  std::vector<int> set;
  set.reserve(chain.size());
  for (const Instruction& t : chain) insertSortedUnique(set, t.PC);
  return set;
}

// ---- Parsing a chain ----------------------------------------------------------------

// Split attempts allowed for all parses of one branch; a chain whose jumps form
// no condition within it is treated as one that forms none.
constexpr int64_t kParseBudget = 1000000;

struct memoKey {
  int i = 0;
  int j = 0;
  int fail = 0;
  bool operator==(const memoKey&) const = default;
};
struct memoKeyHash {
  size_t operator()(const memoKey& k) const {
    uint64_t h = static_cast<uint32_t>(k.i);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.j);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.fail);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The parse builds a binary tree of sub-chain results in an arena and turns the
// accepted one into a condition tree once, so that long chains do not copy
// ever-growing groups at every split.
struct parseNode {
  enum Kind : uint8_t { Leaf, And, Or } kind = Leaf;
  int leaf = 0;   // Leaf: the test's index; its value is the fall-through condition
  int left = -1;  // And / Or: arena indices
  int right = -1;
  bool negLeft = false;  // Or: the left part enters negated
};

class TestParser {
 public:
  TestParser(const std::vector<int>& targets, const std::vector<Instruction>& chain,
             int64_t& budget)
      : targets_(targets), chain_(chain), budget_(budget) {}

  // Arena index of the condition of tests i..j-1 failing to `fail`, or -1.
  int parse(int i, int j, int fail) {
    // The last test of any sub-chain jumps to the sub-chain's fail pc.
    if (targets_[static_cast<size_t>(j - 1)] != fail) return -1;
    const memoKey key{i, j, fail};
    if (auto it = memo_.find(key); it != memo_.end()) return it->second;
    int result = -1;
    if (j == i + 1) {
      result = add(parseNode{parseNode::Leaf, i, -1, -1, false});
    } else {
      const int success = chain_[static_cast<size_t>(j - 1)].NextPC();
      for (int d = j - 1; d >= i + 1 && result < 0; --d) {
        if (--budget_ < 0) break;
        const int t = targets_[static_cast<size_t>(d - 1)];
        if (t == fail) {
          const int left = parse(i, d, fail);
          if (left < 0) continue;
          const int right = parse(d, j, fail);
          if (right < 0) continue;
          result = add(parseNode{parseNode::And, 0, left, right, false});
        } else if (t == success) {
          const int left = parse(i, d, t);
          if (left < 0) continue;
          const int right = parse(d, j, fail);
          if (right < 0) continue;
          result = add(parseNode{parseNode::Or, 0, left, right, true});
        }
      }
    }
    memo_.emplace(key, result);
    return result;
  }

  // The condition tree of arena node n (negated when `neg`), with negations
  // pushed to the leaves and same-operator groups merged.
  condPtr build(int n, bool neg, const std::vector<condPtr>& leaves) const {
    const parseNode& node = nodes_[static_cast<size_t>(n)];
    if (node.kind == parseNode::Leaf) {
      const condPtr& l = leaves[static_cast<size_t>(node.leaf)];
      return neg ? l : l->negate();
    }
    const bool isAnd = (node.kind == parseNode::And) != neg;
    auto g = std::make_shared<condGroup>();
    g->op = isAnd ? LogicOp::And : LogicOp::Or;
    collect(n, neg, isAnd ? parseNode::And : parseNode::Or, leaves, g->items);
    return g;
  }

 private:
  int add(const parseNode& node) {
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size()) - 1;
  }

  // Appends the items of the group rooted at n: children that form a group of
  // the same operator contribute their own items.
  void collect(int n, bool neg, parseNode::Kind want, const std::vector<condPtr>& leaves,
               std::vector<condPtr>& items) const {
    const parseNode& node = nodes_[static_cast<size_t>(n)];
    const bool leftNeg = neg != node.negLeft;
    for (int side = 0; side < 2; ++side) {
      const int child = side == 0 ? node.left : node.right;
      const bool childNeg = side == 0 ? leftNeg : neg;
      const parseNode& c = nodes_[static_cast<size_t>(child)];
      if (c.kind != parseNode::Leaf) {
        // The child's operator after its negation.
        const bool childAnd = (c.kind == parseNode::And) != childNeg;
        if ((want == parseNode::And) == childAnd) {
          collect(child, childNeg, want, leaves, items);
          continue;
        }
      }
      items.push_back(build(child, childNeg, leaves));
    }
  }

  const std::vector<int>& targets_;
  const std::vector<Instruction>& chain_;
  int64_t& budget_;
  std::vector<parseNode> nodes_;
  std::unordered_map<memoKey, int, memoKeyHash> memo_;
};

condPtr parseWithBudget(const Function& fn, const std::vector<Instruction>& chain,
                        const std::vector<condPtr>& leaves, size_t n, int fail, int64_t& budget) {
  if (n == 0 || n > chain.size() || n > leaves.size()) return nullptr;
  std::vector<int> targets(n);
  for (size_t k = 0; k < n; ++k) targets[k] = fn.target(chain[k]);
  TestParser parser(targets, chain, budget);
  const int root = parser.parse(0, static_cast<int>(n), fail);
  if (root < 0) return nullptr;
  return parser.build(root, false, leaves);
}

}  // namespace

Result<std::optional<chainStep>> nextTest(Function& fn, const std::vector<Instruction>& chain,
                                          int end) {
  if (chain.empty()) return std::optional<chainStep>{};
  return nextTestFrom(fn, chain.back(), chainSet(chain), end);
}

condPtr parseTests(const Function& fn, const std::vector<Instruction>& chain,
                   const std::vector<condPtr>& leaves, int fail) {
  int64_t budget = kParseBudget;
  return parseWithBudget(fn, chain, leaves, chain.size(), fail, budget);
}

// ---- branch ---------------------------------------------------------------------------

Result<branchOutcome> branch(Function& fn, block& b, int end, int join, loopInfo* loop, int depth,
                             bool leadingAllowed, bool trailingAllowed, const Instruction& first) {
  // The first leaf reads the region's own block, so pending values fold into it.
  KR_ASSIGN_OR_RETURN(std::shared_ptr<condLeaf> firstLeaf, leaf(fn, b, first));
  std::vector<Instruction> chain{first};
  std::vector<condPtr> leaves{firstLeaf};
  std::vector<int> inChain = chainSet(chain);
  // The parse recurses once per test; chains longer than this are structured in parts.
  constexpr size_t kMaxChain = 1024;
  while (chain.size() < kMaxChain) {
    KR_ASSIGN_OR_RETURN(std::optional<chainStep> step,
                        nextTestFrom(fn, chain.back(), inChain, end));
    if (!step) break;
    insertSortedUnique(inChain, step->test.PC);
    chain.push_back(step->test);
    leaves.push_back(std::move(step->leaf));
  }
  int64_t budget = kParseBudget;
  for (size_t n = chain.size(); n >= 1; --n) {
    const int fail = fn.target(chain[n - 1]);
    condPtr tree = parseWithBudget(fn, chain, leaves, n, fail, budget);
    if (!tree) continue;
    std::vector<Instruction> tests(chain.begin(), chain.begin() + static_cast<long>(n));
    KR_ASSIGN_OR_RETURN(branchOutcome out, shape(fn, b, tree, tests, end, join, loop, depth,
                                                 leadingAllowed, trailingAllowed));
    if (out.accepted) return out;
  }
  return UnstructuredControlFlowError(
      formatMessage("Non-forward or crossing branch at word %d", first.PC));
}

}  // namespace decompiler

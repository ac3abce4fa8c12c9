// Conditional values: decides whether the code from a conditional jump up to
// its join computes one register (an `and`/`or` expression, a stored
// comparison, an if-then-else expression), enters such a region and walks each
// of its paths on a scratch block into a `pick`. The combination of two picks
// is in condpatterns.cpp.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lines/lines.h"
#include "structure/control.h"
#include "structure/internal.h"
#include "structure/structure.h"
#include "structure/values.h"
#include "translate/block.h"
#include "translate/translate.h"

namespace decompiler {

namespace {

// Instructions that never belong to a value region.
constexpr OpSet kRegionBarriers{
    Op::FORNPREP, Op::FORGPREP, Op::FORGPREP_NEXT, Op::FORGPREP_INEXT, Op::RETURN,  Op::JUMPBACK,
    Op::FORNLOOP, Op::FORGLOOP, Op::CLOSEUPVALS,   Op::SETGLOBAL,      Op::SETUPVAL};

// Nested regions have budgets of their own; this bounds the total number of
// instructions one top-level attempt may translate, so that nesting cannot
// multiply the work.
constexpr int kTotalStepBudget = kValueRegionMaxNodes * kValueRegionPathBudget;
thread_local int gAttemptDepth = 0;
thread_local int gAttemptSteps = 0;

bool isSeedLiteral(const Value& v) {
  return (v.Text == "true" || v.Text == "false") && v.Effects.empty() && !v.Table;
}

bool isDirectTest(const Instruction& ins, int target) {
  return (ins.op == Op::JUMPIF || ins.op == Op::JUMPIFNOT) && ins.A == target;
}

bool hasNode(const valueRegionShape& r, int pc) {
  return std::binary_search(r.nodes.begin(), r.nodes.end(), pc);
}

// The leaf of a direct test of the target: the target dies at the test, so a
// pending value of it folds into the condition even though the path that keeps
// the tested value reads the register again at the join.
Result<std::shared_ptr<condLeaf>> directLeaf(Function& fn, block& b, const Instruction& test) {
  const int line = fn.hasLineInfo() ? b.validLineOfPC(test.PC) : 0;
  KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals, b.take({makeOperand(test.A, test.PC)}, {}, false,
                                                         {}, regMask{}, maskBit(test.A)));
  std::shared_ptr<condLeaf> out = truthTestLeaf(vals[0], test);
  if (line > 0) stampLeafLine(*out, line);
  return out;
}

Result<std::shared_ptr<condLeaf>> regionLeaf(Function& fn, block& b, const Instruction& test,
                                             int target) {
  if (isDirectTest(test, target)) return directLeaf(fn, b, test);
  return leaf(fn, b, test);
}

// A scratch block holds nothing but (possibly) the target's value.
bool cleanScratch(const block& s, int target) {
  if (!s.lines.empty() || s.pendingMulti >= 0 || s.packedMulti >= 0) return false;
  for (const auto& [r, v] : s.pending)
    if (r != target) return false;
  return true;
}

// The state of a direct test of the target.
Result<valueWalkState> directState(Function& fn, const condLeaf& lf, const Instruction& test,
                                   int target) {
  valueWalkState st;
  st.tested = test.op == Op::JUMPIF ? lf.pos : lf.neg;
  st.testedPC = test.PC;
  KR_ASSIGN_OR_RETURN(st.plain, rawRead(fn, *st.tested, target));
  return st;
}

// Everything an abandoned attempt may have touched.
struct savedState {
  // An attempt only appends to the block's lines, so their count is enough to undo it (a copy
  // of every line per attempt made long functions quadratic).
  size_t lineCount = 0;
  int lastLine = 0;
  pendingValues pending;
  int pendingMulti = -1;
  int packedMulti = -1;
  std::map<int, bool> nilRegs;
  std::map<int, valSnapshot> valSnapshots;
  std::set<std::string> helpers;
  std::map<std::string, std::vector<std::string>> hoisted;
  std::vector<std::string> hoistedOrder;
  std::set<coveredKey> covered;
  int snapshots = 0;
  size_t hints = 0;
  std::unordered_map<int, bool> assignedRegs;
  std::map<std::string, int> firstLoadNilLine;
  std::map<int, std::string> hoistedNames;
  std::unordered_set<std::string> usedNames;
  int deadRegSeq = 0;

  void save(const Function& fn, const block& b) {
    lineCount = b.lines.size();
    lastLine = b.lastLine;
    pending = b.pending;
    pendingMulti = b.pendingMulti;
    packedMulti = b.packedMulti;
    nilRegs = b.nilRegs;
    valSnapshots = b.valSnapshots;
    helpers = fn.helpers;
    hoisted = fn.hoisted;
    hoistedOrder = fn.hoistedOrder;
    covered = fn.covered;
    snapshots = fn.snapshots;
    hints = fn.closureHints.size();
    assignedRegs = fn.assignedRegs;
    firstLoadNilLine = fn.firstLoadNilLine;
    hoistedNames = fn.hoistedNames;
    usedNames = fn.usedNames;
    deadRegSeq = fn.deadRegSeq;
  }
  void restore(Function& fn, block& b) {
    if (b.lines.size() > lineCount) b.lines.resize(lineCount);
    b.lastLine = lastLine;
    b.pending = std::move(pending);
    b.pendingMulti = pendingMulti;
    b.packedMulti = packedMulti;
    b.nilRegs = std::move(nilRegs);
    b.valSnapshots = std::move(valSnapshots);
    fn.helpers = std::move(helpers);
    fn.hoisted = std::move(hoisted);
    fn.hoistedOrder = std::move(hoistedOrder);
    fn.covered = std::move(covered);
    fn.snapshots = snapshots;
    if (fn.closureHints.size() > hints) fn.closureHints.resize(hints);
    fn.assignedRegs = std::move(assignedRegs);
    fn.firstLoadNilLine = std::move(firstLoadNilLine);
    fn.hoistedNames = std::move(hoistedNames);
    fn.usedNames = std::move(usedNames);
    fn.deadRegSeq = deadRegSeq;
  }
};

bool anyLineContains(const Lines& lines, std::string_view text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

// ---- shape -----------------------------------------------------------------------------

std::optional<valueRegionShape> valueShape(Function& fn, block& b, int end,
                                           const Instruction& ins) {
  if (fn.mode == NamingMode::Dispatch || b.pendingMulti >= 0 || b.packedMulti >= 0)
    return std::nullopt;
  const facts& f = fn.F();
  const int join = f.join(ins.PC);
  if (join <= ins.PC || join > end || !f.instructionAt(join)) return std::nullopt;

  valueRegionShape r;
  r.first = ins.PC;
  r.join = join;
  int tests = 0;
  std::vector<int> stack{ins.PC};
  std::vector<int>& nodes = r.nodes;
  std::unordered_set<int> seenSet{ins.PC};
  auto seen = [&](int pc) { return seenSet.count(pc) != 0; };
  nodes.push_back(ins.PC);
  while (!stack.empty()) {
    int pc = stack.back();
    stack.pop_back();
    const Instruction* in = f.instructionAt(pc);
    if (!in) return std::nullopt;
    // The jump itself may head a loop whose body the caller is walking; every
    // other node must not.
    if (pc != ins.PC && f.isLoopHead(pc)) return std::nullopt;
    if (kRegionBarriers.has(in->op)) return std::nullopt;
    if (callOps.has(in->op) && in->C < 2) return std::nullopt;
    for (int s : f.successors[pc]) {
      if (s <= pc || s > join) return std::nullopt;
      if (s == join || seen(s)) continue;
      if (static_cast<int>(nodes.size()) >= kValueRegionMaxNodes) return std::nullopt;
      nodes.push_back(s);
      seenSet.insert(s);
      stack.push_back(s);
    }
    if (isTestOp(in->op)) ++tests;
    r.written |= f.writes[pc];
  }
  if (tests > kValueRegionMaxTests) return std::nullopt;
  std::sort(nodes.begin(), nodes.end());

  for (int p : f.preds[join])
    if (!hasNode(r, p)) return std::nullopt;
  for (int pc : nodes) {
    if (pc != ins.PC)
      for (int p : f.preds[pc])
        if (!hasNode(r, p)) return std::nullopt;
    const Instruction* in = f.instructionAt(pc);
    if (tableStoreOps.has(in->op) && !r.written.has(in->B)) return std::nullopt;
    if (!(f.exposedIn[pc] & r.written).isZero() || !(f.exposedOut[pc] & r.written).isZero())
      return std::nullopt;
  }

  auto [target, single] = (f.liveIn[join] & r.written).singleReg();
  if (!single) return std::nullopt;
  if (f.exposedIn[join].has(target) || fn.isBoxed(target)) return std::nullopt;
  r.target = target;

  // Every path from the jump to the join sets the target.
  const ValuePtr held = b.pendingAt(target);
  const bool seedAtEntry = held && isSeedLiteral(*held) && !f.uses[ins.PC].has(target);
  {
    std::vector<char> visited(nodes.size() * 2, 0);
    std::vector<std::pair<int, bool>> work{{ins.PC, seedAtEntry}};
    while (!work.empty()) {
      auto [pc, settled] = work.back();
      work.pop_back();
      if (pc == join) {
        if (!settled) return std::nullopt;
        continue;
      }
      size_t i =
          static_cast<size_t>(std::lower_bound(nodes.begin(), nodes.end(), pc) - nodes.begin());
      char& mark = visited[i * 2 + (settled ? 1 : 0)];
      if (mark) continue;
      mark = 1;
      const Instruction* in = f.instructionAt(pc);
      bool next = settled || f.writes[pc].has(target) || isDirectTest(*in, target);
      for (int s : f.successors[pc]) work.push_back({s, next});
    }
  }

  bool existing = target < fn.proto.Parameters || f.liveIn[ins.PC].has(target);
  if (!existing) {
    auto it = b.nilRegs.find(target);
    existing = it != b.nilRegs.end() && it->second;
  }
  if (!existing && !b.lines.empty()) {
    auto nm = fn.name(target);
    // A name that no line contains is mentioned nowhere; the scope-aware scan of every line
    // runs only when the text is there (it ran once per value region, quadratic in long blocks).
    if (nm.ok() && anyLineContains(b.lines, *nm)) existing = !mentions(b.lines, {*nm}).empty();
  }
  r.existingTarget = existing;
  r.budget = kValueRegionPathBudget;
  return r;
}

// ---- entry -----------------------------------------------------------------------------

Result<std::optional<int>> valueRegion(Function& fn, block& b, int end, const Instruction& ins) {
  std::optional<valueRegionShape> shape = valueShape(fn, b, end, ins);
  if (!shape) return std::optional<int>();
  if (gAttemptDepth == 0) gAttemptSteps = 0;

  savedState saved;
  saved.save(fn, b);
  ++gAttemptDepth;
  Result<pick> res = valueEntry(fn, b, *shape, ins);
  --gAttemptDepth;
  if (res.ok() && res->kind == PickKind::Value) {
    int last = -1;
    for (int p : fn.F().preds[shape->join]) last = std::max(last, p);
    KR_TRY(b.define(shape->target, res->value, last));
    return std::optional<int>(shape->join);
  }
  // Both kinds of error only end the attempt: the jump becomes a statement.
  saved.restore(fn, b);
  return std::optional<int>();
}

Result<pick> valueEntry(Function& fn, block& b, valueRegionShape& region, const Instruction& ins) {
  const facts& f = fn.F();
  regMask used;
  for (int pc : region.nodes)
    if (pc != ins.PC) used |= f.uses[pc];

  // Pending values that the region reads, or that read what it writes, are
  // written out first; values only the jump reads fold into the condition.
  std::vector<std::pair<int, int>> order;  // (origin, register)
  for (const auto& [r, v] : b.pending)
    if (r != region.target) order.push_back({v->Origin, r});
  std::sort(order.begin(), order.end());
  for (const auto& [origin, r] : order) {
    auto it = b.pending.find(r);
    if (it == b.pending.end()) continue;
    if (f.uses[ins.PC].has(r) && !f.liveOut[ins.PC].has(r)) continue;
    if (used.has(r) || !(it->second->Regs & region.written).isZero()) KR_TRY(b.flush(r));
  }

  valueWalkState state;
  const bool jumpReadsTarget = f.uses[ins.PC].has(region.target);
  if (!jumpReadsTarget) {
    if (ValuePtr held = b.pendingAt(region.target)) {
      if (!isSeedLiteral(*held) || b.coverOf(region.target) != region.target)
        return UnstructuredControlFlowError("Value region overwrites a pending value");
      b.pending.erase(region.target);
      state.seed = held;
    }
  }

  KR_ASSIGN_OR_RETURN(std::shared_ptr<condLeaf> lf, regionLeaf(fn, b, ins, region.target));
  if (isDirectTest(ins, region.target)) {
    KR_ASSIGN_OR_RETURN(state, directState(fn, *lf, ins, region.target));
  } else {
    state.plain = !state.seed && !b.pendingAt(region.target);
  }
  return valuePaths(fn, region, *lf, state, ins);
}

// ---- paths -----------------------------------------------------------------------------

Result<pick> valuePaths(Function& fn, valueRegionShape& region, const condLeaf& leafNode,
                        const valueWalkState& state, const Instruction& ins) {
  KR_ASSIGN_OR_RETURN(pick taken, valuePath(fn, region, fn.target(ins), state));
  KR_ASSIGN_OR_RETURN(pick fall, valuePath(fn, region, ins.NextPC(), state));
  return valueCombine(fn, region, leafNode, taken, ins, fall);
}

Result<pick> valuePath(Function& fn, valueRegionShape& region, int start,
                       const valueWalkState& state) {
  if (--region.budget < 0) return UnstructuredControlFlowError("Value region has too many paths");
  const facts& f = fn.F();
  const int target = region.target;
  regMask forbidden = region.written;
  if (state.plain) forbidden = forbidden.andNot(maskBit(target));

  block scratch(&fn);
  if (state.seed) scratch.pending[target] = state.seed;

  int pc = start;
  for (;;) {
    if (pc == region.join) {
      if (!cleanScratch(scratch, target))
        return UnstructuredControlFlowError("Value region path has statements");
      auto it = scratch.pending.find(target);
      if (it != scratch.pending.end()) {
        const ValuePtr& v = it->second;
        if (state.seed && v == state.seed) {
          pick p;
          p.value = v;
          p.kind = PickKind::Seed;
          return p;
        }
        if (v->Multi || v->Width != 1 || !v->Inline)
          return UnstructuredControlFlowError("Value region result is not a single value");
        pick p;
        p.truthy = isTruthyValue(*v);
        p.value = finish(v);
        if (!(p.value->Regs & forbidden).isZero())
          return UnstructuredControlFlowError("Value region reads a folded register");
        return p;
      }
      if (state.tested) {
        pick p;
        p.value = state.tested;
        p.kind = PickKind::Same;
        p.test = state.testedPC;
        return p;
      }
      return UnstructuredControlFlowError("Value region path leaves its register unset");
    }
    const Instruction* in = hasNode(region, pc) ? f.instructionAt(pc) : nullptr;
    if (!in)
      return UnstructuredControlFlowError(
          formatMessage("Value region leaves its nodes at word %d", pc));
    if (++gAttemptSteps > kTotalStepBudget)
      return UnstructuredControlFlowError("Value region has too many paths");

    if (!isTestOp(in->op)) {
      int next = 0;
      if (jumpOps.has(in->op)) {
        next = fn.target(*in);
      } else if (in->op == Op::LOADB && in->C != 0) {
        KR_ASSIGN_OR_RETURN(ValuePtr v, load(fn, *in));
        KR_TRY(scratch.define(in->A, v, pc));
        next = in->NextPC() + in->C;
      } else {
        KR_ASSIGN_OR_RETURN(next, translate(scratch, *in));
      }
      // Region nodes only have forward edges; anything else is not a path.
      if (next <= pc)
        return UnstructuredControlFlowError(
            formatMessage("Value region leaves its nodes at word %d", pc));
      pc = next;
      continue;
    }

    // A nested test: first as a value region of its own.
    {
      KR_ASSIGN_OR_RETURN(std::optional<int> folded, valueRegion(fn, scratch, region.join, *in));
      if (folded) {
        if (*folded <= pc)
          return UnstructuredControlFlowError(
              formatMessage("Value region leaves its nodes at word %d", pc));
        pc = *folded;
        continue;
      }
    }
    const bool direct = isDirectTest(*in, target);
    const bool hadTarget = scratch.pendingAt(target) != nullptr;
    KR_ASSIGN_OR_RETURN(std::shared_ptr<condLeaf> lf, regionLeaf(fn, scratch, *in, target));
    if (!cleanScratch(scratch, target))
      return UnstructuredControlFlowError("Value region path has statements");
    if (!(lf->pos->Regs & forbidden).isZero())
      return UnstructuredControlFlowError("Value region reads a folded register");
    ValuePtr removed;
    if (auto it = scratch.pending.find(target); it != scratch.pending.end()) {
      removed = it->second;
      scratch.pending.erase(it);
    }
    valueWalkState next = state;
    if (direct) {
      KR_ASSIGN_OR_RETURN(next, directState(fn, *lf, *in, target));
    } else if (removed) {
      if (!isSeedLiteral(*removed))
        return UnstructuredControlFlowError("Value crosses a test inside an expression");
      next = valueWalkState{};
      next.seed = removed;
    } else if (hadTarget) {
      next = valueWalkState{};
    }
    return valuePaths(fn, region, *lf, next, *in);
  }
}

Result<bool> rawRead(Function& fn, const Value& v, int reg) {
  KR_ASSIGN_OR_RETURN(std::string text, fn.readText(reg));
  return v.Regs == maskBit(reg) && v.Text == text;
}

}  // namespace decompiler

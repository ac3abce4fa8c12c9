// The region walk: turns the instructions of one pc range into statements,
// handing loops, conditionals and nested blocks to the units that own them and
// every straight-line instruction to the translation.
#include <string>
#include <utility>
#include <vector>

#include "structure/control.h"
#include "structure/internal.h"
#include "structure/structure.h"
#include "structure/values.h"
#include "translate/block.h"
#include "translate/translate.h"
#include "translate/value.h"

namespace decompiler {

namespace {

constexpr int kMaxDepth = 40;

Lines wrapDo(const Lines& inner) {
  Lines out;
  out.reserve(inner.size() + 2);
  out.emplace_back("do");
  indentLinesInto(out, inner);
  out.emplace_back("end");
  return out;
}

}  // namespace

void indentLinesInto(Lines& out, const Lines& lines) {
  for (const std::string& l : lines) {
    if (l.empty()) {
      out.emplace_back();
    } else {
      std::string s;
      s.reserve(l.size() + 4);
      s.append("    ");
      s.append(l);
      out.push_back(std::move(s));
    }
  }
}

void indentLinesInto(Lines& out, Lines&& lines) {
  out.reserve(out.size() + lines.size());
  for (std::string& l : lines) {
    if (!l.empty()) {
      if (l.capacity() >= l.size() + 4) {
        l.insert(0, 4, ' ');
      } else {
        std::string s;
        s.reserve(l.size() + 4);
        s.append("    ");
        s.append(l);
        l.swap(s);
      }
    }
    out.push_back(std::move(l));
  }
}

Lines indentLines(const Lines& lines) {
  Lines out;
  out.reserve(lines.size());
  indentLinesInto(out, lines);
  return out;
}

bool dead(const Function& fn, int from, int to) {
  const facts& f = factsOf(fn);
  if (from < 0) from = 0;
  if (to > f.codeSize) to = f.codeSize;
  for (int pc = from; pc < to; ++pc) {
    if (!f.instructionAt(pc)) continue;
    for (int p : f.preds[pc])
      if (p < from || p >= to) return false;
  }
  return true;
}

bool sameExit(const Function& fn, int a, int b) {
  const facts& f = factsOf(fn);
  auto follow = [&](int pc) {
    // Each hop moves strictly forward, so the walk ends within the code size.
    for (;;) {
      const Instruction* ins = f.instructionAt(pc);
      if (!ins || !jumpOps.has(ins->op)) return pc;
      int t = fn.target(*ins);
      if (t <= pc) return pc;
      pc = t;
    }
  };
  int x = follow(a);
  int y = follow(b);
  if (x == y) return true;
  const Instruction* ix = f.instructionAt(x);
  const Instruction* iy = f.instructionAt(y);
  if (!ix || !iy) return false;
  if (ix->op != Op::RETURN || iy->op != Op::RETURN) return false;
  return ix->A == iy->A && ix->B == iy->B && ix->B != 0;
}

namespace {

// The state of one region walk.
struct regionWalk {
  regionWalk(Function& f, int s, int e, loopInfo* l, int d, int join)
      : fn(f), b(&f), start(s), end(e), J(join >= 0 ? join : e), loop(l), depth(d) {
    b.inRegion = true;
    b.regionStart = start;
    b.regionEnd = end;
  }

  Function& fn;
  block b;
  const int start;
  const int end;
  const int J;  // where control continues after the region
  loopInfo* const loop;
  const int depth;

  bool hasLeading = false;  // the enclosing while loop's condition was found
  std::string leadingCond;
  bool hasTrailing = false;  // a final break guard's condition was found
  std::string trailingCond;
  int trailingPC = 0;
  bool stopped = false;  // the walk ends at stopPC
  int stopPC = 0;
  bool terminated = false;  // it ends in return / break / continue

  // A tag for the source line of pc, in exact-line mode.
  void lineTag(int pc) {
    if (!exactMode(fn) || !fn.hasLineInfo()) return;
    int line = fn.lineAt(pc);
    if (line > 0) b.emitRaw(makeExactLineTag(line));
  }
};

// Conditional jumps: a conditional value, else a structured conditional. Gives the pc where the
// walk goes on (the walk may stop instead).
Result<int> conditionalJump(regionWalk& w, const Instruction& ins, int pc) {
  Function& fn = w.fn;
  {
    KR_ASSIGN_OR_RETURN(std::optional<int> valueNext, valueRegion(fn, w.b, w.end, ins));
    if (valueNext) return *valueNext;
  }
  loopInfo* loop = w.loop;
  bool leadingAllowed = loop && loop->kind == LoopKind::While && loop->hasHead &&
                        loop->head == w.start && !w.hasLeading;
  bool trailingAllowed = leadingAllowed && loop->hasLatch && loop->latch == w.end;
  KR_ASSIGN_OR_RETURN(branchOutcome out, branch(fn, w.b, w.end, w.J, loop, w.depth, leadingAllowed,
                                                trailingAllowed, ins));
  if (out.kind == BranchResume::Next) {
    pc = out.next;
  } else if (out.kind == BranchResume::Leading) {
    w.hasLeading = true;
    w.leadingCond = std::move(out.cond);
    pc = out.next;
  } else if (out.kind == BranchResume::Trailing) {
    w.hasTrailing = true;
    w.trailingCond = std::move(out.cond);
    w.trailingPC = pc;
    pc = out.next;
  } else {
    w.stopped = true;
    w.stopPC = out.stop;
    w.terminated = out.terminated;
  }
  return pc;
}

// Unconditional jumps (and LOADB with a skip): the end of a branch, a break or continue, or a
// skip over dead code. Gives the pc where the walk goes on (the walk may stop instead).
Result<int> unconditionalJump(regionWalk& w, const Instruction& ins, int pc) {
  Function& fn = w.fn;
  block& b = w.b;
  loopInfo* loop = w.loop;
  const int end = w.end;
  const int J = w.J;
  const bool isLoadB = ins.op == Op::LOADB;
  int t = 0;
  if (isLoadB) {
    KR_ASSIGN_OR_RETURN(ValuePtr v, load(fn, ins));
    KR_TRY(b.define(ins.A, std::move(v), pc));
    t = ins.NextPC() + ins.C;
  } else {
    t = fn.target(ins);
  }
  // The end of a shared else branch: set its flag and leave.
  if (fn.sharedJoin > 0 && t == fn.sharedJoin && end == fn.sharedEnd && fn.sharedEnd == J &&
      dead(fn, ins.NextPC(), end)) {
    KR_TRY(b.flushAll());
    b.emit(fn.sharedFlag + " = false");
    w.stopped = true;
    w.stopPC = ins.NextPC();
    return pc;
  }
  const bool loopTarget = loop && (loop->isExit(t) || loop->isContinue(t));
  const bool loopJumpFirst =
      !isLoadB && pc == w.start && b.lines.empty() && b.pending.empty() && loopTarget;
  if (!loopJumpFirst && t == J && t >= end) {
    // The jump over the other branch of a conditional.
    KR_TRY(b.flushAll());
    w.stopped = true;
    w.stopPC = ins.NextPC();
    return pc;
  }
  if (loopTarget) {
    KR_TRY(b.flushAll());
    if (loop->isExit(t)) {
      if (loop->altExit > 0 && t == loop->altExit && !loop->altFlag.empty())
        b.emit(loop->altFlag + " = true");
      w.lineTag(pc);
      b.emit("break");
    } else {
      loop->hasContinue = true;
      w.lineTag(pc);
      b.emit("continue");
    }
    w.stopped = true;
    w.stopPC = ins.NextPC();
    w.terminated = true;
    return pc;
  }
  if (pc < t && t <= end && dead(fn, ins.NextPC(), t)) {
    // Code that nothing else enters is skipped.
    return t;
  }
  return UnstructuredControlFlowError(formatMessage("Unstructured jump at word %d", pc));
}

// How the walk ended: nothing after a stop may be reachable, and a walk that did not stop must
// end at the join. Then the region's lines and conditions.
Result<regionResult> regionOutcome(regionWalk& w, const Instruction* guard) {
  Function& fn = w.fn;
  if (w.stopped) {
    if (!dead(fn, w.stopPC, w.end))
      return UnstructuredControlFlowError(
          formatMessage("Code after word %d is reachable", w.stopPC));
  } else if (w.end != w.J) {
    return UnstructuredControlFlowError(
        formatMessage("Branch falls through past its join at word %d", w.end));
  }

  regionResult res;
  if (guard && !w.terminated) {
    KR_ASSIGN_OR_RETURN(std::shared_ptr<condLeaf> lf, leaf(fn, w.b, *guard));
    condPtr negated = lf->negate();
    ValuePtr rendered = renderCond(negated.get());
    res.hasCond = true;
    res.cond = rendered ? rendered->Text : std::string();
    res.condPC = 0;
  } else if (w.hasTrailing && !w.terminated) {
    res.hasCond = true;
    res.cond = std::move(w.trailingCond);
    res.condPC = w.trailingPC;
  }
  KR_TRY(w.b.flushAll());
  res.lines = std::move(w.b.lines);
  res.terminated = w.terminated;
  res.hasLeading = w.hasLeading;
  res.leadingCond = std::move(w.leadingCond);
  res.declaresLocals = false;
  return res;
}

}  // namespace

Result<regionResult> region(Function& fn, int start, int end, loopInfo* loop, int depth,
                            bool allowLoops, int join, const Instruction* guard) {
  if (depth >= kMaxDepth) return UnstructuredControlFlowError("Control flow is too deeply nested");
  const facts& f = factsOf(fn);
  regionWalk w(fn, start, end, loop, depth, join);
  block& b = w.b;

  int pc = start;
  while (pc < end && !w.stopped) {
    KR_ASSIGN_OR_RETURN(Instruction ins, at(fn, pc, end));

    // A do block recreating an inner block whose captured locals were closed.
    if (std::optional<int> doEnd = findDoBlock(fn, pc, start, end, loop)) {
      KR_TRY(b.flushAll());
      KR_ASSIGN_OR_RETURN(regionResult inner,
                          body(fn, pc, *doEnd, loop, depth + 1, -1, regMask{}, {}, {}));
      b.emitLines(wrapDo(inner.lines));
      pc = *doEnd;
      continue;
    }

    // A while or repeat loop whose head is here.
    if (allowLoops && f.isLoopHead(pc)) {
      if (std::optional<loopInfo> L = findLoop(fn, pc, end, loop)) {
        KR_TRY(b.flushAll());
        KR_ASSIGN_OR_RETURN(Lines loopLines, emitLoop(fn, *L, depth));
        b.emitLines(std::move(loopLines));
        pc = L->exit;
        continue;
      }
    }

    // Numeric and generic for loops.
    if (forPrepOps.has(ins.op)) {
      KR_ASSIGN_OR_RETURN(pc, forLoop(fn, b, end, loop, depth, ins));
      continue;
    }

    if (isTestOp(ins.op)) {
      KR_ASSIGN_OR_RETURN(pc, conditionalJump(w, ins, pc));
      continue;
    }

    if (jumpOps.has(ins.op) || (ins.op == Op::LOADB && ins.C != 0)) {
      KR_ASSIGN_OR_RETURN(pc, unconditionalJump(w, ins, pc));
      continue;
    }

    if (ins.op == Op::RETURN) {
      KR_TRY(returnValues(b, ins));
      w.stopped = true;
      w.stopPC = ins.NextPC();
      w.terminated = true;
      break;
    }

    KR_ASSIGN_OR_RETURN(int next, translate(b, ins));
    if (next > end)
      return DecompileError(formatMessage("Closure captures cross a branch at word %d", pc));
    // Translation always moves forward; guard against a stuck walk all the same.
    pc = next > pc ? next : ins.NextPC();
  }

  return regionOutcome(w, guard);
}

}  // namespace decompiler

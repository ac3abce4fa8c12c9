// The region walk: turns the instructions of one pc range into statements,
// handing loops, conditionals and nested blocks to the units that own them and
// every straight-line instruction to the translation.
#include <string>
#include <utility>
#include <vector>

#include "structure/internal.h"
#include "structure/structure.h"
#include "translate/block.h"
#include "translate/translate.h"
#include "translate/value.h"

#if __has_include("structure/control.h")
#include "structure/control.h"
#define KESTRUNE_HAVE_CONTROL 1
#endif
#if __has_include("structure/values.h")
#include "structure/values.h"
#define KESTRUNE_HAVE_VALUES 1
#endif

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

Result<regionResult> region(Function& fn, int start, int end, loopInfo* loop, int depth,
                            bool allowLoops, int join, const Instruction* guard) {
  if (depth >= kMaxDepth) return UnstructuredControlFlowError("Control flow is too deeply nested");
  const facts& f = factsOf(fn);

  block b(&fn);
  b.inRegion = true;
  b.regionStart = start;
  b.regionEnd = end;
  const int J = join >= 0 ? join : end;

  bool hasLeading = false;
  std::string leadingCond;
  bool hasTrailing = false;
  std::string trailingCond;
  int trailingPC = 0;
  bool stopped = false;
  int stopPC = 0;
  bool terminated = false;

  auto lineTag = [&](int pc) {
    if (!exactMode(fn) || !fn.hasLineInfo()) return;
    int line = fn.lineAt(pc);
    if (line > 0) b.emitRaw(makeExactLineTag(line));
  };

  int pc = start;
  while (pc < end && !stopped) {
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

#ifdef KESTRUNE_HAVE_CONTROL
    // A while or repeat loop whose head is here.
    if (allowLoops && f.isLoopHead(pc)) {
      if (std::optional<loopInfo> L = findLoop(fn, pc, end, loop)) {
        KR_TRY(b.flushAll());
        KR_ASSIGN_OR_RETURN(Lines loopLines, emitLoop(fn, *L, depth));
        b.emitLines(loopLines);
        pc = L->exit;
        continue;
      }
    }

    // Numeric and generic for loops.
    if (forPrepOps.has(ins.op)) {
      KR_ASSIGN_OR_RETURN(pc, forLoop(fn, b, end, loop, depth, ins));
      continue;
    }
#else
    if (allowLoops && f.isLoopHead(pc))
      return UnstructuredControlFlowError(formatMessage("Unstructured jump at word %d", pc));
    if (forPrepOps.has(ins.op))
      return UnstructuredControlFlowError(formatMessage("Unstructured jump at word %d", pc));
#endif

    // Conditional jumps: a conditional value, else a structured conditional.
    if (isTestOp(ins.op)) {
#ifdef KESTRUNE_HAVE_VALUES
      {
        KR_ASSIGN_OR_RETURN(std::optional<int> valueNext, valueRegion(fn, b, end, ins));
        if (valueNext) {
          pc = *valueNext;
          continue;
        }
      }
#endif
#ifdef KESTRUNE_HAVE_CONTROL
      bool leadingAllowed = loop && loop->kind == LoopKind::While && loop->hasHead &&
                            loop->head == start && !hasLeading;
      bool trailingAllowed = leadingAllowed && loop->hasLatch && loop->latch == end;
      KR_ASSIGN_OR_RETURN(branchOutcome out,
                          branch(fn, b, end, J, loop, depth, leadingAllowed, trailingAllowed, ins));
      if (out.kind == BranchResume::Next) {
        pc = out.next;
      } else if (out.kind == BranchResume::Leading) {
        hasLeading = true;
        leadingCond = std::move(out.cond);
        pc = out.next;
      } else if (out.kind == BranchResume::Trailing) {
        hasTrailing = true;
        trailingCond = std::move(out.cond);
        trailingPC = pc;
        pc = out.next;
      } else {
        stopped = true;
        stopPC = out.stop;
        terminated = out.terminated;
      }
      continue;
#else
      return UnstructuredControlFlowError(formatMessage("Unstructured jump at word %d", pc));
#endif
    }

    // Unconditional jumps (and LOADB with a skip).
    if (jumpOps.has(ins.op) || (ins.op == Op::LOADB && ins.C != 0)) {
      const bool isLoadB = ins.op == Op::LOADB;
      int t = 0;
      if (isLoadB) {
        KR_ASSIGN_OR_RETURN(ValuePtr v, load(fn, ins));
        KR_TRY(b.define(ins.A, std::move(v), pc));
        t = ins.NextPC + ins.C;
      } else {
        t = fn.target(ins);
      }
      // The end of a shared else branch: set its flag and leave.
      if (fn.sharedJoin > 0 && t == fn.sharedJoin && end == fn.sharedEnd && fn.sharedEnd == J &&
          dead(fn, ins.NextPC, end)) {
        KR_TRY(b.flushAll());
        b.emit(fn.sharedFlag + " = false");
        stopped = true;
        stopPC = ins.NextPC;
        break;
      }
      const bool loopTarget = loop && (loop->isExit(t) || loop->isContinue(t));
      const bool loopJumpFirst =
          !isLoadB && pc == start && b.lines.empty() && b.pending.empty() && loopTarget;
      if (!loopJumpFirst && t == J && t >= end) {
        // The jump over the other branch of a conditional.
        KR_TRY(b.flushAll());
        stopped = true;
        stopPC = ins.NextPC;
        break;
      }
      if (loopTarget) {
        KR_TRY(b.flushAll());
        if (loop->isExit(t)) {
          if (loop->altExit > 0 && t == loop->altExit && !loop->altFlag.empty())
            b.emit(loop->altFlag + " = true");
          lineTag(pc);
          b.emit("break");
        } else {
          loop->hasContinue = true;
          lineTag(pc);
          b.emit("continue");
        }
        stopped = true;
        stopPC = ins.NextPC;
        terminated = true;
        break;
      }
      if (pc < t && t <= end && dead(fn, ins.NextPC, t)) {
        // Code that nothing else enters is skipped.
        pc = t;
        continue;
      }
      return UnstructuredControlFlowError(formatMessage("Unstructured jump at word %d", pc));
    }

    if (ins.op == Op::RETURN) {
      KR_TRY(returnValues(b, ins));
      stopped = true;
      stopPC = ins.NextPC;
      terminated = true;
      break;
    }

    KR_ASSIGN_OR_RETURN(int next, translate(b, ins));
    if (next > end)
      return DecompileError(formatMessage("Closure captures cross a branch at word %d", pc));
    // Translation always moves forward; guard against a stuck walk all the same.
    pc = next > pc ? next : ins.NextPC;
  }

  if (stopped) {
    if (!dead(fn, stopPC, end))
      return UnstructuredControlFlowError(formatMessage("Code after word %d is reachable", stopPC));
  } else if (end != J) {
    return UnstructuredControlFlowError(
        formatMessage("Branch falls through past its join at word %d", end));
  }

  regionResult res;
  if (guard && !terminated) {
#ifdef KESTRUNE_HAVE_CONTROL
    KR_ASSIGN_OR_RETURN(std::shared_ptr<condLeaf> lf, leaf(fn, b, *guard));
    condPtr negated = lf->negate();
    ValuePtr rendered = renderCond(negated.get());
    res.hasCond = true;
    res.cond = rendered ? rendered->Text : std::string();
    res.condPC = 0;
#else
    return UnstructuredControlFlowError(formatMessage("Unstructured jump at word %d", guard->PC));
#endif
  } else if (hasTrailing && !terminated) {
    res.hasCond = true;
    res.cond = std::move(trailingCond);
    res.condPC = trailingPC;
  }
  KR_TRY(b.flushAll());
  res.lines = std::move(b.lines);
  res.terminated = terminated;
  res.hasLeading = hasLeading;
  res.leadingCond = std::move(leadingCond);
  res.declaresLocals = false;
  return res;
}

}  // namespace decompiler

// If shapes: how a parsed test chain is written (loop guard, leading while
// condition, boolean assignment, if / if-else with elseif folding, or an if
// guarded by a shared-else flag), and the rendering of one if statement.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "core/text.h"
#include "lines/lines.h"
#include "structure/control.h"
#include "translate/translate.h"

namespace decompiler {

namespace {

bool isTag(std::string_view line) { return parseExactLineTag(line).second; }

// Strips spaces and tabs only. The result is a view into the caller's text, so it must not outlive
// that text.
std::string_view trimSp(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Empty, indented or a marker line.
bool isInner(std::string_view l) { return l.empty() || l[0] == ' ' || isLineSentinel(l); }

// A null function or a null emitter counts as not exact; ifLinesAt takes its function by pointer
// and relies on this.
bool exactOf(const Function* fn) { return fn && fn->emitter && fn->emitter->exactBytecode; }

std::string tagText(int n) { return n > 0 ? makeExactLineTag(n) : std::string(); }

std::string condText(const condNode* c) { return renderCond(c)->Text; }

// Appends the else part of an if, folded into elseif branches where it can be.
// Returns true when the whole statement is complete (the nested if's own "end"
// closes it).
bool appendElse(Lines& out, const Lines& elseLines) {
  // Lines before pos have already been written as elseif branches. Each round either folds one
  // more leading if and moves pos past it, or stops and leaves the rest to the plain else below.
  size_t pos = 0;  // start of the remaining else lines
  const size_t total = elseLines.size();
  while (pos < total) {
    size_t r0 = pos;
    std::string tag;
    if (isTag(elseLines[r0])) {
      tag = elseLines[r0];
      ++r0;
    }
    // A tag with nothing after it is not consumed: pos still points at it, so it is written inside
    // the plain else.
    if (r0 >= total) break;
    const std::string& R0 = elseLines[r0];
    if (!(R0 == "if" || startsWith(R0, "if "))) break;
    // The whole remainder is one nested if.
    {
      // The value total means that no "then" has been found. A condition spread over several lines
      // has its "then" further down, and only inner lines may lie between.
      size_t thenIdx = total;
      if (endsWith(R0, " then")) {
        thenIdx = r0;
      } else {
        for (size_t k = r0 + 1; k + 1 < total; ++k) {
          const std::string& l = elseLines[k];
          if (l == "then" || endsWith(l, " then")) {
            thenIdx = k;
            break;
          }
          if (!isInner(l)) break;
        }
      }
      if (thenIdx < total && thenIdx + 1 < total && elseLines.back() == "end") {
        bool whole = true;
        // An unindented "end" or any other statement before the last line means that the remainder
        // holds more than this one if. For example, "if a then", "    x()", "end", "if b then", "
        // y()", "end" fails at its third line, and folding it would put the second if in the wrong
        // branch.
        for (size_t k = thenIdx + 1; k + 1 < total && whole; ++k) {
          const std::string& l = elseLines[k];
          whole =
              isInner(l) || l == "else" || l == "then" || l == "elseif" || startsWith(l, "elseif ");
        }
        if (whole) {
          if (!tag.empty()) out.push_back(tag);
          // "else" joined to "if b then" gives "elseif b then". The copied lines include the
          // nested if's "end", so the caller must not add another.
          out.push_back("else" + R0);
          for (size_t k = r0 + 1; k < total; ++k) out.push_back(elseLines[k]);
          return true;
        }
      }
    }
    // A one-line exit guard.
    if (endsWith(R0, " end")) {
      static constexpr std::string_view kSuffixes[] = {" then return end", " then break end",
                                                       " then continue end"};
      static constexpr std::string_view kWords[] = {"return", "break", "continue"};
      bool folded = false;
      for (int s = 0; s < 3; ++s) {
        if (!endsWith(R0, kSuffixes[s])) continue;
        if (!tag.empty()) out.push_back(tag);
        // Folding keeps the meaning because the guard leaves when its test holds, so the later
        // lines run only when it fails. "if c then break end" becomes "elseif c then" and "
        // break", and the search goes on with the next line.
        out.push_back("else" + R0.substr(0, R0.size() - kSuffixes[s].size()) + " then");
        out.push_back("    " + std::string(kWords[s]));
        pos = r0 + 1;
        folded = true;
        break;
      }
      if (folded) continue;
    }
    // An if that ends in an exit, with more code after it.
    if (total - r0 >= 2 && endsWith(R0, " then")) {
      size_t e = total;
      // An unindented "else" or "elseif" stops this search, so only an if with a single branch is
      // folded here.
      for (size_t k = r0 + 1; k < total; ++k) {
        const std::string& l = elseLines[k];
        if (l == "end") {
          e = k;
          break;
        }
        if (!isInner(l)) break;
      }
      if (e < total && e != r0 + 1 && e != total - 1) {
        const std::string& before = elseLines[e - 1];
        std::string_view t = trimSp(before);
        // An indent of exactly 4 puts the exit at the top level of the branch. A deeper exit may
        // be conditional, and the branch could then fall through into the code after the if, which
        // an elseif chain would skip.
        if (indentOf(before) == 4 &&
            (t == "return" || startsWith(t, "return ") || t == "break" || t == "continue")) {
          if (!tag.empty()) out.push_back(tag);
          out.push_back("else" + R0);
          for (size_t k = r0 + 1; k < e; ++k) out.push_back(elseLines[k]);
          // The "end" at e is dropped because the chain goes on. With "if b then", "    f()", "
          // return", "end", "g()", e is 3 and pos becomes 4, which leaves "g()" for the else.
          pos = e + 1;
          continue;
        }
      }
    }
    break;
  }
  if (pos < total) {
    out.emplace_back("else");
    for (size_t k = pos; k < total; ++k) {
      const std::string& l = elseLines[k];
      out.push_back(l.empty() ? l : "    " + l);
    }
  }
  return false;
}

}  // namespace

// ---- ifLinesAt -------------------------------------------------------------------------

Lines ifLinesAt(const Function* fn, const condNode* cond, const regionResult* elsePart, int p,
                const regionResult& thenPart) {
  const bool exact = exactOf(fn);
  ValuePtr rv = renderCondWithLines(cond, exact);
  const std::string& T = rv->Text;
  Lines out;
  if (p >= 1) out.push_back(makeExactLineTag(p));
  // The condition's own text starts on a later line than the "if", so the two cannot share a line.
  const bool late = p >= 1 && rv->StartLine > p;
  const bool multiline = T.find('\n') != std::string::npos;
  // The one-line form needs a lone bare exit whose tag is absent or equal to p. With p = 12 and an
  // exit tagged 13, the block form is kept so that the exit stays on its own line.
  if (!elsePart && !multiline && !late) {
    SingleRealLine s = singleRealLine(thenPart.lines);
    if (s.ok && (s.line == "return" || s.line == "break" || s.line == "continue") &&
        (p < 1 || s.tag < 1 || s.tag == p)) {
      appendSplit(out, "if " + T + " then " + s.line + " end");
      return out;
    }
  }
  if (multiline || late) {
    int E = rv->EndLine;
    if (E == 0) E = condLineBounds(cond).second;
    const int Q = minTargetLineInLines(thenPart.lines);
    std::string head;
    if (late && exact)
      head = "if\n    " + tagText(rv->StartLine) + "\n    " + T;
    else if (late)
      head = "if\n    " + T;
    else
      head = "if " + T;
    if (E < 1 || Q < E + 2) {
      appendSplit(out, head + " then");
    } else {
      appendSplit(out, head);
      if (exact) out.push_back(makeExactLineTag(E + 1));
      out.emplace_back("then");
    }
  } else {
    appendSplit(out, "if " + T + " then");
  }
  for (const std::string& l : thenPart.lines) out.push_back(l.empty() ? l : "    " + l);
  if (elsePart && appendElse(out, elsePart->lines)) return out;
  out.emplace_back("end");
  return out;
}

// ---- Questions shape asks ---------------------------------------------------------------

bool hasRoomForMultilineGuard(const Function& fn, int line, int pc) {
  if (!fn.hasLineInfo() || line <= 0) return false;
  const std::vector<int>& order = fn.F().pcOrder;
  // The binary search needs pcOrder in ascending order.
  auto it = std::lower_bound(order.begin(), order.end(), pc);
  int closers = 0;
  for (; it != order.end(); ++it) {
    const Instruction* ins = fn.F().instructionAt(*it);
    if (ins && (ins->op == Op::FORGLOOP || ins->op == Op::FORNLOOP || ins->op == Op::JUMPBACK)) {
      ++closers;
      continue;
    }
    const int d = fn.lineAt(*it);
    if (d <= 0) continue;
    if (!fn.main && fn.proto.LineDefined > 0 && d < fn.proto.LineDefined) continue;
    return d >= line + closers + 3;
  }
  return false;
}

// Looks for a join closer than the given one. Jumps from the then-part to `to` or beyond must
// agree on a single pc, leaving aside the prototype's exit and the loop's exits and continues.
// With to = 10 and join = 30, jumps to 20 alone give 20, while jumps to both 20 and 25 give none
// and the caller keeps its join.
std::optional<int> refineJoin(const Function& fn, int from, int to, int join, int end,
                              const loopInfo* loop) {
  const facts& F = fn.F();
  std::vector<int> collected = reachable(F.successors, from, from, to >= 0 ? to : -1);
  int X = -1;
  for (int pc : collected) {
    for (int s : F.successors[pc]) {
      if (s < to || s == F.codeSize) continue;
      if (loop && (loop->isExit(s) || loop->isContinue(s))) continue;
      if (X < 0)
        X = s;
      else if (X != s)
        return std::nullopt;
    }
  }
  if (X >= 0 && to <= X && X < join && X <= end) return X;
  return std::nullopt;
}

// An empty range counts as true. The walk must land exactly on `to`, so an instruction that
// reaches past it gives false.
bool onlyNoOps(const Function& fn, int from, int to) {
  if (from >= to) return true;
  int pc = from;
  while (pc < to) {
    const Instruction* ins = fn.F().instructionAt(pc);
    if (!ins || (ins->op != Op::NOP && ins->op != Op::CLOSEUPVALS)) return false;
    if (ins->NextPC() <= pc) return false;
    pc = ins->NextPC();
  }
  return pc == to;
}

// ---- shape -------------------------------------------------------------------------------

namespace {

// Results built here are marked accepted; shape returns a bare branchOutcome{} when it declines a
// chain.
branchOutcome outcome(BranchResume kind, std::string cond, int next, int stop = 0) {
  branchOutcome o;
  o.kind = kind;
  o.cond = std::move(cond);
  o.next = next;
  o.stop = stop;
  o.accepted = true;
  return o;
}

// The value -1 stands for no pending or packed multi-value.
bool blockIsEmpty(const block& b) {
  return b.lines.empty() && b.pending.empty() && b.pendingMulti == -1 && b.packedMulti == -1;
}

// True if pc is entered only from tests of the chain, which includes a pc without predecessors.
bool allInChain(const facts& F, int pc, const std::vector<Instruction>& chain) {
  for (int p : F.preds[pc]) {
    bool found = false;
    for (const Instruction& t : chain)
      if (t.PC == p) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

}  // namespace

// The condition holds when the last test falls through to `after` and fails when it jumps to
// `target`. The then-part is therefore written under cond itself, and code reached by the jump
// under its negation. The cases are tried in order, and the later ones rely on the earlier ones
// having returned.
Result<branchOutcome> shape(Function& fn, block& b, const condPtr& cond,
                            const std::vector<Instruction>& chain, int end, int join,
                            loopInfo* loop, int depth, bool leadingAllowed, bool trailingAllowed) {
  const facts& F = fn.F();
  const Instruction& last = chain.back();
  const int target = fn.target(last);
  const int after = last.NextPC();
  auto lineOf = [&](int pc) { return fn.hasLineInfo() ? fn.lineAt(pc) : 0; };
  const int firstLine = lineOf(chain.front().PC);
  const int lastLine = lineOf(last.PC);
  const bool exact = exactOf(&fn);

  // A. Exit guard: the chain leaves the construct through the enclosing loop.
  if (target < after || (target > end && target != join)) {
    if (!loop) return branchOutcome{};
    // A jump to code that only jumps on to where the loop's exit leads (the
    // compiler threads breaks past such jumps) leaves the loop like a break.
    const bool isBreak =
        loop->isExit(target) || (!loop->isContinue(target) && sameExit(fn, target, loop->exit));
    if (!isBreak && !loop->isContinue(target)) return branchOutcome{};
    const std::string keyword = isBreak ? "break" : "continue";
    if (!isBreak) loop->hasContinue = true;
    // This break also passes over code after the loop. The flag must be set before leaving,
    // because forLoop wraps that code in a test of it.
    const bool flagged = loop->altExit > 0 && loop->altExit == target && !loop->altFlag.empty();
    // Handed back without emitting anything, and before the flush below. A block that already
    // holds lines or pending values is refused, since those come before the test.
    if (leadingAllowed && isBreak && !flagged && blockIsEmpty(b))
      return outcome(BranchResume::Leading, condText(cond.get()), after);
    KR_TRY(b.flushAll());
    const std::string G = condText(cond->negate().get());
    if (flagged) {
      b.emit("if " + G + " then\n    " + loop->altFlag + " = true\n    break\nend");
      return outcome(BranchResume::Next, "", after);
    }
    // Measured from the last test's line, because a condition may span several lines and the
    // keyword can come only after it.
    if (hasRoomForMultilineGuard(fn, lastLine, after)) {
      if (exact && firstLine > 0) b.emitRaw(makeExactLineTag(firstLine));
      b.emit("if " + G + " then");
      if (exact && lastLine > 0) b.emitRaw("    " + makeExactLineTag(lastLine + 1));
      b.emit("    " + keyword);
      b.emit("end");
    } else {
      if (exact && firstLine > 0) b.emitRaw(makeExactLineTag(firstLine));
      b.emit("if " + G + " then " + keyword + " end");
    }
    // The guard is already written at this point; the outcome additionally carries its condition
    // when only no-ops remain up to the region end.
    if (trailingAllowed && isBreak && onlyNoOps(fn, after, end))
      return outcome(BranchResume::Trailing, G, after);
    return outcome(BranchResume::Next, "", after);
  }

  // B. A pair of boolean loads: the condition is stored in a register.
  if (target < end) {
    // Falling through loads first->B and skips the second load, while jumping loads the opposite
    // value. With LOADB 1 at 12 and LOADB 0 at 13, the register receives the condition itself and
    // the walk resumes at 14; with the two values swapped it receives the negation. Neither load
    // may be entered from outside the chain, as that path would store a constant whatever the
    // condition says.
    const Instruction* first = F.instructionAt(after);
    const Instruction* second = F.instructionAt(target);
    if (first && second && first->op == Op::LOADB && first->C == 1 && first->NextPC() == target &&
        second->op == Op::LOADB && second->C == 0 && second->A == first->A &&
        (first->B == 0 || first->B == 1) && second->B == 1 - first->B &&
        allInChain(F, after, chain) && allInChain(F, target, chain)) {
      condPtr valueCond = first->B == 1 ? cond : cond->negate();
      // An expression such as "x and y" can yield something other than true or false, while the
      // loads store only those two. If condBoolean refuses the condition, the code goes on to case
      // C and writes an if.
      if (condBoolean(valueCond.get())) {
        ValuePtr v = renderCond(valueCond.get());
        // The condition's text refers to these registers, so their pending values are written out
        // before it is stored.
        for (int r : v->Regs.members())
          if (b.pending.count(r)) KR_TRY(b.flush(r));
        KR_TRY(b.define(first->A, v, target));
        return outcome(BranchResume::Next, "", second->NextPC());
      }
    }
  }

  // C. An if statement.
  if (!F.hasJoin(last.PC))
    return UnstructuredControlFlowError(
        formatMessage("Branch at word %d never reaches an exit", last.PC));
  const int J = F.join(last.PC);
  KR_TRY(b.flushAll());
  const int p = exact && fn.hasLineInfo() ? firstLine : 0;

  if (target > end) {
    // Then-only, running to the region end (the target is the caller's join).
    KR_ASSIGN_OR_RETURN(regionResult thenRes,
                        body(fn, after, end, loop, depth + 1, join, regMask{}, {}, {}));
    b.emitLines(ifLinesAt(&fn, cond.get(), nullptr, p, thenRes));
    // Case A has returned for any other target past the end, so target equals join here and the
    // caller carries on from the region end.
    return outcome(BranchResume::Stop, "", 0, end);
  }
  if (J < target)
    return UnstructuredControlFlowError(
        formatMessage("Branch join precedes its else block at word %d", last.PC));
  const int L = refineJoin(fn, after, target, J, end, loop).value_or(J);
  // The two branches meet outside this region, so both parts are walked with the caller's join and
  // the outcome is Stop instead of a pc to resume at.
  const bool beyond = L > end;

  // Walks of the parts may add closure hints. A failed attempt is cut back to this count so that
  // its hints do not remain beside those of the retry.
  const size_t hints = fn.closureHints.size();
  auto cutHints = [&] {
    if (fn.closureHints.size() > hints) fn.closureHints.resize(hints);
  };
  auto thenWalk = body(fn, after, target, loop, depth + 1, beyond ? join : L, regMask{}, {}, {});
  if (!thenWalk.ok()) {
    cutHints();
    Error err = std::move(thenWalk).error();
    // The retry needs a real else part and a join inside the region. There is only one set of
    // shared fields, so it is not tried while another shared else is active.
    if (err.isUnstructured() && !beyond && target < L && fn.sharedJoin == 0) {
      // The then-part falls into code that is also the else part: a flag says
      // whether the shared code runs.
      auto elseWalk = body(fn, target, L, loop, depth + 1, -1, regMask{}, {}, {});
      if (elseWalk.ok()) {
        const std::string flag = formatMessage("%s_else%d", fn.prefix.c_str(), last.PC);
        const int savedJoin = fn.sharedJoin;
        const int savedEnd = fn.sharedEnd;
        std::string savedFlag = fn.sharedFlag;
        fn.sharedJoin = L;
        fn.sharedEnd = target;
        fn.sharedFlag = flag;
        auto again = body(fn, after, target, loop, depth + 1, -1, regMask{}, {}, {});
        // Restored before the result is looked at, so a failed retry does not leave the shared
        // state set for later walks.
        fn.sharedJoin = savedJoin;
        fn.sharedEnd = savedEnd;
        fn.sharedFlag = std::move(savedFlag);
        if (again.ok()) {
          // The flag starts as true, so when the condition fails and the then-part is skipped, the
          // shared code still runs.
          b.emit("local " + flag + " = true");
          b.emitLines(ifLinesAt(&fn, cond.get(), nullptr, p, again.value()));
          b.emit("if " + flag + " then");
          b.emitLines(indentLines(elseWalk.value().lines));
          b.emit("end");
          return outcome(BranchResume::Next, "", L);
        }
      }
      cutHints();
    }
    // The caller receives the error of the first walk, even when the retry was the last thing to
    // fail.
    return err;
  }
  regionResult thenRes = std::move(thenWalk).value();

  // A then-part that never falls out of its end needs no else: the code at target can simply
  // follow the if.
  if (thenRes.terminated || target >= (beyond ? end : L)) {
    // If-then.
    const int N = lastLine;
    SingleRealLine s = singleRealLine(thenRes.lines);
    const bool room = s.ok && (s.line == "break" || s.line == "continue") &&
                      (s.tag < 1 || s.tag == p || s.tag == N) &&
                      hasRoomForMultilineGuard(fn, N, target);
    auto trailing = [&]() -> bool {
      if (!trailingAllowed) return false;
      SingleRealLine r = singleRealLine(thenRes.lines);
      return r.ok && r.line == "break" && (target >= end || onlyNoOps(fn, target, end));
    };
    if (room && exact && N > 0) {
      thenRes.lines = {makeExactLineTag(N + 1), s.line};
    } else if (room) {
      thenRes.lines = {s.line};
      // Without a tag, ifLinesAt would write a lone break or continue on one line, so the three
      // lines are emitted here directly.
      if (p < 1 && N > 0) {
        b.emit("if " + condText(cond.get()) + " then");
        b.emit("    " + s.line);
        b.emit("end");
        if (trailing()) return outcome(BranchResume::Trailing, condText(cond.get()), target);
        return outcome(BranchResume::Next, "", target);
      }
    }
    b.emitLines(ifLinesAt(&fn, cond.get(), nullptr, p, thenRes));
    if (trailing()) return outcome(BranchResume::Trailing, condText(cond.get()), target);
    return outcome(BranchResume::Next, "", target);
  }

  // If-else.
  KR_ASSIGN_OR_RETURN(regionResult elseRes, body(fn, target, beyond ? end : L, loop, depth + 1,
                                                 beyond ? join : -1, regMask{}, {}, {}));
  std::string trailingText;
  // If the else part ends in an exit, it becomes a guard under the negated condition and the then
  // lines follow without indentation. That is not done when the then-part declares locals, because
  // they would move into the enclosing scope. An empty then-part takes the negated form in either
  // case, as nothing has to follow it.
  if (!thenRes.lines.empty() && !(elseRes.terminated && !thenRes.declaresLocals)) {
    b.emitLines(ifLinesAt(&fn, cond.get(), &elseRes, p, thenRes));
  } else {
    condPtr negated = cond->negate();
    Lines out = ifLinesAt(&fn, negated.get(), nullptr, p, elseRes);
    out.insert(out.end(), thenRes.lines.begin(), thenRes.lines.end());
    if (trailingAllowed && !beyond && thenRes.lines.empty() && elseRes.terminated) {
      SingleRealLine r = singleRealLine(elseRes.lines);
      if (r.ok && r.line == "break" && (L >= end || onlyNoOps(fn, L, end)))
        trailingText = condText(negated.get());
    }
    b.emitLines(std::move(out));
  }
  if (beyond) return outcome(BranchResume::Stop, "", 0, end);
  // An empty text means that no trailing break was found.
  if (!trailingText.empty()) return outcome(BranchResume::Trailing, trailingText, L);
  return outcome(BranchResume::Next, "", L);
}

}  // namespace decompiler

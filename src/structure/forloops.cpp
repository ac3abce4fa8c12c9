// Numeric and generic for loops, with hidden loop variables, the ran flag of a
// numeric loop whose skip lands past its end, and the broke flag (or a hoisted
// constant load) of a break that jumps past the code after the loop.
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "lines/lines.h"
#include "structure/control.h"
#include "translate/translate.h"

namespace decompiler {

namespace {

// A debug name given to a register for the time of a loop body.
struct savedRegName {
  int reg = 0;
  std::string prev;
  bool had = false;
};

void restoreNames(Function& fn, std::vector<savedRegName>& saved) {
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
    if (it->had)
      fn.regNames[it->reg] = it->prev;
    else
      fn.regNames.erase(it->reg);
  }
  saved.clear();
}

// The constant text of a one-instruction constant load, or none.
std::optional<std::string> constantLoadText(const Instruction& ins) {
  switch (ins.op) {
    case Op::LOADB:
      if (ins.C != 0) return std::nullopt;
      return std::string(ins.B != 0 ? "true" : "false");
    case Op::LOADN:
      return std::to_string(ins.D);
    case Op::LOADNIL:
      return std::string("nil");
    default:
      return std::nullopt;
  }
}

// What the steps of forLoop find out about one loop.
struct forShape {
  bool numeric = false;
  Instruction latch;                // the loop instruction
  int exitPC = 0;                   // the pc after it
  int skip = 0;                     // where the preparation goes when the loop does not run
  std::vector<int> vars;            // registers of the loop variables
  std::vector<std::string> inList;  // generic loop: the expressions after "in"
  std::string start, limit, step;   // numeric loop: the bounds
  std::string ranFlag;              // numeric loop whose skip lands past the exit: set in the body
  std::vector<int> bodyPCs;
  regMask written, read;   // registers the body writes and reads
  bool exitBreak = false;  // some body pc jumps to the exit
  int breakTarget = 0;     // the one pc past the exit that breaks jump to (0: none)
  bool several = false;    // breaks jump to more than one pc past the exit
  std::string hoisted;     // a constant load moved before the loop, for breaks to breakTarget
  std::string brokeFlag;   // else a flag set before such a break
  bool direct = false;     // the loop variables are the registers' own names
};

// 3. Header operands; pending values fold into the header.
Status readHeaderOperands(block& b, const Instruction& prep, forShape& s) {
  const std::vector<int> effects{prep.PC};
  if (!s.numeric) {
    const int n = static_cast<int>(s.latch.Aux & 0xff);
    if (n == 0) return DecompileError("Generic loop has no iteration variables");
    for (int i = 0; i < n; ++i) s.vars.push_back(prep.A + 3 + i);
    auto it = b.pending.find(prep.A);
    if (it != b.pending.end() && it->second && it->second->Width == 3) {
      operand op = makeOperand(prep.A, prep.PC);
      op.width = 3;
      KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals, b.take({op}, effects));
      s.inList.push_back(vals[0]->Text);
    } else {
      KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals,
                          b.take({makeOperand(prep.A, prep.PC), makeOperand(prep.A + 1, prep.PC),
                                  makeOperand(prep.A + 2, prep.PC)},
                                 effects));
      while (vals.size() > 1 && vals.back()->Text == "nil") vals.pop_back();
      for (size_t i = 0; i < vals.size(); ++i)
        s.inList.push_back(i + 1 == vals.size() ? single(*vals[i]) : vals[i]->Text);
    }
  } else {
    s.vars.push_back(prep.A + 2);
    KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals,
                        b.take({makeOperand(prep.A + 2, prep.PC), makeOperand(prep.A, prep.PC),
                                makeOperand(prep.A + 1, prep.PC)},
                               effects));
    s.start = vals[0]->Text;
    s.limit = vals[1]->Text;
    s.step = vals[2]->Text;
  }
  return Status::Ok();
}

// 6. Body pcs, their writes and uses, and jumps past the exit.
// A return's successor is the prototype's exit node (exitNode), which no break targets.
void scanBody(const facts& F, const Instruction& prep, int end, int exitNode, forShape& s) {
  s.bodyPCs = reachable(F.successors, prep.NextPC(), prep.NextPC(), s.latch.PC);
  for (int pc : s.bodyPCs) {
    s.written |= F.writes[pc];
    s.read |= F.uses[pc];
    for (int t : F.successors[pc]) {
      if (t == exitNode) continue;
      if (t == s.exitPC) {
        s.exitBreak = true;
      } else if (t > s.exitPC && t <= end) {
        if (s.breakTarget == 0)
          s.breakTarget = t;
        else if (t != s.breakTarget)
          s.several = true;
      }
    }
  }
}

// 7. The code a break skips must be entered only from the loop's exit.
void keepSealedBreakTarget(const facts& F, forShape& s) {
  int& B = s.breakTarget;
  if (s.several || !s.ranFlag.empty()) B = 0;
  if (B > 0) {
    for (int pc = s.exitPC + 1; pc < B && B > 0; ++pc)
      for (int pr : F.preds[pc])
        if (pr < s.exitPC || pr >= B) {
          B = 0;
          break;
        }
  }
}

// 8. A hoisted constant load, or a broke flag.
Status chooseBreakFlag(Function& fn, const Instruction& prep, forShape& s) {
  const facts& F = fn.F();
  const int B = s.breakTarget;
  if (B <= 0) return Status::Ok();
  bool hoist = false;
  const Instruction* at = F.instructionAt(s.exitPC);
  std::optional<std::string> constant;
  if (!s.exitBreak && at && at->NextPC() == B) constant = constantLoadText(*at);
  if (constant) {
    const int r = at->A;
    hoist = !s.read.has(r) && !F.refs.has(r) && !fn.isBoxed(r) && !F.exposedIn[prep.PC].has(r) &&
            !F.exposedOut[prep.PC].has(r);
    for (size_t k = 0; hoist && k < s.bodyPCs.size(); ++k) {
      const int pc = s.bodyPCs[k];
      if (!F.writes[pc].has(r)) continue;
      const Instruction* w = F.instructionAt(pc);
      const Instruction* j = w ? F.instructionAt(w->NextPC()) : nullptr;
      hoist = j && jumpOps.has(j->op) && fn.target(*j) == B;
    }
    if (hoist) {
      KR_ASSIGN_OR_RETURN(std::string target, fn.readText(r));
      s.hoisted = target + " = " + *constant;
    }
  }
  if (!hoist) s.brokeFlag = formatMessage("%s_broke%d", fn.prefix.c_str(), prep.PC);
  return Status::Ok();
}

// 9, 10. Direct or hidden loop variables.
bool directVariables(const Function& fn, const forShape& s) {
  const facts& F = fn.F();
  regMask liveAfter = F.liveIn[s.exitPC];
  if (s.numeric) liveAfter |= F.liveIn[s.skip];
  if (s.breakTarget > 0) liveAfter |= F.liveIn[s.breakTarget];
  bool direct = fn.mode == NamingMode::Normal && s.ranFlag.empty();
  for (int r : s.vars)
    if (s.written.has(r) || liveAfter.has(r) || F.refs.has(r) || fn.isBoxed(r)) direct = false;
  return direct;
}

// 12. Names. Debug names given to the registers for the body are recorded in `saved`.
Result<std::vector<std::string>> variableNames(Function& fn, const Instruction& prep,
                                               const forShape& s,
                                               std::vector<savedRegName>& saved) {
  std::vector<std::string> names;
  if (s.direct) {
    for (int r : s.vars) {
      if (!s.read.has(r)) {
        names.emplace_back("_");
        continue;
      }
      if (fn.mode == NamingMode::Normal && !fn.regNames.count(r)) {
        std::string debug = fn.locVarNameAt(r, prep.NextPC());
        if (!debug.empty()) {
          std::string got = fn.allocDebugName(debug);
          if (!got.empty()) {
            saved.push_back(savedRegName{r, std::string(), false});
            fn.regNames[r] = std::move(got);
          }
        }
      }
      auto nm = fn.name(r);
      if (!nm.ok()) {
        restoreNames(fn, saved);
        return std::move(nm).error();
      }
      names.push_back(std::move(nm).value());
    }
  } else if (s.numeric) {
    names.push_back(formatMessage("%s_loop%d", fn.prefix.c_str(), prep.PC));
  } else {
    for (size_t i = 0; i < s.vars.size(); ++i)
      names.push_back(
          formatMessage("%s_loop%d_%d", fn.prefix.c_str(), prep.PC, static_cast<int>(i)));
  }
  return names;
}

// 13. Header.
std::string headerText(const forShape& s, const std::vector<std::string>& names) {
  std::string header;
  if (s.numeric) {
    header = "for " + names[0] + " = " + s.start + ", " + s.limit;
    if (s.step != "1" && s.step != "1.0") header += ", " + s.step;
    header += " do";
  } else {
    header = "for " + joinText(names, ", ") + " in " + joinText(s.inList, ", ") + " do";
  }
  return header;
}

// 14. Lines given to the body.
Result<Lines> givenLines(Function& fn, const forShape& s, const std::vector<std::string>& names,
                         std::vector<savedRegName>& saved) {
  Lines given;
  if (!s.direct) {
    for (size_t i = 0; i < s.vars.size(); ++i) {
      auto target = fn.writeText(s.vars[i]);
      if (!target.ok()) {
        restoreNames(fn, saved);
        return std::move(target).error();
      }
      given.push_back(target.value() + " = " + names[i]);
    }
  }
  if (!s.ranFlag.empty()) given.push_back(s.ranFlag + " = true");
  return given;
}

// 16. The statement.
Lines loopStatement(const Function& fn, const Instruction& prep, const forShape& s,
                    const std::string& header, Lines bodyLines) {
  Lines out;
  if (!s.ranFlag.empty()) out.push_back("local " + s.ranFlag + " = false");
  if (!s.hoisted.empty()) out.push_back(s.hoisted);
  if (!s.brokeFlag.empty()) out.push_back("local " + s.brokeFlag + " = false");
  if (fn.emitter && fn.emitter->exactBytecode && fn.hasLineInfo() && fn.lineAt(prep.PC) > 0)
    out.push_back(makeExactLineTag(fn.lineAt(prep.PC)));
  appendSplit(out, header);
  indentLinesInto(out, unnestLoopGuardElse(std::move(bodyLines)));
  out.emplace_back("end");
  return out;
}

// 17. Where the walk goes on: after the loop, or after the code that its skip or its breaks pass
// over, which is emitted under the ran or broke flag.
Result<int> continueAfterLoop(Function& fn, block& b, int end, loopInfo* loop, int depth,
                              const Instruction& prep, const forShape& s) {
  const int B = s.breakTarget;
  if (B == 0) {
    if (s.ranFlag.empty()) return s.exitPC;
    if (s.skip <= end) {
      KR_ASSIGN_OR_RETURN(regionResult after,
                          body(fn, s.exitPC, s.skip, loop, depth + 1, -1, regMask{}, {}, {}));
      Lines guarded;
      guarded.push_back("if " + s.ranFlag + " then");
      indentLinesInto(guarded, std::move(after.lines));
      guarded.emplace_back("end");
      b.emitLines(std::move(guarded));
      return s.skip;
    }
    std::string keyword;
    if (loop && loop->exit == s.skip) {
      keyword = "break";
    } else if (loop && loop->isContinue(s.skip)) {
      keyword = "continue";
      loop->hasContinue = true;
    } else {
      return UnstructuredControlFlowError(
          formatMessage("Numeric loop skip crosses its region at word %d", prep.PC));
    }
    b.emit("if not " + s.ranFlag + " then " + keyword + " end");
    return s.exitPC;
  }
  if (!s.hoisted.empty()) return B;
  KR_ASSIGN_OR_RETURN(regionResult skipped,
                      body(fn, s.exitPC, B, loop, depth + 1, -1, regMask{}, {}, {}));
  Lines guarded;
  guarded.push_back("if not " + s.brokeFlag + " then");
  indentLinesInto(guarded, std::move(skipped.lines));
  guarded.emplace_back("end");
  b.emitLines(std::move(guarded));
  return B;
}

}  // namespace

Result<int> forLoop(Function& fn, block& b, int end, loopInfo* loop, int depth,
                    const Instruction& prep) {
  const facts& F = fn.F();
  forShape s;
  s.numeric = prep.op == Op::FORNPREP;

  // 1. The loop instruction.
  const Instruction* latchPtr = F.latchOf(prep.PC);
  if (!latchPtr || latchPtr->NextPC() > end)
    return UnstructuredControlFlowError(
        formatMessage("Unstructured %s at word %d", std::string(prep.Name()).c_str(), prep.PC));
  s.latch = *latchPtr;
  s.exitPC = s.latch.NextPC();

  // 2. Skip target.
  s.skip = fn.target(prep);
  if (s.numeric && sameExit(fn, s.skip, s.exitPC)) s.skip = s.exitPC;

  KR_TRY(readHeaderOperands(b, prep, s));

  // 4.
  KR_TRY(b.flushAll());

  // 5. Ran flag.
  if (s.numeric && s.skip != s.exitPC) {
    if (s.skip < s.exitPC)
      return UnstructuredControlFlowError(
          formatMessage("Numeric loop skips into its body at word %d", prep.PC));
    s.ranFlag = formatMessage("%s_ran%d", fn.prefix.c_str(), prep.PC);
  }

  scanBody(F, prep, end, static_cast<int>(fn.proto.Code.size()), s);
  keepSealedBreakTarget(F, s);
  KR_TRY(chooseBreakFlag(fn, prep, s));
  s.direct = directVariables(fn, s);

  // 11.
  for (int r : s.vars) KR_TRY(fn.registerIndex(r));

  std::vector<savedRegName> saved;
  KR_ASSIGN_OR_RETURN(std::vector<std::string> names, variableNames(fn, prep, s, saved));
  const std::string header = headerText(s, names);
  KR_ASSIGN_OR_RETURN(Lines given, givenLines(fn, s, names, saved));

  // 15. The body.
  loopInfo info;
  info.kind = LoopKind::For;
  info.continues = {s.latch.PC};
  info.exit = s.exitPC;
  info.altExit = s.breakTarget;
  info.altFlag = s.brokeFlag;
  regMask kept;
  for (int r : s.vars) kept.add(r);
  auto walked = body(fn, prep.NextPC(), s.latch.PC, &info, depth + 1, -1, kept,
                     s.direct ? names : std::vector<std::string>{}, std::move(given));
  restoreNames(fn, saved);
  if (!walked.ok()) return std::move(walked).error();
  regionResult res = std::move(walked).value();

  b.emitLines(loopStatement(fn, prep, s, header, std::move(res.lines)));
  return continueAfterLoop(fn, b, end, loop, depth, prep, s);
}

}  // namespace decompiler

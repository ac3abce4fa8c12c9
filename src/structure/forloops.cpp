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

void appendSplit(Lines& out, std::string_view text) {
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return;
    }
    out.emplace_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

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

}  // namespace

Result<int> forLoop(Function& fn, block& b, int end, loopInfo* loop, int depth,
                    const Instruction& prep) {
  const facts& F = fn.F();
  const bool numeric = prep.op == Op::FORNPREP;

  // 1. The loop instruction.
  const Instruction* latchPtr = F.latchOf(prep.PC);
  if (!latchPtr || latchPtr->NextPC > end)
    return UnstructuredControlFlowError(
        formatMessage("Unstructured %s at word %d", std::string(prep.Name).c_str(), prep.PC));
  const Instruction latch = *latchPtr;
  const int exitPC = latch.NextPC;

  // 2. Skip target.
  int s = fn.target(prep);
  if (numeric && sameExit(fn, s, exitPC)) s = exitPC;

  // 3. Header operands; pending values fold into the header.
  std::vector<int> vars;
  std::vector<std::string> inList;
  std::string start, limit, step;
  const std::vector<int> effects{prep.PC};
  if (!numeric) {
    const int n = static_cast<int>(latch.Aux & 0xff);
    if (n == 0) return DecompileError("Generic loop has no iteration variables");
    for (int i = 0; i < n; ++i) vars.push_back(prep.A + 3 + i);
    auto it = b.pending.find(prep.A);
    if (it != b.pending.end() && it->second && it->second->Width == 3) {
      operand op = makeOperand(prep.A, prep.PC);
      op.width = 3;
      KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals, b.take({op}, effects));
      inList.push_back(vals[0]->Text);
    } else {
      KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals,
                          b.take({makeOperand(prep.A, prep.PC), makeOperand(prep.A + 1, prep.PC),
                                  makeOperand(prep.A + 2, prep.PC)},
                                 effects));
      while (vals.size() > 1 && vals.back()->Text == "nil") vals.pop_back();
      for (size_t i = 0; i < vals.size(); ++i)
        inList.push_back(i + 1 == vals.size() ? single(*vals[i]) : vals[i]->Text);
    }
  } else {
    vars.push_back(prep.A + 2);
    KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> vals,
                        b.take({makeOperand(prep.A + 2, prep.PC), makeOperand(prep.A, prep.PC),
                                makeOperand(prep.A + 1, prep.PC)},
                               effects));
    start = vals[0]->Text;
    limit = vals[1]->Text;
    step = vals[2]->Text;
  }

  // 4.
  KR_TRY(b.flushAll());

  // 5. Ran flag.
  std::string ranFlag;
  if (numeric && s != exitPC) {
    if (s < exitPC)
      return UnstructuredControlFlowError(
          formatMessage("Numeric loop skips into its body at word %d", prep.PC));
    ranFlag = formatMessage("%s_ran%d", fn.prefix.c_str(), prep.PC);
  }

  // 6. Body pcs, their writes and uses, and jumps past the exit.
  const std::vector<int> bodyPCs = reachable(F.successors, prep.NextPC, prep.NextPC, latch.PC);
  regMask W, U;
  bool exitBreak = false;
  int B = 0;
  bool several = false;
  // A return's successor is the prototype's exit node, which no break targets.
  const int exitNode = static_cast<int>(fn.proto.Code.size());
  for (int pc : bodyPCs) {
    W |= F.writes[pc];
    U |= F.uses[pc];
    for (int t : F.successors[pc]) {
      if (t == exitNode) continue;
      if (t == exitPC) {
        exitBreak = true;
      } else if (t > exitPC && t <= end) {
        if (B == 0)
          B = t;
        else if (t != B)
          several = true;
      }
    }
  }

  // 7. The code a break skips must be entered only from the loop's exit.
  if (several || !ranFlag.empty()) B = 0;
  if (B > 0) {
    for (int pc = exitPC + 1; pc < B && B > 0; ++pc)
      for (int pr : F.preds[pc])
        if (pr < exitPC || pr >= B) {
          B = 0;
          break;
        }
  }

  // 8. A hoisted constant load, or a broke flag.
  std::string hoisted, brokeFlag;
  if (B > 0) {
    bool hoist = false;
    const Instruction* at = F.instructionAt(exitPC);
    std::optional<std::string> constant;
    if (!exitBreak && at && at->NextPC == B) constant = constantLoadText(*at);
    if (constant) {
      const int r = at->A;
      hoist = !U.has(r) && !F.refs.has(r) && !fn.isBoxed(r) && !F.exposedIn[prep.PC].has(r) &&
              !F.exposedOut[prep.PC].has(r);
      for (size_t k = 0; hoist && k < bodyPCs.size(); ++k) {
        const int pc = bodyPCs[k];
        if (!F.writes[pc].has(r)) continue;
        const Instruction* w = F.instructionAt(pc);
        const Instruction* j = w ? F.instructionAt(w->NextPC) : nullptr;
        hoist = j && jumpOps.has(j->op) && fn.target(*j) == B;
      }
      if (hoist) {
        KR_ASSIGN_OR_RETURN(std::string target, fn.readText(r));
        hoisted = target + " = " + *constant;
      }
    }
    if (!hoist) brokeFlag = formatMessage("%s_broke%d", fn.prefix.c_str(), prep.PC);
  }

  // 9, 10. Direct or hidden loop variables.
  regMask liveAfter = F.liveIn[exitPC];
  if (numeric) liveAfter |= F.liveIn[s];
  if (B > 0) liveAfter |= F.liveIn[B];
  bool direct = fn.mode == "normal" && ranFlag.empty();
  for (int r : vars)
    if (W.has(r) || liveAfter.has(r) || F.refs.has(r) || fn.isBoxed(r)) direct = false;

  // 11.
  for (int r : vars) KR_TRY(fn.registerIndex(r));

  // 12. Names.
  std::vector<std::string> names;
  std::vector<savedRegName> saved;
  if (direct) {
    for (int r : vars) {
      if (!U.has(r)) {
        names.emplace_back("_");
        continue;
      }
      if (fn.mode == "normal" && !fn.regNames.count(r)) {
        std::string debug = fn.locVarNameAt(r, prep.NextPC);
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
  } else if (numeric) {
    names.push_back(formatMessage("%s_loop%d", fn.prefix.c_str(), prep.PC));
  } else {
    for (size_t i = 0; i < vars.size(); ++i)
      names.push_back(
          formatMessage("%s_loop%d_%d", fn.prefix.c_str(), prep.PC, static_cast<int>(i)));
  }

  // 13. Header.
  auto joined = [](const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i) out += ", ";
      out += parts[i];
    }
    return out;
  };
  std::string header;
  if (numeric) {
    header = "for " + names[0] + " = " + start + ", " + limit;
    if (step != "1" && step != "1.0") header += ", " + step;
    header += " do";
  } else {
    header = "for " + joined(names) + " in " + joined(inList) + " do";
  }

  // 14. Lines given to the body.
  Lines given;
  if (!direct) {
    for (size_t i = 0; i < vars.size(); ++i) {
      auto target = fn.writeText(vars[i]);
      if (!target.ok()) {
        restoreNames(fn, saved);
        return std::move(target).error();
      }
      given.push_back(target.value() + " = " + names[i]);
    }
  }
  if (!ranFlag.empty()) given.push_back(ranFlag + " = true");

  // 15. The body.
  loopInfo info;
  info.kind = "for";
  info.continues = {latch.PC};
  info.exit = exitPC;
  info.altExit = B;
  info.altFlag = brokeFlag;
  regMask kept;
  for (int r : vars) kept.add(r);
  auto walked = body(fn, prep.NextPC, latch.PC, &info, depth + 1, -1, kept,
                     direct ? names : std::vector<std::string>{}, std::move(given));
  restoreNames(fn, saved);
  if (!walked.ok()) return std::move(walked).error();
  regionResult res = std::move(walked).value();

  // 16. The statement.
  Lines out;
  if (!ranFlag.empty()) out.push_back("local " + ranFlag + " = false");
  if (!hoisted.empty()) out.push_back(hoisted);
  if (!brokeFlag.empty()) out.push_back("local " + brokeFlag + " = false");
  if (fn.emitter && fn.emitter->exactBytecode && fn.hasLineInfo() && fn.lineAt(prep.PC) > 0)
    out.push_back(makeExactLineTag(fn.lineAt(prep.PC)));
  appendSplit(out, header);
  indentLinesInto(out, unnestLoopGuardElse(std::move(res.lines)));
  out.emplace_back("end");
  b.emitLines(out);

  // 17. Where the walk goes on.
  if (B == 0) {
    if (ranFlag.empty()) return exitPC;
    if (s <= end) {
      KR_ASSIGN_OR_RETURN(regionResult after,
                          body(fn, exitPC, s, loop, depth + 1, -1, regMask{}, {}, {}));
      Lines guarded;
      guarded.push_back("if " + ranFlag + " then");
      indentLinesInto(guarded, after.lines);
      guarded.emplace_back("end");
      b.emitLines(guarded);
      return s;
    }
    std::string keyword;
    if (loop && loop->exit == s) {
      keyword = "break";
    } else if (loop && loop->isContinue(s)) {
      keyword = "continue";
      loop->hasContinue = true;
    } else {
      return UnstructuredControlFlowError(
          formatMessage("Numeric loop skip crosses its region at word %d", prep.PC));
    }
    b.emit("if not " + ranFlag + " then " + keyword + " end");
    return exitPC;
  }
  if (!hoisted.empty()) return B;
  KR_ASSIGN_OR_RETURN(regionResult skipped,
                      body(fn, exitPC, B, loop, depth + 1, -1, regMask{}, {}, {}));
  Lines guarded;
  guarded.push_back("if not " + brokeFlag + " then");
  indentLinesInto(guarded, skipped.lines);
  guarded.emplace_back("end");
  b.emitLines(guarded);
  return B;
}

}  // namespace decompiler

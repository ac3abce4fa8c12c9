// Closure captures: reading the CAPTURE instructions of a closure, the
// registers captured by reference, their exposure, and reuse of captured
// registers after a CLOSEUPVALS closed them.
#include <algorithm>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/facts.h"
#include "analysis/internal.h"

namespace decompiler {

bool isTestOp(Op op) {
  switch (op) {
    case Op::JUMPIF:
    case Op::JUMPIFNOT:
    case Op::JUMPIFEQ:
    case Op::JUMPIFLE:
    case Op::JUMPIFLT:
    case Op::JUMPIFNOTEQ:
    case Op::JUMPIFNOTLE:
    case Op::JUMPIFNOTLT:
    case Op::JUMPXEQKNIL:
    case Op::JUMPXEQKB:
    case Op::JUMPXEQKN:
    case Op::JUMPXEQKS:
      return true;
    default:
      return false;
  }
}

void ClosureMap::add(int pc, closureCaptureInfo info) {
  if (pc < 0) return;
  if (static_cast<size_t>(pc) >= slot_.size()) slot_.resize(static_cast<size_t>(pc) + 1, -1);
  slot_[static_cast<size_t>(pc)] = static_cast<int32_t>(entries_.size());
  pcs_.push_back(pc);
  entries_.push_back(std::move(info));
}

Result<int> Emitter::childProto(const Proto& proto, const Instruction& ins) const {
  int64_t index;
  if (ins.op == Op::NEWCLOSURE) {
    if (ins.D < 0 || static_cast<size_t>(ins.D) >= proto.Children.size())
      return DecompileError("Invalid child closure index");
    index = proto.Children[static_cast<size_t>(ins.D)];
  } else {
    KR_ASSIGN_OR_RETURN(Constant k, constant(proto, ins.D));
    const auto* c = std::get_if<ClosureConstant>(&k);
    if (!c) return DecompileError("Invalid closure constant");
    index = c->Proto;
  }
  if (index < 0 || static_cast<size_t>(index) >= bytecode.Protos.size())
    return DecompileError("Invalid closure prototype index");
  return static_cast<int>(index);
}

Result<closureCaptureInfo> Emitter::captures(const DecodedInstructions& instructions,
                                             const Proto& proto, const Instruction& ins) const {
  closureCaptureInfo info;
  KR_ASSIGN_OR_RETURN(info.child, childProto(proto, ins));
  const int64_t k = bytecode.Protos[static_cast<size_t>(info.child)].Upvalues;
  int pc = ins.NextPC;
  for (int64_t i = 0; i < k; ++i) {
    const Instruction* cap = instructions.find(pc);
    if (!cap || cap->op != Op::CAPTURE || cap->A < 0 || cap->A > 2)
      return DecompileError(formatMessage("Invalid closure capture at word %d", pc));
    if (cap->A == 1 && ins.op == Op::DUPCLOSURE)
      return DecompileError("DUPCLOSURE cannot capture a register by reference");
    if (cap->A == 2) {
      if (cap->B < 0 || cap->B >= proto.Upvalues)
        return DecompileError(formatMessage("Invalid upvalue index %d", cap->B));
    } else if (cap->B >= proto.StackSize) {
      return DecompileError(
          formatMessage("Invalid register %d (stack size %d)", cap->B, proto.StackSize));
    }
    info.captures.push_back(*cap);
    pc = cap->NextPC;
  }
  info.nextPC = pc;
  return info;
}

void analyzeCaptures(facts& f, std::span<const int> nodes, const Proto& proto) {
  const size_t slots = static_cast<size_t>(f.codeSize) + 1;
  PcVector<regMask> gen, closed;
  gen.resize(slots);
  closed.resize(slots);
  f.captured.assign(256, {});
  // Closure constants duplicated by several capture-free DUPCLOSUREs.
  {
    std::vector<int> ks;
    for (size_t i = 0; i < f.closures.size(); ++i) {
      const Instruction* ins = f.instructions.find(f.closures.pcs()[i]);
      if (ins && ins->op == Op::DUPCLOSURE && f.closures.entries()[i].captures.empty())
        ks.push_back(ins->D);
    }
    std::sort(ks.begin(), ks.end());
    for (size_t i = 1; i < ks.size(); ++i)
      if (ks[i] == ks[i - 1] && (f.shared.empty() || f.shared.back() != ks[i]))
        f.shared.push_back(ks[i]);
  }
  // References.
  for (size_t i = 0; i < f.closures.size(); ++i) {
    const int pc = f.closures.pcs()[i];
    for (const Instruction& cap : f.closures.entries()[i].captures) {
      if (cap.A != 1 || cap.B < 0 || cap.B > 255) continue;
      f.refs.add(cap.B);
      gen.at(pc).add(cap.B);
      f.captured[static_cast<size_t>(cap.B)].push_back(pc);
    }
  }
  // Closed registers.
  std::vector<int> closePCs;
  for (const Instruction& ins : f.instructions.list) {
    if (ins.op != Op::CLOSEUPVALS) continue;
    closed.at(ins.PC) = maskAbove(ins.A, proto.StackSize);
    closePCs.push_back(ins.PC);
  }
  // Exposure.
  auto [in, out] = exposure(nodes, f.successors, f.preds, gen, closed, 0);
  f.exposedIn = std::move(in);
  f.exposedOut = std::move(out);
  f.reusedAtClose.resize(slots);
  if (f.refs.isZero()) return;

  // Reuse after closing: walk (pc, after-call) states from each CLOSEUPVALS.
  const int exit = f.codeSize;
  std::vector<int> visitedStamp(2 * slots, -1);
  struct closeWalkState {
    int pc;
    bool afterCall;
  };
  std::vector<closeWalkState> stack;
  for (int c : closePCs) {
    const regMask X = f.exposedIn[c] & closed[c];
    if (X.isZero()) continue;
    const Instruction* ci = f.instructions.find(c);
    regMask W, U;
    stack.assign(1, {ci->NextPC, false});
    auto idx = [&](int pc, bool after) { return static_cast<size_t>(pc) * 2 + (after ? 1 : 0); };
    while (!stack.empty()) {
      closeWalkState st = stack.back();
      stack.pop_back();
      if (st.pc == exit || st.pc < 0 || static_cast<size_t>(st.pc) >= slots) continue;
      if (visitedStamp[idx(st.pc, st.afterCall)] == c) continue;
      visitedStamp[idx(st.pc, st.afterCall)] = c;
      W |= f.writes[st.pc];
      if (st.afterCall) U |= f.uses[st.pc];
      const Instruction* q = f.instructions.find(st.pc);
      bool flag = st.afterCall || (q && callOps.has(q->op));
      for (int s : f.successors[st.pc]) {
        if (s < 0 || static_cast<size_t>(s) >= slots) continue;
        if (visitedStamp[idx(s, flag)] != c) stack.push_back({s, flag});
      }
    }
    const regMask R = X & (W | U);
    if (R.isZero()) continue;
    f.reusedAtClose.at(c) = R;
    f.reusedClosePCs.push_back(c);
    f.reused |= R;
  }

  // Reused captures: the first CLOSEUPVALS closing r on some path from the closure.
  if (!f.reused.isZero()) {
    std::vector<int> seen(slots, -1);
    int stampId = 0;
    std::vector<int> dfs;
    for (int r = 0; r < 256; ++r) {
      if (!f.reused.has(r)) continue;
      for (int q : f.captured[static_cast<size_t>(r)]) {
        ++stampId;
        dfs.assign(1, q);
        while (!dfs.empty()) {
          int pc = dfs.back();
          dfs.pop_back();
          if (pc < 0 || static_cast<size_t>(pc) >= slots) continue;
          if (seen[static_cast<size_t>(pc)] == stampId) continue;
          seen[static_cast<size_t>(pc)] = stampId;
          if (closed[pc].has(r)) {
            if (f.reusedAtClose[pc].has(r)) {
              f.reusedCaptures.push_back({q, r});
              break;
            }
            continue;
          }
          for (int s : f.successors[pc])
            if (s >= 0 && static_cast<size_t>(s) < slots && seen[static_cast<size_t>(s)] != stampId)
              dfs.push_back(s);
        }
      }
    }
    std::sort(f.reusedCaptures.begin(), f.reusedCaptures.end());
    f.reusedCaptures.erase(std::unique(f.reusedCaptures.begin(), f.reusedCaptures.end()),
                           f.reusedCaptures.end());
  }
}

}  // namespace decompiler

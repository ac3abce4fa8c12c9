// Closure captures: reading the CAPTURE instructions of a closure, the
// registers captured by reference, their exposure, and reuse of captured
// registers after a CLOSEUPVALS closed them.
#include <algorithm>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/facts.h"
#include "analysis/internal.h"

namespace decompiler {

// Decodes the captures that follow a closure instruction and derives from them which registers
// closures hold by reference, where those references are still open, and which registers are used
// again once closed. AnalysisContext::captures resolves the child prototype through childProto and
// returns a capture record; ClosureMap::add files such a record under a pc. analyzeCaptures reads
// the filed records, so the closure map, instruction list, control-flow lists and read/write
// tables must be filled before it runs. Its results build on each other: references, then
// exposure, then reusing closes, then the captures those closes affect.
void ClosureMap::add(int pc, closureCaptureInfo info) {
  if (pc < 0) return;
  if (static_cast<size_t>(pc) >= slot_.size()) slot_.resize(static_cast<size_t>(pc) + 1, -1);
  slot_[static_cast<size_t>(pc)] = static_cast<int32_t>(entries_.size());
  pcs_.push_back(pc);
  entries_.push_back(std::move(info));
}

// NEWCLOSURE indexes the prototype's own child list, while the other form goes through a closure
// constant; both end in an index into bytecode.Protos, so one range check at the end covers both.
Result<int> AnalysisContext::childProto(const Proto& proto, const Instruction& ins) const {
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

Result<closureCaptureInfo> AnalysisContext::captures(const DecodedInstructions& instructions,
                                                     const Proto& proto,
                                                     const Instruction& ins) const {
  closureCaptureInfo info;
  KR_ASSIGN_OR_RETURN(info.child, childProto(proto, ins));
  // The child's upvalue count decides how many CAPTUREs must follow, so a run that is too short
  // fails instead of yielding a partial record.
  const int64_t k = bytecode.Protos[static_cast<size_t>(info.child)].Upvalues;
  int pc = ins.NextPC();
  for (int64_t i = 0; i < k; ++i) {
    const Instruction* cap = instructions.find(pc);
    if (!cap || cap->op != Op::CAPTURE || cap->A < kCaptureValue || cap->A > kCaptureUpvalue)
      return DecompileError(formatMessage("Invalid closure capture at word %d", pc));
    if (cap->A == kCaptureRef && ins.op == Op::DUPCLOSURE)
      return DecompileError("DUPCLOSURE cannot capture a register by reference");
    // B is an upvalue index of the enclosing prototype here and a register in the other kinds,
    // hence the different limits.
    if (cap->A == kCaptureUpvalue) {
      if (cap->B >= proto.Upvalues)
        return DecompileError(formatMessage("Invalid upvalue index %d", cap->B));
    } else if (cap->B >= proto.StackSize) {
      return DecompileError(
          formatMessage("Invalid register %d (stack size %d)", cap->B, proto.StackSize));
    }
    info.captures.push_back(*cap);
    pc = cap->NextPC();
  }
  // First pc after the run; with no upvalues it is simply the pc after the closure instruction.
  info.nextPC = pc;
  return info;
}

void analyzeCaptures(facts& f, std::span<const int> nodes, const Proto& proto) {
  // One slot more than the code, so the exit pc, equal to codeSize, can be indexed too.
  const size_t slots = static_cast<size_t>(f.codeSize) + 1;
  PcVector<regMask> gen, closed;
  gen.resize(slots);
  closed.resize(slots);
  // Closure constants duplicated by several capture-free DUPCLOSUREs.
  {
    std::vector<int> ks;
    for (size_t i = 0; i < f.closures.size(); ++i) {
      const Instruction* ins = f.instructions.find(f.closures.pcs()[i]);
      if (ins && ins->op == Op::DUPCLOSURE && f.closures.entries()[i].captures.empty())
        ks.push_back(ins->D);
    }
    // Sorting puts equal constants side by side: 3, 3, 3, 7 records 3 once, because the third 3
    // already matches the back of the list.
    std::sort(ks.begin(), ks.end());
    for (size_t i = 1; i < ks.size(); ++i)
      if (ks[i] == ks[i - 1] && (f.shared.empty() || f.shared.back() != ks[i]))
        f.shared.push_back(ks[i]);
  }
  // References. `captured` only reaches the highest register captured by reference
  // (capturedBy reads the rest as empty): most prototypes capture nothing and keep
  // no table at all.
  {
    // With no reference capture top stays -1 and the table gets size 0; a highest register of 5
    // gives 6 lists.
    int top = -1;
    for (const closureCaptureInfo& info : f.closures.entries())
      for (const Instruction& cap : info.captures)
        if (cap.A == kCaptureRef) top = std::max<int>(top, cap.B);
    f.captured.assign(static_cast<size_t>(top + 1), {});
  }
  for (size_t i = 0; i < f.closures.size(); ++i) {
    const int pc = f.closures.pcs()[i];
    for (const Instruction& cap : f.closures.entries()[i].captures) {
      if (cap.A != kCaptureRef) continue;
      f.refs.add(cap.B);
      gen.at(pc).add(cap.B);
      f.captured[static_cast<size_t>(cap.B)].push_back(pc);
    }
  }
  // Closed registers.
  std::vector<int> closePCs;
  for (const Instruction& ins : f.instructions.list) {
    if (ins.op != Op::CLOSEUPVALS) continue;
    // The instruction closes a whole range of registers starting from A, so the kill set is a
    // mask.
    closed.at(ins.PC) = maskAbove(ins.A, proto.StackSize);
    closePCs.push_back(ins.PC);
  }
  // Exposure.
  auto [in, out] = exposure(nodes, f.successors, f.preds, gen, closed, 0);
  // A register is exposed at a pc if some path brings an open reference to it there; a close ends
  // that, and a later capture starts it again.
  f.exposedIn = std::move(in);
  f.exposedOut = std::move(out);
  // Sized before the early return so that the table has its slots even when nothing is captured by
  // reference.
  f.reusedAtClose.resize(slots);
  if (f.refs.isZero()) return;

  // Reuse after closing. A CLOSEUPVALS reuses the registers it closes that some path
  // from it writes, or reads after passing a call. The walk is over (pc, after-call)
  // states; the writes and after-call reads reachable from every state are unions
  // over its strongly connected component and the components it leads to, found
  // once for all CLOSEUPVALS (Tarjan), so each state is visited once in total.
  const int exit = f.codeSize;
  std::vector<int> starts;
  for (int c : closePCs) {
    // A close that meets no open reference among its registers cannot reuse one, so no walk starts
    // from it.
    if ((f.exposedIn[c] & closed[c]).isZero()) continue;
    starts.push_back(c);
  }
  if (!starts.empty()) {
    const size_t states = 2 * slots;
    auto valid = [&](int pc) { return pc >= 0 && pc != exit && static_cast<size_t>(pc) < slots; };
    // Packs both parts into one index: pc 7 is state 14 before a call and 15 after one.
    auto stateOf = [](int pc, bool after) {
      return static_cast<int32_t>(pc) * 2 + (after ? 1 : 0);
    };
    // The flag handed to the successors. It stays set once set, and a call sets it for what
    // follows, not for itself: with a call at pc 11 leading to 12, state 22 leads to 25, so reads
    // at 12 count but the call's own do not.
    auto afterOf = [&](int32_t v) {
      const int pc = v >> 1;
      if (v & 1) return true;
      const Instruction* q = f.instructions.find(pc);
      return q != nullptr && callOps.has(q->op);
    };
    // An index of -1 means unvisited; a visited state whose comp is -1 is still on sccStack.
    std::vector<int32_t> index(states, -1), low(states, 0), comp(states, -1);
    std::vector<regMask> reachW(states), reachU(states);
    std::vector<int32_t> sccStack, members;
    struct frame {
      int32_t v;
      uint32_t k;
    };
    std::vector<frame> dfs;
    int32_t counter = 0, comps = 0;
    auto open = [&](int32_t v) {
      index[static_cast<size_t>(v)] = low[static_cast<size_t>(v)] = counter++;
      sccStack.push_back(v);
      dfs.push_back({v, 0});
    };
    auto visit = [&](int32_t root) {
      if (index[static_cast<size_t>(root)] >= 0) return;
      open(root);
      while (!dfs.empty()) {
        // This reference dies when open() grows the stack, so v is copied out and k advanced
        // before any push.
        frame& fr = dfs.back();
        const int32_t v = fr.v;
        const auto succ = f.successors[v >> 1];
        if (fr.k < succ.size()) {
          const int s = succ[fr.k++];
          if (!valid(s)) continue;
          const int32_t w = stateOf(s, afterOf(v));
          if (index[static_cast<size_t>(w)] < 0) {
            open(w);
          } else if (comp[static_cast<size_t>(w)] < 0) {
            // Only states still on sccStack may lower low; a finished component cannot lead back
            // to v.
            low[static_cast<size_t>(v)] =
                std::min(low[static_cast<size_t>(v)], index[static_cast<size_t>(w)]);
          }
          continue;
        }
        dfs.pop_back();
        if (!dfs.empty()) {
          const size_t parent = static_cast<size_t>(dfs.back().v);
          low[parent] = std::min(low[parent], low[static_cast<size_t>(v)]);
        }
        // Not a root: v stays on sccStack until the root of its component collects it.
        if (low[static_cast<size_t>(v)] != index[static_cast<size_t>(v)]) continue;
        // v roots a component: its members, then the union over it and what it leads to.
        members.clear();
        const int32_t id = comps++;
        for (;;) {
          const int32_t m = sccStack.back();
          sccStack.pop_back();
          comp[static_cast<size_t>(m)] = id;
          members.push_back(m);
          if (m == v) break;
        }
        regMask W, U;
        for (int32_t m : members) {
          const int pc = m >> 1;
          W |= f.writes[pc];
          if (m & 1) U |= f.uses[pc];
          const bool after = afterOf(m);
          for (int s : f.successors[pc]) {
            if (!valid(s)) continue;
            const size_t w = static_cast<size_t>(stateOf(s, after));
            // Edges inside the component add nothing, since all members are merged here.
            // Components it leads to were finished earlier, so their unions are final.
            if (comp[w] == id) continue;
            W |= reachW[w];
            U |= reachU[w];
          }
        }
        for (int32_t m : members) {
          reachW[static_cast<size_t>(m)] = W;
          reachU[static_cast<size_t>(m)] = U;
        }
      }
    };
    for (int c : starts) {
      const Instruction* ci = f.instructions.find(c);
      const int next = ci->NextPC();
      regMask W, U;
      if (valid(next)) {
        // The walk starts after the close and before any call; a state already visited from an
        // earlier close returns its stored unions at once.
        const int32_t st = stateOf(next, false);
        visit(st);
        W = reachW[static_cast<size_t>(st)];
        U = reachU[static_cast<size_t>(st)];
      }
      // To be reused, a register must be open on arrival, closed here, and touched later.
      const regMask R = f.exposedIn[c] & closed[c] & (W | U);
      if (R.isZero()) continue;
      f.reusedAtClose.set(c, R);
      f.reusedClosePCs.push_back(c);
      f.reused |= R;
    }
  }

  // Reused captures: the first CLOSEUPVALS closing r on some path from the closure.
  if (!f.reused.isZero()) {
    // Each search takes a new stamp, which spares clearing the table for every register and
    // closure pair.
    std::vector<int> seen(slots, -1);
    int stampId = 0;
    std::vector<int> dfs;
    for (int r = 0; r < 256; ++r) {
      if (!f.reused.has(r)) continue;
      // A reused register was exposed, hence captured by reference, so this index lies within the
      // table.
      for (int q : f.captured[static_cast<size_t>(r)]) {
        ++stampId;
        dfs.assign(1, q);
        while (!dfs.empty()) {
          int pc = dfs.back();
          dfs.pop_back();
          if (pc < 0 || static_cast<size_t>(pc) >= slots) continue;
          if (seen[static_cast<size_t>(pc)] == stampId) continue;
          seen[static_cast<size_t>(pc)] = stampId;
          // The first close of r ends this path whether or not it reuses r; other paths go on, and
          // one reusing close is enough to record the pair.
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
    // A closure that captures the same register twice is listed twice and gives equal pairs;
    // unique needs them adjacent.
    std::sort(f.reusedCaptures.begin(), f.reusedCaptures.end());
    f.reusedCaptures.erase(std::unique(f.reusedCaptures.begin(), f.reusedCaptures.end()),
                           f.reusedCaptures.end());
  }
}

}  // namespace decompiler

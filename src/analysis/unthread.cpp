// Early-return unthreading: a RETURN in the middle of a function that only
// repeats the RETURN every later path reaches becomes a JUMP to that RETURN.
#include <algorithm>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/facts.h"
#include "analysis/internal.h"

namespace decompiler {

namespace {

bool isBranch(Op op) {
  return jumpOps.has(op) || isTestOp(op) || forPrepOps.has(op) || op == Op::FORNLOOP ||
         op == Op::FORGLOOP;
}

struct loopSpan {
  int start = 0;
  int end = 0;
  bool contains(int pc) const { return start <= pc && pc <= end; }
};

}  // namespace

void unthreadTailReturns(DecodedInstructions& instructions, const Proto& proto, bool roblox) {
  const size_t count = instructions.list.size();
  if (proto.LineInfo.size() != proto.Code.size() || count < 3) return;
  const int codeSize = static_cast<int>(proto.Code.size());
  auto line = [&](int pc) -> int {
    if (pc < 0 || pc >= codeSize) return 0;
    return proto.LineInfo[static_cast<size_t>(pc)];
  };
  std::vector<Instruction>& list = instructions.list;
  auto target = [&](const Instruction& ins) { return jumpTargetOf(proto, ins, roblox); };
  auto positionOf = [&](int pc) -> int {
    if (pc < 0 || static_cast<size_t>(pc) >= instructions.slot.size()) return -1;
    return instructions.slot[static_cast<size_t>(pc)];
  };

  // Scan: forward tests (by target), loop spans, and the branches into every pc.
  std::vector<std::pair<int, int>> forwardTests;   // (test pc, target), pc order
  std::vector<std::pair<int, int>> testsByTarget;  // (target, test pc), sorted
  std::vector<loopSpan> spans;
  std::vector<std::vector<int>> incoming(static_cast<size_t>(codeSize) + 1);
  for (size_t i = 0; i < count; ++i) {
    const Instruction& ins = list[i];
    const int p = ins.PC;
    if (isBranch(ins.op)) {
      int t = target(ins);
      if (t >= 0 && t <= codeSize) incoming[static_cast<size_t>(t)].push_back(p);
    } else if (ins.op == Op::LOADB && ins.C != 0) {
      int64_t t = static_cast<int64_t>(ins.NextPC) + ins.C;
      if (t >= 0 && t <= codeSize) incoming[static_cast<size_t>(t)].push_back(p);
    }
    if (isTestOp(ins.op)) {
      int t = target(ins);
      if (t > p) {
        forwardTests.push_back({p, t});
        testsByTarget.push_back({t, p});
      } else {
        spans.push_back({t, p});
      }
    } else if ((ins.op == Op::JUMPBACK || ins.op == Op::JUMPX) && target(ins) <= p) {
      spans.push_back({target(ins), p});
    } else if (ins.op == Op::FORNPREP) {
      auto first = std::lower_bound(instructions.pcs.begin(), instructions.pcs.end(), ins.NextPC);
      for (size_t k = static_cast<size_t>(first - instructions.pcs.begin()); k < count; ++k) {
        const Instruction& L = list[k];
        if (L.op == Op::FORNLOOP && L.A == ins.A && target(L) == ins.NextPC) {
          spans.push_back({p, L.PC});
          break;
        }
      }
    } else if (genericForPrepOps.has(ins.op)) {
      const Instruction* L = instructions.find(target(ins));
      if (L && L->op == Op::FORGLOOP) spans.push_back({p, L->PC});
    }
  }
  if (forwardTests.empty()) return;
  std::sort(testsByTarget.begin(), testsByTarget.end());

  std::vector<int> stamp(static_cast<size_t>(codeSize) + 1, -1);
  std::vector<int> stack;
  std::vector<int> reached;

  for (size_t ri = count - 2; ri >= 1; --ri) {
    const Instruction r = list[ri];
    // 1. A RETURN of nothing, or of one non-parameter value.
    if (r.op != Op::RETURN) continue;
    const bool valueReturn = r.B == 2;
    if (!(r.B == 1 || (valueReturn && r.A >= proto.Parameters))) continue;
    const int n = r.NextPC;
    // 2. The last forward test below r that targets n.
    auto lo = std::lower_bound(testsByTarget.begin(), testsByTarget.end(), std::make_pair(n, -1));
    auto hi = std::lower_bound(testsByTarget.begin(), testsByTarget.end(), std::make_pair(n, r.PC));
    if (lo == hi) continue;
    const int j = std::prev(hi)->second;
    const Instruction* jIns = instructions.find(j);
    if (!jIns) continue;
    const int K = jIns->NextPC;
    // 3. The instruction w before r.
    const Instruction* w = nullptr;
    {
      int expected = r.PC;
      bool ok = true;
      for (size_t k = ri; k-- > 0;) {
        const Instruction& q = list[k];
        if (q.NextPC != expected || q.PC < K) {
          ok = false;
          break;
        }
        if (q.op == Op::CLOSEUPVALS || q.op == Op::NOP) {
          if (valueReturn) {
            ok = false;
            break;
          }
          expected = q.PC;
          continue;
        }
        w = &q;
        break;
      }
      if (!ok || !w) continue;
    }
    // 4, 5, 6.
    if (isBranch(w->op) || w->op == Op::RETURN || (w->op == Op::LOADB && w->C != 0)) continue;
    if (valueReturn && !insWritesReg(*w, r.A)) continue;
    if (line(r.PC) <= 0 || line(w->PC) != line(r.PC)) continue;
    // 7. Nothing outside [K, r) branches to r.
    {
      bool ok = true;
      for (int src : incoming[static_cast<size_t>(r.PC)])
        if (src < K || src >= r.PC) ok = false;
      if (!ok) continue;
    }
    // 8. Every path from n runs forward to an equal RETURN.
    int P = -1;
    {
      bool ok = true;
      reached.clear();
      stack.assign(1, n);
      const int gen = static_cast<int>(ri);
      while (!stack.empty() && ok) {
        int pc = stack.back();
        stack.pop_back();
        if (pc < 0 || pc > codeSize) {
          ok = false;
          break;
        }
        if (stamp[static_cast<size_t>(pc)] == gen) continue;
        stamp[static_cast<size_t>(pc)] = gen;
        reached.push_back(pc);
        const Instruction* q = instructions.find(pc);
        if (!q) {
          ok = false;
          break;
        }
        if (q->op == Op::RETURN) {
          if (q->B != r.B || (valueReturn && q->A != r.A)) ok = false;
          P = std::max(P, pc);
          continue;
        }
        int next[2];
        int nn = 0;
        if (jumpOps.has(q->op) || genericForPrepOps.has(q->op)) {
          next[nn++] = target(*q);
        } else if (isTestOp(q->op) || q->op == Op::FORNPREP || q->op == Op::FORNLOOP ||
                   q->op == Op::FORGLOOP) {
          next[nn++] = q->NextPC;
          next[nn++] = target(*q);
        } else if (q->op == Op::LOADB) {
          next[nn++] = q->NextPC + q->C;
        } else {
          next[nn++] = q->NextPC;
        }
        for (int k = 0; k < nn; ++k) {
          if (next[k] < n) ok = false;
          stack.push_back(next[k]);
        }
      }
      if (!ok || P <= n) continue;
    }
    // 9. Loops contain all of r, j and P or none of them.
    {
      bool ok = true;
      for (const loopSpan& s : spans) {
        int inside = s.contains(r.PC) + s.contains(j) + s.contains(P);
        if (inside != 0 && inside != 3) {
          ok = false;
          break;
        }
      }
      if (!ok) continue;
    }
    // 10. Value returns keep their value and effects in place.
    if (valueReturn) {
      int pp = positionOf(P);
      if (pp <= 0) continue;
      const Instruction& R = list[static_cast<size_t>(pp - 1)];
      if (R.NextPC != P || R.PC < n || !insWritesReg(R, r.A)) continue;
      if (line(P) <= 0 || line(R.PC) != line(P)) continue;
      bool moveExempt = (w->op == Op::MOVE && w->A == r.A) || (R.op == Op::MOVE && R.A == r.A);
      if (!moveExempt && !(line(j) == line(r.PC) && line(r.PC) == line(P))) continue;
      bool ok = true;
      for (size_t k = 0; k < count && list[k].PC < j; ++k) {
        const Instruction& q = list[k];
        int64_t t;
        if (isBranch(q.op))
          t = target(q);
        else if (q.op == Op::LOADB && q.C != 0)
          t = static_cast<int64_t>(q.NextPC) + q.C;
        else
          continue;
        if (t >= K && t <= P) {
          ok = false;
          break;
        }
      }
      if (!ok) continue;
      for (size_t k = 0; k < count; ++k) {
        const Instruction& q = list[k];
        if (!((K <= q.PC && q.PC < r.PC) || (n <= q.PC && q.PC < P))) continue;
        if (barrierOps.has(q.op) || tableStoreOps.has(q.op) ||
            (callOps.has(q.op) && (q.C == 0 || q.C == 1))) {
          ok = false;
          break;
        }
      }
      if (!ok) continue;
    }
    // 11. No earlier forward test lands inside the shared tail.
    {
      bool ok = true;
      const int gen = static_cast<int>(ri);
      for (const auto& [p, t] : forwardTests) {
        if (p >= j) break;
        if (n < t && t < P && t <= codeSize && stamp[static_cast<size_t>(t)] == gen) {
          ok = false;
          break;
        }
      }
      if (!ok) continue;
    }
    // 12. The jump must fit a signed 16-bit offset.
    if (P - r.PC > 0x8000) continue;

    Instruction& out = list[ri];
    out.op = Op::JUMP;
    out.Name = opcodeName(Op::JUMP);
    out.A = out.B = out.C = 0;
    out.Aux = 0;
    out.D = P - r.PC - 1;
    out.NextPC = n;
    incoming[static_cast<size_t>(P)].push_back(r.PC);
  }
}

}  // namespace decompiler

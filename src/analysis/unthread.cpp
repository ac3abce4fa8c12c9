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

// One prototype's unthreading. A candidate is a RETURN r (of nothing, or of one non-parameter
// value) just before pc n that the last forward test j below it jumps over (to n); K is the pc
// after j, w the instruction before r and P the RETURN every path from n reaches.
class unthreader {
 public:
  unthreader(DecodedInstructions& instructions, const Proto& proto, bool roblox)
      : ins_(instructions),
        list_(instructions.list),
        proto_(proto),
        roblox_(roblox),
        count_(instructions.list.size()),
        codeSize_(static_cast<int>(proto.Code.size())) {}

  void run() {
    if (proto_.LineInfo.size() != proto_.Code.size() || count_ < 3) return;
    scanBranches();
    if (forwardTests_.empty()) return;
    std::sort(testsByTarget_.begin(), testsByTarget_.end());
    stamp_.assign(static_cast<size_t>(codeSize_) + 1, -1);
    for (size_t ri = count_ - 2; ri >= 1; --ri) {
      const int P = sharedReturnFor(ri);
      if (P >= 0) rewriteAsJump(ri, P);
    }
  }

 private:
  int line(int pc) const {
    if (pc < 0 || pc >= codeSize_) return 0;
    return proto_.LineInfo[static_cast<size_t>(pc)];
  }
  int target(const Instruction& ins) const { return jumpTargetOf(proto_, ins, roblox_); }
  int positionOf(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= ins_.slot.size()) return -1;
    return ins_.slot[static_cast<size_t>(pc)];
  }

  // Forward tests (also by target), loop spans, and the branches into every pc.
  void scanBranches() {
    incoming_.assign(static_cast<size_t>(codeSize_) + 1, {});
    for (size_t i = 0; i < count_; ++i) {
      const Instruction& ins = list_[i];
      const int p = ins.PC;
      if (isBranch(ins.op)) {
        int t = target(ins);
        if (t >= 0 && t <= codeSize_) incoming_[static_cast<size_t>(t)].push_back(p);
      } else if (ins.op == Op::LOADB && ins.C != 0) {
        int64_t t = static_cast<int64_t>(ins.NextPC()) + ins.C;
        if (t >= 0 && t <= codeSize_) incoming_[static_cast<size_t>(t)].push_back(p);
      }
      if (isTestOp(ins.op)) {
        int t = target(ins);
        if (t > p) {
          forwardTests_.push_back({p, t});
          testsByTarget_.push_back({t, p});
        } else {
          spans_.push_back({t, p});
        }
      } else if ((ins.op == Op::JUMPBACK || ins.op == Op::JUMPX) && target(ins) <= p) {
        spans_.push_back({target(ins), p});
      } else if (ins.op == Op::FORNPREP) {
        auto first = std::lower_bound(ins_.pcs.begin(), ins_.pcs.end(), ins.NextPC());
        for (size_t k = static_cast<size_t>(first - ins_.pcs.begin()); k < count_; ++k) {
          const Instruction& L = list_[k];
          if (L.op == Op::FORNLOOP && L.A == ins.A && target(L) == ins.NextPC()) {
            spans_.push_back({p, L.PC});
            break;
          }
        }
      } else if (genericForPrepOps.has(ins.op)) {
        const Instruction* L = ins_.find(target(ins));
        if (L && L->op == Op::FORGLOOP) spans_.push_back({p, L->PC});
      }
    }
  }

  // The pc P of the RETURN that the RETURN at list index ri repeats, or -1 when it may not
  // become a jump there.
  int sharedReturnFor(size_t ri) {
    const Instruction& r = list_[ri];
    if (r.op != Op::RETURN) return -1;
    const bool valueReturn = r.B == 2;
    if (!(r.B == 1 || (valueReturn && r.A >= proto_.Parameters))) return -1;
    const int n = r.NextPC();
    const int j = lastTestOver(r.PC, n);
    const Instruction* jIns = j >= 0 ? ins_.find(j) : nullptr;
    if (!jIns) return -1;
    const int K = jIns->NextPC();
    const Instruction* w = instructionBefore(ri, K, valueReturn);
    if (!w) return -1;
    // w is straight-line code on r's line that, for a value return, computes the value.
    if (isBranch(w->op) || w->op == Op::RETURN || (w->op == Op::LOADB && w->C != 0)) return -1;
    if (valueReturn && !insWritesReg(*w, r.A)) return -1;
    if (line(r.PC) <= 0 || line(w->PC) != line(r.PC)) return -1;
    if (!onlyEnteredFrom(r.PC, K)) return -1;
    const int gen = static_cast<int>(ri);
    const int P = equalReturnOnEveryPath(r, gen);
    if (P <= n) return -1;
    if (!loopsHoldAllOrNone(r.PC, j, P)) return -1;
    if (valueReturn && !valueStaysInPlace(r, *w, j, K, P)) return -1;
    if (!noEarlierTestLandsInTail(j, n, P, gen)) return -1;
    // The jump must fit a signed 16-bit offset.
    if (P - r.PC > 0x8000) return -1;
    return P;
  }

  // The last forward test below rPC that targets n, or -1.
  int lastTestOver(int rPC, int n) const {
    auto lo = std::lower_bound(testsByTarget_.begin(), testsByTarget_.end(), std::make_pair(n, -1));
    auto hi =
        std::lower_bound(testsByTarget_.begin(), testsByTarget_.end(), std::make_pair(n, rPC));
    return lo == hi ? -1 : std::prev(hi)->second;
  }

  // The instruction before the RETURN at list index ri, falling through to it and at or after K
  // (a nothing-return may be preceded by CLOSEUPVALS and NOP, which are passed over), or nullptr.
  const Instruction* instructionBefore(size_t ri, int K, bool valueReturn) const {
    int expected = list_[ri].PC;
    for (size_t k = ri; k-- > 0;) {
      const Instruction& q = list_[k];
      if (q.NextPC() != expected || q.PC < K) return nullptr;
      if (q.op == Op::CLOSEUPVALS || q.op == Op::NOP) {
        if (valueReturn) return nullptr;
        expected = q.PC;
        continue;
      }
      return &q;
    }
    return nullptr;
  }

  // Nothing outside [K, rPC) branches to rPC.
  bool onlyEnteredFrom(int rPC, int K) const {
    for (int src : incoming_[static_cast<size_t>(rPC)])
      if (src < K || src >= rPC) return false;
    return true;
  }

  // Walks every path from the pc after r, forward only, stamping what it reaches with gen; the
  // last pc of an equal RETURN they all reach, or -1.
  int equalReturnOnEveryPath(const Instruction& r, int gen) {
    const int n = r.NextPC();
    const bool valueReturn = r.B == 2;
    int P = -1;
    stack_.assign(1, n);
    while (!stack_.empty()) {
      int pc = stack_.back();
      stack_.pop_back();
      if (pc < 0 || pc > codeSize_) return -1;
      if (stamp_[static_cast<size_t>(pc)] == gen) continue;
      stamp_[static_cast<size_t>(pc)] = gen;
      const Instruction* q = ins_.find(pc);
      if (!q) return -1;
      if (q->op == Op::RETURN) {
        if (q->B != r.B || (valueReturn && q->A != r.A)) return -1;
        P = std::max(P, pc);
        continue;
      }
      int next[2];
      int nn = 0;
      if (jumpOps.has(q->op) || genericForPrepOps.has(q->op)) {
        next[nn++] = target(*q);
      } else if (isTestOp(q->op) || q->op == Op::FORNPREP || q->op == Op::FORNLOOP ||
                 q->op == Op::FORGLOOP) {
        next[nn++] = q->NextPC();
        next[nn++] = target(*q);
      } else if (q->op == Op::LOADB) {
        next[nn++] = q->NextPC() + q->C;
      } else {
        next[nn++] = q->NextPC();
      }
      for (int k = 0; k < nn; ++k) {
        if (next[k] < n) return -1;
        stack_.push_back(next[k]);
      }
    }
    return P;
  }

  // Every loop contains all of r, j and P or none of them.
  bool loopsHoldAllOrNone(int rPC, int j, int P) const {
    for (const loopSpan& s : spans_) {
      int inside = s.contains(rPC) + s.contains(j) + s.contains(P);
      if (inside != 0 && inside != 3) return false;
    }
    return true;
  }

  // A value return keeps its value and effects in place: the instruction R before P computes the
  // value on P's line, the lines agree unless a MOVE carries the value, nothing before j branches
  // into [K, P], and neither [K, r) nor [n, P) holds a barrier, a table store or a call that
  // returns at most nothing.
  bool valueStaysInPlace(const Instruction& r, const Instruction& w, int j, int K, int P) const {
    const int n = r.NextPC();
    int pp = positionOf(P);
    if (pp <= 0) return false;
    const Instruction& R = list_[static_cast<size_t>(pp - 1)];
    if (R.NextPC() != P || R.PC < n || !insWritesReg(R, r.A)) return false;
    if (line(P) <= 0 || line(R.PC) != line(P)) return false;
    bool moveExempt = (w.op == Op::MOVE && w.A == r.A) || (R.op == Op::MOVE && R.A == r.A);
    if (!moveExempt && !(line(j) == line(r.PC) && line(r.PC) == line(P))) return false;
    for (size_t k = 0; k < count_ && list_[k].PC < j; ++k) {
      const Instruction& q = list_[k];
      int64_t t;
      if (isBranch(q.op))
        t = target(q);
      else if (q.op == Op::LOADB && q.C != 0)
        t = static_cast<int64_t>(q.NextPC()) + q.C;
      else
        continue;
      if (t >= K && t <= P) return false;
    }
    for (size_t k = 0; k < count_; ++k) {
      const Instruction& q = list_[k];
      if (!((K <= q.PC && q.PC < r.PC) || (n <= q.PC && q.PC < P))) continue;
      if (barrierOps.has(q.op) || tableStoreOps.has(q.op) ||
          (callOps.has(q.op) && (q.C == 0 || q.C == 1)))
        return false;
    }
    return true;
  }

  // No forward test before j lands strictly inside the shared tail (n, P) that the walk stamped
  // with gen.
  bool noEarlierTestLandsInTail(int j, int n, int P, int gen) const {
    for (const auto& [p, t] : forwardTests_) {
      if (p >= j) break;
      if (n < t && t < P && t <= codeSize_ && stamp_[static_cast<size_t>(t)] == gen) return false;
    }
    return true;
  }

  void rewriteAsJump(size_t ri, int P) {
    Instruction& out = list_[ri];
    const int rPC = out.PC;
    out.op = Op::JUMP;  // one word, as the RETURN was
    out.A = out.B = out.C = 0;
    out.Aux = 0;
    out.D = P - rPC - 1;
    incoming_[static_cast<size_t>(P)].push_back(rPC);
  }

  DecodedInstructions& ins_;
  std::vector<Instruction>& list_;
  const Proto& proto_;
  const bool roblox_;
  const size_t count_;
  const int codeSize_;

  std::vector<std::pair<int, int>> forwardTests_;   // (test pc, target), pc order
  std::vector<std::pair<int, int>> testsByTarget_;  // (target, test pc), sorted
  std::vector<loopSpan> spans_;
  std::vector<std::vector<int>> incoming_;
  std::vector<int> stamp_;  // the candidate (list index) whose walk last reached each pc
  std::vector<int> stack_;
};

}  // namespace

void unthreadTailReturns(DecodedInstructions& instructions, const Proto& proto, bool roblox) {
  unthreader(instructions, proto, roblox).run();
}

}  // namespace decompiler

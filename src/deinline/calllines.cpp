// The source line on which each restored call stands.
//
// The instructions of an inlined body carry the callee's lines. The call's own line comes from
// the caller's instructions around the body: the set-up of an argument just before it, the
// instruction that consumes the result, a later restored call that takes the result as its
// argument, or, failing these, an estimate from the lines before and after the body.
#include <algorithm>
#include <unordered_map>

#include "analysis/analysis.h"
#include "deinline/internal.h"

namespace decompiler {

namespace {

// Steps one placement may take beyond a few per code word and match: the estimates walk the
// code before each body, which a caller with very many bodies cannot afford for all of them.
constexpr int64_t kCallLineSteps = int64_t(1) << 22;

// The caller's named debug locals that survive the rewrite, by register.
class namedLocals {
 public:
  namedLocals(const std::vector<inlineMatch>& matches, const Proto& proto) {
    std::vector<std::pair<int, int>> bodies;  // (startPC, exitPC), ascending
    bodies.reserve(matches.size());
    for (const inlineMatch& m : matches) bodies.emplace_back(m.startPC, m.exitPC);
    std::sort(bodies.begin(), bodies.end());
    for (const LocVar& v : proto.LocVars) {
      if (v.Name.empty() || v.Name[0] == '(') continue;
      // A local declared and dead within one body disappears with it.
      auto it =
          std::upper_bound(bodies.begin(), bodies.end(), std::make_pair(v.StartPC, INT32_MAX));
      if (it != bodies.begin()) {
        --it;
        if (it->first <= v.StartPC && v.EndPC <= it->second) continue;
      }
      byReg_[v.Reg].emplace_back(v.StartPC, v.EndPC);
    }
  }

  bool holds(int reg, int pc) const {
    auto it = byReg_.find(reg);
    if (it == byReg_.end()) return false;
    for (const auto& [s, e] : it->second)
      if (s <= pc && pc < e) return true;
    return false;
  }

 private:
  std::unordered_map<int, std::vector<std::pair<int, int>>> byReg_;
};

bool isLoopClose(Op op) { return op == Op::FORGLOOP || op == Op::FORNLOOP || op == Op::JUMPBACK; }

class callLinePlacer {
 public:
  callLinePlacer(const Bytecode& bytecode, const protoInfo& record, const facts& f, int caller,
                 std::vector<inlineMatch>& matches)
      : proto_(bytecode.Protos[static_cast<size_t>(caller)]),
        record_(record),
        facts_(f),
        isMain_(caller == bytecode.Main),
        matches_(matches),
        locals_(matches, proto_),
        budget_(kCallLineSteps + 64 * (static_cast<int64_t>(proto_.Code.size()) +
                                       static_cast<int64_t>(matches.size()))) {
    const size_t codeSize = proto_.Code.size();
    inBody_.assign(codeSize + 1, false);
    for (size_t i = 0; i < matches_.size(); ++i) {
      const inlineMatch& m = matches_[i];
      const int lo = std::max(0, m.startPC);
      const int hi = std::min(static_cast<int>(codeSize), m.exitPC);
      for (int pc = lo; pc < hi; ++pc) inBody_[static_cast<size_t>(pc)] = true;
      startIndex_.emplace(m.startPC, static_cast<int>(i));
    }
    const size_t n = matches_.size();
    argLine_.assign(n, 0);
    consumerLine_.assign(n, 0);
    later_.assign(n, -1);
    resolved_.assign(n, false);
    // The greatest usable line before each position (the last of equal lines wins).
    const int e0 = proto_.LineDefined < 1 ? 0 : proto_.LineDefined;
    prefLine_.assign(static_cast<size_t>(record_.size()) + 1, e0);
    prefPC_.assign(static_cast<size_t>(record_.size()) + 1, -1);
    for (int k = 0; k < record_.size(); ++k) {
      int e = prefLine_[static_cast<size_t>(k)], d = prefPC_[static_cast<size_t>(k)];
      const int pc = record_.at(k).PC;
      if (usable(pc) && line(pc) >= e) {
        e = line(pc);
        d = pc;
      }
      prefLine_[static_cast<size_t>(k) + 1] = e;
      prefPC_[static_cast<size_t>(k) + 1] = d;
    }
  }

  void run() {
    for (size_t i = 0; i < matches_.size(); ++i) gather(static_cast<int>(i));
    for (size_t i = 0; i < matches_.size(); ++i)
      if (!resolved_[i]) resolve(static_cast<int>(i), matches_[i].startPC);
  }

 private:
  int line(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= proto_.LineInfo.size()) return 0;
    return proto_.LineInfo[static_cast<size_t>(pc)];
  }
  bool inBody(int pc) const {
    return pc >= 0 && static_cast<size_t>(pc) < inBody_.size() && inBody_[static_cast<size_t>(pc)];
  }
  // Lines of other inlined code (below the caller's own first line) are no evidence.
  bool usable(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= proto_.LineInfo.size() || inBody(pc)) return false;
    const int L = line(pc);
    return L > 0 && (isMain_ || proto_.LineDefined <= 0 || L >= proto_.LineDefined);
  }
  bool liveAt(int reg, int pc) const { return reg <= 255 && facts_.liveIn[pc].has(reg); }
  int matchStartingAt(int pc) const {
    auto it = startIndex_.find(pc);
    return it == startIndex_.end() ? -1 : it->second;
  }

  void gather(int i) {
    const inlineMatch& m = matches_[static_cast<size_t>(i)];
    // An argument computed by the instruction right before the body.
    const int pos = record_.pcToIdx(m.startPC);
    if (pos > 0) {
      const Instruction& P = record_.at(pos - 1);
      if (P.NextPC() == m.startPC && usable(P.PC)) {
        for (const paramArg& a : m.paramArgs) {
          if (a.isConst) continue;
          if (insWritesReg(P, a.reg) && !liveAt(a.reg, m.exitPC) && !locals_.holds(a.reg, P.PC)) {
            argLine_[static_cast<size_t>(i)] = line(P.PC);
            break;
          }
        }
      }
    }
    if (argLine_[static_cast<size_t>(i)] > 0 || m.nrets <= 0 || m.destReg < 0) return;

    // The result's user: a later restored call taking it as an argument, or the instruction
    // that reads it after the body.
    const int r = m.destReg;
    int x = m.exitPC;
    for (;;) {
      const int j = matchStartingAt(x);
      if (j < 0 || j <= i) break;
      const inlineMatch& mj = matches_[static_cast<size_t>(j)];
      if (!budget_.take(1 + static_cast<int64_t>(mj.paramArgs.size()))) return;
      const paramArg* arg = nullptr;
      for (const paramArg& a : mj.paramArgs)
        if (!a.isConst && a.reg == r) {
          arg = &a;
          break;
        }
      if (arg && !liveAt(r, mj.exitPC) && !locals_.holds(r, m.exitPC)) {
        later_[static_cast<size_t>(i)] = j;
        return;
      }
      for (int k = record_.firstAtOrAfter(mj.startPC); k < record_.size(); ++k) {
        const Instruction& ins = record_.at(k);
        if (ins.PC >= mj.exitPC) break;
        if (!budget_.take() || facts_.writes[ins.PC].has(r)) return;  // the result is lost
      }
      x = mj.exitPC;
    }
    consumerLine_[static_cast<size_t>(i)] = consumerLineAt(r, x);
  }

  // The line of the instruction that consumes register r at or after pc x, on x's line; 0 when
  // the value is not consumed there by one instruction alone.
  int consumerLineAt(int r, int x) {
    if (r < 0 || x < 0 || static_cast<size_t>(x) >= proto_.LineInfo.size() || !usable(x) ||
        locals_.holds(r, x))
      return 0;
    const int L = line(x);
    const int start = record_.pcToIdx(x);
    if (L <= 0 || start < 0) return 0;
    for (int k = start; k < record_.size(); ++k) {
      if (!budget_.take()) return 0;
      const Instruction& I = record_.at(k);
      const int q = I.PC;
      if (inBody(q) || !usable(q) || line(q) != L) return 0;
      if (r < 256 && facts_.uses[q].has(r)) {
        if (facts_.liveOut[q].has(r) && !facts_.defs[q].has(r)) return 0;
        if (isTestOp(I.op)) {
          const int t = q + I.D + 1;
          if (t > q) {
            // A test whose skipped block writes only registers above the result: the value
            // feeds a condition of a larger statement, not this one alone.
            regMask w;
            for (int j = k + 1; j < record_.size() && record_.at(j).PC < t; ++j) {
              if (!budget_.take()) return 0;
              w |= facts_.writes[record_.at(j).PC];
            }
            if (!w.isZero() && w.members().front() > r) return 0;
          }
        }
        return L;
      }
      if (r < 256 && facts_.writes[q].has(r)) return 0;
      const Op op = I.op;
      if (op == Op::JUMP || op == Op::JUMPBACK || op == Op::JUMPX || isTestOp(op) ||
          forPrepOps.has(op) || op == Op::FORNLOOP || op == Op::FORGLOOP || op == Op::RETURN ||
          (op == Op::LOADB && I.C != 0))
        return 0;
    }
    return 0;
  }

  // Resolves match i for a statement starting at pc s; a chain of later matches takes the line
  // of its last member.
  int resolve(int i, int s) {
    std::vector<int> chain{i};
    int cur = i;
    while (!resolved_[static_cast<size_t>(cur)] && argLine_[static_cast<size_t>(cur)] <= 0 &&
           consumerLine_[static_cast<size_t>(cur)] <= 0 && later_[static_cast<size_t>(cur)] >= 0) {
      cur = later_[static_cast<size_t>(cur)];
      chain.push_back(cur);
    }
    int L;
    const size_t c = static_cast<size_t>(cur);
    if (resolved_[c])
      L = matches_[c].callLine;
    else if (argLine_[c] > 0)
      L = argLine_[c];
    else if (consumerLine_[c] > 0)
      L = consumerLine_[c];
    else
      L = estimate(s, matches_[c].exitPC);
    for (int j : chain) {
      if (resolved_[static_cast<size_t>(j)]) continue;
      matches_[static_cast<size_t>(j)].callLine = L;
      resolved_[static_cast<size_t>(j)] = true;
    }
    return L;
  }

  int estimate(int s, int x) {
    // The greatest line before the statement, and where it stands.
    const int pos = record_.firstAtOrAfter(s);
    int e = prefLine_[static_cast<size_t>(pos)];
    int d = prefPC_[static_cast<size_t>(pos)];
    for (size_t j = 0; j < matches_.size(); ++j) {
      if (!budget_.take()) break;
      const inlineMatch& m = matches_[j];
      if (!resolved_[j] || m.exitPC > s) continue;
      if (m.callLine >= e && m.exitPC - 1 > d) {
        e = m.callLine;
        d = m.exitPC - 1;
      }
    }

    // Blocks that close between that line and the statement push it further down.
    int n = 0;
    if (d >= 0) {
      std::vector<int> counted;
      bool flag = false;
      int flagLine = 0;
      for (int k = 0; k < pos; ++k) {
        if (!budget_.take()) break;
        const Instruction& I = record_.at(k);
        const int q = I.PC;
        if (inBody(q)) {
          flag = false;
          continue;
        }
        const Op op = I.op;
        if (q > d) {
          if (isLoopClose(op) && insJumpTarget(I, proto_) <= d) ++n;
          continue;
        }
        if (isTestOp(op)) {
          const int t = q + I.D + 1;
          if (d < t && t <= s) {
            if (!flag) {
              ++n;
              counted.push_back(t);
            }
            flag = true;
            flagLine = line(q);
          } else {
            flag = false;
          }
          continue;
        }
        if ((op == Op::JUMP || op == Op::JUMPX) && q < d) {
          const int t = insJumpTarget(I, proto_);
          if (d < t && t <= s && std::find(counted.begin(), counted.end(), t) == counted.end()) {
            ++n;
            counted.push_back(t);
          }
          flag = false;
          continue;
        }
        flag = flag && line(q) == flagLine;
      }
    }

    // The line of the next statement, past any restored calls that follow at once.
    int nextPC = x;
    for (size_t hops = 0; hops <= matches_.size() && budget_.take(); ++hops) {
      const int j = matchStartingAt(nextPC);
      if (j < 0) break;
      nextPC = matches_[static_cast<size_t>(j)].exitPC;
    }
    int N = 0;
    if (record_.pcToIdx(nextPC) >= 0) {
      for (int k = record_.pcToIdx(nextPC); k < record_.size(); ++k) {
        if (!budget_.take()) break;
        if (usable(record_.at(k).PC)) {
          N = line(record_.at(k).PC);
          break;
        }
      }
    }

    const int base = e + n;
    const int est = e > 0 ? base + 1 : 1;
    if (N <= 0 || N > est) return est;
    if (base > 0 && N > base) return N - 1;
    return N;
  }

  const Proto& proto_;
  const protoInfo& record_;
  const facts& facts_;
  bool isMain_;
  std::vector<inlineMatch>& matches_;
  namedLocals locals_;
  deinlineBudget budget_;
  std::vector<bool> inBody_;
  std::unordered_map<int, int> startIndex_;
  std::vector<int> argLine_, consumerLine_, later_;
  std::vector<bool> resolved_;
  std::vector<int> prefLine_, prefPC_;
};

}  // namespace

bool isNamedCallerLocVarAt(const std::vector<inlineMatch>& matches, int reg, int pc,
                           const Proto& proto) {
  return namedLocals(matches, proto).holds(reg, pc);
}

void resolveInlinedCallLines(const Bytecode& bytecode, const protoInfos& records,
                             const facts& callerFacts, int caller,
                             std::vector<inlineMatch>& matches) {
  if (caller < 0 || static_cast<size_t>(caller) >= bytecode.Protos.size() ||
      static_cast<size_t>(caller) >= records.size() || matches.empty())
    return;
  const Proto& p = bytecode.Protos[static_cast<size_t>(caller)];
  if (p.LineInfo.size() != p.Code.size()) return;
  callLinePlacer(bytecode, records[static_cast<size_t>(caller)], callerFacts, caller, matches)
      .run();
}

}  // namespace decompiler

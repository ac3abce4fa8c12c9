// The search for inlined bodies: every caller walked once, every eligible callee tried where
// its first line stands, the best safe match kept at each position, then the call lines.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "analysis/analysis.h"
#include "deinline/internal.h"

namespace decompiler {

namespace {

// The callees whose body starts on one source line, indexed by the caller opcode their copy
// may start with.
struct calleeGroup {
  std::vector<int> any;                     // ascending
  std::vector<std::pair<Op, int>> byStart;  // sorted by (opcode, callee)

  // The callees that may start at an instruction with opcode op, ascending, into out.
  void candidates(Op op, std::vector<int>& out) const {
    out.clear();
    auto lo = std::lower_bound(byStart.begin(), byStart.end(), std::make_pair(op, INT32_MIN));
    auto hi = std::upper_bound(byStart.begin(), byStart.end(), std::make_pair(op, INT32_MAX));
    auto a = any.begin();
    while (a != any.end() || lo != hi) {
      if (lo == hi || (a != any.end() && *a < lo->second))
        out.push_back(*a++);
      else
        out.push_back((lo++)->second);
    }
  }
};

// The liveness facts of callers, computed at most once each on a private analysis context.
class callerLiveness {
 public:
  callerLiveness(const Bytecode& bytecode, bool roblox, const protoInfos& records)
      : bytecode_(bytecode), roblox_(roblox), records_(records) {}

  // The caller's facts, or nullptr when they cannot be computed.
  const facts* get(int caller) {
    auto it = cache_.find(caller);
    if (it != cache_.end()) return it->second.get();
    if (!context_) context_ = NewAnalysisContext(bytecode_, roblox_);
    std::shared_ptr<facts> f;
    auto r = context_->computeLivenessFacts(caller, records_[static_cast<size_t>(caller)].insts);
    if (r.ok()) f = std::move(r).value();
    // A failure is remembered too: the caller is never tried again.
    return (cache_[caller] = std::move(f)).get();
  }
  // Facts of callers that are done are not needed any more.
  void drop(int caller) { cache_.erase(caller); }

 private:
  const Bytecode& bytecode_;
  bool roblox_;
  const protoInfos& records_;
  std::unique_ptr<AnalysisContext> context_;
  std::unordered_map<int, std::shared_ptr<facts>> cache_;
};

}  // namespace

bool isEligibleCallee(const Bytecode& bytecode, const protoInfos& records, int index) {
  if (index < 0 || static_cast<size_t>(index) >= bytecode.Protos.size() ||
      static_cast<size_t>(index) >= records.size() || index == bytecode.Main)
    return false;
  const Proto& p = bytecode.Protos[static_cast<size_t>(index)];
  const protoInfo& r = records[static_cast<size_t>(index)];
  return r.uniqueDef && !p.Variadic && !p.Code.empty() && p.LineInfo.size() == p.Code.size() &&
         p.LineDefined > 0 && r.nrets >= 0 && !r.hasClosure && !r.hasCloseUV && r.firstLine > 0;
}

bool isBetterMatch(const inlineMatch& candidate, const inlineMatch& best) {
  const int a = candidate.exitPC - candidate.startPC, b = best.exitPC - best.startPC;
  if (a != b) return a > b;
  if (candidate.specificity != best.specificity) return candidate.specificity > best.specificity;
  return candidate.paramArgs.size() < best.paramArgs.size();
}

int restoredArgCount(const inlineMatch& match) {
  int n = static_cast<int>(match.paramArgs.size());
  while (n > 0) {
    const paramArg& a = match.paramArgs[static_cast<size_t>(n) - 1];
    if (!a.isConst || !a.constVal || !std::holds_alternative<NilConstant>(*a.constVal)) break;
    --n;
  }
  return n;
}

deinlineSearch findDeinlineMatchesWithDecoded(
    const Bytecode& bytecode, bool roblox,
    const std::vector<std::optional<DecodedInstructions>>& decoded, int64_t steps) {
  deinlineSearch out;
  const int n = static_cast<int>(bytecode.Protos.size());
  if (n < 2) return out;
  out.records = analyzeForDeinlineWithDecoded(bytecode, roblox, decoded);
  if (!out.records) return out;
  const protoInfos& records = *out.records;

  std::unordered_map<int, calleeGroup> groups;
  for (int i = 0; i < n; ++i) {
    if (!isEligibleCallee(bytecode, records, i)) continue;
    const protoInfo& r = records[static_cast<size_t>(i)];
    calleeGroup& g = groups[r.firstLine];
    const firstOpFilter filter =
        firstCallerOps(r, bytecode.Protos[static_cast<size_t>(i)].Parameters);
    if (filter.any) {
      g.any.push_back(i);
      continue;
    }
    for (int op = 0; op < kOpcodeCount; ++op)
      if (filter.ops.test(static_cast<size_t>(op))) g.byStart.emplace_back(static_cast<Op>(op), i);
  }
  if (groups.empty()) return out;
  for (auto& [line, g] : groups) std::sort(g.byStart.begin(), g.byStart.end());

  deinlineBudget budget(steps);
  callerLiveness liveness(bytecode, roblox, records);
  std::vector<int> tried;
  for (int i = 0; i < n && !budget.spent(); ++i) {
    const Proto& cp = bytecode.Protos[static_cast<size_t>(i)];
    const protoInfo& ci = records[static_cast<size_t>(i)];
    if (cp.Code.empty() || cp.LineInfo.size() != cp.Code.size()) continue;
    std::vector<inlineMatch> found;
    bool noFacts = false;
    for (int j = 0; j < ci.size() && !budget.spent();) {
      const Instruction& at = ci.at(j);
      const int pc = at.PC;
      int next = j + 1;
      auto g = groups.find(cp.LineInfo[static_cast<size_t>(pc)]);
      std::optional<inlineMatch> best;
      if (g != groups.end() && !noFacts) {
        g->second.candidates(at.op, tried);
        for (int f : tried) {
          if (f == i || !calleeAccessible(bytecode, records, i, f, pc)) continue;
          auto m = matchInlinedCall(bytecode, records, i, j, f, &budget);
          if (!m) continue;
          const facts* fx = liveness.get(i);
          if (!fx) {
            noFacts = true;
            break;
          }
          if (!isMatchSafe(bytecode, records, *fx, *m)) continue;
          // The restored call must keep the frame within the container's limit.
          const int need = std::max(restoredArgCount(*m), m->nrets);
          if (static_cast<int64_t>(cp.StackSize) + need + 1 > kMaxStackSize) continue;
          if (!best || isBetterMatch(*m, *best)) best = std::move(m);
        }
      }
      if (noFacts) break;
      if (best) {
        const int exit = ci.pcToIdx(best->exitPC);
        found.push_back(std::move(*best));
        if (exit < 0) break;
        next = exit;
      }
      j = next;
    }
    if (noFacts || found.empty()) {
      liveness.drop(i);
      continue;
    }
    if (const facts* fx = liveness.get(i)) {
      resolveInlinedCallLines(bytecode, records, *fx, i, found);
      out.matches.emplace(i, std::move(found));
    }
    liveness.drop(i);
  }
  out.budgetSpent = budget.spent();
  return out;
}

}  // namespace decompiler

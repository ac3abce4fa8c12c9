// Evidence of optimisation level 1: a call of a tiny local function that level 2 would surely
// have inlined, standing in the bytecode as an ordinary call.
#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <variant>

#include "analysis/analysis.h"
#include "deinline/internal.h"

namespace decompiler {

namespace {

// Candidates are at most this long; a call's function register is traced back at most this far.
constexpr int kCandidateInstructions = 8;
constexpr int kTraceBack = 12;
// Level 2 inlines no function needing more than 32 registers, and no call made while more than
// 128 registers are in use.
constexpr int kInlineStackLimit = 32;
constexpr int kInlineCallRegLimit = 120;  // a margin below 128 for the call's own results

bool startsWith(std::string_view name, std::string_view prefix) {
  return name.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Whether some local function that level 2 might inline is in scope at pc of prototype index:
// one created earlier in it or in a function enclosing it. Such a call can fold away completely
// once inlined (an empty function, a result nobody uses), so that level-2 code may look cheaper
// than its source was: a tiny function or loop then says nothing about the level.
bool inlinableFunctionInScope(const Bytecode& bytecode, const protoInfos& records, int index,
                              int pc) {
  const size_t n = std::min(records.size(), bytecode.Protos.size());
  std::vector<bool> seen(n, false);
  int x = index;
  int limit = pc;
  for (;;) {
    if (x < 0 || static_cast<size_t>(x) >= n || seen[static_cast<size_t>(x)]) return true;
    seen[static_cast<size_t>(x)] = true;
    const protoInfo& R = records[static_cast<size_t>(x)];
    for (const closureDef& d : R.defs) {
      if (d.pc >= limit) break;
      if (d.child < 0 || static_cast<size_t>(d.child) >= n) return true;
      if (!bytecode.Protos[static_cast<size_t>(d.child)].Variadic) return true;
    }
    if (x == bytecode.Main) return false;
    if (!R.uniqueDef) return true;
    limit = R.uniqueDef->pc;
    x = R.uniqueDef->parent;
  }
}

bool isGuaranteedInlineCandidate(const Bytecode& bytecode, const protoInfos& records, int index) {
  if (index < 0 || static_cast<size_t>(index) >= records.size() ||
      static_cast<size_t>(index) >= bytecode.Protos.size())
    return false;
  const Proto& P = bytecode.Protos[static_cast<size_t>(index)];
  const protoInfo& R = records[static_cast<size_t>(index)];
  if (!R.uniqueDef) return false;
  const closureDef& d = *R.uniqueDef;
  if (P.Variadic || (P.Flags & 2) || R.hasClosure || R.hasCloseUV || R.nrets < 0) return false;
  for (const Instruction& cap : d.captures)
    if (cap.A == 1) return false;
  if (R.size() == 0 || R.size() > kCandidateInstructions) return false;
  if (R.at(R.size() - 1).op != Op::RETURN) return false;
  if (P.StackSize > kInlineStackLimit) return false;
  // Holds its own closure as an upvalue (a recursive local function).
  const bool selfCapture = std::any_of(
      R.origins.begin(), R.origins.end(),
      [&](const upvalOrigin& o) { return o.valid && o.proto == d.parent && o.reg == d.destReg; });
  for (int k = 0; k + 1 < R.size(); ++k) {
    const Instruction& I = R.at(k);
    switch (I.op) {
      case Op::RETURN:
      case Op::SETUPVAL:
      case Op::FASTPCALL:
      case Op::NATIVECALL:
      case Op::GETVARARGS:
        return false;
      case Op::CALL:
      case Op::CALLFB: {
        if (selfCapture) return false;
        // A function reached through an upvalue (or a copy) may be a local function that level 2
        // inlines here, growing this one's registers past what inlining allows.
        for (int b = k - 1; b >= 0; --b) {
          const Instruction& W = R.at(b);
          if (!insWritesReg(W, I.A)) continue;
          if (W.op == Op::GETUPVAL || W.op == Op::MOVE) return false;
          break;
        }
        break;
      }
      default:
        if (startsWith(I.Name(), "JUMP") || startsWith(I.Name(), "FOR")) return false;
        break;
    }
  }
  if (d.parent < 0 || static_cast<size_t>(d.parent) >= records.size() ||
      static_cast<size_t>(d.parent) >= bytecode.Protos.size())
    return false;
  const Proto& parent = bytecode.Protos[static_cast<size_t>(d.parent)];
  const protoInfo& PR = records[static_cast<size_t>(d.parent)];
  // The local must hold this function from its declaration on: `local f` (a nil) assigned a
  // function later is a written local, and so is one some closure captures by reference.
  const int at = PR.pcToIdx(d.pc);
  if (at < 0) return false;
  for (int b = at - 1; b >= 0; --b) {
    const Instruction& W = PR.at(b);
    if (!insWritesReg(W, d.destReg)) continue;
    if (W.op == Op::LOADNIL) return false;
    break;
  }
  for (int b = at + 1; b < PR.size(); ++b) {
    const Instruction& W = PR.at(b);
    if (W.op == Op::CAPTURE && W.A == 1 && W.B == d.destReg) return false;
  }
  if (inlinableFunctionInScope(bytecode, records, d.parent, d.pc)) return false;
  return regUnmodifiedBetween(records[static_cast<size_t>(d.parent)], d.destReg, d.endCapPC,
                              static_cast<int>(parent.Code.size()));
}

namespace {

// The candidates by the register of their parent that holds their closure (at most one each:
// a candidate's register is never written again after its captures).
class candidateIndex {
 public:
  candidateIndex(const protoInfos& records, const std::vector<int>& candidates) {
    for (int c : candidates) {
      if (c < 0 || static_cast<size_t>(c) >= records.size()) continue;
      const auto& d = records[static_cast<size_t>(c)].uniqueDef;
      if (d) byReg_.emplace(key(d->parent, d->destReg), std::make_pair(c, d->endCapPC));
    }
  }
  // The candidate whose closure register `reg` of `parent` holds from `pc` on.
  std::pair<int, bool> at(int parent, int reg, int pc) const {
    auto it = byReg_.find(key(parent, reg));
    if (it == byReg_.end() || it->second.second > pc) return {0, false};
    return {it->second.first, true};
  }

 private:
  static uint64_t key(int parent, int reg) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(parent)) << 32) |
           static_cast<uint32_t>(reg);
  }
  std::unordered_map<uint64_t, std::pair<int, int>> byReg_;  // -> (candidate, endCapPC)
};

// Whether some branch of the prototype lands in (from, to]: the code between is then not
// straight-line.
bool branchLandsIn(const protoInfo& record, const Proto& proto, int from, int to) {
  record.ensureJumpIndex(proto);
  const auto& edges = record.jumpEdges();
  auto it = std::upper_bound(edges.begin(), edges.end(), from,
                             [](int pc, const jumpEdge& e) { return pc < e.target; });
  return it != edges.end() && it->target <= to;
}

std::pair<int, bool> resolveCallTarget(int index, const Proto& proto, const protoInfo& record,
                                       int position, int pc, const candidateIndex& candidates,
                                       const Instruction& call) {
  if (auto found = candidates.at(index, call.A, pc); found.second) return found;
  for (int k = position - 1; k >= 0 && k >= position - kTraceBack; --k) {
    if (k >= record.size()) continue;
    const Instruction& I = record.at(k);
    if (insWritesReg(I, call.A)) {
      // The write must reach the call on every path.
      if (branchLandsIn(record, proto, I.PC, call.PC)) return {0, false};
      if (I.op == Op::MOVE) return candidates.at(index, I.B, I.PC);
      if (I.op == Op::GETUPVAL && static_cast<size_t>(I.B) < record.origins.size() &&
          record.origins[static_cast<size_t>(I.B)].valid) {
        const upvalOrigin& o = record.origins[static_cast<size_t>(I.B)];
        return candidates.at(o.proto, o.reg, std::numeric_limits<int>::max());
      }
      return {0, false};
    }
    if (startsWith(I.Name(), "JUMP") || callOps.has(I.op) || I.op == Op::RETURN) return {0, false};
  }
  return {0, false};
}

}  // namespace

std::pair<int, bool> resolveDirectCallTarget(int index, const Proto& proto, const protoInfo& record,
                                             int position, int pc, const protoInfos& records,
                                             const std::vector<int>& candidates,
                                             const Instruction& call) {
  return resolveCallTarget(index, proto, record, position, pc, candidateIndex(records, candidates),
                           call);
}

bool hasUninlinedInlineCandidate(const Bytecode& bytecode, const protoInfos& records) {
  const size_t n = bytecode.Protos.size();
  if (records.size() != n) return false;
  std::vector<int> candidates;
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<int>(i) == bytecode.Main || !records[i].uniqueDef) continue;
    if (isGuaranteedInlineCandidate(bytecode, records, static_cast<int>(i)))
      candidates.push_back(static_cast<int>(i));
  }
  if (candidates.empty()) return false;
  const candidateIndex index(records, candidates);
  for (size_t i = 0; i < n; ++i) {
    const protoInfo& R = records[i];
    if (R.size() < 1) continue;
    const Proto& P = bytecode.Protos[i];
    for (int j = 0; j < R.size(); ++j) {
      const Instruction& I = R.at(j);
      if (!callOps.has(I.op) || (I.C != 1 && I.C != 2) || I.A > kInlineCallRegLimit) continue;
      auto [t, ok] = resolveCallTarget(static_cast<int>(i), P, R, j, I.PC, index, I);
      if (!ok || t == static_cast<int>(i)) continue;
      const Proto& T = bytecode.Protos[static_cast<size_t>(t)];
      if (I.B == T.Parameters + 1 && ((P.Flags & 4) != 0) == ((T.Flags & 4) != 0)) return true;
    }
  }
  return false;
}

namespace {

// Instructions that branch by their D operand (or, JUMPX, by its 24-bit offset).
constexpr OpSet kBranchOps{Op::JUMP,        Op::JUMPBACK,    Op::JUMPX,       Op::JUMPIF,
                           Op::JUMPIFNOT,   Op::JUMPIFEQ,    Op::JUMPIFLE,    Op::JUMPIFLT,
                           Op::JUMPIFNOTEQ, Op::JUMPIFNOTLE, Op::JUMPIFNOTLT, Op::JUMPXEQKNIL,
                           Op::JUMPXEQKB,   Op::JUMPXEQKN,   Op::JUMPXEQKS};

constexpr OpSet kBuiltinFastCalls{Op::FASTCALL, Op::FASTCALL1, Op::FASTCALL2, Op::FASTCALL2K,
                                  Op::FASTCALL3};

// The number a LOADN or LOADK puts into register reg, when `ins` is one of them.
std::optional<double> loadedNumber(const Instruction& ins, const Proto& proto, int reg) {
  if (ins.A != reg) return std::nullopt;
  if (ins.op == Op::LOADN) return static_cast<double>(ins.D);
  if (ins.op != Op::LOADK || ins.D < 0 || static_cast<size_t>(ins.D) >= proto.Constants.size())
    return std::nullopt;
  const auto* n = std::get_if<NumberConstant>(&proto.Constants[static_cast<size_t>(ins.D)]);
  if (!n) return std::nullopt;
  return n->Value;
}

// Iterations of a loop from `from` to `to` by `step`, counted the way level 2 counts them before
// unrolling: -1 when a bound is not a small whole number.
int loopTripCount(double from, double to, double step) {
  auto whole = [](double v) -> std::optional<int> {
    if (!(v >= -32767 && v <= 32767) || static_cast<double>(static_cast<int>(v)) != v)
      return std::nullopt;
    return static_cast<int>(v);
  };
  auto f = whole(from), t = whole(to), s = whole(step);
  if (!f || !t || !s || *s == 0) return -1;
  if ((*s < 0 && *t > *f) || (*s > 0 && *t < *f)) return 0;
  return (*t - *f) / *s + 1;
}

// An upper bound of what the compiler's cost model charges for the source that compiled into
// one instruction: allocations are dear, a three-name global path, a call's base, a vararg load
// or a conditional branch (condition, statement and its else) cost three, a fast call nothing
// beyond its call, anything else one.
int instructionCostBound(const Instruction& ins) {
  switch (ins.op) {
    case Op::NEWTABLE:
    case Op::DUPTABLE:
    case Op::NEWCLOSURE:
    case Op::DUPCLOSURE:
      return 10;
    case Op::FASTCALL:
    case Op::FASTCALL1:
    case Op::FASTCALL2:
    case Op::FASTCALL2K:
    case Op::FASTCALL3:
      return 0;
    case Op::MOVE:
    case Op::LOADN:
    case Op::LOADK:
    case Op::LOADKX:
    case Op::LOADB:
    case Op::LOADNIL:
    case Op::GETUPVAL:
    case Op::SETUPVAL:
    case Op::GETGLOBAL:
    case Op::SETGLOBAL:
    case Op::GETTABLE:
    case Op::GETTABLEKS:
    case Op::GETTABLEN:
    case Op::SETTABLE:
    case Op::SETTABLEKS:
    case Op::SETTABLEN:
    case Op::NAMECALL:
    case Op::JUMP:
    case Op::RETURN:
    case Op::ADD:
    case Op::SUB:
    case Op::MUL:
    case Op::DIV:
    case Op::IDIV:
    case Op::MOD:
    case Op::POW:
    case Op::ADDK:
    case Op::SUBK:
    case Op::MULK:
    case Op::DIVK:
    case Op::IDIVK:
    case Op::MODK:
    case Op::POWK:
    case Op::SUBRK:
    case Op::DIVRK:
    case Op::AND:
    case Op::OR:
    case Op::ANDK:
    case Op::ORK:
    case Op::CONCAT:
    case Op::NOT:
    case Op::MINUS:
    case Op::LENGTH:
      return 1;
    default:
      return 3;
  }
}

}  // namespace

bool isUnrollableLoop(const Proto& proto, const protoInfo& record, int position) {
  // Level 2 unrolls a loop of constant bounds whose cost, summed over its iterations, stays
  // within this.
  constexpr int kUnrollBudget = 25;
  if (position < 3 || position >= record.size()) return false;
  const Instruction& prep = record.at(position);
  if (prep.op != Op::FORNPREP) return false;
  // The start, limit and step are loaded right before the loop, in that order.
  const auto from = loadedNumber(record.at(position - 3), proto, prep.A + 2);
  const auto to = loadedNumber(record.at(position - 2), proto, prep.A);
  const auto step = loadedNumber(record.at(position - 1), proto, prep.A + 1);
  if (!from || !to || !step) return false;
  const int trips = loopTripCount(*from, *to, *step);
  if (trips < 1 || trips > kUnrollBudget) return false;
  const int exit = insJumpTarget(prep, proto);
  if (exit == kNoJumpTarget || exit <= prep.PC + 1) return false;
  const int loopEnd = record.pcToIdx(exit - 1);
  if (loopEnd < 0 || record.at(loopEnd).op != Op::FORNLOOP || record.at(loopEnd).A != prep.A)
    return false;
  int cost = 0;
  int fallbackEnd = -1;  // position of the CALL ending the fallback of the last fast call
  for (int k = position + 1; k < loopEnd; ++k) {
    const Instruction& I = record.at(k);
    // A copy of the index first thing in the body is how an assigned loop variable is kept
    // apart from the index: such loops are never unrolled (and a plain copy is not told apart).
    if (k == position + 1 && I.op == Op::MOVE && I.B == prep.A + 2) return false;
    if (forPrepOps.has(I.op) || I.op == Op::FORNLOOP || I.op == Op::FORGLOOP ||
        I.op == Op::JUMPBACK)
      return false;
    for (int r = prep.A; r <= prep.A + 2; ++r)
      if (insWritesReg(I, r)) return false;
    if (kBranchOps.has(I.op)) {
      const int target = insJumpTarget(I, proto);
      if (target == kNoJumpTarget || target <= I.PC || target > exit) return false;
    }
    if (k <= fallbackEnd) continue;
    if (kBuiltinFastCalls.has(I.op)) {
      // A builtin call costs two whatever its fallback (argument copies, constant loads, the
      // function's load and the CALL, all after the fast call) holds; arguments computed
      // before the fast call are counted as they come.
      const int call = record.pcToIdx(I.PC + 1 + I.C);
      if (call > k && call < loopEnd && record.at(call).op == Op::CALL) {
        fallbackEnd = call;
        cost += 2;
      } else {
        cost += instructionCostBound(I);
      }
    } else {
      cost += instructionCostBound(I);
    }
    if (cost * trips > kUnrollBudget) return false;
  }
  return true;
}

bool hasUnrollableLoop(const Bytecode& bytecode, const protoInfos& records) {
  const size_t n = std::min(bytecode.Protos.size(), records.size());
  for (size_t i = 0; i < n; ++i)
    for (int j = 0; j < records[i].size(); ++j)
      if (records[i].at(j).op == Op::FORNPREP &&
          isUnrollableLoop(bytecode.Protos[i], records[i], j) &&
          !inlinableFunctionInScope(bytecode, records, static_cast<int>(i), records[i].at(j).PC))
        return true;
  return false;
}

}  // namespace decompiler

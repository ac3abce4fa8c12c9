// Evidence of optimisation level 1: a call of a tiny local function that level 2 would surely
// have inlined, standing in the bytecode as an ordinary call.
#include <algorithm>

#include "analysis/analysis.h"
#include "deinline/internal.h"

namespace decompiler {

namespace {

// Candidates are at most this long; callers at most this long are searched for their calls;
// a call's function register is traced back at most this far.
constexpr int kCandidateInstructions = 8;
constexpr int kCallerInstructions = 300;
constexpr int kTraceBack = 12;

bool startsWith(std::string_view name, std::string_view prefix) {
  return name.substr(0, prefix.size()) == prefix;
}

}  // namespace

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
      case Op::CALLFB:
        if (selfCapture) return false;
        break;
      default:
        if (startsWith(I.Name, "JUMP") || startsWith(I.Name, "FOR")) return false;
        break;
    }
  }
  if (d.parent < 0 || static_cast<size_t>(d.parent) >= records.size() ||
      static_cast<size_t>(d.parent) >= bytecode.Protos.size())
    return false;
  const Proto& parent = bytecode.Protos[static_cast<size_t>(d.parent)];
  return regUnmodifiedBetween(records[static_cast<size_t>(d.parent)], d.destReg, d.endCapPC,
                              static_cast<int>(parent.Code.size()));
}

std::pair<int, bool> resolveDirectCallTarget(int index, const protoInfo& record, int position,
                                             int pc, const protoInfos& records,
                                             const std::vector<int>& candidates,
                                             const Instruction& call) {
  auto defOf = [&](int c) -> const closureDef* {
    if (c < 0 || static_cast<size_t>(c) >= records.size()) return nullptr;
    const auto& d = records[static_cast<size_t>(c)].uniqueDef;
    return d ? &*d : nullptr;
  };
  for (int c : candidates) {
    const closureDef* e = defOf(c);
    if (e && e->parent == index && e->destReg == call.A && e->endCapPC <= pc) return {c, true};
  }
  for (int k = position - 1; k >= 0 && k >= position - kTraceBack; --k) {
    if (k >= record.size()) continue;
    const Instruction& I = record.at(k);
    if (insWritesReg(I, call.A)) {
      if (I.op == Op::MOVE) {
        for (int c : candidates) {
          const closureDef* e = defOf(c);
          if (e && e->parent == index && e->destReg == I.B && e->endCapPC <= I.PC) return {c, true};
        }
      } else if (I.op == Op::GETUPVAL && I.B >= 0 &&
                 static_cast<size_t>(I.B) < record.origins.size() &&
                 record.origins[static_cast<size_t>(I.B)].valid) {
        const upvalOrigin& o = record.origins[static_cast<size_t>(I.B)];
        for (int c : candidates) {
          const closureDef* e = defOf(c);
          if (e && e->parent == o.proto && e->destReg == o.reg) return {c, true};
        }
      }
      return {0, false};
    }
    if (startsWith(I.Name, "JUMP") || callOps.has(I.op) || I.op == Op::RETURN) return {0, false};
  }
  return {0, false};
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
  for (size_t i = 0; i < n; ++i) {
    const protoInfo& R = records[i];
    if (R.size() < 1 || R.size() > kCallerInstructions) continue;
    const Proto& P = bytecode.Protos[i];
    for (int j = 0; j < R.size(); ++j) {
      const Instruction& I = R.at(j);
      if (!callOps.has(I.op) || (I.C != 1 && I.C != 2)) continue;
      auto [t, ok] =
          resolveDirectCallTarget(static_cast<int>(i), R, j, I.PC, records, candidates, I);
      if (!ok || t == static_cast<int>(i)) continue;
      const Proto& T = bytecode.Protos[static_cast<size_t>(t)];
      if (I.B == T.Parameters + 1 && ((P.Flags & 4) != 0) == ((T.Flags & 4) != 0)) return true;
    }
  }
  return false;
}

}  // namespace decompiler

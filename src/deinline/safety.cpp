// Whether a recognised body may be turned back into a call without changing the caller.
//
// The restored call stands above the caller's frame (its function register at the old frame
// size), every instruction of the body goes, and only the copy of the result into its register
// stays. So the grown frame must fit, no branch from outside may land inside the body, and no
// register that the body writes may still be read after it, except the result register.
#include <algorithm>

#include "analysis/analysis.h"
#include "deinline/internal.h"

namespace decompiler {

namespace {

// Registers of the virtual machine's frame.
constexpr int kRegisterLimit = 255;

}  // namespace

bool isMatchSafe(const Bytecode& bytecode, const protoInfos& records, const facts& callerFacts,
                 const inlineMatch& match) {
  const size_t n = bytecode.Protos.size();
  if (match.caller < 0 || match.callee < 0 || static_cast<size_t>(match.caller) >= n ||
      static_cast<size_t>(match.callee) >= n || records.size() != n)
    return false;
  const Proto& cp = bytecode.Protos[static_cast<size_t>(match.caller)];
  const Proto& fp = bytecode.Protos[static_cast<size_t>(match.callee)];
  const protoInfo& ci = records[static_cast<size_t>(match.caller)];

  // Frame room for the closure, its arguments and its results above the caller's frame.
  const int64_t need = std::max<int64_t>(fp.Parameters, match.nrets);
  if (need + cp.StackSize + 1 > kRegisterLimit) return false;

  // Branches into the body's middle must come from the body itself.
  ci.ensureJumpIndex(cp);
  const auto& edges = ci.jumpEdges();
  auto it = std::upper_bound(edges.begin(), edges.end(), match.startPC,
                             [](int pc, const jumpEdge& e) { return pc < e.target; });
  for (; it != edges.end() && it->target < match.exitPC; ++it)
    if (it->srcPC < match.startPC || it->srcPC >= match.exitPC) return false;

  if (match.exitPC >= static_cast<int>(cp.Code.size())) return true;

  // Every register an instruction of the body writes (loop control registers and open result
  // lists included) must be dead after the body, the result register apart.
  const regMask live = callerFacts.liveIn[match.exitPC];
  regMask written;
  for (int k = ci.firstAtOrAfter(match.startPC); k < ci.size(); ++k) {
    const Instruction& ins = ci.at(k);
    if (ins.PC >= match.exitPC) break;
    written |= callerFacts.defs[ins.PC];
    written |= callerFacts.writes[ins.PC];
    written |= insWriteMask(ins);
  }
  if (match.nrets == 1 && match.destReg >= 0) written = written.andNot(maskBit(match.destReg));
  return (written & live).isZero();
}

}  // namespace decompiler

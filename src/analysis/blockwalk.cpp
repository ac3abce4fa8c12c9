// Walks over the control-flow graph of one record, bounded by a block's pcs.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/facts.h"
#include "analysis/internal.h"

namespace decompiler {

PcBits emptyPcBits(const facts& f) {
  PcBits b;
  b.resize(static_cast<size_t>(f.codeSize) + 1);
  return b;
}

PcBits pcWindow(const facts& f, int low, int stop) {
  // Clipped to the pcs of f: [0, codeSize] with the exit.
  const auto [first, last] = clipWindow(static_cast<int64_t>(f.codeSize) + 1, low, stop);
  PcBits b;
  b.window(static_cast<int>(first), static_cast<size_t>(last - first));
  return b;
}

// The registers touched at any pc reachable from `from` within `allowed`,
// never entering `stop`.
regMask touchedFrom(const facts& f, int from, const PcBits& allowed, int stop) {
  PcBits seen = allowed.cleared();
  std::vector<int> stack;
  regMask out;
  walkFrom(f, from, &allowed, stop, seen, stack, [&](int pc) { out |= f.touches[pc]; });
  return out;
}

bool isClosedAndReusedInScope(const facts& f, const PcBits& blockPcs, int blockStart, int fromPC,
                              int reg) {
  PcBits seen = blockPcs.cleared();
  std::vector<int> stack;
  std::vector<int> closes;
  walkFrom(f, fromPC, &blockPcs, blockStart, seen, stack, [&](int pc) {
    const Instruction* ins = f.instructionAt(pc);
    if (ins && ins->op == Op::CLOSEUPVALS && ins->A <= reg && f.exposedIn[pc].has(reg))
      closes.push_back(pc);
  });
  for (int d : closes) {
    const Instruction* ins = f.instructionAt(d);
    if (touchedFrom(f, ins->NextPC(), blockPcs, blockStart).has(reg)) return true;
  }
  return false;
}

bool isClosedAndReusedInScope(const facts& f, const std::set<int>& blockPcs, int blockStart,
                              int fromPC, int reg) {
  PcBits bits =
      blockPcs.empty() ? PcBits{} : pcWindow(f, *blockPcs.begin(), *blockPcs.rbegin() + 1);
  for (int pc : blockPcs) bits.set(pc);
  return isClosedAndReusedInScope(f, bits, blockStart, fromPC, reg);
}

}  // namespace decompiler

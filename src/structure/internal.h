// Private helpers of the structuring units: short accessors over Function.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/facts.h"
#include "lines/lines.h"
#include "translate/function.h"

namespace decompiler {

// ---- Function accessors ------------------------------------------------------------
inline const facts& factsOf(const Function& fn) { return fn.F(); }
inline const Proto& protoOf(const Function& fn) { return fn.proto; }
inline bool isNormalMode(const Function& fn) { return fn.mode == NamingMode::Normal; }
inline bool exactMode(const Function& fn) { return fn.emitter && fn.emitter->exactBytecode; }
inline int codeWords(const Function& fn) { return static_cast<int>(fn.proto.Code.size()); }

inline regMask boxedMask(const Function& fn) {
  regMask m;
  if (fn.boxed)
    for (const auto& [r, on] : *fn.boxed)
      if (on) m.add(r);
  return m;
}
inline bool isCovered(const Function& fn, int pc, int reg) {
  return fn.covered.count(coveredKey{pc, reg}) != 0;
}
inline const std::vector<scopeEntry>& openScopes(const Function& fn) { return fn.scopes; }
inline Result<std::string> regName(const Function& fn, int reg) { return fn.name(reg); }

inline Lines groupBareLocals(const Function& fn, const Lines& lines) {
  if (fn.firstLoadNilLine.empty()) return lines;
  return groupLoadNilSameLineBareLocals(lines, fn.firstLoadNilLine);
}

// The union of `writes` over every pc reachable from pc (cached per Function).
const regMask& doAfterWritesOf(Function& fn, int pc);

// Pushes / pops a scope entry built from a block's pcs and registers.
void pushScope(Function& fn, PcBits pcs, int start, bool hasRegs, const regMask& regs);
void popScope(Function& fn);

// The members of a PcBits set, ascending.
std::vector<int> bitsMembers(const PcBits& b);

}  // namespace decompiler

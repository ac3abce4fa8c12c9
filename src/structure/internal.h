// Private helpers of the structuring units: short accessors over Function and
// the few line-layer operations they call.
//
// The line layer's header and the translation headers both define a
// `kLineGapSentinel`, so a unit that needs Function cannot include
// lines/lines.h; the line operations used here are declared again below with
// their exact signatures (redeclaring a function is harmless).
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/facts.h"
#include "pipeline/emitter.h"
#include "translate/function.h"

namespace decompiler {

// ---- line layer (lines/lines.h) ----------------------------------------------------
Lines DeclareLocals(const Lines& lines, const std::set<std::string>& names);
Lines groupLoadNilSameLineBareLocals(const Lines& lines,
                                     const std::map<std::string, int>& firstLoadNilLine);
std::string makeExactLineTag(int n);
std::pair<int, bool> parseExactLineTag(std::string_view line);
Lines stripLineGapSentinels(const Lines& lines);

// The line-gap sentinel: "--" followed by a NUL byte.
inline constexpr std::string_view kGapSentinel{"--\0", 3};

// ---- Function accessors ------------------------------------------------------------
inline const facts& factsOf(const Function& fn) { return fn.F(); }
inline facts& factsOf(Function& fn) { return fn.F(); }
inline const Proto& protoOf(const Function& fn) { return fn.proto; }
inline bool isNormalMode(const Function& fn) { return fn.mode == "normal"; }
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
void pushScope(Function& fn, const PcBits& pcs, int start, bool hasRegs, const regMask& regs);
void popScope(Function& fn);

// The members of a PcBits set, ascending.
std::vector<int> bitsMembers(const PcBits& b);

}  // namespace decompiler

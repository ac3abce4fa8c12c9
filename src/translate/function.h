// The emission state of one prototype in one naming mode, and register naming.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/facts.h"
#include "core/error.h"
#include "core/linelist.h"
#include "core/text.h"
#include "naming/naming.h"

namespace decompiler {

class block;

// How a nested function reaches one upvalue: a copy of the value under the binding's name
// (Value), a constant written in place (Const), a one-element table whose [1] holds the value
// (Box), or a local of the enclosing function shared by reference (Shared).
enum class BindingKind { Value, Const, Box, Shared };

// "value", "const", "box" or "shared".
std::string_view bindingKindName(BindingKind kind);

// How a nested function sees one upvalue.
struct upvalueBinding {
  std::string name;
  BindingKind kind = BindingKind::Value;
  bool hasProto = false;
  int protoIdx = 0;
};

// One open block on the scope stack (pushed by the structurer).
struct scopeEntry {
  PcBits pcs;
  int start = 0;
  regMask regs;  // registers the block declares local (empty outside mode Normal)
};

// What translation needs of the request beyond the chunk's analysis: the request's options and
// the emission of nested functions, which the structuring layer provides.
class EmissionContext : public AnalysisContext {
 public:
  std::string scriptName;
  bool exactBytecode = false;

  // Emits one prototype met as a closure, with the bindings of its upvalues (null when it has
  // none).
  virtual Result<Lines> emitFunction(int index, bool main, int base,
                                     const std::vector<upvalueBinding>* bindings) = 0;
  // The same lines, shared with the emission cache instead of copied: for readers that only
  // build text from them.
  virtual Result<std::shared_ptr<const Lines>> emitShared(
      int index, bool main, int base, const std::vector<upvalueBinding>* bindings) = 0;
};

// How an emission attempt names registers: as locals (Normal); as slots of a helper table, after
// too many distinct register names (Table); or every register boxed, for the dispatch-loop
// fallback (Dispatch).
enum class NamingMode { Normal, Table, Dispatch };

// Upper bound of locals a Luau function may declare.
inline constexpr int maxLocals = 200;

// The result of upvalue(i).
struct upvalueInfo {
  std::string name;
  BindingKind kind = BindingKind::Value;
  bool hasProto = false;
  int protoIdx = 0;
};

class Function {
 public:
  EmissionContext* emitter = nullptr;
  int index = 0;
  Proto proto;
  std::shared_ptr<const facts> facts_;  // the prototype's analysis record (shared with the cache)
  bool main = false;
  int base = 0;
  // One per upvalue, in upvalue order. Owned by the caller.
  const std::vector<upvalueBinding>* bindings = nullptr;
  NamingMode mode = NamingMode::Normal;
  // Registers held in a one-element table. In modes Normal and Table this is
  // the driver's map (it adds registers between attempts).
  std::map<int, bool>* boxed = nullptr;
  std::string prefix;
  std::set<std::string> helpers;
  // Library globals already checked against every name in scope (see
  // `requireGlobal`); later checks only look at names that change during emission.
  std::set<std::string> checkedGlobals;
  std::map<std::string, std::vector<std::string>> hoisted;
  std::vector<std::string> hoistedOrder;
  std::vector<scopeEntry> scopes;
  std::set<coveredKey> covered;
  std::vector<closureDebugHint> closureHints;
  std::unordered_map<int, std::string> regNames;
  std::unordered_map<int, bool> paramHasDebug;
  std::map<int, std::string> hoistedNames;
  std::unique_ptr<std::unordered_map<int, regMask>> doAfterWrites;  // made on first use
  std::unordered_set<std::string> usedNames;
  // The globals read by the prototype and every function nested in it (the request's cache owns
  // the set). With the keywords and the upvalue bindings' names they are the forbidden names,
  // which debug names may not take.
  const std::set<std::string>* globals = nullptr;
  std::map<std::string, int> firstLoadNilLine;
  std::map<coveredKey, int> valCaptureDefCap;
  std::unordered_map<int, bool> assignedRegs;
  int deadRegSeq = 0;
  int snapshots = 0;
  int sharedJoin = 0;
  int sharedEnd = 0;
  std::string sharedFlag;
  // Facts of a pending value's single later use, which depend only on the prototype: the use
  // after (register, origin, last pc) and whether a path barrier lies between origin and use.
  // A few direct-mapped slots, made on first use (the same value is asked about at every
  // statement until it is folded).
  struct laterUse {
    bool known = false;
    int reg = 0, origin = 0, lastPC = 0;
    int use = 0;
    bool single = false;
    int8_t barrierFree = -1;  // -1 not yet known
  };
  std::vector<laterUse> laterUses;
  std::vector<uint32_t> reachStamp;
  uint32_t reachGen = 0;
  std::vector<int> reachStack;

  // Storage for the dispatch-mode box map (every register boxed).
  std::map<int, bool> ownBoxed;
  // Indices into proto.LocVars of the usable debug records of each register.
  std::vector<std::vector<int>> locVarsByReg;

  // ---- access ------------------------------------------------------------------
  const struct facts& F() const { return *facts_; }
  bool isBoxed(int reg) const;

  // ---- register naming ----------------------------------------------------------
  Result<int> registerIndex(int reg) const;  // `register`
  // Whether registerIndex accepts reg, without building its result.
  bool validRegister(int reg) const { return reg >= 0 && reg < proto.StackSize; }
  Result<std::string> name(int reg) const;
  Result<std::string> readText(int reg) const;
  Result<std::string> writeText(int reg) const;
  std::string parameter(int i) const;
  Result<upvalueInfo> upvalue(int i) const;
  std::string allocDebugName(std::string_view name);
  std::string locVarNameAt(int reg, int pc) const;
  std::string locVarNameAtDef(int reg, int lastPC, int origin,
                              const std::vector<int>& effects) const;
  bool isNamedLocalAt(int reg, int pc) const;
  // !locVarNameAtDef(...).empty(), without copying a name.
  bool isNamedLocalAtDef(int reg, int lastPC, int origin, const std::vector<int>& effects) const;
  std::string helper(std::string_view purpose);
  bool exposed(int reg, int pc) const;
  int target(const Instruction& ins) const;
  bool hasLineInfo() const {
    return !proto.LineInfo.empty() && proto.LineInfo.size() == proto.Code.size();
  }
  int lineAt(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= proto.LineInfo.size()) return 0;
    return proto.LineInfo[static_cast<size_t>(pc)];
  }
  // A name is taken when debug names may not use it.
  bool isTakenName(std::string_view name) const;
  // Keywords, upvalue bindings' names and globals (see `globals`).
  bool isForbidden(const std::string& name) const;
  std::set<std::string> forbiddenNames() const;
  // Room for one more local.
  bool snapshotRoom() const;
  bool normalEmission() const { return mode == NamingMode::Normal; }

  void initDebugNames();
  void initValCaptureDefs();

  // ---- closures (with the emission driver) ----------------------------------------
  // Translates a NEWCLOSURE/DUPCLOSURE with its captures; gives the pc after them.
  Result<int> closure(block& b, const Instruction& ins);
  // Translates CLOSEUPVALS.
  Status closeUpvalues(block& b, const Instruction& ins);
  // Whether reg keeps, after the capture at pc, the value the closure copied.
  bool lexical(int reg, int pc, int startPC);
  std::string freshDeadRegName();
};

// Builds the state of one emission attempt. `boxed` is the driver's map (ignored
// in mode Dispatch); `bindings` may be null for a function without upvalues.
Result<std::unique_ptr<Function>> newFunction(EmissionContext& emitter, int index, bool main,
                                              int base, const std::vector<upvalueBinding>* bindings,
                                              NamingMode mode, std::map<int, bool>* boxed);

// The first of `names` that a local, parameter or upvalue visible inside fn's
// prototype may bind (its own names and bindings, and the debug names of every
// prototype that encloses it); empty when none may. Code that calls a library
// global by name (table.pack, table.unpack, error, assert) must not be emitted
// where that name is shadowed.
std::string shadowedGlobal(const Function& fn, std::initializer_list<std::string_view> names);

}  // namespace decompiler

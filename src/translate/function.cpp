// Function state of one emission attempt and register naming.
#include <algorithm>
#include <limits>

#include "core/literals.h"
#include "translate/translate.h"

namespace decompiler {

namespace {

// Sets up the state for translating one prototype and decides what its registers are called.
// newFunction checks the index, fetches the facts and then runs initDebugNames before
// initValCaptureDefs. In Normal mode a register is a local with a debug or numbered name,
// otherwise it is a slot of one registers table, and boxed registers are read through "[1]" in
// both cases. Debug names pass through allocDebugName, which keeps them clear of keywords,
// globals, captured names and generated shapes. The remaining methods answer questions about scope
// and writes, reserve further names and handle upvalues that are closed.
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

namespace {

// Names of the generated shapes that a debug name may never take: the prefix
// followed by a digit or "_" (registers, capture copies, helper variables and
// tables), except the numbered form of the prefix itself ("r_2"), which no
// generated name uses and which the clash suffix of the bare prefix produces.
bool reservedShape(std::string_view name, std::string_view prefix) {
  if (!hasGeneratedPrefix(name, prefix)) return false;
  // With prefix "r" this frees "r_2", while "r_" and "r_2x" remain reserved because allDigits
  // rejects empty and mixed text.
  if (name[prefix.size()] == '_' && allDigits(name.substr(prefix.size() + 1))) return false;
  return true;
}

bool usableLocName(const std::string& n) { return !n.empty() && n != "_" && isIdentifier(n); }

}  // namespace

std::string_view bindingKindName(BindingKind kind) {
  switch (kind) {
    case BindingKind::Value:
      return "value";
    case BindingKind::Const:
      return "const";
    case BindingKind::Box:
      return "box";
    case BindingKind::Shared:
      return "shared";
  }
  return "value";
}

// Fails on an index outside the prototype list or when the facts cannot be obtained. A boxed map
// given by the caller is used in place, not copied, so it must outlive the function and later
// changes to it are seen here.
Result<std::unique_ptr<Function>> newFunction(EmissionContext& emitter, int index, bool main,
                                              int base, const std::vector<upvalueBinding>* bindings,
                                              NamingMode mode, std::map<int, bool>* boxed) {
  if (index < 0 || static_cast<size_t>(index) >= emitter.bytecode.Protos.size())
    return DecompileError(formatMessage("Invalid prototype index %d", index));
  KR_ASSIGN_OR_RETURN(std::shared_ptr<const facts> f, emitter.getFacts(index));
  auto fn = std::make_unique<Function>();
  fn->emitter = &emitter;
  fn->index = index;
  fn->proto = emitter.bytecode.Protos[static_cast<size_t>(index)];
  fn->facts_ = std::move(f);
  fn->main = main;
  fn->base = base;
  fn->bindings = bindings;
  fn->mode = mode;
  if (mode == NamingMode::Dispatch) {
    // Dispatch mode boxes every register in the function's own map and ignores the caller's. The
    // pointer to ownBoxed stays valid because the object lives on the heap while its unique_ptr is
    // moved.
    for (int r = 0; r < fn->proto.StackSize; ++r) fn->ownBoxed[r] = true;
    fn->boxed = &fn->ownBoxed;
  } else {
    fn->boxed = boxed ? boxed : &fn->ownBoxed;
  }
  fn->prefix = emitter.prefix;
  fn->locVarsByReg.resize(static_cast<size_t>(std::max(fn->proto.StackSize, 0)));
  for (size_t i = 0; i < fn->proto.LocVars.size(); ++i) {
    const LocVar& lv = fn->proto.LocVars[i];
    // Stores indexes into LocVars, and only for records with a usable name, so the pc lookups
    // never meet "_".
    if (lv.Reg >= 0 && lv.Reg < fn->proto.StackSize && usableLocName(lv.Name))
      fn->locVarsByReg[static_cast<size_t>(lv.Reg)].push_back(static_cast<int>(i));
  }
  // Comes after the mode, boxed map and prefix are set, since naming reads all of them. It also
  // sets globals, without which isForbidden cannot see global names.
  fn->initDebugNames();
  fn->initValCaptureDefs();
  return fn;
}

bool Function::isBoxed(int reg) const {
  if (!boxed) return false;
  auto it = boxed->find(reg);
  // An entry may be present but false, so finding the key is not enough.
  return it != boxed->end() && it->second;
}

Result<int> Function::registerIndex(int reg) const {
  if (reg < 0 || reg >= proto.StackSize)
    return DecompileError(
        formatMessage("Invalid register %d (stack size %d)", reg, proto.StackSize));
  return reg;
}

// In Normal mode a debug name wins, otherwise the number is offset by base: prefix "r", base 10
// and register 3 give "r13". In the other mode the same register is "r_registers[3]".
Result<std::string> Function::name(int reg) const {
  if (!validRegister(reg)) KR_TRY(registerIndex(reg));
  if (mode == NamingMode::Normal) {
    auto it = regNames.find(reg);
    if (it != regNames.end()) return it->second;
    return prefix + std::to_string(reg + base);
  }
  return prefix + "_registers[" + std::to_string(reg) + "]";
}

Result<std::string> Function::readText(int reg) const {
  KR_ASSIGN_OR_RETURN(std::string n, name(reg));
  if (isBoxed(reg)) n += "[1]";
  return n;
}

// A boxed register is assigned through the same "[1]" slot that it is read from, so both texts
// must stay equal.
Result<std::string> Function::writeText(int reg) const { return readText(reg); }

// Unlike name, this ignores the mode and makes no range check, because a parameter list needs a
// plain identifier even when registers live in a table.
std::string Function::parameter(int i) const {
  auto it = regNames.find(i);
  if (it != regNames.end()) return it->second;
  return prefix + std::to_string(i + base);
}

Result<upvalueInfo> Function::upvalue(int i) const {
  size_t count = bindings ? bindings->size() : 0;
  // The index must fit both the prototype's count and the bindings. Null bindings count as none,
  // so every index then fails.
  if (i < 0 || i >= proto.Upvalues || static_cast<size_t>(i) >= count)
    return DecompileError(formatMessage("Invalid upvalue index %d", i));
  const upvalueBinding& b = (*bindings)[static_cast<size_t>(i)];
  return upvalueInfo{b.name, b.kind, b.hasProto, b.protoIdx};
}

// Must accept the same names as forbiddenNames, whose size bounds the search in allocDebugName.
bool Function::isForbidden(const std::string& name) const {
  if (isLuauKeyword(name)) return true;
  if (bindings)
    for (const upvalueBinding& b : *bindings)
      if (b.name == name && !b.name.empty()) return true;
  return globals && globals->count(name);
}

std::set<std::string> Function::forbiddenNames() const {
  // The globals are the bulk: their tree is copied whole rather than merged name by name.
  std::set<std::string> out = globals ? *globals : std::set<std::string>();
  for (std::string_view k : luauKeywords()) out.emplace(k);
  if (bindings)
    for (const upvalueBinding& b : *bindings)
      if (!b.name.empty()) out.insert(b.name);
  return out;
}

bool Function::isTakenName(std::string_view n) const {
  std::string s(n);
  return isForbidden(s) || usedNames.count(s) || isGeneratedReg(n, prefix) ||
         reservedShape(n, prefix);
}

// Reserves a unique form of the name, or returns an empty string so that the caller keeps the
// generated one. If "x" is taken, "x2" and then "x3" are tried.
std::string Function::allocDebugName(std::string_view n) {
  if (n.empty() || !isIdentifier(n) || isGeneratedReg(n, prefix) || reservedShape(n, prefix))
    return std::string();
  std::string result(n);
  if (isTakenName(result)) {
    // When the name plus a digit would look like a generated register, an underscore goes between:
    // with prefix "r", a taken "r" becomes "r_2".
    std::string sep = isGeneratedReg(std::string(n) + "2", prefix) ? "_" : "";
    // Each taken candidate is a distinct member of the finite name sets, so
    // the search ends within their size.
    size_t limit = forbiddenNames().size() + usedNames.size() + 2;
    for (size_t d = 2; d < limit + 2; ++d) {
      std::string cand = std::string(n) + sep + std::to_string(d);
      if (!isTakenName(cand)) {
        result = std::move(cand);
        break;
      }
    }
    // Still taken here means that the loop ran out without a free candidate.
    if (isTakenName(result)) return std::string();
  }
  usedNames.insert(result);
  return result;
}

namespace {

// The narrowest debug record naming reg at pc, or null.
const LocVar* locVarAt(const Function& fn, int reg, int pc) {
  const LocVar* best = nullptr;
  int64_t bestSpan = 0;
  if (reg < 0 || static_cast<size_t>(reg) >= fn.locVarsByReg.size()) return nullptr;
  for (int i : fn.locVarsByReg[static_cast<size_t>(reg)]) {
    const LocVar& lv = fn.proto.LocVars[static_cast<size_t>(i)];
    // EndPC is exclusive and 0 means open to the end. With records 0 to 20 and 5 to 10, pc 7 finds
    // the second and pc 10 the first.
    if (lv.StartPC > pc || (lv.EndPC != 0 && pc >= lv.EndPC)) continue;
    // A record open to the end spans everything after its start.
    int64_t span = lv.EndPC == 0 ? std::numeric_limits<int64_t>::max()
                                 : static_cast<int64_t>(lv.EndPC) - lv.StartPC;
    if (!best || span < bestSpan) {
      best = &lv;
      bestSpan = span;
    }
  }
  return best;
}

}  // namespace

std::string Function::locVarNameAt(int reg, int pc) const {
  const LocVar* lv = locVarAt(*this, reg, pc);
  return lv ? lv->Name : std::string();
}

bool Function::isNamedLocalAt(int reg, int pc) const {
  const LocVar* lv = locVarAt(*this, reg, pc);
  return lv && !lv->Name.empty();
}

// Looks just after the latest pc of the definition first, since a local's record can begin only
// once its value has been stored, then at that pc, then around the origin. With origin 7 and an
// effect at 9, the order is after 9, 9, after 7, 7.
bool Function::isNamedLocalAtDef(int reg, int lastPC, int origin,
                                 const std::vector<int>& effects) const {
  int p = std::max(lastPC, origin);
  for (int e : effects) p = std::max(p, e);
  const DecodedInstructions& ins = F().instructions;
  if (const Instruction* i = ins.find(p); i && isNamedLocalAt(reg, i->NextPC())) return true;
  if (isNamedLocalAt(reg, p)) return true;
  if (origin == p) return false;
  if (const Instruction* i = ins.find(origin); i && isNamedLocalAt(reg, i->NextPC())) return true;
  return isNamedLocalAt(reg, origin);
}

// Uses the same search order as isNamedLocalAtDef and returns the first name found. Keep the two
// in step, or one may report a local that the other cannot name.
std::string Function::locVarNameAtDef(int reg, int lastPC, int origin,
                                      const std::vector<int>& effects) const {
  int p = std::max(lastPC, origin);
  for (int e : effects) p = std::max(p, e);
  const DecodedInstructions& ins = F().instructions;
  std::string n;
  if (const Instruction* i = ins.find(p)) {
    n = locVarNameAt(reg, i->NextPC());
    if (!n.empty()) return n;
  }
  n = locVarNameAt(reg, p);
  if (!n.empty()) return n;
  if (origin != p) {
    if (const Instruction* i = ins.find(origin)) {
      n = locVarNameAt(reg, i->NextPC());
      if (!n.empty()) return n;
    }
    n = locVarNameAt(reg, origin);
  }
  return n;
}

// Asking for the name also records the purpose in helpers, so a call has an effect even if its
// text is dropped.
std::string Function::helper(std::string_view purpose) {
  helpers.insert(std::string(purpose));
  return prefix + "_" + std::string(purpose);
}

bool Function::exposed(int reg, int pc) const {
  return F().exposedIn[pc].has(reg) || F().exposedOut[pc].has(reg);
}

int Function::target(const Instruction& ins) const { return emitter->jumpTarget(proto, ins); }

// Checks the local budget before another snapshot is taken. Registers count only in Normal mode,
// where they are locals. With 3 hoisted names, 2 snapshots and a stack of 20, used is 41 and
// maxLocals must be at least 42.
bool Function::snapshotRoom() const {
  int used = static_cast<int>(hoisted.size()) + snapshots + 16;
  if (mode == NamingMode::Normal) used += proto.StackSize;
  return maxLocals - used > 0;
}

void Function::initDebugNames() {
  // Set before the early return because isForbidden needs the globals in every mode.
  globals = &emitter->protoGlobals(index);
  if (mode != NamingMode::Normal || proto.LocVars.empty()) return;

  int stack = proto.StackSize;
  std::vector<std::vector<const LocVar*>> byReg(static_cast<size_t>(std::max(stack, 0)));
  for (const LocVar& lv : proto.LocVars) {
    if (lv.Reg < 0 || lv.Reg >= stack || lv.Name.empty() || !isIdentifier(lv.Name)) continue;
    byReg[static_cast<size_t>(lv.Reg)].push_back(&lv);
  }
  const facts& f = F();
  regMask touched;
  for (int pc : f.pcOrder) touched |= f.touches[pc];

  int params = std::min(proto.Parameters, stack);
  // Parameters go before other locals, so on a clash the parameter keeps the plain name and the
  // local gets the suffix.
  for (int j = 0; j < params; ++j) {
    const auto& recs = byReg[static_cast<size_t>(j)];
    if (recs.empty()) continue;
    const LocVar* first = recs[0];
    // The record that starts earliest names the parameter; later ones may describe a reuse of its
    // register.
    for (const LocVar* r : recs)
      if (r->StartPC < first->StartPC) first = r;
    if (first->Name == "_") {
      // "_" is kept only for a parameter that no instruction touches. It skips allocDebugName and
      // is not reserved, so several parameters can share it.
      if (touched.has(j) || isBoxed(j)) continue;
      regNames[j] = "_";
      paramHasDebug[j] = true;
      continue;
    }
    std::string n = allocDebugName(first->Name);
    if (!n.empty()) {
      regNames[j] = std::move(n);
      paramHasDebug[j] = true;
    }
  }

  // Defining pcs of each register, gathered once.
  std::vector<std::vector<int>> defPCs(static_cast<size_t>(std::max(stack, 0)));
  for (int pc : f.pcOrder) {
    f.defs[pc].forEach([&](int r) {
      if (r < stack && !byReg[static_cast<size_t>(r)].empty())
        defPCs[static_cast<size_t>(r)].push_back(pc);
    });
  }
  // A register has one name for the whole function, so its records must agree on it, with "_"
  // ignored.
  for (int k = std::max(proto.Parameters, 0); k < stack; ++k) {
    const auto& recs = byReg[static_cast<size_t>(k)];
    if (recs.empty()) continue;
    std::string n;
    bool agree = true;
    for (const LocVar* r : recs) {
      if (r->Name == "_") continue;
      if (n.empty()) {
        n = r->Name;
      } else if (n != r->Name) {
        agree = false;
        break;
      }
    }
    if (!agree || n.empty()) continue;
    // An unboxed register takes the name only if each of its definitions falls in some record, at
    // its own pc or at the next one. For a record from 5 to 10, a definition at 4 followed by 5
    // counts, but one at 12 shows the register also holding something else, and it keeps its
    // number.
    if (!isBoxed(k)) {
      bool covered = true;
      for (int p : defPCs[static_cast<size_t>(k)]) {
        const Instruction* ins = f.instructions.find(p);
        int q = ins ? ins->NextPC() : p + 1;
        bool any = false;
        for (const LocVar* r : recs) {
          if (r->EndPC == 0 || (r->StartPC <= p && p < r->EndPC) ||
              (r->StartPC <= q && q < r->EndPC)) {
            any = true;
            break;
          }
        }
        if (!any) {
          covered = false;
          break;
        }
      }
      if (!covered) continue;
    }
    std::string got = allocDebugName(n);
    if (!got.empty()) regNames[k] = std::move(got);
  }
}

// Finds values captured by copy whose register is not written again after the closure, and records
// for each defining pc and register the last such closure.
void Function::initValCaptureDefs() {
  if (mode != NamingMode::Normal || !facts_ || !facts_->defUse || facts_->closures.empty()) return;
  const facts& f = F();
  const auto& pcs = f.closures.pcs();
  const auto& entries = f.closures.entries();
  for (size_t i = 0; i < pcs.size(); ++i) {
    int c = pcs[i];
    const closureCaptureInfo& info = entries[i];
    const Instruction* ci = f.instructions.find(c);
    for (const Instruction& cap : info.captures) {
      if (cap.A != kCaptureValue) continue;
      int b = cap.B;
      if ((ci && b == ci->A) || isBoxed(b) || exposed(b, c)) continue;
      if (!lexical(b, c, info.nextPC)) continue;
      // Exactly one real definition may reach the closure; with several, no single definition
      // could serve as the key.
      auto defsOf = f.defUse->UseDefs.get(c, b);
      if (defsOf.size() != 1 || defsOf[0] < 0) continue;
      coveredKey key{defsOf[0], b};
      auto it = valCaptureDefCap.find(key);
      if (it == valCaptureDefCap.end() || it->second < c) valCaptureDefCap[key] = c;
    }
  }
}

// True when no path from startPC writes the register or captures it by reference before leaving
// the innermost scope that holds it. Without such a scope, everything reachable is searched.
bool Function::lexical(int reg, int pc, int startPC) {
  if (mode != NamingMode::Normal || isBoxed(reg)) return false;
  if (exposed(reg, pc)) return false;
  const facts& f = F();
  const scopeEntry* scope = nullptr;
  for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
    if (it->regs.has(reg)) {
      scope = &*it;
      break;
    }
  }
  size_t n = static_cast<size_t>(std::max(f.codeSize, 0)) + 1;
  if (reachStamp.size() < n) reachStamp.assign(n, 0);
  // Raising the generation makes old visit marks stale without clearing the array. When the
  // counter wraps to 0 the marks are wiped, or old ones could pass for current.
  if (++reachGen == 0) {
    std::fill(reachStamp.begin(), reachStamp.end(), 0);
    reachGen = 1;
  }
  reachStack.clear();
  reachStack.push_back(startPC);
  while (!reachStack.empty()) {
    int p = reachStack.back();
    reachStack.pop_back();
    if (p < 0 || static_cast<size_t>(p) >= n) continue;
    // Reaching the scope's start again means a new round, so the walk stops there. This test has
    // to precede the write test, otherwise a write at the start would count against the current
    // round.
    if (scope && (p == scope->start || !scope->pcs[p])) continue;
    if (reachStamp[static_cast<size_t>(p)] == reachGen) continue;
    reachStamp[static_cast<size_t>(p)] = reachGen;
    if (f.writes[p].has(reg)) return false;
    // A capture by reference lets the closure change the register later, so it counts as a write.
    if (const closureCaptureInfo* info = f.closures.find(p)) {
      for (const Instruction& cap : info->captures)
        if (cap.A == kCaptureRef && cap.B == reg) return false;
    }
    for (int s : f.successors[p]) reachStack.push_back(s);
  }
  return true;
}

// Numbers start past this function's own registers: base 10 and stack size 8 give "r18", then
// "r19". The sequence advances on rejected names too, so the search moves on and no number is
// tried twice.
std::string Function::freshDeadRegName() {
  while (true) {
    int n = base + proto.StackSize + deadRegSeq;
    ++deadRegSeq;
    std::string nm = prefix + std::to_string(n);
    if (!isForbidden(nm) && !usedNames.count(nm)) {
      usedNames.insert(nm);
      return nm;
    }
  }
}

Result<int> Function::closure(block& b, const Instruction& ins) {
  return translateClosure(*this, b, ins);
}

// Gives each affected boxed register from A upwards a new box holding the current value, as in "r3
// = {r3[1]}". Closures made earlier keep the old box, so later writes to the register no longer
// reach them.
Status Function::closeUpvalues(block& b, const Instruction& ins) {
  const facts& f = F();
  if (!boxed) return Status::Ok();
  std::vector<int> regs;
  for (const auto& [r, on] : *boxed)
    if (on && r >= ins.A && f.refs.has(r) && f.exposedIn[ins.PC].has(r)) regs.push_back(r);
  for (int r : regs) {
    // Pending work on the register is written out before the box is replaced, because afterwards
    // its text would refer to the new box.
    if (b.pendingAt(r)) KR_TRY(b.flush(b.coverOf(r)));
    KR_TRY(b.flushReaders(r, 1));
    KR_ASSIGN_OR_RETURN(std::string n, name(r));
    KR_TRY(b.statementAt(n + " = {" + n + "[1]}", {}, ins.PC));
  }
  return Status::Ok();
}

// Returns the first of the given names that a local, parameter or upvalue may hide, or an empty
// string if there is none.
std::string shadowedGlobal(const Function& fn, std::initializer_list<std::string_view> names) {
  const Bytecode* bc = fn.emitter ? &fn.emitter->bytecode : nullptr;
  // The prototypes whose locals may be in scope: this one and every one that
  // (transitively) creates it.
  std::vector<int> scopeProtos{fn.index};
  if (bc) {
    const size_t n = bc->Protos.size();
    std::vector<std::vector<int>> parents(n);
    for (size_t p = 0; p < n; ++p)
      for (int c : bc->Protos[p].Children)
        if (c >= 0 && static_cast<size_t>(c) < n) parents[static_cast<size_t>(c)].push_back(int(p));
    std::vector<char> seen(n, 0);
    if (fn.index >= 0 && static_cast<size_t>(fn.index) < n) seen[static_cast<size_t>(fn.index)] = 1;
    // Walks by index because the list grows during the loop. If prototype 0 creates 2 and 2
    // creates 5, starting at 5 gives 5, 2, 0; seen keeps shared creators from being added twice.
    for (size_t i = 0; i < scopeProtos.size(); ++i) {
      int q = scopeProtos[i];
      if (q < 0 || static_cast<size_t>(q) >= n) continue;
      for (int p : parents[static_cast<size_t>(q)])
        if (!seen[static_cast<size_t>(p)]) {
          seen[static_cast<size_t>(p)] = 1;
          scopeProtos.push_back(p);
        }
    }
  }
  // Debug names count wherever in the prototype they are live, so the answer leans towards
  // reporting a clash. Without bytecode only the function's own names are checked.
  auto bound = [&](std::string_view name) {
    if (fn.bindings)
      for (const upvalueBinding& b : *fn.bindings)
        if (b.name == name) return true;
    for (const auto& [reg, n] : fn.regNames)
      if (n == name) return true;
    if (fn.hoisted.count(std::string(name))) return true;
    for (int i = 0; i < fn.proto.Parameters; ++i)
      if (fn.parameter(i) == name) return true;
    if (!bc) return false;
    for (int p : scopeProtos) {
      if (p < 0 || static_cast<size_t>(p) >= bc->Protos.size()) continue;
      const Proto& pr = bc->Protos[static_cast<size_t>(p)];
      for (const LocVar& lv : pr.LocVars)
        if (lv.Name == name) return true;
      for (const std::string& u : pr.UpvalueNames)
        if (u == name) return true;
    }
    return false;
  };
  for (std::string_view name : names)
    if (bound(name)) return std::string(name);
  return std::string();
}

}  // namespace decompiler

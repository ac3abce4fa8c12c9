// Closures and upvalue capture: how a nested function names each upvalue it
// captures, the copy locals that keep a captured value from changing under it,
// hoisted shared closures, self-capturing local functions and the wrapper
// function used near the local limit. The child's text comes from the emission
// driver.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "core/literals.h"
#include "translate/block.h"
#include "translate/function.h"
#include "translate/translate.h"
#include "translate/value.h"

namespace decompiler {

namespace {

// The largest number a base may take; keeps every later sum far from overflow.
constexpr int64_t kMaxBase = int64_t(1) << 30;

struct wrapperParam {
  std::string name;
  ValuePtr value;
};

bool usableDebugName(const std::string& name) { return !name.empty() && isIdentifier(name); }

std::string regCopyName(const Function& fn, int reg, int pc) {
  return fn.prefix + std::to_string(static_cast<int64_t>(reg) + fn.base) + "_" + std::to_string(pc);
}

}  // namespace

int childBase(const std::vector<upvalueBinding>& bindings, const std::string& prefix,
              bool normalMode, int targetReg, int base) {
  int64_t best = -1;
  for (const upvalueBinding& b : bindings) {
    if (b.name.size() <= prefix.size() || b.name.compare(0, prefix.size(), prefix) != 0) continue;
    size_t i = prefix.size();
    size_t j = i;
    while (j < b.name.size() && b.name[j] >= '0' && b.name[j] <= '9') ++j;
    // No digit, or a run too long to be a register number of ours.
    if (j == i || j - i > 9) continue;
    int64_t n = 0;
    for (size_t k = i; k < j; ++k) n = n * 10 + (b.name[k] - '0');
    best = std::max(best, n);
  }
  if (best < 0) return 0;
  int64_t out = best + 1;
  if (normalMode) {
    int64_t floor = static_cast<int64_t>(targetReg) + base + 1;
    if (out <= floor) out = floor;
  }
  return static_cast<int>(std::clamp<int64_t>(out, 0, kMaxBase));
}

namespace {

// What the steps of translateClosure share about one NEWCLOSURE / DUPCLOSURE.
struct closureWork {
  closureWork(const Instruction& i, const closureCaptureInfo& c) : ins(i), info(c) {}

  const Instruction& ins;
  const closureCaptureInfo& info;
  int child = 0;
  int nextPC = 0;
  std::string childDebugName;
  bool childNative = false;
  bool normal = false;
  std::set<int> written;  // upvalues of the child that some code assigns
  bool wrapping = false;  // copies go into a wrapper function's parameters, not locals
  std::vector<wrapperParam> params;
  std::vector<upvalueBinding> bindings;
  regMask lexicalRegs;  // registers the child reads as the enclosing function's own locals
  int selfK = -1;       // the upvalue that captures the closure's own register
};

// A closure constant shared by several capture-free DUPCLOSUREs is hoisted once.
Result<int> hoistSharedClosure(Function& fn, block& b, const closureWork& w) {
  const Instruction& ins = w.ins;
  std::string hoistName;
  if (auto it = fn.hoistedNames.find(ins.D); it != fn.hoistedNames.end()) {
    hoistName = it->second;
  } else {
    if (usableDebugName(w.childDebugName)) hoistName = fn.allocDebugName(w.childDebugName);
    if (hoistName.empty()) hoistName = fn.prefix + "_shared" + std::to_string(ins.D);
    fn.hoistedNames[ins.D] = hoistName;
  }
  if (!fn.hoisted.count(hoistName)) {
    const std::vector<upvalueBinding> none;
    KR_ASSIGN_OR_RETURN(Lines lines, fn.emitter->emitFunction(w.child, false, 0, &none));
    if (!lines.empty()) {
      std::string head = lines[0].size() >= 8 ? lines[0].substr(8) : std::string();
      lines[0] =
          std::string(w.childNative ? "@native " : "") + "local function " + hoistName + head;
    }
    fn.hoisted[hoistName] = std::move(lines);
    fn.hoistedOrder.push_back(hoistName);
  }
  ValuePtr v = newValue(hoistName, kPrecName);
  v->CalleeProto = w.child;
  KR_TRY(b.define(ins.A, std::move(v), ins.PC));
  return w.nextPC;
}

// A copy of a captured value: a local before the closure, or a wrapper parameter.
Status copyCaptured(Function& fn, block& b, closureWork& w, const std::string& copyName,
                    const ValuePtr& v) {
  if (w.wrapping) {
    w.params.push_back({copyName, v});
    return Status::Ok();
  }
  ++fn.snapshots;
  return b.statement("local " + copyName + " = " + v->Text, v->Effects);
}

// A register captured by value (not the closure's own register).
Status bindValueCapture(Function& fn, block& b, closureWork& w, int r, bool writtenK,
                        upvalueBinding& bind) {
  const Instruction& ins = w.ins;
  auto snap = b.valSnapshots.find(r);
  if (!writtenK && fn.lexical(r, ins.PC, w.nextPC)) {
    KR_TRY(b.flush(r));
    KR_ASSIGN_OR_RETURN(bind.name, fn.name(r));
    bind.kind = BindingKind::Value;
    auto [p, found] = closureProtoAtPC(&fn.F(), r, ins.PC, fn.proto);
    if (found) {
      bind.hasProto = true;
      bind.protoIdx = p;
    }
    w.lexicalRegs.add(r);
  } else if (snap != b.valSnapshots.end() && !writtenK && !fn.isBoxed(r) &&
             !fn.exposed(r, ins.PC) && !b.pendingAt(r)) {
    bind.name = snap->second.name;
    bind.kind = BindingKind::Value;
    bind.hasProto = snap->second.hasProto;
    bind.protoIdx = snap->second.protoIdx;
  } else {
    KR_ASSIGN_OR_RETURN(std::vector<ValuePtr> got, b.take({makeOperand(r, ins.PC)}, {}));
    if (got.empty() || !got[0])
      return DecompileError(
          formatMessage("Invalid register %d (stack size %d)", r, fn.proto.StackSize));
    ValuePtr v = got[0];
    const bool constLike =
        isConstantValue(v) && (v->Prec == kPrecAtom || (!v->Text.empty() && v->Text[0] == '-' &&
                                                        v->Text.find(' ') == std::string::npos));
    if (!writtenK && constLike) {
      bind.name = v->Text;
      bind.kind = BindingKind::Const;
    } else {
      std::string copyName = regCopyName(fn, r, ins.PC);
      KR_TRY(copyCaptured(fn, b, w, copyName, v));
      bind.name = copyName;
      bind.kind = BindingKind::Value;
      if (!writtenK && v->CalleeProto >= 0) {
        bind.hasProto = true;
        bind.protoIdx = v->CalleeProto;
      }
      if (!w.wrapping && !writtenK && !fn.isBoxed(r) && !fn.exposed(r, ins.PC) && !b.pendingAt(r)) {
        Result<std::string> own = fn.name(r);
        if (own.ok() && v->Text == *own)
          b.valSnapshots[r] = valSnapshot{copyName, bind.hasProto, bind.protoIdx};
      }
    }
  }
  return Status::Ok();
}

// A register captured by reference.
Status bindRefCapture(Function& fn, block& b, closureWork& w, int r, upvalueBinding& bind) {
  const Instruction& ins = w.ins;
  b.valSnapshots.erase(r);
  KR_TRY(b.flush(r));
  KR_ASSIGN_OR_RETURN(std::string n, fn.name(r));
  if (fn.isBoxed(r)) {
    std::string copyName = regCopyName(fn, r, ins.PC);
    ValuePtr boxValue = newValue(n, kPrecName);
    boxValue->Regs = maskBit(r);
    KR_TRY(copyCaptured(fn, b, w, copyName, boxValue));
    bind.name = copyName;
    bind.kind = BindingKind::Box;
  } else {
    bind.name = n;
    bind.kind = BindingKind::Shared;
    for (const scopeEntry& sc : fn.scopes) {
      if (!sc.regs.has(r)) continue;
      if (isClosedAndReusedInScope(fn.F(), sc.pcs, sc.start, ins.PC, r)) continue;
      fn.covered.insert(coveredKey{ins.PC, r});
      break;
    }
  }
  return Status::Ok();
}

// One of the enclosing function's upvalues, passed on.
Status bindUpvalueCapture(Function& fn, block& b, closureWork& w, int u, bool writtenK,
                          upvalueBinding& bind) {
  const Instruction& ins = w.ins;
  KR_ASSIGN_OR_RETURN(upvalueInfo h, fn.upvalue(u));
  const bool copyIt =
      ((h.kind == BindingKind::Value || h.kind == BindingKind::Const) && writtenK) ||
      (ins.op == Op::DUPCLOSURE && (h.kind == BindingKind::Box || h.kind == BindingKind::Shared));
  if (copyIt) {
    std::string copyName = fn.prefix + "_up" + std::to_string(u) + "_" + std::to_string(ins.PC);
    ValuePtr v;
    if (h.kind == BindingKind::Box)
      v = newValue(h.name + "[1]", kPrecName);
    else if (h.kind == BindingKind::Const)
      v = literalValue(h.name);
    else
      v = newValue(h.name, kPrecName);
    KR_TRY(copyCaptured(fn, b, w, copyName, v));
    bind.name = copyName;
    bind.kind = BindingKind::Value;
  } else {
    bind.name = h.name;
    bind.kind = h.kind;
    bind.hasProto = h.hasProto;
    bind.protoIdx = h.protoIdx;
  }
  return Status::Ok();
}

// The bindings of every upvalue of the child, in upvalue order; the closure's own register is
// left for bindSelfCapture (selfK).
Status bindCaptures(Function& fn, block& b, closureWork& w) {
  const Instruction& ins = w.ins;
  const int captureCount = static_cast<int>(w.info.captures.size());
  w.bindings.reserve(w.info.captures.size());
  for (int k = 0; k < captureCount; ++k) {
    const Instruction& cap = w.info.captures[static_cast<size_t>(k)];
    const bool writtenK = w.written.count(k) != 0;
    upvalueBinding bind;
    if (cap.A == kCaptureValue && cap.B == ins.A) {
      w.selfK = k;  // filled in below
    } else if (cap.A == kCaptureValue) {
      KR_TRY(bindValueCapture(fn, b, w, cap.B, writtenK, bind));
    } else if (cap.A == kCaptureRef) {
      KR_TRY(bindRefCapture(fn, b, w, cap.B, bind));
    } else if (cap.A == kCaptureUpvalue) {
      KR_TRY(bindUpvalueCapture(fn, b, w, cap.B, writtenK, bind));
    } else {
      return DecompileError(formatMessage("Unsupported capture kind %d at word %d", cap.A, cap.PC));
    }
    w.bindings.push_back(std::move(bind));
  }
  return Status::Ok();
}

// How a closure that captures its own target register refers to itself.
struct selfReference {
  bool lexical = false;  // through the register's own name
  bool named = false;    // through a local function of its own name
  std::string name;
};

// A closure that captures its own target register.
Result<selfReference> bindSelfCapture(Function& fn, closureWork& w) {
  selfReference self;
  if (w.selfK < 0) return self;
  const Instruction& ins = w.ins;
  const bool writtenK = w.written.count(w.selfK) != 0;
  upvalueBinding& bind = w.bindings[static_cast<size_t>(w.selfK)];
  if (!writtenK && fn.lexical(ins.A, ins.PC, w.nextPC)) {
    KR_ASSIGN_OR_RETURN(bind.name, fn.name(ins.A));
    bind.kind = BindingKind::Value;
    bind.hasProto = true;
    bind.protoIdx = w.child;
    self.lexical = true;
  } else {
    if (usableDebugName(w.childDebugName)) self.name = fn.allocDebugName(w.childDebugName);
    if (self.name.empty()) self.name = regCopyName(fn, ins.A, ins.PC);
    bind.name = self.name;
    bind.kind = BindingKind::Value;
    bind.hasProto = !writtenK;
    bind.protoIdx = w.child;
    self.named = true;
  }
  return self;
}

// The function value: the child's text, inside a wrapper function that takes the copies as
// parameters when they do not fit as locals.
Result<ValuePtr> closureValue(Function& fn, const closureWork& w) {
  const int cbase = childBase(w.bindings, fn.prefix, w.normal, w.ins.A, fn.base);
  KR_ASSIGN_OR_RETURN(std::shared_ptr<const Lines> emitted,
                      fn.emitter->emitShared(w.child, false, cbase, &w.bindings));
  Lines empty;
  if (emitted->empty()) empty.emplace_back("function() end");
  const Lines& childLines = emitted->empty() ? empty : *emitted;

  ValuePtr value;
  if (!w.params.empty()) {
    std::vector<std::string> names;
    std::vector<std::string> texts;
    Lines wrapped;
    wrapped.reserve(childLines.size() + 2);
    for (const wrapperParam& p : w.params) {
      names.push_back(p.name);
      texts.push_back(p.value->Text);
    }
    wrapped.push_back("(function(" + joinText(names, ", ") + ")");
    wrapped.push_back("    return " + childLines[0]);
    for (size_t i = 1; i < childLines.size(); ++i)
      wrapped.push_back(childLines[i].empty() ? std::string() : "    " + childLines[i]);
    wrapped.push_back("end)(" + joinText(texts, ", ") + ")");
    value = newValue(joinText(wrapped, "\n"), kPrecName);
    regMask regs = w.lexicalRegs;
    for (const wrapperParam& p : w.params) {
      value->Effects.insert(value->Effects.end(), p.value->Effects.begin(), p.value->Effects.end());
      regs |= p.value->Regs;
    }
    value->Effects.push_back(w.ins.PC);
    value->Regs = regs;
  } else {
    value = newValue(joinText(childLines, "\n"), kPrecAtom);
    value->Regs = w.lexicalRegs;
  }
  value->Native = w.childNative;
  value->Closure = true;
  if (w.normal && usableDebugName(w.childDebugName)) value->DebugName = w.childDebugName;
  return value;
}

// Defines the target register: the value itself, or, for a closure that names itself, a local
// function declared here and read by name.
Status defineClosure(Function& fn, block& b, const closureWork& w, const selfReference& self,
                     ValuePtr value) {
  const Instruction& ins = w.ins;
  if (self.lexical) {
    auto copyV = std::make_shared<Value>(*value);
    copyV->Inline = false;
    value = std::move(copyV);
  } else if (self.named) {
    KR_TRY(b.flushBeforeLine(ins.PC));
    ++fn.snapshots;
    if (!w.params.empty()) {
      KR_TRY(b.statement("local " + self.name, {}));
      KR_TRY(b.statementAt(self.name + " = " + value->Text, value->Effects, ins.PC));
    } else {
      std::string rest = value->Text.size() >= 8 ? value->Text.substr(8) : std::string();
      KR_TRY(b.statementAt(
          std::string(value->Native ? "@native " : "") + "local function " + self.name + rest, {},
          ins.PC));
    }
    value = newValue(self.name, kPrecName);
  }
  value->CalleeProto = w.child;
  return b.define(ins.A, std::move(value), ins.PC);
}

}  // namespace

Result<int> translateClosure(Function& fn, block& b, const Instruction& ins) {
  const facts& f = fn.F();
  const closureCaptureInfo* info = f.closureAt(ins.PC);
  if (!info) return DecompileError(formatMessage("Invalid closure prototype %d", -1));
  closureWork w(ins, *info);
  w.child = info->child;
  w.nextPC = info->nextPC;
  if (w.child < 0 || static_cast<size_t>(w.child) >= fn.emitter->bytecode.Protos.size())
    return DecompileError(formatMessage("Invalid closure prototype %d", w.child));
  // Copied out: emitting the child may not touch the prototype list, but the
  // fields are small and a copy keeps this independent of it.
  const Proto& childProto = fn.emitter->bytecode.Protos[static_cast<size_t>(w.child)];
  w.childDebugName = childProto.DebugName;
  w.childNative = (childProto.Flags & kProtoNativeFunction) != 0;
  w.normal = fn.mode == NamingMode::Normal;

  if (ins.op == Op::DUPCLOSURE && f.isShared(ins.D)) return hoistSharedClosure(fn, b, w);

  KR_ASSIGN_OR_RETURN(w.written, fn.emitter->writtenUpvalues(w.child));
  const int captureCount = static_cast<int>(info->captures.size());
  const int used =
      static_cast<int>(fn.hoisted.size()) + fn.snapshots + 16 + (w.normal ? fn.proto.StackSize : 0);
  w.wrapping = maxLocals - used < captureCount + 1;

  KR_TRY(bindCaptures(fn, b, w));
  KR_ASSIGN_OR_RETURN(selfReference self, bindSelfCapture(fn, w));
  KR_ASSIGN_OR_RETURN(ValuePtr value, closureValue(fn, w));
  KR_TRY(defineClosure(fn, b, w, self, std::move(value)));
  return w.nextPC;
}

}  // namespace decompiler

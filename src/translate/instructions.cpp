// Translation of one straight-line instruction into pending values and statements.
#include <algorithm>

#include "core/literals.h"
#include "translate/translate.h"

namespace decompiler {

namespace {

bool isIdentPattern(std::string_view s) { return isIdentString(s); }

// NAME.NAME[.NAME...]
bool isDottedPath(std::string_view s) {
  // At least one dot is required: "t.x" passes and a plain "x" does not.
  size_t dots = 0;
  for (size_t start = 0;;) {
    const size_t dot = s.find('.', start);
    // On the last part dot is npos, and the oversized length is clamped by substr to the rest of
    // the string.
    if (!isIdentString(s.substr(start, dot - start))) return false;
    if (dot == std::string_view::npos) return dots > 0;
    ++dots;
    start = dot + 1;
  }
}

bool isTestName(std::string_view n) {
  return n.substr(0, 6) == "JUMPIF" || n.substr(0, 8) == "JUMPXEQK";
}

}  // namespace

// Writes a store as a function statement, a compound assignment or a plain assignment, tried in
// that order. The function form needs a global or a dotted path as target, so an upvalue name or a
// boxed "x[1]" keeps the assignment form.
std::string assignment(const Function& fn, const std::string& target, const Value& v, bool global) {
  bool allowed = global || isDottedPath(target);
  // A function statement gives its function a debug name, so in exact mode a closure that has none
  // must stay an assignment.
  if (allowed && fn.emitter && fn.emitter->exactBytecode) allowed = !v.DebugName.empty();
  if (allowed && v.Text.size() >= 9 && v.Text.compare(0, 9, "function(") == 0) {
    std::string out;
    out.reserve(v.Text.size() + target.size() + 16);
    if (v.Native) out += "@native ";
    out += "function ";
    out += target;
    // Copying from index 8 keeps the opening parenthesis: "function(a) ... end" stored to "t.f"
    // becomes "function t.f(a) ... end".
    out.append(v.Text, 8, std::string::npos);
    return out;
  }
  // The left operand is compared as text with the target. CompoundLeft "t.n", operator "+" and
  // right side "1" give "t.n += 1" only when the target is also written "t.n".
  if (!v.CompoundOp.empty() && v.CompoundLeft == target)
    return target + " " + v.CompoundOp + "= " + v.CompoundRight;
  std::string out;
  out.reserve(target.size() + v.Text.size() + 3);
  out += target;
  out += " = ";
  out += v.Text;
  return out;
}

// Builds the value of a constant load without defining it; the caller does that. The skip distance
// in a LOADB's C is control flow and plays no part here.
Result<ValuePtr> load(Function& fn, const Instruction& ins) {
  switch (ins.op) {
    case Op::LOADNIL:
      return newValue("nil", kPrecAtom);
    case Op::LOADB:
      if (ins.B != 0 && ins.B != 1)
        return DecompileError(formatMessage("Invalid LOADB at word %d", ins.PC));
      return newValue(ins.B == 1 ? "true" : "false", kPrecAtom);
    case Op::LOADN:
      return literalValue(std::to_string(ins.D));
    default: {
      // LOADKX keeps its constant index in the auxiliary word because it may not fit in D.
      int64_t idx = ins.op == Op::LOADKX ? static_cast<int64_t>(ins.Aux) : ins.D;
      KR_ASSIGN_OR_RETURN(std::string text, fn.emitter->literal(fn.proto, idx));
      return literalValue(std::move(text));
    }
  }
}

// Detects a base register that is loaded once, read by the field load at P and written through by
// a store to the same field at Q, as in `name.n += 1`. Gives a second copy of the pending base so
// both places can spell it out, or null when a condition fails. It must run before the load takes
// the base, because it reads the pending value.
ValuePtr compoundFieldBase(block& b, const Instruction& ins) {
  Function& fn = *b.fn;
  const facts& f = fn.F();
  if (!f.defUse) return nullptr;
  const int P = ins.PC;
  const int B = ins.B;
  ValuePtr v = b.pendingAt(B);
  if (!v || !v->Inline || v->Multi || v->Width != 1 || v->Call || v->Table || v->Closure)
    return nullptr;
  if (b.nilRegs.count(B)) return nullptr;
  // The base is going to be written twice, so its text must be a bare name; repeating a larger
  // expression would evaluate it again.
  if (!isIdentPattern(v->Text)) return nullptr;
  if (fn.isNamedLocalAt(B, P)) return nullptr;
  if (!fn.locVarNameAtDef(B, v->LastPC, v->Origin, v->Effects).empty()) return nullptr;
  bool lines = fn.hasLineInfo();
  if (lines) {
    int lo = fn.lineAt(v->Origin), lp = fn.lineAt(P);
    if (lo > 0 && lp > 0 && lo != lp) return nullptr;
  }
  // Uses up to the value's last change are already dealt with. Beyond that exactly two are
  // accepted, P and one other pc, which becomes Q.
  int after = std::max(v->Origin, v->LastPC);
  int Q = -1;
  bool sawP = false;
  for (int u : f.defUse->DefUses.get(v->Origin, B)) {
    if (u <= after) continue;
    if (u == P) {
      sawP = true;
      continue;
    }
    if (Q < 0) {
      Q = u;
    } else if (u != Q) {
      return nullptr;
    }
  }
  if (!sawP || Q < 0 || Q <= P) return nullptr;
  const Instruction* qi = f.instructions.find(Q);
  // The auxiliary word holds the key's constant index, so comparing it checks that load and store
  // name the same field.
  if (!qi || qi->op != Op::SETTABLEKS || qi->B != B || qi->Aux != ins.Aux) return nullptr;
  // If B is still needed after Q or is exposed at either end, it needs a variable of its own and
  // cannot dissolve into two copies of the name.
  if (f.liveOut[Q].has(B) || f.exposedIn[P].has(B) || f.exposedIn[Q].has(B)) return nullptr;
  if (lines) {
    int lp = fn.lineAt(P), lq = fn.lineAt(Q);
    if (lp > 0 && lq > 0 && lp != lq) return nullptr;
  }
  auto it = std::lower_bound(f.pcOrder.begin(), f.pcOrder.end(), P);
  if (it == f.pcOrder.end() || *it != P) return nullptr;
  int prev = P;
  bool arith = false;
  // Covers B and the registers the base text depends on. A write to one of them between P and Q
  // would make the second copy of the name mean something else.
  regMask guarded = v->Regs;
  guarded.add(B);
  for (++it; it != f.pcOrder.end() && *it <= Q; ++it) {
    int p = *it;
    auto preds = f.preds[p];
    // Each step must have the previous instruction as its only predecessor, so no jump enters
    // between P and Q and the load always runs before the store.
    if (preds.size() != 1 || preds[0] != prev) return nullptr;
    prev = p;
    if (p == Q) break;
    const Instruction* pi = f.instructions.find(p);
    if (!pi) return nullptr;
    Op op = pi->op;
    if (jumpOps.has(op) || isTestName(pi->Name()) || forPrepOps.has(op) || op == Op::RETURN ||
        op == Op::FORNLOOP || op == Op::FORGLOOP || op == Op::CLOSEUPVALS || op == Op::SETGLOBAL ||
        op == Op::SETUPVAL || tableStoreOps.has(op))
      return nullptr;
    if (!f.writes[p].And(guarded).isZero()) return nullptr;
    bool binop = !arithOp(op).empty() || op == Op::CONCAT || !arithKOp(op).empty();
    // The operation must write the register that Q stores and take the loaded field as its left
    // operand. For CONCAT, B is the first register of the range, so `t.s = t.s .. x` qualifies and
    // `t.s = x .. t.s` does not.
    if (binop && pi->A == qi->A && pi->B == ins.A) arith = true;
  }
  if (prev != Q || !arith) return nullptr;
  auto copy = std::make_shared<Value>(*v);
  // The original value hands its effects to the field load, so the copy must not report the same
  // reads a second time.
  copy->Effects.clear();
  return copy;
}

// Takes the operands from the block, combines them into a value and defines it on the target
// register, or emits a statement for a store. The result is the pc to continue at, which can lie
// beyond the next instruction when a helper consumes several. A failure in a helper ends the
// translation with its error.
Result<int> translate(block& b, const Instruction& ins) {
  Function& fn = *b.fn;
  EmissionContext& em = *fn.emitter;
  const facts& f = fn.F();
  const int pc = ins.PC;
  const Op op = ins.op;

  if (nopOps.has(op)) return ins.NextPC();
  if (fastCallOps.has(op)) {
    // The fallback call sits C + 1 words ahead: a fastcall at 10 with C = 3 needs a call at 14.
    // The fastcall produces nothing itself, because that ordinary call is translated when it is
    // reached.
    const Instruction* c = f.instructions.find(pc + ins.C + 1);
    if (!c || !callOps.has(c->op))
      return DecompileError(formatMessage("Invalid fastcall fallback at word %d", pc));
    return ins.NextPC();
  }
  if (op == Op::CLOSEUPVALS) {
    KR_TRY(fn.closeUpvalues(b, ins));
    return ins.NextPC();
  }
  if (loadOps.has(op)) {
    if (op == Op::LOADNIL && fn.hasLineInfo() && fn.mode == NamingMode::Normal) {
      auto n = fn.name(ins.A);
      // Only the first LOADNIL per name is recorded, so later resets to nil leave the line
      // unchanged. A register without a valid name is left out.
      if (n.ok() && !fn.firstLoadNilLine.count(n.value()))
        fn.firstLoadNilLine[n.value()] = b.validLineOfPC(pc);
    }
    KR_ASSIGN_OR_RETURN(ValuePtr v, load(fn, ins));
    KR_TRY(b.define(ins.A, std::move(v), pc));
    return ins.NextPC();
  }

  // The effect list for operations that can run other code through metamethods. MOVE, NOT and the
  // logical operators cannot, and pass an empty list.
  const int ownPC[1] = {pc};
  const listRef<int> own(ownPC, 1);
  switch (op) {
    case Op::GETGLOBAL:
    case Op::GETIMPORT: {
      KR_ASSIGN_OR_RETURN(std::string text, em.loadExpression(fn.proto, ins));
      ValuePtr v = newValue(std::move(text), kPrecName);
      // An import that only serves a fastcall gets no effect, so it need not keep its place among
      // other effects.
      if (!(op == Op::GETIMPORT && f.isFastcallImport(pc))) v->Effects.push_back(pc);
      KR_TRY(b.define(ins.A, std::move(v), pc));
      return ins.NextPC();
    }
    case Op::GETUPVAL: {
      KR_ASSIGN_OR_RETURN(upvalueInfo up, fn.upvalue(ins.B));
      // A constant binding carries the literal itself in its name field, so no variable is read
      // and no effect arises.
      if (up.kind == BindingKind::Const) {
        KR_TRY(b.define(ins.A, literalValue(up.name), pc));
        return ins.NextPC();
      }
      const std::set<int>* written = em.cachedWrittenUpvalues(fn.index);
      // Declared outside the branch because `written` may point to it until the end of the case.
      std::set<int> computed;
      if (!written) {
        KR_ASSIGN_OR_RETURN(computed, em.writtenUpvalues(fn.index));
        written = &computed;
      }
      std::string text = up.name;
      if (up.kind == BindingKind::Box) text += "[1]";
      ValuePtr v = newValue(std::move(text), kPrecName);
      // Only a by-value binding that the function never writes has a fixed value. Just then can
      // the read go without an effect and the callee's prototype be relied on; a shared or boxed
      // one may hold another function by the time it is called.
      bool pure = up.kind == BindingKind::Value && !written->count(ins.B);
      if (pure) {
        if (up.hasProto) v->CalleeProto = up.protoIdx;
      } else {
        v->Effects.push_back(pc);
      }
      KR_TRY(b.define(ins.A, std::move(v), pc));
      return ins.NextPC();
    }
    case Op::MOVE: {
      KR_ASSIGN_OR_RETURN(auto vals, b.take({makeOperand(ins.B, pc)}, {}, true));
      // The operand's value passes on to the new register as it is, so a copy adds neither text
      // nor an effect of its own.
      KR_TRY(b.define(ins.A, std::move(vals[0]), pc));
      return ins.NextPC();
    }
    case Op::GETTABLE:
    case Op::GETTABLEKS:
    case Op::GETTABLEN:
    case Op::GETUDATAKS: {
      std::string suffix;
      if (op == Op::GETTABLEKS || op == Op::GETUDATAKS) {
        KR_ASSIGN_OR_RETURN(suffix, em.fieldSuffix(fn.proto, ins));
      } else if (op == Op::GETTABLEN) {
        // C stores the index minus one: 0 stands for [1] and 255 for [256].
        suffix = "[" + std::to_string(ins.C + 1) + "]";
      }
      ValuePtr base;
      regMask kill;
      if (op == Op::GETTABLEKS && suffix.size() > 1 && suffix[0] == '.' &&
          isIdentPattern(std::string_view(suffix).substr(1))) {
        base = compoundFieldBase(b, ins);
        if (base) kill = maskOf(ins.B);
      }
      operand obj = makeOperand(ins.B, pc);
      obj.prefix = true;
      const operand ops[2] = {obj, makeOperand(ins.C, pc)};
      // Only GETTABLE has a register key in C. The other forms use C differently, so their operand
      // list is cut to the base.
      KR_ASSIGN_OR_RETURN(auto vals, b.take(listRef<operand>(ops, op == Op::GETTABLE ? 2 : 1), own,
                                            false, {}, regMask{}, kill));
      if (op == Op::GETTABLE) suffix = "[" + vals[1]->Text + "]";
      std::string text = wrap(*vals[0], kPrecName);
      text += suffix;
      ValuePtr v = newValue(std::move(text), kPrecName);
      EffectsRegs er = mergeValueList(vals);
      v->Effects = std::move(er.effects);
      // The read's own effect follows those of base and key, which are evaluated before it.
      v->Effects.push_back(pc);
      v->Regs = er.regs;
      auto [s, e] = mergeValueLineList(vals);
      v->StartLine = s;
      v->EndLine = e;
      KR_TRY(b.define(ins.A, std::move(v), pc));
      // Puts the base back after the load has taken it, so the matching store finds it. This
      // cannot overwrite the new value: a load into B itself would end the base's life there, and
      // compoundFieldBase would have found no later use.
      if (base) b.pending[ins.B] = base;
      return ins.NextPC();
    }
    case Op::SETTABLE:
    case Op::SETTABLEKS:
    case Op::SETTABLEN:
    case Op::SETUDATAKS:
      KR_TRY(tableStore(b, ins));
      return ins.NextPC();
    case Op::SETGLOBAL:
    case Op::SETUPVAL: {
      std::string target;
      if (op == Op::SETGLOBAL) {
        KR_ASSIGN_OR_RETURN(target, em.globalName(fn.proto, static_cast<int64_t>(ins.Aux)));
      } else {
        KR_ASSIGN_OR_RETURN(upvalueInfo up, fn.upvalue(ins.B));
        target = up.name;
        if (up.kind == BindingKind::Box) target += "[1]";
      }
      KR_ASSIGN_OR_RETURN(auto vals, b.take({makeOperand(ins.A, pc)}, own));
      std::vector<int> eff = vals[0]->Effects;
      // The store comes last in the effect order, after everything its value evaluates.
      eff.push_back(pc);
      KR_TRY(b.statement(assignment(fn, target, *vals[0], op == Op::SETGLOBAL), eff));
      return ins.NextPC();
    }
    case Op::AND:
    case Op::OR: {
      operand r = makeOperand(ins.C, pc);
      // Both registers are already evaluated when this instruction runs, but `and` and `or` in
      // source may skip their right side. An operand with effects folded in there would run only
      // sometimes.
      r.pure = true;
      KR_ASSIGN_OR_RETURN(auto vals, b.take({makeOperand(ins.B, pc), r}, {}));
      KR_TRY(b.define(ins.A, binaryExpr(logicOp(op), vals[0], vals[1], {}), pc));
      return ins.NextPC();
    }
    case Op::ANDK:
    case Op::ORK: {
      KR_ASSIGN_OR_RETURN(auto vals, b.take({makeOperand(ins.B, pc)}, {}));
      KR_ASSIGN_OR_RETURN(std::string lit, em.literal(fn.proto, ins.C));
      KR_TRY(
          b.define(ins.A, binaryExpr(logicKOp(op), vals[0], literalValue(std::move(lit)), {}), pc));
      return ins.NextPC();
    }
    case Op::SUBRK:
    case Op::DIVRK: {
      // The operands are reversed here: B is the constant on the left and C the register on the
      // right, so constant 10 with x in C gives `10 - x`.
      KR_ASSIGN_OR_RETURN(auto vals, b.take({makeOperand(ins.C, pc)}, own));
      KR_ASSIGN_OR_RETURN(std::string lit, em.literal(fn.proto, ins.B));
      KR_TRY(b.define(
          ins.A,
          binaryExpr(op == Op::SUBRK ? "-" : "/", literalValue(std::move(lit)), vals[0], own), pc));
      return ins.NextPC();
    }
    case Op::CONCAT: {
      // The range is inclusive, so B = 3 and C = 5 join three registers. A reversed range would
      // turn the reserve size below into a huge unsigned number.
      if (ins.B > ins.C)
        return DecompileError(formatMessage("Invalid CONCAT range at word %d", pc));
      std::vector<operand> ops;
      ops.reserve(static_cast<size_t>(ins.C - ins.B + 1));
      for (int r = ins.B; r <= ins.C; ++r) ops.push_back(makeOperand(r, pc));
      KR_ASSIGN_OR_RETURN(auto vals, b.take(ops, own));
      KR_TRY(b.define(ins.A, concatExpr(std::move(vals), own), pc));
      return ins.NextPC();
    }
    case Op::NOT:
    case Op::MINUS:
    case Op::LENGTH: {
      // `not` never calls a metamethod, while negation and length may, so only those two carry an
      // effect.
      const listRef<int> eff = op == Op::NOT ? listRef<int>() : own;
      KR_ASSIGN_OR_RETURN(auto vals, b.take({makeOperand(ins.B, pc)}, eff));
      KR_TRY(b.define(ins.A, unaryExpr(unaryOp(op), vals[0], eff), pc));
      return ins.NextPC();
    }
    case Op::NEWTABLE:
    case Op::DUPTABLE: {
      std::shared_ptr<TableBuilder> tb;
      if (op == Op::NEWTABLE) {
        tb = newTableBuilder();
        // Both size fields are zero only when the table was created with no array or hash space
        // reserved.
        tb->emptyHint = ins.B == 0 && ins.Aux == 0;
      } else {
        KR_ASSIGN_OR_RETURN(tb, tableTemplate(fn, ins.D));
      }
      ValuePtr v = newValue("{}", kPrecAtom);
      if (fn.hasLineInfo()) {
        tb->hasLineInfo = true;
        tb->exactMode = em.exactBytecode;
        tb->openLine = b.validLineOfPC(pc);
        if (op == Op::DUPTABLE) {
          // The line after a DUPTABLE is recorded unless the table's single later use makes it
          // part of something larger: an element of another table, or an argument of a call whose
          // callee was loaded earlier and is still pending.
          bool setNext = true;
          if (f.defUse) {
            auto [u, ok] = f.defUse->SingleUse(pc, ins.A);
            const Instruction* ui = ok && u > pc ? f.instructions.find(u) : nullptr;
            if (ui) {
              if (ui->op == Op::SETLIST && ui->A != ins.A) {
                setNext = false;
              } else if (tableStoreOps.has(ui->op) && ui->B != ins.A) {
                setNext = false;
              } else if (callOps.has(ui->op) && ui->A < ins.A) {
                ValuePtr pv = b.pendingAt(ui->A);
                if (pv && pv->Origin < pc) setNext = false;
              }
            }
          }
          if (setNext) tb->nextLine = b.validLineOfPC(ins.NextPC());
        }
        stampLine(v.get(), tb->openLine);
      }
      // The text "{}" is only the starting form; a value with a builder attached is treated as a
      // table whose entries may still follow.
      v->Table = std::move(tb);
      KR_TRY(b.define(ins.A, std::move(v), pc));
      return ins.NextPC();
    }
    case Op::SETLIST:
      KR_TRY(setlist(b, ins));
      return ins.NextPC();
    case Op::NEWCLOSURE:
    case Op::DUPCLOSURE:
      // Gives the pc after the closure's captures, which is why a CAPTURE reached by the switch
      // itself belongs to no closure and is an error.
      return fn.closure(b, ins);
    case Op::NAMECALL:
    case Op::NAMECALLUDATA:
      return namecall(b, ins);
    case Op::CALL:
    case Op::CALLFB:
      KR_TRY(call(b, "", -1, ins));
      return ins.NextPC();
    case Op::GETVARARGS: {
      if (!fn.proto.Variadic) return DecompileError("GETVARARGS in a non-variadic function");
      // B is the number of values plus one, so B = 1 asks for none and defines nothing.
      if (ins.B == 1) return ins.NextPC();
      ValuePtr v = newValue("...", kPrecAtom);
      if (ins.B == 0) {
        v->Expands = true;
        v->Multi = true;
      } else {
        v->Width = ins.B - 1;
        // B = 2 wants one value, but a bare `...` can yield more, so it is marked as expanding
        // with Width 1. B = 4 gives Width 3 without the mark.
        v->Expands = ins.B == 2;
      }
      KR_TRY(b.define(ins.A, std::move(v), pc));
      return ins.NextPC();
    }
    case Op::CAPTURE:
      return DecompileError(formatMessage("Orphan CAPTURE instruction at word %d", pc));
    default:
      break;
  }
  // The arithmetic opcodes are found by lookup rather than by case; an empty operator means the
  // opcode is not of that kind. The first group has both operands in registers, the second takes a
  // constant index from C.
  std::string_view ar = arithOp(op);
  if (!ar.empty()) {
    KR_ASSIGN_OR_RETURN(auto vals, b.take({makeOperand(ins.B, pc), makeOperand(ins.C, pc)}, own));
    KR_TRY(b.define(ins.A, binaryExpr(ar, vals[0], vals[1], own), pc));
    return ins.NextPC();
  }
  std::string_view ak = arithKOp(op);
  if (!ak.empty()) {
    KR_ASSIGN_OR_RETURN(auto vals, b.take({makeOperand(ins.B, pc)}, own));
    KR_ASSIGN_OR_RETURN(std::string lit, em.literal(fn.proto, ins.C));
    KR_TRY(b.define(ins.A, binaryExpr(ak, vals[0], literalValue(std::move(lit)), own), pc));
    return ins.NextPC();
  }
  // Reached only when no case and neither lookup matched, so an unknown opcode stops the
  // translation instead of being dropped from the output.
  return DecompileError(
      formatMessage("Unsupported opcode %s at word %d", std::string(ins.Name()).c_str(), pc));
}

}  // namespace decompiler

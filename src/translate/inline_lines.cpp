// Whether a pending value may be folded into a use on a later source line.
#include <algorithm>

#include "translate/translate.h"

namespace decompiler {

namespace {

// Instructions a folded value may not be carried across.
bool isPathBarrier(const facts& f, const Instruction& ins, int pc) {
  // A loop head may be reached again from below, so a value computed before it and folded after it
  // could be evaluated once per pass instead of once.
  if (f.isLoopHead(pc)) return true;
  if (forPrepOps.has(ins.op)) return true;
  switch (ins.op) {
    case Op::FORNLOOP:
    case Op::FORGLOOP:
    case Op::RETURN:
    case Op::CLOSEUPVALS:
    case Op::SETGLOBAL:
    case Op::SETUPVAL:
      return true;
    case Op::CALL:
    case Op::CALLFB:
      // C is the number of results plus one. With C == 1 the call keeps nothing and stands as a
      // statement of its own, while C == 2 only fills a register and can still become part of a
      // larger expression.
      return ins.C == 1;
    default:
      return false;
  }
}

// The lowest register of a non-empty set.
int lowestReg(const regMask& m) {
  // Each word covers 64 registers, so bit 3 of word 1 gives 1 * 64 + 3 = 67. The zero test is
  // needed because __builtin_ctzll is undefined for 0.
  for (size_t i = 0; i < m.w.size(); ++i)
    if (m.w[i]) return static_cast<int>(i) * 64 + __builtin_ctzll(m.w[i]);
  return -1;
}

}  // namespace

// Gives the one pc past the value's last change that reads it, and false when there is none or
// more than one. Repeated entries for the same pc count once: with Origin 4 and LastPC 9, uses 6,
// 12, 12 give 12, while 6, 12, 15 fail because folding would have to write the value twice.
std::pair<int, bool> block::singleUseAfter(const Value& v, int reg) const {
  const facts& f = fn->F();
  if (!f.defUse) return {0, false};
  auto uses = f.defUse->DefUses.get(v.Origin, reg);
  int after = std::max(v.Origin, v.LastPC);
  int found = -1;
  for (int u : uses) {
    if (u <= after) continue;
    if (found < 0) {
      found = u;
    } else if (u != found) {
      return {0, false};
    }
  }
  if (found < 0) return {0, false};
  return {found, true};
}

// Looks up singleUseAfter through a direct-mapped table. A different key that hashes to the same
// slot overwrites it, so the returned reference describes this value only until the next call with
// another key.
Function::laterUse& block::laterUseOf(const Value& v, int reg) const {
  constexpr size_t kSlots = 64;
  if (fn->laterUses.empty()) fn->laterUses.resize(kSlots);
  const uint32_t h = static_cast<uint32_t>(reg) * 0x9E3779B1u ^
                     static_cast<uint32_t>(v.Origin) * 0x85EBCA77u ^
                     static_cast<uint32_t>(v.LastPC) * 0xC2B2AE3Du;
  // The mask works as a modulo only while kSlots is a power of two.
  Function::laterUse& e = fn->laterUses[(h ^ (h >> 16)) & (kSlots - 1)];
  if (!e.known || e.reg != reg || e.origin != v.Origin || e.lastPC != v.LastPC) {
    auto [u, ok] = singleUseAfter(v, reg);
    e.known = true;
    e.reg = reg;
    e.origin = v.Origin;
    e.lastPC = v.LastPC;
    e.use = u;
    e.single = ok;
    // The barrier answer belonged to the previous key, so it has to become unknown again.
    e.barrierFree = -1;
  }
  return e;
}

// Tells whether the next instruction at or after pc that touches reg is a store into it as a
// table, reached on every forward path from pc.
bool block::hasPendingTableStore(int reg, int pc) const {
  const facts& f = fn->F();
  int reach = -1;
  auto it = std::lower_bound(f.pcOrder.begin(), f.pcOrder.end(), pc);
  for (; it != f.pcOrder.end(); ++it) {
    int p = *it;
    const Instruction* ins = f.instructions.find(p);
    if (!ins) continue;
    // This test has to precede the general use test below, since a store also reads the table
    // register.
    if ((ins->op == Op::SETLIST && ins->A == reg) ||
        ((ins->op == Op::SETTABLE || ins->op == Op::SETTABLEN || ins->op == Op::SETTABLEKS) &&
         ins->B == reg))
      return reach <= p;
    if (f.defs[p].has(reg) || f.uses[p].has(reg)) return false;
    if (forPrepOps.has(ins->op) || ins->op == Op::FORNLOOP || ins->op == Op::FORGLOOP ||
        ins->op == Op::RETURN || ins->op == Op::CLOSEUPVALS)
      return false;
    if (jumpOps.has(ins->op) || isTestOp(ins->op)) {
      int t = fn->target(*ins);
      if (t <= p) return false;
      reach = std::max(reach, t);
    } else if (ins->op == Op::LOADB && ins->C != 0) {
      reach = std::max(reach, ins->NextPC() + ins->C);
    }
  }
  return false;
}

bool block::canInlineAcrossLines(int reg, const Value& v, int useLine, int usePC) {
  int o = lineAt(v.Origin);
  // Without a known line on both sides, or with the use on the same or an earlier line, the lines
  // give no reason to keep the value apart.
  if (o < 1 || useLine < 1 || useLine <= o) return true;
  const facts& f = fn->F();
  bool exact = exactMode();

  if (v.Table) {
    int lastLine = lineAt(v.LastPC);
    // A table still receiving entries, or whose last entry sits on the using line, is a
    // constructor that spans lines, so the line gap is expected.
    if (lastLine < 1 || lastLine >= useLine || hasPendingTableStore(reg, usePC)) return true;
    const Function::laterUse& later = laterUseOf(v, reg);
    int u = later.use;
    const bool ok = later.single;
    if (!ok || u < usePC) return false;
    const Instruction* ui = f.instructions.find(u);
    if (!ui) return false;
    if (ui->op == Op::RETURN) {
      // Outside exact mode a returned table may always be folded. In exact mode the return must
      // not lie on a line after the table's opening.
      if (!exact) return true;
      int lu = lineAt(u);
      return lu < 1 || lu <= o;
    }
    // Storing the table into another one is a nested constructor only if that outer table is still
    // pending and was opened first.
    if (ui->op == Op::SETLIST && ui->A != reg) {
      ValuePtr p = pendingAt(ui->A);
      return p && p->Table && p->Origin < v.Origin;
    }
    if (tableStoreOps.has(ui->op) && ui->B != reg) {
      ValuePtr p = pendingAt(ui->B);
      return p && p->Table && p->Origin < v.Origin;
    }
    // A callee loaded before the table and still pending means the table was built as one of its
    // arguments.
    if (callOps.has(ui->op) && ui->A < reg) {
      ValuePtr p = pendingAt(ui->A);
      if (p && p->Origin < v.Origin) return true;
    }
    if (exact) return false;
    if (fn->isNamedLocalAt(reg, usePC)) return false;
    if (fn->isNamedLocalAtDef(reg, v.LastPC, v.Origin, v.Effects)) return false;
    int g = reg;
    const Instruction* cur = ui;
    // Follows the table through at most two single-use copies into argument registers. With the
    // table in R3, MOVE R7 R3 at 12 and a CALL at 15 as the only use of R7, g becomes 7 and u
    // becomes 15.
    for (int moves = 0; moves < 2; ++moves) {
      if (!(cur->op == Op::MOVE && cur->B == g && cur->A != g && f.defUse)) break;
      auto [l, one] = f.defUse->SingleUse(u, cur->A);
      if (!one || l <= u) break;
      const Instruction* li = f.instructions.find(l);
      if (!li) break;
      g = cur->A;
      u = l;
      cur = li;
    }
    // The chain has to end as an argument; if g is the call's own A, the table is the thing being
    // called.
    if (!callOps.has(cur->op) || cur->A == g) return false;
    auto it = std::upper_bound(f.pcOrder.begin(), f.pcOrder.end(), v.LastPC);
    for (; it != f.pcOrder.end() && *it < u; ++it) {
      const Instruction* ins = f.instructions.find(*it);
      if (!ins) continue;
      if (isPathBarrier(f, *ins, *it)) return false;
      if (closureOps.has(ins->op)) {
        int child = -1;
        if (ins->op == Op::NEWCLOSURE) {
          if (ins->D >= 0 && static_cast<size_t>(ins->D) < fn->proto.Children.size())
            child = fn->proto.Children[static_cast<size_t>(ins->D)];
        } else if (ins->D >= 0 && static_cast<size_t>(ins->D) < fn->proto.Constants.size()) {
          if (auto* cc =
                  std::get_if<ClosureConstant>(&fn->proto.Constants[static_cast<size_t>(ins->D)]))
            child = cc->Proto;
        }
        const auto& protos = fn->emitter->bytecode.Protos;
        // A closure with a debug name, created between the table's last entry and the call, rules
        // the fold out.
        if (child >= 0 && static_cast<size_t>(child) < protos.size() &&
            !protos[static_cast<size_t>(child)].DebugName.empty())
          return false;
      }
    }
    return true;
  }

  if (!v.Inline || nilRegs.count(reg)) return false;
  if (v.Closure && !v.DebugName.empty()) return false;
  if (fn->isNamedLocalAt(reg, usePC)) return false;
  if (fn->isNamedLocalAtDef(reg, v.LastPC, v.Origin, v.Effects)) return false;
  Function::laterUse& later = laterUseOf(v, reg);
  const int u = later.use;
  // A single use before usePC is already behind the current point, so this value does not belong
  // to the use being asked about.
  if (!later.single || u < usePC) return false;
  const Instruction* ui = f.instructions.find(u);
  if (!ui || closureOps.has(ui->op)) return false;
  if (v.Closure && !(callOps.has(ui->op) || tableStoreOps.has(ui->op) || ui->op == Op::SETLIST ||
                     ui->op == Op::RETURN))
    return false;
  int lu = lineAt(u);
  if (ui->op == Op::RETURN && !v.Closure && lu > o) return false;
  if (lu > o) {
    if (ui->op == Op::SETGLOBAL || ui->op == Op::SETUPVAL) return false;
    regMask D = f.defs[u];
    if (isTestOp(ui->op)) {
      const Instruction* next = f.instructions.find(ui->NextPC());
      int t = fn->target(*ui);
      const Instruction* atT = f.instructions.find(t);
      // Matches a comparison turned into a boolean: a test jumping to 12, LOADB R5 at 11 that
      // skips one word, LOADB R5 at 12. The test defines nothing itself, so R5 is taken as its
      // result.
      if (next && next->op == Op::LOADB && next->C == 1 && t == next->NextPC() && atT &&
          atT->op == Op::LOADB && atT->C == 0 && atT->A == next->A) {
        D = maskOf(next->A);
      } else if (D.isZero()) {
        // For a plain test, the registers written in the guarded range stand in for its result. A
        // forward target ends the range; otherwise it runs to the closing instruction of a loop or
        // scope.
        auto it = std::upper_bound(f.pcOrder.begin(), f.pcOrder.end(), u);
        for (; it != f.pcOrder.end(); ++it) {
          if (t > u && *it >= t) break;
          const Instruction* ins = f.instructions.find(*it);
          if (ins && (ins->op == Op::CLOSEUPVALS || ins->op == Op::FORGLOOP ||
                      ins->op == Op::FORNLOOP || ins->op == Op::JUMPBACK))
            break;
          D |= f.writes[*it];
        }
      }
    }
    if (!D.isZero()) {
      // Temporaries are allocated at or above the register that receives the result. With a lowest
      // result of R3, a value in R2 is a separate local and stays, while one in R4 may be folded.
      // Exact mode also refuses a value in a result register itself.
      if (reg < lowestReg(D)) return false;
      if (exact && D.has(reg)) return false;
    }
  }
  // No path barrier between the definition and the use (the same for every statement asking).
  if (later.barrierFree < 0) {
    // Only the pcs strictly between Origin and the use are scanned, so a use that is itself a
    // barrier, such as a RETURN, does not block its own operand.
    later.barrierFree = 1;
    auto it = std::upper_bound(f.pcOrder.begin(), f.pcOrder.end(), v.Origin);
    for (; it != f.pcOrder.end() && *it < u; ++it) {
      const Instruction* ins = f.instructions.find(*it);
      if (ins && isPathBarrier(f, *ins, *it)) {
        later.barrierFree = 0;
        break;
      }
    }
  }
  return later.barrierFree == 1;
}

}  // namespace decompiler

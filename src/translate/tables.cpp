// Table constructors: stores into a freshly created table become entries of
// its constructor as long as that keeps the order of effects and the meaning.
#include <algorithm>
#include <cmath>

#include "core/literals.h"
#include "core/text.h"
#include "deinline/deinline.h"
#include "lines/lines.h"
#include "translate/translate.h"

namespace decompiler {

namespace {

// Folds stores into a table that is still pending into its constructor, and writes them as
// statements where folding would change order or meaning. tableStore and setlist look up the
// pending value at the table's register, take the operands, then check that the same value is
// still pending, because taking may end that state. Entries collect in the value's TableBuilder,
// where slot picks a position and putAt moves the cursor that keeps template slots filled from
// left to right. tableTemplate prefills such a builder, and render turns the entries into text.
std::string indentItem(const std::string& item) {
  std::string out = "    ";
  out.reserve(item.size() + 8);
  for (char c : item) {
    out += c;
    if (c == '\n') out += "    ";
  }
  out += ',';
  return out;
}

}  // namespace

// Keys order by kind first, so payloads of different kinds are not compared. Table, Vector and Nil
// keys carry no payload and are equal within their kind, so a key set holds at most one of each.
bool tableKey::operator<(const tableKey& o) const {
  if (kind != o.kind) return kind < o.kind;
  switch (kind) {
    case KeyKind::Table:
    case KeyKind::Vector:
    case KeyKind::Nil:
      return false;
    case KeyKind::String:
      return str < o.str;
    case KeyKind::Bool:
      return b < o.b;
    case KeyKind::Number:
    case KeyKind::Import:
    case KeyKind::Closure:
      break;
  }
  return num < o.num;
}

bool tableKey::operator==(const tableKey& o) const { return !(*this < o) && !(o < *this); }

std::shared_ptr<TableBuilder> newTableBuilder() { return std::make_shared<TableBuilder>(); }

// Imports and closures reuse num for their path and prototype; kind keeps them apart from real
// numbers of the same value. A constant that matches none of the tests becomes Vector.
tableKey tableKeyFromConstant(const Constant& c) {
  tableKey k;
  if (auto* imp = std::get_if<ImportConstant>(&c)) {
    k.kind = KeyKind::Import;
    k.num = imp->Path;
  } else if (auto* bc = std::get_if<BoolConstant>(&c)) {
    k.kind = KeyKind::Bool;
    k.b = bc->Value;
  } else if (std::holds_alternative<TableConstant>(c)) {
    k.kind = KeyKind::Table;
  } else if (auto* nc = std::get_if<NumberConstant>(&c)) {
    k.kind = KeyKind::Number;
    k.num = nc->Value;
  } else if (auto* cc = std::get_if<ClosureConstant>(&c)) {
    k.kind = KeyKind::Closure;
    k.num = cc->Proto;
  } else if (std::holds_alternative<NilConstant>(c)) {
    k.kind = KeyKind::Nil;
  } else if (auto* sc = std::get_if<StringConstant>(&c)) {
    k.kind = KeyKind::String;
    k.str = sc->Value;
  } else {
    k.kind = KeyKind::Vector;
  }
  return k;
}

// Gives a template entry at or after cursor with the same label, else the end if the key is new,
// else -1, which sends the caller to a plain statement. With template {a, b, c}, a store to b
// gives 1 and putAt moves cursor to 2; a later store to a finds no slot ahead and its key is
// known, so it gives -1.
int64_t TableBuilder::slot(const tableKey& key, const std::string& label) const {
  if (closed) return -1;
  for (int64_t i = cursor; i < templ && i < static_cast<int64_t>(entries.size()); ++i)
    if (entries[static_cast<size_t>(i)].label == label) return i;
  if (keys.count(key)) return -1;
  return static_cast<int64_t>(entries.size());
}

// An index equal to the entry count appends, a smaller one replaces, and anything else, such as
// the -1 from slot, changes nothing.
void TableBuilder::putAt(int64_t i, const std::optional<tableKey>& key, tableEntry entry) {
  if (i == static_cast<int64_t>(entries.size())) {
    entries.push_back(std::move(entry));
    // An append closes the template slots: one filled later would stand ahead of this entry in the
    // text and so be evaluated too early.
    cursor = templ;
    if (key) keys.insert(*key);
  } else if (i >= 0 && i < static_cast<int64_t>(entries.size())) {
    entries[static_cast<size_t>(i)] = std::move(entry);
    cursor = i + 1;
  }
}

std::string TableBuilder::render() const {
  if (entries.empty()) return "{}";
  std::vector<std::string> items;
  items.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const tableEntry& e = entries[i];
    const Value& v = *e.value;
    // A call in last place without a label would add all its results to the list, so single puts
    // it in parentheses unless the value is meant to stay open.
    std::string text = (i + 1 == entries.size() && !e.hasLabel) ? single(v) : v.Text;
    if (e.hasLabel) text = e.label + " = " + text;
    items.push_back(std::move(text));
  }
  std::string flat = concat("{", joinText(items, ", "), "}");

  bool multi = flat.find('\n') != std::string::npos;
  // With no opening line, the first known entry line is the reference. One entry on a different
  // line is enough to spread the table.
  if (!multi && hasLineInfo) {
    int seen = openLine > 0 ? openLine : 0;
    for (const auto& e : entries) {
      if (e.line <= 0) continue;
      if (seen == 0) {
        seen = e.line;
      } else if (e.line != seen) {
        multi = true;
        break;
      }
    }
    if (!multi && openLine > 0 && nextLine >= openLine + static_cast<int>(items.size()) + 2)
      multi = true;
  }
  // Outside exact mode the layout is flat only for up to three items and 100 characters with no
  // sign of several lines.
  if (!exactMode) {
    if (!multi && items.size() <= 3 && flat.size() <= 100) return flat;
    std::string out = "{";
    for (const auto& it : items) {
      out += '\n';
      out += indentItem(it);
    }
    out += "\n}";
    return out;
  }
  if (!multi) return flat;

  // Exact-line layout: every item after the tag of its source line.
  size_t n = entries.size();
  std::vector<int> ls(n);
  for (size_t i = 0; i < n; ++i) ls[i] = entries[i].line;
  for (size_t i = 0; i < n;) {
    if (ls[i] > 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && ls[j] <= 0) ++j;
    size_t run = j - i;
    int P = i > 0 ? ls[i - 1] : openLine;
    int N = j < n ? ls[j] : 0;
    // Two or more unknown lines between known ones are spaced two apart if they fit: between 10
    // and 14, a run of two passes 4 <= 4 and gets 11 and 13.
    if (run >= 2 && P > 0 && N > 0 && static_cast<int64_t>(2 * run) <= N - P) {
      for (size_t k = 0; k < run; ++k) ls[i + k] = P + 1 + 2 * static_cast<int>(k);
    }
    i = j;
  }
  // F estimates the line the next item lands on. It stays 0 without an opening line until then
  // unused, so no line is estimated for untagged items.
  int F = openLine > 0 ? openLine + 1 : 0;
  std::string out = "{";
  for (size_t i = 0; i < n; ++i) {
    if (ls[i] <= 0 && F > 0) {
      for (size_t k = i + 1; k < n; ++k) {
        if (ls[k] > 0) {
          int d = static_cast<int>(k - i);
          int L = ls[k];
          // Left untagged, this item would push the next known one past its line L, so it is
          // placed d lines before L, but not above openLine. With F = 12, L = 12 and d = 1 it gets
          // 11.
          if (L < F + d) ls[i] = (openLine > 0 && openLine > L - d) ? openLine : L - d;
          break;
        }
      }
    }
    if (ls[i] > 0) {
      out += "\n    ";
      out += makeExactLineTag(ls[i]);
      if (F > 0 && ls[i] >= F) F = ls[i] + 1;
    } else if (F > 0) {
      ++F;
    }
    out += '\n';
    out += indentItem(items[i]);
  }
  out += "\n}";
  return out;
}

Result<std::shared_ptr<TableBuilder>> tableTemplate(Function& fn, int index) {
  EmissionContext& em = *fn.emitter;
  KR_ASSIGN_OR_RETURN(Constant c, em.constant(fn.proto, index));
  auto* tc = std::get_if<TableConstant>(&c);
  if (!tc) return DecompileError("DUPTABLE does not reference a table template");
  auto tb = newTableBuilder();
  for (const TableConstantEntry& e : tc->Entries) {
    KR_ASSIGN_OR_RETURN(Constant key, em.constant(fn.proto, e.Key));
    std::string label;
    auto* sk = std::get_if<StringConstant>(&key);
    if (sk && isIdentifier(sk->Value)) {
      label = sk->Value;
    } else {
      KR_ASSIGN_OR_RETURN(std::string lit, em.literal(fn.proto, e.Key));
      label = "[" + lit + "]";
    }
    // An entry whose template names no constant value holds 0 until a store replaces it through
    // putAt.
    std::string valueText = "0";
    if (e.Value >= 0) {
      KR_ASSIGN_OR_RETURN(valueText, em.literal(fn.proto, e.Value));
    }
    tableEntry entry;
    entry.hasLabel = true;
    entry.label = std::move(label);
    entry.value = literalValue(std::move(valueText));
    tb->entries.push_back(std::move(entry));
    // Recorded template keys stop slot from appending a second entry for a key whose template
    // position has been passed.
    tb->keys.insert(tableKeyFromConstant(key));
  }
  tb->templ = static_cast<int64_t>(tb->entries.size());
  tb->cursor = 0;
  tb->nextIndex = 1;
  return tb;
}

// Decides whether a store on a later line than the table's creation still belongs in the
// constructor. True lets the store be folded; false keeps an empty constructor followed by
// statements.
bool isMultilineNewtableConstructor(Function& fn, const TableBuilder& tb, int reg, int origin,
                                    int storePC) {
  if (tb.emptyHint) return false;
  const facts& f = fn.F();
  const Instruction* ni = f.instructions.find(origin);
  if (!ni || ni->op != Op::NEWTABLE) return true;
  if (!fn.proto.LocVars.empty()) {
    // A local that begins in this register right after NEWTABLE shows that its declaration ended
    // with the empty table, so stores from there on are statements. If local records exist but
    // none fits, the store is folded.
    for (const LocVar& lv : fn.proto.LocVars)
      if (lv.Reg == reg && lv.StartPC == ni->NextPC() && storePC >= lv.StartPC) return false;
    return true;
  }
  // Level 0 lays every constructor out on lines of its own. The request settles the level
  // before emission; an emitter made without it scans the chunk once here.
  EmissionContext& em = *fn.emitter;
  if (!em.hasDefiniteO0) {
    optimizeSignalScan scan = scanOptimizeSignals(em.bytecode, em.roblox);
    em.isDefiniteO0 = scan.ok && scan.signals.isDefiniteO0();
    em.hasDefiniteO0 = true;
  }
  if (em.isDefiniteO0) return true;
  if (ni->B >= 5 || ni->Aux != 0) return true;
  int counted = 0;
  // Follows the code after NEWTABLE until something settles the case. A list store, a store with a
  // computed or numeric key, or the seventeenth field store counts as a constructor, provided the
  // table is not stored into itself.
  auto it = std::upper_bound(f.pcOrder.begin(), f.pcOrder.end(), origin);
  for (; it != f.pcOrder.end(); ++it) {
    int p = *it;
    const Instruction* ins = f.instructions.find(p);
    if (!ins) continue;
    if (ins->op == Op::SETLIST && ins->A == reg) return true;
    if ((ins->op == Op::SETTABLE || ins->op == Op::SETTABLEN) && ins->B == reg && ins->A != reg &&
        (ins->op != Op::SETTABLE || ins->C != reg))
      return true;
    if ((ins->op == Op::SETTABLEKS || ins->op == Op::SETUDATAKS) && ins->B == reg &&
        ins->A != reg) {
      if (++counted >= 17) return true;
      continue;
    }
    // Another use of the register ends the search. A return that uses it and leaves it dead still
    // counts as a constructor, as in return { x = 1 }.
    if (f.defs[p].has(reg) || f.uses[p].has(reg)) {
      if (ins->op == Op::RETURN && !f.liveOut[p].has(reg)) return true;
      break;
    }
    // Stores beyond a loop boundary or a return may run repeatedly or not at all, so they say
    // nothing about this constructor.
    if (forPrepOps.has(ins->op) || ins->op == Op::FORNLOOP || ins->op == Op::FORGLOOP ||
        ins->op == Op::RETURN || ins->op == Op::CLOSEUPVALS)
      break;
  }
  return !em.exactBytecode;
}

namespace {

// The effects that precede a constructor's new entries. A constructor's own
// effects are appended in pc order, so its first and last effect stand for
// the whole list (keeps each store constant-time however big the table).
std::vector<int> priorOf(const Value& table) {
  if (table.Effects.size() <= 2) return table.Effects;
  return {table.Effects.front(), table.Effects.back()};
}

// Adds a taken value to the constructor's own value.
void mergeEntry(Value& table, const Value& v, int pc, int line) {
  // Appending keeps the effects in pc order, which priorOf relies on when it picks the first and
  // last.
  table.Effects.insert(table.Effects.end(), v.Effects.begin(), v.Effects.end());
  table.Regs = maskUnion(table.Regs, v.Regs);
  table.LastPC = pc;
  stampLine(&table, line);
  if (table.EndLine < v.EndLine) table.EndLine = v.EndLine;
}

// A keyed store whose key may coincide with a list position of the
// constructor could replace that item, or be replaced by it.
bool collidesWithList(const TableBuilder& tb, const tableKey& key) {
  if (key.kind != KeyKind::Number) return false;
  if (tb.hasList()) return true;
  // With no list yet nextIndex is 1, so only key 1 is refused here, while 2 and 0.5 pass.
  double k = key.num;
  return k == std::floor(k) && k >= 1 && k <= static_cast<double>(tb.nextIndex);
}

// A store with this key can raise ("table index is nil", "table index is
// NaN"): only a constant string, boolean or ordinary number is known not to.
// Such a store is an effect of its own and keeps its place among the others.
bool keyMayRaise(const Value& key) {
  return !(isPureString(&key) || isPureBool(&key) || parsePureNumber(&key));
}

Status storeStatement(block& b, const std::string& target, const ValuePtr& value,
                      std::vector<int> effects, int pc) {
  // The store's own pc goes last, since it happens after the effects of its operands.
  effects.push_back(pc);
  return b.statement(assignment(*b.fn, target, *value, false), effects);
}

}  // namespace

Status tableStore(block& b, const Instruction& ins) {
  Function& fn = *b.fn;
  const int pc = ins.PC;
  bool isSetTable = ins.op == Op::SETTABLE;
  tableKey key;
  std::string label, suffix;
  if (ins.op == Op::SETTABLEN) {
    key.kind = KeyKind::Number;
    key.num = ins.C + 1;
    // SETTABLEN holds the index less one, so C = 0 is written as [1].
    label = suffix = concat("[", std::to_string(ins.C + 1), "]");
  } else if (!isSetTable) {
    int64_t idx = ins.op == Op::SETUDATAKS ? (ins.Aux & 0xFFFF) : ins.Aux;
    KR_ASSIGN_OR_RETURN(std::string_view bytes, fn.emitter->stringConstant(fn.proto, idx));
    key.kind = KeyKind::String;
    key.str = std::string(bytes);
    suffix = formatFieldSuffix(bytes);
    // A statement needs .name after the object but a constructor needs the bare name; a bracketed
    // suffix serves both.
    label = suffix[0] == '.' ? suffix.substr(1) : suffix;
  }

  // The line test matters only for the first entry of a table without a template. Once one entry
  // is in, later stores skip it.
  auto lineOk = [&](const ValuePtr& cand) {
    const TableBuilder& tb = *cand->Table;
    if (tb.templ != 0 || !tb.entries.empty() || !fn.hasLineInfo()) return true;
    int lo = b.validLineOfPC(cand->Origin), ls = b.validLineOfPC(pc);
    if (lo > 0 && ls > 0 && ls > lo)
      return isMultilineNewtableConstructor(fn, tb, ins.B, cand->Origin, pc);
    return true;
  };

  ValuePtr obj, val, keyV;
  bool haveTaken = false;
  ValuePtr cand = b.pendingAt(ins.B);
  if (cand && (!cand->Table || cand->Width != 1)) cand = nullptr;

  // A table has no name inside its own constructor, so storing it into itself (A equal to B) must
  // stay a statement.
  if (!isSetTable && cand && ins.A != ins.B) {
    int64_t idx = -1;
    if (lineOk(cand) && !collidesWithList(*cand->Table, key)) idx = cand->Table->slot(key, label);
    if (idx >= 0) {
      operand op = makeOperand(ins.A, pc);
      KR_ASSIGN_OR_RETURN(auto vals,
                          b.take({op}, {}, false, priorOf(*cand), maskOf(ins.B), regMask{}));
      val = vals[0];
      // The slot was computed before take, so it is used only if the same value is still pending.
      if (b.pendingAt(ins.B) == cand) {
        int line = 0;
        if (fn.hasLineInfo()) {
          int h = b.validLineOfPC(pc);
          int ol = val->Origin >= 0 ? b.validLineOfPC(val->Origin) : 0;
          // A value that began on an earlier line gives the entry its line: with the store on 12
          // and the value starting on 10, the entry gets 10.
          if (val->StartLine > 0 && (h == 0 || val->StartLine < h)) {
            line = val->StartLine;
          } else if (ol > 0 && (h == 0 || ol < h)) {
            line = ol;
          } else {
            line = h;
          }
        }
        tableEntry e;
        e.hasLabel = true;
        e.label = label;
        e.value = val;
        e.line = line;
        cand->Table->putAt(idx, key, std::move(e));
        mergeEntry(*cand, *val, pc, line);
        return Status::Ok();
      }
      KR_ASSIGN_OR_RETURN(obj, b.read(makeOperand(ins.B, pc)));
      // The value has been consumed, so the plain path below must not take it again.
      haveTaken = true;
    }
  }

  // A computed key might equal a template key or a list position, so it is folded only while the
  // table has neither.
  if (isSetTable && !haveTaken && cand && !cand->Table->closed && cand->Table->templ == 0 &&
      cand->Table->nextIndex == 1 && ins.A != ins.B && ins.C != ins.B && lineOk(cand)) {
    KR_ASSIGN_OR_RETURN(auto vals, b.take({makeOperand(ins.C, pc), makeOperand(ins.A, pc)}, {},
                                          false, priorOf(*cand), maskOf(ins.B), regMask{}));
    keyV = vals[0];
    val = vals[1];
    // A key or value that reads the table's register would refer to the table before its
    // constructor is finished.
    if (b.pendingAt(ins.B) == cand && !keyV->Regs.has(ins.B) && !val->Regs.has(ins.B)) {
      int line = 0;
      if (fn.hasLineInfo()) {
        auto consider = [&](int l) {
          if (l > 0 && (line == 0 || l < line)) line = l;
        };
        consider(b.validLineOfPC(pc));
        consider(keyV->StartLine);
        consider(val->StartLine);
        if (keyV->Origin >= 0) consider(b.validLineOfPC(keyV->Origin));
        if (val->Origin >= 0) consider(b.validLineOfPC(val->Origin));
      }
      tableEntry e;
      e.hasLabel = true;
      e.label = "[" + keyV->Text + "]";
      e.value = val;
      e.line = line;
      TableBuilder& tb = *cand->Table;
      // No key is recorded, since its value may be known only at run time.
      tb.putAt(static_cast<int64_t>(tb.entries.size()), std::nullopt, std::move(e));
      mergeEntry(*cand, *keyV, pc, line);
      mergeEntry(*cand, *val, pc, line);
      // The possible error comes after both operands are evaluated, so pc follows their effects.
      if (keyMayRaise(*keyV)) cand->Effects.push_back(pc);
      return Status::Ok();
    }
    if (b.pendingAt(ins.B) == cand) KR_TRY(b.flush(ins.B));
    KR_ASSIGN_OR_RETURN(obj, b.read(makeOperand(ins.B, pc)));
    std::string target = wrap(*obj, kPrecName) + "[" + keyV->Text + "]";
    EffectsRegs er = mergeValues({obj.get(), keyV.get(), val.get()});
    return storeStatement(b, target, val, std::move(er.effects), pc);
  }

  if (isSetTable) {
    operand o = makeOperand(ins.B, pc);
    o.prefix = true;
    KR_ASSIGN_OR_RETURN(auto vals,
                        b.take({o, makeOperand(ins.C, pc), makeOperand(ins.A, pc)}, {pc}));
    std::string target = wrap(*vals[0], kPrecName) + "[" + vals[1]->Text + "]";
    EffectsRegs er = mergeValues({vals[0].get(), vals[1].get(), vals[2].get()});
    return storeStatement(b, target, vals[2], std::move(er.effects), pc);
  }
  if (!haveTaken) {
    operand o = makeOperand(ins.B, pc);
    o.prefix = true;
    KR_ASSIGN_OR_RETURN(auto vals, b.take({o, makeOperand(ins.A, pc)}, {pc}));
    obj = vals[0];
    val = vals[1];
  }
  std::string target = wrap(*obj, kPrecName) + suffix;
  EffectsRegs er = mergeValues({obj.get(), val.get()});
  return storeStatement(b, target, val, std::move(er.effects), pc);
}

Status setlist(block& b, const Instruction& ins) {
  Function& fn = *b.fn;
  const int pc = ins.PC;
  std::vector<operand> ops;
  // C is the item count plus one: B = 3 and C = 4 cover registers 3, 4 and 5. Zero means an open
  // list, where registers below s give one value each and s supplies the rest.
  if (ins.C != 0) {
    for (int r = ins.B; r <= ins.B + ins.C - 2; ++r) ops.push_back(makeOperand(r, pc));
  } else {
    int s = b.pendingMulti >= 0 ? b.pendingMulti : b.packedMulti;
    if (s < 0 || s < ins.B)
      return UnstructuredControlFlowError(
          formatMessage("SETLIST has no open result list at word %d", pc));
    for (int r = ins.B; r < s; ++r) ops.push_back(makeOperand(r, pc));
    operand m = makeOperand(s, pc);
    m.multi = true;
    ops.push_back(m);
  }
  // Operands past the frame are refused by take before anything is read.
  std::vector<ValuePtr> vals;
  bool taken = false;
  ValuePtr cand = b.pendingAt(ins.A);
  // The list must continue exactly where the last one stopped: after 16 items nextIndex is 17, so
  // Aux must be 17.
  if (cand && cand->Table && cand->Width == 1 && !cand->Table->closed &&
      cand->Table->nextIndex == static_cast<int64_t>(ins.Aux)) {
    KR_ASSIGN_OR_RETURN(vals, b.take(ops, {}, false, priorOf(*cand), maskOf(ins.A), regMask{}));
    taken = true;
    if (b.pendingAt(ins.A) == cand) {
      TableBuilder& tb = *cand->Table;
      for (const ValuePtr& v : vals) {
        int line = 0;
        if (fn.hasLineInfo()) {
          if (v->StartLine > 0) {
            line = v->StartLine;
          } else if (v->Origin >= 0) {
            line = b.validLineOfPC(v->Origin);
          } else {
            line = b.validLineOfPC(pc);
          }
        }
        tableEntry e;
        e.value = v;
        e.line = line;
        tb.putAt(static_cast<int64_t>(tb.entries.size()), std::nullopt, std::move(e));
        tb.nextIndex++;
        mergeEntry(*cand, *v, pc, line);
      }
      // Needed when the list is empty, as mergeEntry then never ran.
      cand->LastPC = pc;
      // Nothing may follow an open list, because a later entry would cut its last value to a
      // single result.
      tb.closed = ins.C == 0;
      return Status::Ok();
    }
  }
  if (!taken) {
    int h = b.coverOf(ins.A);
    if (h >= 0) KR_TRY(b.flush(h));
    KR_ASSIGN_OR_RETURN(vals, b.take(ops, {pc}));
  }
  KR_ASSIGN_OR_RETURN(std::string table, fn.readText(ins.A));
  EffectsRegs er = mergeValueList(vals);
  er.effects.push_back(pc);
  if (ins.C != 0) {
    for (size_t j = 0; j < vals.size(); ++j) {
      std::string stmt =
          table + "[" + std::to_string(static_cast<int64_t>(j) + ins.Aux) + "] = " + vals[j]->Text;
      // All operands were taken together, so the first statement carries every effect and the
      // others none.
      KR_TRY(b.statement(stmt, j == 0 ? er.effects : std::vector<int>{}));
    }
    return Status::Ok();
  }
  // The open tail has no known length, so it is packed and moved at run time. The generated calls
  // use the global table, which must not be shadowed here.
  KR_TRY(requireGlobal(fn, "table", pc));
  std::string h = fn.helper("list");
  KR_TRY(b.statement(h + " = table.pack(" + arguments(vals, true) + ")", er.effects));
  // The field n counts nil results too, so trailing nils are covered by the move.
  b.emit("table.move(" + h + ", 1, " + h + ".n, " + std::to_string(ins.Aux) + ", " + table + ")");
  return Status::Ok();
}

}  // namespace decompiler

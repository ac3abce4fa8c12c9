// The statement block: pending values, folding into single uses, effect order
// and source-line placement of statements.
#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <utility>

#include "analysis/analysis.h"
#include "core/text.h"
#include "lines/lines.h"
#include "naming/naming.h"
#include "translate/translate.h"

namespace decompiler {

namespace {

// Whether a (possibly multi-line) text uses the identifier on any of its lines;
// each line is read on its own, so a comment or marker ends only its line.
bool mentionsName(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    if (identInText(text.substr(0, nl), name)) return true;
    // With no newline left, the piece just checked was the last one. Text that ends in a newline
    // leaves an empty view, which ends the loop instead.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return false;
}

// Takes the front entry without searching, so it is the earliest effect only while the list is
// ascending. -1 marks a value without effects, which callers test with `>= 0`.
int firstEffect(const Value& v) { return v.Effects.empty() ? -1 : v.Effects.front(); }

// Scans the whole list and so does not depend on its order. The -1 for an empty list is below any
// pc, so a value without effects cannot count as a conflict in `take`.
int maxEffect(const Value& v) {
  int m = -1;
  for (int e : v.Effects) m = std::max(m, e);
  return m;
}

// Per-call scratch of n elements: on the stack for the usual few operands, on the heap beyond.
template <class T, size_t N>
class scratch {
 public:
  scratch(size_t n, T init) {
    if (n <= N) {
      data_ = inline_.data();
    } else {
      heap_ = std::make_unique<T[]>(n);
      data_ = heap_.get();
    }
    // Only the first n elements are set; the rest of the inline array stays uninitialised and must
    // not be read.
    std::fill_n(data_, n, init);
  }
  // `data_` may point into the object's own `inline_`, so a copied pointer would refer to the
  // other object's storage.
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  T& operator[](size_t i) { return data_[i]; }

 private:
  std::array<T, N> inline_;
  std::unique_ptr<T[]> heap_;
  T* data_ = nullptr;
};

}  // namespace

// ---- library globals ----------------------------------------------------------------

Status requireGlobal(Function& fn, std::string_view name, int pc) {
  std::string key(name);
  bool clash = false;
  if (!fn.checkedGlobals.count(key)) {
    // The whole scope chain once per function; it does not change afterwards.
    clash = !shadowedGlobal(fn, {name}).empty();
    // Only a successful check is remembered. A name that clashed goes through the full scope
    // search again on its next request.
    if (!clash) fn.checkedGlobals.insert(std::move(key));
  } else {
    // Names that emission may still add: registers, hoisted locals, parameters
    // and upvalue bindings (each bounded by the prototype's own counts).
    for (const auto& [reg, n] : fn.regNames)
      if (n == name) clash = true;
    if (fn.hoisted.count(key)) clash = true;
    for (int i = 0; !clash && i < fn.proto.Parameters; ++i)
      if (fn.parameter(i) == name) clash = true;
    if (fn.bindings)
      for (const upvalueBinding& u : *fn.bindings)
        if (u.name == name) clash = true;
  }
  if (!clash) return Status::Ok();
  return DecompileError(
      formatMessage("Open value list at word %d needs the global %s, which a local shadows", pc,
                    std::string(name).c_str()));
}

block::block(Function* f) : fn(f) {}

// The member copy shares the pending values by pointer. Tables are copied deeply, because they can
// still change while pending and a change made in one block must not show in the other.
block block::clone() const {
  block c(*this);
  for (auto& [r, v] : c.pending)
    if (v->Table) v = deepCopyValue(*v);
  return c;
}

// ---- lookup -------------------------------------------------------------------------

int block::coverOf(int reg) const {
  // Steps back to the nearest holder at or below `reg` and looks at that one only, which is enough
  // as long as pending values do not overlap; `define` keeps them apart. A value of width 2 at
  // register 3 covers 3 and 4, so asking for 4 gives 3 and asking for 5 gives -1. An open list is
  // found only by its first register.
  auto it = pending.upper_bound(reg);
  if (it == pending.begin()) return -1;
  --it;
  if (it->first == reg) return reg;
  const Value& v = *it->second;
  if (!v.Multi && it->first + v.Width > reg) return it->first;
  return -1;
}

ValuePtr block::pendingAt(int reg) const {
  auto it = pending.find(reg);
  return it == pending.end() ? nullptr : it->second;
}

// ---- lines ----------------------------------------------------------------------------

int block::validSourceLine(int line) const {
  // 0 stands for "no usable line". Inside a nested function, a line before the one where the
  // function is defined is treated as unusable too.
  if (line < 1) return 0;
  if (!fn->main && fn->proto.LineDefined > 0 && line < fn->proto.LineDefined) return 0;
  return line;
}

bool block::exactMode() const { return fn->emitter && fn->emitter->exactBytecode; }

// The position used to sort writes: the first effect if there is one, otherwise the pc that
// produced the value.
int block::orderKey(const Value& v) const { return v.Effects.empty() ? v.Origin : v.Effects[0]; }

// Forgets snapshots of overwritten registers. An open list has no fixed end, so everything from
// `start` upwards goes; otherwise start 4 with width 2 removes just the entries for 4 and 5.
void block::dropSnapshots(int start, int width, bool multi) {
  if (valSnapshots.empty()) return;
  auto it = valSnapshots.lower_bound(start);
  if (multi) {
    valSnapshots.erase(it, valSnapshots.end());
  } else {
    valSnapshots.erase(it, valSnapshots.lower_bound(start + width));
  }
}

void block::appendText(std::string_view text) { appendSplit(lines, text); }

std::pair<int, int> block::lineRange(int first, int last, bool useLines,
                                     const std::vector<int>& effects) const {
  if (!hasLines()) return {0, 0};
  int lo = 0, hi = 0;
  auto see = [&](int pc) {
    int l = validLineOfPC(pc);
    if (l <= 0) return;
    if (lo == 0 || l < lo) lo = l;
    hi = std::max(hi, l);
  };
  if (useLines) {
    see(first);
    see(last);
  }
  for (int e : effects) see(e);
  return {lo, hi};
}

void block::emitLineGap(int lo, int hi) {
  if (!hasLines() || lo <= 0) return;
  if (exactMode()) {
    // In exact mode each statement with a known line gets its own tag, even when no line was
    // skipped.
    lines.push_back(makeExactLineTag(lo));
  } else if (lastLine > 0 && lo > lastLine + 1 && !lines.empty() &&
             lines.back() != kLineGapSentinel) {
    lines.emplace_back(kLineGapSentinel);
  }
  lastLine = std::max(lastLine, hi >= 1 ? hi : lo);
}

// ---- statements -------------------------------------------------------------------------

Status block::statementAtBounds(std::string text, const std::vector<int>& effects, int first,
                                int last, bool useLines, int minLine, int maxLine) {
  // Pending values whose effects come earlier must be printed first, or the program would run them
  // after this statement. This can recurse through `flush` and `assign`; it ends because each
  // value leaves `pending` before it is written.
  if (!effects.empty()) KR_TRY(flushBefore(*std::min_element(effects.begin(), effects.end())));
  auto [lo, hi] = lineRange(first, last, useLines, effects);
  // The caller's bounds only widen the range: `minLine` lowers `lo` or fills in an unknown one,
  // and `maxLine` can only raise `hi`.
  if (minLine > 0 && (lo == 0 || minLine < lo)) lo = minLine;
  hi = std::max(hi, maxLine);
  emitLineGap(lo, hi);
  // A statement that begins with "(" would continue the one before it as a call. Only an earlier
  // statement needs the ";": a block cannot begin with one (there is no empty statement), and
  // line markers are no statements.
  if (!text.empty() && text[0] == '(' &&
      std::any_of(lines.rbegin(), lines.rend(), [](const std::string& l) {
        return !trimSpace(l).empty() && !isLineSentinel(l);
      })) {
    text.insert(text.begin(), ';');
  }
  // Each entry of `lines` is meant to hold one line, so multi-line text is split before it is
  // added.
  if (text.find('\n') == std::string::npos) {
    lines.push_back(std::move(text));
  } else {
    appendText(text);
  }
  return Status::Ok();
}

// Without a pc, the statement's line comes from its effects alone; if there are none, it is placed
// without line information.
Status block::statement(const std::string& text, const std::vector<int>& effects) {
  return statementAtBounds(text, effects, 0, 0, false, 0, 0);
}

Status block::statementAt(const std::string& text, const std::vector<int>& effects, int pc) {
  return statementAtBounds(text, effects, pc, pc, true, 0, 0);
}

Status block::finishReturnAt(std::string text, const std::vector<int>& effects, int first,
                             int last) {
  // Values are visited in the order they were produced, not by register. The list is a copy
  // because `flush` changes `pending` and may write further values, hence the new lookup for each
  // entry.
  std::vector<std::pair<int, int>> order;  // (origin, reg)
  for (const auto& [r, v] : pending) order.emplace_back(v->Origin, r);
  std::sort(order.begin(), order.end());
  for (const auto& [origin, r] : order) {
    ValuePtr v = pendingAt(r);
    if (v && !v->Effects.empty()) KR_TRY(flush(r));
  }
  // What remains has no effects, and nothing after the return can read it, so it is dropped
  // unwritten.
  pending.clear();
  pendingMulti = packedMulti = -1;
  // A negative `first` falls back to `last`, and a negative `last` turns off placement by pc,
  // leaving the lines of the effects.
  return statementAtBounds(std::move(text), effects, first >= 0 ? first : last, last, last >= 0, 0,
                           0);
}

void block::emit(std::string_view text) {
  // Zero turns off gap detection for the next statement, since the inserted text has no known
  // line. Snapshots are dropped because this text may have changed the registers they describe.
  lastLine = 0;
  valSnapshots.clear();
  appendText(text);
}

void block::emitLines(const std::vector<std::string>& ls) {
  lastLine = 0;
  valSnapshots.clear();
  lines.insert(lines.end(), ls.begin(), ls.end());
}

void block::emitLines(std::vector<std::string>&& ls) {
  lastLine = 0;
  valSnapshots.clear();
  // With nothing printed yet, the whole vector is taken over instead of moving the strings one by
  // one.
  if (lines.empty()) {
    lines = std::move(ls);
    return;
  }
  lines.insert(lines.end(), std::make_move_iterator(ls.begin()), std::make_move_iterator(ls.end()));
}

// Unlike `emit`, this keeps `lastLine` and the snapshots, so it suits only text that leaves both
// valid.
void block::emitRaw(std::string_view text) { appendText(text); }

// ---- writing values -------------------------------------------------------------------

Status block::assign(int start, const ValuePtr& vin, const std::vector<int>& effects) {
  ValuePtr v = finish(vin);
  int width = v->Width;
  dropSnapshots(start, width, v->Multi);
  // Writing anything but a plain nil ends the "holds an explicit nil" mark of each written
  // register.
  if (v->Text != "nil") {
    for (int r = start; r < start + width; ++r) nilRegs.erase(r);
  }
  // An open list cannot go into a fixed number of registers, so it is packed into a helper table.
  // `table.pack` also stores the count in `.n`, which `read` needs to unpack lists that contain
  // nils.
  if (v->Multi) {
    KR_TRY(requireGlobal(*fn, "table", v->LastPC));
    std::string h = fn->helper("multi");
    return statementAtBounds(h + " = table.pack(" + v->Text + ")", effects, v->Origin, v->LastPC,
                             true, 0, 0);
  }
  std::vector<std::string> targets;
  targets.reserve(static_cast<size_t>(std::max(width, 1)));
  for (int r = start; r < start + width; ++r) {
    KR_ASSIGN_OR_RETURN(std::string t, fn->writeText(r));
    targets.push_back(std::move(t));
  }
  if (width == 1) {
    const std::string& target = targets[0];
    bool generated = isGeneratedReg(target, fn->prefix);
    if (startsWith(v->Text, "function(")) {
      std::string nm = v->DebugName;
      // A name is derived from the definition only when the value has no debug name and the target
      // still has a generated register name.
      if (nm.empty() && generated) nm = fn->locVarNameAtDef(start, v->LastPC, v->Origin, effects);
      fn->closureHints.push_back({target, nm, v->Native, true});
    } else if (generated) {
      std::string nm = fn->locVarNameAtDef(start, v->LastPC, v->Origin, effects);
      if (!nm.empty()) fn->closureHints.push_back({target, nm, false, false});
    }
    // The short form, such as `x += 1`, is valid only when the left operand is the very text being
    // assigned to. It updates the existing variable, so it returns before a fresh `local` is
    // considered.
    if (!v->CompoundOp.empty() && v->CompoundLeft == target) {
      fn->assignedRegs[start] = true;
      return statementAtBounds(target + " " + v->CompoundOp + "= " + v->CompoundRight, effects,
                               v->Origin, v->LastPC, true, v->StartLine, v->EndLine);
    }
  }
  // A fresh `local` is visible only until the region ends, so it is used only if the last covered
  // definition lies inside. With a region of 10 to 20, a value at pc 12 covered up to 15 is
  // declared; covered up to 20 it is not, because `regionEnd` is exclusive. The register must also
  // be a parameter or have been assigned before.
  bool declare = false;
  if (inRegion && width == 1 && fn->normalEmission() && !fn->isBoxed(start) &&
      isGeneratedReg(targets[0], fn->prefix) && fn->snapshotRoom() &&
      (fn->assignedRegs.count(start) || start < fn->proto.Parameters)) {
    auto it = fn->valCaptureDefCap.find(coveredKey{v->LastPC, start});
    if (it != fn->valCaptureDefCap.end()) {
      int d = it->second;
      declare = regionStart <= v->LastPC && v->LastPC <= d && d < regionEnd;
    }
  }
  for (int r = start; r < start + width; ++r) fn->assignedRegs[r] = true;
  std::string text = v->Text;
  int minLine = v->StartLine;
  if (width == 1 && v->Choice && v->Choice->Cond && hasLines()) {
    const Value& c = *v->Choice->Cond;
    if (0 < c.StartLine && c.StartLine < c.EndLine && lastLine > 0 && c.StartLine == lastLine + 2 &&
        startsWith(text, "if ")) {
      std::string t = "if\n    ";
      if (exactMode()) t += makeExactLineTag(c.StartLine) + "\n    ";
      t += text.substr(3);
      text = std::move(t);
      minLine = c.StartLine - 1;
    }
  }
  std::string stmt;
  if (declare && v->Closure && mentionsName(text, targets[0])) {
    // A function that reads its own register: a fresh `local x = function`
    // would bind the x inside it to the earlier local of that register.
    fn->snapshots++;
    if (startsWith(text, "function(")) {
      // Cutting 8 characters removes the word `function` and keeps the parameter list. In `local
      // function x(...)` the name is already in scope inside the body.
      stmt = std::string(v->Native ? "@native " : "") + "local function " + targets[0] +
             text.substr(8);
    } else {
      // For other text the local is declared on its own first, so that the function inside the
      // expression binds to it.
      KR_TRY(statementAtBounds("local " + targets[0], {}, v->Origin, v->Origin, true, minLine, 0));
      stmt = targets[0] + " = " + text;
    }
  } else if (declare) {
    fn->snapshots++;
    stmt = "local " + targets[0] + " = " + text;
  } else {
    size_t total = text.size() + 3;
    for (const auto& t : targets) total += t.size() + 2;
    stmt.reserve(total);
    for (size_t i = 0; i < targets.size(); ++i) {
      if (i) stmt += ", ";
      stmt += targets[i];
    }
    stmt += " = ";
    stmt += text;
  }
  return statementAtBounds(std::move(stmt), effects, v->Origin, v->LastPC, true, minLine,
                           v->EndLine);
}

Status block::flush(int reg) {
  auto it = pending.find(reg);
  if (it == pending.end()) return Status::Ok();
  ValuePtr v = std::move(it->second);
  // The value leaves `pending` before anything is written, so the flushes triggered below cannot
  // find it again and recurse forever.
  pending.erase(it);
  if (v->Multi && pendingMulti == reg) pendingMulti = -1;
  // Earlier effects go out first and, when line information exists, so do values from earlier
  // lines that cannot move down to this one.
  int e = firstEffect(*v);
  int o = hasLines() ? v->Origin : -1;
  if (e >= 0 || o >= 0) KR_TRY(flushBeforeOrdered(e, o));
  KR_TRY(assign(reg, v, v->Effects));
  // Set after the write: from here on the list lives in the helper table, and `read` unpacks it
  // from there.
  if (v->Multi) packedMulti = reg;
  return Status::Ok();
}

Status block::flushBeforeOrdered(int before, int linePC) {
  int L = (linePC >= 0 && hasLines()) ? lineAt(linePC) : 0;
  // Each round writes one pending value, so the loop ends.
  while (true) {
    // Picks the value with the smallest key and scans again after each write, because a flush may
    // remove others too. With `before` 20 and first effects 12, 8 and 25, it writes 8, then 12,
    // and leaves 25 pending.
    int bestReg = -1, bestKey = 0;
    for (const auto& [r, v] : pending) {
      int key;
      int fe = firstEffect(*v);
      if (before >= 0 && fe >= 0 && fe < before) {
        key = fe;
      } else if (L > 0 && v->Origin < linePC && mustFlushBeforeLine(r, *v, L, linePC)) {
        key = orderKey(*v);
      } else {
        continue;
      }
      if (bestReg < 0 || key < bestKey) {
        bestReg = r;
        bestKey = key;
      }
    }
    if (bestReg < 0) return Status::Ok();
    KR_TRY(flush(bestReg));
  }
}

bool block::mustFlushBeforeLine(int reg, const Value& v, int line, int pc) {
  // Open lists and values wider than one register are not forced out by line order; only their
  // effects can do that.
  if (!hasLines() || line <= 0 || v.Multi || v.Width != 1) return false;
  int o = lineAt(v.Origin);
  // Only a value from a strictly earlier, known line is at issue, and it may stay pending if it
  // can be inlined across the lines between.
  if (0 < o && o < line) return !canInlineAcrossLines(reg, v, line, pc);
  return false;
}

Status block::flushBefore(int pc) {
  return hasLines() ? flushBeforeOrdered(pc, pc) : flushBeforeOrdered(pc, -1);
}

Status block::flushBeforeLine(int pc) {
  if (!hasLines()) return Status::Ok();
  // The -1 disables the effect test, leaving only line order to decide.
  return flushBeforeOrdered(-1, pc);
}

// Writes out values whose expressions read registers about to change. If register 5 is pending as
// an expression over register 2, it must be printed before 2 is overwritten, or it would read the
// new contents.
Status block::flushReaders(int start, int width) {
  if (pending.empty()) return Status::Ok();
  const regMask range = maskBits(start, width);
  scratch<int, 16> regs(pending.size(), 0);
  size_t count = 0;
  for (const auto& [r, v] : pending)
    if (!v->Regs.And(range).isZero()) regs[count++] = r;
  // The registers were collected first because `flush` edits the map; one flush can also write a
  // later entry, so each is looked up again.
  for (size_t i = 0; i < count; ++i)
    if (pending.count(regs[i])) KR_TRY(flush(regs[i]));
  return Status::Ok();
}

Status block::flushAll() {
  // Neither a pending nor a packed open list may pass a control-flow boundary, as its consumer
  // must follow in the same straight run of code.
  if (pendingMulti >= 0 || packedMulti >= 0)
    return UnstructuredControlFlowError("Open result list crosses a control-flow boundary");
  while (!pending.empty()) {
    int bestReg = -1, bestKey = 0;
    for (const auto& [r, v] : pending) {
      // Written in order of effect or origin, since register order says nothing about program
      // order.
      int key = orderKey(*v);
      if (bestReg < 0 || key < bestKey) {
        bestReg = r;
        bestKey = key;
      }
    }
    KR_TRY(flush(bestReg));
  }
  return Status::Ok();
}

// ---- define ---------------------------------------------------------------------------

Status block::define(int start, ValuePtr v, int pc) {
  int width = std::max(v->Width, 1);
  if (!fn->validRegister(start) || !fn->validRegister(start + width - 1)) {
    KR_TRY(fn->registerIndex(start));
    KR_TRY(fn->registerIndex(start + width - 1));
  }
  if (v->Multi) {
    dropSnapshots(start, width, true);
  } else {
    int s = variableStart();
    // An open list fills every register from `s` upwards. With `s` at 4, writing register 3 is
    // fine, while writing 5, or a pair starting at 3, would destroy part of the list.
    if (s >= 0 && s < start + width)
      return UnstructuredControlFlowError("Open result list is overwritten before use");
    dropSnapshots(start, width, false);
  }
  // Must come before the overwritten values are handled: a reader may still need the old contents
  // of these registers.
  KR_TRY(flushReaders(start, width));

  // Values that share a register with the new one. A value wider than one
  // register is found from any register it fills; it is dropped only when the
  // new value overwrites all of them, otherwise it is written out first.
  scratch<int, 16> covering(pending.size(), 0);
  size_t coveringCount = 0;
  for (const auto& [h, w] : pending) {
    if (w->Multi) continue;
    if (h < start + width && h + w->Width > start) covering[coveringCount++] = h;
  }
  for (size_t k = 0; k < coveringCount; ++k) {
    const int h = covering[k];
    auto it = pending.find(h);
    if (it == pending.end()) continue;
    ValuePtr w = it->second;
    // A new value on registers 3 and 4 fully replaces one held in 4, but only half of a pair
    // starting at 2; that pair must be written out so that 2 keeps its value.
    bool whole = h >= start && h + w->Width <= start + width;
    // A value without effects that is wholly overwritten can vanish, because its readers were
    // written out just above.
    if (w->Effects.empty()) {
      if (whole) {
        pending.erase(it);
      } else {
        KR_TRY(flush(h));
      }
      continue;
    }
    // The result is lost but the effects must still happen: a call stands as a statement by
    // itself, while another expression needs an assignment to be valid, hence `local _`. If
    // neither form is available, the value is written to its register as usual.
    if (whole && fn->normalEmission()) {
      if (w->Call) {
        pending.erase(h);
        KR_TRY(statementAtBounds(finish(w)->Text, w->Effects, w->Origin, w->LastPC, true, 0, 0));
        continue;
      }
      if (w->Width == 1 && fn->snapshotRoom()) {
        pending.erase(h);
        fn->snapshots++;
        KR_TRY(statementAtBounds("local _ = " + finish(w)->Text, w->Effects, w->Origin, w->LastPC,
                                 true, 0, 0));
        continue;
      }
    }
    KR_TRY(flush(h));
  }

  if (inRegion && hasLines()) KR_TRY(flushBeforeLine(pc));

  // A value nobody else holds is stamped in place; a shared one is copied, so that its other
  // holders keep their own.
  ValuePtr nv = v.use_count() == 1 ? std::move(v) : std::make_shared<Value>(*v);
  nv->Origin = pc;
  nv->LastPC = pc;
  stampLine(nv.get(), validLineOfPC(pc));
  const facts& f = fn->F();
  regMask regs = maskBits(start, width);

  // In these cases the value is not held back: it is written at once, with its own pc added as an
  // effect so that the write keeps its place among the other effects.
  bool exposedNow = !f.exposedIn[pc].And(regs).isZero() || !f.exposedOut[pc].And(regs).isZero();
  if (fn->mode == NamingMode::Dispatch || exposedNow) {
    std::vector<int> eff = nv->Effects;
    eff.push_back(pc);
    return assign(start, nv, eff);
  }

  const Instruction* ins = f.instructions.find(pc);
  bool isLoadNil = ins && ins->op == Op::LOADNIL;
  bool normal = fn->normalEmission();
  bool lines1 = inRegion && hasLines() && width == 1 && normal;

  // Nothing reads the registers after this pc. An open list is not judged this way, as its extent
  // is unknown.
  bool dead = !nv->Multi && f.liveOut[pc].And(regs).isZero();
  if (dead) {
    if (lines1) {
      // With line information, a dead nil load is still printed and marked in `nilRegs`, so that a
      // later dead write to the same register is printed too instead of disappearing.
      if (isLoadNil) {
        nilRegs[start] = true;
        return assign(start, nv, {pc});
      }
      if (nilRegs.count(start)) {
        std::vector<int> eff = nv->Effects.empty() ? std::vector<int>{pc} : nv->Effects;
        return assign(start, nv, eff);
      }
    }
    if (inRegion && nv->Closure && width == 1 && normal) return assign(start, nv, {pc});
    if (!nv->Effects.empty()) {
      // An assignment is preferred when the expression suggests a name; otherwise a call is
      // printed bare and other effects go to `local _`.
      if (lines1 && !inferNameFromRHS(nv->Text).empty()) return assign(start, nv, nv->Effects);
      if (nv->Call) return statementAtBounds(finish(nv)->Text, nv->Effects, pc, pc, true, 0, 0);
      if (width == 1 && normal && fn->snapshotRoom()) {
        fn->snapshots++;
        return statementAtBounds("local _ = " + finish(nv)->Text, nv->Effects, pc, pc, true, 0, 0);
      }
      return assign(start, nv, nv->Effects);
    }
    if (nv->Table && lines1 && fn->snapshotRoom()) {
      // Looks for another write to this register, a parameter counting as one. If there is one,
      // the unread table gets a new name of its own, so that the variable shared with the other
      // writes is left untouched.
      bool otherWrite = start < fn->proto.Parameters;
      if (!otherWrite) {
        for (int p : f.pcOrder) {
          if (p != pc && f.writes[p].has(start)) {
            otherWrite = true;
            break;
          }
        }
      }
      if (otherWrite) {
        fn->snapshots++;
        std::string nm = fn->freshDeadRegName();
        return statementAtBounds("local " + nm + " = " + finish(nv)->Text, {}, pc, pc, true, 0, 0);
      }
      return assign(start, nv, {pc});
    }
    // A dead value without effects that no case above keeps produces no output.
    return Status::Ok();
  }

  // Decides whether this nil will be folded into its single later use: on the same line, as a call
  // argument, as a list item or in a table store. The last three require the called value or the
  // table to be pending from before the nil. The nil is held pending either way; only one not
  // consumed is marked in `nilRegs`.
  if (lines1 && isLoadNil) {
    bool consumed = false;
    if (f.defUse) {
      auto [u, ok] = f.defUse->SingleUse(pc, start);
      const Instruction* ui = ok && u > pc ? f.instructions.find(u) : nullptr;
      if (ui && !closureOps.has(ui->op)) {
        int lp = lineAt(pc);
        if (lp > 0 && lp == lineAt(u)) {
          consumed = true;
        } else if (callOps.has(ui->op) && ui->A < start) {
          ValuePtr pv = pendingAt(ui->A);
          consumed = pv && pv->Origin < pc;
        } else if (ui->op == Op::SETLIST && ui->A != start) {
          ValuePtr pv = pendingAt(ui->A);
          consumed = pv && pv->Table && pv->Origin < pc;
        } else if (tableStoreOps.has(ui->op) && ui->B != start) {
          ValuePtr pv = pendingAt(ui->B);
          consumed = pv && pv->Table && pv->Origin < pc;
        }
      }
    }
    if (!consumed) nilRegs[start] = true;
  }
  const bool multi = nv->Multi;
  pending[start] = std::move(nv);
  // A new open list replaces any packed one, so at most one source is current for the next
  // variable-length read.
  if (multi) {
    pendingMulti = start;
    packedMulti = -1;
  }
  return Status::Ok();
}

// ---- take -----------------------------------------------------------------------------

bool block::inlinable(const operand& op, const Value& v, listRef<operand> operands,
                      const regMask& kill) {
  int same = 0;
  for (const operand& o : operands)
    if (o.reg == op.reg) ++same;
  // A register named by two operands cannot take the expression, which would then be evaluated
  // twice.
  if (same != 1) return false;
  // The shape must match exactly, and the depth limit keeps nested expressions from growing
  // without bound.
  if (!v.Inline || v.Multi != op.multi || v.Width != op.width || v.Depth > 31) return false;
  if (op.pure && !v.Effects.empty()) return false;
  // A function literal or table constructor cannot be called or indexed directly without
  // parentheses.
  if (op.prefix && (v.Table || startsWith(v.Text, "function") || startsWith(v.Text, "{")))
    return false;
  if (hasLines()) {
    int o = lineAt(v.Origin), u = lineAt(op.pc);
    if (0 < o && o < u && !canInlineAcrossLines(op.reg, v, u, op.pc)) return false;
  }
  const facts& f = fn->F();
  // Folding removes the variable, so nobody may read the register later. If it is read at pc 10
  // and again at 14 it is still live after 10 and is not folded, unless the instruction itself or
  // `kill` overwrites it.
  regMask live = f.liveOut[op.pc].andNot(f.defs[op.pc]).andNot(kill);
  return live.And(maskBits(op.reg, op.width)).isZero();
}

Result<ValuePtr> block::read(const operand& op) {
  if (op.multi) {
    if (packedMulti >= 0) {
      // The list may have been packed from a lower register than the consumer starts at. Packed at
      // 4 and read from 6, `k` is 3, which skips the first two results. A consumer starting below
      // the list gives `k` under 1 and fails.
      int k = op.reg - packedMulti + 1;
      if (k < 1) return UnstructuredControlFlowError("Open result list starts after its consumer");
      KR_TRY(requireGlobal(*fn, "table", op.pc));
      std::string h = fn->helper("multi");
      packedMulti = -1;
      ValuePtr v =
          newValue("table.unpack(" + h + ", " + std::to_string(k) + ", " + h + ".n)", kPrecName);
      v->Expands = true;
      v->Multi = true;
      return v;
    }
    return UnstructuredControlFlowError("Variable-length operand has no producer");
  }
  if (op.width > 1) return UnstructuredControlFlowError("Tuple operand has no producer");
  KR_ASSIGN_OR_RETURN(std::string text, fn->readText(op.reg));
  ValuePtr v = newValue(std::move(text), kPrecName);
  v->Regs = maskOf(op.reg);
  // Reading an exposed register counts as an effect at this pc, so the read is not moved past
  // other effects.
  if (fn->F().exposedIn[op.pc].has(op.reg)) v->Effects.push_back(op.pc);
  auto [proto, found] = closureProtoAtPC(fn->facts_.get(), op.reg, op.pc, fn->proto);
  if (found && proto >= 0) v->CalleeProto = proto;
  return v;
}

Result<std::vector<ValuePtr>> block::take(listRef<operand> operands, listRef<int> effects, bool raw,
                                          listRef<int> prior, const regMask& excluded,
                                          const regMask& kill) {
  int s = variableStart();
  for (const operand& op : operands) {
    const int last = op.reg + std::max(op.width, 1) - 1;
    if (!fn->validRegister(op.reg) || !fn->validRegister(last)) {
      KR_TRY(fn->registerIndex(op.reg));
      KR_TRY(fn->registerIndex(last));
    }
    // A fixed operand may not reach into the registers of an open list, whose contents there have
    // no definite position.
    if (s >= 0 && !op.multi && s < op.reg + op.width)
      return UnstructuredControlFlowError("Open result list is read as a fixed register");
  }
  // A pending value that fills several registers folds only into a read of
  // exactly its registers; any other read of one of them writes it out first.
  for (const operand& op : operands) {
    for (int r = op.reg; r < op.reg + std::max(op.width, 1); ++r) {
      int h = coverOf(r);
      if (h < 0) continue;
      const Value& w = *pending.find(h)->second;
      if (w.Width > 1 && !(h == op.reg && w.Width == op.width)) KR_TRY(flush(h));
    }
  }

  const size_t n = operands.size();
  scratch<char, 8> isCand(n, 0);
  // Each round picks the operands that can fold and tests the resulting effect order. If it fails,
  // one pending value is written out and the choice is made anew, so the loop ends at the latest
  // when no value with effects is left to write.
  while (true) {
    regMask candRegs;
    // The effect sequence prior, candidates' effects in operand order, then own effects: only
    // whether it is empty, its first element and whether it is sorted matter.
    bool any = false, ordered = true;
    int front = 0, prev = 0;
    auto see = [&](const auto& list) {
      for (int e : list) {
        if (!any) {
          any = true;
          front = e;
        } else if (e < prev) {
          ordered = false;
        }
        prev = e;
      }
    };
    see(prior);
    for (size_t i = 0; i < n; ++i) {
      const operand& op = operands[i];
      auto it = pending.find(op.reg);
      isCand[i] = it != pending.end() && inlinable(op, *it->second, operands, kill);
      if (isCand[i]) {
        candRegs.add(op.reg);
        see(it->second->Effects);
      }
    }
    see(effects);
    if (!any) break;
    bool conflict = false;
    if (ordered) {
      for (const auto& [r, v] : pending) {
        if (candRegs.has(r) || excluded.has(r)) continue;
        // Suppose a candidate has effect 5, another pending value 7 and the consumer 9. Folding
        // the candidate would leave 7 on the wrong side of 5 or 9. So 5 is written out first; next
        // round the sequence starts at 9, 7 lies before it, and the loop ends.
        if (maxEffect(*v) >= front) {
          conflict = true;
          break;
        }
      }
      if (!conflict) break;
    }
    int bestReg = -1, bestKey = 0;
    for (const auto& [r, v] : pending) {
      // Excluded registers are neither seen as a conflict nor written out here.
      if (v->Effects.empty() || excluded.has(r)) continue;
      int key = v->Effects.front();
      if (bestReg < 0 || key < bestKey) {
        bestReg = r;
        bestKey = key;
      }
    }
    // The order is still wrong and there is nothing left to write out, so the expression cannot be
    // built.
    if (bestReg < 0) return UnstructuredControlFlowError("Expression effects cannot be ordered");
    KR_TRY(flush(bestReg));
  }

  // Folded values leave `pending` before the other holders are flushed, so those flushes cannot
  // print them as statements.
  std::vector<ValuePtr> taken(n);
  for (size_t i = 0; i < n; ++i) {
    if (!isCand[i]) continue;
    auto it = pending.find(operands[i].reg);
    taken[i] = it->second;
    if (taken[i]->Multi && pendingMulti == operands[i].reg) pendingMulti = -1;
    pending.erase(it);
  }

  scratch<int, 8> callee(n, -1);
  // Holders of the other operands' registers (at most one per operand).
  scratch<int, 8> others(n, 0);
  size_t otherCount = 0;
  for (size_t i = 0; i < n; ++i) {
    if (isCand[i]) continue;
    int h = coverOf(operands[i].reg);
    if (h < 0) continue;
    const Value& w = *pending.find(h)->second;
    // Flushing discards the pending value, so its known callee is saved here and handed to the
    // register read that replaces it.
    if (w.CalleeProto >= 0) callee[i] = w.CalleeProto;
    if (std::find(&others[0], &others[0] + otherCount, h) == &others[0] + otherCount)
      others[otherCount++] = h;
  }
  if (otherCount > 0) {
    // Holders are written in program order, with the register number breaking ties. One flush may
    // write another holder, hence the check before each.
    std::sort(&others[0], &others[0] + otherCount, [&](int a, int b) {
      int ka = orderKey(*pending.find(a)->second), kb = orderKey(*pending.find(b)->second);
      return ka != kb ? ka < kb : a < b;
    });
    for (size_t k = 0; k < otherCount; ++k)
      if (pending.count(others[k])) KR_TRY(flush(others[k]));
  }

  for (size_t i = 0; i < n; ++i) {
    if (isCand[i]) {
      if (!raw && taken[i]->Table) taken[i] = finish(taken[i]);
      continue;
    }
    // Read only after the flushes, so that the name refers to the value just written. A callee
    // found by `read` takes precedence over the saved one.
    KR_ASSIGN_OR_RETURN(ValuePtr v, read(operands[i]));
    if (v->CalleeProto < 0 && callee[i] >= 0) v->CalleeProto = callee[i];
    taken[i] = std::move(v);
  }
  return taken;
}

}  // namespace decompiler

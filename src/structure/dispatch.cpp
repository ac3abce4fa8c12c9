// The dispatch-loop fallback. Every register lives in a one-element box of the
// register table; a `while` loop over a pc variable picks the block of
// straight-line code that starts at the current pc by a binary search written
// as nested `if` statements, and each block ends by assigning the next pc or by
// returning. Numeric and generic `for` loops stay `for` statements whose bodies
// are nested dispatch loops; a jump may leave such a body but never enter one.
#include "structure/dispatch.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "structure/control.h"
#include "structure/internal.h"
#include "structure/structure.h"
#include "translate/block.h"
#include "translate/function.h"

namespace decompiler {

namespace {

// A text shorter than the prefix compares unequal, because `substr` clamps its length instead of
// failing.
bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string num(int64_t v) { return std::to_string(v); }

void appendIndented(Lines& out, const Lines& in) { indentLinesInto(out, in); }

// The branch target of a boundary-making instruction: its jump target, or the
// skip target of a LOADB.
bool branchTarget(const Function& fn, const Instruction& ins, int& t) {
  // The name test covers conditional and unconditional jumps alike. A numeric loop preparation
  // counts too, since it jumps past the loop when there are no rounds to run; loop latches and
  // generic preparations give false here.
  if (beginsWith(ins.Name(), "JUMP") || ins.op == Op::FORNPREP) {
    t = fn.target(ins);
    return true;
  }
  // C counts the words skipped after the LOADB: at word 4 with C = 1, the next pc is 5 and the
  // target is 6.
  if (ins.op == Op::LOADB && ins.C != 0) {
    t = ins.NextPC() + ins.C;
    return true;
  }
  return false;
}

// Whether a line calls table.pack or table.unpack (the statement block writes
// them for open lists that a single-instruction walk may produce).
bool callsLibraryTable(std::string_view line) {
  for (std::string_view fname :
       {std::string_view("table.pack("), std::string_view("table.unpack(")}) {
    size_t at = 0;
    while ((at = line.find(fname, at)) != std::string_view::npos) {
      // A match that is the tail of a longer name or a field access does not count:
      // `mytable.pack(` and `x.table.pack(` are passed over, and the search goes on behind them.
      if (at == 0 || !(isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_' ||
                       line[at - 1] == '.'))
        return true;
      at += fname.size();
    }
  }
  return false;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------

Result<dispatcher> newDispatcher(Function& fn) {
  dispatcher d;
  d.fn = &fn;
  d.emitter = fn.emitter;
  d.stackSize = fn.proto.StackSize;
  d.parameters = fn.proto.Parameters;
  d.variadic = fn.proto.Variadic;
  const facts& f = fn.F();
  d.instructions = &f.instructions;
  d.prefix = fn.prefix;
  d.pcVar = d.prefix + "_pc";
  d.topVar = d.prefix + "_top";
  d.registersVar = d.prefix + "_registers";
  d.indexVar = d.prefix + "_slot";
  const int words = static_cast<int>(fn.proto.Code.size());
  // One bit more than there are code words, so that the end of the code can be marked as a
  // boundary like any other pc.
  d.boundaries.resize(static_cast<size_t>(words) + 1);
  d.boundaries.set(0);
  d.boundaries.set(words);

  for (int pc : f.pcOrder) {
    const Instruction* ins = f.instructionAt(pc);
    if (!ins) continue;
    // Both outcomes of a jump are marked, because either pc may be assigned to the pc variable,
    // and the switch accepts only pcs at which a block starts.
    if (beginsWith(ins->Name(), "JUMP")) {
      d.boundaries.set(fn.target(*ins));
      d.boundaries.set(ins->NextPC());
    } else if (ins->op == Op::LOADB && ins->C != 0) {
      d.boundaries.set(ins->NextPC() + ins->C);
      d.boundaries.set(ins->NextPC());
    } else if (ins->op == Op::RETURN) {
      d.boundaries.set(ins->NextPC());
    } else if (forPrepOps.has(ins->op)) {
      d.boundaries.set(pc);
      d.boundaries.set(fn.target(*ins));
      // The facts hold the first matching loop instruction of the preparation;
      // it is checked again here because the loop's shape is relied on below.
      // Its branch target is the body start or, when the compiler threaded it
      // through a jump at the body start, where that jump leads: each round of
      // the loop below starts at the body start, which leads to the same place.
      const Instruction* latch = f.latchOf(pc);
      Op want = ins->op == Op::FORNPREP ? Op::FORNLOOP : Op::FORGLOOP;
      // The latch must be of the matching kind, use the same base register and lie at or after the
      // body start. A latch exactly at the body start is accepted: that is an empty body, for
      // which `region` gives no lines.
      if (!latch || latch->op != want || latch->A != ins->A || latch->PC < ins->NextPC())
        return DecompileError(formatMessage("Invalid for-loop latch at word %d", pc));
      d.loops.emplace(pc, *latch);
      d.boundaries.set(latch->NextPC());
    }
  }

  // Jumps may leave for-loop bodies but never enter one: the loops around a
  // branch target must be a prefix of the loops around the branch.
  if (!d.loops.empty()) {
    struct range {
      int lo, hi;
    };
    // A body runs from the word after the preparation up to, but not including, the word after the
    // latch. The latch therefore counts as inside, so a jump to it from the body stays within the
    // loop, while the preparation itself lies outside.
    std::vector<range> bodies;  // ascending by preparation pc (map order)
    bodies.reserve(d.loops.size());
    for (const auto& [prep, latch] : d.loops) {
      const Instruction* p = f.instructionAt(prep);
      bodies.push_back({p->NextPC(), latch.NextPC()});
    }
    std::vector<int> from, to;
    for (int pc : f.pcOrder) {
      const Instruction* ins = f.instructionAt(pc);
      int t = 0;
      if (!ins || !branchTarget(fn, *ins, t)) continue;
      from.clear();
      to.clear();
      for (size_t i = 0; i < bodies.size(); ++i) {
        if (pc >= bodies[i].lo && pc < bodies[i].hi) from.push_back(static_cast<int>(i));
        if (t >= bodies[i].lo && t < bodies[i].hi) to.push_back(static_cast<int>(i));
      }
      // With loops {0, 1} around the branch, a target inside {0} just leaves the inner loop and
      // passes; a target inside {0, 2} enters a sibling loop and is refused. The size test has to
      // come first, since `std::equal` would otherwise read past the end of `from`.
      if (to.size() > from.size() || !std::equal(to.begin(), to.end(), from.begin()))
        return DecompileError(
            formatMessage("Branch enters an inactive for-loop body at word %d", pc));
    }
  }
  return d;
}

// ---- names -----------------------------------------------------------------------------

Result<std::string> dispatcher::reg(int r) const {
  // The index is checked before any text is made, so a register outside the frame becomes an error
  // value instead of an access to a box that `setup` never creates.
  KR_TRY(fn->registerIndex(r));
  return fn->readText(r);
}

std::string dispatcher::args() { return fn->helper("args"); }
std::string dispatcher::multi() { return fn->helper("multi"); }

// ---- prologue --------------------------------------------------------------------------

Result<Lines> dispatcher::setup() {
  // Boxes must exist before the parameters are stored into them. With a stack size of 5 the
  // emitted loop runs from 0 to 4, one box per register of the frame.
  Lines out;
  out.push_back("local " + registersVar + " = {}");
  out.push_back("for " + indexVar + " = 0, " + num(stackSize - 1) + " do");
  out.push_back("    " + registersVar + "[" + indexVar + "] = {}");
  out.push_back("end");
  for (int i = 0; i < parameters; ++i) {
    KR_ASSIGN_OR_RETURN(std::string r, reg(i));
    out.push_back(r + " = " + fn->parameter(i));
  }
  // The top variable is exclusive: it names the slot after the last live one. Its resting value is
  // the stack size, and an open list of values moves it until a consumer puts it back.
  out.push_back("local " + pcVar + " = 0; local " + topVar + " = " + num(stackSize));
  return out;
}

// ---- the loop --------------------------------------------------------------------------

Result<Lines> dispatcher::region(int from, int to) {
  // Blocks are collected in ascending order of their start pc, which the binary search in
  // `switchBlocks` relies on.
  std::vector<dispatchBlock> blocks;
  int c = from;
  while (c < to) {
    dispatchBlock blk;
    blk.start = c;
    int d = c;
    for (;;) {
      const Instruction* ins = instructions->find(d);
      if (!ins || d >= to)
        return DecompileError(formatMessage("Invalid block boundary at word %d", d));
      KR_ASSIGN_OR_RETURN(step s, instruction(to, *ins));
      blk.body.insert(blk.body.end(), std::make_move_iterator(s.lines.begin()),
                      std::make_move_iterator(s.lines.end()));
      // Every step moves forward; anything else would loop for ever.
      if (s.next <= d) return DecompileError(formatMessage("Invalid block boundary at word %d", d));
      // The instruction has already emitted its own pc assignment or return, so nothing may be
      // appended. The next block starts at the following word even if control never falls into it.
      if (s.endsBlock) {
        c = s.next;
        break;
      }
      d = s.next;
      // Straight-line code has run into a place where another block starts or the region ends.
      // Falling through must be spelled out as a pc assignment, since each pass of the emitted
      // `while` runs a single block. Testing `d >= to` first also keeps the boundary lookup within
      // the region.
      if (d >= to || boundaries[d]) {
        if (d > to) return DecompileError(formatMessage("Invalid block boundary at word %d", d));
        blk.body.push_back(pcVar + " = " + num(d));
        c = d;
        break;
      }
    }
    blocks.push_back(std::move(blk));
  }
  // An empty for-loop body comes here with `from` equal to `to`; `switchBlocks` must not be called
  // without blocks, as its halving would never reach a single one.
  if (blocks.empty()) return Lines{};
  Lines out;
  // The range test is what lets a jump leave a nested region: in a body covering 10 to 20,
  // assigning 25 ends this `while`, and the code around it then decides where to go on.
  out.push_back("while " + pcVar + " >= " + num(from) + " and " + pcVar + " < " + num(to) + " do");
  appendIndented(out, switchBlocks(blocks, 0, blocks.size()));
  out.push_back("end");
  return out;
}

// Emits the search over blocks `lo` up to but not including `hi`, which must hold at least one
// block. For starts 0, 4 and 9 the outer test is `< 4`; its else-part then tests `< 9`. A single
// remaining block is still compared for equality, so a pc inside a block raises an error instead
// of running the wrong code.
Lines dispatcher::switchBlocks(const std::vector<dispatchBlock>& blocks, size_t lo,
                               size_t hi) const {
  Lines out;
  size_t n = hi - lo;
  if (n == 1) {
    const dispatchBlock& b = blocks[lo];
    out.push_back("if " + pcVar + " == " + num(b.start) + " then");
    appendIndented(out, b.body);
    out.push_back("else");
    out.push_back("    error(\"Invalid recovered control-flow target\")");
    out.push_back("end");
    return out;
  }
  size_t m = lo + n / 2;
  out.push_back("if " + pcVar + " < " + num(blocks[m].start) + " then");
  appendIndented(out, switchBlocks(blocks, lo, m));
  out.push_back("else");
  appendIndented(out, switchBlocks(blocks, m, hi));
  out.push_back("end");
  return out;
}

// ---- one instruction -------------------------------------------------------------------

Result<dispatcher::step> dispatcher::instruction(int end, const Instruction& ins) {
  step s;
  s.next = ins.NextPC();
  if (forPrepOps.has(ins.op)) return forLoop(end, ins);

  if (isTestOp(ins.op)) {
    // A fresh block per test, so the condition carries nothing over from instructions handled
    // before it.
    block scratch(fn);
    KR_ASSIGN_OR_RETURN(std::shared_ptr<condLeaf> lf, leaf(*fn, scratch, ins));
    // The `and`/`or` form picks one of two pcs safely because every number is truthy in Luau, 0
    // included. A two-word test at 6 that jumps to 12 gives `(cond) and 12 or 8`.
    s.lines.push_back(pcVar + " = (" + lf->pos->Text + ") and " + num(fn->target(ins)) + " or " +
                      num(ins.NextPC()));
    s.endsBlock = true;
    return s;
  }
  if (jumpOps.has(ins.op)) {
    s.lines.push_back(pcVar + " = " + num(fn->target(ins)));
    s.endsBlock = true;
    return s;
  }
  switch (ins.op) {
    case Op::LOADB: {
      if (ins.B > 1) return DecompileError(formatMessage("Invalid LOADB at word %d", ins.PC));
      KR_ASSIGN_OR_RETURN(std::string r, reg(ins.A));
      s.lines.push_back(r + " = " + (ins.B == 1 ? "true" : "false"));
      if (ins.C != 0) {
        s.lines.push_back(pcVar + " = " + num(int64_t(ins.NextPC()) + ins.C));
        s.endsBlock = true;
        // The block ends here; the next block starts after the LOADB.
      }
      return s;
    }
    case Op::CALL:
    case Op::CALLFB: {
      KR_ASSIGN_OR_RETURN(std::string callee, reg(ins.A));
      KR_ASSIGN_OR_RETURN(s.lines, call(callee, 1, ins));
      return s;
    }
    case Op::NAMECALL:
    case Op::NAMECALLUDATA: {
      // The pair becomes one `self:method(...)` call, so the CALL must follow directly and use the
      // same base register.
      const Instruction* c = instructions->find(ins.NextPC());
      if (!c || !callOps.has(c->op) || c->A != ins.A)
        return DecompileError(formatMessage("NAMECALL without matching CALL at word %d", ins.PC));
      // A branch landing on the CALL alone would need a block that starts in the middle of the
      // combined statement.
      if (boundaries[c->PC])
        return DecompileError(formatMessage("Branch splits NAMECALL/CALL at word %d", ins.PC));
      KR_ASSIGN_OR_RETURN(std::string method, emitter->methodName(fn->proto, ins));
      KR_ASSIGN_OR_RETURN(std::string self, reg(ins.A + 1));
      KR_ASSIGN_OR_RETURN(std::string object, reg(ins.B));
      // The object is copied to A + 1 first, and the call is made on that copy. The colon passes
      // it implicitly, hence the 2 given to `call`: written arguments start at A + 2.
      s.lines.push_back(self + " = " + object);
      KR_ASSIGN_OR_RETURN(Lines callLines, call(self + ":" + method, 2, *c));
      s.lines.insert(s.lines.end(), callLines.begin(), callLines.end());
      s.next = c->NextPC();
      return s;
    }
    case Op::RETURN: {
      // B is the value count plus one: A = 2 and B = 3 return registers 2 and 3, and B = 1 gives a
      // bare `return`. B = 0 returns an open list that reaches up to the top variable.
      if (ins.B != 0) {
        std::string vals;
        for (int r = ins.A; r <= ins.A + ins.B - 2; ++r) {
          KR_ASSIGN_OR_RETURN(std::string t, reg(r));
          if (!vals.empty()) vals += ", ";
          vals += t;
        }
        s.lines.push_back(vals.empty() ? "return" : "return " + vals);
      } else {
        KR_TRY(fn->registerIndex(ins.A));
        s.lines = arguments(ins.A);
        // The explicit count keeps nil values in the list, which the length of the table could
        // lose. With A = 2 and a top of 5, three values are returned.
        s.lines.push_back("return table.unpack(" + args() + ", 1, " + topVar + " - " + num(ins.A) +
                          ")");
        usesTable = true;
      }
      s.endsBlock = true;
      return s;
    }
    case Op::GETVARARGS:
      // Only the open form is written here, because it has to move the top variable; a fixed count
      // goes through the one-instruction walk below.
      if (ins.B == 0) {
        if (!variadic) return DecompileError("GETVARARGS in a non-variadic function");
        KR_TRY(fn->registerIndex(ins.A));
        s.lines.push_back(multi() + " = table.pack(...)");
        usesTable = true;
        Lines st = storeMulti(ins.A);
        s.lines.insert(s.lines.end(), st.begin(), st.end());
        return s;
      }
      break;
    case Op::SETLIST:
      if (ins.C == 0) {
        KR_ASSIGN_OR_RETURN(std::string t, reg(ins.A));
        KR_TRY(fn->registerIndex(ins.B));
        usesAssert = true;
        // A top equal to B is allowed and stands for an empty list, for which the copy loop runs
        // no rounds.
        s.lines.push_back("assert(" + topVar + " >= " + num(ins.B) +
                          ", \"Invalid recovered dynamic stack\")");
        s.lines.push_back("for " + indexVar + " = " + num(ins.B) + ", " + topVar + " - 1 do");
        // Aux is the table index of the first value: with Aux = 1, B = 3 and a top of 6, registers
        // 3, 4 and 5 go to indices 1, 2 and 3.
        s.lines.push_back("    " + t + "[" + num(ins.Aux) + " + " + indexVar + " - " + num(ins.B) +
                          "] = " + registersVar + "[" + indexVar + "][1]");
        s.lines.push_back("end");
        s.lines.push_back(topVar + " = " + num(stackSize));
        return s;
      }
      break;
    default:
      break;
  }

  // Anything else goes through the structured walk of one instruction (a
  // closure together with its captures).
  int stop = ins.NextPC();
  if (closureOps.has(ins.op)) {
    if (const closureCaptureInfo* ci = fn->F().closureAt(ins.PC)) stop = ci->nextPC;
  }
  // The closure and its captures are emitted as one unit, so no block may start between them.
  for (int p = ins.NextPC(); p < stop; ++p)
    if (boundaries[p])
      return DecompileError(formatMessage("Branch splits closure captures at word %d", ins.PC));
  // The qualified name is needed, since the member `region` hides the free function that does the
  // structured walk.
  KR_ASSIGN_OR_RETURN(regionResult r,
                      decompiler::region(*fn, ins.PC, stop, nullptr, 0, false, -1, nullptr));
  s.lines = std::move(r.lines);
  s.next = stop;
  return s;
}

// ---- calls and open lists -----------------------------------------------------------------

Result<Lines> dispatcher::call(const std::string& callee, int k, const Instruction& ins) {
  Lines out;
  std::string argText;
  if (ins.B != 0) {
    // B is the argument count plus one and `k` the offset of the first written argument. With A =
    // 4 and B = 3, a plain call (k = 1) writes registers 5 and 6, a method call (k = 2) only 6. B
    // below `k` would mean a method call without even its object.
    if (ins.B < k)
      return DecompileError(formatMessage("Invalid call argument count at word %d", ins.PC));
    for (int r = ins.A + k; r <= ins.A + ins.B - 1; ++r) {
      KR_ASSIGN_OR_RETURN(std::string t, reg(r));
      if (!argText.empty()) argText += ", ";
      argText += t;
    }
  } else {
    // The register before the list is checked, not the list's first one: an empty list may begin
    // just past the end of the frame.
    KR_TRY(fn->registerIndex(ins.A + k - 1));
    out = arguments(ins.A + k);
    argText = "table.unpack(" + args() + ", 1, " + topVar + " - " + num(ins.A + k) + ")";
    usesTable = true;
  }
  std::string text = callee + "(" + argText + ")";
  // C is the result count plus one: 1 drops the results, C = 3 with A = 4 assigns registers 4 and
  // 5, and 0 keeps all results as an open list. The two fixed forms reset the top variable,
  // because the call leaves no open list behind.
  if (ins.C == 1) {
    out.push_back(std::move(text));
    out.push_back(topVar + " = " + num(stackSize));
  } else if (ins.C >= 2) {
    std::string targets;
    for (int r = ins.A; r <= ins.A + ins.C - 2; ++r) {
      KR_ASSIGN_OR_RETURN(std::string t, reg(r));
      if (!targets.empty()) targets += ", ";
      targets += t;
    }
    out.push_back(targets + " = " + text);
    out.push_back(topVar + " = " + num(stackSize));
  } else {
    KR_TRY(fn->registerIndex(ins.A));
    out.push_back(multi() + " = table.pack(" + text + ")");
    usesTable = true;
    Lines st = storeMulti(ins.A);
    out.insert(out.end(), st.begin(), st.end());
  }
  return out;
}

// Copies the open list from register `r` up to the top into the helper table, unboxed and counted
// from 1, so that `table.unpack` can pass it on; the register table itself holds boxes, not
// values. Callers unpack with the count `top - r`.
Lines dispatcher::arguments(int r) {
  usesAssert = true;
  std::string a = args();
  return {
      "assert(" + topVar + " >= " + num(r) + ", \"Invalid recovered dynamic stack\")",
      a + " = {}",
      "for " + indexVar + " = " + num(r) + ", " + topVar + " - 1 do",
      "    " + a + "[" + indexVar + " - " + num(r) + " + 1] = " + registersVar + "[" + indexVar +
          "][1]",
      "end",
  };
}

// Spreads the packed values over the registers from `r` on. Boxes inside the frame are written in
// place, so whatever shares them sees the new value; slots past the frame have no box from `setup`
// and get a new one. With r = 6, a stack size of 8 and four values, slots 6 and 7 are reused, 8
// and 9 are created, and the top becomes 10.
Lines dispatcher::storeMulti(int r) {
  std::string m = multi();
  std::string slot = registersVar + "[" + num(r) + " + " + indexVar + " - 1]";
  return {
      "for " + indexVar + " = 1, " + m + ".n do",
      "    if " + num(r) + " + " + indexVar + " - 1 < " + num(stackSize) + " then",
      "        " + slot + "[1] = " + m + "[" + indexVar + "]",
      "    else",
      "        " + slot + " = {" + m + "[" + indexVar + "]}",
      "    end",
      "end",
      topVar + " = " + num(r) + " + " + m + ".n",
  };
}

// ---- for loops -------------------------------------------------------------------------

Result<dispatcher::step> dispatcher::forLoop(int end, const Instruction& prep) {
  auto it = loops.find(prep.PC);
  if (it == loops.end())
    return DecompileError(formatMessage("Invalid for-loop latch at word %d", prep.PC));
  const Instruction latch = it->second;
  // The latch must lie within the region being written; otherwise this loop and the one around it
  // would cross instead of nest.
  if (latch.NextPC() > end)
    return DecompileError(formatMessage("Overlapping for-loop regions at word %d", prep.PC));
  step s;
  if (prep.op == Op::FORNPREP) {
    // The preparation's pc makes the variable name distinct from those of other loops in the
    // function, nested ones included.
    std::string var = prefix + "_loop" + num(prep.PC);
    // The registers are not in source order: the limit is at A, the step at A + 1 and the index at
    // A + 2.
    KR_ASSIGN_OR_RETURN(std::string idx, reg(prep.A + 2));
    KR_ASSIGN_OR_RETURN(std::string limit, reg(prep.A));
    KR_ASSIGN_OR_RETURN(std::string stepText, reg(prep.A + 1));
    // Set ahead of the loop for the case of no rounds: the body then never touches the pc, and
    // control goes on at the exit.
    s.lines.push_back(pcVar + " = " + num(fn->target(prep)));
    s.lines.push_back("for " + var + " = " + idx + ", " + limit + ", " + stepText + " do");
    s.lines.push_back("    " + idx + " = " + var);
  } else {
    // The low byte of Aux is the number of iteration variables; their registers start at A + 3,
    // after the generator, state and control.
    int n = static_cast<int>(latch.Aux & 0xff);
    if (n == 0) return DecompileError("Generic loop has no iteration variables");
    std::vector<std::string> vars;
    for (int i = 0; i < n; ++i) vars.push_back(prefix + "_loop" + num(prep.PC) + "_" + num(i));
    const std::string joined = joinText(vars, ", ");
    KR_ASSIGN_OR_RETURN(std::string g, reg(prep.A));
    KR_ASSIGN_OR_RETURN(std::string st, reg(prep.A + 1));
    KR_ASSIGN_OR_RETURN(std::string ctl, reg(prep.A + 2));
    s.lines.push_back(pcVar + " = " + num(latch.NextPC()));
    s.lines.push_back("for " + joined + " in " + g + ", " + st + ", " + ctl + " do");
    s.lines.push_back("    " + topVar + " = " + num(stackSize));
    s.lines.push_back("    " + ctl + " = " + vars[0]);
    for (int i = 0; i < n; ++i) {
      KR_ASSIGN_OR_RETURN(std::string v, reg(prep.A + 3 + i));
      s.lines.push_back("    " + v + " = " + vars[static_cast<size_t>(i)]);
    }
  }
  // Each round has to set the pc again, since the previous one left it at the latch.
  s.lines.push_back("    " + pcVar + " = " + num(prep.NextPC()));
  // The nested region stops short of the latch: reaching it ends the inner `while`, and the `for`
  // statement does the latch's work.
  KR_ASSIGN_OR_RETURN(Lines inner, region(prep.NextPC(), latch.PC));
  appendIndented(s.lines, inner);
  // A pc other than the latch means that a jump left the body, so the native loop must end too,
  // with the target kept in the pc variable for the enclosing loop.
  s.lines.push_back("    if " + pcVar + " ~= " + num(latch.PC) + " then break end");
  s.lines.push_back("end");
  // Three exits meet here. After the last round the pc is still the latch and moves to the word
  // behind it; after no rounds it already holds the exit; after a break it holds the jump's target
  // and stays as it is.
  s.lines.push_back("if " + pcVar + " == " + num(latch.PC) + " then " + pcVar + " = " +
                    num(latch.NextPC()) + " end");
  s.endsBlock = true;
  s.next = latch.NextPC();
  return s;
}

// ---- names in scope ----------------------------------------------------------------------

// ---- the whole fallback ------------------------------------------------------------------

Result<Lines> emitDispatchLoop(Function& fn) {
  KR_ASSIGN_OR_RETURN(dispatcher d, newDispatcher(fn));
  KR_ASSIGN_OR_RETURN(Lines bodyLines, d.region(0, static_cast<int>(fn.proto.Code.size())));
  KR_ASSIGN_OR_RETURN(Lines setupLines, d.setup());
  // The loop calls library functions by name; a local of the same name in scope
  // would silently change what runs, so such a prototype cannot be emitted.
  bool usesTable = d.usesTable;
  // The flag covers calls written by the dispatcher itself. Lines from the one-instruction walk do
  // not set it, so their text is searched.
  if (!usesTable)
    for (const std::string& l : bodyLines)
      if (callsLibraryTable(l)) {
        usesTable = true;
        break;
      }
  std::vector<std::string_view> needed;
  // Each leaf of the block search ends in a call to `error`, so any body at all needs that name.
  if (!bodyLines.empty()) needed.push_back("error");
  if (d.usesAssert) needed.push_back("assert");
  if (usesTable) needed.push_back("table");
  for (std::string_view name : needed) {
    std::string clash = shadowedGlobal(fn, {name});
    if (!clash.empty())
      return DecompileError(
          formatMessage("Dispatch loop of prototype %d needs the global %s, which a local shadows",
                        fn.index, clash.c_str()));
  }
  return finish(fn, std::move(bodyLines), std::move(setupLines));
}

}  // namespace decompiler

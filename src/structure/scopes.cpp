// Block scopes and do-blocks: which registers live and die inside a nested
// block, where a "do ... end" block recreates an inner block whose captured
// locals were closed and reused, and which captures no block accounts for.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lines/lines.h"
#include "structure/internal.h"
#include "structure/structure.h"

namespace decompiler {

namespace {

bool liveOrExposed(const facts& f, int pc, int r) {
  return f.liveIn[pc].has(r) || f.exposedIn[pc].has(r);
}

// A set of the pcs of f whose window widens, at least doubling, to take in each
// pc added: a walk of unknown bounds costs about the span it covers.
class WideningPcSet {
 public:
  explicit WideningPcSet(const facts& f) : end_(static_cast<int64_t>(f.codeSize) + 1) {}
  // Adds pc (one of f's pcs); false when it was in already.
  bool insert(int pc) {
    if (!bits_.covers(pc)) widen(pc);
    if (bits_[pc]) return false;
    bits_.set(pc);
    return true;
  }

 private:
  void widen(int pc) {
    const bool empty = bits_.size() == 0;
    const int64_t low = empty ? pc : std::min<int64_t>(bits_.low(), pc);
    const int64_t high =
        empty ? pc + 1
              : std::max<int64_t>(bits_.low() + static_cast<int64_t>(bits_.size()), pc + 1);
    const int64_t grow = std::max<int64_t>(64, high - low);
    const int64_t first = std::clamp<int64_t>(low - grow, 0, end_);
    const int64_t last = std::clamp<int64_t>(high + grow, first, end_);
    PcBits wider;
    wider.window(static_cast<int>(first), static_cast<size_t>(last - first));
    bits_.forEach([&](int p) { wider.set(p); });
    bits_ = std::move(wider);
  }
  PcBits bits_;
  int64_t end_;
};

// The smallest pc reached walking backwards from `from` through pcs where r is
// live or exposed on entry, at which r is neither; -1 when there is none. A
// lifetime is short but may reach back anywhere (a loop's latch lies after it),
// so the set of pcs seen widens with the walk.
int lifetimeStart(const facts& f, int from, int r) {
  WideningPcSet seen(f);
  std::vector<int> stack;
  int best = -1;
  seen.insert(from);
  stack.push_back(from);
  while (!stack.empty()) {
    int pc = stack.back();
    stack.pop_back();
    if (!liveOrExposed(f, pc, r)) {
      if (best < 0 || pc < best) best = pc;
      continue;
    }
    for (int p : f.preds[pc]) {
      if (p < 0 || p > f.codeSize || !seen.insert(p)) continue;
      stack.push_back(p);
    }
  }
  return best;
}

regMask declaredByOpenScopes(const Function& fn) {
  regMask m;
  for (const scopeEntry& s : openScopes(fn)) m |= s.regs;
  return m;
}

}  // namespace

std::vector<int> bitsMembers(const PcBits& b) {
  std::vector<int> out;
  b.forEach([&](int pc) { out.push_back(pc); });
  return out;
}

void pushScope(Function& fn, PcBits pcs, int start, bool hasRegs, const regMask& regs) {
  scopeEntry entry;
  entry.pcs = std::move(pcs);
  entry.start = start;
  if (hasRegs) entry.regs = regs;
  fn.scopes.push_back(std::move(entry));
}

void popScope(Function& fn) {
  if (!fn.scopes.empty()) fn.scopes.pop_back();
}

const regMask& doAfterWritesOf(Function& fn, int pc) {
  if (!fn.doAfterWrites) fn.doAfterWrites = std::make_unique<std::unordered_map<int, regMask>>();
  auto it = fn.doAfterWrites->find(pc);
  if (it != fn.doAfterWrites->end()) return it->second;
  const facts& f = factsOf(fn);
  PcBits seen = emptyPcBits(f);
  std::vector<int> stack;
  regMask out;
  walkFrom(f, pc, nullptr, -1, seen, stack, [&](int p) { out |= f.writes[p]; });
  return fn.doAfterWrites->emplace(pc, out).first->second;
}

PcBits reach(const Function& fn, int from, const PcBits* allowed, int stop) {
  const facts& f = factsOf(fn);
  // The walk never leaves `allowed`, so its window is enough.
  PcBits seen = allowed ? allowed->cleared() : emptyPcBits(f);
  std::vector<int> stack;
  walkFrom(f, from, allowed, stop, seen, stack, [](int) {});
  return seen;
}

Result<Instruction> at(const Function& fn, int pc, int end) {
  const Instruction* ins = factsOf(fn).instructionAt(pc);
  if (!ins || ins->NextPC() > end)
    return DecompileError(formatMessage("Branch splits an instruction at word %d", pc));
  return *ins;
}

bool isNestedClosedLifetime(const Function& fn, int blockStart, const PcBits& blockPcs, int closePC,
                            int afterPC, int reg) {
  const facts& f = factsOf(fn);
  // 1. The lifetime: backwards from the close through pcs where reg is live or exposed. It
  // stays inside the block, so the sets cover the block's window.
  PcBits life = blockPcs.cleared();
  std::vector<int> lifeList;
  std::vector<int> stack;
  if (!blockPcs[closePC]) return false;
  life.set(closePC);
  stack.push_back(closePC);
  while (!stack.empty()) {
    int pc = stack.back();
    stack.pop_back();
    lifeList.push_back(pc);
    if (!liveOrExposed(f, pc, reg)) continue;
    for (int p : f.preds[pc]) {
      if (p < 0 || p > f.codeSize) continue;
      if (!blockPcs[p]) return false;
      if (life[p]) continue;
      life.set(p);
      stack.push_back(p);
    }
  }
  // 2. The block's start may not lie in the lifetime.
  if (life[blockStart]) return false;
  // 3. The value may not leave the lifetime alive.
  for (int x : lifeList) {
    for (int y : f.successors[x]) {
      if (life[y] || y == f.exitPC()) continue;
      if (f.liveIn[y].andNot(f.killOn(x, y)).has(reg)) return false;
      if (f.exposedOut[x].has(reg)) return false;
    }
  }
  // 4. The pc after the close is reachable from the block's start around the lifetime.
  {
    PcBits seen = blockPcs.cleared();
    stack.clear();
    auto enterable = [&](int pc) {
      return pc >= 0 && pc <= f.codeSize && blockPcs[pc] && !life[pc] && !seen[pc];
    };
    if (enterable(blockStart)) {
      seen.set(blockStart);
      stack.push_back(blockStart);
    }
    while (!stack.empty()) {
      int pc = stack.back();
      stack.pop_back();
      if (pc == afterPC) return true;
      for (int s : f.successors[pc]) {
        if (!enterable(s)) continue;
        seen.set(s);
        stack.push_back(s);
      }
    }
  }
  // 5. Or the whole lifetime lies inside one loop of the block.
  int lo = lifeList.empty() ? 0 : *std::min_element(lifeList.begin(), lifeList.end());
  int hi = lifeList.empty() ? 0 : *std::max_element(lifeList.begin(), lifeList.end());
  const int blockLast =
      std::min<int>(f.codeSize, blockPcs.low() + static_cast<int>(blockPcs.size()) - 1);
  for (int t = std::max(blockStart + 1, blockPcs.low()); t <= blockLast; ++t) {
    if (!blockPcs[t]) continue;
    for (const Instruction& j : f.backedgesTo(t)) {
      if (!blockPcs[j.PC]) continue;
      if (lo >= t && hi <= j.PC) return true;
    }
  }
  return false;
}

scopeResult scope(Function& fn, int start, int end, const regMask& kept) {
  const facts& f = factsOf(fn);
  scopeResult out;
  // The walk stays in [start, end): a block of a long function costs the block.
  out.pcs = pcWindow(f, start, end);
  std::vector<int> list;
  {
    std::vector<int> stack;
    auto enterable = [&](int pc) {
      return pc >= start && pc <= f.codeSize && (end < 0 || pc < end) && out.pcs.covers(pc) &&
             !out.pcs[pc];
    };
    if (enterable(start)) {
      out.pcs.set(start);
      stack.push_back(start);
    }
    while (!stack.empty()) {
      int pc = stack.back();
      stack.pop_back();
      list.push_back(pc);
      for (int s : f.successors[pc]) {
        if (!enterable(s)) continue;
        out.pcs.set(s);
        stack.push_back(s);
      }
    }
  }
  if (!isNormalMode(fn)) return out;
  const Proto& proto = protoOf(fn);
  // The pcs in ascending order: the set's own order, with no sort.
  list.clear();
  out.pcs.forEach([&](int pc) { list.push_back(pc); });
  regMask cand;
  for (int pc : list) cand |= f.touches[pc];
  cand = cand.andNot(maskBits(0, proto.Parameters));
  cand = cand.andNot(f.liveIn[start].andNot(kept));
  cand = cand.andNot(f.exposedIn[start] & f.refs);
  for (int x : list) {
    for (int y : f.successors[x]) {
      if (out.pcs[y]) continue;
      cand = cand.andNot(f.liveIn[y].andNot(f.killOn(x, y)));
      if (y != f.exitPC()) cand = cand.andNot(f.exposedOut[x] & f.refs);
    }
  }
  for (int c : list) {
    const Instruction* ins = f.instructionAt(c);
    if (!ins || ins->op != Op::CLOSEUPVALS) continue;
    regMask closed = maskAbove(ins->A, proto.StackSize) & f.exposedIn[c] & cand;
    if (closed.isZero()) continue;
    regMask after = touchedFrom(f, ins->NextPC(), out.pcs, start);
    closed.forEach([&](int r) {
      if (!after.has(r)) return;
      if (isNestedClosedLifetime(fn, start, out.pcs, c, ins->NextPC(), r)) return;
      cand = cand.andNot(maskBit(r));
    });
  }
  out.hasRegs = true;
  out.regs = cand.andNot(boxedMask(fn));
  return out;
}

regMask uncovered(const Function& fn) {
  regMask out;
  if (!isNormalMode(fn)) return out;
  const facts& f = factsOf(fn);
  regMask boxed = boxedMask(fn);
  f.reused.forEach([&](int r) {
    if (boxed.has(r)) return;
    auto caps = f.capturedBy(r);
    if (caps.empty()) return;
    for (int p : caps) {
      if (f.isReusedCapture(p, r) && !isCovered(fn, p, r)) {
        out.add(r);
        return;
      }
    }
  });
  return out;
}

std::optional<int> findDoBlock(Function& fn, int s, int regionStart, int regionEnd,
                               const loopInfo* loop) {
  if (!isNormalMode(fn)) return std::nullopt;
  const facts& f = factsOf(fn);
  if (f.reusedClosePCs.empty()) return std::nullopt;
  const Proto& proto = protoOf(fn);
  regMask boxed = boxedMask(fn);
  regMask open = declaredByOpenScopes(fn);
  // 1. The close lies in the range (the closes are ascending) and the block is not the whole
  // region.
  for (auto it = std::lower_bound(f.reusedClosePCs.begin(), f.reusedClosePCs.end(), s);
       it != f.reusedClosePCs.end() && *it < regionEnd; ++it) {
    const int c = *it;
    const Instruction* closeIns = f.instructionAt(c);
    if (!closeIns) continue;
    int e = closeIns->NextPC();
    if (e > regionEnd) continue;
    if (s == regionStart && e == regionEnd) continue;
    // 2. The do registers.
    regMask D = f.reusedAtClose[c].andNot(boxed).andNot(open);
    if (D.isZero()) continue;
    // 3. The start: the earliest lifetime start over D.
    int F = -1;
    D.forEach([&](int r) {
      int st = lifetimeStart(f, c, r);
      if (st >= 0 && (F < 0 || st < F)) F = st;
    });
    if (F < 0 || F < s) continue;
    // 4. Widening to lower registers declared together with the do registers.
    int lowest = -1;
    D.forEach([&](int r) {
      if (lowest < 0) lowest = r;
    });
    if (lowest > proto.Parameters) {
      const regMask& W = doAfterWritesOf(fn, e);
      for (int i = lowest - 1; i >= proto.Parameters; --i) {
        if (boxed.has(i) || f.liveIn[e].has(i) || f.exposedIn[e].has(i) || !W.has(i) ||
            open.has(i) || !liveOrExposed(f, F, i))
          break;
        int I = lifetimeStart(f, F, i);
        if (I < regionStart || I >= F) break;
        F = I;
      }
    }
    // 5. The block starts here.
    if (F != s) continue;
    // 6. Single entry and clean exits.
    PcBits blk = pcWindow(f, s, e);
    std::vector<int> list;
    {
      std::vector<int> stack;
      auto enterable = [&](int pc) { return pc >= s && pc < e && blk.covers(pc) && !blk[pc]; };
      if (enterable(s)) {
        blk.set(s);
        stack.push_back(s);
      }
      while (!stack.empty()) {
        int pc = stack.back();
        stack.pop_back();
        list.push_back(pc);
        for (int y : f.successors[pc]) {
          if (!enterable(y)) continue;
          blk.set(y);
          stack.push_back(y);
        }
      }
    }
    if (!blk[c]) continue;
    bool ok = true;
    for (int pc : list) {
      if (pc != s) {
        for (int p : f.preds[pc])
          if (!blk[p]) ok = false;
      }
      for (int y : f.successors[pc]) {
        if (blk[y]) continue;
        if (y == e || y == f.exitPC()) continue;
        if (loop &&
            (y == loop->exit || (loop->altExit >= 1 && y == loop->altExit) || loop->isContinue(y)))
          continue;
        ok = false;
      }
      if (!ok) break;
    }
    if (!ok) continue;
    // 7. The block declares one of the do registers.
    scopeResult sc = scope(fn, s, e, regMask{});
    if (sc.hasRegs && !(sc.regs & D).isZero()) return e;
  }
  return std::nullopt;
}

Result<regionResult> body(Function& fn, int start, int end, loopInfo* loop, int depth, int join,
                          const regMask& kept, const std::vector<std::string>& excluded,
                          Lines given) {
  scopeResult sc = scope(fn, start, end, kept);
  pushScope(fn, std::move(sc.pcs), start, sc.hasRegs, sc.regs);
  Result<regionResult> walked = region(fn, start, end, loop, depth, true, join, nullptr);
  popScope(fn);
  if (!walked.ok()) return std::move(walked).error();
  regionResult res = std::move(walked).value();

  const size_t givenCount = given.size();
  // The block's first statement follows the given ones: one that begins with
  // "(" needs the separator that its own walk could not know it needed.
  if (givenCount > 0) {
    for (std::string& l : res.lines) {
      if (isLineSentinel(l)) continue;
      if (!l.empty() && l[0] == '(') l.insert(l.begin(), ';');
      break;
    }
  }
  // With no given lines the block's own lines are taken whole, not moved one by one at every
  // level of nesting.
  Lines lines;
  if (givenCount == 0) {
    lines = std::move(res.lines);
  } else {
    lines = std::move(given);
    lines.reserve(lines.size() + res.lines.size());
    for (std::string& l : res.lines) lines.push_back(std::move(l));
  }

  std::set<std::string> names;
  if (sc.hasRegs) {
    Status st = Status::Ok();
    sc.regs.forEach([&](int r) {
      if (!st.ok()) return;
      Result<std::string> n = regName(fn, r);
      if (!n.ok()) {
        st = n.error();
        return;
      }
      if (std::find(excluded.begin(), excluded.end(), *n) == excluded.end())
        names.insert(std::move(n).value());
    });
    if (!st.ok()) return std::move(st).error();
  }
  // The given lines, to tell a declaration among them from one of the block's.
  std::set<std::string> givenSet(lines.begin(), lines.begin() + static_cast<long>(givenCount));
  if (!names.empty()) {
    lines = DeclareLocals(std::move(lines), names);
    if (!exactMode(fn)) lines = groupBareLocals(fn, lines);
  }
  res.declaresLocals = false;
  for (const std::string& l : lines) {
    if (l.rfind("local ", 0) == 0 && !givenSet.count(l)) {
      res.declaresLocals = true;
      break;
    }
  }
  res.lines = std::move(lines);
  return res;
}

}  // namespace decompiler

// Turning recognised bodies back into calls: the parsed bytecode is rewritten in place, in the
// chunk's own opcode encoding, so that every later stage sees an ordinary call of the local
// function.
//
// A caller that cannot reach the callee's closure through a register of its own gets an upvalue
// for it, and so does every function between it and the function that creates the closure; the
// closure instructions that create them capture the new upvalues. Branches, line information and
// debug locals follow the instructions to their new positions. Either every affected prototype
// is rewritten or none is.
#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <unordered_map>

#include "analysis/analysis.h"
#include "deinline/internal.h"

namespace decompiler {

// With roblox set, the opcode number is multiplied by 227 modulo 256, so 2 becomes 454 & 255 =
// 198. The factor is odd, hence no two byte values collide.
uint8_t encodeOp(Op op, bool roblox) {
  const unsigned n = static_cast<unsigned>(op);
  return static_cast<uint8_t>(roblox ? (n * 227u) & 255u : n);
}

// Each operand is cut to eight bits without notice: 256 would become 0. Callers have to check
// ranges before encoding.
uint32_t encodeABC(Op op, int a, int b, int c, bool roblox) {
  return uint32_t(encodeOp(op, roblox)) | (uint32_t(a & 255) << 8) | (uint32_t(b & 255) << 16) |
         (uint32_t(c & 255) << 24);
}

// D is stored as the low 16 bits in two's complement, so -1 becomes 0xFFFF. Values outside
// -32768..32767 would silently wrap.
uint32_t encodeAD(Op op, int a, int d, bool roblox) {
  return uint32_t(encodeOp(op, roblox)) | (uint32_t(a & 255) << 8) |
         (static_cast<uint32_t>(d & 0xFFFF) << 16);
}

namespace {

// These instructions carry a jump offset that has to be recomputed after the move. A LOADB that
// skips is handled apart, because its distance sits in C.
bool isBranchOp(Op op) {
  return op == Op::JUMP || op == Op::JUMPBACK || op == Op::JUMPX || isTestOp(op) ||
         forPrepOps.has(op) || op == Op::FORNLOOP || op == Op::FORGLOOP;
}

// Builds the new code of one prototype.
class protoRewriter {
 public:
  // Keeps references to the old prototype, the records and the pairs, which must outlive the
  // object. Calls are built from register base_ = old StackSize upward, above every register the
  // old code uses. old_ must stay declared before the members whose initialisers read it.
  protoRewriter(const Bytecode& bytecode, const protoInfos& records, int index,
                const std::map<deinlinePairKey, int>& pairs, bool roblox)
      : records_(records),
        index_(index),
        old_(bytecode.Protos[static_cast<size_t>(index)]),
        record_(records[static_cast<size_t>(index)]),
        pairs_(pairs),
        roblox_(roblox),
        fullLines_(old_.LineInfo.size() == old_.Code.size() && !old_.Code.empty()),
        base_(old_.StackSize),
        constants_(old_.Constants) {}

  // Moves the built code and constants into its result, so one object serves a single run.
  std::optional<Proto> run(std::vector<inlineMatch> matches,
                           const std::map<int, std::vector<deinlineCapAdd>>& captures);

 private:
  // Every word goes through here, which keeps lines_ exactly as long as code_ when the prototype
  // has full line information.
  void emit(uint32_t word, int line) {
    code_.push_back(word);
    if (fullLines_) lines_.push_back(line);
  }
  int here() const { return static_cast<int>(code_.size()); }
  int oldLine(int pc) const {
    return fullLines_ && pc >= 0 && static_cast<size_t>(pc) < old_.LineInfo.size()
               ? old_.LineInfo[static_cast<size_t>(pc)]
               : old_.LineDefined;
  }
  // The pc is the one just after a closure's existing captures, so the new ones take the line of
  // the word before it.
  void emitCaptures(int pc, const std::vector<deinlineCapAdd>& adds) {
    const int line = fullLines_ && pc > 0 ? oldLine(pc - 1) : old_.LineDefined;
    for (const deinlineCapAdd& a : adds)
      emit(encodeABC(Op::CAPTURE, a.kind, a.reg, 0, roblox_), line);
  }
  std::optional<int> constantIndex(const Constant& k);
  bool emitCall(const inlineMatch& m);

  const protoInfos& records_;
  int index_;
  const Proto& old_;
  const protoInfo& record_;
  const std::map<deinlinePairKey, int>& pairs_;
  bool roblox_;
  bool fullLines_;
  int base_;
  int stackSize_ = 0;
  std::vector<uint32_t> code_;
  std::vector<int> lines_;
  std::vector<Constant> constants_;
  bool indexed_ = false;
  std::unordered_map<std::string, int> strings_;  // first position of every string
  std::unordered_map<uint64_t, int> numbers_;     // first position of every number, by bits
};

std::optional<int> protoRewriter::constantIndex(const Constant& k) {
  // The lookup tables are filled at the first request. emplace keeps the earliest position of a
  // repeated constant. Numbers are compared by bits, so 0.0 and -0.0 stay distinct and a NaN finds
  // itself again.
  if (!indexed_) {
    indexed_ = true;
    for (size_t i = 0; i < constants_.size(); ++i) {
      if (const auto* s = std::get_if<StringConstant>(&constants_[i]))
        strings_.emplace(s->Value, static_cast<int>(i));
      else if (const auto* x = std::get_if<NumberConstant>(&constants_[i]))
        numbers_.emplace(std::bit_cast<uint64_t>(x->Value), static_cast<int>(i));
    }
  }
  if (constants_.size() >= static_cast<size_t>(INT32_MAX)) return std::nullopt;
  const int next = static_cast<int>(constants_.size());
  if (const auto* s = std::get_if<StringConstant>(&k)) {
    // One emplace both searches and inserts: if the string is already there, next is ignored and
    // the old position comes back.
    auto [it, added] = strings_.emplace(s->Value, next);
    if (added) constants_.push_back(k);
    return it->second;
  }
  if (const auto* x = std::get_if<NumberConstant>(&k)) {
    auto [it, added] = numbers_.emplace(std::bit_cast<uint64_t>(x->Value), next);
    if (added) constants_.push_back(k);
    return it->second;
  }
  // Other kinds of constant have no table and are searched one by one.
  for (size_t i = 0; i < constants_.size(); ++i)
    if (constantValuesEqual(constants_[i], k, old_, old_)) return static_cast<int>(i);
  constants_.push_back(k);
  return next;
}

// Lays out one call in consecutive registers from base_: the function, then its arguments. With
// base_ 10, two arguments and one result, the closure goes to 10 and the arguments to 11 and 12;
// CALL gets A = 10, B = 3, C = 2, and the result in 10 is moved to destReg. On false, words may
// already have been emitted, so the caller must drop the whole rewrite.
bool protoRewriter::emitCall(const inlineMatch& m) {
  const int line = m.callLine;
  const int nargs = restoredArgCount(m);
  // Results overwrite the function and argument registers, so the larger of both counts decides
  // the space. The sum is taken in 64 bits before it is compared with the limit.
  const int need = std::max(nargs, m.nrets);
  if (static_cast<int64_t>(base_) + need + 1 > kMaxStackSize) return false;
  if (m.callee < 0 || static_cast<size_t>(m.callee) >= records_.size()) return false;
  const auto& d = records_[static_cast<size_t>(m.callee)].uniqueDef;
  auto pair = pairs_.find(deinlinePairKey{index_, m.callee});
  if (!d || pair == pairs_.end()) return false;
  // A negative entry means that this function created the closure itself and still has it in
  // destReg; otherwise the entry is an upvalue index.
  if (pair->second < 0)
    emit(encodeABC(Op::MOVE, base_, d->destReg, 0, roblox_), line);
  else
    emit(encodeABC(Op::GETUPVAL, base_, pair->second, 0, roblox_), line);
  for (int k = 0; k < nargs; ++k) {
    const paramArg& a = m.paramArgs[static_cast<size_t>(k)];
    const int target = base_ + 1 + k;
    if (!a.isConst) {
      emit(encodeABC(Op::MOVE, target, a.reg, 0, roblox_), line);
      continue;
    }
    if (!a.constVal) return false;
    const Constant& K = *a.constVal;
    if (const auto* b = std::get_if<BoolConstant>(&K)) {
      emit(encodeABC(Op::LOADB, target, b->Value ? 1 : 0, 0, roblox_), line);
      continue;
    }
    if (std::holds_alternative<NilConstant>(K)) {
      emit(encodeABC(Op::LOADNIL, target, 0, 0, roblox_), line);
      continue;
    }
    if (const auto* x = std::get_if<NumberConstant>(&K)) {
      const double v = x->Value;
      // LOADN takes a signed 16-bit integer. The range test comes first so that the cast to int is
      // defined, and NaN fails it. Fractions fail the round trip, and -0.0 is kept out because an
      // integer 0 would lose its sign. All of these are loaded from the constant table.
      if (v >= -32768 && v <= 32767 && v == static_cast<double>(static_cast<int>(v)) &&
          !(v == 0 && std::signbit(v))) {
        emit(encodeAD(Op::LOADN, target, static_cast<int>(v), roblox_), line);
        continue;
      }
    }
    auto index = constantIndex(K);
    if (!index) return false;
    // LOADK holds the index in its signed 16-bit D field. From 32768 on, LOADKX carries it in a
    // second word.
    if (*index <= 32767) {
      emit(encodeAD(Op::LOADK, target, *index, roblox_), line);
    } else {
      emit(encodeABC(Op::LOADKX, target, 0, 0, roblox_), line);
      emit(static_cast<uint32_t>(*index), line);
    }
  }
  emit(encodeABC(Op::CALL, base_, nargs + 1, m.nrets + 1, roblox_), line);
  // Without a destination register the single result simply stays in base_.
  if (m.nrets == 1 && m.destReg >= 0) emit(encodeABC(Op::MOVE, m.destReg, base_, 0, roblox_), line);
  // All restored calls reuse the same base_, so the frame grows by the largest need and not by the
  // sum.
  stackSize_ = std::max(stackSize_, base_ + need + 1);
  return true;
}

// Copies the old code word by word, puts a call in place of each matched body and records where
// every kept pc went. Jump distances are patched afterwards, once all positions are known, and
// debug ranges last. Any inconsistency returns nullopt and leaves the old prototype as it was.
std::optional<Proto> protoRewriter::run(
    std::vector<inlineMatch> matches, const std::map<int, std::vector<deinlineCapAdd>>& captures) {
  const int codeSize = static_cast<int>(old_.Code.size());
  // The records must describe this code.
  if (!record_.order().empty() && record_.order().back() >= codeSize) return std::nullopt;
  // A pc equal to codeSize is allowed: the captures may end exactly where the code does.
  for (const auto& [pc, adds] : captures)
    if (pc < 0 || pc > codeSize) return std::nullopt;
  std::sort(matches.begin(), matches.end(),
            [](const inlineMatch& a, const inlineMatch& b) { return a.startPC < b.startPC; });
  for (size_t k = 0; k < matches.size(); ++k) {
    const inlineMatch& m = matches[k];
    // A body covers startPC up to but not including exitPC. Two bodies may touch but not overlap,
    // and after the sort comparing neighbours is enough to establish that.
    if (m.startPC < 0 || m.startPC >= m.exitPC || m.exitPC > codeSize) return std::nullopt;
    if (k > 0 && matches[k - 1].exitPC > m.startPC) return std::nullopt;
  }
  stackSize_ = old_.StackSize;
  code_.reserve(old_.Code.size());
  if (fullLines_) lines_.reserve(old_.Code.size());
  // -1 marks a pc without a place in the new code. The extra last entry serves branches and ranges
  // that point just past the end.
  std::vector<int> newPC(static_cast<size_t>(codeSize) + 1, -1);
  std::vector<jumpFixup> fixups;
  std::vector<std::pair<int, int>> skips;  // (new pc of a LOADB that skips, old target)
  size_t usedCaptures = 0;
  size_t nextMatch = 0;

  for (int i = 0; i < record_.size();) {
    const Instruction& ins = record_.at(i);
    const int q = ins.PC;
    // Added captures are emitted before the new position of q is recorded. They thus stay directly
    // behind their closure, and a branch to q lands after them. The test also precedes the body
    // test, so captures are kept when a body starts at q.
    if (auto c = captures.find(q); c != captures.end()) {
      emitCaptures(q, c->second);
      ++usedCaptures;
    }
    while (nextMatch < matches.size() && matches[nextMatch].startPC < q) {
      // A body that starts where no instruction does.
      return std::nullopt;
    }
    if (nextMatch < matches.size() && matches[nextMatch].startPC == q) {
      const inlineMatch& m = matches[nextMatch++];
      // Only the first pc of a body gets a new position. The others stay -1, so a remaining branch
      // into the middle of a body fails the rewrite later.
      newPC[static_cast<size_t>(q)] = here();
      if (!emitCall(m)) return std::nullopt;
      // An exit without an instruction is accepted only at the end of the code, where nothing is
      // left to copy.
      const int exit = record_.pcToIdx(m.exitPC);
      if (exit < 0) {
        if (m.exitPC != codeSize) return std::nullopt;
        break;
      }
      i = exit;
      continue;
    }
    newPC[static_cast<size_t>(q)] = here();
    if (isBranchOp(ins.op)) {
      const int target = insJumpTarget(ins, old_);
      if (target == kNoJumpTarget) return std::nullopt;
      // The target may lie ahead and have no new position yet, so only the old one is noted here.
      fixups.push_back(jumpFixup{here(), target, ins.op == Op::JUMPX});
    } else if (ins.op == Op::LOADB && ins.C != 0) {
      // The skip counts words, which the rewrite moves like any branch target.
      skips.emplace_back(here(), ins.NextPC() + ins.C);
    }
    // Copies the auxiliary word along with the instruction it belongs to, and never reads past the
    // end of the code.
    for (int w = q; w < ins.NextPC() && w < codeSize; ++w)
      emit(old_.Code[static_cast<size_t>(w)], oldLine(w));
    ++i;
  }
  if (nextMatch != matches.size()) return std::nullopt;
  // No instruction has this pc, so the loop above cannot have handled additions placed here.
  if (auto c = captures.find(codeSize); c != captures.end()) {
    emitCaptures(codeSize, c->second);
    ++usedCaptures;
  }
  // Every addition follows a closure's captures, never a pc inside a body.
  if (usedCaptures != captures.size()) return std::nullopt;
  newPC[static_cast<size_t>(codeSize)] = here();

  auto mapped = [&](int oldTarget) -> int {
    if (oldTarget < 0 || oldTarget > codeSize) return -1;
    return newPC[static_cast<size_t>(oldTarget)];
  };
  for (const jumpFixup& f : fixups) {
    const int target = mapped(f.oldTarget);
    if (target < 0) return std::nullopt;
    // Offsets count from the word after the jump: a jump at 20 to 15 gets 15 - 20 - 1 = -6.
    const int64_t offset = int64_t(target) - f.newPC - 1;
    uint32_t& word = code_[static_cast<size_t>(f.newPC)];
    // JUMPX keeps only the opcode byte and uses 24 bits for the offset. The other branches keep
    // the opcode and A and have 16 bits. A distance that no longer fits fails the rewrite, since
    // cutting it would change the target.
    if (f.isJumpX) {
      if (offset < -(int64_t(1) << 23) || offset >= (int64_t(1) << 23)) return std::nullopt;
      word = (word & 0xFFu) | (static_cast<uint32_t>(offset) << 8);
    } else {
      if (offset < -32768 || offset > 32767) return std::nullopt;
      word = (word & 0xFFFFu) | (static_cast<uint32_t>(offset & 0xFFFF) << 16);
    }
  }
  // The skip is an unsigned byte in C. A LOADB now at 10 whose target moved to 13 needs 13 - 10 -
  // 1 = 2.
  for (const auto& [at, oldTarget] : skips) {
    const int target = mapped(oldTarget);
    const int skip = target - at - 1;
    if (target < 0 || skip < 0 || skip > 255) return std::nullopt;
    uint32_t& word = code_[static_cast<size_t>(at)];
    word = (word & 0x00FFFFFFu) | (static_cast<uint32_t>(skip) << 24);
  }

  // Debug ranges: a pc goes where the first surviving pc at or after it went.
  const int newSize = here();
  std::vector<int> remap(static_cast<size_t>(codeSize) + 1, newSize);
  // Walks backwards so that the entry for pc + 1 is ready when pc has no position of its own. If a
  // body at 4..7 starts at new pc 4 and its exit 8 moved to 6, old pcs 5, 6 and 7 all map to 6.
  for (int pc = codeSize; pc >= 0; --pc) {
    const int own = newPC[static_cast<size_t>(pc)];
    remap[static_cast<size_t>(pc)] =
        own >= 0 ? own : (pc == codeSize ? newSize : remap[static_cast<size_t>(pc) + 1]);
  }
  auto remapPC = [&](int pc) {
    if (pc > codeSize) return newSize;
    return remap[static_cast<size_t>(std::max(pc, 0))];
  };
  auto insideBody = [&](int start, int end) {
    // The last body starting at or before start.
    auto it = std::upper_bound(matches.begin(), matches.end(), start,
                               [](int pc, const inlineMatch& m) { return pc < m.startPC; });
    // The bodies are sorted and do not overlap, so only the last one starting at or before start
    // can contain the range.
    if (it == matches.begin()) return false;
    --it;
    return it->startPC <= start && end <= it->exitPC;
  };

  // Starts from a copy, so fields not set below carry over. That includes the upvalue count and
  // names, which applyDeinlineMatches updates after all prototypes are built.
  Proto out = old_;
  out.Code = std::move(code_);
  if (fullLines_) out.LineInfo = std::move(lines_);
  out.Constants = std::move(constants_);
  out.StackSize = stackSize_;
  // Debug locals and local types both cover a pc range: those inside a removed body go, the
  // others move with the code.
  auto remapRanges = [&](const auto& from, auto& to) {
    to.clear();
    for (const auto& r : from) {
      // Only a range lying wholly within one body is dropped. One that merely overlaps a body is
      // kept with both ends remapped.
      if (insideBody(r.StartPC, r.EndPC)) continue;
      auto moved = r;
      moved.StartPC = remapPC(r.StartPC);
      moved.EndPC = remapPC(r.EndPC);
      to.push_back(std::move(moved));
    }
  };
  remapRanges(old_.LocVars, out.LocVars);
  remapRanges(old_.LocalTypes, out.LocalTypes);
  return out;
}

}  // namespace

std::optional<Proto> rewriteProto(const Bytecode& bytecode, const protoInfos& records, int index,
                                  const std::vector<inlineMatch>& matches,
                                  const std::map<int, std::vector<deinlineCapAdd>>& captures,
                                  const std::map<deinlinePairKey, int>& pairs, bool roblox) {
  if (index < 0 || static_cast<size_t>(index) >= bytecode.Protos.size() ||
      records.size() != bytecode.Protos.size())
    return std::nullopt;
  protoRewriter r(bytecode, records, index, pairs, roblox);
  return r.run(matches, captures);
}

// Plans upvalues and captures for all callers, rebuilds the prototypes aside, then stores them and
// returns their indices in ascending order. The bytecode changes only in the last phase. The
// records gain origins already during planning, and after success their instructions still
// describe the old code.
std::optional<std::vector<int>> applyDeinlineMatches(
    Bytecode& bytecode, protoInfos& records, const std::map<int, std::vector<inlineMatch>>& matches,
    bool roblox) {
  const int n = static_cast<int>(bytecode.Protos.size());
  if (static_cast<int>(records.size()) != n) return std::nullopt;
  // For a function and a callee: -1 when the function created the closure itself, otherwise the
  // index of the upvalue that holds it. emitCall reads this to choose between MOVE and GETUPVAL.
  std::map<deinlinePairKey, int> pairs;
  captureAdditions captures;
  std::map<int, int> upvalueCounts;
  std::map<int, std::vector<std::string>> upvalueNames;

  // Phase 1: where each caller finds each callee's closure.
  for (const auto& [caller, list] : matches) {
    if (caller < 0 || caller >= n) return std::nullopt;
    for (const inlineMatch& m : list) {
      const int c = m.callee;
      if (c < 0 || c >= n || m.caller != caller) return std::nullopt;
      if (pairs.count({caller, c})) continue;
      const auto& dd = records[static_cast<size_t>(c)].uniqueDef;
      if (!dd) return std::nullopt;
      const closureDef d = *dd;
      const int P = d.parent;
      if (caller == P) {
        pairs[{caller, c}] = -1;
        continue;
      }
      // The functions from the child of P that encloses the caller down to the caller.
      std::vector<int> chain;
      std::vector<bool> seen(static_cast<size_t>(n), false);
      // Climbs through unique definitions until the parent is P. A function without one, or a
      // repeated one, fails everything, because there would be no single place to add the capture.
      for (int x = caller;;) {
        if (x < 0 || x >= n || seen[static_cast<size_t>(x)]) return std::nullopt;
        seen[static_cast<size_t>(x)] = true;
        chain.push_back(x);
        const auto& ue = records[static_cast<size_t>(x)].uniqueDef;
        if (!ue) return std::nullopt;
        if (ue->parent == P) break;
        x = ue->parent;
      }
      // Outermost first: each function captures from the one directly around it, so that one's
      // upvalue index has to be known already.
      std::reverse(chain.begin(), chain.end());
      int v = d.destReg;
      for (size_t k = 0; k < chain.size(); ++k) {
        const int X = chain[k];
        protoInfo& XR = records[static_cast<size_t>(X)];
        int index = -1;
        // An earlier match may have brought the closure to this function, in which case its
        // upvalue is shared and no second capture is added.
        if (auto known = pairs.find({X, c}); known != pairs.end()) {
          index = known->second;
          if (index < 0) return std::nullopt;
        } else {
          // An upvalue that already holds the closure. One captured by reference could be
          // assigned something else before the call runs, so only a copy counts.
          for (size_t u = 0; u < XR.origins.size(); ++u) {
            const upvalOrigin& o = XR.origins[u];
            if (o.valid && !o.byRef && o.proto == P && o.reg == d.destReg) {
              index = static_cast<int>(u);
              break;
            }
          }
        }
        if (index < 0) {
          const Proto& XP = bytecode.Protos[static_cast<size_t>(X)];
          // The prototypes stay unchanged until phase 3, so pending additions are counted here.
          // With two upvalues at first, the first added one gets index 2 and the next gets 3.
          auto count = upvalueCounts.find(X);
          index = count != upvalueCounts.end() ? count->second : XP.Upvalues;
          // A prototype never holds more upvalues than a container may declare.
          if (index + 1 > kMaxUpvalues) return std::nullopt;
          upvalueCounts[X] = index + 1;
          // Names are extended only where the prototype has some, so a nameless one stays
          // nameless.
          if (!XP.UpvalueNames.empty()) {
            auto names = upvalueNames.find(X);
            if (names == upvalueNames.end()) names = upvalueNames.emplace(X, XP.UpvalueNames).first;
            names->second.push_back(bytecode.Protos[static_cast<size_t>(c)].DebugName);
          }
          // Origins stay indexed by upvalue, also where they were not known.
          XR.origins.resize(static_cast<size_t>(index));
          // Entered at once, so that the origin search above also finds upvalues added during this
          // run.
          XR.origins.push_back(upvalOrigin{P, d.destReg, d.pc, false, true});
          const auto& xd = XR.uniqueDef;
          if (!xd) return std::nullopt;
          // The capture belongs to the function that creates X, right after the captures already
          // there, and additions keep the order of their indices. Kind 0 copies a register and
          // kind 2 passes on an upvalue. If P creates F and F creates the caller, P captures
          // destReg for F, and F captures its own upvalue v for the caller.
          captures[xd->parent][xd->endCapPC].push_back(k == 0 ? deinlineCapAdd{0, d.destReg}
                                                              : deinlineCapAdd{2, v});
        }
        pairs[{X, c}] = index;
        v = index;
      }
    }
  }

  // Phase 2: rebuild every affected prototype; one failure leaves the chunk untouched.
  std::set<int> affected;
  // Functions that only gain captures need new code as well, not just the callers. The set holds
  // each index once.
  for (const auto& [caller, list] : matches) affected.insert(caller);
  for (const auto& [proto, adds] : captures) affected.insert(proto);
  static const std::vector<inlineMatch> kNoMatches;
  static const std::map<int, std::vector<deinlineCapAdd>> kNoCaptures;
  std::vector<std::pair<int, Proto>> rebuilt;
  rebuilt.reserve(affected.size());
  for (int i : affected) {
    if (i < 0 || i >= n) return std::nullopt;
    auto m = matches.find(i);
    auto c = captures.find(i);
    // Every call sees the finished pairs, so phase 1 must be complete for all callers before the
    // first rebuild.
    auto p = rewriteProto(bytecode, records, i, m != matches.end() ? m->second : kNoMatches,
                          c != captures.end() ? c->second : kNoCaptures, pairs, roblox);
    if (!p) return std::nullopt;
    rebuilt.emplace_back(i, std::move(*p));
  }

  // Phase 3: write back.
  std::vector<int> out;
  out.reserve(rebuilt.size());
  for (auto& [i, p] : rebuilt) {
    bytecode.Protos[static_cast<size_t>(i)] = std::move(p);
    out.push_back(i);
  }
  // Must come after the loop above: the rebuilt prototypes carry the old counts and names and
  // would overwrite values set earlier.
  for (const auto& [i, count] : upvalueCounts)
    bytecode.Protos[static_cast<size_t>(i)].Upvalues = count;
  for (auto& [i, names] : upvalueNames)
    bytecode.Protos[static_cast<size_t>(i)].UpvalueNames = std::move(names);
  return out;
}

}  // namespace decompiler

// Per-prototype de-inlining records: decodings, line span, return shape, closure definitions,
// upvalue origins, and the lazily built register-write and jump indices.
#include <algorithm>

#include "analysis/analysis.h"
#include "deinline/internal.h"

namespace decompiler {

namespace {

// False for an empty instruction list, so the caller may read the first pc without another test.
// Line information must hold one entry per code word, because it is indexed by pc.
bool hasFullLineInfo(const Proto& p, const DecodedInstructions& insts) {
  return !insts.empty() && p.LineInfo.size() == p.Code.size();
}

// Return shape of one RETURN: 0 nothing, 1 one value, -1 anything else.
int returnShape(const Instruction& ins) {
  // B holds the value count plus one: 1 returns nothing and 2 returns one value. 0 (an open count)
  // and anything above 2 both become -1.
  if (ins.B == 1) return 0;
  if (ins.B == 2) return 1;
  return -1;
}

// The registers an instruction writes for the write index: a list of single registers, or a
// range from some register upward.
struct writeSet {
  // The defaults form an empty range, so an instruction that writes nothing needs no separate
  // flag.
  int lo = 0;
  int hi = -1;         // single registers lo..hi inclusive (none when hi < lo)
  int rangeFrom = -1;  // every register >= rangeFrom, when >= 0
};

writeSet indexedWrites(const Instruction& ins) {
  const int A = ins.A;
  writeSet w;
  switch (ins.op) {
    case Op::ADD:
    case Op::SUB:
    case Op::MUL:
    case Op::DIV:
    case Op::IDIV:
    case Op::MOD:
    case Op::POW:
    case Op::ADDK:
    case Op::SUBK:
    case Op::MULK:
    case Op::DIVK:
    case Op::IDIVK:
    case Op::MODK:
    case Op::POWK:
    case Op::SUBRK:
    case Op::DIVRK:
    case Op::AND:
    case Op::OR:
    case Op::ANDK:
    case Op::ORK:
    case Op::NOT:
    case Op::MINUS:
    case Op::LENGTH:
    case Op::CONCAT:
    case Op::MOVE:
    case Op::LOADB:
    case Op::LOADN:
    case Op::LOADK:
    case Op::LOADKX:
    case Op::LOADNIL:
    case Op::GETGLOBAL:
    case Op::GETIMPORT:
    case Op::GETUPVAL:
    case Op::GETTABLE:
    case Op::GETTABLEKS:
    case Op::GETTABLEN:
    case Op::GETUDATAKS:
    case Op::NEWTABLE:
    case Op::DUPTABLE:
    case Op::NEWCLOSURE:
    case Op::DUPCLOSURE:
      w.lo = w.hi = A;
      break;
    // A receives the method and A + 1 the object it is called on.
    case Op::NAMECALL:
    case Op::NAMECALLUDATA:
      w.lo = A;
      w.hi = A + 1;
      break;
    case Op::FORNPREP:
    case Op::FORNLOOP:
    case Op::FORGPREP:
    case Op::FORGPREP_NEXT:
    case Op::FORGPREP_INEXT:
      w.lo = A;
      w.hi = A + 2;
      break;
    // The low eight bits of Aux count the loop variables. With A = 5 and two variables the range
    // is 7..9: the control register 7 and the variables 8 and 9.
    case Op::FORGLOOP:
      w.lo = A + 2;
      w.hi = A + 2 + static_cast<int>(ins.Aux & 255);
      break;
    case Op::CALL:
    case Op::CALLFB:
      // C is the result count plus one. C = 3 with A = 4 writes registers 4 and 5, C = 1 adds
      // nothing, and C = 0 leaves the count open, so everything from A upward counts as written.
      if (ins.C == 0) {
        w.rangeFrom = A;
      } else if (ins.C > 1) {
        w.lo = A;
        w.hi = A + ins.C - 2;
      }
      break;
    // Same encoding as the results of a call, but held in B.
    case Op::GETVARARGS:
      if (ins.B == 0) {
        w.rangeFrom = A;
      } else if (ins.B > 1) {
        w.lo = A;
        w.hi = A + ins.B - 2;
      }
      break;
    // Closing counts as a write to every register from A upward, so no register at or above A is
    // taken as unmodified across it.
    case Op::CLOSEUPVALS:
      w.rangeFrom = A;
      break;
    // Kind 1 captures by reference. The closure may assign the register later, at a pc this index
    // cannot see, so the capture itself is entered as a write.
    case Op::CAPTURE:
      if (A == 1) w.lo = w.hi = ins.B;
      break;
    default:
      break;
  }
  return w;
}

}  // namespace

// ---- Child prototypes and accessibility -------------------------------------------------------

std::pair<int, bool> resolveChildProto(const Bytecode& bytecode, const Proto& proto,
                                       const Instruction& ins) {
  int index = -1;
  // NEWCLOSURE goes through the prototype's child list, while any other opcode is read as a
  // constant index. Callers must therefore pass only closure instructions.
  if (ins.op == Op::NEWCLOSURE) {
    if (ins.D < 0 || static_cast<size_t>(ins.D) >= proto.Children.size()) return {0, false};
    index = proto.Children[static_cast<size_t>(ins.D)];
  } else {
    if (ins.D < 0 || static_cast<size_t>(ins.D) >= proto.Constants.size()) return {0, false};
    const auto* k = std::get_if<ClosureConstant>(&proto.Constants[static_cast<size_t>(ins.D)]);
    if (!k) return {0, false};
    index = k->Proto;
  }
  // Both paths end in an index taken from the bytecode, so it is checked against the prototype
  // table last. The 0 returned with false is a filler and not a usable index.
  if (index < 0 || static_cast<size_t>(index) >= bytecode.Protos.size()) return {0, false};
  return {index, true};
}

// Tells whether the callee's closure can still be reached at pc in the caller. If the caller
// created it, its register must be unwritten up to pc. Otherwise the unique definitions are
// followed outward to the closure created directly in the callee's parent, and the register must
// last until that closure is created.
bool calleeAccessible(const Bytecode& bytecode, const protoInfos& records, int caller, int callee,
                      int pc) {
  const int n = static_cast<int>(records.size());
  if (caller < 0 || caller >= n || callee < 0 || callee >= n) return false;
  const auto& d = records[static_cast<size_t>(callee)].uniqueDef;
  if (!d) return false;
  if (d->parent < 0 || d->parent >= n) return false;
  // The range starts at endCapPC, after the closure instruction and its captures. Starting at
  // d->pc would count the closure's own write to destReg and always fail.
  if (d->parent == caller)
    return d->pc < pc &&
           regUnmodifiedBetween(records[static_cast<size_t>(caller)], d->destReg, d->endCapPC, pc);
  // Walk up to the caller's outermost enclosing closure in the callee's parent.
  std::vector<bool> seen(records.size(), false);
  int x = caller;
  const closureDef* e = nullptr;
  for (;;) {
    // The seen flags end the walk if the definitions form a cycle. It also ends at a prototype
    // without a unique definition, where the enclosing function is not known.
    if (x < 0 || x >= n || seen[static_cast<size_t>(x)]) return false;
    seen[static_cast<size_t>(x)] = true;
    const auto& ue = records[static_cast<size_t>(x)].uniqueDef;
    if (!ue) return false;
    e = &*ue;
    if (e->parent == d->parent) break;
    x = e->parent;
  }
  (void)bytecode;
  // The check stops at e->pc and not at the caller's pc, because the rewrite captures the register
  // by copy when that enclosing closure is created.
  return d->pc < e->pc && regUnmodifiedBetween(records[static_cast<size_t>(d->parent)], d->destReg,
                                               d->endCapPC, e->pc);
}

// ---- Building the records -----------------------------------------------------------------

std::optional<protoInfos> analyzeForDeinlineWithDecoded(
    const Bytecode& bytecode, bool roblox,
    const std::vector<std::optional<DecodedInstructions>>& decoded) {
  const size_t n = bytecode.Protos.size();
  protoInfos records(n);
  // Per child: how many closure instructions create it, and the last one (parent, def index).
  std::vector<int> defCount(n, 0);
  std::vector<std::pair<int, int>> lastDef(n, {-1, -1});

  for (size_t i = 0; i < n; ++i) {
    const Proto& P = bytecode.Protos[i];
    protoInfo& R = records[i];
    // Decodings handed in are copied. A missing one is decoded here, and a single failure gives up
    // the whole result, since the records refer to each other by index.
    if (i < decoded.size() && decoded[i]) {
      R.insts = *decoded[i];
    } else {
      auto d = decodeInstructions(roblox, P);
      if (!d.ok()) return std::nullopt;
      R.insts = std::move(d).value();
    }
    if (hasFullLineInfo(P, R.insts)) {
      auto lineOf = [&](int pc) { return P.LineInfo[static_cast<size_t>(pc)]; };
      R.firstLine = lineOf(R.insts.pcs.front());
      int lo = P.LineDefined, hi = P.LineDefined;
      for (int pc : R.insts.pcs) {
        int L = lineOf(pc);
        if (L <= 0) continue;
        if (lo == 0 || lo > L) lo = L;
        if (hi < L) hi = L;
      }
      R.minLine = lo;
      R.maxLine = hi;
    }
    int shape = 0;
    bool sawReturn = false;
    for (const Instruction& ins : R.insts.list) {
      switch (ins.op) {
        case Op::NEWCLOSURE:
        case Op::DUPCLOSURE: {
          R.hasClosure = true;
          auto [child, ok] = resolveChildProto(bytecode, P, ins);
          // This break leaves the switch only; the loop goes on with the next instruction.
          if (!ok) break;
          const int want = bytecode.Protos[static_cast<size_t>(child)].Upvalues;
          closureDef def;
          def.parent = static_cast<int>(i);
          def.child = child;
          def.pc = ins.PC;
          def.destReg = ins.A;
          def.isDup = ins.op == Op::DUPCLOSURE;
          int next = ins.NextPC();
          // Captures must follow the closure instruction without a gap. The loop takes as many as
          // the child declares upvalues and stops at the first other instruction.
          while (static_cast<int>(def.captures.size()) < want) {
            const Instruction* cap = R.insts.find(next);
            if (!cap || cap->op != Op::CAPTURE) break;
            def.captures.push_back(*cap);
            next = cap->NextPC();
          }
          // A definition with too few captures is neither stored nor counted, so in every stored
          // one captures[u] describes upvalue u and endCapPC lies just past the full set.
          if (static_cast<int>(def.captures.size()) != want) break;
          def.endCapPC = next;
          ++defCount[static_cast<size_t>(child)];
          // The position is taken before push_back, so it is the index this definition is about to
          // get.
          lastDef[static_cast<size_t>(child)] = {static_cast<int>(i),
                                                 static_cast<int>(R.defs.size())};
          R.defs.push_back(std::move(def));
          break;
        }
        case Op::CLOSEUPVALS:
          R.hasCloseUV = true;
          break;
        case Op::RETURN: {
          int s = returnShape(ins);
          // The first RETURN sets the shape and a differing one turns it into -1, which then
          // sticks: shapes 1, 1 stay 1, while 1, 0, 1 end as -1.
          if (!sawReturn)
            shape = s;
          else if (shape != s)
            shape = -1;
          sawReturn = true;
          break;
        }
        default:
          break;
      }
    }
    R.nrets = sawReturn && shape >= 0 ? shape : -1;
  }

  // Needs a pass of its own, because a child may be created by any prototype and the counts are
  // final only after all are scanned. With a count of one, the last definition is the only one.
  for (size_t c = 0; c < n; ++c) {
    if (defCount[c] != 1) continue;
    auto [parent, at] = lastDef[c];
    records[c].uniqueDef = records[static_cast<size_t>(parent)].defs[static_cast<size_t>(at)];
  }

  // Origins: from the main prototype down through children with a unique definition.
  const int mainIndex = bytecode.Main;
  // A parent's origins must be filled before its children are handled, since a captured upvalue
  // copies its entry from there. The walk therefore starts at the main prototype and pushes a
  // child only after setting its origins.
  if (mainIndex >= 0 && static_cast<size_t>(mainIndex) < n) {
    std::vector<bool> visited(n, false);
    std::vector<int> stack{mainIndex};
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      if (visited[static_cast<size_t>(p)]) continue;
      visited[static_cast<size_t>(p)] = true;
      const protoInfo& PR = records[static_cast<size_t>(p)];
      std::vector<int> children;
      for (const closureDef& d : PR.defs) {
        protoInfo& CR = records[static_cast<size_t>(d.child)];
        // A child created in several places could have different origins at each, so it gets none
        // and the walk does not descend through it.
        if (!CR.uniqueDef || d.child == mainIndex) continue;
        std::vector<upvalOrigin> origins;
        origins.reserve(d.captures.size());
        // If p captures its register 3 for a child, the child's origin names p and 3. If the child
        // passes that upvalue on, the grandchild copies the same origin, so the entry still names
        // the register in p and not the function in between.
        for (const Instruction& cap : d.captures) {
          upvalOrigin o;
          if (cap.A == kCaptureValue || cap.A == kCaptureRef) {
            o = upvalOrigin{p, cap.B, d.pc, cap.A == kCaptureRef, true};
          } else if (cap.A == kCaptureUpvalue && static_cast<size_t>(cap.B) < PR.origins.size() &&
                     PR.origins[static_cast<size_t>(cap.B)].valid) {
            o = PR.origins[static_cast<size_t>(cap.B)];
          }
          // An unresolved capture also pushes its default entry, which keeps positions equal to
          // upvalue indices.
          origins.push_back(o);
        }
        CR.origins = std::move(origins);
        children.push_back(d.child);
      }
      // Depth first, children in definition order.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
  }
  return records;
}

// ---- Register-write index ------------------------------------------------------------------

int protoInfo::firstAtOrAfter(int pc) const {
  // Instruction pcs ascend, so a binary search works. When no instruction lies at or after pc, the
  // result is the instruction count.
  const auto& o = insts.pcs;
  return static_cast<int>(std::lower_bound(o.begin(), o.end(), pc) - o.begin());
}

void protoInfo::ensureModIndex() const {
  // Built once on first use; later changes to insts do not reach the index.
  if (modIndexBuilt_) return;
  modIndexBuilt_ = true;
  std::vector<std::pair<int, int>> singles;  // (register, pc)
  int top = -1;
  for (const Instruction& ins : insts.list) {
    writeSet w = indexedWrites(ins);
    for (int r = w.lo; r <= w.hi; ++r) singles.emplace_back(r, ins.PC);
    if (w.hi > top) top = w.hi;
    if (w.rangeFrom >= 0) rangeMods_.push_back(pcMinReg{ins.PC, w.rangeFrom});
  }
  // Counting sort by register keeps each register's pcs ascending.
  modOffsets_.assign(static_cast<size_t>(top + 2), 0);
  // Counts go one slot up so that the running sum yields start offsets. Writes (register 1, pc 0),
  // (0, 1), (1, 2) give offsets 0, 1, 3 and pcs 1, 0, 2; register 1 owns slots 1 and 2, holding
  // pcs 0 and 2.
  for (const auto& [r, pc] : singles) ++modOffsets_[static_cast<size_t>(r) + 1];
  for (size_t i = 1; i < modOffsets_.size(); ++i) modOffsets_[i] += modOffsets_[i - 1];
  modPCs_.assign(singles.size(), 0);
  // A separate cursor per register, so modOffsets_ keeps the starts. The last offset is only an
  // end and needs no cursor.
  std::vector<uint32_t> fill(modOffsets_.begin(), modOffsets_.end() - 1);
  for (const auto& [r, pc] : singles) modPCs_[fill[static_cast<size_t>(r)]++] = pc;
  // Range writes: a segment tree of their lowest registers for "any range in [from, to) covers
  // reg" in logarithmic time.
  const size_t m = rangeMods_.size();
  rangeMinTree_.assign(2 * m, INT32_MAX);
  for (size_t i = 0; i < m; ++i) rangeMinTree_[m + i] = rangeMods_[i].minReg;
  // Leaves sit at m..2m-1 and node i covers 2i and 2i + 1, so parents are filled downward from m -
  // 1. Slot 0 is unused, and with no range writes the loop does not run.
  for (size_t i = m; i-- > 1;)
    rangeMinTree_[i] = std::min(rangeMinTree_[2 * i], rangeMinTree_[2 * i + 1]);
}

// Lists single-register writes only, in ascending pc order. Open-ended writes must be asked for
// through rangeWriteCovers. A register outside the index yields an empty span.
std::span<const int> protoInfo::regModPCs(int reg) const {
  ensureModIndex();
  if (reg < 0 || static_cast<size_t>(reg) + 1 >= modOffsets_.size()) return {};
  const uint32_t b = modOffsets_[static_cast<size_t>(reg)];
  const uint32_t e = modOffsets_[static_cast<size_t>(reg) + 1];
  return {modPCs_.data() + b, e - b};
}

bool protoInfo::rangeWriteCovers(int reg, int from, int to) const {
  ensureModIndex();
  auto byPc = [](const pcMinReg& e, int pc) { return e.pc < pc; };
  // Range writes were appended in instruction order, so they are sorted by pc. Both bounds use
  // lower_bound, which makes the interval include from and exclude to.
  size_t lo = static_cast<size_t>(
      std::lower_bound(rangeMods_.begin(), rangeMods_.end(), from, byPc) - rangeMods_.begin());
  size_t hi = static_cast<size_t>(std::lower_bound(rangeMods_.begin(), rangeMods_.end(), to, byPc) -
                                  rangeMods_.begin());
  const size_t m = rangeMods_.size();
  int least = INT32_MAX;
  // Climbs from both ends, taking a node whenever its parent would reach outside the interval.
  // With m = 4 and entries 1 and 2, lo = 5 and hi = 7: nodes 5 and 6 are read, then the bounds
  // meet.
  for (lo += m, hi += m; lo < hi; lo >>= 1, hi >>= 1) {
    if (lo & 1) least = std::min(least, rangeMinTree_[lo++]);
    if (hi & 1) least = std::min(least, rangeMinTree_[--hi]);
  }
  // A range write covers every register from its lowest upward, so the smallest one decides. An
  // empty interval leaves INT32_MAX, which covers no real register.
  return least <= reg;
}

// Combines both indices over the half-open interval [from, to). Looking at only one would miss
// either single writes or open-ended ones. This follows pc order, not the paths control may take.
bool regUnmodifiedBetween(const protoInfo& record, int reg, int from, int to) {
  if (from >= to) return true;
  std::span<const int> pcs = record.regModPCs(reg);
  auto it = std::lower_bound(pcs.begin(), pcs.end(), from);
  if (it != pcs.end() && *it < to) return false;
  return !record.rangeWriteCovers(reg, from, to);
}

// ---- Jump index -------------------------------------------------------------------------------

void protoInfo::ensureJumpIndex(const Proto& proto) const {
  // Only the first call builds the index, so the prototype passed then must be the one this record
  // was decoded from.
  if (jumpIndexBuilt_) return;
  jumpIndexBuilt_ = true;
  for (const Instruction& ins : insts.list) {
    const Op op = ins.op;
    const bool branch = op == Op::JUMP || op == Op::JUMPBACK || op == Op::JUMPX || isTestOp(op) ||
                        forPrepOps.has(op) || op == Op::FORNLOOP || op == Op::FORGLOOP;
    if (!branch) continue;
    const int t = insJumpTarget(ins, proto);
    if (t == kNoJumpTarget) continue;
    jumpEdges_.push_back(jumpEdge{t, ins.PC});
  }
  // Sorting by target puts all jumps to one place next to each other, and the stable sort keeps
  // them in ascending source pc order.
  std::stable_sort(jumpEdges_.begin(), jumpEdges_.end(),
                   [](const jumpEdge& a, const jumpEdge& b) { return a.target < b.target; });
}

}  // namespace decompiler

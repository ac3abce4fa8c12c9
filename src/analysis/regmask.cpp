// Register sets, per-instruction register effects and the single-register write test.
#include <string_view>

#include "analysis/analysis.h"
#include "analysis/facts.h"

namespace decompiler {

int regMask::count() const {
  int n = 0;
  for (uint64_t x : w) n += __builtin_popcountll(x);
  return n;
}

// Register 0 is also the placeholder for an empty or larger set, so callers must check the flag
// before using the number.
std::pair<int, bool> regMask::singleReg() const {
  if (count() != 1) return {0, false};
  // Bit 5 of word 1 is register 69. The test for a nonzero word is needed because __builtin_ctzll
  // is undefined for zero.
  for (int i = 0; i < 4; ++i)
    if (w[static_cast<size_t>(i)])
      return {i * 64 + __builtin_ctzll(w[static_cast<size_t>(i)]), true};
  return {0, false};
}

std::vector<int> regMask::members() const {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(count()));
  forEach([&](int r) { out.push_back(r); });
  return out;
}

// Packs the masks into slots of one common width, that of the widest mask, so a slot is found by
// multiplication. If every mask is empty the width is 0 and no bytes are allocated.
void PcVector<regMask>::compact() {
  if (compact_) return;
  size_t width = 0;
  for (const regMask& m : wide_) width = std::max(width, widthOf(m));
  std::vector<unsigned char> bytes(width ? wide_.size() * width + kPad : 0);
  for (size_t pc = 0; pc < wide_.size(); ++pc) store(bytes.data() + pc * width, width, wide_[pc]);
  bytes_ = std::move(bytes);
  // Swapping with a temporary releases the memory; clear() would keep the capacity.
  std::vector<regMask>().swap(wide_);
  setWidth(width);
  // Every slot now counts as filled, so a later rewidth() carries all of them over.
  filled_ = static_cast<uint32_t>(size_);
  compact_ = true;
}

// All masks are read out through operator[] before any storage member changes, since that read
// depends on the current layout.
void PcVector<regMask>::widen() {
  std::vector<regMask> wide(size_);
  for (size_t pc = 0; pc < size_; ++pc) wide[pc] = (*this)[static_cast<int>(pc)];
  wide_ = std::move(wide);
  std::vector<unsigned char>().swap(bytes_);
  setWidth(0);
  compact_ = false;
}

// Stores a mask of any width. In compact form one wide mask re-spaces the whole vector, and
// storing narrower ones later does not shrink it.
void PcVector<regMask>::setWider(int pc, const regMask& m) {
  if (!compact_) {
    wide_[static_cast<size_t>(pc)] = m;
    return;
  }
  const size_t need = widthOf(m);
  // This has to precede the store, because it replaces both the buffer and the width from which
  // the slot address is computed.
  if (need > width_) rewidth(need);
  store(bytes_.data() + static_cast<size_t>(pc) * width_, width_, m);
  if (static_cast<uint32_t>(pc) >= filled_) filled_ = static_cast<uint32_t>(pc) + 1;
}

// Slots are copied one by one since each moves: going from width 1 to 3, slot 4 moves from byte 4
// to byte 12. Slots from filled_ on were not stored yet and stay zero.
void PcVector<regMask>::rewidth(size_t width) {
  std::vector<unsigned char> bytes(width ? size_ * width + kPad : 0, 0);
  if (width_ > 0)
    for (size_t pc = 0; pc < filled_; ++pc)
      store(bytes.data() + pc * width, width, load(bytes_.data() + pc * width_, width_));
  bytes_ = std::move(bytes);
  // The width changes only after the copy, which still needs the old one to locate its source
  // slots.
  setWidth(width);
}

regMask PcVector<regMask>::loadSlot(size_t i) const {
  return load(bytes_.data() + i * width_, width_);
}

// Compares the masks and not the storage, so a compact vector can equal a wide one.
bool PcVector<regMask>::operator==(const PcVector& o) const {
  if (size_ != o.size_) return false;
  for (size_t pc = 0; pc < size_; ++pc)
    if (!((*this)[static_cast<int>(pc)] == o[static_cast<int>(pc)])) return false;
  return true;
}

namespace {

// Results of a count field where 0 means "up to the top of the frame" and k
// means k - 1 values starting at `from`.
regMask countedRange(int from, int count, int stackSize) {
  if (count == 0) return maskAbove(from, stackSize);
  // A count of 3 from register 5 covers 5 and 6; a count of 1 gives the empty set.
  return maskBits(from, count - 1);
}

}  // namespace

// Uses are the registers read. Defs include open results up to the frame top, while writes hold
// only results whose number is fixed. Loop preparations report uses alone here, although
// insWritesReg() counts their registers as written. An instruction without a case gets empty sets.
Result<RegEffects> instructionUsage(const ClosureMap& closures, const Proto& proto,
                                    const Instruction& ins) {
  RegEffects e;
  const Op op = ins.op;
  const int A = ins.A, B = ins.B, C = ins.C;
  const int top = proto.StackSize;
  if (simpleProducerOps.has(op)) {
    e.defs = e.writes = maskBit(A);
    return e;
  }
  switch (op) {
    case Op::MOVE:
      e.uses = maskBit(B);
      e.defs = e.writes = maskBit(A);
      return e;
    case Op::SETGLOBAL:
    case Op::SETUPVAL:
      e.uses = maskBit(A);
      return e;
    case Op::GETTABLE:
      e.uses = maskBit(B) | maskBit(C);
      e.defs = e.writes = maskBit(A);
      return e;
    case Op::GETTABLEKS:
    case Op::GETTABLEN:
    case Op::GETUDATAKS:
      e.uses = maskBit(B);
      e.defs = e.writes = maskBit(A);
      return e;
    case Op::SETTABLE:
      e.uses = maskBit(A) | maskBit(B) | maskBit(C);
      return e;
    case Op::SETTABLEKS:
    case Op::SETTABLEN:
    case Op::SETUDATAKS:
      e.uses = maskBit(A) | maskBit(B);
      return e;
    case Op::ADD:
    case Op::SUB:
    case Op::MUL:
    case Op::DIV:
    case Op::MOD:
    case Op::POW:
    case Op::IDIV:
    case Op::AND:
    case Op::OR:
      e.uses = maskBit(B) | maskBit(C);
      e.defs = e.writes = maskBit(A);
      return e;
    case Op::ADDK:
    case Op::SUBK:
    case Op::MULK:
    case Op::DIVK:
    case Op::MODK:
    case Op::POWK:
    case Op::IDIVK:
    case Op::ANDK:
    case Op::ORK:
    case Op::NOT:
    case Op::MINUS:
    case Op::LENGTH:
      e.uses = maskBit(B);
      e.defs = e.writes = maskBit(A);
      return e;
    // The constant is the left operand here, so the register is in C instead of B.
    case Op::SUBRK:
    case Op::DIVRK:
      e.uses = maskBit(C);
      e.defs = e.writes = maskBit(A);
      return e;
    case Op::CONCAT:
      // Both ends are included: B = 2 and C = 4 read registers 2, 3 and 4.
      e.uses = maskSpan(B, C);
      e.defs = e.writes = maskBit(A);
      return e;
    case Op::NAMECALL:
    case Op::NAMECALLUDATA:
      e.uses = maskBit(B);
      e.defs = e.writes = maskBit(A) | maskBit(A + 1);
      return e;
    case Op::CALL:
    case Op::CALLFB:
      // B counts the function as well as its arguments, so B = 3 reads A to A + 2; 0 means
      // everything up to the frame top.
      e.uses = B > 0 ? maskBits(A, B) : maskAbove(A, top);
      e.defs = countedRange(A, C, top);
      // With C = 0 the number of results is unknown, so they appear in defs but not in writes. C =
      // 1 has no results at all.
      if (C >= 2) e.writes = e.defs;
      return e;
    case Op::RETURN:
      e.uses = countedRange(A, B, top);
      return e;
    case Op::SETLIST:
      e.uses = maskBit(A) | countedRange(B, C, top);
      return e;
    case Op::JUMPIF:
    case Op::JUMPIFNOT:
    case Op::JUMPXEQKNIL:
    case Op::JUMPXEQKB:
    case Op::JUMPXEQKN:
    case Op::JUMPXEQKS:
      e.uses = maskBit(A);
      return e;
    case Op::JUMPIFEQ:
    case Op::JUMPIFLE:
    case Op::JUMPIFLT:
    case Op::JUMPIFNOTEQ:
    case Op::JUMPIFNOTLE:
    case Op::JUMPIFNOTLT:
      // Aux is a full 32-bit word, so it is checked against the frame before it is narrowed to int
      // and used as a mask position.
      if (static_cast<int64_t>(ins.Aux) >= static_cast<int64_t>(proto.StackSize))
        return DecompileError(
            formatMessage("Invalid register %u (stack size %d)", ins.Aux, proto.StackSize));
      e.uses = maskBit(A) | maskBit(static_cast<int>(ins.Aux));
      return e;
    case Op::FORNPREP:
    case Op::FORGPREP:
    case Op::FORGPREP_NEXT:
    case Op::FORGPREP_INEXT:
      e.uses = maskBits(A, 3);
      return e;
    case Op::NEWCLOSURE:
    case Op::DUPCLOSURE:
      // Only value and reference captures name a register of this frame. A capture of A itself, as
      // in a local function that calls itself, refers to the closure being created and is not a
      // read of an earlier value.
      if (const closureCaptureInfo* info = closures.find(ins.PC)) {
        for (const Instruction& cap : info->captures)
          if ((cap.A == kCaptureValue || cap.A == kCaptureRef) && cap.B != A) e.uses.add(cap.B);
      }
      e.defs = e.writes = maskBit(A);
      return e;
    case Op::GETVARARGS:
      e.defs = countedRange(A, B, top);
      if (B >= 2) e.writes = e.defs;
      return e;
    default:
      return e;
  }
}

Result<RegEffects> AnalysisContext::usage(const ClosureMap& closures, const Proto& proto,
                                          const Instruction& ins) const {
  return instructionUsage(closures, proto, ins);
}

// Answers from the instruction alone. Without the frame size, open results match every register
// from A upward.
bool insWritesReg(const Instruction& ins, int r) {
  const int64_t A = ins.A;
  const int64_t R = r;
  switch (ins.op) {
    case Op::LOADNIL:
    case Op::LOADB:
    case Op::LOADN:
    case Op::LOADK:
    case Op::LOADKX:
    case Op::GETGLOBAL:
    case Op::GETUPVAL:
    case Op::GETIMPORT:
    case Op::GETTABLE:
    case Op::GETTABLEKS:
    case Op::GETTABLEN:
    case Op::GETUDATAKS:
    case Op::NEWTABLE:
    case Op::DUPTABLE:
    case Op::MOVE:
    case Op::ADD:
    case Op::SUB:
    case Op::MUL:
    case Op::DIV:
    case Op::MOD:
    case Op::POW:
    case Op::IDIV:
    case Op::ADDK:
    case Op::SUBK:
    case Op::MULK:
    case Op::DIVK:
    case Op::MODK:
    case Op::POWK:
    case Op::IDIVK:
    case Op::AND:
    case Op::OR:
    case Op::ANDK:
    case Op::ORK:
    case Op::NOT:
    case Op::MINUS:
    case Op::LENGTH:
    case Op::CONCAT:
    case Op::SUBRK:
    case Op::DIVRK:
    case Op::NEWCLOSURE:
    case Op::DUPCLOSURE:
      return R == A;
    case Op::NAMECALL:
    case Op::NAMECALLUDATA:
      return R == A || R == A + 1;
    case Op::CALL:
    case Op::CALLFB:
      if (ins.C == 0) return R >= A;
      if (ins.C == 1) return false;
      // C is the result count plus one: A = 5 and C = 3 write registers 5 and 6.
      return A <= R && R <= A + ins.C - 2;
    case Op::GETVARARGS:
      if (ins.B == 0) return R >= A;
      if (ins.B == 1) return false;
      return A <= R && R <= A + ins.B - 2;
    case Op::FORNPREP:
    case Op::FORGPREP:
    case Op::FORGPREP_NEXT:
    case Op::FORGPREP_INEXT:
    case Op::FORNLOOP:
      return A <= R && R <= A + 2;
    case Op::FORGLOOP:
      // The low byte of Aux is the number of loop variables; A + 2 is written along with them. A =
      // 4 with two variables covers 6 to 8.
      return A + 2 <= R && R <= A + 2 + (ins.Aux & 255);
    default:
      return false;
  }
}

// The set form of insWritesReg(); the two must change together.
regMask insWriteMask(const Instruction& ins) {
  const int A = ins.A;
  switch (ins.op) {
    case Op::NAMECALL:
    case Op::NAMECALLUDATA:
      return maskBits(A, 2);
    case Op::CALL:
    case Op::CALLFB:
      // Open results extend to 255, the last register the four 64-bit words can hold.
      if (ins.C == 0) return maskSpan(A, 255);
      return maskBits(A, ins.C - 1);
    case Op::GETVARARGS:
      if (ins.B == 0) return maskSpan(A, 255);
      return maskBits(A, ins.B - 1);
    case Op::FORNPREP:
    case Op::FORGPREP:
    case Op::FORGPREP_NEXT:
    case Op::FORGPREP_INEXT:
    case Op::FORNLOOP:
      return maskBits(A, 3);
    case Op::FORGLOOP:
      return maskSpan(A + 2, A + 2 + static_cast<int>(ins.Aux & 255));
    default:
      // The remaining instructions write A or nothing, so one probe is enough. An instruction that
      // writes more needs its own case above.
      return insWritesReg(ins, A) ? maskBit(A) : regMask{};
  }
}

}  // namespace decompiler

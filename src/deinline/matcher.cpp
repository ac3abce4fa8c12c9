// The inlined-body matcher: whether a copy of one callee's body starts at one position of one
// caller, with the argument of every parameter, the result register and the exit.
//
// The compiler compiles an inlined body in the caller's frame: callee registers become caller
// registers, parameters read the argument registers directly, constant arguments are propagated
// (a test of such a parameter is dropped, a table template receives the constant, a parameter
// operand becomes a freshly loaded constant or the constant operand of the instruction's
// constant form, x - 1 as SUBK and x == 5 as JUMPXEQKN) and every early return becomes a copy into
// the result register and a jump past the body. The callee is walked once in pc order with a cursor
// into the caller.
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "analysis/analysis.h"
#include "core/typemodel.h"
#include "deinline/internal.h"

namespace decompiler {

bool isTruthyConstant(const Constant& k) {
  if (std::holds_alternative<NilConstant>(k)) return false;
  if (const auto* b = std::get_if<BoolConstant>(&k)) return b->Value;
  return true;
}

bool isScalarOrVectorConst(const Constant& k) {
  return std::holds_alternative<NumberConstant>(k) || std::holds_alternative<BoolConstant>(k) ||
         std::holds_alternative<StringConstant>(k) || std::holds_alternative<NilConstant>(k) ||
         std::holds_alternative<VectorConstant>(k);
}

std::optional<Constant> extractLoadConst(const Instruction& ins, const Proto& proto) {
  auto fromTable = [&](int64_t index) -> std::optional<Constant> {
    if (index < 0 || static_cast<uint64_t>(index) >= proto.Constants.size()) return std::nullopt;
    const Constant& k = proto.Constants[static_cast<size_t>(index)];
    if (!isScalarOrVectorConst(k)) return std::nullopt;
    return k;
  };
  switch (ins.op) {
    case Op::LOADNIL:
      return Constant(NilConstant{});
    case Op::LOADB:
      // A LOADB that also skips is no plain constant load.
      if (ins.C != 0) return std::nullopt;
      return Constant(BoolConstant{ins.B != 0});
    case Op::LOADN:
      return Constant(NumberConstant{static_cast<double>(ins.D)});
    case Op::LOADK:
      return fromTable(ins.D);
    case Op::LOADKX:
      return fromTable(static_cast<int64_t>(ins.Aux));
    default:
      return std::nullopt;
  }
}

std::optional<templateMatch> matchTableTemplate(int64_t a, int64_t b, const Proto& FP,
                                                const Proto& CP) {
  if (a < 0 || b < 0 || static_cast<uint64_t>(a) >= FP.Constants.size() ||
      static_cast<uint64_t>(b) >= CP.Constants.size())
    return std::nullopt;
  const auto* ft = std::get_if<TableConstant>(&FP.Constants[static_cast<size_t>(a)]);
  const auto* ct = std::get_if<TableConstant>(&CP.Constants[static_cast<size_t>(b)]);
  if (!ft || !ct || ft->Entries.size() != ct->Entries.size()) return std::nullopt;
  templateMatch out;
  for (size_t n = 0; n < ft->Entries.size(); ++n) {
    const TableConstantEntry& e = ft->Entries[n];
    const TableConstantEntry& g = ct->Entries[n];
    if (!constantsEqual(e.Key, g.Key, FP, CP)) return std::nullopt;
    if (e.Value >= 0) {
      if (g.Value < 0 || !constantsEqual(e.Value, g.Value, FP, CP)) return std::nullopt;
      ++out.count;
    } else if (g.Value >= 0) {
      // The caller folded a constant argument into its template.
      if (static_cast<size_t>(g.Value) >= CP.Constants.size()) return std::nullopt;
      const Constant& v = CP.Constants[static_cast<size_t>(g.Value)];
      if (!isScalarOrVectorConst(v)) return std::nullopt;
      if (e.Key < 0 || static_cast<size_t>(e.Key) >= FP.Constants.size()) return std::nullopt;
      const auto* key = std::get_if<StringConstant>(&FP.Constants[static_cast<size_t>(e.Key)]);
      if (!key) return std::nullopt;
      out.keys.insert_or_assign(key->Value, v);
    }
  }
  return out;
}

namespace {

bool isJump(const Instruction& ins) { return ins.op == Op::JUMP || ins.op == Op::JUMPX; }

constexpr int64_t kAttemptSteps = 4;

// The matcher's register map: callee register -> caller register, with the reverse lists that
// keep it one-to-one after a write. Registers are the 8-bit operands plus small offsets, so
// both sides stay below kRegisters; anything else is refused. The tables are reused from one
// attempt to the next and cleared by bumping a stamp.
class registerMap {
 public:
  static constexpr int kRegisters = 1024;

  void clear() {
    if (++stamp_ == 0) {
      liveF_.fill(0);
      liveC_.fill(0);
      stamp_ = 1;
    }
  }
  static bool valid(int r) { return r >= 0 && r < kRegisters; }
  // The caller register callee register f stands for, or -1.
  int get(int f) const { return valid(f) && liveF_[f] == stamp_ ? to_[f] : -1; }
  void set(int f, int c) {
    unlink(f);
    liveF_[f] = stamp_;
    to_[f] = static_cast<int16_t>(c);
    const int h = head(c);
    prev_[f] = -1;
    next_[f] = static_cast<int16_t>(h);
    if (h >= 0) prev_[h] = static_cast<int16_t>(f);
    liveC_[c] = stamp_;
    head_[c] = static_cast<int16_t>(f);
  }
  // Removes every callee register standing for c other than keep; calls dropped(g) for each.
  template <class Fn>
  void dropOthers(int c, int keep, Fn&& dropped) {
    for (int g = head(c); g >= 0;) {
      const int n = next_[g];
      if (g != keep) {
        unlink(g);
        liveF_[g] = 0;
        dropped(g);
      }
      g = n;
    }
  }

 private:
  int head(int c) const { return liveC_[c] == stamp_ ? head_[c] : -1; }
  void unlink(int f) {
    if (liveF_[f] != stamp_) return;
    const int c = to_[f];
    if (prev_[f] >= 0)
      next_[prev_[f]] = next_[f];
    else
      head_[c] = next_[f];
    if (next_[f] >= 0) prev_[next_[f]] = prev_[f];
  }

  uint32_t stamp_ = 1;
  std::array<uint32_t, kRegisters> liveF_{};
  std::array<uint32_t, kRegisters> liveC_{};
  std::array<int16_t, kRegisters> to_{};
  std::array<int16_t, kRegisters> next_{};
  std::array<int16_t, kRegisters> prev_{};
  std::array<int16_t, kRegisters> head_{};
};

// Spare register maps, shared by every thread: an attempt takes one (or makes one) and gives it
// back when done, so maps are made about once per concurrent attempt rather than once per
// attempt. Not kept per thread: a thread_local with a destructor is unsafe where thread-local
// storage is emulated (mingw-w64), which may free the variable before its destructor runs.
class registerMapPool {
 public:
  registerMapPool() { spare_.reserve(kMaxSpare); }  // giving back never allocates
  std::unique_ptr<registerMap> take() {
    {
      std::lock_guard lock(mu_);
      if (!spare_.empty()) {
        std::unique_ptr<registerMap> map = std::move(spare_.back());
        spare_.pop_back();
        return map;
      }
    }
    return std::make_unique<registerMap>();
  }
  void give(std::unique_ptr<registerMap> map) noexcept {
    try {
      std::lock_guard lock(mu_);
      if (spare_.size() < kMaxSpare) spare_.push_back(std::move(map));
    } catch (...) {
    }
  }

 private:
  static constexpr size_t kMaxSpare = 64;
  std::mutex mu_;
  std::vector<std::unique_ptr<registerMap>> spare_;
};

registerMapPool& mapPool() {
  static registerMapPool* pool = new registerMapPool();  // lives for the whole process
  return *pool;
}

// A register map lent to one attempt.
class registerMapLease {
 public:
  registerMapLease() : map_(mapPool().take()) { map_->clear(); }
  ~registerMapLease() { mapPool().give(std::move(map_)); }
  registerMapLease(const registerMapLease&) = delete;
  registerMapLease& operator=(const registerMapLease&) = delete;
  registerMap& operator*() { return *map_; }

 private:
  std::unique_ptr<registerMap> map_;
};

// One attempt of matching a callee body at one caller position.
class bodyMatcher final : public regBinder {
 public:
  bodyMatcher(const Bytecode& bytecode, const protoInfos& records, int caller, int callee,
              deinlineBudget* shared)
      : bc_(bytecode),
        records_(records),
        caller_(caller),
        callee_(callee),
        cp_(bytecode.Protos[static_cast<size_t>(caller)]),
        fp_(bytecode.Protos[static_cast<size_t>(callee)]),
        ci_(records[static_cast<size_t>(caller)]),
        fi_(records[static_cast<size_t>(callee)]),
        params_(std::max(0, fp_.Parameters)),
        args_(static_cast<size_t>(params_)),
        bound_(static_cast<size_t>(params_), false),
        stale_(static_cast<size_t>(params_), false),
        local_(kMatchStepLimit),
        shared_(shared) {}

  std::optional<inlineMatch> run(int start);

  // ---- register steps ----
  bool defReg(int f, int c) override {
    if (isParam(f) || !registerMap::valid(f) || !registerMap::valid(c)) return false;
    // The caller register now holds f's value: every other callee register that it stood for
    // is gone, so the map stays one-to-one.
    regs_.dropOthers(c, f, [&](int g) {
      if (isParam(g)) stale_[static_cast<size_t>(g)] = true;
    });
    regs_.set(f, c);
    return true;
  }

  bool useReg(int f, int c) override {
    if (pendingReg_ >= 0 && c == pendingReg_ && isParam(f)) {
      if (!bindParamConst(f, pendingConst_)) return false;
      pendingUsed_ = true;
      return true;
    }
    if (!registerMap::valid(f) || !registerMap::valid(c)) return false;
    if (const int m = regs_.get(f); m >= 0) return m == c;
    if (!isParam(f)) return false;  // a callee register read before any write
    const paramArg& a = args_[static_cast<size_t>(f)];
    if (bound_[static_cast<size_t>(f)])
      return !a.isConst && !stale_[static_cast<size_t>(f)] && a.reg == c;
    regs_.set(f, c);
    args_[static_cast<size_t>(f)] = paramArg{false, c, std::nullopt};
    bound_[static_cast<size_t>(f)] = true;
    return true;
  }

 private:
  bool isParam(int f) const { return f >= 0 && f < params_; }

  bool bindParamConst(int p, const Constant& k) {
    if (!isParam(p)) return false;
    paramArg& a = args_[static_cast<size_t>(p)];
    if (bound_[static_cast<size_t>(p)])
      return a.isConst && a.constVal && constantValuesEqual(*a.constVal, k, cp_, cp_);
    a = paramArg{true, 0, k};
    bound_[static_cast<size_t>(p)] = true;
    return true;
  }

  bool step(int64_t n = 1) {
    if (!local_.take(n)) return false;
    return !shared_ || shared_->take(n);
  }

  int cLine(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= cp_.LineInfo.size()) return -1;
    return cp_.LineInfo[static_cast<size_t>(pc)];
  }
  int fLine(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= fp_.LineInfo.size()) return 0;
    return fp_.LineInfo[static_cast<size_t>(pc)];
  }
  bool inCaller(int k) const { return k >= 0 && k < ci_.size(); }

  // pc map: callee pc -> caller pc (-1 = the body's exit), sorted by callee pc. The walk goes
  // up the callee's pcs, so entries are nearly always appended.
  void mapPC(int fpc, int cpc) {
    if (pcMap_.empty() || pcMap_.back().first < fpc) {
      pcMap_.emplace_back(fpc, cpc);
      return;
    }
    auto it = std::lower_bound(pcMap_.begin(), pcMap_.end(), std::make_pair(fpc, INT32_MIN));
    if (it != pcMap_.end() && it->first == fpc)
      it->second = cpc;
    else
      pcMap_.insert(it, {fpc, cpc});
  }
  const int* pcMapped(int fpc) const {
    auto it = std::lower_bound(pcMap_.begin(), pcMap_.end(), std::make_pair(fpc, INT32_MIN));
    return it != pcMap_.end() && it->first == fpc ? &it->second : nullptr;
  }

  bool isDead(int fpc) const {
    return fpc >= 0 && static_cast<size_t>(fpc) < dead_.size() && dead_[static_cast<size_t>(fpc)];
  }
  bool anyDead() const { return deadCount_ > 0; }
  bool markDeadCalleePCs();

  bool matchReturn(int i, const Instruction& F, int lastPC, bool& ended);
  std::optional<Constant> callerConstant(int64_t k) const;
  int matchFoldedOperand(const Instruction& F, const Instruction& Y);
  int matchFoldedEquality(const Instruction& F, const Instruction& Y);
  bool readLater(int r, int pc);
  bool matchPaired(const Instruction& F, int fpc);

  const Bytecode& bc_;
  const protoInfos& records_;
  int caller_, callee_;
  const Proto& cp_;
  const Proto& fp_;
  const protoInfo& ci_;
  const protoInfo& fi_;
  int params_;

  registerMapLease lease_;
  registerMap& regs_ = *lease_;
  std::vector<paramArg> args_;
  std::vector<bool> bound_;
  std::vector<bool> stale_;  // bound to a caller register that the body has since overwritten
  std::vector<std::pair<int, int>> pcMap_;
  std::map<int, std::map<std::string, Constant>> templateKeys_;
  std::vector<bool> dead_;
  int deadCount_ = 0;
  int pendingReg_ = -1;
  Constant pendingConst_;
  bool pendingUsed_ = false;
  int destReg_ = -1;
  bool resultSet_ = false;
  std::vector<jumpPair> pairs_;
  int specificity_ = 0;
  int k_ = 0;
  deinlineBudget local_;
  deinlineBudget* shared_;
};

bool bodyMatcher::markDeadCalleePCs() {
  const int n = fi_.size();
  // The walk visits each instruction at most once; the tables are as long as the code.
  if (!step(1 + n + static_cast<int64_t>(fp_.Code.size() / 64))) return false;
  std::vector<bool> seen(fp_.Code.size() + 1, false);
  std::vector<int> stack{fi_.at(0).PC};
  seen[static_cast<size_t>(fi_.at(0).PC)] = true;
  auto push = [&](int pc) {
    if (pc < 0 || static_cast<size_t>(pc) >= seen.size() || seen[static_cast<size_t>(pc)]) return;
    seen[static_cast<size_t>(pc)] = true;
    stack.push_back(pc);
  };
  while (!stack.empty()) {
    const int pc = stack.back();
    stack.pop_back();
    const Instruction* ins = fi_.insts.find(pc);
    if (!ins) continue;  // a path that leaves the code ends here
    const Op op = ins->op;
    if (op == Op::RETURN) continue;
    if (op == Op::JUMPIFNOT && ins->D > 0 && isParam(ins->A) &&
        bound_[static_cast<size_t>(ins->A)] && args_[static_cast<size_t>(ins->A)].isConst) {
      if (isTruthyConstant(*args_[static_cast<size_t>(ins->A)].constVal))
        push(ins->NextPC());
      else
        push(insJumpTarget(*ins, fp_));
    } else if (jumpOps.has(op) || genericForPrepOps.has(op)) {
      push(insJumpTarget(*ins, fp_));
    } else if (isTestOp(op) || op == Op::FORNPREP || op == Op::FORNLOOP || op == Op::FORGLOOP) {
      push(ins->NextPC());
      push(insJumpTarget(*ins, fp_));
    } else if (op == Op::LOADB) {
      push(ins->NextPC() + ins->C);
    } else {
      push(ins->NextPC());
    }
  }
  dead_.assign(fp_.Code.size(), false);
  deadCount_ = 0;
  for (int i = 0; i < n; ++i) {
    const int pc = fi_.at(i).PC;
    if (!seen[static_cast<size_t>(pc)]) {
      dead_[static_cast<size_t>(pc)] = true;
      ++deadCount_;
    }
  }
  return true;
}

// A RETURN of the callee at position i. Sets `ended` when it is the final one (the walk stops).
bool bodyMatcher::matchReturn(int i, const Instruction& F, int lastPC, bool& ended) {
  const int last = fi_.size() - 1;
  const int fpc = F.PC;
  bool final = i == last;
  if (!final && anyDead()) {
    bool restDead = true;
    if (!step(last - i)) return false;
    for (int p = i + 1; p < last && restDead; ++p) restDead = isDead(fi_.at(p).PC);
    const bool callerJumpHere =
        inCaller(k_) && cLine(ci_.at(k_).PC) == fLine(fpc) && isJump(ci_.at(k_));
    final = restDead && !callerJumpHere;
  }
  if (final) {
    ended = true;
    mapPC(fpc, -1);
    mapPC(lastPC, -1);
    if (F.B == 1 && inCaller(k_)) {
      // A jump to the next instruction closing a body whose early returns jump right past it.
      const Instruction& Y = ci_.at(k_);
      const int yl = cLine(Y.PC);
      if (isJump(Y) && insJumpTarget(Y, cp_) == Y.NextPC() && fi_.minLine <= yl &&
          yl <= fi_.maxLine) {
        bool toNext = false, toSelf = false;
        for (const jumpPair& p : pairs_) {
          if (p.fTarget != -1 && p.fTarget != lastPC) continue;
          if (p.cTarget == Y.NextPC()) toNext = true;
          if (p.cTarget == Y.PC) toSelf = true;
        }
        if (toNext && !toSelf) ++k_;
      }
    } else if (F.B == 2) {
      const int mr = regs_.get(F.A);
      if (mr < 0) return false;
      const int* r = &mr;
      if (inCaller(k_)) {
        const Instruction& Y = ci_.at(k_);
        if (Y.op == Op::MOVE && Y.B == *r && cLine(Y.PC) == fLine(fpc) &&
            (!resultSet_ || destReg_ == Y.A)) {
          // Branches to this return land on the copy of its value.
          mapPC(fpc, Y.PC);
          ++k_;
          destReg_ = Y.A;
          resultSet_ = true;
          return true;
        }
      }
      if (!resultSet_) {
        destReg_ = *r;
      } else if (destReg_ != *r) {
        return false;
      }
    }
    return true;
  }

  // An early return: a copy into the result register and a jump past the body.
  if (!inCaller(k_)) return false;
  const Instruction& Y = ci_.at(k_);
  mapPC(fpc, Y.PC);
  if (F.B == 1) {
    if (!isJump(Y)) return false;
    pairs_.push_back(jumpPair{-1, insJumpTarget(Y, cp_)});
    ++k_;
    return true;
  }
  if (F.B != 2) return false;
  const int mr = regs_.get(F.A);
  if (mr < 0) return false;
  const int* r = &mr;
  if (Y.op == Op::MOVE && Y.B == *r && inCaller(k_ + 1)) {
    const Instruction& N = ci_.at(k_ + 1);
    if (!isJump(N)) return false;
    if (resultSet_ && destReg_ != Y.A) return false;
    destReg_ = Y.A;
    resultSet_ = true;
    pairs_.push_back(jumpPair{-1, insJumpTarget(N, cp_)});
    k_ += 2;
    return true;
  }
  if (isJump(Y)) {
    if (resultSet_ && destReg_ != *r) return false;
    destReg_ = *r;
    resultSet_ = true;
    pairs_.push_back(jumpPair{-1, insJumpTarget(Y, cp_)});
    ++k_;
    return true;
  }
  return false;
}

// Whether some callee instruction after pc reads register r.
bool bodyMatcher::readLater(int r, int pc) {
  static const ClosureMap noClosures;
  for (int k = fi_.firstAtOrAfter(pc + 1); k < fi_.size(); ++k) {
    if (!step()) return true;
    auto e = instructionUsage(noClosures, fp_, fi_.at(k));
    if (e.ok() && e->uses.has(r)) return true;
  }
  return false;
}

// The caller's constant at index k when it is a plain value.
std::optional<Constant> bodyMatcher::callerConstant(int64_t k) const {
  if (k < 0 || static_cast<uint64_t>(k) >= cp_.Constants.size()) return std::nullopt;
  const Constant& c = cp_.Constants[static_cast<size_t>(k)];
  if (!isScalarOrVectorConst(c)) return std::nullopt;
  return c;
}

// A parameter operand that the caller folded into the constant form of the instruction: an
// arithmetic operand (x - p as SUBK, p - x as SUBRK) or an equality test against a constant
// (JUMPXEQK*). 1 when it matches, 0 when it does not, -1 when the pair is no such shape.
int bodyMatcher::matchFoldedOperand(const Instruction& F, const Instruction& Y) {
  Op kForm = Op::NOP, reversed = Op::NOP;
  switch (F.op) {
    case Op::ADD:
      kForm = Op::ADDK;
      break;
    case Op::SUB:
      kForm = Op::SUBK;
      reversed = Op::SUBRK;
      break;
    case Op::MUL:
      kForm = Op::MULK;
      break;
    case Op::DIV:
      kForm = Op::DIVK;
      reversed = Op::DIVRK;
      break;
    case Op::IDIV:
      kForm = Op::IDIVK;
      break;
    case Op::MOD:
      kForm = Op::MODK;
      break;
    case Op::POW:
      kForm = Op::POWK;
      break;
    case Op::AND:
      kForm = Op::ANDK;
      break;
    case Op::OR:
      kForm = Op::ORK;
      break;
    case Op::JUMPIFEQ:
    case Op::JUMPIFNOTEQ:
      return matchFoldedEquality(F, Y);
    default:
      return -1;
  }
  if (Y.op == kForm) {
    if (!isParam(F.C)) return 0;
    auto K = callerConstant(Y.C);
    return K && useReg(F.B, Y.B) && bindParamConst(F.C, *K) && defReg(F.A, Y.A) ? 1 : 0;
  }
  if (Y.op == reversed && reversed != Op::NOP) {
    if (!isParam(F.B)) return 0;
    auto K = callerConstant(Y.B);
    return K && bindParamConst(F.B, *K) && useReg(F.C, Y.C) && defReg(F.A, Y.A) ? 1 : 0;
  }
  return -1;
}

int bodyMatcher::matchFoldedEquality(const Instruction& F, const Instruction& Y) {
  std::optional<Constant> K;
  switch (Y.op) {
    case Op::JUMPXEQKNIL:
      K = Constant(NilConstant{});
      break;
    case Op::JUMPXEQKB:
      K = Constant(BoolConstant{(Y.Aux & 1) != 0});
      break;
    case Op::JUMPXEQKN:
    case Op::JUMPXEQKS:
      K = callerConstant(Y.Aux & 0xFFFFFF);
      break;
    default:
      return -1;
  }
  // JUMPIFEQ jumps when equal, JUMPIFNOTEQ when not; the constant test flips on its NOT bit.
  const bool negated = (Y.Aux >> 31) != 0;
  if (!K || negated != (F.op == Op::JUMPIFNOTEQ) || F.Aux >= registerMap::kRegisters) return 0;
  const int left = F.A, right = static_cast<int>(F.Aux);
  // Which side was the constant: a parameter free for it, whose other side may stand for the
  // caller's register.
  auto constFree = [&](int p) {
    return isParam(p) && (!bound_[static_cast<size_t>(p)] || args_[static_cast<size_t>(p)].isConst);
  };
  auto mayRead = [&](int f) {
    const int m = regs_.get(f);
    if (m >= 0) return m == Y.A;
    return isParam(f) && !bound_[static_cast<size_t>(f)];
  };
  int param = right, other = left;
  if (constFree(right) && mayRead(left) && constFree(left) && mayRead(right)) {
    // Both sides are free parameters: the one the rest of the body reads is no constant.
    if (readLater(right, F.PC) && !readLater(left, F.PC)) {
      param = left;
      other = right;
    }
  } else if (!(constFree(right) && mayRead(left)) && constFree(left) && mayRead(right)) {
    param = left;
    other = right;
  }
  if (!constFree(param) || !bindParamConst(param, *K) || !useReg(other, Y.A)) return 0;
  const int ft = insJumpTarget(F, fp_), ct = insJumpTarget(Y, cp_);
  if (ft == kNoJumpTarget || ct == kNoJumpTarget) return 0;
  pairs_.push_back(jumpPair{ft, ct});
  return 1;
}

// A callee instruction paired with the caller instruction(s) at the cursor.
bool bodyMatcher::matchPaired(const Instruction& F, int fpc) {
  if (!inCaller(k_)) return false;
  const Instruction& Y = ci_.at(k_);
  mapPC(fpc, Y.PC);
  if (cLine(Y.PC) != fLine(fpc)) return false;

  if (F.op == Op::DUPTABLE && Y.op == Op::DUPTABLE) {
    auto t = matchTableTemplate(F.D, Y.D, fp_, cp_);
    if (!t) return false;
    specificity_ += t->count;
    // Replacing a table whose folded fields were never accounted for would lose them.
    if (templateKeys_.count(F.A)) return false;
    if (!defReg(F.A, Y.A)) return false;
    if (!t->keys.empty()) templateKeys_[F.A] = std::move(t->keys);
    ++k_;
    return true;
  }
  if (F.op == Y.op) {
    instructionMatch m = matchInstruction(bc_, records_, caller_, callee_, *this, Y, F, shared_);
    if (!m.ok) return false;
    if (m.isJump) pairs_.push_back(jumpPair{m.fTarget, m.cTarget});
    ++k_;
    return true;
  }
  if (const int folded = matchFoldedOperand(F, Y); folded >= 0) {
    if (folded == 0) return false;
    ++k_;
    return true;
  }
  std::optional<Constant> K = extractLoadConst(Y, cp_);
  if (F.op == Op::MOVE && isParam(F.B) && K) {
    // The caller loaded the constant argument where the callee copies the parameter.
    if (bindParamConst(F.B, *K) && defReg(F.A, Y.A)) {
      ++k_;
      return true;
    }
  }
  // A parameter operand that the caller loads as a constant just before the instruction.
  if (!K || !inCaller(k_ + 1)) return false;
  const Instruction& N = ci_.at(k_ + 1);
  if (cLine(N.PC) != fLine(fpc)) return false;
  pendingReg_ = Y.A;
  pendingConst_ = *K;
  pendingUsed_ = false;
  instructionMatch m = matchInstruction(bc_, records_, caller_, callee_, *this, N, F, shared_);
  const bool used = pendingUsed_;
  pendingReg_ = -1;
  pendingConst_ = Constant{};
  pendingUsed_ = false;
  if (!m.ok || !used) return false;
  if (m.isJump) pairs_.push_back(jumpPair{m.fTarget, m.cTarget});
  k_ += 2;
  return true;
}

std::optional<inlineMatch> bodyMatcher::run(int start) {
  const int n = fi_.size();
  // Setting up an attempt costs a few steps of its own, so that many short attempts are paid
  // for too.
  if (!step(kAttemptSteps)) return std::nullopt;
  if (n == 0 || fi_.at(n - 1).op != Op::RETURN) return std::nullopt;
  if (!inCaller(start)) return std::nullopt;
  const int lastPC = fi_.at(n - 1).PC;
  k_ = start;
  const auto& fk = fp_.Constants;
  // firstCallerOps lists what the first step below can pair with; keep the two in step.

  for (int i = 0; i < n;) {
    if (!step()) return std::nullopt;
    const Instruction& F = fi_.at(i);
    const int fpc = F.PC;
    if (isDead(fpc)) {
      ++i;
      continue;
    }

    if (F.op == Op::RETURN) {
      bool ended = false;
      if (!matchReturn(i, F, lastPC, ended)) return std::nullopt;
      if (ended) break;
      ++i;
      continue;
    }

    // A field of a template that the caller filled with a constant argument.
    if (F.op == Op::SETTABLEKS && F.Aux < fk.size()) {
      auto tk = templateKeys_.find(F.B);
      const auto* key = std::get_if<StringConstant>(&fk[F.Aux]);
      if (tk != templateKeys_.end() && key) {
        auto it = tk->second.find(key->Value);
        if (it != tk->second.end() && bindParamConst(F.A, it->second)) {
          tk->second.erase(it);
          if (tk->second.empty()) templateKeys_.erase(tk);
          ++i;
          continue;
        }
      }
    }

    // The same with a default: `param or K` stored into a template field.
    if (F.op == Op::ORK && i + 1 < n) {
      const Instruction& G = fi_.at(i + 1);
      if (G.op == Op::SETTABLEKS && G.A == F.A && G.Aux < fk.size()) {
        auto tk = templateKeys_.find(G.B);
        const auto* key = std::get_if<StringConstant>(&fk[G.Aux]);
        if (tk != templateKeys_.end() && key) {
          auto it = tk->second.find(key->Value);
          if (it != tk->second.end()) {
            const Constant& K = it->second;
            const bool acceptable =
                isTruthyConstant(K) ||
                (static_cast<size_t>(F.C) < fk.size() &&
                 constantValuesEqual(fk[static_cast<size_t>(F.C)], K, fp_, cp_));
            if (acceptable && bindParamConst(F.B, K)) {
              tk->second.erase(it);
              if (tk->second.empty()) templateKeys_.erase(tk);
              i += 2;
              continue;
            }
          }
        }
      }
    }

    // A test of a parameter that a constant argument decided at compile time.
    if (F.op == Op::JUMPIFNOT && F.D > 0 && isParam(F.A) && inCaller(k_)) {
      const Instruction& Y = ci_.at(k_);
      const int cl = cLine(Y.PC);
      const bool stillPresent = cl == fLine(fpc) && Y.op == Op::JUMPIFNOT;
      if (!stillPresent) {
        const int t = insJumpTarget(F, fp_);
        const int fallLine = fLine(F.NextPC());
        const int targetLine = fLine(t);
        const paramArg& a = args_[static_cast<size_t>(F.A)];
        const bool boundConst = bound_[static_cast<size_t>(F.A)] && a.isConst && a.constVal;
        bool notTaken = boundConst && isTruthyConstant(*a.constVal);
        if (!notTaken && fallLine > 0 && fallLine == cl && targetLine != cl)
          notTaken = bindParamConst(F.A, Constant(BoolConstant{true}));
        if (notTaken) {
          mapPC(fpc, Y.PC);
          if (!markDeadCalleePCs()) return std::nullopt;
          ++i;
          continue;
        }
        const int p = fi_.pcToIdx(t);
        if (p > i) {
          const auto& types = fp_.ParamTypes;
          const bool boolean =
              types && static_cast<size_t>(F.A) < types->size() &&
              parseAnnotationType((*types)[static_cast<size_t>(F.A)]).Kind == TypeKind::Boolean;
          const Constant dflt = boolean ? Constant(BoolConstant{false}) : Constant(NilConstant{});
          if (bindParamConst(F.A, dflt)) {
            mapPC(fpc, Y.PC);
            if (!markDeadCalleePCs()) return std::nullopt;
            i = p;
            continue;
          }
        }
      }
    }

    if (!matchPaired(F, fpc)) return std::nullopt;
    ++i;
  }

  // Everything the caller folded must have been accounted for, and every parameter fed.
  if (!templateKeys_.empty()) return std::nullopt;
  for (int p = 0; p < params_; ++p)
    if (!bound_[static_cast<size_t>(p)]) return std::nullopt;

  const int codeSize = static_cast<int>(cp_.Code.size());
  const int exitPC = inCaller(k_) ? ci_.at(k_).PC : codeSize;
  const int startPC = ci_.at(start).PC;
  if (startPC >= exitPC) return std::nullopt;

  for (const jumpPair& p : pairs_) {
    int want = exitPC;
    if (p.fTarget != -1) {
      const int* m = pcMapped(p.fTarget);
      if (!m && p.fTarget != lastPC) return std::nullopt;
      if (m && *m != -1) want = *m;
    }
    if (p.cTarget != want) return std::nullopt;
  }

  // Provisional call line: the line of an instruction right before the body that sets up an
  // argument, when it lies outside the callee's lines (and within the caller's own).
  int line = cp_.LineDefined;
  if (start > 0) {
    const Instruction& Q = ci_.at(start - 1);
    const int L = cLine(Q.PC);
    if (Q.NextPC() == startPC && L > 0 && (L < fi_.minLine || L > fi_.maxLine) &&
        (caller_ == bc_.Main || cp_.LineDefined < 1 || L >= cp_.LineDefined)) {
      for (const paramArg& a : args_)
        if (!a.isConst && insWritesReg(Q, a.reg)) {
          line = L;
          break;
        }
    }
  }

  inlineMatch m;
  m.caller = caller_;
  m.callee = callee_;
  m.startPC = startPC;
  m.exitPC = exitPC;
  m.paramArgs = std::move(args_);
  m.nrets = fi_.nrets;
  m.destReg = destReg_;
  m.callLine = line;
  m.specificity = specificity_;
  return m;
}

}  // namespace

firstOpFilter firstCallerOps(const protoInfo& callee, int parameters) {
  firstOpFilter out;
  if (callee.size() == 0) return out;
  const Instruction& F = callee.at(0);
  auto allow = [&](Op op) { out.ops.set(static_cast<size_t>(op)); };
  // Mirrors the first step of bodyMatcher::run: a bare return, or a parameter test that a
  // constant argument decided, pairs with no particular caller instruction.
  if (F.op == Op::RETURN || (F.op == Op::JUMPIFNOT && F.D > 0 && F.A < parameters)) {
    out.any = true;
    return out;
  }
  allow(F.op);
  // A constant argument loaded into a register just before, or copied where the callee moves
  // the parameter.
  for (Op op : {Op::LOADNIL, Op::LOADB, Op::LOADN, Op::LOADK, Op::LOADKX}) allow(op);
  // A constant argument folded into the instruction's constant form.
  switch (F.op) {
    case Op::ADD:
      allow(Op::ADDK);
      break;
    case Op::SUB:
      allow(Op::SUBK);
      allow(Op::SUBRK);
      break;
    case Op::MUL:
      allow(Op::MULK);
      break;
    case Op::DIV:
      allow(Op::DIVK);
      allow(Op::DIVRK);
      break;
    case Op::IDIV:
      allow(Op::IDIVK);
      break;
    case Op::MOD:
      allow(Op::MODK);
      break;
    case Op::POW:
      allow(Op::POWK);
      break;
    case Op::AND:
      allow(Op::ANDK);
      break;
    case Op::OR:
      allow(Op::ORK);
      break;
    case Op::JUMPIFEQ:
    case Op::JUMPIFNOTEQ:
      for (Op op : {Op::JUMPXEQKNIL, Op::JUMPXEQKB, Op::JUMPXEQKN, Op::JUMPXEQKS}) allow(op);
      break;
    default:
      break;
  }
  return out;
}

std::optional<inlineMatch> matchInlinedCall(const Bytecode& bytecode, const protoInfos& records,
                                            int caller, int start, int callee,
                                            deinlineBudget* budget) {
  const size_t n = bytecode.Protos.size();
  if (caller < 0 || callee < 0 || static_cast<size_t>(caller) >= n ||
      static_cast<size_t>(callee) >= n || records.size() != n)
    return std::nullopt;
  const Proto& cp = bytecode.Protos[static_cast<size_t>(caller)];
  const Proto& fp = bytecode.Protos[static_cast<size_t>(callee)];
  // Both prototypes carry one line per code word, and their records describe that code.
  if (cp.LineInfo.size() != cp.Code.size() || fp.LineInfo.size() != fp.Code.size())
    return std::nullopt;
  auto describes = [](const protoInfo& r, const Proto& p) {
    return r.order().empty() || static_cast<size_t>(r.order().back()) < p.Code.size();
  };
  if (!describes(records[static_cast<size_t>(caller)], cp) ||
      !describes(records[static_cast<size_t>(callee)], fp))
    return std::nullopt;
  if (budget && budget->spent()) return std::nullopt;
  bodyMatcher m(bytecode, records, caller, callee, budget);
  return m.run(start);
}

}  // namespace decompiler

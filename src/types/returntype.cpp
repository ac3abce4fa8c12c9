// Return-type inference: forward type propagation over a prototype's instructions, joining the
// types of every single-value return.
#include <algorithm>
#include <deque>

#include "types/internal.h"

namespace decompiler {

// A constant holds one alternative, so at most one of these tests succeeds and their order does
// not matter. A constant of another sort keeps the type any.
InferredType constantInferredType(const Constant& c) {
  TypeKind k = TypeKind::Any;
  if (std::holds_alternative<VectorConstant>(c)) k = TypeKind::Vector;
  if (std::holds_alternative<NumberConstant>(c)) k = TypeKind::Number;
  if (std::holds_alternative<BoolConstant>(c)) k = TypeKind::Boolean;
  if (std::holds_alternative<ClosureConstant>(c)) k = TypeKind::Function;
  if (std::holds_alternative<TableConstant>(c)) k = TypeKind::Table;
  if (std::holds_alternative<NilConstant>(c)) k = TypeKind::Nil;
  if (std::holds_alternative<StringConstant>(c)) k = TypeKind::String;
  return InferredType{k, false, {}};
}

namespace {

// A register type packed into one word: kind in bits 0-3, optional in bit 4, the interned name
// in bits 8-31 (0: no name). States hold one word per register per reached instruction.
using Packed = uint32_t;

// The name id must be below 2^24, since the shift would push higher bits out; fromType enforces
// this. An optional named type with id 5 becomes its kind | 0x10 | 0x500.
constexpr Packed pack(TypeKind k, bool optional, uint32_t name) {
  return static_cast<Packed>(k) | (optional ? 0x10u : 0u) | (name << 8);
}
constexpr TypeKind kindOf(Packed t) { return static_cast<TypeKind>(t & 0x0F); }
constexpr bool optionalOf(Packed t) { return (t & 0x10) != 0; }
constexpr uint32_t nameOf(Packed t) { return t >> 8; }

constexpr Packed kAny = pack(TypeKind::Any, false, 0);
constexpr Packed kNumber = pack(TypeKind::Number, false, 0);

// Join over packed types; equal names have equal ids.
Packed joinPacked(Packed a, Packed b) {
  const TypeKind ka = kindOf(a), kb = kindOf(b);
  if (ka == TypeKind::Unset) return b;
  if (kb == TypeKind::Unset) return a;
  if (ka == TypeKind::Any || kb == TypeKind::Any) return kAny;
  if (ka == TypeKind::Nil) return kb == TypeKind::Nil ? a : pack(kb, true, nameOf(b));
  if (kb == TypeKind::Nil) return pack(ka, true, nameOf(a));
  if (ka == kb && nameOf(a) == nameOf(b))
    return pack(ka, optionalOf(a) || optionalOf(b), nameOf(a));
  return kAny;
}

// Register -> text id, sorted by register. An empty table and an absent one differ only in
// how a merge treats them.
struct SideTable {
  // A present table with no entries stays empty when a non-empty working table is merged into it,
  // while an absent one takes over the whole working table.
  bool present = false;
  std::vector<std::pair<int, uint32_t>> entries;
};
using Entries = std::vector<std::pair<int, uint32_t>>;

// The table must be sorted by register for the binary search. The returned pointer refers into the
// vector, so a later setEntry or eraseEntry on the same table may leave it dangling.
const uint32_t* findEntry(const Entries& t, int reg) {
  auto it = std::lower_bound(t.begin(), t.end(), reg,
                             [](const std::pair<int, uint32_t>& e, int r) { return e.first < r; });
  return it != t.end() && it->first == reg ? &it->second : nullptr;
}
// Inserting at the lower bound keeps the table sorted, with one entry per register.
void setEntry(Entries& t, int reg, uint32_t text) {
  auto it = std::lower_bound(t.begin(), t.end(), reg,
                             [](const std::pair<int, uint32_t>& e, int r) { return e.first < r; });
  if (it != t.end() && it->first == reg) {
    it->second = text;
  } else {
    t.insert(it, {reg, text});
  }
}
void eraseEntry(Entries& t, int reg) {
  auto it = std::lower_bound(t.begin(), t.end(), reg,
                             [](const std::pair<int, uint32_t>& e, int r) { return e.first < r; });
  if (it != t.end() && it->first == reg) t.erase(it);
}

// kTables is the number of tables and sizes the arrays; a new table has to go before it.
enum Table { kImports = 0, kMethods = 1, kStrings = 2, kTables = 3 };

class ReturnTypeInference {
 public:
  ReturnTypeInference(const facts& f, const Proto& proto, const ExternalTypeDetector* detector)
      : f_(f), proto_(proto), det_(detector), regs_(proto.StackSize) {
    // Id 0 is reserved for the empty string in both pools. Packed types use it for "no name", and
    // merge uses it for a register that has no text.
    names_.emplace_back();
    nameIds_.emplace(std::string(), 0);
    texts_.emplace_back();
    textIds_.emplace(std::string(), 0);
  }

  InferredType run(const ProtoSummary& summary);

 private:
  // Equal names get the same id, which lets packed types be compared as plain integers.
  uint32_t internName(std::string_view n) {
    auto it = nameIds_.find(n);
    if (it != nameIds_.end()) return it->second;
    const uint32_t id = static_cast<uint32_t>(names_.size());
    names_.emplace_back(n);
    nameIds_.emplace(std::string(n), id);
    return id;
  }
  uint32_t internText(std::string_view t) {
    auto it = textIds_.find(t);
    if (it != textIds_.end()) return it->second;
    const uint32_t id = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(t);
    textIds_.emplace(std::string(t), id);
    return id;
  }
  Packed fromType(const InferredType& t) {
    // Kinds numbered after Any are reduced to any as well, so what reaches pack is a kind the join
    // knows how to handle.
    if (t.Kind == TypeKind::Unset || t.Kind == TypeKind::Any || t.Kind > TypeKind::Any) return kAny;
    // The optional flag is dropped because nil already covers it; nil then has a single encoding.
    if (t.Kind == TypeKind::Nil) return pack(TypeKind::Nil, false, 0);
    if (t.Kind != TypeKind::Named) return pack(t.Kind, t.Optional, 0);
    // Names live in 24 bits; a type system that keeps inventing names stops being heard.
    if (names_.size() >= (size_t(1) << 24) && !nameIds_.count(t.Name)) return kAny;
    return pack(t.Kind, t.Optional, internName(t.Name));
  }
  InferredType toType(Packed t) const {
    return InferredType{kindOf(t), optionalOf(t),
                        kindOf(t) == TypeKind::Named ? names_[nameOf(t)] : std::string()};
  }
  // The type of a detector's answer: any unless found.
  Packed fromAnswer(const std::pair<InferredType, bool>& a) {
    return a.second ? fromType(a.first) : kAny;
  }

  bool isReg(int r) const { return r >= 0 && r < regs_; }
  // The type of r at entry to the instruction (any outside the frame).
  Packed typeOf(int r) const { return isReg(r) ? entry_[static_cast<size_t>(r)] : kAny; }
  // Compares the whole word, so an optional number does not qualify.
  bool isPlainNumber(int r) const { return isReg(r) && typeOf(r) == kNumber; }

  void set(int r, Packed t);
  void setAll(int from, Packed t) {
    for (int r = std::max(from, 0); r < regs_; ++r) set(r, t);
  }
  std::optional<std::string_view> stringOf(int64_t k) const { return stringConstantAt(proto_, k); }
  bool isNumberConstant(int64_t k) const {
    return k >= 0 && static_cast<size_t>(k) < proto_.Constants.size() &&
           std::holds_alternative<NumberConstant>(proto_.Constants[static_cast<size_t>(k)]);
  }
  // The string arguments of a call from register `first` on: the text of each register that
  // holds a string constant at entry, "" for the others; none without a string table.
  std::vector<std::string> stringArgs(int first, int count) const;
  void transfer(const Instruction& I);
  void call(const Instruction& I);
  void merge(int s);

  const facts& f_;
  const Proto& proto_;
  const ExternalTypeDetector* det_;
  // The frame size is also the width of one state in arena_: register r of a state at offset o
  // lies at o + r.
  const int regs_;

  std::vector<std::string> names_;
  StringMap<uint32_t> nameIds_;
  std::vector<std::string> texts_;
  StringMap<uint32_t> textIds_;

  // pc -> offset of its state in arena_, -1 while unreached.
  std::vector<int64_t> stateAt_;
  // States are appended when an instruction is first reached. Growth can move the storage, which
  // is why stateAt_ keeps offsets rather than pointers.
  std::vector<Packed> arena_;
  std::vector<SideTable> tables_[kTables];
  // (pc, register) -> declared local type, sorted.
  std::vector<std::pair<std::pair<int, int>, Packed>> overrides_;

  // The instruction being transferred: its pc, its entry state and the working copies.
  int pc_ = 0;
  std::vector<Packed> entry_;
  std::vector<Packed> work_;
  Entries workTables_[kTables];

  std::deque<int> worklist_;
  std::vector<bool> queued_;
};

// Writes a register in the working state and forgets the import path, method name and string it
// held. Code that records one of these for the new value must therefore call setEntry after set,
// or the entry is erased again.
void ReturnTypeInference::set(int r, Packed t) {
  if (!isReg(r)) return;
  if (!overrides_.empty()) {
    auto key = std::make_pair(pc_, r);
    auto it = std::lower_bound(overrides_.begin(), overrides_.end(), key,
                               [](const auto& e, const auto& k) { return e.first < k; });
    // A declared local type replaces the inferred one at the instruction where the local starts.
    // For a local in register 2 with start pc 7, a write to register 2 at pc 7 stores the declared
    // type, whatever the instruction produces.
    if (it != overrides_.end() && it->first == key) t = it->second;
  }
  work_[static_cast<size_t>(r)] = t;
  for (Entries& table : workTables_) eraseEntry(table, r);
}

std::vector<std::string> ReturnTypeInference::stringArgs(int first, int count) const {
  // Read before the instruction changes anything, so the working table is the entry table.
  const Entries& strings = workTables_[kStrings];
  std::vector<std::string> args;
  // An open argument count (B of 0) arrives as -1 from a plain call and -2 from a method call, and
  // gives an empty list.
  if (count <= 0 || strings.empty()) return args;
  args.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const uint32_t* t = findEntry(strings, first + i);
    args.push_back(t ? texts_[*t] : std::string());
  }
  return args;
}

// Types a call's results by asking the core library first, then the detector's call rule, then its
// method rule. B is the argument count plus one and C the result count plus one, with 0 meaning an
// open count. The type is worked out before the first set, because set erases the table entries it
// depends on.
void ReturnTypeInference::call(const Instruction& I) {
  Packed t = kAny;
  if (const uint32_t* path = findEntry(workTables_[kImports], I.A)) {
    const std::string& p = texts_[*path];
    CallArg first;
    if (I.B == 1) {
      first.Kind = CallArgKind::Absent;
    } else if (I.B >= 2) {
      if (const uint32_t* s = findEntry(workTables_[kStrings], I.A + 1)) {
        first.Kind = CallArgKind::StringLiteral;
        first.Text = texts_[*s];
      }
    }
    auto core = CoreStdlibReturnType(p, first);
    // A core answer that was found ends this step, so the detector's call rule is not consulted
    // for that path.
    if (core.second) {
      t = fromType(core.first);
    } else if (det_ && det_->InferCallReturn) {
      t = fromAnswer(det_->InferCallReturn(p, stringArgs(I.A + 1, I.B - 1)));
    }
  }
  if (t == kAny && det_ && det_->InferMethodReturn) {
    if (const uint32_t* m = findEntry(workTables_[kMethods], I.A)) {
      // NAMECALL left the receiver in A + 1 and the method name in A. Explicit arguments start at
      // A + 2, and the receiver counts towards B, so B of 3 means one explicit argument.
      const InferredType receiver = toType(typeOf(I.A + 1));
      t = fromAnswer(det_->InferMethodReturn(receiver, texts_[*m], stringArgs(I.A + 2, I.B - 2)));
    }
  }
  // With an open result count, any register from A upwards may have been overwritten. With C of 4
  // there are three results: A gets the inferred type, and A + 1 and A + 2 become any.
  if (I.C == 0) {
    setAll(I.A, kAny);
  } else if (I.C >= 2) {
    set(I.A, t);
    for (int r = I.A + 1; r <= I.A + I.C - 2; ++r) set(r, kAny);
  }
}

void ReturnTypeInference::transfer(const Instruction& I) {
  auto constantType = [&](int64_t k) {
    if (k < 0 || static_cast<size_t>(k) >= proto_.Constants.size()) return kAny;
    return fromType(constantInferredType(proto_.Constants[static_cast<size_t>(k)]));
  };
  auto loadConstant = [&](int64_t k) {
    set(I.A, constantType(k));
    // The text is recorded after set, which would otherwise erase it. Later calls read it back as
    // a literal argument.
    if (auto s = stringOf(k); s && isReg(I.A)) setEntry(workTables_[kStrings], I.A, internText(*s));
  };
  switch (I.op) {
    case Op::LOADNIL:
      set(I.A, pack(TypeKind::Nil, false, 0));
      break;
    case Op::LOADB:
    case Op::NOT:
      set(I.A, pack(TypeKind::Boolean, false, 0));
      break;
    case Op::LOADN:
    case Op::LENGTH:
      set(I.A, kNumber);
      break;
    case Op::LOADK:
      loadConstant(I.D);
      break;
    case Op::LOADKX:
      loadConstant(I.Aux);
      break;
    case Op::MOVE: {
      if (!isReg(I.B)) break;
      const uint32_t* path = findEntry(workTables_[kImports], I.B);
      const uint32_t* str = findEntry(workTables_[kStrings], I.B);
      // The ids are copied out because set erases the entries of the target register, which can
      // shift or remove what the pointers refer to, notably when A and B are the same register.
      const std::optional<uint32_t> pathId = path ? std::optional(*path) : std::nullopt;
      const std::optional<uint32_t> strId = str ? std::optional(*str) : std::nullopt;
      set(I.A, typeOf(I.B));
      if (!isReg(I.A)) break;
      if (pathId) setEntry(workTables_[kImports], I.A, *pathId);
      if (strId) setEntry(workTables_[kStrings], I.A, *strId);
      break;
    }
    case Op::GETIMPORT: {
      const std::string path = importPathName(I.Aux, proto_);
      Packed t = kAny;
      if (!path.empty() && det_ && det_->InferGlobalType)
        t = fromAnswer(det_->InferGlobalType(path));
      set(I.A, t);
      // The path is kept even when its type is unknown, since call looks up the return type by
      // this path.
      if (!path.empty() && isReg(I.A)) setEntry(workTables_[kImports], I.A, internText(path));
      break;
    }
    case Op::GETTABLEKS:
    case Op::GETUDATAKS: {
      Packed t = kAny;
      // An object that may be nil gets no field type, so the result stays any.
      if (det_ && det_->InferFieldType && isReg(I.B) && !optionalOf(typeOf(I.B)))
        if (auto field = stringOf(keyConstIndex(I)))
          t = fromAnswer(det_->InferFieldType(toType(typeOf(I.B)), *field));
      set(I.A, t);
      break;
    }
    case Op::NEWTABLE:
    case Op::DUPTABLE:
      set(I.A, pack(TypeKind::Table, false, 0));
      break;
    case Op::NEWCLOSURE:
    case Op::DUPCLOSURE:
      set(I.A, pack(TypeKind::Function, false, 0));
      break;
    case Op::MINUS:
      set(I.A, isPlainNumber(I.B) ? kNumber : kAny);
      break;
    // Only plain numbers are known to give a number. Other operands may run a metamethod that
    // returns something else, hence any.
    case Op::ADD:
    case Op::SUB:
    case Op::MUL:
    case Op::DIV:
    case Op::MOD:
    case Op::POW:
    case Op::IDIV:
      set(I.A, isPlainNumber(I.B) && isPlainNumber(I.C) ? kNumber : kAny);
      break;
    case Op::ADDK:
    case Op::SUBK:
    case Op::MULK:
    case Op::DIVK:
    case Op::MODK:
    case Op::POWK:
    case Op::IDIVK:
      set(I.A, isPlainNumber(I.B) && isNumberConstant(I.C) ? kNumber : kAny);
      break;
    // The operands are reversed here: B is the index of the constant on the left and C is the
    // register on the right.
    case Op::SUBRK:
    case Op::DIVRK:
      set(I.A, isNumberConstant(I.B) && isPlainNumber(I.C) ? kNumber : kAny);
      break;
    case Op::CONCAT: {
      bool text = true;
      // The operands are the registers B to C inclusive. One that is not a plain number or plain
      // string makes the result any, because a metamethod could decide it.
      for (int r = I.B; text && r <= I.C; ++r) {
        const Packed t = typeOf(r);
        text = isReg(r) && (t == kNumber || t == pack(TypeKind::String, false, 0));
      }
      set(I.A, text ? pack(TypeKind::String, false, 0) : kAny);
      break;
    }
    case Op::NAMECALL:
    case Op::NAMECALLUDATA: {
      const Packed self = typeOf(I.B);
      set(I.A, kAny);
      set(I.A + 1, self);
      // The name goes in after both writes, so that set does not erase it. The call that follows
      // finds it in the same register A.
      if (auto m = stringOf(keyConstIndex(I)); m && isReg(I.A))
        setEntry(workTables_[kMethods], I.A, internText(*m));
      break;
    }
    case Op::CALL:
    case Op::CALLFB:
      call(I);
      break;
    default:
      // Instructions without a rule of their own lose the types of the registers that the facts
      // say they write.
      f_.writes[pc_].forEach([&](int r) { set(r, kAny); });
      break;
  }
}

// Carries the working state and tables into successor s and queues it when its types changed.
void ReturnTypeInference::merge(int s) {
  bool changed = false;
  int64_t& slot = stateAt_[static_cast<size_t>(s)];
  // The first arrival copies the working state as it is and queues the successor. Later arrivals
  // join register by register and queue it only if some type changed, which is what lets loops
  // come to rest.
  if (slot < 0) {
    slot = static_cast<int64_t>(arena_.size());
    arena_.insert(arena_.end(), work_.begin(), work_.end());
    changed = true;
  } else {
    Packed* state = arena_.data() + slot;
    for (int r = 0; r < regs_; ++r) {
      const Packed joined = joinPacked(state[r], work_[static_cast<size_t>(r)]);
      if (joined != state[r]) {
        state[r] = joined;
        changed = true;
      }
    }
  }
  for (int k = 0; k < kTables; ++k) {
    SideTable& at = tables_[k][static_cast<size_t>(s)];
    const Entries& work = workTables_[k];
    if (work.empty()) {
      at.present = false;
      at.entries.clear();
    } else if (at.present) {
      // Keep what every path so far agrees on; a register the working table lacks reads as "".
      std::erase_if(at.entries, [&](const std::pair<int, uint32_t>& e) {
        const uint32_t* w = findEntry(work, e.first);
        return (w ? *w : 0u) != e.second;
      });
    } else {
      at.present = true;
      at.entries = work;
    }
  }
  // The flag keeps an instruction from standing in the worklist twice; run clears it when it takes
  // the instruction out.
  if (changed && !queued_[static_cast<size_t>(s)]) {
    queued_[static_cast<size_t>(s)] = true;
    worklist_.push_back(s);
  }
}

// Propagates types from the first instruction until nothing changes or the budget is spent, then
// joins the types found at the returns. It gives up with any if the prototype does not return
// exactly one value, has no instructions, or has a frame outside 1 to 256 registers.
InferredType ReturnTypeInference::run(const ProtoSummary& summary) {
  const InferredType any{TypeKind::Any, false, {}};
  if (!summary.IsExactSingleReturn() || f_.pcOrder.empty() || regs_ < 1 || regs_ > 256) return any;

  const size_t slots = static_cast<size_t>(f_.codeSize) + 1;
  stateAt_.assign(slots, -1);
  queued_.assign(slots, false);
  for (auto& t : tables_) t.assign(slots, SideTable{});

  // Entry state: declared parameter types, any elsewhere.
  std::vector<Packed> start(static_cast<size_t>(regs_), kAny);
  const std::vector<std::string>* texts = nullptr;
  // A non-empty list from the facts replaces the prototype's own list as a whole; the two are not
  // mixed per parameter.
  if (f_.paramTypes && !f_.paramTypes->empty()) {
    texts = &*f_.paramTypes;
  } else if (proto_.ParamTypes) {
    texts = &*proto_.ParamTypes;
  }
  if (texts)
    for (int i = 0; i < proto_.Parameters && static_cast<size_t>(i) < texts->size(); ++i)
      if (!(*texts)[static_cast<size_t>(i)].empty() && i < regs_)
        start[static_cast<size_t>(i)] =
            fromType(parseAnnotationType((*texts)[static_cast<size_t>(i)]));

  // Typed locals override what the instruction that starts them writes.
  for (const LocalTypeInfo& l : proto_.LocalTypes) {
    if (l.Reg < 0 || l.Reg >= regs_) continue;
    const InferredType t = parseAnnotationType(l.Type);
    // A declaration that says nothing useful is skipped, so that it does not hide a type the
    // inference can find.
    if (t.Kind == TypeKind::Any || t.Kind == TypeKind::Unset) continue;
    const auto key = std::make_pair(l.StartPC, l.Reg);
    const Packed packed = fromType(t);
    // The list is still unsorted here, hence the linear search. If two declarations share a pc and
    // register, the later one wins.
    auto it = std::find_if(overrides_.begin(), overrides_.end(),
                           [&](const auto& e) { return e.first == key; });
    if (it != overrides_.end()) {
      it->second = packed;
    } else {
      overrides_.emplace_back(key, packed);
    }
  }
  // set searches this list by binary search, so it must be sorted before the first transfer.
  std::sort(overrides_.begin(), overrides_.end());

  const int first = f_.pcOrder.front();
  // The start state is the first one in the arena, so its offset is 0.
  stateAt_[static_cast<size_t>(first)] = 0;
  arena_ = start;
  worklist_.push_back(first);
  queued_[static_cast<size_t>(first)] = true;

  // Allows twelve transfers per instruction on average, for example 600 for 50 instructions, which
  // bounds the time spent on large loops.
  int64_t budget = 12 * static_cast<int64_t>(f_.pcOrder.size());
  while (!worklist_.empty() && budget > 0) {
    const int pc = worklist_.front();
    worklist_.pop_front();
    queued_[static_cast<size_t>(pc)] = false;
    --budget;
    const Instruction* I = f_.instructionAt(pc);
    if (!I || stateAt_[static_cast<size_t>(pc)] < 0) continue;
    pc_ = pc;
    const Packed* state = arena_.data() + stateAt_[static_cast<size_t>(pc)];
    // The state is copied before the merges below, since merge may grow arena_ and invalidate the
    // pointer.
    entry_.assign(state, state + regs_);
    // Starting from the entry state lets registers the instruction does not write pass through
    // unchanged.
    work_ = entry_;
    for (int k = 0; k < kTables; ++k) {
      const SideTable& t = tables_[k][static_cast<size_t>(pc)];
      workTables_[k] = t.present ? t.entries : Entries{};
    }
    transfer(*I);
    for (int s : f_.successors[pc])
      if (f_.instructionAt(s)) merge(s);
  }

  // The answer: the join of every single-value return.
  Packed result = pack(TypeKind::Unset, false, 0);
  for (int pc : f_.pcOrder) {
    const Instruction* I = f_.instructionAt(pc);
    // B is the value count plus one, so 2 selects the returns of exactly one value.
    if (!I || I->op != Op::RETURN || I->B != 2) continue;
    // A return without a state has no known type, so the whole answer falls back to any.
    if (stateAt_[static_cast<size_t>(pc)] < 0 || !isReg(I->A)) return any;
    result = joinPacked(
        result,
        arena_[static_cast<size_t>(stateAt_[static_cast<size_t>(pc)]) + static_cast<size_t>(I->A)]);
    if (kindOf(result) == TypeKind::Any) return any;
  }
  // Still Unset means that no single-value return was found.
  if (kindOf(result) == TypeKind::Unset) return any;
  InferredType t = toType(result);
  // A name a type system gave must still read back as itself, or the header would not parse.
  if (t.Kind == TypeKind::Named &&
      parseAnnotationType(t.Name) != InferredType{TypeKind::Named, false, t.Name})
    return any;
  return t;
}

}  // namespace

// Each call builds a fresh inference object, so interned ids have no meaning beyond it; the result
// carries its name as a string.
InferredType inferProtoReturnType(const facts& f, const ProtoSummary& summary, const Proto& proto,
                                  const ExternalTypeDetector* detector) {
  return ReturnTypeInference(f, proto, detector).run(summary);
}

}  // namespace decompiler

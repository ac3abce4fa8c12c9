// The per-prototype analysis record and the value types it is made of.
//
// Every "pc -> X" table of the record is a dense vector indexed by pc
// 0..codeSize (the exit pc included). Reading a pc that is out of range, or
// that has no entry, gives the empty set / false / the table's "missing"
// value, so readers never need to test for presence first.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/opcodes.h"

namespace decompiler {

// ---- Register sets ------------------------------------------------------------

// A set of VM registers 0..255 as four 64-bit words. Registers outside that
// range are never members: constructors drop them silently.
struct regMask {
  std::array<uint64_t, 4> w{0, 0, 0, 0};

  regMask Or(const regMask& m) const {
    regMask r;
    for (int i = 0; i < 4; ++i) r.w[i] = w[i] | m.w[i];
    return r;
  }
  regMask And(const regMask& m) const {
    regMask r;
    for (int i = 0; i < 4; ++i) r.w[i] = w[i] & m.w[i];
    return r;
  }
  regMask andNot(const regMask& m) const {
    regMask r;
    for (int i = 0; i < 4; ++i) r.w[i] = w[i] & ~m.w[i];
    return r;
  }
  regMask operator|(const regMask& m) const { return Or(m); }
  regMask operator&(const regMask& m) const { return And(m); }
  regMask& operator|=(const regMask& m) {
    for (int i = 0; i < 4; ++i) w[i] |= m.w[i];
    return *this;
  }
  bool isZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  bool has(int r) const {
    if (r < 0 || r > 255) return false;
    return (w[static_cast<size_t>(r) >> 6] >> (r & 63)) & 1;
  }
  // Adds r in place (dropped when outside 0..255).
  void add(int r) {
    if (r >= 0 && r <= 255) w[static_cast<size_t>(r) >> 6] |= uint64_t(1) << (r & 63);
  }
  int count() const;
  // (register, true) when the set has exactly one member, else (0, false).
  std::pair<int, bool> singleReg() const;
  template <class F>
  void forEach(F&& f) const {
    for (int i = 0; i < 4; ++i) {
      uint64_t bits = w[static_cast<size_t>(i)];
      while (bits) {
        int b = __builtin_ctzll(bits);
        f(i * 64 + b);
        bits &= bits - 1;
      }
    }
  }
  std::vector<int> members() const;
  bool operator==(const regMask& o) const = default;
};

// {r}; empty outside 0..255.
inline regMask maskBit(int r) {
  regMask m;
  m.add(r);
  return m;
}
// {lo .. hi} inclusive, clipped to 0..255; a word at a time.
inline regMask maskSpan(int lo, int hi) {
  regMask m;
  lo = std::max(lo, 0);
  hi = std::min(hi, 255);
  for (int i = 0; i < 4 && lo <= hi; ++i) {
    const int a = std::max(lo, i * 64), b = std::min(hi, i * 64 + 63);
    if (a > b) continue;
    const uint64_t bits = ~uint64_t(0) >> (63 - (b - a));
    m.w[static_cast<size_t>(i)] = bits << (a - i * 64);
  }
  return m;
}
// {start .. start+n-1}.
inline regMask maskBits(int start, int n) {
  if (n <= 0) return regMask{};
  const int64_t last = static_cast<int64_t>(start) + n - 1;
  return maskSpan(start, static_cast<int>(std::min<int64_t>(last, 1 << 20)));
}
// {r .. top-1}.
inline regMask maskAbove(int r, int top) {
  if (top <= r) return regMask{};
  return maskSpan(r, top - 1);
}

// Register effects of one instruction.
struct RegEffects {
  regMask uses;    // registers read
  regMask defs;    // registers whose earlier value dies
  regMask writes;  // registers assigned a definite new value (subset of defs)
};

// Whether executing `ins` assigns register r (loop registers and open-ended
// results included). Never fails.
bool insWritesReg(const Instruction& ins, int r);
// Every register 0..255 for which insWritesReg(ins, r) holds.
regMask insWriteMask(const Instruction& ins);

// ---- Keys ---------------------------------------------------------------------

// A control-flow edge; the key of `kills`.
struct edgeKey {
  int from = 0;
  int to = 0;
  auto operator<=>(const edgeKey&) const = default;
};

// A closure pc and a register it captures by reference.
struct coveredKey {
  int pc = 0;
  int reg = 0;
  auto operator<=>(const coveredKey&) const = default;
};

// A definition site (pc -1 = parameter) or a use site.
struct defSite {
  int pc = 0;
  int reg = 0;
  auto operator<=>(const defSite&) const = default;
};

// ---- Dense per-pc tables ------------------------------------------------------------

// pc -> T, dense; out-of-range pcs read as `missing`.
template <class T>
class PcVector {
 public:
  PcVector() = default;
  explicit PcVector(T missing) : missing_(std::move(missing)) {}
  void resize(size_t n) { v_.assign(n, missing_); }
  size_t size() const { return v_.size(); }
  bool inRange(int pc) const { return pc >= 0 && static_cast<size_t>(pc) < v_.size(); }
  const T& operator[](int pc) const { return inRange(pc) ? v_[static_cast<size_t>(pc)] : missing_; }
  // Writable slot; pc must be in range.
  T& at(int pc) { return v_[static_cast<size_t>(pc)]; }
  const T& missing() const { return missing_; }
  std::vector<T>& raw() { return v_; }
  const std::vector<T>& raw() const { return v_; }
  bool operator==(const PcVector& o) const { return v_ == o.v_ && missing_ == o.missing_; }

 private:
  std::vector<T> v_;
  T missing_{};
};

// Loop head pc -> copies of the branch instructions jumping back to it, stored only for the
// heads (most pcs head no loop).
class BackEdges {
 public:
  // Adds a branch jumping back to head.
  void add(int head, const Instruction& branch) { building_.push_back({head, branch}); }
  // Groups what add() collected by head, keeping each head's branches in the order added.
  void finish();
  const std::vector<Instruction>& to(int head) const {
    if (heads_.empty()) return none_;
    return find(head);
  }
  bool empty() const { return heads_.empty(); }
  // The heads, ascending, and their branches (lists()[k] jump back to heads()[k]).
  const std::vector<int>& heads() const { return heads_; }
  const std::vector<std::vector<Instruction>>& lists() const { return lists_; }
  bool operator==(const BackEdges& o) const;

 private:
  static const std::vector<Instruction> none_;
  const std::vector<Instruction>& find(int head) const;
  std::vector<std::pair<int, Instruction>> building_;
  std::vector<int> heads_;  // ascending
  std::vector<std::vector<Instruction>> lists_;
};

// pc -> register set. Filled like any PcVector (resize, then at()) or slot by slot with set();
// compact() keeps only the bytes any slot uses: 1, 2 or 4 bytes per slot while every set lies in
// registers 0..7, 0..15 or 0..31, else whole words up to the highest one used (most prototypes
// name few registers, and a table that is empty everywhere keeps none). Slots read by value. A
// resized table is compact and empty: it takes no memory until the first at(), which widens a
// compact table to a full regMask per slot; set() never widens.
template <>
class PcVector<regMask> {
 public:
  PcVector() = default;
  void resize(size_t n) {
    std::vector<regMask>().swap(wide_);
    std::vector<unsigned char>().swap(bytes_);
    size_ = n;
    setWidth(0);
    filled_ = 0;
    compact_ = true;
  }
  size_t size() const { return size_; }
  bool inRange(int pc) const { return pc >= 0 && static_cast<size_t>(pc) < size_; }
#if defined(__GNUC__) || defined(__clang__)
  [[gnu::always_inline]]
#endif
  regMask
  operator[](int pc) const {
    if (!inRange(pc)) return {};
    const size_t i = static_cast<size_t>(pc);
    if (!compact_) return wide_[i];
    if (width_ == 0) return {};
    if constexpr (std::endian::native == std::endian::little) {
      // Slots of 1, 2, 4 or 8 bytes: one 8-byte read (the buffer has kPad bytes past its last
      // slot) masked to the slot's width.
      if (width_ <= 8) {
        regMask m;
        uint64_t x;
        std::memcpy(&x, bytes_.data() + i * width_, 8);
        m.w[0] = x & low_;
        return m;
      }
    }
    return loadSlot(i);
  }
  // Writable slot; pc must be in range. Widens a compact table.
  regMask& at(int pc) {
    if (compact_) widen();
    return wide_[static_cast<size_t>(pc)];
  }
  // Stores m at pc (in range) without widening a compact table: the slot width grows to what m
  // needs, so a table filled this way never holds a full regMask per slot.
  void set(int pc, const regMask& m) {
    if (compact_ && widthOf(m) <= width_) {
      put(pc, m);
      return;
    }
    setWider(pc, m);
  }
  // Gives a compact table's slots at once the width m needs, so that filling it with subsets of m
  // widens no slot one set() at a time.
  void reserveFor(const regMask& m) {
    const size_t need = widthOf(m);
    if (compact_ && need > width_) rewidth(need);
  }
  // set() for a table whose slots already hold m (reserveFor): nothing is widened.
  void put(int pc, const regMask& m) {
    if (!compact_) {
      wide_[static_cast<size_t>(pc)] = m;
      return;
    }
    store(bytes_.data() + static_cast<size_t>(pc) * width_, width_, m);
    if (static_cast<uint32_t>(pc) >= filled_) filled_ = static_cast<uint32_t>(pc) + 1;
  }
  // Narrows a compact table's slots to the width `all`, the union of every slot, needs (a table
  // given wider slots up front by reserveFor).
  void fitTo(const regMask& all) {
    const size_t need = widthOf(all);
    if (compact_ && need < width_) rewidth(need);
  }
  // Drops the bytes no slot uses; the slots read the same afterwards.
  void compact();
  bool operator==(const PcVector& o) const;

 private:
  // Bytes per slot that hold m: 0, 1, 2, 4, or 8 per word up to the highest nonzero word.
  static size_t widthOf(const regMask& m) {
    for (size_t i = 4; i > 1; --i)
      if (m.w[i - 1]) return 8 * i;
    const uint64_t x = m.w[0];
    if (x == 0) return 0;
    if (x <= 0xFF) return 1;
    if (x <= 0xFFFF) return 2;
    if (x <= 0xFFFFFFFF) return 4;
    return 8;
  }
  static regMask load(const unsigned char* p, size_t width) {
    regMask m;
    switch (width) {
      case 0:
        break;
      case 1:
        m.w[0] = p[0];
        break;
      case 2: {
        uint16_t x;
        std::memcpy(&x, p, 2);
        m.w[0] = x;
        break;
      }
      case 4: {
        uint32_t x;
        std::memcpy(&x, p, 4);
        m.w[0] = x;
        break;
      }
      default:
        std::memcpy(m.w.data(), p, width);
    }
    return m;
  }
  static void store(unsigned char* p, size_t width, const regMask& m) {
    switch (width) {
      case 0:
        break;
      case 1:
        p[0] = static_cast<unsigned char>(m.w[0]);
        break;
      case 2: {
        const auto x = static_cast<uint16_t>(m.w[0]);
        std::memcpy(p, &x, 2);
        break;
      }
      case 4: {
        const auto x = static_cast<uint32_t>(m.w[0]);
        std::memcpy(p, &x, 4);
        break;
      }
      default:
        std::memcpy(p, m.w.data(), width);
    }
  }
  // Bytes kept past the last slot of a compact table with slots, so that operator[] may read a
  // whole word at any slot.
  static constexpr size_t kPad = 8;
  void widen();
  void rewidth(size_t width);
  void setWider(int pc, const regMask& m);
  regMask loadSlot(size_t i) const;
  // Sets width_ and low_, the bits of a word that one slot of up to 8 bytes holds.
  void setWidth(size_t width) {
    width_ = static_cast<uint32_t>(width);
    low_ = width >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1;
  }
  std::vector<regMask> wide_;         // while not compact
  std::vector<unsigned char> bytes_;  // when compact: width_ bytes per slot
  size_t size_ = 0;
  uint64_t low_ = 0;
  uint32_t width_ = 0;
  uint32_t filled_ = 0;  // when compact: the slots from here on are empty
  bool compact_ = true;
};

// A flat bitset over the pcs of a window [low, low + size); pcs outside it read false and are
// never set. A walk over one block of a long function sizes its set to the block's window.
class PcBits {
 public:
  // Covers [0, n).
  void resize(size_t n) { window(0, n); }
  // Covers [low, low + n), empty.
  void window(int low, size_t n) {
    low_ = low;
    n_ = n;
    w_.assign((n + 63) / 64, 0);
  }
  // An empty set over the same window.
  PcBits cleared() const {
    PcBits b;
    b.window(low_, n_);
    return b;
  }
  size_t size() const { return n_; }
  // The first covered pc.
  int low() const { return low_; }
  // Whether pc lies in the window (set or not).
  bool covers(int pc) const { return slot(pc) < n_; }
  bool operator[](int pc) const {
    const uint64_t i = slot(pc);
    if (i >= n_) return false;
    return (w_[i >> 6] >> (i & 63)) & 1;
  }
  void set(int pc) {
    const uint64_t i = slot(pc);
    if (i < n_) w_[i >> 6] |= uint64_t(1) << (i & 63);
  }
  bool any() const {
    for (uint64_t x : w_)
      if (x) return true;
    return false;
  }
  // Calls fn(pc) for every set pc in ascending order, a word at a time.
  template <typename F>
  void forEach(F&& fn) const {
    for (size_t w = 0; w < w_.size(); ++w)
      for (uint64_t x = w_[w]; x; x &= x - 1)
        fn(low_ + static_cast<int>(w * 64 + static_cast<size_t>(std::countr_zero(x))));
  }
  bool operator==(const PcBits& o) const = default;

 private:
  // The offset of pc in the window; pcs below the window wrap to huge offsets.
  uint64_t slot(int pc) const {
    return static_cast<uint64_t>(static_cast<int64_t>(pc) - static_cast<int64_t>(low_));
  }
  std::vector<uint64_t> w_;
  size_t n_ = 0;
  int low_ = 0;
};

// pc -> ordered list of pcs, stored flat (offsets + items).
class PcLists {
 public:
  // The list of pc; empty for out-of-range pcs.
  std::span<const int> operator[](int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) + 1 >= offsets.size()) return {};
    return {items.data() + offsets[static_cast<size_t>(pc)],
            offsets[static_cast<size_t>(pc) + 1] - offsets[static_cast<size_t>(pc)]};
  }
  // Number of pcs covered (codeSize + 1 for a facts record).
  size_t size() const { return offsets.empty() ? 0 : offsets.size() - 1; }
  // Builds from per-pc lists.
  static PcLists fromLists(const std::vector<std::vector<int>>& lists);
  bool operator==(const PcLists& o) const = default;

  std::vector<uint32_t> offsets;  // size = pcs + 1
  std::vector<int> items;
};

// ---- Closures -------------------------------------------------------------------

struct closureCaptureInfo {
  int child = 0;                      // prototype index the closure creates
  std::vector<Instruction> captures;  // the CAPTURE instructions, one per child upvalue
  int nextPC = 0;                     // pc after the last CAPTURE
};

// pc of a NEWCLOSURE/DUPCLOSURE -> its captures. Dense slot table over pcs.
class ClosureMap {
 public:
  // The entry at pc, or nullptr.
  const closureCaptureInfo* find(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= slot_.size()) return nullptr;
    int32_t s = slot_[static_cast<size_t>(pc)];
    return s < 0 ? nullptr : &entries_[static_cast<size_t>(s)];
  }
  bool has(int pc) const { return find(pc) != nullptr; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  // Closure pcs, ascending (same order as entries()).
  const std::vector<int>& pcs() const { return pcs_; }
  const std::vector<closureCaptureInfo>& entries() const { return entries_; }
  // Adds an entry; pcs must be added in ascending order.
  void reset(size_t pcCount) {
    slot_.assign(pcCount, -1);
    pcs_.clear();
    entries_.clear();
  }
  void add(int pc, closureCaptureInfo info);
  bool operator==(const ClosureMap& o) const;

 private:
  std::vector<int32_t> slot_;
  std::vector<int> pcs_;
  std::vector<closureCaptureInfo> entries_;
};

// ---- Reaching definitions ---------------------------------------------------------

// site -> ascending list of pcs, stored flat and sorted by site.
class SiteLists {
 public:
  struct Entry {
    defSite key;
    uint32_t begin = 0;
    uint32_t count = 0;
    bool operator==(const Entry&) const = default;
  };
  std::span<const int> operator[](defSite key) const;
  std::span<const int> get(int pc, int reg) const { return (*this)[defSite{pc, reg}]; }
  bool has(int pc, int reg) const { return !get(pc, reg).empty(); }
  bool empty() const { return entries.empty(); }
  size_t size() const { return entries.size(); }
  std::span<const int> listOf(const Entry& e) const { return {pool.data() + e.begin, e.count}; }
  bool operator==(const SiteLists& o) const = default;

  std::vector<Entry> entries;  // sorted by key
  std::vector<int> pool;
};

struct DefUse {
  // {def pc, reg} -> pcs reading that definition, ascending. Parameters are {-1, i}.
  SiteLists DefUses;
  // {use pc, reg} -> pcs of the reaching definitions, ascending (-1 first for a parameter).
  SiteLists UseDefs;

  // The only definition reaching the read of reg at usePC: (pc, true); else (0, false).
  std::pair<int, bool> SingleDef(int usePC, int reg) const;
  // The only read of the definition of reg at defPC: (pc, true); else (0, false).
  std::pair<int, bool> SingleUse(int defPC, int reg) const;
  bool operator==(const DefUse& o) const = default;
};

// SingleDef/SingleUse on a possibly absent DefUse.
std::pair<int, bool> SingleDef(const DefUse* du, int usePC, int reg);
std::pair<int, bool> SingleUse(const DefUse* du, int defPC, int reg);

// ---- Summary -------------------------------------------------------------------------

struct ProtoSummary {
  int Parameters = 0;
  bool Variadic = false;
  int MinReturns = 0;
  int MaxReturns = 0;

  // Not variadic and n >= Parameters.
  bool AcceptsFixedArgCount(int n) const { return !Variadic && n >= Parameters; }
  // Every RETURN returns exactly one value.
  bool IsExactSingleReturn() const { return MinReturns == 1 && MaxReturns == 1; }
};

// ---- The record -------------------------------------------------------------------

// Loop preparation -> its loop instruction. Only loop-preparation pcs have an
// entry; an entry may hold no instruction ("none").
struct latchEntry {
  int prepPC = 0;
  std::optional<Instruction> loop;
};

// The tables of the record (see facts).
struct factsTables {
  // Number of code words; also the exit pc. Every pc table has codeSize + 1 slots.
  int codeSize = 0;

  // Decoded instructions after early-return unthreading (find(pc) / list / pcs).
  DecodedInstructions instructions;
  // Successors of every instruction pc (fall-through first); the exit has an empty list.
  PcLists successors;
  // Predecessors of every node, in node order.
  PcLists preds;
  // Immediate post-dominator; -1 when the node cannot reach the exit. joins[exit] == exit.
  PcVector<int> joins{-1};
  // Loop head pc -> copies of the branch instructions jumping back to it.
  BackEdges backedges;
  // NEWCLOSURE/DUPCLOSURE pc -> captures.
  ClosureMap closures;
  // Loop preparations ascending by prepPC; use latchOf()/hasLatchEntry().
  std::vector<latchEntry> latches;
  PcVector<regMask> uses;
  PcVector<regMask> writes;
  PcVector<regMask> touches;
  // Sorted by key: registers assigned by the control transfer along an edge.
  std::vector<std::pair<edgeKey, regMask>> kills;
  PcVector<regMask> liveIn;
  PcVector<regMask> liveOut;
  regMask refs;
  // register (0..255) -> closure pcs capturing it by reference, ascending.
  std::vector<std::vector<int>> captured;
  PcVector<regMask> exposedIn;
  PcVector<regMask> exposedOut;
  regMask reused;
  PcVector<regMask> reusedAtClose;
  std::vector<int> reusedClosePCs;  // ascending
  // Sorted: (closure pc, register) captures followed by reuse after their closing.
  std::vector<coveredKey> reusedCaptures;
  // Sorted constant indices of closure constants shared by several capture-free DUPCLOSUREs.
  std::vector<int> shared;
  PcVector<regMask> defs;
  PcBits fastcallImports;
  ProtoSummary summary;
  // One type text per parameter, or none.
  std::optional<std::vector<std::string>> paramTypes;
  // register (index 0..255) -> prototype index, -1 when the register does not qualify; none
  // when no register qualifies.
  std::optional<std::vector<int>> immutableClosures;
  // Reaching-definition chains (always set by computeFacts).
  std::shared_ptr<const DefUse> defUse;
};

struct facts : factsTables {
  facts() = default;
  facts(const facts& o) : factsTables(o) {}
  facts(facts&& o) noexcept : factsTables(std::move(o)) {}
  facts& operator=(const facts& o) {
    factsTables::operator=(o);
    return *this;
  }
  facts& operator=(facts&& o) noexcept {
    factsTables::operator=(std::move(o));
    return *this;
  }

  // Instruction pcs ascending, the exit excluded: instructions.pcs, not a copy of it.
  const std::vector<int>& pcOrder = instructions.pcs;

  // ---- accessors --------------------------------------------------------------
  int exitPC() const { return codeSize; }
  const Instruction* instructionAt(int pc) const { return instructions.find(pc); }
  int join(int pc) const { return joins[pc]; }
  bool hasJoin(int pc) const { return joins[pc] >= 0; }
  const std::vector<Instruction>& backedgesTo(int pc) const { return backedges.to(pc); }
  bool isLoopHead(int pc) const { return !backedges.to(pc).empty(); }
  // Whether pc is a loop preparation with an entry in `latches`.
  bool hasLatchEntry(int pc) const;
  // The accepted loop instruction of the preparation at pc, or nullptr.
  const Instruction* latchOf(int pc) const;
  // Kill set of the edge from -> to (empty when none).
  regMask killOn(int from, int to) const;
  std::span<const int> capturedBy(int reg) const {
    if (reg < 0 || static_cast<size_t>(reg) >= captured.size()) return {};
    return captured[static_cast<size_t>(reg)];
  }
  bool isReusedCapture(int closurePC, int reg) const {
    return std::binary_search(reusedCaptures.begin(), reusedCaptures.end(),
                              coveredKey{closurePC, reg});
  }
  bool isShared(int constantIndex) const {
    return std::binary_search(shared.begin(), shared.end(), constantIndex);
  }
  bool isFastcallImport(int pc) const { return fastcallImports[pc]; }
  // Prototype index held immutably in reg, or -1.
  int immutableClosure(int reg) const {
    if (!immutableClosures || reg < 0 || static_cast<size_t>(reg) >= immutableClosures->size())
      return -1;
    return (*immutableClosures)[static_cast<size_t>(reg)];
  }
  const closureCaptureInfo* closureAt(int pc) const { return closures.find(pc); }

  bool operator==(const facts& o) const;
};

}  // namespace decompiler

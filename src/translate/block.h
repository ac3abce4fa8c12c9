// The statement block: pending values per register, folded into their single
// use when that keeps every side effect in order, and the emitted lines.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lines/lines.h"
#include "translate/function.h"
#include "translate/value.h"

namespace decompiler {

// One register read requested from a block.
struct operand {
  int reg = 0;
  int pc = 0;
  bool prefix = false;  // stands as callee, indexed object or method receiver
  bool pure = false;    // may only be folded when it has no side effects
  bool multi = false;   // an open result list beginning at reg
  int width = 1;
};

inline operand makeOperand(int reg, int pc) {
  operand o;
  o.reg = reg;
  o.pc = pc;
  return o;
}

struct valSnapshot {
  std::string name;
  bool hasProto = false;
  int protoIdx = 0;
};

// Register -> pending value, in register order. A block holds a handful of
// pending values, so a sorted vector serves lookups and ordered walks without a
// node per entry. Inserting or erasing invalidates iterators and references.
class pendingValues {
 public:
  using value_type = std::pair<int, ValuePtr>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  void clear() { items_.clear(); }

  // The first entry whose register is not below (lower_bound) or above (upper_bound) reg.
  iterator lower_bound(int reg) { return items_.begin() + lowerIndex(reg); }
  const_iterator lower_bound(int reg) const { return items_.begin() + lowerIndex(reg); }
  iterator upper_bound(int reg) { return items_.begin() + upperIndex(reg); }
  const_iterator upper_bound(int reg) const { return items_.begin() + upperIndex(reg); }
  iterator find(int reg) {
    size_t i = lowerIndex(reg);
    return i < items_.size() && items_[i].first == reg ? items_.begin() + i : items_.end();
  }
  const_iterator find(int reg) const {
    size_t i = lowerIndex(reg);
    return i < items_.size() && items_[i].first == reg ? items_.begin() + i : items_.end();
  }
  size_t count(int reg) const { return find(reg) != end() ? 1 : 0; }
  // The value held at reg, inserting an empty one in register order when there is none.
  ValuePtr& operator[](int reg) {
    size_t i = lowerIndex(reg);
    if (i == items_.size() || items_[i].first != reg) {
      if (items_.capacity() == 0) items_.reserve(8);
      items_.emplace(items_.begin() + i, reg, nullptr);
    }
    return items_[i].second;
  }
  iterator erase(const_iterator it) { return items_.erase(it); }
  iterator erase(iterator it) { return items_.erase(it); }
  size_t erase(int reg) {
    auto it = find(reg);
    if (it == end()) return 0;
    items_.erase(it);
    return 1;
  }

 private:
  size_t lowerIndex(int reg) const {
    auto it = std::partition_point(items_.begin(), items_.end(),
                                   [reg](const value_type& e) { return e.first < reg; });
    return static_cast<size_t>(it - items_.begin());
  }
  size_t upperIndex(int reg) const {
    auto it = std::partition_point(items_.begin(), items_.end(),
                                   [reg](const value_type& e) { return e.first <= reg; });
    return static_cast<size_t>(it - items_.begin());
  }

  std::vector<value_type> items_;
};

// The line-gap sentinel: the source skipped lines between two statements.

class block {
 public:
  explicit block(Function* fn);

  Function* fn = nullptr;
  std::vector<std::string> lines;
  // Register -> the value defined there and not yet written. A value that fills
  // several registers is held under its first register; `coverOf` finds it from
  // any register it fills.
  pendingValues pending;
  int pendingMulti = -1;
  int packedMulti = -1;
  bool inRegion = false;
  int regionStart = 0;
  int regionEnd = 0;
  std::map<int, bool> nilRegs;
  std::map<int, valSnapshot> valSnapshots;
  int lastLine = 0;

  // A copy for tentative work: open table constructors are copied too, since
  // stores into them change the pending value in place.
  block clone() const;

  // ---- operations ----------------------------------------------------------------
  Status define(int start, ValuePtr v, int pc);
  Result<std::vector<ValuePtr>> take(listRef<operand> operands, listRef<int> effects, bool raw,
                                     listRef<int> prior, const regMask& excluded,
                                     const regMask& kill);
  // take() with no prior effects, exclusions or kills.
  Result<std::vector<ValuePtr>> take(listRef<operand> operands, listRef<int> effects,
                                     bool raw = false) {
    return take(operands, effects, raw, {}, regMask{}, regMask{});
  }
  Result<ValuePtr> read(const operand& op);
  bool inlinable(const operand& op, const Value& v, listRef<operand> operands, const regMask& kill);
  Status flush(int reg);
  Status flushAll();
  Status flushBefore(int pc);
  Status flushBeforeLine(int pc);
  Status flushReaders(int start, int width);
  Status statement(const std::string& text, const std::vector<int>& effects);
  Status statementAt(const std::string& text, const std::vector<int>& effects, int pc);
  Status statementAtBounds(std::string text, const std::vector<int>& effects, int first, int last,
                           bool useLines, int minLine, int maxLine);
  Status finishReturnAt(std::string text, const std::vector<int>& effects, int first, int last);
  void emit(std::string_view text);
  void emitLines(const std::vector<std::string>& ls);
  // The same, moving the lines in.
  void emitLines(std::vector<std::string>&& ls);
  void emitRaw(std::string_view text);
  bool mustFlushBeforeLine(int reg, const Value& v, int line, int pc);
  Status assign(int start, const ValuePtr& v, const std::vector<int>& effects);

  // The register holding the pending value that fills reg (reg itself, or the
  // first register of a wider value), or -1.
  int coverOf(int reg) const;
  // The pending value filling reg, or null.
  ValuePtr pendingAt(int reg) const;

  // ---- line helpers ----------------------------------------------------------------
  bool hasLines() const { return fn->hasLineInfo(); }
  int lineAt(int pc) const { return hasLines() ? fn->lineAt(pc) : 0; }
  int validSourceLine(int line) const;
  int validLineOfPC(int pc) const { return validSourceLine(lineAt(pc)); }

  // ---- inlining across lines -----------------------------------------------------
  bool canInlineAcrossLines(int reg, const Value& v, int useLine, int usePC);
  std::pair<int, bool> singleUseAfter(const Value& v, int reg) const;
  bool hasPendingTableStore(int reg, int pc) const;

 private:
  Status flushBeforeOrdered(int before, int linePC);
  // singleUseAfter(v, reg) through the function's memo of later uses.
  Function::laterUse& laterUseOf(const Value& v, int reg) const;
  int variableStart() const { return pendingMulti >= 0 ? pendingMulti : packedMulti; }
  void dropSnapshots(int start, int width, bool multi);
  std::pair<int, int> lineRange(int first, int last, bool useLines,
                                const std::vector<int>& effects) const;
  void emitLineGap(int lo, int hi);
  void appendText(std::string_view text);
  int orderKey(const Value& v) const;
  bool exactMode() const;
};

}  // namespace decompiler

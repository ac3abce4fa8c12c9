// Expression and statement translation: what other folders may use.
//
//   value.h     Value, operators and precedence, constant folding, condition trees
//   function.h  Function (per-prototype emission state), register naming, bindings
//   block.h     block (statement accumulator), operand
//   this file   table constructors, the per-instruction translation and closures
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "translate/block.h"
#include "translate/function.h"
#include "translate/value.h"

namespace decompiler {

// ---- table constructors ------------------------------------------------------------

// What a constructor key is, by the constant it comes from.
enum class KeyKind { String, Number, Bool, Import, Closure, Table, Nil, Vector };

struct tableKey {
  KeyKind kind = KeyKind::Nil;
  std::string str;
  double num = 0;
  bool b = false;
  bool operator<(const tableKey& o) const;
  bool operator==(const tableKey& o) const;
};

struct tableEntry {
  bool hasLabel = false;
  std::string label;
  ValuePtr value;
  int line = 0;
};

struct TableBuilder {
  std::vector<tableEntry> entries;
  int64_t templ = 0;  // leading entries from a DUPTABLE template
  int64_t cursor = 0;
  std::set<tableKey> keys;
  int64_t nextIndex = 1;
  bool closed = false;
  bool emptyHint = false;
  bool hasLineInfo = false;
  bool exactMode = false;
  int openLine = 0;
  int nextLine = 0;
  // A positional entry exists or may exist (a SETLIST reached the builder).
  bool hasList() const { return nextIndex > 1; }

  int64_t slot(const tableKey& key, const std::string& label) const;
  void putAt(int64_t i, const std::optional<tableKey>& key, tableEntry entry);
  std::string render() const;
};

std::shared_ptr<TableBuilder> newTableBuilder();
tableKey tableKeyFromConstant(const Constant& c);
// The builder of a DUPTABLE template.
Result<std::shared_ptr<TableBuilder>> tableTemplate(Function& fn, int index);
Status tableStore(block& b, const Instruction& ins);  // `store`
Status setlist(block& b, const Instruction& ins);
bool isMultilineNewtableConstructor(Function& fn, const TableBuilder& tb, int reg, int origin,
                                    int storePC);

// ---- instructions ------------------------------------------------------------------

// Translates one straight-line instruction; gives the pc where the walk continues.
Result<int> translate(block& b, const Instruction& ins);
// The literal value of LOADNIL, LOADB, LOADN, LOADK or LOADKX.
Result<ValuePtr> load(Function& fn, const Instruction& ins);
// For a GETTABLEKS that starts a read-modify-write of one field: a copy of the
// object's pending value, else null.
ValuePtr compoundFieldBase(block& b, const Instruction& ins);
std::string assignment(const Function& fn, const std::string& target, const Value& v, bool global);

// ---- library globals --------------------------------------------------------------------

// Fails with a DecompileError when a local, parameter or upvalue visible in fn
// may bind `name`: generated code that calls that library global by name (the
// open value list helpers: table.pack, table.unpack, table.move) would then call
// the wrong thing. `pc` is the word that needs the helper.
Status requireGlobal(Function& fn, std::string_view name, int pc);

// ---- calls and returns -----------------------------------------------------------------

Status call(block& b, const std::string& method, int extraPC, const Instruction& ins);
Result<int> namecall(block& b, const Instruction& ins);
Status returnValues(block& b, const Instruction& ins);
std::string arguments(const std::vector<ValuePtr>& values, bool keepOpen);
std::optional<std::string> tryFormatInterpolation(const Value& format,
                                                  const std::vector<ValuePtr>& args);

// ---- closures (closures.cpp) ----------------------------------------------------------------

// NEWCLOSURE / DUPCLOSURE with its captures: emits the child through the emission context and
// defines the function value for the target register; gives the pc after the captures.
// Function::closure delegates to it.
Result<int> translateClosure(Function& fn, block& b, const Instruction& ins);

// The child's register base from its bindings' generated names (digit runs longer than nine are
// ignored; sums are done in 64 bits and clamped).
int childBase(const std::vector<upvalueBinding>& bindings, const std::string& prefix,
              bool normalMode, int targetReg, int base);

}  // namespace decompiler

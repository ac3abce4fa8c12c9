// Conditional values: branchy code that computes one register becomes one
// `and`/`or` expression or one if-then-else expression.
//
//   condvalues.cpp    valueRegion, valueShape, valueEntry, valuePaths, valuePath, rawRead
//   condpatterns.cpp  valueCombine, composePickExact, isTruthyValue
//
// The region walk offers every conditional jump to `valueRegion` before it
// structures the jump as a statement. An attempt that does not fold leaves the
// block and the Function exactly as they were.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/facts.h"
#include "core/error.h"
#include "core/opcodes.h"
#include "translate/value.h"

namespace decompiler {

class Function;
class block;

// Search budgets of one candidate region.
inline constexpr int kValueRegionMaxNodes = 400;
inline constexpr int kValueRegionMaxTests = 32;
inline constexpr int kValueRegionPathBudget = 64;

// One candidate value region: the code from a conditional jump up to its join
// that writes one register live at the join.
struct valueRegionShape {
  int first = 0;           // pc of the conditional jump
  int join = 0;            // immediate post-dominator of `first`; not part of the region
  std::vector<int> nodes;  // the region's pcs, ascending (`first` included)
  regMask written;         // every register some node writes
  int target = 0;          // the register receiving the value
  int budget = kValueRegionPathBudget;  // path walks still allowed (shared by nested tests)
  bool existingTarget = false;          // the target held a value before the region
};

struct pickParts;

// What a path yields for the target: a value (Value); the boolean literal pending in the target
// before the region, left as it was (Seed); or the value of a test's own register, kept as it
// was tested (Same).
enum class PickKind { Value, Seed, Same };

// What one path, or a combination of paths, yields for the target.
struct pick {
  ValuePtr value;
  PickKind kind = PickKind::Value;
  int test = -1;                     // for Same: the pc of the test whose register the path kept
  bool truthy = false;               // known truthy and not the literal `true`
  std::shared_ptr<pickParts> parts;  // set on and/or compositions
};

struct pickParts {
  LogicOp op = LogicOp::And;
  pick left;
  pick right;
};

// The walk state handed down the paths of a region.
struct valueWalkState {
  ValuePtr seed;       // a boolean literal pending before the region, or null
  ValuePtr tested;     // the value of a direct test of the target, or null
  int testedPC = -1;   // pc of that test
  bool plain = false;  // the target still holds its own contents
};

// Offers the conditional jump `ins` to the conditional-value recovery. When the
// code from the jump to its join computes one register, its value is defined in
// `b` and the pc of the join is returned; nullopt means "not a value region"
// (everything is left as it was). Only errors that are neither decompile nor
// unstructured errors of the attempt, and errors of the final definition, are
// returned.
Result<std::optional<int>> valueRegion(Function& fn, block& b, int end, const Instruction& ins);

// The candidate region of a jump, or nullopt. Reads only.
std::optional<valueRegionShape> valueShape(Function& fn, block& b, int end, const Instruction& ins);

// Prepares the block for the region and gives the combined pick.
Result<pick> valueEntry(Function& fn, block& b, valueRegionShape& region, const Instruction& ins);

// Walks both paths of the test `ins` and combines them.
Result<pick> valuePaths(Function& fn, valueRegionShape& region, const condLeaf& leafNode,
                        const valueWalkState& state, const Instruction& ins);

// The pick of the path starting at `start`.
Result<pick> valuePath(Function& fn, valueRegionShape& region, int start,
                       const valueWalkState& state);

// Whether the value is nothing but the plain read of `reg`.
Result<bool> rawRead(Function& fn, const Value& v, int reg);

// Combines the picks of the taken and the fall-through path of `ins`.
Result<pick> valueCombine(Function& fn, const valueRegionShape& region, const condLeaf& leafNode,
                          const pick& taken, const Instruction& ins, const pick& fall);

// An and/or pick of two picks, recording its parts.
pick composePickExact(LogicOp op, const pick& left, bool exact, const pick& right);

// Known truthy and not the literal `true`: a function literal, a table
// constructor, or a constant other than nil, false and true. A name or call
// whose text merely begins with "function" is not truthy.
bool isTruthyValue(const Value& v);

}  // namespace decompiler

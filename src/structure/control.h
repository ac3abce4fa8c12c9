// Conditionals and loops: what the region walk calls to structure tests,
// `if` statements, `while` / `repeat` loops and numeric / generic `for` loops.
//
//   testchains.cpp  branch, nextTest, parseTests, leaf, mirrored
//   ifs.cpp         shape, ifLinesAt, hasRoomForMultilineGuard, refineJoin, onlyNoOps
//   loops.cpp       findLoop, emitLoop, isWhileTrueByLineInfo,
//                   stripTrailingRepeatBreak, unnestLoopGuardElse
//   forloops.cpp    forLoop
//
// Every operation here works on a Function and, where it emits, on the region's
// `block`. A refusal (a shape that does not fit) leaves everything as it was; a
// failure is an error value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "core/error.h"
#include "core/opcodes.h"
#include "structure/structure.h"
#include "translate/value.h"

namespace decompiler {

class Function;
class block;

// ---- Test chains (testchains.cpp) ----------------------------------------------

// Where the region walk goes on after a structured conditional: Next, at `next`; Leading, `cond`
// is the enclosing while loop's condition, go on at `next`; Trailing, `cond` is a final break
// guard's condition, go on at `next`; Stop, the walk stops at `stop`.
enum class BranchResume { Next, Leading, Trailing, Stop };

// What a structured conditional gives back to the region walk.
struct branchOutcome {
  BranchResume kind = BranchResume::Next;
  std::string cond;
  int next = 0;
  int stop = 0;
  bool terminated = false;
  bool accepted = false;  // false: refused, nothing emitted
};

// Structures the conditional jump `first` (and the tests that follow it in the
// same condition) into a guard, a leading while condition, a boolean
// assignment or an `if` statement emitted into `b`. `join` is the region's join
// (the caller's join, or the region end when there is none).
Result<branchOutcome> branch(Function& fn, block& b, int end, int join, loopInfo* loop, int depth,
                             bool leadingAllowed, bool trailingAllowed, const Instruction& first);

// One step of growing a test chain: the next test after the chain's last one,
// when only condition-building code lies between them.
struct chainStep {
  Instruction test;
  condPtr leaf;
};
Result<std::optional<chainStep>> nextTest(Function& fn, const std::vector<Instruction>& chain,
                                          int end);

// Parses a chain of tests into the condition under which control falls
// through the last test; nullptr when the jumps do not form one condition.
condPtr parseTests(const Function& fn, const std::vector<Instruction>& chain,
                   const std::vector<condPtr>& leaves, int fail);

// The condition under which one conditional jump is taken.
Result<std::shared_ptr<condLeaf>> leaf(Function& fn, block& b, const Instruction& test);

// The leaf of a JUMPIF / JUMPIFNOT that tests v. A register read as itself (a bare local) is
// marked, so that the condition may stay on the line of the next item that reads it.
std::shared_ptr<condLeaf> truthTestLeaf(const ValuePtr& v, const Instruction& test);

// Puts the leaf's texts on source line `line` (above 0).
void stampLeafLine(condLeaf& leaf, int line);

// Whether a comparison of registers left and right reads better with its
// operands swapped.
bool mirrored(Function& fn, block& b, int left, int right, int pc);

// ---- If shapes (ifs.cpp) ----------------------------------------------------------

// Decides and emits the statement form of a parsed chain (see branchOutcome).
Result<branchOutcome> shape(Function& fn, block& b, const condPtr& cond,
                            const std::vector<Instruction>& chain, int end, int join,
                            loopInfo* loop, int depth, bool leadingAllowed, bool trailingAllowed);

// The lines of one whole `if` statement. `fn` may be null (no exact layout);
// `elsePart` null for none; `p` the line of a leading exact tag (0 for none).
Lines ifLinesAt(const Function* fn, const condNode* cond, const regionResult* elsePart, int p,
                const regionResult& thenPart);

// Whether a guard written on `line` still has three lines of room before the
// next statement at or after `pc`.
bool hasRoomForMultilineGuard(const Function& fn, int line, int pc);

// A narrower join for an if/else whose then-part starts at `from` and whose
// else-part starts at `to`.
std::optional<int> refineJoin(const Function& fn, int from, int to, int join, int end,
                              const loopInfo* loop);

// True when from >= to, or the code from `from` up to exactly `to` is only NOP
// and CLOSEUPVALS.
bool onlyNoOps(const Function& fn, int from, int to);

// ---- Loops (loops.cpp) ------------------------------------------------------------

// The while / repeat loop whose head is `head`, when a back edge that ends
// within the region jumps there.
std::optional<loopInfo> findLoop(const Function& fn, int head, int end, const loopInfo* enclosing);

// The lines of a whole while or repeat loop (not indented).
Result<Lines> emitLoop(Function& fn, loopInfo& loop, int depth);

// Whether line information shows that a loop on "true" was written as a while loop.
bool isWhileTrueByLineInfo(const Function& fn, const loopInfo& loop, int pc);

// The lines without a final "if <cond> then break end" guard (one-line or
// block form), and whether it was found.
std::pair<Lines, bool> stripTrailingRepeatBreak(const Lines& lines, std::string_view cond);

// Flattens a final if/else with a short then-part and a long else-part into an
// if ending in continue followed by the else-part.
Lines unnestLoopGuardElse(Lines lines);

// ---- For loops (forloops.cpp) --------------------------------------------------------

// Emits the numeric or generic for loop prepared at `prep` into `b`; gives the
// pc where the walk goes on.
Result<int> forLoop(Function& fn, block& b, int end, loopInfo* loop, int depth,
                    const Instruction& prep);

}  // namespace decompiler

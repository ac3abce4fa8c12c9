// The script-wide refinement of register names: locals named by their values and by how their
// scope uses them, parameters by usage, call sites and record keys, loop variables by the shape of
// their loop. Every rule proposes a scored nameCandidate; only the best one of 80 or more is used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/linelist.h"
#include "naming/naming.h"

namespace decompiler {

// ---- Name candidates from expressions (expr_candidates.cpp) ----------------------------

// A candidate from the text of an assigned expression: clock reads, delayed threads, lengths,
// heap index arithmetic, factory calls, the general right-hand-side names, expiry arithmetic.
nameCandidate inferRHSExprCandidate(std::string_view expr);
// expr is exactly one call of fname (strings are not skipped).
bool isSingleCallExpr(std::string_view expr, std::string_view fname);
// The nearest earlier declaration "local reg = ..." at the same depth (within the enclosing block)
// proposes exactly `name`.
bool hasMatchingSameDepthDecl(const Lines& lines, int idx, int depth, std::string_view reg,
                              std::string_view name);
// A multi-line table constructor opened at declIdx (its statement ends before stmtEnd) that lists
// only quoted Roblox class names, at least two: "classNames".
nameCandidate inferMultilineTableCandidate(const Lines& lines, int declIdx, int stmtEnd,
                                           std::string_view reg);
// A table declared at the first level of a factory function (MakeX, CreateX, ...) and returned by
// "return reg": the factory's noun.
nameCandidate inferFactoryReturnVarName(const Lines& lines, int declIdx, int scopeEnd, int depth,
                                        std::string_view reg);

// ---- Renaming locals by usage (refine_locals.cpp) -------------------------------------

// Whether the assignment reg = rhs at line i, inside an inner block, may become a new local of
// that block: the register is declared in an enclosing block of the same function, nothing reads
// it after the inner block, no closure can see it, and no loop between the declaration and the
// assignment carries its value from one iteration to the next.
bool canPromoteInnerDeadRegAssign(const Lines& lines, int i, int depth, std::string_view reg,
                                  std::string_view rhs);
// Where the variable reg declared above `from` really stops: at a same-depth redeclaration, or at a
// same-depth reassignment that will become a variable of its own under another name; else `to`.
int findEffectiveScopeEnd(const Lines& lines, int from, int to, int depth, std::string_view reg,
                          std::string_view name, std::string_view prefix);
// Bare assignments "rN = e" that may become locals get a name from e or from their usage.
bool promoteDeadSemanticAssigns(Lines& lines, std::string_view prefix);
// Declarations "local rN" and "local rN = e" get the best name of their value, usage, factory
// return and call sites.
bool renameLocalsByUsage(Lines& lines, std::string_view prefix, const FuncSignatures& signatures);

// ---- Renaming parameters by usage (refine_params.cpp) ---------------------------------

// A candidate for a parameter or generic-loop value v from how lines [from, to) use it; annotation
// is its type annotation text or "".
nameCandidate inferParamOrLoopVarUsage(const Lines& lines, int from, int to, std::string_view v,
                                       std::string_view annotation,
                                       const std::vector<int>* lineList = nullptr);
// The one record key (lower camel case) under which lines [from, to) store v, or "".
std::string inferRecordFieldAlias(const Lines& lines, int from, int to, std::string_view v,
                                  std::string_view prefix,
                                  const std::vector<int>* lineList = nullptr);
// Evidence: names from what the body shows of each parameter. Fallback: names for the parameters
// left over, from the role their uses play (self, x, a and b, flag, value, str, key); run once the
// evidence rules have found all they can, so a name from evidence found later is not preempted.
enum class ParamPass { Evidence, Fallback };
bool renameParamsByUsage(Lines& lines, std::string_view prefix, const FuncSignatures& signatures,
                         ParamPass pass = ParamPass::Evidence);

// ---- Renaming loop variables (refine_loops.cpp) ---------------------------------------

// Some line of [from, to) contains "next(iter, v)" or "[v]".
// lineList as for replaceInScope.
bool bodyUsesAsIndex(const Lines& lines, int from, int to, std::string_view v,
                     std::string_view iter, const std::vector<int>* lineList = nullptr);
bool renameLoopVarsByUsage(Lines& lines, std::string_view prefix);

// ---- Driver (refine.cpp) ---------------------------------------------------------------

// At most four rounds of the promotion, parameter, local and loop-variable passes over the lines
// (taken over: a caller that moves them in saves a copy of the script); stops after a round that
// changes nothing.
Lines refineSemanticNames(Lines lines, std::string_view prefix);

}  // namespace decompiler

// Shared state of the refinement passes: the line list being renamed with the indices that keep
// every scan to the lines that mention a register, so that the passes grow with the script and
// not with its square.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/linelist.h"
#include "lines/lines.h"
#include "naming/internal.h"
#include "naming/naming.h"
#include "naming/refine.h"

namespace decompiler {

// The lines of one refinement, edited in place. Renaming never changes a line's indentation,
// never empties a line and never adds a register name to a line, so the layout stays exact and
// the register line index built at the start stays a superset of the lines that mention each
// register: a filter that gives the same answers as a scan over every line.
class RefineText {
 public:
  RefineText(Lines& lines, std::string_view prefix);
  // With the indexed list of an earlier pass over these very lines, kept current by its edits.
  RefineText(Lines& lines, IndexedLines&& indexed);
  RefineText(const RefineText&) = delete;
  RefineText& operator=(const RefineText&) = delete;

  Lines& lines() { return lines_; }
  const Lines& lines() const { return lines_; }
  const std::string& operator[](int j) const { return lines_[static_cast<size_t>(j)]; }
  int size() const { return static_cast<int>(lines_.size()); }
  std::string_view prefix() const { return prefix_; }
  const IndentIndex& layout() const { return indexed_.layout(); }
  const IndexedLines& indexed() const { return indexed_; }
  int blockEnd(int index, int depth) const { return indexed_.layout().blockEnd(index, depth); }
  int indent(int j) const { return indexed_.layout().indent(j); }

  // Ascending lines that may mention the generated register name (empty list when none).
  const std::vector<int>& regLines(std::string_view reg) const;
  // Some line holds a generated register name: without one no rule has anything to rename.
  bool anyRegister() const { return !regs_.empty(); }
  // Lines containing "function", ascending (a superset after renames).
  std::vector<int> functionLines(int from, int to) const {
    return indexed_.functionLines(from, to);
  }

  // Rewrites line j (same indentation) and keeps the indices current.
  void set(int j, std::string text);
  std::string allocName(std::string_view name, int start, int end, int depth) const;
  // Some function of lines [from, to) takes a parameter named reg and no matching "end" of its
  // body is found: where the parameter stops hiding the variable is unknown, so the variable is
  // left as it is.
  bool unclearRebind(int from, int to, std::string_view reg) const;
  // replaceInScope over the lines that mention `old`.
  void replace(int from, int to, int depth, std::string_view old, std::string_view replacement);
  // Renames a local's scope [from, to) as ended by findEffectiveScopeEnd. A same-depth
  // redeclaration at `to` has its value renamed too (evaluated before the new variable exists, it
  // still reads this one); a same-depth reassignment at `to` becomes a declaration.
  void replaceScope(int from, int to, int depth, std::string_view old,
                    std::string_view replacement);

 private:
  // The name index, built on the first allocation (from the lines as they are then).
  ScopedNameIndex& names() const;

  Lines& lines_;
  std::string prefix_;
  RegLineIndex regs_;
  IndexedLines indexed_;
  mutable std::optional<ScopedNameIndex> names_;
};

// refineSemanticNames of lines that `indexed` indexes (it is taken over).
Lines refineSemanticNames(Lines lines, IndexedLines&& indexed);

// Some line of `list` within [from, to) has a free use of `name`.
bool usedInLines(const RefineText& text, const std::vector<int>& list, int from, int to,
                 std::string_view name);

// The passes over a shared state (the public ones build a state of their own).
bool promoteDeadSemanticAssigns(RefineText& text);
bool renameLocalsByUsage(RefineText& text, const FuncSignatures& signatures);
bool renameParamsByUsage(RefineText& text, const FuncSignatures& signatures, ParamPass pass);
bool renameLoopVarsByUsage(RefineText& text);

bool canPromoteInnerDeadRegAssign(const RefineText& text, int i, int depth, std::string_view reg,
                                  std::string_view rhs);
int findEffectiveScopeEnd(const RefineText& text, int from, int to, int depth, std::string_view reg,
                          std::string_view name);

// inferFactoryReturnVarName, with the layout and the register's line list when there are some.
nameCandidate factoryReturnCandidate(const Lines& lines, int declIdx, int scopeEnd, int depth,
                                     std::string_view reg, const IndentIndex* layout,
                                     const std::vector<int>* lineList);

}  // namespace decompiler

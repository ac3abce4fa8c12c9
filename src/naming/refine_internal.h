// Shared state of the refinement passes: the line list being renamed with the indices that keep
// every scan to the lines that mention a register, so that the passes grow with the script and
// not with its square.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  bool anyRegister() const { return !regAll_.empty(); }
  // Ascending lines that may hold a generated register name (a superset after renames): the only
  // lines where a declaration, assignment or loop header of a register can stand.
  const std::vector<int>& registerLines() const { return regAll_; }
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

  // Every edit of a line raises the edit count: whatever was read from lines [from, to) when the
  // count was `at` still holds while unchangedSince(from, to, at).
  uint64_t editCount() const { return edits_.size(); }
  bool unchangedSince(int from, int to, uint64_t at) const;
  // The signatures the passes are given changed (a new generation).
  void newSignatures() { ++signatures_; }

  // What the evidence of a function body [header + 1, end) proposed for the parameter at `piece`
  // (`name`, `annotation`) of the header, starting from `context`, with the current signatures:
  // kept while the body stays as it was.
  struct ParamEvidence {
    int header;
    size_t piece;
    std::string name, annotation;
    nameCandidate context;
    int end;
    int signatures;
    uint64_t at;
    nameCandidate best;
  };
  const nameCandidate* keptEvidence(const ParamEvidence& key) const;
  void keepEvidence(ParamEvidence entry);

 private:
  // The name index, built on the first allocation (from the lines as they are then).
  ScopedNameIndex& names() const;
  // boundFunctionBodyEnd of a header that binds a register, kept with the last line the search
  // read: a nested closure's body is read once, not once for each enclosing function that asks
  // about the register.
  struct BodyEnd {
    std::string name;
    BoundBodyEnd end;
    int last;
    uint64_t at;
  };
  BoundBodyEnd bodyEnd(int header, std::string_view name) const;
  void touch(int j);
  // The lines of `list` within [from, to) that a replacement of `name` has to read.
  const std::vector<int>* outsideBoundBodies(const std::vector<int>& list, int from, int to,
                                             std::string_view name);
  Lines& lines_;
  std::string prefix_;
  // Its register mentions are the register line index: a superset of the lines that mention each
  // register, since edits never add a register name to a line.
  IndexedLines indexed_;
  std::vector<int> regAll_;
  mutable std::optional<ScopedNameIndex> names_;
  mutable std::unordered_map<int, std::vector<BodyEnd>> bodyEnds_;  // by header
  std::unordered_map<uint64_t, ParamEvidence> evidence_;            // by header and piece
  int signatures_ = 0;  // generation of the signatures the passes are given
  // Edits are counted: stamps_[j] is the count at the last change of line j, edits_ the line of
  // each edit in order.
  std::vector<uint64_t> stamps_;
  std::vector<int> edits_;
  // The lines a replacement may rewrite, saved to tell which of them it changed.
  std::string saved_;
  std::vector<std::pair<int, size_t>> savedAt_;  // (line, offset in saved_)
  std::vector<int> kept_;                        // outsideBoundBodies' list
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

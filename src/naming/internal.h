// Shared internals of the naming passes: the edited line list with the indices that keep their
// scans from walking whole scripts, and the per-line pieces of the name rules.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/linelist.h"
#include "lines/lines.h"
#include "naming/naming.h"

namespace decompiler {

// A line list being renamed in place, with
//   - the block layout (indentation and blank lines never change under renaming),
//   - for every generated register name, the ascending lines that may mention it (a superset:
//     edits add lines that gain a register name and never drop any),
//   - the lines containing "function", and the lines declaring locals by indentation.
// Every edit goes through set().
class IndexedLines {
 public:
  IndexedLines(Lines& lines, std::string_view prefix);

  int size() const { return static_cast<int>(lines_->size()); }
  const std::string& operator[](int j) const { return (*lines_)[static_cast<size_t>(j)]; }
  const Lines& lines() const { return *lines_; }
  const IndentIndex& layout() const { return layout_; }
  std::string_view prefix() const { return prefix_; }

  void set(int j, std::string text);
  // The same text now lives in another list (the list was moved): index that one from now on.
  void attach(Lines& lines) { lines_ = &lines; }

  // The lines in [from, to) that may mention `name` (a generated register name), ascending. For
  // any other name: every line of the range.
  std::vector<int> mentions(std::string_view name, int from, int to) const;
  // Every generated register name with the ascending lines that may mention it (the superset
  // mentions() reads).
  const RegLineIndex& registerMentions() const { return mentions_; }
  // The last line in [from, before) that may mention `name` (every line for a name that is not a
  // generated register name), or -1.
  int lastMention(std::string_view name, int from, int before) const;
  // The lines in [from, to) that contain "function", ascending.
  std::vector<int> functionLines(int from, int to) const;
  // The lines in [from, to) that contain "continue", ascending.
  std::vector<int> continueLines(int from, int to) const;
  // Lines in [from, to) that are indented at most `depth` and begin with "local " after their
  // indentation, counted up to `limit`.
  int countLocals(int from, int to, int depth, int limit) const;

 private:
  void indexLine(int j);
  void addMention(std::string_view name, int j);

  Lines* lines_;
  std::string prefix_;
  IndentIndex layout_;
  RegLineIndex mentions_;
  std::vector<int> funcLines_;                      // ascending
  std::vector<int> contLines_;                      // lines containing "continue", ascending
  std::map<int, std::vector<int>> localsByIndent_;  // indentation -> ascending lines
  std::vector<char> isFunc_;
  std::vector<char> isCont_;
  std::vector<char> isLocal_;
};

// convertClassMethods over an indexed list being renamed in place, when the script does not use
// `self` (the caller checks).
void convertClassMethods(IndexedLines& lines);

// The script-wide renameLocals over an indexed list (built over the lines), edited in place: the
// index stays current for the passes that follow.
void renameScriptLocals(IndexedLines& lines, std::string_view scriptName);

// canPromoteDeadRegAssign over an indexed list.
bool canPromoteIndexed(const IndexedLines& lines, int i, int depth, std::string_view name,
                       std::string_view rhs, bool allowSelfRef);

// Feeds one line to the table-key alias rule: a key under which the line stores `name` becomes
// the result when there is none yet; false when it disagrees with the result found before.
bool tableFieldAliasInLine(std::string_view line, std::string_view name, std::string_view prefix,
                           std::string& result);

// The name the pcall feature-flag idiom gives, from "ok and value" matching the record's two names.
bool matchesFlagAnd(std::string_view rhs, std::string_view okVar, std::string_view resVar);

// The `Instance.new` rules of the name inference (the two class names of a choice need not agree).
bool isInstanceNewExpr(std::string_view rhs);

}  // namespace decompiler

// Naming and clean-up passes: what other folders may use.
//
// Every pass here takes a list of output lines and gives a new one; none of them fails. When a
// pass cannot decide, the lines stay as they were.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/linelist.h"
#include "core/text.h"
#include "lines/lines.h"

namespace decompiler {

// A naming hint for a register local, gathered during emission.
struct closureDebugHint {
  std::string reg;      // the register local's name as written
  std::string name;     // the debug name it should get
  bool native = false;  // a closure of a native prototype
  bool isFunc = false;  // the value is a function
};

// ---- Names from assigned expressions -------------------------------------------------

// The singular of a plural name, its last word made singular ("parts" -> "part", "boxes" -> "box",
// "entries" -> "entry", "playerIds" -> "playerId", "children" -> "child"), or "" when the name is
// no plural.
std::string singular(std::string_view plural);

// A variable name suggested by the right-hand side of an assignment (Roblox idioms and plain
// field paths), or "" when none applies. Pure.
std::string inferNameFromRHS(std::string_view expr);

// Names a local holding a table after the single table key under which the lines [from, to)
// store it; "" when there is none or the keys disagree.
std::string inferTableFieldAlias(const std::vector<std::string>& lines, int from, int to,
                                 std::string_view name, std::string_view prefix);

// ---- Promotion of reassignments and names in use --------------------------------------

// Whether the plain assignment `name = rhs` at line i (indentation `depth`) may become a new
// local declaration: the earlier variable is declared in the same block, no function written in
// between sees it, and the enclosing function has room for one more local. With allowSelfRef
// false the statement must not read the name.
bool canPromoteDeadRegAssign(const Lines& lines, int i, int depth, std::string_view name,
                             std::string_view rhs, bool allowSelfRef);

// The Luau keywords and every name the lines use (not fields, table keys or generated names).
std::set<std::string> collectReserved(const Lines& lines, std::string_view prefix);

// ---- Script name and module table ----------------------------------------------------

// The caller's script name as a Luau identifier, or "" when it cannot be one.
std::string sanitizeScriptName(std::string_view name);

// The line and register of the value the script's final top-level `return` gives back, or
// (-1, "") when there is none.
std::pair<int, std::string> findModuleReturn(const Lines& lines, std::string_view prefix);

// The register of a constructor call "rN.new(...)" or "rN:new(...)" spanning the whole text, or
// "" when the text is not one.
std::string matchConstructorCall(std::string_view expr, std::string_view prefix);

// ---- Register-local renaming ---------------------------------------------------------

// Writes the functions of classes ("Cls.__index = Cls") in method syntax: "function Cls.m(p, ...)"
// becomes "function Cls:m(...)" with `self` for p. Edits the list in place and returns it.
Lines convertClassMethods(Lines lines, std::string_view prefix,
                          const std::set<std::string>& reserved);

// Gives register locals readable names: per function from the debug hints, or over the whole
// script (scriptName set, perFunction false) from their assigned expressions and the script name.
Lines renameLocals(Lines lines, std::string_view prefix, std::string_view scriptName,
                   const std::set<std::string>& reserved, bool perFunction,
                   const std::vector<closureDebugHint>& hints, bool anyDebugName);

// Script-wide semantic renaming of register locals (first script-wide pass).
Lines RenameSemanticLocalsForScript(Lines lines, std::string_view prefix,
                                    std::string_view scriptName);

// Removal of needless temporaries (second script-wide pass).
Lines eliminateTempVars(Lines lines, std::string_view prefix, bool anyLineInfo);

// Per-function renaming of register locals after the closure debug hints.
Lines renameDebugHints(Lines lines, std::string_view prefix, const std::set<std::string>& reserved,
                       const std::vector<closureDebugHint>& hints, bool anyDebugName);

// ============================================================================
// Name candidates and the register line index (candidates.cpp)
// ============================================================================

// A proposal of a naming rule. Only candidates scoring at least kNameAcceptScore are applied.
inline constexpr int kNameAcceptScore = 80;

struct nameCandidate {
  std::string name;   // empty: no proposal
  int score = 0;      // 0 without a proposal, else 80, 85 or 90
  std::string label;  // tag of the rule that proposed it; never written to the output

  // Whether this candidate should replace `other` as the best one so far: a higher score, or the
  // same score where `other` has no name. Among equals the first one offered stays.
  bool betterThan(const nameCandidate& other) const;
};

// The hash of the name maps of the passes: looked up by a view, without a string made for the key.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Generated register name -> ascending indexes of the lines in which it occurs as a word (each
// line once). Only a filter: strings and comments are not told apart.
using RegLineIndex = std::unordered_map<std::string, std::vector<int>, NameHash, std::equal_to<>>;
RegLineIndex buildRegLineIndex(const Lines& lines, std::string_view prefix);

// ============================================================================
// Loop headers, scoped name allocation and replacement (scoped.cpp)
// ============================================================================

// A `for` header (trimmed text): its variables in order and where its variable list ends.
struct forLoopHeader {
  std::vector<std::string> vars;
  size_t varsEnd = 0;  // offset in the trimmed text just past the variable list
  bool ok = false;
};
// The generic form "for a, b in ... do" is tried first, then the numeric "for i = ... do".
forLoopHeader parseForLoopHeader(std::string_view trimmed);

// A `for` header (trimmed text) split into its variable list and its range or iterator
// expression, read by hand exactly as core/tables.h's numericForHeaderPattern and
// genericForHeaderPattern read it: "for" and white space, one name (numeric: then "=") or a comma
// list of names (generic: then white space, "in", white space), the expression, white space and a
// final "do". White space is what RE2 calls \s; the expression is at least one character, and no
// line feed or malformed UTF-8. With `open`, only the generic form is read and its expression runs
// to the end of the text, for a header that goes on over more lines.
struct ForHeaderMatch {
  enum Kind { None, Numeric, Generic };
  Kind kind = None;
  std::string_view vars;  // the variable list as written (names, commas, white space)
  std::string_view expr;  // as the pattern's second group takes it (not trimmed)
};
ForHeaderMatch matchForHeader(std::string_view trimmed, bool open = false);

// What allocScopedName reads of a line list, indexed for a pass that allocates many names in one
// list: the layout (indentation and marker lines), the names each line uses, and the names each
// line declares for the lines below it. Without it every allocation walks all the lines above its
// scope. A pass that edits a line reports it with update(); edits must keep every line's
// indentation and must not empty a line.
class ScopedNameIndex {
 public:
  // With the layout of these lines when the caller has one (copied, not rebuilt).
  ScopedNameIndex(const Lines& lines, std::string_view prefix, const IndentIndex* layout = nullptr);
  // Line `line` of `lines` was rewritten (keeping its indentation): index its new names.
  void update(const Lines& lines, int line);

  // Where one name is declared: every line that declares it (as a local, a parameter or a loop
  // variable), and the lines that declare it as a local by their indentation.
  struct Declared {
    std::vector<int> lines;
    std::map<int, std::vector<int>> locals;
  };
  int size() const { return layout_.size(); }
  const IndentIndex& layout() const { return layout_; }
  // Every name the lines used or declared at some time has a number (-1: never seen).
  int nameId(std::string_view name) const {
    auto it = ids_.find(name);
    return it == ids_.end() ? -1 : it->second;
  }
  // The ascending lines that use the name now (empty when none does).
  const std::vector<int>& usesOf(int id) const { return uses_[static_cast<size_t>(id)]; }
  // Where the name is declared now (empty lists when nowhere).
  const Declared& declarationsOf(int id) const { return decls_[static_cast<size_t>(id)]; }

  // Numbered names stem+k (k >= 2 written without leading zeros, as allocScopedName writes its
  // suffixes): the first k >= from that is not certainly taken for a scope whose outermost part,
  // lines [0, topEnd), sees the top-level locals declared there, and whose lines [useFrom, end of
  // the list) are read for uses. A number skipped is taken by a top-level local above topEnd or
  // used at or after useFrom; the number given back still has to be checked. topEnd INT_MIN and
  // useFrom INT_MAX ask for no skipping of that kind.
  int firstUntaken(std::string_view stem, int from, int topEnd, int useFrom) const;

 private:
  // The names one line uses and declares, by number (ascending, each once): what the index holds
  // for it. A declaration is 2 * id, plus 1 when it declares a parameter or loop variable.
  struct LineNames {
    std::vector<int> uses;
    std::vector<int> decls;
  };
  // Where the index keeps a line's names: pool_[at, at + uses) are its uses, the decls after them.
  struct Stored {
    uint32_t at = 0;
    uint32_t uses = 0;
    uint32_t decls = 0;
  };
  // The number of a name, given it one when it has none.
  int intern(std::string_view name);
  void namesOf(std::string_view text, LineNames& names);
  void addNames(int line, std::span<const int> uses, std::span<const int> decls);
  void dropNames(int line, std::span<const int> uses, std::span<const int> decls);
  // Keeps `names` as the names of line `line`, in the place of its earlier ones.
  void store(int line, const LineNames& names);
  std::span<const int> storedUses(int line) const;
  std::span<const int> storedDecls(int line) const;
  // Brings the numbered-name summaries that hold name `id` (read as stem+k) up to date.
  void refreshNumbered(int id);

  // For one stem asked about by firstUntaken, numbers k in [0, cap): a tree whose leaf k holds
  // (first line declaring stem+k as a local at indentation 0, or INT_MAX; last line using it, or
  // -1), and each inner node the greatest first line and the least last line below it, so that a
  // run of taken numbers is passed over in one descent. Built on the first question about the stem
  // and widened when a search reaches its end.
  struct NumberedStem {
    int cap = 0;
    std::vector<int> maxFirst, minLast;  // 2 * cap nodes, node 1 the root
    void set(int k, std::pair<int, int> value);
    int find(int node, int lo, int hi, int from, int topEnd, int useFrom) const;
  };
  std::pair<int, int> numberedValue(std::string_view name) const;
  void widen(NumberedStem& s, std::string_view stem, int need) const;

  std::string prefix_;
  IndentIndex layout_;
  std::deque<std::string> spelled_;                // name id -> name (never moved)
  std::unordered_map<std::string_view, int> ids_;  // name -> id, viewing spelled_
  std::vector<std::vector<int>> uses_;             // by name id
  std::vector<Declared> decls_;                    // by name id
  std::vector<Stored> stored_;                     // per line
  std::vector<int> pool_;                          // the names of every line, by Stored
  std::vector<std::string_view> scratch_;          // the names of one line as read
  LineNames now_, gone_, added_;                   // scratch of namesOf and update
  mutable std::unordered_map<std::string, NumberedStem, NameHash, std::equal_to<>> stems_;
};

// A free name for `name` where a variable declared at line `start` (depth: the indentation of its
// declarations; for parameters and loop variables the body's) lives: name itself, name with a
// numeric suffix (name2, name3, ...; "_2" when name is the register prefix), or "" when name is
// no usable identifier. The clash set covers the whole block from `start`, whatever `end` is.
// With an index of the same lines the answer is the same, found without walking the lines.
std::string allocScopedName(std::string_view name, const Lines& lines, int start, int end,
                            int depth, std::string_view prefix,
                            const ScopedNameIndex* index = nullptr);
// Renames the free uses of `old` in lines [from, to), leaving out the parts where an inner local,
// loop variable or parameter of the same name hides the variable. Lines it changes are reported
// to the index when one is given. lineList, when given, holds (ascending) every line of the range
// in which old occurs as a word (the register line index entry of a register name); only those
// lines are read.
void replaceInScope(Lines& lines, int from, int to, int depth, std::string_view old,
                    std::string_view replacement, ScopedNameIndex* index = nullptr,
                    const std::vector<int>* lineList = nullptr);

// ============================================================================
// Function signatures and call-site names (signatures.cpp)
// ============================================================================

// Declared function name (plain or dotted) -> its parameter names, annotations cut off.
using FuncSignatures = std::unordered_map<std::string, std::vector<std::string>>;
FuncSignatures buildFuncSignatures(const Lines& lines);
// The parameter name on which every call in lines [from, to) that passes `v` agrees
// ("call-site-param", 85), or the empty candidate. lineList as for replaceInScope.
nameCandidate inferFromCallSites(const Lines& lines, int from, int to, std::string_view v,
                                 std::string_view prefix, const FuncSignatures& signatures,
                                 const std::vector<int>* lineList = nullptr);
// name without its trailing digits, unless that leaves less than two bytes, a keyword or a
// generated register name.
std::string stripTrailingDigits(std::string_view name, std::string_view prefix);
// Index of the ")" closing the "(" at `open` (only parentheses counted), or -1.
int findMatchingParen(std::string_view line, size_t open);
// The first call head at or after `pos` of line: a name, plain or dotted ("f", "a.b.c"), that
// begins at a word boundary (the byte before it, even one before pos, is no letter, digit or "_")
// and is followed at once by "(". begin/open are where the name begins and where its "(" stands;
// open is npos when there is no call head.
struct CallHead {
  size_t begin = 0;
  size_t open = std::string_view::npos;
};
CallHead findCallHead(std::string_view line, size_t pos);

// ============================================================================
// Usage evidence of locals (usage.cpp)
// ============================================================================

bool isWordByte(char c);
size_t skipASCIIWhitespace(std::string_view s, size_t i);
// Methods whose call marks a value as an Instance, and record fields of linked-list nodes.
const std::vector<std::string_view>& instanceMethodNames();
const std::vector<std::string_view>& localNodeFieldNames();

// One-line matchers; texts are compared byte for byte.
bool hasWordBoundary(std::string_view line, std::string_view word);
bool matchCallSingleArg(std::string_view line, std::string_view callee, std::string_view var,
                        bool needBoundary, bool allowMore);
bool matchVarColonMethod(std::string_view line, std::string_view var,
                         const std::vector<std::string_view>& methods);
bool matchVarDotField(std::string_view line, std::string_view var,
                      const std::vector<std::string_view>& fields);
void forEachVarBracketExpr(std::string_view line, std::string_view var,
                           const std::function<void(std::string_view)>& visit);
bool matchTypeofInstance(std::string_view line, std::string_view var);
bool matchIdentBracketVar(std::string_view line, std::string_view var);
bool matchIndexAssignVar(std::string_view line, std::string_view var);
bool matchTimeAddVar(std::string_view line, std::string_view var);

// A name for the generated register local `v` from how lines [from, to) use it. rhs is the
// trimmed value of its declaration (hasRHS: there is one); lineList, when given and not empty,
// restricts the scan to those line indexes (ascending).
nameCandidate inferLocalUsageCandidateIndexed(const Lines& lines, int from, int to,
                                              std::string_view v, std::string_view rhs, bool hasRHS,
                                              const std::vector<int>* lineList);
nameCandidate inferLocalUsageCandidate(const Lines& lines, int from, int to, std::string_view v,
                                       std::string_view rhs, bool hasRHS);

// ============================================================================
// Temporary elimination (temps.cpp, single_use.cpp)
// ============================================================================

// The three passes that merge two adjacent lines. Every pass gives a new list (pass the input with
// std::move when it is not needed any more).
Lines collapseAdjacentNilInit(Lines lines);
Lines collapseDeadMultiAssignInit(Lines lines, std::string_view prefix);
Lines collapseImmediateReturnTemp(Lines lines, std::string_view prefix);
// The expression certainly yields exactly one value.
bool isNonExpandingExpr(std::string_view expr);

// Single-use literal and local temporaries, and value snapshots of locals that never change.
Lines inlineSingleUsePureTemps(Lines lines, std::string_view prefix);
Lines collapseImmutableValSnapshots(Lines lines, std::string_view prefix);
bool isPureSimpleLiteral(std::string_view text);
bool isDeclaredLocalOrParam(const Lines& lines, int j, int k, std::string_view name);
bool isAssignedTargetOnLine(std::string_view trimmed, std::string_view name);
bool isMutatedOnLine(std::string_view trimmed, std::string_view name);
bool lineDeclaresIdent(std::string_view line, std::string_view trimmed, std::string_view name);
// prefix, digits, "_", digits: the local a closure's value capture declares.
bool isValSnapshotReg(std::string_view name, std::string_view prefix);

}  // namespace decompiler

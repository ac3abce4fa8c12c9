// Operations on emitted source held as a list of lines.
//
// Every later text pass works on `Lines` (one line of Luau per entry, no terminators, four spaces
// of indentation per block level). This header is what other folders may use:
//   - marker lines (exact-line tags and the line-gap sentinel) and the exact-line layout;
//   - lexing helpers (string masking, tokens, statement boundaries, parameter lists);
//   - identifier helpers (whole-word renaming, names in use, declaration tests, block ends);
//   - declaration of register locals at their first top-level use;
//   - the final blank-line layout of normal mode.
// Everything here is pure and never fails, except the exact layout, which refuses to pad the
// output to absurd line numbers. Line indices are `int`; every walk is bounded by the line count.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/bytecode.h"
#include "core/error.h"
#include "core/linelist.h"
#include "core/text.h"

namespace decompiler {

// A set of names (register locals to declare, parameter names, ...).
using NameSet = std::set<std::string>;

// ============================================================================
// Marker lines and the exact-line layout (exact.cpp)
// ============================================================================

// The line-gap sentinel: "--" followed by a NUL byte.
inline constexpr std::string_view kLineGapSentinel{"--\0", 3};
// The first four bytes of a line tag: "--", NUL, "L".
inline constexpr std::string_view kExactLineTagPrefix{"--\0L", 4};

// Largest line number the exact layout ever pads to, whatever the chunk says.
inline constexpr int kExactLineCap = 1000000;
// How far past the largest line the chunk's line information names the layout may pad.
inline constexpr int kExactLineMargin = 1024;

// The tag text for source line n.
std::string makeExactLineTag(int n);
// (n, true) when the trimmed line is a tag with a decimal number above 0; else (0, false).
std::pair<int, bool> parseExactLineTag(std::string_view line);
// True for the trimmed sentinel, and for any trimmed line that begins with the four tag bytes.
bool isLineSentinel(std::string_view line);

struct SingleRealLine {
  std::string line;
  int tag = 0;
  bool ok = false;
};
// The one line of the group that is not a marker, with the number of the last tag before it.
// No such line: (empty, last tag, false); more than one: (empty, 0, false).
SingleRealLine singleRealLine(const Lines& lines);
// (first line, rest) when the first line is a tag, else ("", lines unchanged).
std::pair<std::string, Lines> peelLeadingExactTag(Lines lines);
// Smallest tag number in the lines, 0 without tags.
int minTargetLineInLines(const Lines& lines);

// The largest line number the chunk's line information names (line info and LineDefined of
// every prototype), 0 when it names none.
int maxJustifiedLine(const Bytecode& bytecode);

// The final exact-mode text of the main function's marked lines. Fails with a DecompileError
// when the layout would pad past what the chunk's line information can justify.
Result<std::string> formatExactOutput(const Bytecode& bytecode, bool roblox, int level,
                                      const Lines& lines);

// Places lines on their tagged line numbers, starting at line `start`. A tag above `maxLine`
// fails with a DecompileError instead of padding.
Result<Lines> alignExactLines(const Lines& lines, int start, int maxLine = kExactLineCap);
Lines inlineLocalDoHeaders(const Lines& lines);
bool isNilOrEmptyTableLocalDecl(std::string_view text);
bool canJoinSameLine(std::string_view prev, std::string_view line);
std::string joinSameLine(std::string_view prev, std::string_view line);
bool isIncompletePrevLine(std::string_view prev);
bool isFuncHeaderLine(std::string_view prev);
// (returnLine, closeLine) of the main prototype's final RETURN / CLOSEUPVALS.
std::pair<int, int> mainCloseOrEOFLine(const Bytecode& bytecode, bool roblox);

// ============================================================================
// Line lexing helpers (lexing.cpp)
// ============================================================================

// Number of leading space characters (tabs do not count). Inline, as trimSpace: every pass asks
// them of every line it looks at.
inline int indentOf(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return static_cast<int>(i);
}
// Appends the pieces of text between line feeds to `out` as lines (a text without a line feed is
// one line; an empty text is one empty line).
void appendSplit(Lines& out, std::string_view text);
// Cuts text at every "," outside (), [] and {} (depth never below 0; strings not recognised).
// Pieces are not trimmed; a text without a top-level comma gives one piece.
std::vector<std::string> splitTopLevelParams(std::string_view text);
// The white space of the line helpers: space, tab, CR, LF, VT, FF.
constexpr bool isLineSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// Leading/trailing white space removed.
inline std::string_view trimSpace(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isLineSpace(s[b])) ++b;
  while (e > b && isLineSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Every double-quoted and backtick string replaced by "" (interpolation holes kept as code).
std::string maskStringLiterals(std::string_view line);
// APPENDS the tokens of one line to `out` and returns it (clear the buffer first to reuse it).
// Tokens: identifiers, "...", "..", "." and every other byte or UTF-8 character; strings are
// dropped, a token right after "." or ":" is dropped, a line tag gives none.
std::vector<std::string>& tokenizeInto(std::string_view line, std::vector<std::string>& out);
// The same tokens as views, without copying them: they point into `line`, or into `masked` when
// the line holds strings (the buffer is overwritten then, so the views live as long as both).
std::vector<std::string_view>& tokenizeViewsInto(std::string_view line,
                                                 std::vector<std::string_view>& out,
                                                 std::string& masked);
// The tokens of one line in a fresh list.
std::vector<std::string> tokens(std::string_view line);
// The line opens a top-level statement.
bool statementStart(std::string_view line);

struct StrippedParams {
  std::string line;               // masked, with every function parameter list emptied
  std::optional<NameSet> params;  // absent when the line has no "function"
};
StrippedParams stripParameters(std::string_view line);
// Whether a function parameter list on the line names `name` (stripParameters' parameters).
bool hasParameter(std::string_view line, std::string_view name);
// Adds the identifier parameter names of a parameter-list text to the set.
void extractParamNames(std::string_view list, NameSet& out);
// Text begins with "}" or ")", or is "end", or begins with "end" + a non-identifier byte.
bool isCloseBlock(std::string_view text);
// Index of the first line after the statement at line i (indentation `depth`).
int statementEnd(const Lines& lines, int i, int depth);

// ============================================================================
// Identifier and line-text helpers (identifiers.cpp)
// ============================================================================

// Every free occurrence of identifier `name` replaced (strings, comments, member names and
// function parameter lists left alone; a name bound by a one-line function's parameter list is
// left alone up to that function's matching "end").
std::string replaceIdentInLine(std::string_view line, std::string_view name,
                               std::string_view replacement);
// The text has a free occurrence of name (what replaceIdentInLine would change).
bool identInText(std::string_view text, std::string_view name);
// Adds names in use to the set (see the .cpp for what is skipped). A non-empty requiredPrefix
// reads only lines containing it and adds only names beginning with it.
void collectReservedInto(const Lines& lines, std::string_view registerPrefix,
                         std::string_view requiredPrefix, std::set<std::string>& out);
void collectReservedInto(const Lines& lines, std::string_view registerPrefix,
                         std::string_view requiredPrefix, std::unordered_set<std::string>& out);
// The names one line uses (no prefix required), appended in line order as views of the line: a
// name used twice is listed twice.
void collectReservedOfLine(std::string_view line, std::string_view registerPrefix,
                           std::vector<std::string_view>& out);
// (rest without the "@native " attribute and its following blanks, true) or (line, false).
std::pair<std::string, bool> stripNativeAttr(std::string_view line);
// The same rest as a view of the line (the line itself without the attribute).
std::string_view withoutNativeAttr(std::string_view line);
bool localFuncDeclaresName(std::string_view line, std::string_view name);
bool isFuncDeclHeader(std::string_view line);
bool localDeclaresName(std::string_view line, std::string_view name);
// Where the body of a function literal opened on line `header` whose parameters bind `name` ends,
// when one stays open past that line (the outermost one): its "end" is found by matching block
// keywords, so a body that is not indented under its header (a literal continuing an expression)
// ends where the code says. Found: the line of that "end" and the offset just past it.
struct BoundBodyEnd {
  enum Kind { None, Found, Unclear } kind;
  int line;
  size_t after;
};
BoundBodyEnd boundFunctionBodyEnd(const Lines& lines, int header, std::string_view name);
// End of the block indented at `depth` that follows line `index`.
int blockEnd(const Lines& lines, int index, int depth);
// Class name to local name: "NPCModel" -> "npcModel", "GUI" -> "gui", "Part" -> "part".
std::string lowerCamel(std::string_view text);

// ============================================================================
// Scope helpers of the renaming passes (scopes.cpp)
// ============================================================================

// A half-open stretch [start, end) of line indices in which a nested local, loop variable or
// parameter hides the name a pass is renaming.
struct shadowRange {
  int start = 0;
  int end = 0;
};
bool inShadowRange(const std::vector<shadowRange>& ranges, int line);

// How a `for` header binds a name: not at all, as one of its loop variables (the tokens between
// "for" and the first "=" or "in"), or as a loop variable that its own range or iterator (the
// tokens after that "=" or "in") also reads. `buf` is scratch space for the tokens.
enum class LoopBinding { None, Bound, BoundAndRead };
LoopBinding forLoopBinding(std::string_view trimmed, std::string_view name,
                           std::vector<std::string>& buf);

// Byte positions of the "(" and its matching ")" of the first function parameter list in the
// line (strings skipped), or (-1, -1): also for a function written on one line.
std::pair<int, int> findFuncParamParens(std::string_view line);

// The block layout of a line list, for passes that rename in place: every line's indentation and
// whether it is blank (empty, white space only, or a marker line). Renaming keeps both, so one
// index serves a whole pass; block ends come in logarithmic time. Unlike blockEnd, a line tag
// never ends a block: it marks where the next statement stands, and the tag of an "until" line
// stands at the "until" line's indentation, outside the repeat body whose condition it is.
class IndentIndex {
 public:
  explicit IndentIndex(const Lines& lines);
  int size() const { return n_; }
  int indent(int j) const;
  bool blank(int j) const;
  // blockEnd(lines, index, depth) of the lines the index was built from, with line tags read as
  // empty lines.
  int blockEnd(int index, int depth) const;
  // The last line before `index` that is not blank and has fewer than `depth` leading spaces; -1
  // when there is none.
  int lastShallower(int index, int depth) const;

 private:
  int firstBelow(int node, int lo, int hi, int from, int depth) const;
  int lastBelow(int node, int lo, int hi, int before, int depth) const;

  int n_ = 0;
  int size_ = 1;
  std::vector<int> indent_;
  std::vector<int> key_;     // indentation, or INT_MAX for a blank line
  std::vector<char> until_;  // the trimmed line begins with "until"
  std::vector<int> tree_;    // minimum of key_ over each segment
};

// ============================================================================
// Local declarations (locals.cpp)
// ============================================================================

struct loopScope {
  int header = 0;  // line ending the loop header (" do")
  int close = 0;   // the loop's "end" line
  NameSet bound;   // loop variables that are in the name set
};

struct localBinding {
  int start = 0;
  int level = 0;
  NameSet bound;
  bool throughUntil = false;
};

// Declares every name of the set at its first free top-level use.
Lines DeclareLocals(const Lines& lines, const NameSet& names);
// The same, taking the lines over instead of copying them.
Lines DeclareLocals(Lines&& lines, const NameSet& names);
// Name -> index of the line of its first free use.
std::map<std::string, int> mentions(const Lines& lines, const NameSet& names);
std::vector<loopScope> loopScopes(const Lines& lines, const NameSet& names);

struct RewrittenLocal {
  NameSet declared;
  Lines lines;
  bool ok = false;
};
RewrittenLocal rewriteLocalAssign(const Lines& statement, const NameSet& names);

struct BareLocalDecl {
  std::string indent;  // leading spaces
  std::string names;   // trimmed list after "local "
  std::string first;   // first name, trimmed
  bool ok = false;
};
BareLocalDecl parseBareLocalDeclNames(std::string_view line);
Lines groupExactSameLineBareLocals(const Lines& lines);
Lines groupLoadNilSameLineBareLocals(const Lines& lines,
                                     const std::map<std::string, int>& firstLoadNilLine);
Lines groupLoadNilSameLineBareLocals(const Lines& lines,
                                     const std::unordered_map<std::string, int>& firstLoadNilLine);

// ============================================================================
// Blank-line layout (whitespace.cpp)
// ============================================================================

// Removes every empty line and marker, then puts one empty line between statements where the
// source had a gap or the statement kinds call for one.
Lines FormatWhitespace(Lines lines);
// Drops marker lines (sentinels and tags); the input itself when it has none.
Lines stripLineGapSentinels(const Lines& lines);

enum wsContainerKind : int { wsCode = 0, wsTable = 1, wsCallArgs = 2 };
enum wsStmtKind : int {
  wsOther = 0,
  wsFunction = 1,
  wsBlock = 2,
  wsGuard = 3,
  wsMultilineTable = 4,
  wsServiceLookup = 5,
  wsRequire = 6,
  wsReturn = 7,
};
struct wsStmt {
  int start = 0;
  int head = 0;
  int end = 0;
  wsStmtKind kind = wsOther;
};

bool isBlockCloseOrCont(std::string_view trimmed);
bool prevAssignsUsedInHeader(std::string_view prevHead, std::string_view head);
bool prevDeclaresUsedInHeader(std::string_view prevHead, std::string_view head);
wsStmtKind classifyStmt(const Lines& kept, int head, int end, int indent);
std::vector<bool> computeLongStringMask(const Lines& kept);
std::vector<wsContainerKind> computeContainerKinds(const Lines& kept,
                                                   const std::vector<bool>& longMask);
// The closing bracket of a long bracket left open at the end of the text, "" when none.
std::string findUnclosedLongString(std::string_view text);
struct LongBracket {
  std::string close;
  int openLen = 0;
  bool found = false;
};
LongBracket matchLongBracket(std::string_view text, size_t pos);

}  // namespace decompiler

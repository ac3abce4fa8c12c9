// Inside the type subsystem: parameter evidence, the Roblox API dump and the built-in Roblox
// tables, and the registry of type systems as a value.
#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lines/lines.h"
#include "types/apidump.h"
#include "types/types.h"

namespace decompiler {

// ---- Parameter evidence --------------------------------------------------------------------

// What the function does with parameter paramIndex, by one straight walk over its instructions.
// rawTag is the parameter's byte from the function type header (0 when none). Without facts the
// record holds only the index and the two tag flags.
ParamEvidence collectParamEvidence(const facts* f, int paramIndex, uint8_t rawTag,
                                   const Proto& proto);
// The dotted path ("typeof", "math.floor") of a GETIMPORT with this aux word, or "".
std::string importPathName(uint32_t aux, const Proto& proto);
// The text of a string constant, or nullopt when index is out of range or not a string.
std::optional<std::string_view> stringConstantAt(const Proto& proto, int64_t index);
// The constant index of a field or method key: the low 16 bits of Aux for the userdata forms,
// the whole Aux otherwise.
int64_t keyConstIndex(const Instruction& ins);
// True when the code at pc returns at once: RETURN, or one constant load followed by RETURN.
bool isImmediateReturn(const facts& f, int pc);

// ---- Built-in Roblox tables -------------------------------------------------------------------

// IsRobloxClassName over a given dump (nullptr: the common class names alone).
bool isRobloxClassNameWithDump(const RobloxAPI* dump, std::string_view name);

// The result type of a method whatever the receiver (WaitForChild, GetChildren, ...).
std::pair<InferredType, bool> robloxMethodReturnType(std::string_view method);
// The result type of a call of a global function path (Instance.new, Vector3.new, task.wait, ...).
std::pair<InferredType, bool> robloxCallReturnType(std::string_view path);
// The type of a common field of a class or datatype (Player.UserId, UDim2.X, ...).
std::pair<InferredType, bool> robloxFieldType(std::string_view className, std::string_view field);
// Type names a typeof guard may establish (Vector3, CFrame, Instance, ...).
bool isRobloxDatatypeName(std::string_view name);
// Part classes treated as BaseParts, and GUI classes treated as GuiObjects, without the dump.
bool isBasePartClass(std::string_view name);
bool isGuiObjectClass(std::string_view name);
// Member names too common to tell a class by.
bool isGenericMemberName(std::string_view name);

// ---- Roblox parameter detection and member types ------------------------------------------

// The Roblox class or datatype a parameter most likely holds, from its evidence, or "".
std::string DetectRobloxParamType(const ParamEvidence& ev);
std::string detectRobloxParamTypeWithDump(const ParamEvidence& ev, const RobloxAPI* dump);
// The single IsA guard's class when it is a known class, or "".
std::string DetectRobloxFromIsAGuard(const ParamEvidence& ev);
// The single typeof guard's name when a typeof guard may establish it, or "".
std::string DetectRobloxFromTypeofGuard(const ParamEvidence& ev);
// Member signatures of common classes and datatypes.
bool DetectRobloxPlayer(const ParamEvidence& ev);
bool DetectRobloxHumanoid(const ParamEvidence& ev);
bool DetectRobloxCamera(const ParamEvidence& ev);
bool DetectRobloxRemoteEvent(const ParamEvidence& ev);
bool DetectRobloxRemoteFunction(const ParamEvidence& ev);
bool DetectRobloxProximityPrompt(const ParamEvidence& ev);
bool DetectRobloxSound(const ParamEvidence& ev);
bool DetectRobloxParticleEmitter(const ParamEvidence& ev);
bool DetectRobloxAnimationTrack(const ParamEvidence& ev);
bool DetectRobloxAnimator(const ParamEvidence& ev);
bool DetectRobloxTween(const ParamEvidence& ev);
bool DetectRobloxTool(const ParamEvidence& ev);
bool DetectRobloxGuiObject(const ParamEvidence& ev);
bool DetectRobloxModel(const ParamEvidence& ev);
bool DetectRobloxBasePart(const ParamEvidence& ev);
bool DetectRobloxCFrame(const ParamEvidence& ev);
bool DetectRobloxColor3(const ParamEvidence& ev);
bool DetectRobloxUDim2(const ParamEvidence& ev);
bool DetectRobloxUDim(const ParamEvidence& ev);
bool DetectRobloxRaycastResult(const ParamEvidence& ev);
bool DetectRobloxRandom(const ParamEvidence& ev);
bool DetectRobloxRBXScriptSignal(const ParamEvidence& ev);
bool DetectRobloxRBXScriptConnection(const ParamEvidence& ev);
bool DetectRobloxInstance(const ParamEvidence& ev);

// "game" and "workspace".
std::pair<InferredType, bool> InferRobloxGlobalType(std::string_view name);
// The result of a call of a global function path; args hold each argument's string literal or "".
std::pair<InferredType, bool> InferRobloxCallReturn(std::string_view callee,
                                                    const std::vector<std::string>& args);
std::pair<InferredType, bool> inferRobloxCallReturnWithDump(const RobloxAPI* dump,
                                                            std::string_view callee,
                                                            const std::vector<std::string>& args);
// The result of a method call on a receiver of the given type.
std::pair<InferredType, bool> InferRobloxMethodReturn(const InferredType& receiver,
                                                      std::string_view method,
                                                      const std::vector<std::string>& args);
std::pair<InferredType, bool> inferRobloxMethodReturnWithDump(const RobloxAPI* dump,
                                                              const InferredType& receiver,
                                                              std::string_view method,
                                                              const std::vector<std::string>& args);
// Class sub derives from class super (strict).
bool IsRobloxSubtype(std::string_view sub, std::string_view super);
bool isRobloxSubtypeWithDump(const RobloxAPI* dump, std::string_view sub, std::string_view super);
// The type of a field read on an object of the given type.
std::pair<InferredType, bool> InferRobloxFieldType(const InferredType& object,
                                                   std::string_view field);
std::pair<InferredType, bool> inferRobloxFieldTypeWithDump(const RobloxAPI* dump,
                                                           const InferredType& object,
                                                           std::string_view field);

// ---- Return types ------------------------------------------------------------------------------

// The kind of a constant (an import gives any).
InferredType constantInferredType(const Constant& c);

// ---- Parameter types ---------------------------------------------------------------------------

// The raw type tags of the first parameters (at most count) from the function type header of a
// prototype's type information; empty when the header cannot be read.
std::vector<uint8_t> rawParamTypeTags(std::string_view typeInfo, int count);

// ---- Registry of type systems ----------------------------------------------------------------

// Type systems by normalised name. The process keeps one (typeDetectorRegistry); separate
// instances exist for tests.
class TypeDetectorRegistry {
 public:
  void Register(std::string_view name, std::shared_ptr<const ExternalTypeDetector> detector);
  const ExternalTypeDetector* Lookup(std::string_view name) const;
  std::vector<std::string> ValidSystems() const;
  Result<std::string> Normalize(std::string_view value) const;
  Result<const ExternalTypeDetector*> Resolve(std::string_view value) const;

 private:
  mutable std::shared_mutex mu_;
  StringMap<const ExternalTypeDetector*> byName_;
  // Every detector ever registered stays alive, so pointers handed out never dangle.
  std::vector<std::shared_ptr<const ExternalTypeDetector>> keepAlive_;
};

// The process-wide registry, with the built-in "roblox" system registered on first use.
TypeDetectorRegistry& typeDetectorRegistry();

// The option text as a double-quoted literal with special characters escaped.
std::string quoteOptionText(std::string_view s);

// ---- Expression typing over text --------------------------------------------------------------

// The type of a local visible at a line, as the calling pass knows it: true and the type, or false.
using SourceTypeLookup = std::function<bool(std::string_view name, int line, InferredType& out)>;

// The type of a Luau expression given as text, as seen at `line` (handed to the lookup). Names come
// from the lookup first, then from the detector (may be null). Never fails: undecided is any.
InferredType inferSourceExprType(std::string_view expr, int line, const SourceTypeLookup& lookup,
                                 const ExternalTypeDetector* detector);
// The join of two types that meets related classes at the superclass (by the detector's IsSubtype).
InferredType joinWithExternalSubtype(const InferredType& a, const InferredType& b,
                                     const ExternalTypeDetector* detector);
// The type of `left or right`, where rightText is the right operand's text.
InferredType inferOrFallbackType(const InferredType& left, const InferredType& right,
                                 const ExternalTypeDetector* detector, std::string_view rightText);

// A number literal as Luau writes it, with an optional leading minus: decimal with fraction and
// exponent, 0x hexadecimal, 0b binary, digit separators.
bool isNumberLiteralText(std::string_view text);
// Braces opened minus braces closed on one line, outside strings and before a "--" comment.
int netBraceDelta(std::string_view line);
// The text without parentheses that enclose all of it: ((a)) gives a, (a) + (b) stays.
std::string_view stripOuterParens(std::string_view text);
// Index of the "(" that matches the final ")" of the text, or -1.
int matchingOpenParen(std::string_view text);
// Index of the last occurrence of b outside strings and brackets, or -1.
int lastTopLevelByte(std::string_view text, char b);
// The text cut at every sep outside strings and brackets (pieces untrimmed; at least one piece).
std::vector<std::string_view> splitTopLevel(std::string_view text, char sep);
// The trimmed operands of a top-level `and`/`or` chain, or nullopt when kw does not occur.
std::optional<std::vector<std::string_view>> splitTopLevelKeyword(std::string_view text,
                                                                  std::string_view kw);
// One entry per call argument: the text of a quoted string literal, "" for anything else;
// nullopt for an empty argument list.
std::optional<std::vector<std::string>> extractConstStringArgs(std::string_view args);
// The value branches of an if-then-else expression, or nullopt when the text is not one.
std::optional<std::vector<std::string_view>> extractIfExprBranches(std::string_view text);
// A top-level comparison operator (==, ~=, <, <=, >, >=).
bool hasTopLevelComparison(std::string_view text);
// A top-level ".." (not "...").
bool hasTopLevelConcat(std::string_view text);
struct ArithSplit {
  std::string_view left;
  std::string_view op;
  std::string_view right;
  bool found = false;
};
// The top-level arithmetic operator that binds loosest (the rightmost among equals).
ArithSplit splitTopLevelArith(std::string_view text);

// ---- Text passes: annotations and typed names ---------------------------------------------------

// One plain assignment of the script text attributed to a declared name.
struct smartLocalAssign {
  int line = 0;
  std::string rhs;  // the assigned expression, trimmed
};

// Declared names of a script text by name, each with the lines it is visible on. Bindings are
// added in line order; `visible` answers in about the nesting depth.
class ScopedBindings {
 public:
  void add(std::string_view name, int id, int declLine, int scopeStart, int scopeEnd);
  // Call once after the last add.
  void finish();
  // The binding of name that a use at `line` means: among those declared before the line whose
  // scope holds it, the latest declared (the last added among equals); -1 when none.
  int visible(std::string_view name, int line) const;

 private:
  struct Entry {
    int declLine, scopeStart, scopeEnd, id, up;
  };
  StringMap<std::vector<Entry>> byName_;
};

// The first index at or after `from` whose key is below `bound`, in logarithmic time; size() when
// there is none. Keys are fixed at construction.
class FirstBelowIndex {
 public:
  explicit FirstBelowIndex(std::vector<int> keys);
  int size() const { return n_; }
  int firstBelow(int from, int bound) const;

 private:
  int find(int node, int lo, int hi, int from, int bound) const;
  int n_ = 0;
  int size_ = 1;
  std::vector<int> tree_;
};

// The name stem of a type ("num", "str", "player", "cframe"), "" when it has none.
std::string typeNamePrefix(const InferredType& t);
std::string namedTypePrefix(std::string_view name);
// A fresh typed name (stem, "_" when needed, a number from 0) for the local declared at line
// `start` whose scope ends before `end`, free of every name visible there; "" for an unusable stem.
std::string allocTypedRegName(std::string_view stem, const Lines& lines, int start, int end,
                              int indent, bool isParam, std::string_view prefix);
// A line list under typed renaming, with indexes that keep the scoped questions of one rename
// in logarithmic time: where a numbered name occurs, where a local line declares it, and the block
// layout. Renames keep every line's indentation, so the layout index stays valid.
class TypedNameText {
 public:
  TypedNameText(Lines& lines, std::string_view prefix);
  const Lines& lines() const { return lines_; }
  const IndentIndex& layout() const { return layout_; }
  // Gives line i a new text; new names on it are indexed (stale entries are harmless: every
  // answer is checked against the text).
  void setLine(int i, std::string text);
  // Lines in [from, to) that may hold the word, ascending (every line for a word that does not
  // end in a digit: only those are indexed).
  std::vector<int> linesWith(std::string_view word, int from, int to) const;
  // allocTypedRegName over this text.
  std::string alloc(std::string_view stem, int start, int end, int indent, bool isParam) const;
  // replaceTypedRegInScope over this text; shadowEnd: lines before it are hidden already.
  void replaceInScope(int from, int to, int indent, std::string_view old,
                      std::string_view replacement, int shadowEnd = 0);

 private:
  bool declaredOn(int line, std::string_view name) const;
  // The word indexes below are built on the first question that needs them (a text whose
  // bindings all keep their names never pays for them), from the text as it was given.
  void ensureIndexed() const;
  void indexLine(int i) const;
  void indexDecl(int word, int indent, int line) const;
  // The number of a digit-ending word in the indexes; a new word gets the next number when
  // `add`, -1 is the answer for an unknown one otherwise.
  int wordId(std::string_view word, bool add) const;
  int findWordSlot(uint64_t hash) const;
  // The lines of the first index that hold word `id`, ascending (empty for a later word).
  std::span<const int> indexedLines(int id) const;

  Lines& lines_;
  std::string prefix_;
  IndentIndex layout_;

  mutable bool indexed_ = false;
  // Every digit-ending word is known by a 64-bit hash of its bytes (a collision only merges two
  // words' lines, and every answer is checked against the text) and numbered in order of
  // appearance; the hashes sit in an open-addressing table a power of two in size.
  struct WordSlot {
    uint64_t hash = 0;
    int word = -1;  // -1: free
  };
  mutable std::vector<WordSlot> wordTable_;
  mutable std::vector<uint64_t> wordHashes_;  // per word
  // The first index: the lines of the given text holding word w are
  // wordLines_[wordStart_[w], wordStart_[w + 1]), ascending.
  mutable std::vector<int> wordStart_;
  mutable std::vector<int> wordLines_;
  // Per word: lines that renames gave it since, ascending.
  mutable std::vector<std::vector<int>> added_;
  // Per word: the lines whose trimmed text begins with "local " and holds it, as (indentation,
  // line) pairs in ascending order.
  using DeclAt = std::pair<int, int>;
  mutable std::vector<std::vector<DeclAt>> decls_;
  // Per stem, level and enclosing line: every candidate number below `next` was taken, at line
  // `start`, by a declaration of the same block or by being a keyword or register name. Both stay
  // true further down that block, so a later allocation there starts at `next`.
  struct Floor {
    int start = 0;
    int next = 0;
  };
  mutable std::map<std::tuple<std::string, int, int>, Floor, std::less<>> floors_;
};

// Replaces old by new over lines [from, to), leaving stretches where a nested declaration hides
// old; the right-hand sides and loop heads of such declarations still read the outer name.
Lines& replaceTypedRegInScope(Lines& lines, int from, int to, int indent, std::string_view old,
                              std::string_view replacement);

// Statement shapes the text passes read, compiled once: `local name[: T] = value` (indent, name,
// annotation, value), `name = value` (indent, name, value), and the heads of numeric and generic
// for loops (variables, the rest of the head).
const RE2& initLocalRe();
const RE2& assignRe();
const RE2& numericForRe();
const RE2& genericForRe();
// The same shapes read without compiling a pattern (lines holding a byte above 0x7f are handed to
// one): every view points into the line, and the answers are those of the patterns.
// The loop variable of a numeric for head, and the names of a generic one, as numericForRe and
// genericForRe read them from a trimmed line.
std::optional<std::string_view> matchNumericForName(std::string_view t);
std::optional<std::string_view> matchGenericForNames(std::string_view t);
// `local name[: annotation] = value` as initLocalRe reads it.
struct LocalInitMatch {
  std::string_view name, annotation, value;
};
std::optional<LocalInitMatch> matchInitLocal(std::string_view raw);
// `local name` alone or with an annotation and no value (annotation empty when there is none).
struct BareLocalMatch {
  std::string_view name, annotation;
};
std::optional<BareLocalMatch> matchBareLocal(std::string_view raw);
// The name a line declares with `[@native] local function name (`, "" when it declares none.
std::string_view matchLocalFunctionName(std::string_view raw);
// Assignments whose targets are plain names: `name = value` (Plain, assignRe), `name op= value`
// (Compound: += -= *= /= //= %= ^= ..=) and `a, b = value` (Several: target holds the names).
enum class AssignShape { Plain, Compound, Several };
struct AssignMatch {
  std::string_view target, op, value;  // op: the compound operator, "" otherwise
};
std::optional<AssignMatch> matchAssign(std::string_view raw, AssignShape shape);
// The parameter lists (the text between the brackets) of the function heads in text, in order:
// "function", optionally blanks and a dotted or method name, "(" ... the first ")".
std::vector<std::string_view> functionHeadParams(std::string_view text);
// Where the blanks after a line's leading name end, when the line is indentation (spaces and
// tabs), an identifier and blanks; npos otherwise. The byte there is what an assignment to that
// name needs ("=", "," or an operator before "="): a cheap test that spares the patterns above
// the lines they can never match.
size_t afterLeadingName(std::string_view raw);

}  // namespace decompiler

// The de-inlining units' shared interface (not for other folders, which use deinline.h):
// the per-prototype records, instruction and constant equivalence, the inlined-body matcher,
// the match safety test and the call-line placement.
//
// At optimisation level 2 the compiler copies the bodies of small local functions into their
// callers. The matcher recognises such a copy of one callee at one position of one caller; the
// safety test tells whether turning it back into a call could change the caller; the call-line
// placement picks the source line the restored call stands on.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/facts.h"
#include "core/bytecode.h"
#include "core/opcodes.h"

namespace decompiler {

// ---- Work budget ----------------------------------------------------------------------------

// A count of work steps. Every loop of the matcher and of the call-line placement draws from
// one, so that no input can make a search run away: once it is spent, a match attempt gives no
// match and a line estimate uses what it has gathered so far.
class deinlineBudget {
 public:
  explicit deinlineBudget(int64_t steps) : left_(steps) {}
  // Takes n steps; false (and the budget is spent) when fewer are left.
  bool take(int64_t n = 1) {
    if (left_ < n) {
      left_ = 0;
      spent_ = true;
      return false;
    }
    left_ -= n;
    return true;
  }
  bool spent() const { return spent_; }
  int64_t left() const { return left_; }

 private:
  int64_t left_;
  bool spent_ = false;
};

// Steps a whole search may take: about ten thousand times what finding 2,000 inlined calls in
// one caller costs, and well under a second of matching.
inline constexpr int64_t kSearchSteps = int64_t(1) << 24;

// Steps one call of the matcher may take on its own, whatever budget it is also given.
inline constexpr int64_t kMatchStepLimit = int64_t(1) << 20;

// ---- Records ----------------------------------------------------------------------------------

// One closure instruction with its captures.
struct closureDef {
  int parent = 0;    // prototype holding the instruction
  int child = 0;     // prototype it creates
  int pc = 0;        // pc of the NEWCLOSURE / DUPCLOSURE
  int endCapPC = 0;  // pc right after its last CAPTURE (after the instruction without captures)
  int destReg = 0;   // register receiving the closure
  bool isDup = false;
  std::vector<Instruction> captures;  // exactly the child's upvalue count of CAPTUREs
};

// Where one upvalue's value comes from. An invalid origin carries zeros.
struct upvalOrigin {
  int proto = 0;  // prototype whose register was captured
  int reg = 0;
  int capPC = 0;  // closure instruction whose CAPTURE took the register
  bool byRef = false;
  bool valid = false;
  bool operator==(const upvalOrigin&) const = default;
};

// The instruction at pc may write every register >= minReg.
struct pcMinReg {
  int pc = 0;
  int minReg = 0;
};

struct jumpEdge {
  int target = 0;
  int srcPC = 0;
};

// What the de-inlining search needs to know about one prototype. Built once per search; read-only
// afterwards apart from the two indices, which the first query that needs them builds.
class protoInfo {
 public:
  // Decoded code: `insts.pcs` is the pc order, `insts.slot` the position of each pc.
  DecodedInstructions insts;
  int minLine = 0;    // smallest positive line (LineDefined included); 0 without full line info
  int maxLine = 0;    // largest line (LineDefined included); 0 without full line info
  int firstLine = 0;  // line of the first instruction; 0 without full line info
  int nrets = -1;     // 0: every RETURN gives nothing, 1: every RETURN gives one value, else -1
  bool hasClosure = false;
  bool hasCloseUV = false;
  std::vector<closureDef> defs;         // closures created here, in pc order
  std::vector<upvalOrigin> origins;     // one per upvalue; empty when not known
  std::optional<closureDef> uniqueDef;  // the only definition of this prototype in the chunk

  const std::vector<int>& order() const { return insts.pcs; }
  int size() const { return static_cast<int>(insts.pcs.size()); }
  // Position of pc in the order, or -1 when no instruction starts there.
  int pcToIdx(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= insts.slot.size()) return -1;
    return insts.slot[static_cast<size_t>(pc)];
  }
  // The instruction at a position of the order (position must be valid).
  const Instruction& at(int position) const { return insts.list[static_cast<size_t>(position)]; }
  // Position of the first instruction whose pc is >= pc (size() when none).
  int firstAtOrAfter(int pc) const;

  // The register-write index: per register the pcs writing it, and the pcs that may write a
  // whole register range.
  void ensureModIndex() const;
  bool modIndexBuilt() const { return modIndexBuilt_; }
  std::span<const int> regModPCs(int reg) const;
  const std::vector<pcMinReg>& rangeModPCs() const { return rangeMods_; }
  // Whether some range write at a pc in [from, to) covers reg.
  bool rangeWriteCovers(int reg, int from, int to) const;

  // The branch edges sorted by target; `proto` is this record's prototype (JUMPX offsets).
  void ensureJumpIndex(const Proto& proto) const;
  bool jumpIndexBuilt() const { return jumpIndexBuilt_; }
  const std::vector<jumpEdge>& jumpEdges() const { return jumpEdges_; }

 private:
  mutable bool modIndexBuilt_ = false;
  mutable std::vector<uint32_t> modOffsets_;  // register -> start in modPCs_ (registers + 1)
  mutable std::vector<int> modPCs_;
  mutable std::vector<pcMinReg> rangeMods_;
  mutable std::vector<int> rangeMinTree_;  // segment tree of minReg over rangeMods_
  mutable bool jumpIndexBuilt_ = false;
  mutable std::vector<jumpEdge> jumpEdges_;
};

using protoInfos = std::vector<protoInfo>;

// The records of every prototype, indexed like Protos. `decoded` holds the decodings already
// made (an entry may be missing: that prototype is decoded here). None when a decoding fails.
std::optional<protoInfos> analyzeForDeinlineWithDecoded(
    const Bytecode& bytecode, bool roblox,
    const std::vector<std::optional<DecodedInstructions>>& decoded);

// The prototype a NEWCLOSURE (through Children) or DUPCLOSURE (through a closure constant)
// creates: (index, true), or (0, false) when it does not resolve.
std::pair<int, bool> resolveChildProto(const Bytecode& bytecode, const Proto& proto,
                                       const Instruction& ins);

// Whether the callee's closure can be reached at pc of the caller.
bool calleeAccessible(const Bytecode& bytecode, const protoInfos& records, int caller, int callee,
                      int pc);

// Whether no instruction at a pc in [from, to) writes reg.
bool regUnmodifiedBetween(const protoInfo& record, int reg, int from, int to);

// ---- Instruction and constant equivalence ----------------------------------------------------

// The matcher's two register steps, which keep its register map and bind parameters: a read of
// callee register f where the caller reads c, and a write of f where the caller writes c.
class regBinder {
 public:
  virtual bool useReg(int f, int c) = 0;
  virtual bool defReg(int f, int c) = 0;

 protected:
  ~regBinder() = default;
};

struct instructionMatch {
  int fTarget = 0;  // callee branch target
  int cTarget = 0;  // caller branch target
  bool isJump = false;
  bool ok = false;
};

// No branch target: a JUMPX whose word lies outside its prototype's code.
inline constexpr int kNoJumpTarget = INT32_MIN;

// The pc a branch instruction of proto goes to (kNoJumpTarget for a JUMPX outside the code).
int insJumpTarget(const Instruction& ins, const Proto& proto);

// Whether caller instruction c does what callee instruction f does, registers handed to the
// binder. `budget` (optional) pays for the upvalue comparison's scan.
instructionMatch matchInstruction(const Bytecode& bytecode, const protoInfos& records, int caller,
                                  int callee, regBinder& binder, const Instruction& c,
                                  const Instruction& f, deinlineBudget* budget = nullptr);

// Two constants by value; table entries index P1's and P2's constants.
bool constantValuesEqual(const Constant& a, const Constant& b, const Proto& P1, const Proto& P2);
// P1.Constants[i] and P2.Constants[j] by value; false when an index is out of range.
bool constantsEqual(int64_t i, int64_t j, const Proto& P1, const Proto& P2);
// Two GETIMPORT aux words name the same path.
bool importsEqual(uint32_t u, uint32_t v, const Proto& P1, const Proto& P2);
// Upvalue fIndex of the callee and cIndex of the caller hold the same captured variable.
bool upvalsMatch(const protoInfos& records, const protoInfo& fInfo, int fIndex,
                 const protoInfo& cInfo, int cIndex, deinlineBudget* budget = nullptr);

// ---- Inlined-body matcher ------------------------------------------------------------------

// How one parameter is fed.
struct paramArg {
  bool isConst = false;
  int reg = 0;                       // caller register (0 for a constant)
  std::optional<Constant> constVal;  // nil, boolean, number, string or vector
};

// One recognised body.
struct inlineMatch {
  int caller = 0;
  int callee = 0;
  int startPC = 0;  // first caller pc of the body
  int exitPC = 0;   // first caller pc after it (the caller's code size at the end of its code)
  std::vector<paramArg> paramArgs;  // one per callee parameter, all bound
  int nrets = 0;                    // 0: no result, 1: one result
  int destReg = -1;                 // caller register holding the result, -1 when none
  int callLine = 0;                 // source line of the restored call
  int specificity = 0;              // template values compared equal (a tie-breaker)
};

// A callee branch (target pc, -1 for the end of the callee) and its caller counterpart.
struct jumpPair {
  int fTarget = 0;
  int cTarget = 0;
};

// Whether a copy of the callee's body starts at position `start` of the caller's order, and how
// it is fed. `budget` (optional) is shared by a whole search; the call also keeps within
// kMatchStepLimit steps of its own.
std::optional<inlineMatch> matchInlinedCall(const Bytecode& bytecode, const protoInfos& records,
                                            int caller, int start, int callee,
                                            deinlineBudget* budget = nullptr);

// The caller opcodes a copy of the callee's body can start with: the first instruction's own
// opcode and the forms a constant argument folds it into. `any` when the first instruction may
// be dropped or stand for nothing of the caller (a test decided by a constant, a bare return).
struct firstOpFilter {
  bool any = false;
  std::bitset<kOpcodeCount> ops;
  bool admits(Op op) const { return any || ops.test(static_cast<size_t>(op)); }
};
firstOpFilter firstCallerOps(const protoInfo& callee, int parameters);

// The constant a constant-load instruction puts into its register.
std::optional<Constant> extractLoadConst(const Instruction& ins, const Proto& proto);

struct templateMatch {
  // Key text -> the caller's constant, for keys the callee's template leaves without value.
  std::map<std::string, Constant> keys;
  int count = 0;  // keyed constant values compared equal
};
// Compares two DUPTABLE templates given as constant indices of the callee and the caller.
std::optional<templateMatch> matchTableTemplate(int64_t a, int64_t b, const Proto& FP,
                                                const Proto& CP);

bool isTruthyConstant(const Constant& k);
bool isScalarOrVectorConst(const Constant& k);

// ---- Match safety --------------------------------------------------------------------------

// Whether the match may be turned back into a call: the frame stays within the register limit,
// no outside branch lands inside the body, and the body writes no register still live after it
// (the result register apart). `callerFacts` are the caller's liveness facts.
bool isMatchSafe(const Bytecode& bytecode, const protoInfos& records, const facts& callerFacts,
                 const inlineMatch& match);

// ---- Call-line placement -------------------------------------------------------------------

// Sets callLine of every match of one caller (ascending startPC, not overlapping).
void resolveInlinedCallLines(const Bytecode& bytecode, const protoInfos& records,
                             const facts& callerFacts, int caller,
                             std::vector<inlineMatch>& matches);

// Whether a named debug local of the caller holds reg at pc (locals wholly inside a body
// do not count).
bool isNamedCallerLocVarAt(const std::vector<inlineMatch>& matches, int reg, int pc,
                           const Proto& proto);

// ---- Match search and choice --------------------------------------------------------------

// Every recognised body of a chunk, chosen and placed, per caller in ascending startPC.
struct deinlineSearch {
  std::optional<protoInfos> records;  // none: fewer than two prototypes or a decoding failure
  std::map<int, std::vector<inlineMatch>> matches;  // callers with at least one match
  bool budgetSpent = false;                         // the search stopped early
};

// Scans every caller for bodies of every eligible callee. `decoded` are the decodings already
// made (indexed like Protos; a missing entry is decoded here). The search takes at most
// `steps` matcher steps.
deinlineSearch findDeinlineMatchesWithDecoded(
    const Bytecode& bytecode, bool roblox,
    const std::vector<std::optional<DecodedInstructions>>& decoded, int64_t steps = kSearchSteps);

// Whether candidate should replace best among matches starting at the same pc.
bool isBetterMatch(const inlineMatch& candidate, const inlineMatch& best);

// Whether a prototype could have been copied into its callers (see the search).
bool isEligibleCallee(const Bytecode& bytecode, const protoInfos& records, int index);

// The number of arguments the restored call of a match passes (trailing nil constants are
// left out) and the frame size the call needs above `base`.
int restoredArgCount(const inlineMatch& match);

// ---- Bytecode rewrite -------------------------------------------------------------------

// The largest upvalue count a prototype may have (the container's own limit).
inline constexpr int kMaxUpvalues = 200;
// The largest frame a prototype may have (the container's own limit).
inline constexpr int kMaxStackSize = 254;

struct deinlinePairKey {
  int caller = 0;
  int callee = 0;
  auto operator<=>(const deinlinePairKey&) const = default;
};

// One CAPTURE to insert: kind 0 captures register reg by value, kind 2 upvalue reg.
struct deinlineCapAdd {
  int kind = 0;
  int reg = 0;
};

// Per prototype: old pc -> CAPTUREs to insert before it.
using captureAdditions = std::map<int, std::map<int, std::vector<deinlineCapAdd>>>;

// A copied branch at its new position and the old pc it goes to.
struct jumpFixup {
  int newPC = 0;
  int oldTarget = 0;
  bool isJumpX = false;
};

// The stored opcode byte of op in the chunk's encoding.
uint8_t encodeOp(Op op, bool roblox);
uint32_t encodeABC(Op op, int a, int b, int c, bool roblox);
uint32_t encodeAD(Op op, int a, int d, bool roblox);

// Rebuilds one prototype with its matches turned into calls and its capture additions
// inserted; none when a branch cannot be re-targeted. Reads bytecode only.
std::optional<Proto> rewriteProto(const Bytecode& bytecode, const protoInfos& records, int index,
                                  const std::vector<inlineMatch>& matches,
                                  const std::map<int, std::vector<deinlineCapAdd>>& captures,
                                  const std::map<deinlinePairKey, int>& pairs, bool roblox);

// Turns every match into a call of its callee's closure, adding upvalues where a caller cannot
// reach the closure otherwise. All or nothing: gives the indices of the rewritten prototypes
// (ascending), or none when the chunk was left exactly as it was. `records` gain the origins of
// added upvalues.
std::optional<std::vector<int>> applyDeinlineMatches(
    Bytecode& bytecode, protoInfos& records, const std::map<int, std::vector<inlineMatch>>& matches,
    bool roblox);

// ---- Level-1 evidence -------------------------------------------------------------------

// Whether some call of a tiny local function that level 2 would surely have inlined stands in
// the chunk as a call.
bool hasUninlinedInlineCandidate(const Bytecode& bytecode, const protoInfos& records);
// Whether the chunk has a numeric loop that level 2 would surely have unrolled.
bool hasUnrollableLoop(const Bytecode& bytecode, const protoInfos& records);
// Whether the FORNPREP at `position` of the record's order starts such a loop.
bool isUnrollableLoop(const Proto& proto, const protoInfo& record, int position);
// Whether level 2 would surely inline calls of prototype index (it has a unique definition).
bool isGuaranteedInlineCandidate(const Bytecode& bytecode, const protoInfos& records, int index);
// Which candidate the function register of `call` (at position j and pc of prototype index's
// order) holds: (candidate, true), or (0, false).
std::pair<int, bool> resolveDirectCallTarget(int index, const Proto& proto, const protoInfo& record,
                                             int position, int pc, const protoInfos& records,
                                             const std::vector<int>& candidates,
                                             const Instruction& call);

// ---- Level signals --------------------------------------------------------------------------

// Whether the main prototype's NEWCLOSURE at position index of insts captures only by value
// (nothing it captures is ever assigned), so that level 1 would have shared the closure.
bool isMainImmutableClosure(const DecodedInstructions& insts, int index, const Proto& child);

struct importPath {
  std::string first;
  std::string dotted;
};
// The names of a GETIMPORT's import id; none when some name is no string constant.
std::optional<importPath> importGlobalPath(uint32_t aux, const Proto& proto);

// The string constant at index, or none.
std::optional<std::string_view> protoStringConst(const Proto& proto, int64_t index);

}  // namespace decompiler

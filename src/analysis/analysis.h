// Bytecode analysis: what other folders may use.
//
// A request's analysis lives in an AnalysisContext: the parsed chunk, the decoded instructions
// and the per-prototype records `facts` (analysis/facts.h), built once and cached, with the
// register-effect, operand-access and capture operations over them. The emission layers build on
// it. A cached record is complete when it is cached and read-only from then on: getFacts hands
// out const records, and what later stages derive from one (a function's inferred return type)
// they keep themselves. The free functions below are the graph analyses the record is built
// from; the structurer and the translators may call them directly.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/facts.h"
#include "core/bytecode.h"
#include "core/opcodes.h"
#include "core/typemodel.h"

namespace decompiler {

// ---- The request's analysis context ------------------------------------------------

// The parameter annotation texts of a prototype, or none (see AnalysisContext).
using ParamTypeResolver = std::function<std::optional<std::vector<std::string>>(
    const facts&, const ExternalTypeDetector*, const Proto&)>;

// Builds the facts of one prototype (precomputeFactsWith; defaults to
// AnalysisContext::computeFacts).
using FactsBuilder = std::function<Result<std::shared_ptr<facts>>(int)>;

class AnalysisContext {
 public:
  AnalysisContext() = default;
  AnalysisContext(const AnalysisContext&) = delete;
  AnalysisContext& operator=(const AnalysisContext&) = delete;
  virtual ~AnalysisContext();

  // ---- fields -----------------------------------------------------------
  Bytecode bytecode;
  bool roblox = false;
  const ExternalTypeDetector* typeDetector = nullptr;  // owned by the registry
  // Gives the parameter annotations of a prototype while its facts are built; set by the layer
  // that owns the type system (none: no parameter types).
  ParamTypeResolver resolveParamTypes;
  // Indexed by prototype; nullopt means "decode again when needed". computeFacts takes an
  // entry over (the prototype's record keeps the instructions).
  std::vector<std::optional<DecodedInstructions>> decodedInsts;
  bool hasDefiniteO0 = false;
  bool isDefiniteO0 = false;
  std::string prefix = "r";

  // ---- operations -------------------------------------------------------------
  // A new record of one prototype, owned by the caller (not cached).
  Result<std::shared_ptr<facts>> computeFacts(int index);
  // The request's record of one prototype: built on first use, then cached and shared.
  Result<std::shared_ptr<const facts>> getFacts(int index);
  // The cached record, or null when none is built yet (builds nothing).
  std::shared_ptr<const facts> cachedFacts(int index) const;
  // How many records are cached.
  size_t cachedFactCount() const { return factCache_.size(); }
  // Drops the cached record of a prototype whose emission is done, keeping the answers other
  // prototypes still ask about it (its summary and written upvalues). A later getFacts builds
  // the record again.
  void releaseFacts(int index);
  void precomputeFacts();
  // (summary, found)
  std::pair<ProtoSummary, bool> protoSummary(int index);
  Result<std::set<int>> writtenUpvalues(int index, const std::set<int>* visiting = nullptr);
  // The cached answer of writtenUpvalues, or null when none is cached yet.
  const std::set<int>* cachedWrittenUpvalues(int index) const;
  // Reduced record (uses, defs, writes, liveIn, liveOut only) over a caller's
  // instructions; not cached, the instructions are not changed.
  Result<std::shared_ptr<facts>> computeLivenessFacts(int index,
                                                      const DecodedInstructions& instructions);
  // Register effects of one instruction (uses, defs, writes).
  Result<RegEffects> usage(const ClosureMap& closures, const Proto& proto,
                           const Instruction& ins) const;
  // The prototype index a NEWCLOSURE/DUPCLOSURE creates.
  Result<int> childProto(const Proto& proto, const Instruction& ins) const;
  // The child prototype, CAPTURE instructions and the pc after them.
  Result<closureCaptureInfo> captures(const DecodedInstructions& instructions, const Proto& proto,
                                      const Instruction& ins) const;
  // Global names read, assigned or imported by prototype index and its nested closures.
  const std::set<std::string>& protoGlobals(int index);
  void collectProtoGlobals(int index, std::set<std::string>& names, std::set<int>& visited);
  // The names one prototype itself reads, assigns or imports, and the prototypes its closure
  // instructions create (false when its record cannot be built).
  bool ownGlobals(int index, std::set<std::string>& names, std::vector<int>& children);
  // Operand access. The string_view of stringConstant points into proto.Constants.
  Result<Constant> constant(const Proto& proto, int64_t index) const;
  Result<std::string_view> stringConstant(const Proto& proto, int64_t index) const;
  Result<std::string> globalName(const Proto& proto, int64_t index) const;
  Result<std::string> methodName(const Proto& proto, const Instruction& ins) const;
  Result<std::string> literal(const Proto& proto, int64_t index) const;
  Result<std::string> loadExpression(const Proto& proto, const Instruction& ins) const;
  Result<std::string> fieldSuffix(const Proto& proto, const Instruction& ins) const;
  int jumpTarget(const Proto& proto, const Instruction& ins) const;

 private:
  friend void precomputeFactsWith(AnalysisContext& e, int processors, const FactsBuilder& build);
  std::unordered_map<int, std::shared_ptr<const facts>> factCache_;
  std::unordered_map<int, std::set<int>> writtenCache_;
  std::unordered_map<int, ProtoSummary> releasedSummaries_;
  std::unordered_map<int, std::set<std::string>> globalsCache_;
};

// A context over a parsed chunk with empty caches and the chunk's register prefix; no type
// detector and no parameter-type resolver.
std::unique_ptr<AnalysisContext> NewAnalysisContext(Bytecode bytecode, bool roblox);

// The register-name prefix for a chunk: "r", with "_" put in front while any string constant
// begins with the prefix followed by a digit or "_".
std::string chooseRegisterPrefix(const Bytecode& bytecode);

// ---- Graph analyses ---------------------------------------------------------------
// A graph is given as its node list (ascending instruction pcs followed by the
// exit pc) and flat successor / predecessor lists indexed by pc. Result tables
// have successors.size() slots.

// Predecessor lists of every node, each in node order.
PcLists predecessors(std::span<const int> nodes, const PcLists& successors);

// pcs reachable from start without entering a pc below low or (stop >= 0) at or above
// stop. Pass -1 for no bound. Sorted ascending.
std::vector<int> reachable(const PcLists& successors, int start, int low, int stop);

// Backward liveness. `kills` is sorted by edge (as facts::kills). Returns (liveIn, liveOut).
std::pair<PcVector<regMask>, PcVector<regMask>> liveness(
    std::span<const int> nodes, const PcLists& successors, const PcLists& predecessors,
    const PcVector<regMask>& uses, const PcVector<regMask>& defs,
    const std::vector<std::pair<edgeKey, regMask>>& kills);

// Forward exposure of by-reference captures from `entry`. Returns (exposedIn, exposedOut).
std::pair<PcVector<regMask>, PcVector<regMask>> exposure(std::span<const int> nodes,
                                                         const PcLists& successors,
                                                         const PcLists& predecessors,
                                                         const PcVector<regMask>& gen,
                                                         const PcVector<regMask>& kill, int entry);

// Reaching definitions over the instruction pcs (`order`, exit excluded).
DefUse computeDefUse(std::span<const int> order, const PcLists& successors,
                     const PcLists& predecessors, const PcVector<regMask>& uses,
                     const PcVector<regMask>& writes, int parameters, int entry);

// Immediate post-dominators; -1 for nodes that cannot reach exit; exit maps to itself.
PcVector<int> postdominatorsWithPreds(std::span<const int> nodes, const PcLists& successors,
                                      const PcLists& predecessors, int exit);

// ---- Walks over the graph of one record -------------------------------------------

// An empty pc set with a slot for every pc of f (the exit included).
PcBits emptyPcBits(const facts& f);

// An empty pc set covering the pcs of f in [low, stop) (stop < 0: through the exit pc).
PcBits pcWindow(const facts& f, int low, int stop);

// Depth-first walk from `from` over successors, never entering `stop` (when >= 0), a pc outside
// `allowed` (when given), a pc outside the window of `seen` or a pc already in `seen`; `visit` is
// called once per entered pc.
template <class Visit>
void walkFrom(const facts& f, int from, const PcBits* allowed, int stop, PcBits& seen,
              std::vector<int>& stack, Visit&& visit) {
  auto enterable = [&](int pc) {
    if (pc < 0 || pc > f.codeSize || !seen.covers(pc)) return false;
    if (stop >= 0 && pc == stop) return false;
    if (allowed && !(*allowed)[pc]) return false;
    return !seen[pc];
  };
  if (!enterable(from)) return;
  stack.clear();
  seen.set(from);
  stack.push_back(from);
  while (!stack.empty()) {
    int pc = stack.back();
    stack.pop_back();
    visit(pc);
    for (int s : f.successors[pc]) {
      if (!enterable(s)) continue;
      seen.set(s);
      stack.push_back(s);
    }
  }
}

// The registers touched at any pc reachable from `from` within `allowed`, never entering `stop`.
regMask touchedFrom(const facts& f, int from, const PcBits& allowed, int stop);

// Whether reg is closed by a CLOSEUPVALS reachable from fromPC inside the block (blockPcs, entered
// at blockStart) while exposed, and touched again inside the block after that close.
bool isClosedAndReusedInScope(const facts& f, const PcBits& blockPcs, int blockStart, int fromPC,
                              int reg);
bool isClosedAndReusedInScope(const facts& f, const std::set<int>& blockPcs, int blockStart,
                              int fromPC, int reg);

// ---- Summaries -----------------------------------------------------------------

ProtoSummary analyzeProtoSummary(const DecodedInstructions& instructions,
                                 std::span<const int> order, const Proto& proto);
// Registers holding one closure for their whole life (index = register, -1 = none), or none.
std::optional<std::vector<int>> immutableClosureRegs(const facts* f, const Proto& proto);
// The nested prototype that reg holds when read at pc: (index, true) or (-1, false).
// A record without chains (not built by computeFacts) has them computed for the question.
std::pair<int, bool> closureProtoAtPC(const facts* f, int reg, int pc, const Proto& proto);

// ---- Operands and unthreading ----------------------------------------------------

// The conditional jumps (JUMPIF*, JUMPXEQK*).
inline constexpr OpSet conditionalJumpOps{Op::JUMPIF,      Op::JUMPIFNOT,   Op::JUMPIFEQ,
                                          Op::JUMPIFLE,    Op::JUMPIFLT,    Op::JUMPIFNOTEQ,
                                          Op::JUMPIFNOTLE, Op::JUMPIFNOTLT, Op::JUMPXEQKNIL,
                                          Op::JUMPXEQKB,   Op::JUMPXEQKN,   Op::JUMPXEQKS};
// True for the conditional jumps.
inline bool isTestOp(Op op) { return conditionalJumpOps.has(op); }

// Branch target with one hop over a JUMPX at the target (see AnalysisContext::jumpTarget).
int jumpTargetOf(const Proto& proto, const Instruction& ins, bool roblox);

// Rewrites compiler-duplicated early RETURNs into JUMPs to the final RETURN, in place.
void unthreadTailReturns(DecodedInstructions& instructions, const Proto& proto, bool roblox);

// The register effects of one instruction (see AnalysisContext::usage); pure.
Result<RegEffects> instructionUsage(const ClosureMap& closures, const Proto& proto,
                                    const Instruction& ins);

// ---- Precomputation -----------------------------------------------------------------

// Chunks with fewer prototypes are analysed lazily on the request's thread.
inline constexpr int kParallelFactsThreshold = 16;
// The processors this process may run on (at least 1).
int availableProcessors();
// AnalysisContext::precomputeFacts with a given processor count and builder. A worker
// that fails or throws leaves its slot empty; nothing escapes a worker.
void precomputeFactsWith(AnalysisContext& e, int processors, const FactsBuilder& build = {});

}  // namespace decompiler

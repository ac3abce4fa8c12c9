// Bytecode analysis: what other folders may use.
//
// The per-prototype record `facts` (analysis/facts.h) is obtained through
// Emitter::getFacts; the register-effect, operand-access and capture
// operations are Emitter methods declared in pipeline/emitter.h. The free
// functions below are the graph analyses the record is built from; the
// structurer and the translators may call them directly.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "analysis/facts.h"
#include "pipeline/bytecode.h"
#include "pipeline/emitter.h"
#include "pipeline/opcodes.h"

namespace decompiler {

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

// ---- Summaries -----------------------------------------------------------------

ProtoSummary analyzeProtoSummary(const DecodedInstructions& instructions,
                                 std::span<const int> order, const Proto& proto);
// Registers holding one closure for their whole life (index = register, -1 = none), or none.
std::optional<std::vector<int>> immutableClosureRegs(const facts* f, const Proto& proto);
// The nested prototype that reg holds when read at pc: (index, true) or (-1, false).
// May build f->defUse when it is missing.
std::pair<int, bool> closureProtoAtPC(facts* f, int reg, int pc, const Proto& proto);

// ---- Operands and unthreading ----------------------------------------------------

// True for the conditional jumps (JUMPIF*, JUMPXEQK*).
bool isTestOp(Op op);

// Branch target with one hop over a JUMPX at the target (see Emitter::jumpTarget).
int jumpTargetOf(const Proto& proto, const Instruction& ins, bool roblox);

// Rewrites compiler-duplicated early RETURNs into JUMPs to the final RETURN, in place.
void unthreadTailReturns(DecodedInstructions& instructions, const Proto& proto, bool roblox);

// The register effects of one instruction (see Emitter::usage); pure.
Result<RegEffects> instructionUsage(const ClosureMap& closures, const Proto& proto,
                                    const Instruction& ins);

// ---- Precomputation -----------------------------------------------------------------

// Chunks with fewer prototypes are analysed lazily on the request's thread.
inline constexpr int kParallelFactsThreshold = 16;
// The processors this process may run on (at least 1).
int availableProcessors();
// Builds the facts of one prototype (defaults to Emitter::computeFacts).
using FactsBuilder = std::function<Result<std::shared_ptr<facts>>(int)>;
// Emitter::precomputeFacts with a given processor count and builder. A worker
// that fails or throws leaves its slot empty; nothing escapes a worker.
void precomputeFactsWith(Emitter& e, int processors, const FactsBuilder& build = {});

}  // namespace decompiler

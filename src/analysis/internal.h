// Steps of the facts builder shared between the analysis units (not for other folders).
#pragma once

#include <span>

#include "analysis/facts.h"

namespace decompiler {

// Fills refs, captured, exposedIn/Out, reused, reusedAtClose, reusedClosePCs,
// reusedCaptures and shared from the record's instructions, graph, uses, writes
// and closures. `nodes` is pcOrder followed by the exit pc.
void analyzeCaptures(facts& f, std::span<const int> nodes, const Proto& proto);

bool isTestOp(Op op);

// computeDefUse with the definition-site space processed in windows of at most
// windowWordsLimit 64-bit words (0: chosen from the prototype's size).
DefUse computeDefUseWindowed(std::span<const int> order, const PcLists& successors,
                             const PcLists& predecessors, const PcVector<regMask>& uses,
                             const PcVector<regMask>& writes, int parameters, int entry,
                             size_t windowWordsLimit);

}  // namespace decompiler

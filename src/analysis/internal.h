// Steps of the facts builder shared between the analysis units (not for other folders).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/facts.h"

namespace decompiler {

// Fills refs, captured, exposedIn/Out, reused, reusedAtClose, reusedClosePCs,
// reusedCaptures and shared from the record's instructions, graph, uses, writes
// and closures. `nodes` is pcOrder followed by the exit pc.
void analyzeCaptures(facts& f, std::span<const int> nodes, const Proto& proto);

// The pcs [first, last) of the window [low, stop) that lie in [0, count) (stop < 0: up to
// count): the table of a walk over one region of a long function covers the region alone.
inline std::pair<int64_t, int64_t> clipWindow(int64_t count, int low, int stop) {
  const int64_t first = std::clamp<int64_t>(low, 0, count);
  const int64_t last = stop >= 0 ? std::clamp<int64_t>(stop, first, count) : count;
  return {first, last};
}

// ---- The graph of one record in node positions -------------------------------------
// The facts builder runs liveness, reaching definitions and post-dominators over one node list;
// the pc -> position table and the adjacency in positions are built once for all three.

// Node positions: pc -> index in the node list (-1 when absent).
struct Positions {
  std::vector<int32_t> of;
  Positions(std::span<const int> nodes, size_t tableSize);
  int operator()(int pc) const {
    if (pc < 0 || static_cast<size_t>(pc) >= of.size()) return -1;
    return of[static_cast<size_t>(pc)];
  }
};

// Adjacency over positions, flat.
struct PosGraph {
  std::vector<uint32_t> off;
  std::vector<int32_t> to;
  std::span<const int32_t> at(size_t p) const { return {to.data() + off[p], off[p + 1] - off[p]}; }
};

// The lists of every node in positions; targets outside the nodes are dropped.
PosGraph positionsOf(std::span<const int> nodes, const PcLists& lists, const Positions& pos);

// liveness() over a graph already in positions; tableSize is the pc table size of the result.
std::pair<PcVector<regMask>, PcVector<regMask>> livenessIn(
    std::span<const int> nodes, size_t tableSize, const PosGraph& succ, const PosGraph& pred,
    const PcVector<regMask>& uses, const PcVector<regMask>& writesOrDefs,
    const std::vector<std::pair<edgeKey, regMask>>& kills);

// computeDefUse() over the instruction pcs `order` given the positions and successor graph of
// `order` followed by the exit (its last node), as the facts builder has them.
DefUse computeDefUseIn(std::span<const int> order, const Positions& pos, const PosGraph& succ,
                       const PcVector<regMask>& uses, const PcVector<regMask>& writes,
                       int parameters, int entry);

// postdominatorsWithPreds() over a graph already in positions; exitPos is the exit's position
// and tableSize the pc table size of the result.
PcVector<int> postdominatorsIn(std::span<const int> nodes, size_t tableSize, int exitPos,
                               const PosGraph& succ, const PosGraph& pred);

}  // namespace decompiler

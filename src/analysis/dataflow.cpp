// Whole-prototype data-flow analyses over the control-flow graph: predecessor
// lists, reachability, liveness, exposure of by-reference captures, reaching
// definitions and immediate post-dominators. Nodes are addressed by their
// position in the node list through a dense pc -> position table.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

#include "analysis/analysis.h"
#include "analysis/facts.h"
#include "analysis/internal.h"

namespace decompiler {

// ---- flat containers ----------------------------------------------------------------

PcLists PcLists::fromLists(const std::vector<std::vector<int>>& lists) {
  PcLists out;
  out.offsets.resize(lists.size() + 1);
  size_t total = 0;
  for (const auto& l : lists) total += l.size();
  out.items.reserve(total);
  for (size_t i = 0; i < lists.size(); ++i) {
    out.offsets[i] = static_cast<uint32_t>(out.items.size());
    out.items.insert(out.items.end(), lists[i].begin(), lists[i].end());
  }
  out.offsets[lists.size()] = static_cast<uint32_t>(out.items.size());
  return out;
}

std::span<const int> SiteLists::operator[](defSite key) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const Entry& e, const defSite& k) { return e.key < k; });
  if (it == entries.end() || it->key != key) return {};
  return listOf(*it);
}

std::pair<int, bool> DefUse::SingleDef(int usePC, int reg) const {
  auto l = UseDefs.get(usePC, reg);
  if (l.size() != 1) return {0, false};
  return {l[0], true};
}

std::pair<int, bool> DefUse::SingleUse(int defPC, int reg) const {
  auto l = DefUses.get(defPC, reg);
  if (l.size() != 1) return {0, false};
  return {l[0], true};
}

std::pair<int, bool> SingleDef(const DefUse* du, int usePC, int reg) {
  if (!du) return {0, false};
  return du->SingleDef(usePC, reg);
}

std::pair<int, bool> SingleUse(const DefUse* du, int defPC, int reg) {
  if (!du) return {0, false};
  return du->SingleUse(defPC, reg);
}

namespace {

// A half-open range of the block-by-block position list.
struct basicBlock {
  uint32_t start = 0;
  uint32_t end = 0;
};

// One entry of the explicit depth-first stack of the post-dominator walk.
struct frame {
  int32_t node = 0;
  int32_t idx = 0;
};

}  // namespace

Positions::Positions(std::span<const int> nodes, size_t tableSize) {
  int maxPc = -1;
  for (int pc : nodes) maxPc = std::max(maxPc, pc);
  of.assign(std::max<size_t>(tableSize, static_cast<size_t>(maxPc + 1)), -1);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i] >= 0) of[static_cast<size_t>(nodes[i])] = static_cast<int32_t>(i);
}

PosGraph positionsOf(std::span<const int> nodes, const PcLists& lists, const Positions& pos) {
  PosGraph g;
  g.off.resize(nodes.size() + 1);
  size_t total = 0;
  for (int pc : nodes) total += lists[pc].size();
  g.to.resize(total);
  uint32_t k = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    g.off[i] = k;
    for (int s : lists[nodes[i]]) {
      const int q = pos(s);
      if (q >= 0) g.to[k++] = q;
    }
  }
  g.off[nodes.size()] = k;
  g.to.resize(k);
  return g;
}

PcLists predecessors(std::span<const int> nodes, const PcLists& successors) {
  size_t size = successors.size();
  for (int pc : nodes) size = std::max(size, static_cast<size_t>(std::max(pc, -1) + 1));
  std::vector<uint32_t> count(size + 1, 0);
  std::vector<char> isNode(size, 0);
  for (int pc : nodes)
    if (pc >= 0) isNode[static_cast<size_t>(pc)] = 1;
  for (int pc : nodes)
    for (int s : successors[pc])
      if (s >= 0 && static_cast<size_t>(s) < size && isNode[static_cast<size_t>(s)])
        ++count[static_cast<size_t>(s)];
  PcLists out;
  out.offsets.resize(size + 1);
  uint32_t acc = 0;
  for (size_t i = 0; i < size; ++i) {
    out.offsets[i] = acc;
    acc += count[i];
  }
  out.offsets[size] = acc;
  out.items.resize(acc);
  std::vector<uint32_t> fill(out.offsets.begin(), out.offsets.end() - 1);
  for (int pc : nodes)
    for (int s : successors[pc])
      if (s >= 0 && static_cast<size_t>(s) < size && isNode[static_cast<size_t>(s)])
        out.items[fill[static_cast<size_t>(s)]++] = pc;
  return out;
}

std::vector<int> reachable(const PcLists& successors, int start, int low, int stop) {
  std::vector<int> result;
  // Only pcs in [low, stop) are ever visited, so the table covers those alone.
  const auto [first, last] = clipWindow(static_cast<int64_t>(successors.size()), low, stop);
  std::vector<char> seen(static_cast<size_t>(last - first), 0);
  std::vector<int> stack{start};
  while (!stack.empty()) {
    int pc = stack.back();
    stack.pop_back();
    if (pc < low || (stop >= 0 && pc >= stop)) continue;
    bool inTable = pc >= first && pc < last;
    if (inTable) {
      char& mark = seen[static_cast<size_t>(pc - first)];
      if (mark) continue;
      mark = 1;
    } else if (std::find(result.begin(), result.end(), pc) != result.end()) {
      continue;
    }
    result.push_back(pc);
    auto succ = successors[pc];
    for (size_t i = 0; i < succ.size(); ++i) stack.push_back(succ[succ.size() - 1 - i]);
  }
  std::sort(result.begin(), result.end());
  return result;
}

namespace {

// The first W words of a register set: liveness works on as many words as the uses need.
template <size_t W>
struct liveWords {
  std::array<uint64_t, W> w{};
  static liveWords of(const regMask& m) {
    liveWords r;
    for (size_t i = 0; i < W; ++i) r.w[i] = m.w[i];
    return r;
  }
  regMask mask() const {
    regMask m;
    for (size_t i = 0; i < W; ++i) m.w[i] = w[i];
    return m;
  }
  bool operator==(const liveWords&) const = default;
};

// Backward liveness to a fixpoint over positions, with W words per set (every live register is
// used somewhere, so no live set has a bit past the highest word the uses touch). Only the
// live-in sets are kept while iterating: each position's live-out, the union of its successors'
// live-in less the edge's kill, is computed once at the end from the final live-in sets.
template <size_t W>
std::pair<PcVector<regMask>, PcVector<regMask>> solveLiveness(
    std::span<const int> nodes, size_t tableSize, const PosGraph& succ, const PosGraph& pred,
    const PcVector<regMask>& uses, const PcVector<regMask>& defs,
    const std::vector<std::pair<edgeKey, regMask>>& kills) {
  const size_t n = nodes.size();
  // Kill set per successor edge, aligned with succ.to.
  std::vector<liveWords<W>> edgeKill;
  if (!kills.empty()) {
    edgeKill.resize(succ.to.size());
    for (size_t p = 0; p < n; ++p) {
      size_t k = succ.off[p];
      for (int32_t q : succ.at(p)) {
        const edgeKey key{nodes[p], nodes[static_cast<size_t>(q)]};
        auto it = std::lower_bound(kills.begin(), kills.end(), key,
                                   [](const auto& e, const edgeKey& x) { return e.first < x; });
        if (it != kills.end() && it->first == key) edgeKill[k] = liveWords<W>::of(it->second);
        ++k;
      }
    }
  }
  auto liveOutOf = [&](const std::vector<liveWords<W>>& in, size_t p) {
    liveWords<W> o;
    for (uint32_t k = succ.off[p]; k < succ.off[p + 1]; ++k) {
      const liveWords<W>& li = in[static_cast<size_t>(succ.to[k])];
      for (size_t i = 0; i < W; ++i)
        o.w[i] |= edgeKill.empty() ? li.w[i] : li.w[i] & ~edgeKill[k].w[i];
    }
    return o;
  };
  std::vector<liveWords<W>> in(n);
  {
    std::vector<int32_t> stack(n);
    std::vector<char> queued(n, 1);
    for (size_t i = 0; i < n; ++i) stack[i] = static_cast<int32_t>(i);
    while (!stack.empty()) {
      const size_t p = static_cast<size_t>(stack.back());
      stack.pop_back();
      queued[p] = 0;
      const liveWords<W> o = liveOutOf(in, p);
      const liveWords<W> u = liveWords<W>::of(uses[nodes[p]]);
      const liveWords<W> d = liveWords<W>::of(defs[nodes[p]]);
      liveWords<W> i2;
      for (size_t i = 0; i < W; ++i) i2.w[i] = u.w[i] | (o.w[i] & ~d.w[i]);
      if (i2 == in[p]) continue;
      in[p] = i2;
      for (int32_t q : pred.at(p)) {
        if (!queued[static_cast<size_t>(q)]) {
          queued[static_cast<size_t>(q)] = 1;
          stack.push_back(q);
        }
      }
    }
  }
  PcVector<regMask> liveIn, liveOut;
  liveIn.resize(tableSize);
  liveOut.resize(tableSize);
  // The tables take their final slot width at once.
  liveWords<W> allIn, allOut;
  for (size_t p = 0; p < n; ++p) {
    if (nodes[p] < 0 || static_cast<size_t>(nodes[p]) >= tableSize) continue;
    const liveWords<W> o = liveOutOf(in, p);
    for (size_t i = 0; i < W; ++i) {
      allIn.w[i] |= in[p].w[i];
      allOut.w[i] |= o.w[i];
    }
  }
  liveIn.reserveFor(allIn.mask());
  liveOut.reserveFor(allOut.mask());
  for (size_t p = 0; p < n; ++p) {
    if (nodes[p] < 0 || static_cast<size_t>(nodes[p]) >= tableSize) continue;
    liveIn.put(nodes[p], in[p].mask());
    liveOut.put(nodes[p], liveOutOf(in, p).mask());
  }
  return {std::move(liveIn), std::move(liveOut)};
}

}  // namespace

namespace {

// Words the uses need: no live set reaches past them.
size_t liveWordsNeeded(std::span<const int> nodes, const PcVector<regMask>& uses) {
  size_t words = 0;
  for (int pc : nodes) {
    const regMask u = uses[pc];
    for (size_t i = 4; i > words; --i)
      if (u.w[i - 1]) {
        words = i;
        break;
      }
  }
  return words;
}

std::pair<PcVector<regMask>, PcVector<regMask>> noLiveness(size_t tableSize) {
  PcVector<regMask> liveIn, liveOut;
  liveIn.resize(tableSize);
  liveOut.resize(tableSize);
  return {std::move(liveIn), std::move(liveOut)};
}

std::pair<PcVector<regMask>, PcVector<regMask>> solveLivenessWords(
    size_t words, std::span<const int> nodes, size_t tableSize, const PosGraph& succ,
    const PosGraph& pred, const PcVector<regMask>& uses, const PcVector<regMask>& defs,
    const std::vector<std::pair<edgeKey, regMask>>& kills) {
  switch (words) {
    case 1:
      return solveLiveness<1>(nodes, tableSize, succ, pred, uses, defs, kills);
    case 2:
      return solveLiveness<2>(nodes, tableSize, succ, pred, uses, defs, kills);
    case 3:
      return solveLiveness<3>(nodes, tableSize, succ, pred, uses, defs, kills);
    default:
      return solveLiveness<4>(nodes, tableSize, succ, pred, uses, defs, kills);
  }
}

}  // namespace

std::pair<PcVector<regMask>, PcVector<regMask>> liveness(
    std::span<const int> nodes, const PcLists& successors, const PcLists& predecessors,
    const PcVector<regMask>& uses, const PcVector<regMask>& defs,
    const std::vector<std::pair<edgeKey, regMask>>& kills) {
  const size_t words = liveWordsNeeded(nodes, uses);
  if (nodes.empty() || words == 0) return noLiveness(successors.size());
  Positions pos(nodes, successors.size());
  const PosGraph succ = positionsOf(nodes, successors, pos);
  const PosGraph pred = positionsOf(nodes, predecessors, pos);
  return solveLivenessWords(words, nodes, successors.size(), succ, pred, uses, defs, kills);
}

std::pair<PcVector<regMask>, PcVector<regMask>> livenessIn(
    std::span<const int> nodes, size_t tableSize, const PosGraph& succ, const PosGraph& pred,
    const PcVector<regMask>& uses, const PcVector<regMask>& defs,
    const std::vector<std::pair<edgeKey, regMask>>& kills) {
  const size_t words = liveWordsNeeded(nodes, uses);
  if (nodes.empty() || words == 0) return noLiveness(tableSize);
  return solveLivenessWords(words, nodes, tableSize, succ, pred, uses, defs, kills);
}

std::pair<PcVector<regMask>, PcVector<regMask>> exposure(std::span<const int> nodes,
                                                         const PcLists& successors,
                                                         const PcLists& predecessors,
                                                         const PcVector<regMask>& gen,
                                                         const PcVector<regMask>& kill, int entry) {
  PcVector<regMask> exposedIn, exposedOut;
  size_t size = successors.size();
  for (int pc : nodes) size = std::max(size, static_cast<size_t>(std::max(pc, -1) + 1));
  exposedIn.resize(size);
  exposedOut.resize(size);
  std::vector<int> stack;
  for (size_t pc = 0; pc < gen.size(); ++pc)
    if (!gen[static_cast<int>(pc)].isZero()) stack.push_back(static_cast<int>(pc));
  if (stack.empty()) return {std::move(exposedIn), std::move(exposedOut)};
  stack.insert(stack.begin(), entry);
  while (!stack.empty()) {
    const int d = stack.back();
    if (d < 0 || static_cast<size_t>(d) >= size) {
      stack.pop_back();
      continue;
    }
    regMask in;
    for (int p : predecessors[d]) in |= exposedOut[p];
    exposedIn.set(d, in);
    regMask out = in.andNot(kill[d]) | gen[d];
    if (out == exposedOut[d]) {
      stack.pop_back();
      continue;
    }
    exposedOut.set(d, out);
    stack.pop_back();
    for (int s : successors[d]) stack.push_back(s);
  }
  return {std::move(exposedIn), std::move(exposedOut)};
}

namespace {

struct Triple {
  int a, reg, b;
  bool operator<(const Triple& o) const {
    if (a != o.a) return a < o.a;
    if (reg != o.reg) return reg < o.reg;
    return b < o.b;
  }
};

// The triples grouped by (a, reg) with their b ascending. Every a lies in -1 .. pcSlots - 1: the
// triples are first put in place bucket by bucket of a (no second buffer), then each bucket,
// a few triples at most, is sorted.
SiteLists buildSiteLists(std::vector<Triple>& triples, size_t pcSlots) {
  const size_t K = pcSlots + 1;
  std::vector<uint32_t> bound(K + 1, 0);
  for (const Triple& t : triples) ++bound[static_cast<size_t>(t.a + 1) + 1];
  for (size_t k = 0; k < K; ++k) bound[k + 1] += bound[k];
  {
    std::vector<uint32_t> next(bound.begin(), bound.end() - 1);
    for (size_t k = 0; k < K; ++k) {
      while (next[k] < bound[k + 1]) {
        Triple t = triples[next[k]];
        size_t kb = static_cast<size_t>(t.a + 1);
        while (kb != k) {
          std::swap(t, triples[next[kb]++]);
          kb = static_cast<size_t>(t.a + 1);
        }
        triples[next[k]++] = t;
      }
    }
  }
  size_t keys = 0;
  for (size_t k = 0; k < K; ++k) {
    if (bound[k + 1] - bound[k] < 2) {
      keys += bound[k + 1] - bound[k];
      continue;
    }
    const auto first = triples.begin() + bound[k], last = triples.begin() + bound[k + 1];
    if (!std::is_sorted(first, last)) std::sort(first, last);
    for (auto it = first; it != last; ++it)
      if (it == first || it->reg != (it - 1)->reg) ++keys;
  }
  std::vector<uint32_t>().swap(bound);
  SiteLists out;
  out.pool.reserve(triples.size());
  out.entries.reserve(keys);
  for (size_t i = 0; i < triples.size();) {
    size_t j = i;
    SiteLists::Entry e;
    e.key = defSite{triples[i].a, triples[i].reg};
    e.begin = static_cast<uint32_t>(out.pool.size());
    while (j < triples.size() && triples[j].a == triples[i].a && triples[j].reg == triples[i].reg) {
      out.pool.push_back(triples[j].b);
      ++j;
    }
    e.count = static_cast<uint32_t>(j - i);
    out.entries.push_back(e);
    i = j;
  }
  return out;
}

// Flat lists of `count` keys from (key, item) pairs; each list keeps the order of its pairs.
PosGraph groupPairs(size_t count, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  PosGraph g;
  g.off.assign(count + 1, 0);
  for (const auto& pr : pairs) ++g.off[static_cast<size_t>(pr.first) + 1];
  for (size_t k = 0; k < count; ++k) g.off[k + 1] += g.off[k];
  g.to.resize(pairs.size());
  std::vector<uint32_t> fill(g.off.begin(), g.off.end() - 1);
  for (const auto& pr : pairs) g.to[fill[static_cast<size_t>(pr.first)]++] = pr.second;
  return g;
}

// The positions of the code grouped into basic blocks.
struct BlockSplit {
  std::vector<int32_t> blockOf;    // position -> block
  std::vector<int32_t> arranged;   // positions, block by block
  std::vector<basicBlock> blocks;  // ranges of `arranged`
  int32_t entryBlock = -1;
};

// A block starts at the entry, at a position entered from no or several places and after a
// position that does not lead to exactly one other; a position no leader reaches starts its own.
BlockSplit splitIntoBlocks(const PosGraph& succ, size_t n, int entryPos) {
  std::vector<uint32_t> indeg(n, 0);
  for (int32_t q : succ.to) ++indeg[static_cast<size_t>(q)];
  auto outdeg = [&](size_t p) { return succ.off[p + 1] - succ.off[p]; };
  std::vector<char> leader(n, 0);
  if (entryPos >= 0) leader[static_cast<size_t>(entryPos)] = 1;
  for (size_t p = 0; p < n; ++p) {
    if (indeg[p] != 1) leader[p] = 1;
    if (outdeg(p) != 1)
      for (int32_t q : succ.at(p)) leader[static_cast<size_t>(q)] = 1;
  }
  BlockSplit s;
  s.blockOf.assign(n, -1);
  s.arranged.reserve(n);
  auto extend = [&](size_t first) {
    basicBlock b{static_cast<uint32_t>(s.arranged.size()), 0};
    const int32_t id = static_cast<int32_t>(s.blocks.size());
    size_t p = first;
    while (true) {
      s.arranged.push_back(static_cast<int32_t>(p));
      s.blockOf[p] = id;
      if (outdeg(p) != 1) break;
      size_t q = static_cast<size_t>(succ.to[succ.off[p]]);
      if (leader[q] || s.blockOf[q] >= 0) break;
      p = q;
    }
    b.end = static_cast<uint32_t>(s.arranged.size());
    s.blocks.push_back(b);
  };
  for (size_t p = 0; p < n; ++p)
    if (leader[p] && s.blockOf[p] < 0) extend(p);
  for (size_t p = 0; p < n; ++p)
    if (s.blockOf[p] < 0) extend(p);
  s.entryBlock = entryPos >= 0 ? s.blockOf[static_cast<size_t>(entryPos)] : -1;
  return s;
}

// The block graph: the code's blocks 0..B-1, the parameter block P = B, which leads to the entry,
// and the root R = B + 1, which leads to P and to the first block of every part that P does not
// reach, so that every block has a dominator.
struct BlockGraph {
  size_t B = 0;   // code blocks
  size_t NB = 0;  // all blocks (B + 2)
  int32_t paramBlock = 0;
  int32_t root = 0;
  PosGraph succ;
  PosGraph pred;
  std::vector<int32_t> post;  // depth-first post-order from the root
};

BlockGraph buildBlockGraph(const BlockSplit& split, const PosGraph& succ) {
  BlockGraph g;
  g.B = split.blocks.size();
  g.NB = g.B + 2;
  g.paramBlock = static_cast<int32_t>(g.B);
  g.root = static_cast<int32_t>(g.B + 1);
  const size_t B = g.B, NB = g.NB;
  std::vector<uint32_t>& bsOff = g.succ.off;
  std::vector<int32_t>& bsTo = g.succ.to;
  bsOff.assign(NB + 1, 0);
  bsTo.reserve(succ.to.size() + 2);
  for (size_t b = 0; b < B; ++b) {
    bsOff[b] = static_cast<uint32_t>(bsTo.size());
    const size_t last = static_cast<size_t>(split.arranged[split.blocks[b].end - 1]);
    for (int32_t q : succ.at(last)) bsTo.push_back(split.blockOf[static_cast<size_t>(q)]);
  }
  bsOff[B] = static_cast<uint32_t>(bsTo.size());
  if (split.entryBlock >= 0) bsTo.push_back(split.entryBlock);
  bsOff[B + 1] = static_cast<uint32_t>(bsTo.size());
  bsTo.push_back(g.paramBlock);
  // Depth-first post-order from the root; the root's further successors are found as the walk
  // goes.
  g.post.reserve(NB);
  std::vector<char> seen(NB, 0);
  std::vector<std::pair<int32_t, uint32_t>> st;
  auto dfs = [&](int32_t start) {
    seen[static_cast<size_t>(start)] = 1;
    st.push_back({start, bsOff[static_cast<size_t>(start)]});
    while (!st.empty()) {
      auto& [b, k] = st.back();
      if (k < bsOff[static_cast<size_t>(b) + 1]) {
        int32_t t = bsTo[k++];
        if (!seen[static_cast<size_t>(t)]) {
          seen[static_cast<size_t>(t)] = 1;
          st.push_back({t, bsOff[static_cast<size_t>(t)]});
        }
        continue;
      }
      g.post.push_back(b);
      st.pop_back();
    }
  };
  seen[static_cast<size_t>(g.root)] = 1;
  dfs(g.paramBlock);
  for (size_t b = 0; b < B; ++b) {
    if (seen[b]) continue;
    bsTo.push_back(static_cast<int32_t>(b));
    dfs(static_cast<int32_t>(b));
  }
  bsOff[NB] = static_cast<uint32_t>(bsTo.size());
  g.post.push_back(g.root);
  // Predecessors.
  std::vector<std::pair<int32_t, int32_t>> edges;
  edges.reserve(bsTo.size());
  for (size_t b = 0; b < NB; ++b)
    for (uint32_t k = bsOff[b]; k < bsOff[b + 1]; ++k)
      edges.push_back({bsTo[k], static_cast<int32_t>(b)});
  g.pred = groupPairs(NB, edges);
  return g;
}

// Immediate dominators of the block graph (iterative, over post-order numbers); the root is its
// own.
std::vector<int32_t> immediateDominators(const BlockGraph& g) {
  const size_t NB = g.NB;
  std::vector<int32_t> postNum(NB);
  for (size_t i = 0; i < NB; ++i) postNum[static_cast<size_t>(g.post[i])] = static_cast<int32_t>(i);
  std::vector<int32_t> idom(NB, -1);
  idom[static_cast<size_t>(g.root)] = g.root;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = NB - 1; i-- > 0;) {
      const size_t b = static_cast<size_t>(g.post[i]);
      int32_t cand = -1;
      for (int32_t p : g.pred.at(b)) {
        if (idom[static_cast<size_t>(p)] < 0) continue;
        if (cand < 0) {
          cand = p;
          continue;
        }
        while (p != cand) {
          while (postNum[static_cast<size_t>(p)] < postNum[static_cast<size_t>(cand)])
            p = idom[static_cast<size_t>(p)];
          while (postNum[static_cast<size_t>(cand)] < postNum[static_cast<size_t>(p)])
            cand = idom[static_cast<size_t>(cand)];
        }
      }
      if (cand >= 0 && cand != idom[b]) {
        idom[b] = cand;
        changed = true;
      }
    }
  }
  return idom;
}

// The dominance frontier of every block.
PosGraph dominanceFrontiers(const BlockGraph& g, const std::vector<int32_t>& idom) {
  std::vector<std::pair<int32_t, int32_t>> pairs;  // (block, frontier block)
  std::vector<int32_t> lastAdded(g.NB, -1);
  for (size_t b = 0; b < g.NB; ++b) {
    if (g.pred.at(b).size() < 2) continue;
    for (int32_t p : g.pred.at(b)) {
      for (int32_t x = p; x != idom[b] && x >= 0; x = idom[static_cast<size_t>(x)]) {
        if (lastAdded[static_cast<size_t>(x)] == static_cast<int32_t>(b)) break;
        lastAdded[static_cast<size_t>(x)] = static_cast<int32_t>(b);
        pairs.push_back({x, static_cast<int32_t>(b)});
        if (x == g.root) break;
      }
    }
  }
  return groupPairs(g.NB, pairs);
}

// One phi node: its register and its operand slots [opBegin, opBegin + predecessors), filled up
// to opFill by the renaming walk.
struct Phi {
  int32_t reg;
  uint32_t opBegin;
  uint32_t opFill;
};

// Register -> the blocks that write it, ascending, flat.
struct DefBlocks {
  std::array<uint32_t, 257> off{};
  std::vector<int32_t> blocks;
};

struct PhiPlacement {
  std::vector<Phi> phis;
  PosGraph byBlock;  // block -> its phi ids
  uint32_t operandCount = 0;
};

// phi nodes at the iterated dominance frontiers of the blocks that define each register in
// `global` (the parameter block defines the parameters in `paramMask`), with one operand slot per
// incoming edge.
PhiPlacement placePhis(const BlockGraph& g, const PosGraph& frontier, const DefBlocks& defBlocks,
                       const regMask& global, const regMask& paramMask) {
  PhiPlacement out;
  std::vector<std::pair<int32_t, int32_t>> phiAt;  // (block, phi id)
  std::vector<uint32_t> placed(g.NB, 0), queued(g.NB, 0);
  std::vector<int32_t> work;
  uint32_t gen = 0;
  global.forEach([&](int r) {
    ++gen;
    const size_t u = static_cast<size_t>(r);
    work.assign(defBlocks.blocks.begin() + defBlocks.off[u],
                defBlocks.blocks.begin() + defBlocks.off[u + 1]);
    if (paramMask.has(r)) work.push_back(g.paramBlock);
    for (int32_t b : work) queued[static_cast<size_t>(b)] = gen;
    while (!work.empty()) {
      const size_t x = static_cast<size_t>(work.back());
      work.pop_back();
      for (int32_t yb : frontier.at(x)) {
        const size_t y = static_cast<size_t>(yb);
        if (placed[y] == gen) continue;
        placed[y] = gen;
        phiAt.push_back({static_cast<int32_t>(y), static_cast<int32_t>(out.phis.size())});
        out.phis.push_back({r, 0, 0});
        if (queued[y] != gen) {
          queued[y] = gen;
          work.push_back(static_cast<int32_t>(y));
        }
      }
    }
  });
  out.byBlock = groupPairs(g.NB, phiAt);
  for (const auto& pa : phiAt) {
    Phi& ph = out.phis[static_cast<size_t>(pa.second)];
    ph.opBegin = ph.opFill = out.operandCount;
    out.operandCount += static_cast<uint32_t>(g.pred.at(static_cast<size_t>(pa.first)).size());
  }
  return out;
}

// Values a read may see: a pc (>= 0), -1 (a parameter), kNoValue, or phiValue(id).
constexpr int32_t kNoValue = INT32_MIN;
int32_t phiValue(size_t id) { return -2 - static_cast<int32_t>(id); }
size_t phiOfValue(int32_t v) { return static_cast<size_t>(-2 - v); }

// A read of a relevant register and the value it sees.
struct Read {
  int pc;
  int reg;
  int32_t value;
};

struct Renaming {
  std::vector<Read> reads;
  std::vector<int32_t> operands;  // phi operand slots
};

// One walk of the dominator tree names the value every read sees and fills the phi operands.
Renaming renameValues(std::span<const int> order, const PcVector<regMask>& uses,
                      const PcVector<regMask>& writes, const regMask& relevant,
                      const regMask& paramMask, const BlockSplit& split, const BlockGraph& g,
                      const std::vector<int32_t>& idom, PhiPlacement& placement) {
  const size_t B = g.B, NB = g.NB;
  std::vector<Phi>& phis = placement.phis;
  Renaming out;
  out.operands.assign(placement.operandCount, kNoValue);
  std::array<int32_t, 256> cur;
  cur.fill(kNoValue);
  std::vector<std::pair<int32_t, int32_t>> undo;  // (register, previous value)
  std::vector<std::pair<int32_t, int32_t>> parentOf;
  parentOf.reserve(NB);
  for (size_t b = 0; b < NB; ++b)
    if (static_cast<int32_t>(b) != g.root) parentOf.push_back({idom[b], static_cast<int32_t>(b)});
  const PosGraph children = groupPairs(NB, parentOf);
  auto set = [&](int r, int32_t v) {
    undo.push_back({r, cur[static_cast<size_t>(r)]});
    cur[static_cast<size_t>(r)] = v;
  };
  struct Visit {
    int32_t block;
    uint32_t child;
    size_t undoMark;
  };
  std::vector<Visit> st;
  auto enter = [&](int32_t blk) {
    const size_t b = static_cast<size_t>(blk);
    st.push_back({blk, children.off[b], undo.size()});
    for (int32_t id : placement.byBlock.at(b))
      set(phis[static_cast<size_t>(id)].reg, phiValue(static_cast<size_t>(id)));
    if (blk == g.paramBlock) {
      paramMask.forEach([&](int r) { set(r, -1); });
    } else if (b < B) {
      for (uint32_t k = split.blocks[b].start; k < split.blocks[b].end; ++k) {
        const int pc = order[static_cast<size_t>(split.arranged[k])];
        (uses[pc] & relevant).forEach([&](int r) {
          const int32_t v = cur[static_cast<size_t>(r)];
          if (v != kNoValue) out.reads.push_back({pc, r, v});
        });
        (writes[pc] & relevant).forEach([&](int r) { set(r, pc); });
      }
    }
    for (int32_t s : g.succ.at(b)) {
      for (int32_t id : placement.byBlock.at(static_cast<size_t>(s))) {
        Phi& ph = phis[static_cast<size_t>(id)];
        out.operands[ph.opFill++] = cur[static_cast<size_t>(ph.reg)];
      }
    }
  };
  enter(g.root);
  while (!st.empty()) {
    Visit& v = st.back();
    if (v.child < children.off[static_cast<size_t>(v.block) + 1]) {
      enter(children.to[v.child++]);
      continue;
    }
    for (size_t i = undo.size(); i-- > v.undoMark;)
      cur[static_cast<size_t>(undo[i].first)] = undo[i].second;
    undo.resize(v.undoMark);
    st.pop_back();
  }
  return out;
}

// The chains from the reads. The definitions behind a phi are the definitions its operands lead
// to, collected once, the first time a read sees it.
DefUse chainsOfReads(Renaming&& named, const std::vector<Phi>& phis, size_t pcSlots) {
  std::vector<Triple> useDefs;
  std::vector<uint32_t> phiListBegin(phis.size(), UINT32_MAX), phiListCount(phis.size(), 0);
  std::vector<int32_t> phiDefs, walk;
  std::vector<uint32_t> phiSeen(phis.size(), 0), defSeen(pcSlots + 1, 0);
  uint32_t stamp = 0;
  size_t total = 0;
  for (const Read& rd : named.reads) {
    if (rd.value >= -1) {
      ++total;
      continue;
    }
    const size_t id = phiOfValue(rd.value);
    if (phiListBegin[id] == UINT32_MAX) {
      ++stamp;
      phiListBegin[id] = static_cast<uint32_t>(phiDefs.size());
      walk.assign(1, static_cast<int32_t>(id));
      phiSeen[id] = stamp;
      while (!walk.empty()) {
        const Phi& ph = phis[static_cast<size_t>(walk.back())];
        walk.pop_back();
        for (uint32_t k = ph.opBegin; k < ph.opFill; ++k) {
          const int32_t v = named.operands[k];
          if (v == kNoValue) continue;
          if (v >= -1) {
            if (defSeen[static_cast<size_t>(v + 1)] == stamp) continue;
            defSeen[static_cast<size_t>(v + 1)] = stamp;
            phiDefs.push_back(v);
          } else {
            const size_t q = phiOfValue(v);
            if (phiSeen[q] == stamp) continue;
            phiSeen[q] = stamp;
            walk.push_back(static_cast<int32_t>(q));
          }
        }
      }
      phiListCount[id] = static_cast<uint32_t>(phiDefs.size()) - phiListBegin[id];
    }
    total += phiListCount[id];
  }
  useDefs.reserve(total);
  for (const Read& rd : named.reads) {
    if (rd.value >= -1) {
      useDefs.push_back({rd.pc, rd.reg, rd.value});
      continue;
    }
    const size_t id = phiOfValue(rd.value);
    for (uint32_t k = 0; k < phiListCount[id]; ++k)
      useDefs.push_back({rd.pc, rd.reg, phiDefs[phiListBegin[id] + k]});
  }
  named = Renaming{};
  std::vector<uint32_t>().swap(phiSeen);
  std::vector<uint32_t>().swap(defSeen);
  std::vector<int32_t>().swap(walk);
  // The same pairs, turned around in place, give the uses of every definition.
  DefUse du;
  du.UseDefs = buildSiteLists(useDefs, pcSlots);
  for (Triple& t : useDefs) std::swap(t.a, t.b);
  du.DefUses = buildSiteLists(useDefs, pcSlots);
  return du;
}

// Registers with a definition site (a write or a parameter) and with a use.
regMask chainedRegisters(std::span<const int> order, const PcVector<regMask>& uses,
                         const PcVector<regMask>& writes, int parameters) {
  regMask defined = maskBits(0, parameters), used;
  for (int pc : order) {
    defined |= writes[pc];
    used |= uses[pc];
  }
  return defined & used;
}

// The chains of the `relevant` registers over the successor graph of `order` in positions.
DefUse chainsOver(std::span<const int> order, size_t pcSlots, const PosGraph& succ, int entryPos,
                  const PcVector<regMask>& uses, const PcVector<regMask>& writes, int parameters,
                  const regMask& relevant) {
  const size_t n = order.size();
  // The graph and the placement are freed before the chains are built.
  Renaming named;
  std::vector<Phi> phis;
  {
    const BlockSplit split = splitIntoBlocks(succ, n, entryPos);
    const BlockGraph graph = buildBlockGraph(split, succ);
    const std::vector<int32_t> idom = immediateDominators(graph);
    const PosGraph frontier = dominanceFrontiers(graph, idom);

    // Per register: the blocks writing it, ascending, and whether some block reads it before
    // writing it. A first walk counts, a second one fills. Registers above the highest relevant
    // one have no blocks and are never asked about.
    DefBlocks defBlocks;
    regMask exposed;
    auto writtenBy = [&](size_t b) {
      regMask written;
      for (uint32_t k = split.blocks[b].start; k < split.blocks[b].end; ++k) {
        const int pc = order[static_cast<size_t>(split.arranged[k])];
        exposed |= uses[pc].andNot(written);
        written |= writes[pc];
      }
      return written & relevant;
    };
    int top = 0;
    relevant.forEach([&](int r) { top = r + 1; });
    const size_t regs = static_cast<size_t>(top);
    for (size_t b = 0; b < graph.B; ++b)
      writtenBy(b).forEach([&](int r) { ++defBlocks.off[static_cast<size_t>(r) + 1]; });
    for (size_t r = 0; r < regs; ++r) defBlocks.off[r + 1] += defBlocks.off[r];
    defBlocks.blocks.resize(defBlocks.off[regs]);
    {
      std::array<uint32_t, 256> fill;
      std::copy(defBlocks.off.begin(), defBlocks.off.begin() + static_cast<std::ptrdiff_t>(regs),
                fill.begin());
      for (size_t b = 0; b < graph.B; ++b)
        writtenBy(b).forEach([&](int r) {
          defBlocks.blocks[fill[static_cast<size_t>(r)]++] = static_cast<int32_t>(b);
        });
    }
    const regMask paramMask = maskBits(0, parameters) & relevant;
    const regMask global = exposed & relevant;

    PhiPlacement placement = placePhis(graph, frontier, defBlocks, global, paramMask);
    named = renameValues(order, uses, writes, relevant, paramMask, split, graph, idom, placement);
    phis = std::move(placement.phis);
  }
  return chainsOfReads(std::move(named), phis, pcSlots);
}

}  // namespace

// Reaching definitions by SSA construction. The positions are grouped into basic
// blocks; a root block R leads to a parameter block P (which defines every
// parameter register as -1 and leads to the entry) and to one block of every part of
// the graph the entry does not reach, so every block has a dominator. phi nodes
// are placed at the iterated dominance frontiers of each register's defining blocks
// (only for registers some block reads before writing them), then one walk of the
// dominator tree names the value every read sees: a definition pc, -1, nothing, or
// a phi. The definitions behind a phi are the definitions its operands lead to,
// collected once per phi that some read sees. Time and memory stay proportional to
// the code, the phi nodes and the chains themselves.
DefUse computeDefUse(std::span<const int> order, const PcLists& successors, const PcLists&,
                     const PcVector<regMask>& uses, const PcVector<regMask>& writes, int parameters,
                     int entry) {
  if (order.empty()) return {};
  parameters = std::clamp(parameters, 0, 256);
  const regMask relevant = chainedRegisters(order, uses, writes, parameters);
  if (relevant.isZero()) return {};
  PosGraph succ;
  size_t pcSlots = 0;
  int entryPos = -1;
  {
    const Positions pos(order, successors.size());
    pcSlots = pos.of.size();
    entryPos = pos(entry);
    succ = positionsOf(order, successors, pos);
  }
  return chainsOver(order, pcSlots, succ, entryPos, uses, writes, parameters, relevant);
}

DefUse computeDefUseIn(std::span<const int> order, const Positions& pos, const PosGraph& succ,
                       const PcVector<regMask>& uses, const PcVector<regMask>& writes,
                       int parameters, int entry) {
  const size_t n = order.size();
  if (n == 0) return {};
  parameters = std::clamp(parameters, 0, 256);
  const regMask relevant = chainedRegisters(order, uses, writes, parameters);
  if (relevant.isZero()) return {};
  // The graph of `order` alone: the edges into the exit (position n) are left out.
  PosGraph inner;
  inner.off.resize(n + 1);
  inner.to.reserve(succ.off[n]);
  for (size_t p = 0; p < n; ++p) {
    inner.off[p] = static_cast<uint32_t>(inner.to.size());
    for (int32_t q : succ.at(p))
      if (static_cast<size_t>(q) < n) inner.to.push_back(q);
  }
  inner.off[n] = static_cast<uint32_t>(inner.to.size());
  int entryPos = pos(entry);
  if (entryPos >= 0 && static_cast<size_t>(entryPos) >= n) entryPos = -1;
  return chainsOver(order, pos.of.size(), inner, entryPos, uses, writes, parameters, relevant);
}

PcVector<int> postdominatorsWithPreds(std::span<const int> nodes, const PcLists& successors,
                                      const PcLists& predecessors, int exit) {
  const Positions pos(nodes, successors.size());
  const PosGraph succ = positionsOf(nodes, successors, pos);
  const PosGraph pred = positionsOf(nodes, predecessors, pos);
  return postdominatorsIn(nodes, successors.size(), pos(exit), succ, pred);
}

PcVector<int> postdominatorsIn(std::span<const int> nodes, size_t tableSize, int exitPos,
                               const PosGraph& succ, const PosGraph& pred) {
  PcVector<int> result(-1);
  result.resize(tableSize);
  if (exitPos < 0) return result;
  const size_t n = nodes.size();
  // Depth-first post-order over predecessors.
  std::vector<char> seen(n, 0);
  std::vector<int32_t> post;
  post.reserve(n);
  std::vector<frame> stack;
  stack.push_back({exitPos, 0});
  seen[static_cast<size_t>(exitPos)] = 1;
  while (!stack.empty()) {
    frame& f = stack.back();
    const std::span<const int32_t> ps = pred.at(static_cast<size_t>(f.node));
    if (static_cast<size_t>(f.idx) < ps.size()) {
      const int32_t q = ps[static_cast<size_t>(f.idx++)];
      if (!seen[static_cast<size_t>(q)]) {
        seen[static_cast<size_t>(q)] = 1;
        stack.push_back({q, 0});
      }
      continue;
    }
    post.push_back(f.node);
    stack.pop_back();
  }
  const size_t m = post.size();
  std::vector<int32_t> num(n, -1), byNum(m);
  for (size_t i = 0; i < m; ++i) {
    int32_t node = post[m - 1 - i];
    num[static_cast<size_t>(node)] = static_cast<int32_t>(i);
    byNum[i] = node;
  }
  std::vector<uint32_t> rsOff(m + 1, 0);
  std::vector<int32_t> rs;
  rs.reserve(succ.to.size());
  for (size_t j = 0; j < m; ++j) {
    rsOff[j] = static_cast<uint32_t>(rs.size());
    if (j != 0)
      for (int32_t q : succ.at(static_cast<size_t>(byNum[j]))) {
        if (num[static_cast<size_t>(q)] >= 0) rs.push_back(num[static_cast<size_t>(q)]);
      }
  }
  rsOff[m] = static_cast<uint32_t>(rs.size());
  std::vector<int32_t> idom(m, -1);
  idom[0] = 0;
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t j = 1; j < m; ++j) {
      int32_t cand = -1;
      for (uint32_t k = rsOff[j]; k < rsOff[j + 1]; ++k) {
        int32_t s = rs[k];
        if (idom[static_cast<size_t>(s)] < 0) continue;
        if (cand < 0) {
          cand = s;
          continue;
        }
        while (s != cand) {
          while (s < cand) cand = idom[static_cast<size_t>(cand)];
          while (cand < s) s = idom[static_cast<size_t>(s)];
        }
      }
      if (cand >= 0 && cand != idom[j]) {
        idom[j] = cand;
        changed = true;
      }
    }
  }
  for (size_t j = 0; j < m; ++j) {
    int pc = nodes[static_cast<size_t>(byNum[j])];
    int d = nodes[static_cast<size_t>(byNum[static_cast<size_t>(idom[j])])];
    if (pc >= 0 && static_cast<size_t>(pc) < result.size()) result.at(pc) = d;
  }
  return result;
}

}  // namespace decompiler

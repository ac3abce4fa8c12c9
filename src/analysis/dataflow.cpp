// Whole-prototype data-flow analyses over the control-flow graph: predecessor
// lists, reachability, liveness, exposure of by-reference captures, reaching
// definitions and immediate post-dominators. Nodes are addressed by their
// position in the node list through a dense pc -> position table.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "analysis/analysis.h"
#include "analysis/facts.h"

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

// Node positions: pc -> index in the node list (-1 when absent).
struct Positions {
  std::vector<int32_t> of;
  explicit Positions(std::span<const int> nodes, size_t tableSize) {
    int maxPc = -1;
    for (int pc : nodes) maxPc = std::max(maxPc, pc);
    of.assign(std::max<size_t>(tableSize, static_cast<size_t>(maxPc + 1)), -1);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i] >= 0) of[static_cast<size_t>(nodes[i])] = static_cast<int32_t>(i);
  }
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

PosGraph positionsOf(std::span<const int> nodes, const PcLists& lists, const Positions& pos) {
  PosGraph g;
  g.off.resize(nodes.size() + 1);
  for (size_t i = 0; i < nodes.size(); ++i) {
    g.off[i] = static_cast<uint32_t>(g.to.size());
    for (int s : lists[nodes[i]]) {
      int q = pos(s);
      if (q >= 0) g.to.push_back(q);
    }
  }
  g.off[nodes.size()] = static_cast<uint32_t>(g.to.size());
  return g;
}

}  // namespace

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
  std::vector<char> seen(successors.size(), 0);
  std::vector<int> stack{start};
  while (!stack.empty()) {
    int pc = stack.back();
    stack.pop_back();
    if (pc < low || (stop >= 0 && pc >= stop)) continue;
    bool inTable = pc >= 0 && static_cast<size_t>(pc) < seen.size();
    if (inTable) {
      if (seen[static_cast<size_t>(pc)]) continue;
      seen[static_cast<size_t>(pc)] = 1;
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

std::pair<PcVector<regMask>, PcVector<regMask>> liveness(
    std::span<const int> nodes, const PcLists& successors, const PcLists& predecessors,
    const PcVector<regMask>& uses, const PcVector<regMask>& defs,
    const std::vector<std::pair<edgeKey, regMask>>& kills) {
  PcVector<regMask> liveIn, liveOut;
  liveIn.resize(successors.size());
  liveOut.resize(successors.size());
  const size_t n = nodes.size();
  if (n == 0) return {std::move(liveIn), std::move(liveOut)};
  Positions pos(nodes, successors.size());
  PosGraph succ = positionsOf(nodes, successors, pos);
  PosGraph pred = positionsOf(nodes, predecessors, pos);
  // Kill set per successor edge, aligned with succ.to.
  std::vector<regMask> edgeKill;
  if (!kills.empty()) {
    edgeKill.resize(succ.to.size());
    for (size_t p = 0; p < n; ++p) {
      size_t k = succ.off[p];
      for (int s : successors[nodes[p]]) {
        if (pos(s) < 0) continue;
        auto it = std::lower_bound(kills.begin(), kills.end(), edgeKey{nodes[p], s},
                                   [](const auto& e, const edgeKey& key) { return e.first < key; });
        if (it != kills.end() && it->first == edgeKey{nodes[p], s}) edgeKill[k] = it->second;
        ++k;
      }
    }
  }
  std::vector<regMask> in(n), out(n);
  std::vector<int32_t> stack(n);
  std::vector<char> queued(n, 1);
  for (size_t i = 0; i < n; ++i) stack[i] = static_cast<int32_t>(i);
  while (!stack.empty()) {
    const size_t p = static_cast<size_t>(stack.back());
    stack.pop_back();
    queued[p] = 0;
    regMask o;
    for (uint32_t k = succ.off[p]; k < succ.off[p + 1]; ++k) {
      const regMask& li = in[static_cast<size_t>(succ.to[k])];
      o |= edgeKill.empty() ? li : li.andNot(edgeKill[k]);
    }
    out[p] = o;
    regMask i2 = uses[nodes[p]] | o.andNot(defs[nodes[p]]);
    if (i2 == in[p]) continue;
    in[p] = i2;
    for (int32_t q : pred.at(p)) {
      if (!queued[static_cast<size_t>(q)]) {
        queued[static_cast<size_t>(q)] = 1;
        stack.push_back(q);
      }
    }
  }
  for (size_t p = 0; p < n; ++p) {
    if (nodes[p] < 0 || static_cast<size_t>(nodes[p]) >= successors.size()) continue;
    liveIn.at(nodes[p]) = in[p];
    liveOut.at(nodes[p]) = out[p];
  }
  return {std::move(liveIn), std::move(liveOut)};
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
    if (!gen.raw()[pc].isZero()) stack.push_back(static_cast<int>(pc));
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
    exposedIn.at(d) = in;
    regMask out = in.andNot(kill[d]) | gen[d];
    if (out == exposedOut[d]) {
      stack.pop_back();
      continue;
    }
    exposedOut.at(d) = out;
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

SiteLists buildSiteLists(std::vector<Triple>& triples) {
  std::sort(triples.begin(), triples.end());
  SiteLists out;
  out.pool.reserve(triples.size());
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

// Sorted union of b into a (both ascending, no duplicates).
void mergeInto(std::vector<int>& a, std::span<const int> b, std::vector<int>& scratch) {
  if (b.empty()) return;
  scratch.clear();
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(scratch));
  a.swap(scratch);
}

}  // namespace

// Reaching definitions. The positions are grouped into basic blocks; the
// problem is then solved one register at a time, with the definitions of that
// register reaching each block entry held as a small sorted list of pcs (-1 for
// the parameter). Within a block a register's last write is the only one that
// leaves it, so a block either passes its entry set through or emits one pc.
// Memory stays proportional to the code plus the chains themselves.
DefUse computeDefUse(std::span<const int> order, const PcLists& successors, const PcLists&,
                     const PcVector<regMask>& uses, const PcVector<regMask>& writes, int parameters,
                     int entry) {
  DefUse du;
  const size_t n = order.size();
  if (n == 0) return du;
  Positions pos(order, successors.size());
  parameters = std::clamp(parameters, 0, 256);

  // Registers with a definition site (a write or a parameter) and with a use.
  regMask defined = maskBits(0, parameters), used;
  for (int pc : order) {
    defined |= writes[pc];
    used |= uses[pc];
  }
  if (defined.isZero()) return du;
  const regMask relevant = defined & used;

  // Degrees and successor positions.
  PosGraph succ = positionsOf(order, successors, pos);
  std::vector<uint32_t> indeg(n, 0);
  for (int32_t q : succ.to) ++indeg[static_cast<size_t>(q)];
  auto outdeg = [&](size_t p) { return succ.off[p + 1] - succ.off[p]; };

  // Leaders and blocks.
  std::vector<char> leader(n, 0);
  const int entryPos = pos(entry);
  if (entryPos >= 0) leader[static_cast<size_t>(entryPos)] = 1;
  for (size_t p = 0; p < n; ++p) {
    if (indeg[p] != 1) leader[p] = 1;
    if (outdeg(p) != 1)
      for (int32_t q : succ.at(p)) leader[static_cast<size_t>(q)] = 1;
  }
  std::vector<int32_t> blockOf(n, -1);
  std::vector<int32_t> arranged;
  arranged.reserve(n);
  std::vector<basicBlock> blocks;
  auto extend = [&](size_t first) {
    basicBlock b{static_cast<uint32_t>(arranged.size()), 0};
    const int32_t id = static_cast<int32_t>(blocks.size());
    size_t p = first;
    while (true) {
      arranged.push_back(static_cast<int32_t>(p));
      blockOf[p] = id;
      if (outdeg(p) != 1) break;
      size_t q = static_cast<size_t>(succ.to[succ.off[p]]);
      if (leader[q] || blockOf[q] >= 0) break;
      p = q;
    }
    b.end = static_cast<uint32_t>(arranged.size());
    blocks.push_back(b);
  };
  for (size_t p = 0; p < n; ++p)
    if (leader[p] && blockOf[p] < 0) extend(p);
  for (size_t p = 0; p < n; ++p)
    if (blockOf[p] < 0) extend(p);
  const size_t B = blocks.size();

  // Block edges (successors from each block's last position) and predecessors.
  std::vector<uint32_t> bsOff(B + 1), bpOff(B + 1, 0);
  std::vector<int32_t> bsTo;
  for (size_t b = 0; b < B; ++b) {
    bsOff[b] = static_cast<uint32_t>(bsTo.size());
    const size_t last = static_cast<size_t>(arranged[blocks[b].end - 1]);
    for (int32_t q : succ.at(last)) bsTo.push_back(blockOf[static_cast<size_t>(q)]);
  }
  bsOff[B] = static_cast<uint32_t>(bsTo.size());
  std::vector<int32_t> bpTo(bsTo.size());
  for (int32_t t : bsTo) ++bpOff[static_cast<size_t>(t) + 1];
  for (size_t b = 0; b < B; ++b) bpOff[b + 1] += bpOff[b];
  {
    std::vector<uint32_t> fill(bpOff.begin(), bpOff.end() - 1);
    for (size_t b = 0; b < B; ++b)
      for (uint32_t k = bsOff[b]; k < bsOff[b + 1]; ++k)
        bpTo[fill[static_cast<size_t>(bsTo[k])]++] = static_cast<int32_t>(b);
  }
  const int32_t entryBlock = entryPos >= 0 ? blockOf[static_cast<size_t>(entryPos)] : -1;

  // Blocks in reverse post-order from the entry (blocks it does not reach follow), so that
  // a worklist taken in this order settles acyclic code in one visit per block.
  std::vector<int32_t> rpoOf(B, -1), byRpo;
  byRpo.reserve(B);
  {
    std::vector<int32_t> post;
    post.reserve(B);
    std::vector<char> seen(B, 0);
    std::vector<std::pair<int32_t, uint32_t>> st;
    auto dfs = [&](int32_t root) {
      if (seen[static_cast<size_t>(root)]) return;
      seen[static_cast<size_t>(root)] = 1;
      st.push_back({root, bsOff[static_cast<size_t>(root)]});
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
        post.push_back(b);
        st.pop_back();
      }
    };
    // Each depth-first tree (the entry's first) is listed in its own reverse post-order.
    auto appendTree = [&](int32_t root) {
      post.clear();
      dfs(root);
      byRpo.insert(byRpo.end(), post.rbegin(), post.rend());
    };
    if (entryBlock >= 0) appendTree(entryBlock);
    for (size_t b = 0; b < B; ++b)
      if (!seen[b]) appendTree(static_cast<int32_t>(b));
    for (size_t i = 0; i < B; ++i) rpoOf[static_cast<size_t>(byRpo[i])] = static_cast<int32_t>(i);
  }

  // Per register, the arranged indices that read or write it (block order).
  std::vector<uint32_t> evOff(257, 0);
  for (size_t k = 0; k < n; ++k) {
    const int pc = order[static_cast<size_t>(arranged[k])];
    ((uses[pc] | writes[pc]) & relevant).forEach([&](int r) {
      ++evOff[static_cast<size_t>(r) + 1];
    });
  }
  for (size_t r = 0; r < 256; ++r) evOff[r + 1] += evOff[r];
  std::vector<uint32_t> events(evOff[256]);
  {
    std::vector<uint32_t> fill(evOff.begin(), evOff.end() - 1);
    for (size_t k = 0; k < n; ++k) {
      const int pc = order[static_cast<size_t>(arranged[k])];
      ((uses[pc] | writes[pc]) & relevant).forEach([&](int r) {
        events[fill[static_cast<size_t>(r)]++] = static_cast<uint32_t>(k);
      });
    }
  }

  std::vector<Triple> useDefs, defUses;
  std::vector<int> lastWrite(B, INT32_MIN);  // pc of the block's last write of r
  std::vector<std::vector<int>> in(B);
  std::vector<int32_t> touched;
  std::vector<uint64_t> work((B + 63) / 64, 0);
  std::vector<int> scratch, fresh, cur;
  relevant.forEach([&](int r) {
    const bool param = r < parameters;
    // Blocks writing r, and their last write.
    std::vector<int32_t> writers;
    for (uint32_t i = evOff[static_cast<size_t>(r)]; i < evOff[static_cast<size_t>(r) + 1]; ++i) {
      const size_t k = events[i];
      const int pc = order[static_cast<size_t>(arranged[k])];
      if (!writes[pc].has(r)) continue;
      const int32_t b = blockOf[static_cast<size_t>(arranged[k])];
      if (lastWrite[static_cast<size_t>(b)] == INT32_MIN) writers.push_back(b);
      lastWrite[static_cast<size_t>(b)] = pc;
    }
    auto outOf = [&](size_t b) -> std::span<const int> {
      if (lastWrite[b] != INT32_MIN) return {&lastWrite[b], 1};
      return in[b];
    };
    // Worklist: a bitset over reverse post-order numbers, swept in ascending order
    // until no block is pending.
    size_t pending = 0;
    auto push = [&](int32_t b) {
      const size_t i = static_cast<size_t>(rpoOf[static_cast<size_t>(b)]);
      uint64_t& word = work[i >> 6];
      const uint64_t bit = uint64_t(1) << (i & 63);
      if (!(word & bit)) {
        word |= bit;
        ++pending;
      }
    };
    for (int32_t b : writers)
      for (uint32_t k = bsOff[static_cast<size_t>(b)]; k < bsOff[static_cast<size_t>(b) + 1]; ++k)
        push(bsTo[k]);
    if (param && entryBlock >= 0) push(entryBlock);
    while (pending > 0) {
      for (size_t w = 0; w < work.size(); ++w) {
        while (work[w]) {
          const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(work[w]));
          work[w] &= work[w] - 1;
          --pending;
          const size_t b = static_cast<size_t>(byRpo[i]);
          fresh.clear();
          if (param && static_cast<int32_t>(b) == entryBlock) fresh.push_back(-1);
          for (uint32_t k = bpOff[b]; k < bpOff[b + 1]; ++k)
            mergeInto(fresh, outOf(static_cast<size_t>(bpTo[k])), scratch);
          if (fresh == in[b]) continue;
          if (in[b].empty()) touched.push_back(static_cast<int32_t>(b));
          in[b].assign(fresh.begin(), fresh.end());
          if (lastWrite[b] == INT32_MIN)
            for (uint32_t k = bsOff[b]; k < bsOff[b + 1]; ++k) push(bsTo[k]);
        }
      }
    }
    // Chains: walk the reads and writes of r block by block.
    int32_t curBlock = -1;
    for (uint32_t i = evOff[static_cast<size_t>(r)]; i < evOff[static_cast<size_t>(r) + 1]; ++i) {
      const size_t k = events[i];
      const size_t p = static_cast<size_t>(arranged[k]);
      const int pc = order[p];
      if (blockOf[p] != curBlock) {
        curBlock = blockOf[p];
        cur = in[static_cast<size_t>(curBlock)];
      }
      if (uses[pc].has(r))
        for (int d : cur) {
          useDefs.push_back({pc, r, d});
          defUses.push_back({d, r, pc});
        }
      if (writes[pc].has(r)) cur.assign(1, pc);
    }
    for (int32_t b : writers) lastWrite[static_cast<size_t>(b)] = INT32_MIN;
    for (int32_t b : touched) in[static_cast<size_t>(b)].clear();
    touched.clear();
  });
  du.UseDefs = buildSiteLists(useDefs);
  du.DefUses = buildSiteLists(defUses);
  return du;
}

PcVector<int> postdominatorsWithPreds(std::span<const int> nodes, const PcLists& successors,
                                      const PcLists& predecessors, int exit) {
  PcVector<int> result(-1);
  result.resize(successors.size());
  Positions pos(nodes, successors.size());
  const int exitPos = pos(exit);
  if (exitPos < 0) return result;
  const size_t n = nodes.size();
  PosGraph pred = positionsOf(nodes, predecessors, pos);
  // Depth-first post-order over predecessors.
  std::vector<char> seen(n, 0);
  std::vector<int32_t> post;
  post.reserve(n);
  std::vector<frame> stack;
  stack.push_back({exitPos, 0});
  seen[static_cast<size_t>(exitPos)] = 1;
  while (!stack.empty()) {
    frame& f = stack.back();
    auto ps = pred.at(static_cast<size_t>(f.node));
    if (static_cast<size_t>(f.idx) < ps.size()) {
      int32_t q = ps[static_cast<size_t>(f.idx++)];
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
  PosGraph succ = positionsOf(nodes, successors, pos);
  std::vector<uint32_t> rsOff(m + 1, 0);
  std::vector<int32_t> rs;
  for (size_t j = 0; j < m; ++j) {
    rsOff[j] = static_cast<uint32_t>(rs.size());
    if (j != 0)
      for (int32_t q : succ.at(static_cast<size_t>(byNum[j])))
        if (num[static_cast<size_t>(q)] >= 0) rs.push_back(num[static_cast<size_t>(q)]);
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

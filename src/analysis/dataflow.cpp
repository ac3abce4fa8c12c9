// Whole-prototype data-flow analyses over the control-flow graph: predecessor
// lists, reachability, liveness, exposure of by-reference captures, reaching
// definitions and immediate post-dominators. Nodes are addressed by their
// position in the node list through a dense pc -> position table.
#include <algorithm>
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

std::pair<PcVector<regMask>, PcVector<regMask>> exposure(
    std::span<const int> nodes, const PcLists& successors, const PcLists& predecessors,
    const PcVector<regMask>& gen, const PcVector<regMask>& kill, int entry) {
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

// Bitset helpers over 64-bit words.
inline void orInto(uint64_t* dst, const uint64_t* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] |= src[i];
}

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

}  // namespace

DefUse computeDefUse(std::span<const int> order, const PcLists& successors,
                     const PcLists& predecessors, const PcVector<regMask>& uses,
                     const PcVector<regMask>& writes, int parameters, int entry) {
  return computeDefUseWindowed(order, successors, predecessors, uses, writes, parameters, entry,
                               0);
}

DefUse computeDefUseWindowed(std::span<const int> order, const PcLists& successors,
                             const PcLists&, const PcVector<regMask>& uses,
                             const PcVector<regMask>& writes, int parameters, int entry,
                             size_t windowWordsLimit) {
  DefUse du;
  const size_t n = order.size();
  if (n == 0) return du;
  Positions pos(order, successors.size());
  parameters = std::clamp(parameters, 0, 256);

  // Definition sites: parameters first, then per position in ascending register order.
  std::vector<int> sitePc, siteReg;
  std::vector<uint32_t> siteBegin(n + 1);
  for (int i = 0; i < parameters; ++i) {
    sitePc.push_back(-1);
    siteReg.push_back(i);
  }
  for (size_t p = 0; p < n; ++p) {
    siteBegin[p] = static_cast<uint32_t>(sitePc.size());
    writes[order[p]].forEach([&](int r) {
      sitePc.push_back(order[p]);
      siteReg.push_back(r);
    });
  }
  siteBegin[n] = static_cast<uint32_t>(sitePc.size());
  const size_t S = sitePc.size();
  if (S == 0) return du;
  const size_t words = (S + 63) / 64;

  // Per-register site sets: a dense bitset plus the word span it covers.
  std::vector<uint32_t> regLo(256, UINT32_MAX), regHi(256, 0);
  for (size_t s = 0; s < S; ++s) {
    size_t r = static_cast<size_t>(siteReg[s]);
    regLo[r] = std::min<uint32_t>(regLo[r], static_cast<uint32_t>(s / 64));
    regHi[r] = std::max<uint32_t>(regHi[r], static_cast<uint32_t>(s / 64 + 1));
  }
  std::vector<uint32_t> regOff(257, 0);
  for (size_t r = 0; r < 256; ++r)
    regOff[r + 1] = regOff[r] + (regLo[r] == UINT32_MAX ? 0 : regHi[r] - regLo[r]);
  std::vector<uint64_t> regBits(regOff[256], 0);
  for (size_t s = 0; s < S; ++s) {
    size_t r = static_cast<size_t>(siteReg[s]);
    regBits[regOff[r] + (s / 64 - regLo[r])] |= uint64_t(1) << (s & 63);
  }
  auto hasSites = [&](int r) { return regLo[static_cast<size_t>(r)] != UINT32_MAX; };

  // Degrees and successor positions.
  PosGraph succ = positionsOf(order, successors, pos);
  std::vector<uint32_t> indeg(n, 0);
  for (int32_t q : succ.to) ++indeg[static_cast<size_t>(q)];
  auto outdeg = [&](size_t p) { return succ.off[p + 1] - succ.off[p]; };

  // Leaders and blocks.
  std::vector<char> leader(n, 0);
  int entryPos = pos(entry);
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
    int32_t id = static_cast<int32_t>(blocks.size());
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

  // Block edges.
  std::vector<uint32_t> bsOff(B + 1), bpOff(B + 1, 0);
  std::vector<int32_t> bsTo;
  for (size_t b = 0; b < B; ++b) {
    bsOff[b] = static_cast<uint32_t>(bsTo.size());
    size_t last = static_cast<size_t>(arranged[blocks[b].end - 1]);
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

  // Per block: registers written and the last site of each (GEN), for the transfer.
  std::vector<regMask> blockWritten(B);
  std::vector<std::vector<uint32_t>> blockGen(B);
  {
    std::vector<int32_t> lastSite(256, -1);
    for (size_t b = 0; b < B; ++b) {
      regMask written;
      for (uint32_t k = blocks[b].start; k < blocks[b].end; ++k) {
        size_t p = static_cast<size_t>(arranged[k]);
        for (uint32_t s = siteBegin[p]; s < siteBegin[p + 1]; ++s) {
          written.add(siteReg[s]);
          lastSite[static_cast<size_t>(siteReg[s])] = static_cast<int32_t>(s);
        }
      }
      blockWritten[b] = written;
      written.forEach([&](int r) {
        blockGen[b].push_back(static_cast<uint32_t>(lastSite[static_cast<size_t>(r)]));
      });
      std::sort(blockGen[b].begin(), blockGen[b].end());
    }
  }
  const int32_t entryBlock = entryPos >= 0 ? blockOf[static_cast<size_t>(entryPos)] : -1;

  // The site space is processed in windows so that the per-block sets stay
  // bounded for very large prototypes; the sites of each window are independent.
  const size_t budgetWords = size_t(1) << 22;
  size_t windowWords = std::max<size_t>(16, std::min(words, budgetWords / std::max<size_t>(B, 1)));
  if (windowWordsLimit > 0) windowWords = std::min(windowWords, windowWordsLimit);
  std::vector<Triple> useDefs, defUses;
  std::vector<uint64_t> IN, OUT, KILL, GEN, cur(windowWords);
  for (size_t w0 = 0; w0 < words; w0 += windowWords) {
    const size_t ww = std::min(windowWords, words - w0);
    IN.assign(B * ww, 0);
    OUT.assign(B * ww, 0);
    KILL.assign(B * ww, 0);
    GEN.assign(B * ww, 0);
    auto inWindow = [&](size_t s) { return s / 64 >= w0 && s / 64 < w0 + ww; };
    // A register's sites restricted to this window, applied with op(dst, bits).
    auto regSpan = [&](int r, auto&& op) {
      size_t rr = static_cast<size_t>(r);
      if (regLo[rr] == UINT32_MAX) return;
      size_t lo = std::max<size_t>(regLo[rr], w0), hi = std::min<size_t>(regHi[rr], w0 + ww);
      for (size_t x = lo; x < hi; ++x) op(x - w0, regBits[regOff[rr] + (x - regLo[rr])]);
    };
    for (size_t b = 0; b < B; ++b) {
      uint64_t* kill = &KILL[b * ww];
      uint64_t* gen = &GEN[b * ww];
      blockWritten[b].forEach([&](int r) { regSpan(r, [&](size_t x, uint64_t m) { kill[x] |= m; }); });
      for (uint32_t s : blockGen[b])
        if (inWindow(s)) gen[s / 64 - w0] |= uint64_t(1) << (s & 63);
    }
    if (entryBlock >= 0)
      for (int i = 0; i < parameters; ++i)
        if (inWindow(static_cast<size_t>(i)))
          IN[static_cast<size_t>(entryBlock) * ww + (static_cast<size_t>(i) / 64 - w0)] |=
              uint64_t(1) << (i & 63);
    // Worklist: circular FIFO.
    std::vector<int32_t> queue(B + 1);
    std::vector<char> queued(B, 1);
    size_t head = 0, tail = 0;
    for (size_t b = 0; b < B; ++b) queue[tail++] = static_cast<int32_t>(b);
    std::vector<uint64_t> nw(ww);
    while (head != tail) {
      size_t b = static_cast<size_t>(queue[head]);
      head = (head + 1) % queue.size();
      queued[b] = 0;
      uint64_t* in = &IN[b * ww];
      for (uint32_t k = bpOff[b]; k < bpOff[b + 1]; ++k)
        orInto(in, &OUT[static_cast<size_t>(bpTo[k]) * ww], ww);
      const uint64_t* kill = &KILL[b * ww];
      const uint64_t* gen = &GEN[b * ww];
      bool changed = false;
      uint64_t* out = &OUT[b * ww];
      for (size_t x = 0; x < ww; ++x) {
        uint64_t v = (in[x] & ~kill[x]) | gen[x];
        if (v != out[x]) {
          out[x] = v;
          changed = true;
        }
      }
      if (!changed) continue;
      for (uint32_t k = bsOff[b]; k < bsOff[b + 1]; ++k) {
        size_t t = static_cast<size_t>(bsTo[k]);
        if (!queued[t]) {
          queued[t] = 1;
          queue[tail] = static_cast<int32_t>(t);
          tail = (tail + 1) % queue.size();
        }
      }
    }
    // Chains of this window.
    for (size_t b = 0; b < B; ++b) {
      std::memcpy(cur.data(), &IN[b * ww], ww * sizeof(uint64_t));
      for (uint32_t k = blocks[b].start; k < blocks[b].end; ++k) {
        size_t p = static_cast<size_t>(arranged[k]);
        const int pc = order[p];
        uses[pc].forEach([&](int r) {
          if (!hasSites(r)) return;
          regSpan(r, [&](size_t x, uint64_t m) {
            uint64_t hits = cur[x] & m;
            while (hits) {
              size_t s = (w0 + x) * 64 + static_cast<size_t>(__builtin_ctzll(hits));
              hits &= hits - 1;
              useDefs.push_back({pc, r, sitePc[s]});
              defUses.push_back({sitePc[s], r, pc});
            }
          });
        });
        for (uint32_t s = siteBegin[p]; s < siteBegin[p + 1]; ++s) {
          regSpan(siteReg[s], [&](size_t x, uint64_t m) { cur[x] &= ~m; });
          if (inWindow(s)) cur[s / 64 - w0] |= uint64_t(1) << (s & 63);
        }
      }
    }
  }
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

// The facts builder: decoded instructions, control-flow graph with one exit,
// back edges and loop latches, register effects, liveness, captures, joins,
// reaching definitions, summary and parameter types of one prototype.
#include "analysis/facts.h"

#include <algorithm>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/internal.h"
#include "core/literals.h"

namespace decompiler {

namespace {

bool sameInstruction(const Instruction& a, const Instruction& b) {
  return a.PC == b.PC && a.op == b.op && a.A == b.A && a.B == b.B && a.C == b.C && a.D == b.D &&
         a.Aux == b.Aux;
}

bool sameInstructions(const std::vector<Instruction>& a, const std::vector<Instruction>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!sameInstruction(a[i], b[i])) return false;
  return true;
}

// The record's instructions: the context's decoded copy when present (taken over: the cached
// record now holds them, and a later record of the prototype decodes the same again), else a
// fresh decode.
Result<DecodedInstructions> instructionsFor(AnalysisContext& e, int index) {
  if (index >= 0 && static_cast<size_t>(index) < e.decodedInsts.size()) {
    auto& cached = e.decodedInsts[static_cast<size_t>(index)];
    if (cached.has_value() && !cached->empty()) {
      DecodedInstructions taken = std::move(*cached);
      cached.reset();
      return taken;
    }
  }
  return decodeInstructions(e.roblox, e.bytecode.Protos[static_cast<size_t>(index)]);
}

// Graph: successors by the step rules, checked against the decoded pcs.
Result<PcLists> buildSuccessors(const AnalysisContext& e, const Proto& P,
                                const DecodedInstructions& ins, int exit) {
  PcLists succ;
  succ.offsets.resize(static_cast<size_t>(exit) + 2, 0);
  succ.items.reserve(ins.list.size() + 16);
  size_t at = 0;
  for (const Instruction& i : ins.list) {
    // pcs without an instruction (AUX words) keep empty lists.
    while (at <= static_cast<size_t>(i.PC))
      succ.offsets[at++] = static_cast<uint32_t>(succ.items.size());
    const int n = i.NextPC();
    int out[2];
    int cnt = 0;
    if (i.op == Op::RETURN) {
      out[cnt++] = exit;
    } else if (jumpOps.has(i.op) || genericForPrepOps.has(i.op)) {
      out[cnt++] = e.jumpTarget(P, i);
    } else if (isTestOp(i.op) || i.op == Op::FORNPREP || i.op == Op::FORNLOOP ||
               i.op == Op::FORGLOOP) {
      out[cnt++] = n;
      out[cnt++] = e.jumpTarget(P, i);
    } else if (i.op == Op::LOADB) {
      out[cnt++] = n + i.C;
    } else {
      out[cnt++] = n;
    }
    for (int k = 0; k < cnt; ++k) {
      if (out[k] != exit && !ins.has(out[k]))
        return DecompileError(formatMessage("Invalid control-flow target at word %d", i.PC));
      succ.items.push_back(out[k]);
    }
  }
  while (at < succ.offsets.size()) succ.offsets[at++] = static_cast<uint32_t>(succ.items.size());
  return succ;
}

// Closures of the instruction list; marks consumed CAPTURE pcs when `consumed` is given.
Result<ClosureMap> readClosures(const AnalysisContext& e, const Proto& P,
                                const DecodedInstructions& ins, size_t slots, PcBits* consumed) {
  ClosureMap closures;
  closures.reset(slots);
  for (const Instruction& i : ins.list) {
    if (!closureOps.has(i.op)) continue;
    KR_ASSIGN_OR_RETURN(closureCaptureInfo info, e.captures(ins, P, i));
    if (consumed)
      for (const Instruction& c : info.captures) consumed->set(c.PC);
    closures.add(i.PC, std::move(info));
  }
  return closures;
}

Status registerEffects(const AnalysisContext& e, const Proto& P, const DecodedInstructions& ins,
                       const ClosureMap& closures, facts& f) {
  const size_t slots = static_cast<size_t>(f.codeSize) + 1;
  f.uses.resize(slots);
  f.defs.resize(slots);
  f.writes.resize(slots);
  // The slots start as wide as the frame's registers need, so that filling them seldom widens
  // them one set() at a time, and end as wide as what they hold.
  const regMask frame = maskBits(0, std::min<int>(P.StackSize, 64));
  f.uses.reserveFor(frame);
  f.defs.reserveFor(frame);
  f.writes.reserveFor(frame);
  regMask allUses, allDefs, allWrites;
  for (const Instruction& i : ins.list) {
    KR_ASSIGN_OR_RETURN(RegEffects fx, e.usage(closures, P, i));
    f.uses.set(i.PC, fx.uses);
    f.defs.set(i.PC, fx.defs);
    f.writes.set(i.PC, fx.writes);
    allUses |= fx.uses;
    allDefs |= fx.defs;
    allWrites |= fx.writes;
  }
  f.uses.fitTo(allUses);
  f.defs.fitTo(allDefs);
  f.writes.fitTo(allWrites);
  return Status::Ok();
}

// Where control entering `pc` goes: forward unconditional jumps are followed.
int jumpChainEnd(const AnalysisContext& e, const Proto& P, const DecodedInstructions& ins, int pc) {
  for (;;) {
    const Instruction* j = ins.find(pc);
    if (!j || j->op != Op::JUMP) return pc;
    const int t = e.jumpTarget(P, *j);
    if (t <= pc) return pc;
    pc = t;
  }
}

// Whether a loop instruction whose branch target is `t` goes back to the body
// that starts at `b`. The compiler threads jumps through forward JUMPs, so a
// body that starts with a jump (a `break`, a `continue`, an `if` around it)
// has its loop instruction aimed at that jump's destination instead, and a
// JUMP to a RETURN may since have become a copy of that RETURN.
bool loopsBackTo(const AnalysisContext& e, const Proto& P, const DecodedInstructions& ins, int t,
                 int b) {
  if (t == b) return true;
  const int x = jumpChainEnd(e, P, ins, b);
  const int y = jumpChainEnd(e, P, ins, t);
  if (x == y) return true;
  const Instruction* rx = ins.find(x);
  const Instruction* ry = ins.find(y);
  return rx && ry && rx->op == Op::RETURN && ry->op == Op::RETURN && rx->A == ry->A &&
         rx->B == ry->B && rx->B != 0;
}

// Loop instruction of the preparation `prep`, or nullptr.
const Instruction* findLatch(const AnalysisContext& e, const Proto& P,
                             const DecodedInstructions& ins, const PcLists& preds,
                             const Instruction& prep) {
  const int b = prep.NextPC();
  const Instruction* L = nullptr;
  if (prep.op == Op::FORNPREP) {
    for (int p : preds[b]) {
      const Instruction* q = ins.find(p);
      if (q && q->op == Op::FORNLOOP && q->A == prep.A && q->PC >= b && e.jumpTarget(P, *q) == b) {
        L = q;
        break;
      }
    }
    if (!L) {
      auto it = std::lower_bound(ins.pcs.begin(), ins.pcs.end(), b);
      for (size_t k = static_cast<size_t>(it - ins.pcs.begin()); k < ins.list.size(); ++k) {
        const Instruction& q = ins.list[k];
        if (q.op == Op::FORNLOOP && q.A == prep.A &&
            loopsBackTo(e, P, ins, e.jumpTarget(P, q), b)) {
          L = &q;
          break;
        }
      }
    }
  } else {
    L = ins.find(e.jumpTarget(P, prep));
  }
  if (!L) return nullptr;
  const Op want = prep.op == Op::FORNPREP ? Op::FORNLOOP : Op::FORGLOOP;
  if (L->op != want || L->A != prep.A || L->PC < b ||
      !loopsBackTo(e, P, ins, e.jumpTarget(P, *L), b))
    return nullptr;
  return L;
}

// Latches and the loop kills they imply; kills end sorted by edge.
void loopKills(const AnalysisContext& e, const Proto& P, facts& f, bool keepLatches) {
  for (const Instruction& prep : f.instructions.list) {
    if (!forPrepOps.has(prep.op)) continue;
    const Instruction* L = findLatch(e, P, f.instructions, f.preds, prep);
    if (keepLatches) {
      latchEntry entry{prep.PC, std::nullopt};
      if (L) entry.loop = *L;
      f.latches.push_back(std::move(entry));
    }
    if (!L) continue;
    const int b = prep.NextPC();
    // The loop instruction's own edge back into the body (b, or where a
    // threaded jump at b leads).
    const int back = e.jumpTarget(P, *L);
    regMask K;
    if (prep.op == Op::FORNPREP) {
      K = maskBit(prep.A + 2);
      f.kills.push_back({edgeKey{prep.PC, b}, K});
      f.kills.push_back({edgeKey{L->PC, back}, K});
    } else {
      K = maskBits(prep.A + 3, static_cast<int>(L->Aux & 255));
      f.kills.push_back({edgeKey{L->PC, back}, K});
    }
    f.writes.set(L->PC, f.writes[L->PC] | K);
  }
  std::sort(f.kills.begin(), f.kills.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Two preparations sharing one loop instruction give the same edge twice; merge them.
  std::vector<std::pair<edgeKey, regMask>> merged;
  for (auto& k : f.kills) {
    if (!merged.empty() && merged.back().first == k.first)
      merged.back().second |= k.second;
    else
      merged.push_back(k);
  }
  f.kills = std::move(merged);
}

std::vector<std::vector<int>> toLists(const PcLists& l) {
  std::vector<std::vector<int>> out(l.size());
  for (size_t i = 0; i < l.size(); ++i) {
    auto s = l[static_cast<int>(i)];
    out[i].assign(s.begin(), s.end());
  }
  return out;
}

// Joins over the graph adjusted for duplicated final returns and endless loops.
PcVector<int> computeJoins(const facts& f, std::span<const int> nodes, const Positions& pos,
                           const PosGraph& succPos, const PosGraph& predPos) {
  const int exit = f.codeSize;
  const PcLists* succ = &f.successors;
  const PcLists* preds = &f.preds;
  PcLists adjSucc, adjPreds;
  bool copied = false;
  // Duplicate final returns lead to the final RETURN.
  const Instruction& R = f.instructions.list.back();
  if (R.op == Op::RETURN && R.B > 0) {
    for (size_t k = 0; k + 1 < f.instructions.list.size(); ++k) {
      const Instruction& q = f.instructions.list[k];
      if (q.op != Op::RETURN || q.B != R.B || (R.B != 1 && q.A != R.A)) continue;
      if (!copied) {
        adjSucc = f.successors;
        copied = true;
      }
      adjSucc.items[adjSucc.offsets[static_cast<size_t>(q.PC)]] = R.PC;
    }
    if (copied) {
      adjPreds = predecessors(nodes, adjSucc);
      succ = &adjSucc;
      preds = &adjPreds;
    }
  }
  // Endless loops get an edge to the exit from their back-edge branches.
  bool anyBack = false;
  if (!f.backedges.empty()) anyBack = true;
  if (anyBack) {
    std::vector<char> marked(static_cast<size_t>(exit) + 1, 0);
    std::vector<int> stack;
    auto markFrom = [&](int start, const PcLists& pr) {
      stack.assign(1, start);
      marked[static_cast<size_t>(start)] = 1;
      while (!stack.empty()) {
        int pc = stack.back();
        stack.pop_back();
        for (int p : pr[pc])
          if (p >= 0 && p <= exit && !marked[static_cast<size_t>(p)]) {
            marked[static_cast<size_t>(p)] = 1;
            stack.push_back(p);
          }
      }
    };
    markFrom(exit, *preds);
    bool allMarked = true;
    for (int pc : nodes)
      if (!marked[static_cast<size_t>(pc)]) allMarked = false;
    if (!allMarked) {
      std::vector<int> sources;
      for (const auto& l : f.backedges.lists())
        for (const Instruction& i : l) sources.push_back(i.PC);
      std::sort(sources.begin(), sources.end(), std::greater<int>());
      sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
      std::vector<int> added;
      for (int s : sources) {
        if (marked[static_cast<size_t>(s)]) continue;
        added.push_back(s);
        markFrom(s, *preds);
      }
      if (!added.empty()) {
        auto sl = toLists(*succ);
        auto pl = toLists(*preds);
        for (int s : added) {
          sl[static_cast<size_t>(s)].push_back(exit);
          pl[static_cast<size_t>(exit)].push_back(s);
        }
        adjSucc = PcLists::fromLists(sl);
        adjPreds = PcLists::fromLists(pl);
        succ = &adjSucc;
        preds = &adjPreds;
      }
    }
  }
  const size_t tableSize = f.successors.size();
  if (succ == &f.successors) return postdominatorsIn(nodes, tableSize, pos(exit), succPos, predPos);
  return postdominatorsIn(nodes, tableSize, pos(exit), positionsOf(nodes, *succ, pos),
                          positionsOf(nodes, *preds, pos));
}

}  // namespace

// ---- record helpers --------------------------------------------------------------

bool ClosureMap::operator==(const ClosureMap& o) const {
  if (pcs_ != o.pcs_ || entries_.size() != o.entries_.size()) return false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto& a = entries_[i];
    const auto& b = o.entries_[i];
    if (a.child != b.child || a.nextPC != b.nextPC || !sameInstructions(a.captures, b.captures))
      return false;
  }
  return true;
}

bool facts::hasLatchEntry(int pc) const {
  auto it = std::lower_bound(latches.begin(), latches.end(), pc,
                             [](const latchEntry& e, int p) { return e.prepPC < p; });
  return it != latches.end() && it->prepPC == pc;
}

const Instruction* facts::latchOf(int pc) const {
  auto it = std::lower_bound(latches.begin(), latches.end(), pc,
                             [](const latchEntry& e, int p) { return e.prepPC < p; });
  if (it == latches.end() || it->prepPC != pc || !it->loop) return nullptr;
  return &*it->loop;
}

regMask facts::killOn(int from, int to) const {
  edgeKey key{from, to};
  auto it = std::lower_bound(kills.begin(), kills.end(), key,
                             [](const auto& e, const edgeKey& k) { return e.first < k; });
  if (it == kills.end() || it->first != key) return regMask{};
  return it->second;
}

void BackEdges::finish() {
  std::stable_sort(building_.begin(), building_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [head, branch] : building_) {
    if (heads_.empty() || heads_.back() != head) {
      heads_.push_back(head);
      lists_.emplace_back();
    }
    lists_.back().push_back(branch);
  }
  std::vector<std::pair<int, Instruction>>().swap(building_);
}

const std::vector<Instruction> BackEdges::none_;

const std::vector<Instruction>& BackEdges::find(int head) const {
  auto it = std::lower_bound(heads_.begin(), heads_.end(), head);
  if (it == heads_.end() || *it != head) return none_;
  return lists_[static_cast<size_t>(it - heads_.begin())];
}

bool BackEdges::operator==(const BackEdges& o) const {
  if (heads_ != o.heads_ || lists_.size() != o.lists_.size()) return false;
  for (size_t i = 0; i < lists_.size(); ++i)
    if (!sameInstructions(lists_[i], o.lists_[i])) return false;
  return true;
}

bool facts::operator==(const facts& o) const {
  if (codeSize != o.codeSize || !sameInstructions(instructions.list, o.instructions.list) ||
      instructions.pcs != o.instructions.pcs || instructions.slot != o.instructions.slot)
    return false;
  if (!(successors == o.successors) || !(preds == o.preds) || !(joins == o.joins)) return false;
  if (!(backedges == o.backedges)) return false;
  if (!(closures == o.closures) || latches.size() != o.latches.size()) return false;
  for (size_t i = 0; i < latches.size(); ++i) {
    const auto& a = latches[i];
    const auto& b = o.latches[i];
    if (a.prepPC != b.prepPC || a.loop.has_value() != b.loop.has_value()) return false;
    if (a.loop && !sameInstruction(*a.loop, *b.loop)) return false;
  }
  if (!(uses == o.uses) || !(writes == o.writes) || !(touches == o.touches) || kills != o.kills ||
      !(liveIn == o.liveIn) || !(liveOut == o.liveOut) || refs != o.refs ||
      captured != o.captured || !(exposedIn == o.exposedIn) || !(exposedOut == o.exposedOut) ||
      reused != o.reused || !(reusedAtClose == o.reusedAtClose) ||
      reusedClosePCs != o.reusedClosePCs || reusedCaptures != o.reusedCaptures ||
      shared != o.shared || !(defs == o.defs) || !(fastcallImports == o.fastcallImports))
    return false;
  const auto& s = summary;
  const auto& t = o.summary;
  if (s.Parameters != t.Parameters || s.Variadic != t.Variadic || s.MinReturns != t.MinReturns ||
      s.MaxReturns != t.MaxReturns)
    return false;
  if (paramTypes != o.paramTypes || immutableClosures != o.immutableClosures) return false;
  if (static_cast<bool>(defUse) != static_cast<bool>(o.defUse)) return false;
  return !defUse || *defUse == *o.defUse;
}

// ---- the builder ---------------------------------------------------------------------

Result<std::shared_ptr<facts>> AnalysisContext::computeFacts(int index) {
  if (index < 0 || static_cast<size_t>(index) >= bytecode.Protos.size())
    return DecompileError(formatMessage("Invalid prototype index %d", index));
  const Proto& P = bytecode.Protos[static_cast<size_t>(index)];
  auto f = std::make_shared<facts>();
  f->codeSize = static_cast<int>(P.Code.size());
  const int exit = f->codeSize;
  const size_t slots = static_cast<size_t>(exit) + 1;

  // 1-2. Instructions, then unthreading.
  KR_ASSIGN_OR_RETURN(f->instructions, instructionsFor(*this, index));
  if (f->instructions.empty()) return DecompileError("Empty instruction stream");
  unthreadTailReturns(f->instructions, P, roblox);

  // 3. Closures and orphan captures.
  PcBits consumed;
  consumed.resize(slots);
  KR_ASSIGN_OR_RETURN(f->closures, readClosures(*this, P, f->instructions, slots, &consumed));
  for (const Instruction& i : f->instructions.list)
    if (i.op == Op::CAPTURE && !consumed[i.PC]) return DecompileError("Orphan CAPTURE instruction");

  // 4. Graph.
  std::vector<int> nodes = f->pcOrder;
  nodes.push_back(exit);
  KR_ASSIGN_OR_RETURN(f->successors, buildSuccessors(*this, P, f->instructions, exit));
  f->preds = predecessors(nodes, f->successors);

  // 5. Back edges.
  for (const Instruction& i : f->instructions.list) {
    if (i.PC != 0 && f->preds[i.PC].empty()) continue;
    if (!(i.op == Op::JUMPBACK || i.op == Op::JUMPX || isTestOp(i.op))) continue;
    const int t = jumpTarget(P, i);
    if (t <= i.PC && t >= 0) f->backedges.add(t, i);
  }
  f->backedges.finish();

  // 7. Register effects (before the loop kills add to writes).
  KR_TRY(registerEffects(*this, P, f->instructions, f->closures, *f));
  // Each register table is compacted as soon as it is final, so that the later steps run
  // beside compact tables rather than wide ones.
  f->uses.compact();
  f->defs.compact();
  // 6, 8. Latches and loop kills.
  loopKills(*this, P, *f, true);
  f->writes.compact();
  // 9. Touches.
  f->touches.resize(slots);
  {
    regMask all;
    for (int pc : f->pcOrder) all |= f->uses[pc] | f->writes[pc];
    f->touches.reserveFor(all);
  }
  for (int pc : f->pcOrder) f->touches.put(pc, f->uses[pc] | f->writes[pc]);
  f->touches.compact();
  // The graph in node positions, shared by liveness, joins and chains.
  const Positions pos(nodes, slots);
  const PosGraph succPos = positionsOf(nodes, f->successors, pos);
  // 10. Liveness.
  const PosGraph predPos = positionsOf(nodes, f->preds, pos);
  {
    auto [in, out] = livenessIn(nodes, slots, succPos, predPos, f->uses, f->defs, f->kills);
    f->liveIn = std::move(in);
    f->liveOut = std::move(out);
    f->liveIn.compact();
    f->liveOut.compact();
  }
  // 11-16. Captures, exposure, reuse, shared closure constants.
  analyzeCaptures(*f, nodes, P);
  f->exposedIn.compact();
  f->exposedOut.compact();
  f->reusedAtClose.compact();
  // 17. Fast-call imports.
  f->fastcallImports.resize(slots);
  for (const Instruction& i : f->instructions.list) {
    if (!fastCallOps.has(i.op)) continue;
    const int64_t callPc = static_cast<int64_t>(i.PC) + i.C + 1;
    if (callPc >= exit) continue;
    const Instruction* call = f->instructions.find(static_cast<int>(callPc));
    if (!call || !callOps.has(call->op)) continue;
    for (int pc = i.NextPC(); pc < callPc;) {
      const Instruction* q = f->instructions.find(pc);
      if (!q) break;
      if (q->op == Op::GETIMPORT && q->A == call->A) f->fastcallImports.set(pc);
      if (q->NextPC() <= pc) break;
      pc = q->NextPC();
    }
  }
  // 18-20. Joins.
  f->joins = computeJoins(*f, nodes, pos, succPos, predPos);
  // 21. Chains.
  f->defUse = std::make_shared<const DefUse>(computeDefUseIn(
      f->pcOrder, pos, succPos, f->uses, f->writes, P.Parameters, f->pcOrder.front()));
  // 22. Summary, parameter types, immutable closures.
  f->summary = analyzeProtoSummary(f->instructions, f->pcOrder, P);
  if (resolveParamTypes) f->paramTypes = resolveParamTypes(*f, typeDetector, P);
  f->immutableClosures = immutableClosureRegs(f.get(), P);
  return f;
}

Result<std::shared_ptr<facts>> AnalysisContext::computeLivenessFacts(
    int index, const DecodedInstructions& instructions) {
  if (index < 0 || static_cast<size_t>(index) >= bytecode.Protos.size())
    return DecompileError(formatMessage("Invalid prototype index %d", index));
  const Proto& P = bytecode.Protos[static_cast<size_t>(index)];
  if (instructions.empty()) return DecompileError("Empty instruction stream");
  // The caller's instructions may reach beyond the prototype's code words.
  int exit = static_cast<int>(P.Code.size());
  for (const Instruction& i : instructions.list) exit = std::max(exit, i.NextPC());
  const size_t slots = static_cast<size_t>(exit) + 1;
  KR_ASSIGN_OR_RETURN(ClosureMap closures, readClosures(*this, P, instructions, slots, nullptr));
  auto f = std::make_shared<facts>();
  f->codeSize = exit;
  f->instructions = instructions;
  std::vector<int> nodes = f->pcOrder;
  nodes.push_back(exit);
  KR_ASSIGN_OR_RETURN(f->successors, buildSuccessors(*this, P, f->instructions, exit));
  f->preds = predecessors(nodes, f->successors);
  KR_TRY(registerEffects(*this, P, f->instructions, closures, *f));
  loopKills(*this, P, *f, false);
  auto [in, out] = liveness(nodes, f->successors, f->preds, f->uses, f->defs, f->kills);
  // Only the register effects and liveness are kept.
  auto r = std::make_shared<facts>();
  r->codeSize = exit;
  r->uses = std::move(f->uses);
  r->defs = std::move(f->defs);
  r->writes = std::move(f->writes);
  r->liveIn = std::move(in);
  r->liveOut = std::move(out);
  return r;
}

// ---- globals of a prototype tree ------------------------------------------------------

bool AnalysisContext::ownGlobals(int index, std::set<std::string>& names,
                                 std::vector<int>& children) {
  auto fr = getFacts(index);
  if (!fr.ok()) return false;
  const facts& f = **fr;
  const Proto& P = bytecode.Protos[static_cast<size_t>(index)];
  for (const Instruction& ins : f.instructions.list) {
    if (ins.op == Op::GETGLOBAL || ins.op == Op::SETGLOBAL) {
      auto name = globalName(P, ins.Aux);
      if (name.ok()) names.insert(std::move(name).value());
    } else if (ins.op == Op::GETIMPORT && (ins.Aux >> 30) >= 1) {
      auto bytes = stringConstant(P, (ins.Aux >> 20) & 1023u);
      if (bytes.ok() && isIdentBytes(*bytes) && !isLuauKeyword(*bytes))
        names.insert(std::string(*bytes));
    }
    if (const closureCaptureInfo* c = f.closures.find(ins.PC)) children.push_back(c->child);
  }
  return true;
}

const std::set<std::string>& AnalysisContext::protoGlobals(int index) {
  auto it = globalsCache_.find(index);
  if (it != globalsCache_.end()) return it->second;
  const size_t count = bytecode.Protos.size();
  if (index < 0 || static_cast<size_t>(index) >= count) return globalsCache_[index];
  // A prototype's set is its own names and the sets of its children, so one walk in post-order
  // answers every prototype below `index` as well: each emitted closure asks again, and nested
  // closures would otherwise scan their descendants once per enclosing function. Sets already
  // known are taken whole. An explicit stack keeps deep nesting off the call stack.
  struct Frame {
    int proto;
    std::vector<int> children;
    size_t next = 0;
    std::set<std::string> names;
  };
  std::vector<Frame> stack;
  std::vector<char> onStack(count, 0);
  std::vector<int> entered;
  bool cyclic = false;
  auto enter = [&](int i) {
    Frame fr{i, {}, 0, {}};
    ownGlobals(i, fr.names, fr.children);
    onStack[static_cast<size_t>(i)] = 1;
    entered.push_back(i);
    stack.push_back(std::move(fr));
  };
  enter(index);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.children.size()) {
      const int c = top.children[top.next++];
      if (c < 0 || static_cast<size_t>(c) >= count) continue;
      if (auto known = globalsCache_.find(c); known != globalsCache_.end()) {
        top.names.insert(known->second.begin(), known->second.end());
      } else if (onStack[static_cast<size_t>(c)]) {
        cyclic = true;  // only a malformed chunk nests a closure in itself
      } else {
        enter(c);
      }
      continue;
    }
    Frame done = std::move(top);
    stack.pop_back();
    onStack[static_cast<size_t>(done.proto)] = 0;
    const std::set<std::string>& stored = globalsCache_[done.proto] = std::move(done.names);
    if (!stack.empty()) stack.back().names.insert(stored.begin(), stored.end());
  }
  if (cyclic) {
    // The sets along a cycle miss what the cycle leads back to: keep only the one asked for,
    // collected by a walk that follows every edge.
    for (int i : entered) globalsCache_.erase(i);
    std::set<std::string> names;
    std::set<int> visited;
    collectProtoGlobals(index, names, visited);
    return globalsCache_[index] = std::move(names);
  }
  return globalsCache_[index];
}

void AnalysisContext::collectProtoGlobals(int index, std::set<std::string>& names,
                                          std::set<int>& visited) {
  // An explicit stack keeps deep closure nesting off the call stack.
  std::vector<int> work{index};
  while (!work.empty()) {
    const int i = work.back();
    work.pop_back();
    if (i < 0 || static_cast<size_t>(i) >= bytecode.Protos.size() || visited.count(i)) continue;
    visited.insert(i);
    std::vector<int> children;
    ownGlobals(i, names, children);
    // Depth-first in pc order.
    for (auto c = children.rbegin(); c != children.rend(); ++c) work.push_back(*c);
  }
}

}  // namespace decompiler

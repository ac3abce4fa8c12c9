// Facts of every prototype of every fixture chunk, the graph invariants, and
// the parallel precomputation.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "code.h"

namespace decompiler {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> fixtureChunks() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(KESTRUNE_FIXTURES_DIR))
    if (entry.is_regular_file() && entry.path().extension() == ".luauc")
      out.push_back(entry.path());
  // Directory iteration has no specified order. Sorting fixes which chunks the k % 7 sample picks
  // and which fixture largeEmitter finds first.
  std::sort(out.begin(), out.end());
  return out;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool isRobloxChunk(const fs::path& p) {
  return p.filename().string().find(".roblox.") != std::string::npos;
}

// Returns null when the chunk does not parse, and callers skip such a file.
std::unique_ptr<Emitter> emitterFor(const fs::path& p) {
  auto bc = ParseBytecode(readFile(p));
  if (!bc.ok()) return nullptr;
  auto e = std::make_unique<Emitter>();
  e->bytecode = std::move(bc).value();
  e->roblox = isRobloxChunk(p);
  return e;
}

bool twoWay(Op op) {
  return isTestOp(op) || op == Op::FORNPREP || op == Op::FORNLOOP || op == Op::FORGLOOP;
}

// A failed ASSERT leaves only this helper, not the calling test, so the loop over prototypes goes
// on. The where text is what ties a failure to its chunk and prototype.
void checkInvariants(const Emitter& e, const Proto& p, const facts& f, const std::string& where) {
  const int exit = f.exitPC();
  ASSERT_EQ(exit, static_cast<int>(p.Code.size())) << where;
  for (const Instruction& ins : f.instructions.list) {
    auto succ = f.successors[ins.PC];
    ASSERT_FALSE(succ.empty()) << where << " pc " << ins.PC;
    for (int s : succ)
      EXPECT_TRUE(s == exit || f.instructions.has(s)) << where << " pc " << ins.PC << " -> " << s;
    // The order of the two successors matters as well as their number: the fall-through must be at
    // index 0 and the jump at index 1.
    if (twoWay(ins.op)) {
      ASSERT_EQ(succ.size(), 2u) << where;
      EXPECT_EQ(succ[0], ins.NextPC()) << where << " fall-through first at " << ins.PC;
    }
    // Successors and predecessors are separate tables, so each forward edge is looked up in the
    // predecessor list of its target.
    for (int s : succ) {
      auto pr = f.preds[s];
      EXPECT_NE(std::find(pr.begin(), pr.end(), ins.PC), pr.end()) << where;
    }
  }
  EXPECT_TRUE(f.successors[exit].empty()) << where;
  // Every pc reachable from 0 has a post-dominator join.
  for (int pc : reachable(f.successors, 0, -1, -1))
    EXPECT_TRUE(f.hasJoin(pc)) << where << " pc " << pc << " has no join";
  EXPECT_EQ(f.join(exit), exit) << where;
  // Latches close their loop with a back edge to the body start.
  for (const latchEntry& l : f.latches) {
    const Instruction* prep = f.instructionAt(l.prepPC);
    ASSERT_NE(prep, nullptr) << where;
    EXPECT_TRUE(forPrepOps.has(prep->op)) << where;
    // A preparation keeps its entry even when no loop instruction was matched to it. The pointer
    // is then null and there is no edge to check.
    if (!l.loop) continue;
    const int body = prep->NextPC();
    EXPECT_EQ(e.jumpTarget(p, *l.loop), body) << where;
    EXPECT_LE(body, l.loop->PC) << where << " latch is not a back edge";
  }
  for (size_t k = 0; k < f.backedges.heads().size(); ++k)
    for (const Instruction& b : f.backedges.lists()[k]) {
      // Equality is allowed because an instruction may jump to itself.
      EXPECT_LE(f.backedges.heads()[k], b.PC) << where;
    }
  // The builder shares one position table between liveness, joins and chains: its tables are
  // those the stand-alone analyses give over the record's graph.
  std::vector<int> nodes = f.pcOrder;
  // pcOrder holds instruction pcs only. The exit has to be added so that liveness also covers the
  // node where paths end.
  nodes.push_back(exit);
  auto [in, out] = liveness(nodes, f.successors, f.preds, f.uses, f.defs, f.kills);
  for (int pc : nodes) {
    EXPECT_EQ(in[pc], f.liveIn[pc]) << where << " live-in at " << pc;
    EXPECT_EQ(out[pc], f.liveOut[pc]) << where << " live-out at " << pc;
  }
  ASSERT_TRUE(f.defUse) << where;
  EXPECT_TRUE(*f.defUse == computeDefUse(f.pcOrder, f.successors, f.preds, f.uses, f.writes,
                                         p.Parameters, f.pcOrder.front()))
      << where;
  // Writes are a subset of defs apart from the loop variables.
  for (int pc : f.pcOrder) {
    const Instruction* ins = f.instructionAt(pc);
    // A loop instruction writes its variable only on the edge into the body, so the register is in
    // writes but not in defs. For a FORNLOOP with A = 2 that is register 4. These two opcodes
    // would therefore fail the subset check.
    if (ins->op != Op::FORNLOOP && ins->op != Op::FORGLOOP) {
      EXPECT_TRUE(f.writes[pc].andNot(f.defs[pc]).isZero()) << where << " pc " << pc;
    }
  }
}

TEST(Corpus, EveryPrototypeHasFacts) {
  auto chunks = fixtureChunks();
  // The minimum counts here and at the end keep the test from passing on an empty or misplaced
  // fixture directory, where the loops would check nothing.
  ASSERT_GT(chunks.size(), 100u);
  size_t protos = 0, robloxChunks = 0;
  for (size_t k = 0; k < chunks.size(); ++k) {
    const auto& path = chunks[k];
    auto e = emitterFor(path);
    if (!e) continue;  // the reader's own tests cover unreadable inputs
    robloxChunks += e->roblox;
    for (size_t i = 0; i < e->bytecode.Protos.size(); ++i) {
      auto f = e->getFacts(static_cast<int>(i));
      ASSERT_TRUE(f.ok()) << path << " proto " << i << ": " << f.error().Message;
      ++protos;
      // Facts are built for each prototype of a readable chunk, but the costlier invariants run
      // only on chunks 0, 7, 14 and so on. k counts unreadable chunks too.
      if (k % 7 == 0)
        checkInvariants(*e, e->bytecode.Protos[i], **f,
                        path.string() + " proto " + std::to_string(i));
    }
  }
  EXPECT_GT(protos, 1000u);
  EXPECT_GT(robloxChunks, 10u);
}

// A chunk with many prototypes: the prototypes of a fixture repeated.
std::unique_ptr<Emitter> largeEmitter(size_t minProtos) {
  for (const auto& path : fixtureChunks()) {
    auto e = emitterFor(path);
    if (!e || e->bytecode.Protos.size() < 4) continue;
    // The copy is needed because inserting a vector's own range into itself is not allowed: growth
    // would invalidate the source iterators.
    const auto base = e->bytecode.Protos;
    // Whole copies are appended, so the count can overshoot: five prototypes and a minimum of 48
    // give 50. Child indices are not shifted, so closures in the copies refer to prototypes of the
    // first copy.
    while (e->bytecode.Protos.size() < minProtos)
      e->bytecode.Protos.insert(e->bytecode.Protos.end(), base.begin(), base.end());
    return e;
  }
  return nullptr;
}

TEST(Precompute, SameFactsWithOneWorkerAndMany) {
  auto lazy = largeEmitter(48);
  ASSERT_TRUE(lazy);
  // With one worker the cache stays empty, so the getFacts calls below build each record on this
  // thread. That gives an independent result to compare with the records built by the workers.
  precomputeFactsWith(*lazy, 1);
  EXPECT_EQ(lazy->cachedFactCount(), 0u);  // one processor: nothing is built ahead
  for (int workers : {2, 8}) {
    auto par = largeEmitter(48);
    precomputeFactsWith(*par, workers);
    ASSERT_EQ(par->cachedFactCount(), par->bytecode.Protos.size());
    for (size_t i = 0; i < par->bytecode.Protos.size(); ++i) {
      auto a = lazy->getFacts(static_cast<int>(i));
      ASSERT_TRUE(a.ok());
      auto built = par->cachedFacts(static_cast<int>(i));
      ASSERT_TRUE(built);
      EXPECT_TRUE(**a == *built) << "proto " << i;
    }
  }
}

TEST(Precompute, SmallChunksStayLazy) {
  auto e = largeEmitter(15);
  ASSERT_TRUE(e);
  // largeEmitter can return more than asked, for example 16 from a fixture of four, so the list is
  // cut to exactly 15.
  e->bytecode.Protos.resize(15);
  // Child indices of 15 and above would point past the shortened list, so they are dropped.
  for (auto& p : e->bytecode.Protos)
    p.Children.erase(
        std::remove_if(p.Children.begin(), p.Children.end(), [](int c) { return c >= 15; }),
        p.Children.end());
  precomputeFactsWith(*e, 8);
  EXPECT_EQ(e->cachedFactCount(), 0u);
}

TEST(Precompute, WorkerFailuresStayInTheWorker) {
  auto e = largeEmitter(20);
  ASSERT_TRUE(e);
  Emitter& em = *e;
  // The callback replaces the normal builder and fails in three ways: a standard exception, a
  // thrown value of another type and a returned error. Each must leave just its own slot empty
  // while the other records are still built.
  precomputeFactsWith(em, 4, [&em](int i) -> Result<std::shared_ptr<facts>> {
    if (i == 3) throw std::runtime_error("worker blew up");
    if (i == 5) throw 42;
    if (i == 7) return DecompileError("boom");
    return em.computeFacts(i);
  });
  EXPECT_EQ(em.cachedFacts(3), nullptr);
  EXPECT_EQ(em.cachedFacts(5), nullptr);
  EXPECT_EQ(em.cachedFacts(7), nullptr);
  EXPECT_EQ(em.cachedFactCount(), em.bytecode.Protos.size() - 3);
  // The request's own thread rebuilds the missing records.
  EXPECT_TRUE(em.getFacts(3).ok());
  // getFacts does not go through the failing callback, so record 3 now builds normally and is
  // stored in the cache.
  EXPECT_NE(em.cachedFacts(3), nullptr);
}

TEST(Precompute, BadPrototypeReportsOnTheRequestThread) {
  auto e = largeEmitter(20);
  ASSERT_TRUE(e);
  // Prototype 9 jumps past its code.
  Proto& bad = e->bytecode.Protos[9];
  // A jump counts from the following word, so the target is 0 + 1 + 40 = 41 in a code of two
  // words.
  bad.Code = {kestrune_test::AD(Op::JUMP, 0, 40), kestrune_test::ABC(Op::RETURN, 0, 1, 0)};
  // The line data belonged to the replaced code.
  bad.LineInfo.clear();
  precomputeFactsWith(*e, 4);
  EXPECT_EQ(e->cachedFacts(9), nullptr);
  // Repeated prototypes are separate copies, so breaking number 9 costs exactly one record.
  EXPECT_EQ(e->cachedFactCount(), e->bytecode.Protos.size() - 1);
  // The failed record was not cached, so this call computes it again and returns the error to the
  // caller.
  auto f = e->getFacts(9);
  ASSERT_FALSE(f.ok());
  EXPECT_EQ(f.error().Message, "Invalid control-flow target at word 0");
}

}  // namespace
}  // namespace decompiler

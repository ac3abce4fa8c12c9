// What restoring inlined calls costs a whole request:
// - the whole fixture corpus decompiled with the de-inlining search and rewrite, and with the
//   level decided but nothing searched (the arg: 1 = de-inlining on, 0 = off);
// - one chunk of 500 small local functions each inlined 10 times (bench/data/inlined_500x10.luau,
//   compiled at level 2), the same two ways, and the level detection with the rewrite alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corpus.h"
#include "deinline/deinline.h"
#include "pipeline/pipeline.h"

namespace {

using namespace decompiler;

using chunk = CorpusChunk;

const std::vector<chunk>& corpus() { return fixtureCorpus(); }

const std::string& inlined500() {
  static const std::string data = readBenchFile(std::filesystem::path(KESTRUNE_SOURCE_DIR) /
                                                "bench" / "data" / "inlined_500x10.O2g1.luauc");
  return data;
}

DeinlineMode modeOf(const benchmark::State& state) {
  return state.range(0) ? DeinlineMode::Rewrite : DeinlineMode::LevelOnly;
}

void BM_CorpusDecompile(benchmark::State& state) {
  const auto& chunks = corpus();
  const DeinlineMode mode = modeOf(state);
  int64_t ok = 0;
  for (auto _ : state) {
    ok = 0;
    for (const chunk& c : chunks) {
      auto out = decompileUncachedWithMode(c.data, c.roblox, "", "roblox", false, false, mode);
      ok += out.ok();
      benchmark::DoNotOptimize(out);
    }
  }
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["succeeded"] = static_cast<double>(ok);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chunks.size()));
}
BENCHMARK(BM_CorpusDecompile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Inlined500x10Decompile(benchmark::State& state) {
  const std::string& data = inlined500();
  const DeinlineMode mode = modeOf(state);
  size_t size = 0;
  for (auto _ : state) {
    auto out = decompileUncachedWithMode(data, false, "", "roblox", false, false, mode);
    if (!out.ok()) {
      state.SkipWithError("decompile failed");
      return;
    }
    size = out.value().size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Inlined500x10Decompile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The level detection alone: scan, search and rewrite of the parsed chunk.
void BM_Inlined500x10Detect(benchmark::State& state) {
  auto parsed = ParseBytecode(inlined500());
  if (!parsed.ok()) {
    state.SkipWithError("parse failed");
    return;
  }
  const Bytecode original = std::move(parsed).value();
  for (auto _ : state) {
    state.PauseTiming();
    Bytecode bc = original;
    state.ResumeTiming();
    auto d = detectOptimizeLevelForDecompileWithDecoded(bc, false);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_Inlined500x10Detect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

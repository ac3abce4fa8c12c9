// Decompiles the whole fixture corpus in one process, cache cleared before
// every round. Reports chunks per second, how many chunks succeeded, and the
// process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corpus.h"
#include "pipeline/pipeline.h"

namespace {

using chunk = decompiler::CorpusChunk;

const std::vector<chunk>& corpus() { return decompiler::fixtureCorpus(); }

double peakResidentMiB() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void BM_DecompileCorpus(benchmark::State& state) {
  const auto& chunks = corpus();
  int64_t ok = 0;
  for (auto _ : state) {
    decompiler::ClearCache();
    ok = 0;
    for (const chunk& c : chunks) {
      auto r = decompiler::DecompileWithOptions(c.data, c.roblox, "", "", false, false);
      if (r.ok()) ++ok;
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chunks.size()));
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["succeeded"] = static_cast<double>(ok);
  state.counters["chunks_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * static_cast<int64_t>(chunks.size())),
      benchmark::Counter::kIsRate);
  state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_DecompileCorpus)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

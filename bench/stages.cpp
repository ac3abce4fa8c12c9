// Where a request's time goes: the O2g1 chunks of the fixture corpus decompiled one after the
// other, cache bypassed, with the CPU time of every pipeline stage added up (parse, decoding and
// level detection, analysis, translation and structuring, each script-wide text pass, output
// assembly). Each counter is the stage's CPU milliseconds per round over the whole corpus;
// "total_ms" is their sum.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/text.h"
#include "corpus.h"
#include "pipeline/pipeline.h"

namespace {

const std::vector<std::string>& corpus() {
  static const std::vector<std::string> chunks = [] {
    std::vector<std::string> out;
    for (const decompiler::CorpusChunk& c : decompiler::fixtureCorpus())
      if (decompiler::endsWith(c.name, ".O2g1.luauc")) out.push_back(c.data);
    return out;
  }();
  return chunks;
}

int64_t threadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Adds the CPU time since the previous mark to the stage that just ended.
class cpuStages final : public decompiler::StageClock {
 public:
  void start() { last_ = threadCpuNs(); }
  void stageDone(std::string_view stage) override {
    const int64_t now = threadCpuNs();
    totals_[std::string(stage)] += now - last_;
    last_ = now;
  }
  const std::map<std::string, int64_t>& totals() const { return totals_; }

 private:
  int64_t last_ = 0;
  std::map<std::string, int64_t> totals_;
};

void BM_CorpusStages(benchmark::State& state) {
  const auto& chunks = corpus();
  if (chunks.empty()) {
    state.SkipWithError("no O2g1 chunks under the fixtures directory");
    return;
  }
  cpuStages clock;
  decompiler::StageClock* previous = decompiler::SetStageClock(&clock);
  int64_t failed = 0;
  for (auto _ : state) {
    failed = 0;
    for (const std::string& c : chunks) {
      clock.start();
      auto r = decompiler::decompileUncachedWithMode(c, false, "", "roblox", false, false);
      if (!r.ok()) ++failed;
      benchmark::DoNotOptimize(r);
    }
  }
  decompiler::SetStageClock(previous);
  const double rounds = static_cast<double>(state.iterations());
  double total = 0;
  for (const auto& [stage, ns] : clock.totals()) {
    const double ms = static_cast<double>(ns) / 1e6 / rounds;
    state.counters[stage + "_ms"] = ms;
    total += ms;
  }
  state.counters["total_ms"] = total;
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_CorpusStages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

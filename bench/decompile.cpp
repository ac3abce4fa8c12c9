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

#include "pipeline/pipeline.h"

namespace {

struct chunk {
  std::string data;
  bool roblox = false;
};

const std::vector<chunk>& corpus() {
  static const std::vector<chunk> chunks = [] {
    std::vector<chunk> out;
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(KESTRUNE_FIXTURES_DIR, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file() && it->path().extension() == ".luauc") paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      chunk c;
      c.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      c.roblox = p.filename().string().find(".roblox.") != std::string::npos;
      out.push_back(std::move(c));
    }
    return out;
  }();
  return chunks;
}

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

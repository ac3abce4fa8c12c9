// Growth with program size: the synthetic programs written by bench/scaling_programs.py (flat
// code, deep nesting, one huge function, many small functions at 1,000 / 10,000 / 100,000
// source lines), decompiled with the cache bypassed. Reports the process CPU time per chunk and
// the peak of live heap bytes during the request, in MiB and as a multiple of the chunk's size.
//
//   bench/scaling_programs.py DIR --compiler luau-compile [--large]
//   KESTRUNE_SCALING_DIR=DIR build/bench_scaling
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"

// Live and peak heap bytes through operator new/delete (the decompiler allocates only there).
namespace {
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

void* countedAlloc(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const int64_t live = gLive.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                       static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = gPeak.load(std::memory_order_relaxed);
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return p;
}

void countedFree(void* p) noexcept {
  if (!p) return;
  gLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

void* operator new(size_t n) { return countedAlloc(n); }
void* operator new[](size_t n) { return countedAlloc(n); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, size_t) noexcept { countedFree(p); }
void operator delete[](void* p, size_t) noexcept { countedFree(p); }

namespace {

void decompileChunk(benchmark::State& state, const std::string& data) {
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = gLive.load();
    gPeak.store(before);
    auto r = decompiler::decompileUncachedWithMode(data, false, "", "roblox", false, false);
    peak = std::max(peak, gPeak.load() - before);
    if (!r.ok()) {
      state.SkipWithError(r.error().Message.c_str());
      return;
    }
    benchmark::DoNotOptimize(r);
  }
  state.counters["chunk_KiB"] = static_cast<double>(data.size()) / 1024.0;
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["peak_per_chunk_byte"] =
      static_cast<double>(peak) / static_cast<double>(std::max<size_t>(data.size(), 1));
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = std::getenv("KESTRUNE_SCALING_DIR");
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  if (dir)
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      if (it->path().extension() == ".luauc") paths.push_back(it->path());
  // By shape, then by size.
  std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
    const std::string x = a.stem().stem().string(), y = b.stem().stem().string();
    const auto cut = [](const std::string& s) {
      const size_t u = s.rfind('_');
      return std::make_pair(s.substr(0, u), std::atol(s.c_str() + u + 1));
    };
    return cut(x) < cut(y);
  });
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool large = data.size() > (1u << 20);
    auto* b = benchmark::RegisterBenchmark(p.stem().stem().string().c_str(),
                                           [data](benchmark::State& s) { decompileChunk(s, data); });
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    if (large) b->Iterations(1);
  }
  if (paths.empty())
    benchmark::RegisterBenchmark("scaling", [](benchmark::State& s) {
      s.SkipWithError("set KESTRUNE_SCALING_DIR to the output of bench/scaling_programs.py");
      for (auto _ : s) {
      }
    });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The one-time load of the embedded Roblox API dump: gzip decompression and parsing, and the heap
// memory the parsed dump holds. Also one decompile of a mid-sized Roblox script, the yardstick
// for the load's cost.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "pipeline/pipeline.h"
#include "types/internal.h"

// Live heap bytes, counted by replacing the global allocation functions of this program.
namespace {
std::atomic<int64_t> liveBytes{0};
}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  liveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using decompiler::embeddedRobloxAPIDump;
using decompiler::LoadRobloxAPIDump;
using decompiler::RobloxAPIDump;

void BM_LoadEmbeddedAPIDump(benchmark::State& state) {
  int64_t held = 0;
  size_t classes = 0;
  for (auto _ : state) {
    const int64_t before = liveBytes.load();
    auto dump = LoadRobloxAPIDump(embeddedRobloxAPIDump());
    held = liveBytes.load() - before;
    if (!dump.ok()) {
      state.SkipWithError("the embedded dump does not load");
      return;
    }
    classes = dump->Classes.size();
    benchmark::DoNotOptimize(dump);
  }
  state.counters["compressed_KiB"] = static_cast<double>(embeddedRobloxAPIDump().size()) / 1024.0;
  state.counters["classes"] = static_cast<double>(classes);
  state.counters["held_KiB"] = static_cast<double>(held) / 1024.0;
}
BENCHMARK(BM_LoadEmbeddedAPIDump)->Unit(benchmark::kMillisecond);

// Decompression alone, to split the load's time.
void BM_InflateEmbeddedAPIDump(benchmark::State& state) {
  auto in = embeddedRobloxAPIDump();
  std::string out(4 << 20, '\0');
  size_t total = 0;
  for (auto _ : state) {
    z_stream zs{};
    inflateInit2(&zs, 16 + MAX_WBITS);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END) {
      state.SkipWithError("inflate failed");
      inflateEnd(&zs);
      return;
    }
    total = zs.total_out;
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["text_KiB"] = static_cast<double>(total) / 1024.0;
}
BENCHMARK(BM_InflateEmbeddedAPIDump)->Unit(benchmark::kMillisecond);

// One decompile of a Roblox script from the fixtures, result cache cleared each time.
void BM_DecompileRobloxScript(benchmark::State& state) {
  std::ifstream in(std::string(KESTRUNE_FIXTURES_DIR) + "/roblox/round_system.O2g1.luauc",
                   std::ios::binary);
  const std::string data(std::istreambuf_iterator<char>(in), {});
  for (auto _ : state) {
    decompiler::ClearCache();
    auto r = decompiler::DecompileWithOptions(data, false, "", "", false, false);
    if (!r.ok()) {
      state.SkipWithError("decompile failed");
      return;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DecompileRobloxScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Parses every fixture chunk and decodes every prototype.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bytecode.h"
#include "core/opcodes.h"

namespace {

// Times two things: parsing the fixture chunks and decoding their prototypes, and decoding one
// generated prototype at several sizes. The chunks are read from disk once, on the first call to
// chunks(), which comes before the timed loop, so file reading stays out of the figures. Each
// chunk carries a flag taken from its file name, and the decoder receives it along with every
// prototype of that chunk.
struct Chunk {
  std::string data;
  bool roblox;
};

const std::vector<Chunk>& chunks() {
  static const std::vector<Chunk> all = [] {
    std::vector<Chunk> out;
    std::filesystem::path root(KESTRUNE_FIXTURES_DIR);
    // A missing fixtures directory gives an empty list, which the benchmark reports as a skip;
    // iterating over a missing path would throw instead.
    if (!std::filesystem::exists(root)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (!e.is_regular_file() || e.path().extension() != ".luauc") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      out.push_back(
          {std::move(data), e.path().filename().string().find(".roblox.") != std::string::npos});
    }
    return out;
  }();
  return all;
}

void BM_ParseAndDecodeFixtures(benchmark::State& state) {
  const auto& all = chunks();
  if (all.empty()) {
    state.SkipWithError("no fixtures");
    return;
  }
  // Size of one round over the corpus; multiplied by the iteration count below, it gives the
  // throughput.
  int64_t bytes = 0;
  for (const Chunk& c : all) bytes += static_cast<int64_t>(c.data.size());
  for (auto _ : state) {
    size_t instructions = 0;
    for (const Chunk& c : all) {
      auto bc = decompiler::ParseBytecode(c.data);
      if (!bc.ok()) {
        state.SkipWithError("a fixture failed to parse");
        return;
      }
      for (const auto& p : bc->Protos) {
        auto d = decompiler::decodeInstructions(c.roblox, p);
        // A prototype that fails to decode adds nothing to the sum, whereas a chunk that fails to
        // parse ends the benchmark.
        if (d.ok()) instructions += d->size();
      }
    }
    benchmark::DoNotOptimize(instructions);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["chunks"] = static_cast<double>(all.size());
}
BENCHMARK(BM_ParseAndDecodeFixtures)->Unit(benchmark::kMillisecond);

// One large synthetic prototype: linear time in the number of code words.
void BM_DecodeLargeProto(benchmark::State& state) {
  decompiler::Proto p;
  // Two code words in a period of three, so 1,024 words hold 342 of the first and 682 of the
  // second.
  for (int64_t i = 0; i < state.range(0); ++i)
    p.Code.push_back(i % 3 == 0 ? 0x0000010Cu : 0x00000206u);
  for (auto _ : state) {
    auto d = decompiler::decodeInstructions(false, p);
    benchmark::DoNotOptimize(d);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeLargeProto)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Complexity();

}  // namespace

BENCHMARK_MAIN();

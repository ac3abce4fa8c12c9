// The cost of type inference on the whole fixture corpus:
// - BM_CorpusSmartTypes: every chunk decompiled with the built-in "roblox" system (arg 1) and with
//   "none" (arg 0), cache cleared before every round; the difference is what types cost a request.
// - BM_ResolveParamTypes / BM_InferReturnTypes: parameter-type resolution and return-type
//   inference alone over every prototype of the corpus (facts, with parameter types from the
//   built-in system, built once beforehand), with the built-in system (arg 1) and without one
//   (arg 0). Requests infer return types only for functions with parameter types or the native
//   attribute; here every prototype is asked, so the figure is an upper bound.
#include "types/types.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "corpus.h"
#include "pipeline/pipeline.h"

namespace {

using namespace decompiler;

using chunk = CorpusChunk;

const std::vector<chunk>& corpus() { return fixtureCorpus(); }

const char* systemOf(const benchmark::State& state) { return state.range(0) ? "roblox" : "none"; }

const ExternalTypeDetector* detectorOf(const benchmark::State& state) {
  return state.range(0) ? LookupExternalTypeDetector("roblox") : nullptr;
}

void BM_CorpusSmartTypes(benchmark::State& state) {
  const auto& chunks = corpus();
  const char* types = systemOf(state);
  IsRobloxClassName("Part");  // the API dump is loaded once per process, not timed here
  int64_t ok = 0;
  for (auto _ : state) {
    ClearCache();
    ok = 0;
    for (const chunk& c : chunks) {
      auto r = DecompileWithOptions(c.data, c.roblox, "", types, false, false);
      if (r.ok()) ++ok;
      benchmark::DoNotOptimize(r);
    }
  }
  ClearCache();
  state.SetLabel(types);
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["succeeded"] = static_cast<double>(ok);
  state.counters["chunks_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * static_cast<int64_t>(chunks.size())),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CorpusSmartTypes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every prototype of the corpus that has facts, with its record built once.
struct analysedProto {
  std::shared_ptr<AnalysisContext> ctx;
  int index = 0;
  std::shared_ptr<facts> f;
};

const std::vector<analysedProto>& analysedCorpus() {
  static const std::vector<analysedProto> protos = [] {
    std::vector<analysedProto> out;
    for (const chunk& c : corpus()) {
      auto bc = ParseBytecode(c.data);
      if (!bc.ok()) continue;
      std::shared_ptr<AnalysisContext> ctx = NewAnalysisContext(std::move(*bc), c.roblox);
      ctx->typeDetector = LookupExternalTypeDetector("roblox");
      ctx->resolveParamTypes = resolveParamTypes;
      for (size_t i = 0; i < ctx->bytecode.Protos.size(); ++i) {
        auto f = ctx->computeFacts(static_cast<int>(i));
        if (f.ok()) out.push_back({ctx, static_cast<int>(i), *f});
      }
    }
    return out;
  }();
  return protos;
}

void BM_ResolveParamTypes(benchmark::State& state) {
  const auto& protos = analysedCorpus();
  const ExternalTypeDetector* detector = detectorOf(state);
  int64_t typed = 0;
  for (auto _ : state) {
    typed = 0;
    for (const analysedProto& p : protos) {
      auto types =
          resolveParamTypes(*p.f, detector, p.ctx->bytecode.Protos[static_cast<size_t>(p.index)]);
      typed += types ? 1 : 0;
      benchmark::DoNotOptimize(types);
    }
  }
  state.SetLabel(systemOf(state));
  state.counters["protos"] = static_cast<double>(protos.size());
  state.counters["typed"] = static_cast<double>(typed);
}
BENCHMARK(BM_ResolveParamTypes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_InferReturnTypes(benchmark::State& state) {
  const auto& protos = analysedCorpus();
  const ExternalTypeDetector* detector = detectorOf(state);
  int64_t known = 0;
  for (auto _ : state) {
    known = 0;
    for (const analysedProto& p : protos) {
      InferredType t = inferProtoReturnType(
          *p.f, p.f->summary, p.ctx->bytecode.Protos[static_cast<size_t>(p.index)], detector);
      known += t.Kind != TypeKind::Any ? 1 : 0;
      benchmark::DoNotOptimize(t);
    }
  }
  state.SetLabel(systemOf(state));
  state.counters["protos"] = static_cast<double>(protos.size());
  state.counters["known"] = static_cast<double>(known);
}
BENCHMARK(BM_InferReturnTypes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

// Per-request caches of facts records, call summaries and written upvalues,
// and the parallel precomputation of every prototype's facts.
#include <vector>

#include "analysis/analysis.h"
#include "analysis/facts.h"
#include "core/processors.h"
#include "core/workpool.h"

namespace decompiler {

Result<std::shared_ptr<const facts>> AnalysisContext::getFacts(int index) {
  auto it = factCache_.find(index);
  if (it != factCache_.end()) return it->second;
  KR_ASSIGN_OR_RETURN(std::shared_ptr<const facts> f, computeFacts(index));
  factCache_[index] = f;
  return f;
}

std::shared_ptr<const facts> AnalysisContext::cachedFacts(int index) const {
  auto it = factCache_.find(index);
  return it == factCache_.end() ? nullptr : it->second;
}

int availableProcessors() { return AvailableProcessors(); }

void precomputeFactsWith(AnalysisContext& e, int processors, const FactsBuilder& build) {
  const int n = static_cast<int>(e.bytecode.Protos.size());
  if (n < kParallelFactsThreshold || processors < 2) return;
  std::vector<std::shared_ptr<facts>> slots(static_cast<size_t>(n));
  // A failure leaves the slot empty; the request's own thread rebuilds the record later and
  // reports the error there.
  ParallelFor(n, processors, [&](int i) {
    try {
      auto r = build ? build(i) : e.computeFacts(i);
      if (r.ok()) slots[static_cast<size_t>(i)] = std::move(r).value();
    } catch (...) {
    }
  });
  for (int i = 0; i < n; ++i)
    if (slots[static_cast<size_t>(i)]) e.factCache_[i] = std::move(slots[static_cast<size_t>(i)]);
}

void AnalysisContext::precomputeFacts() { precomputeFactsWith(*this, availableProcessors(), {}); }

void AnalysisContext::releaseFacts(int index) {
  auto it = factCache_.find(index);
  if (it == factCache_.end()) return;
  releasedSummaries_[index] = it->second->summary;
  (void)writtenUpvalues(index);  // answered from the record while it is there
  factCache_.erase(index);
}

std::pair<ProtoSummary, bool> AnalysisContext::protoSummary(int index) {
  if (index < 0 || static_cast<size_t>(index) >= bytecode.Protos.size())
    return {ProtoSummary{}, false};
  if (!factCache_.count(index))
    if (auto kept = releasedSummaries_.find(index); kept != releasedSummaries_.end())
      return {kept->second, true};
  auto f = getFacts(index);
  if (!f.ok()) return {ProtoSummary{}, false};
  return {(*f)->summary, true};
}

Result<std::set<int>> AnalysisContext::writtenUpvalues(int index, const std::set<int>* visiting) {
  auto hit = writtenCache_.find(index);
  if (hit != writtenCache_.end()) return hit->second;
  KR_ASSIGN_OR_RETURN(std::shared_ptr<const facts> f, getFacts(index));
  std::set<int> result;
  for (const Instruction& ins : f->instructions.list)
    if (ins.op == Op::SETUPVAL) result.insert(ins.B);
  std::set<int> inner = visiting ? *visiting : std::set<int>{};
  inner.insert(index);
  for (size_t k = 0; k < f->closures.size(); ++k) {
    const closureCaptureInfo& c = f->closures.entries()[k];
    std::set<int> childWritten;
    if (c.child == index || (visiting && visiting->count(c.child))) {
      for (size_t j = 0; j < c.captures.size(); ++j) childWritten.insert(static_cast<int>(j));
    } else {
      KR_ASSIGN_OR_RETURN(childWritten, writtenUpvalues(c.child, &inner));
    }
    for (size_t j = 0; j < c.captures.size(); ++j)
      if (c.captures[j].A == kCaptureUpvalue && childWritten.count(static_cast<int>(j)))
        result.insert(c.captures[j].B);
  }
  writtenCache_[index] = result;
  return result;
}

const std::set<int>* AnalysisContext::cachedWrittenUpvalues(int index) const {
  auto it = writtenCache_.find(index);
  return it == writtenCache_.end() ? nullptr : &it->second;
}

}  // namespace decompiler

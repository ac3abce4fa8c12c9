// Prototype summaries: call summary, registers holding one closure for their
// whole life, and the nested prototype a register holds at a pc.
#include <vector>

#include "analysis/analysis.h"
#include "analysis/facts.h"

namespace decompiler {

// A return count of -1 stands for an open number of values. RETURNs with B = 1 and B = 3 give a
// minimum of 0 and a maximum of 2; with no RETURN in the order both are 0.
ProtoSummary analyzeProtoSummary(const DecodedInstructions& instructions,
                                 std::span<const int> order, const Proto& proto) {
  ProtoSummary s;
  s.Parameters = proto.Parameters;
  s.Variadic = proto.Variadic;
  s.MinReturns = s.MaxReturns = -1;
  bool seen = false;
  for (int pc : order) {
    const Instruction* ins = instructions.find(pc);
    if (!ins || ins->op != Op::RETURN) continue;
    // One open RETURN makes both bounds unknown, whatever the others say, so the scan can stop.
    if (ins->B == 0) {
      s.MinReturns = s.MaxReturns = -1;
      return s;
    }
    const int k = ins->B - 1;
    if (!seen) {
      s.MinReturns = s.MaxReturns = k;
      seen = true;
    } else {
      s.MinReturns = std::min(s.MinReturns, k);
      s.MaxReturns = std::max(s.MaxReturns, k);
    }
  }
  if (!seen) s.MinReturns = s.MaxReturns = 0;
  return s;
}

// Maps each of 256 registers to the child prototype it holds, or -1; nullopt when no register
// qualifies. The writes and refs of the record must be filled first.
std::optional<std::vector<int>> immutableClosureRegs(const facts* f, const Proto& proto) {
  if (!f || f->closures.empty()) return std::nullopt;
  std::vector<int> writeCount(256, 0);
  for (int pc : f->pcOrder)
    f->writes[pc].forEach([&](int r) { ++writeCount[static_cast<size_t>(r)]; });
  std::vector<int> out(256, -1);
  bool any = false;
  for (size_t i = 0; i < f->closures.size(); ++i) {
    const Instruction* ins = f->instructions.find(f->closures.pcs()[i]);
    if (!ins) continue;
    const int c = ins->A;
    // A parameter already has a value on entry, so even a single closure write would not cover its
    // whole life.
    if (c < proto.Parameters || c < 0 || c > 255) continue;
    if (writeCount[static_cast<size_t>(c)] != 1 || f->refs.has(c)) continue;
    out[static_cast<size_t>(c)] = f->closures.entries()[i].child;
    any = true;
  }
  if (!any) return std::nullopt;
  return out;
}

// Tries the whole-life table first, then asks whether a single definition reaches this pc and is a
// closure.
std::pair<int, bool> closureProtoAtPC(const facts* f, int reg, int pc, const Proto& proto) {
  if (!f || f->closures.empty()) return {-1, false};
  int held = f->immutableClosure(reg);
  if (held >= 0) return {held, true};
  const DefUse* chains = f->defUse.get();
  DefUse local;
  if (!chains && !f->pcOrder.empty()) {
    // Without stored chains they are computed for this query and dropped afterwards, so repeated
    // calls repeat the whole analysis.
    local = computeDefUse(f->pcOrder, f->successors, f->preds, f->uses, f->writes, proto.Parameters,
                          f->pcOrder.front());
    chains = &local;
  }
  auto [def, ok] = SingleDef(chains, pc, reg);
  if (ok && def != -1) {
    if (const closureCaptureInfo* info = f->closures.find(def)) return {info->child, true};
  }
  return {-1, false};
}

}  // namespace decompiler

// Steps of the facts builder shared between the analysis units (not for other folders).
#pragma once

#include <span>

#include "analysis/analysis.h"
#include "analysis/facts.h"

namespace decompiler {

// Fills refs, captured, exposedIn/Out, reused, reusedAtClose, reusedClosePCs,
// reusedCaptures and shared from the record's instructions, graph, uses, writes
// and closures. `nodes` is pcOrder followed by the exit pc.
void analyzeCaptures(facts& f, std::span<const int> nodes, const Proto& proto);

}  // namespace decompiler

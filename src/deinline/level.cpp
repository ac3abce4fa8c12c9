// The optimisation level and its directive line.
#include "deinline/deinline.h"

namespace decompiler {

std::string_view OptimizeLevel::Directive() const {
  switch (Level) {
    case 0:
      return "--!optimize 0";
    case 1:
      return "--!optimize 1";
    case 2:
      return "--!optimize 2";
    default:
      return {};
  }
}

// The signal scan and the de-inlining arrive with their subsystem; until then the level is not
// determined and no prototype is touched.
OptimizeDetection detectOptimizeLevelForDecompileWithDecoded(Bytecode&, bool) {
  return OptimizeDetection{};
}

}  // namespace decompiler

// The naming passes the rest of the decompiler runs: per function after the closure debug hints,
// and the script-wide ones.
#include <utility>

#include "naming/naming.h"
#include "naming/refine.h"

namespace decompiler {

Lines renameDebugHints(Lines lines, std::string_view prefix, const std::set<std::string>& reserved,
                       const std::vector<closureDebugHint>& hints, bool anyDebugName) {
  return renameLocals(std::move(lines), prefix, "", reserved, true, hints, anyDebugName);
}

Lines RenameSemanticLocalsForScript(Lines lines, std::string_view prefix,
                                    std::string_view scriptName) {
  lines = collapseDeadMultiAssignInit(std::move(lines), prefix);
  lines = renameLocals(std::move(lines), prefix, scriptName, {}, false, {}, false);
  return refineSemanticNames(std::move(lines), prefix);
}

}  // namespace decompiler

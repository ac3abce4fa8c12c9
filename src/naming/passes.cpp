// The naming passes the rest of the decompiler runs: per function after the closure debug hints,
// and the script-wide ones.
#include <utility>

#include "naming/internal.h"
#include "naming/naming.h"
#include "naming/refine.h"
#include "naming/refine_internal.h"

namespace decompiler {

Lines renameDebugHints(Lines lines, std::string_view prefix, const std::set<std::string>& reserved,
                       const std::vector<closureDebugHint>& hints, bool anyDebugName) {
  return renameLocals(std::move(lines), prefix, "", reserved, true, hints, anyDebugName);
}

Lines RenameSemanticLocalsForScript(Lines lines, std::string_view prefix,
                                    std::string_view scriptName) {
  lines = collapseDeadMultiAssignInit(std::move(lines), prefix);
  if (lines.empty()) return lines;
  // Both passes work on one index of the lines, kept current through every edit.
  IndexedLines indexed(lines, prefix);
  renameScriptLocals(indexed, scriptName);
  return refineSemanticNames(std::move(lines), std::move(indexed));
}

}  // namespace decompiler

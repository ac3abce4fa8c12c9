// Naming and clean-up passes: what other folders may use.
//
// Every pass here takes a list of output lines and gives a new one; none of them fails. When a
// pass cannot decide, the lines stay as they were.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/linelist.h"
#include "core/text.h"

namespace decompiler {

// A naming hint for a register local, gathered during emission.
struct closureDebugHint {
  std::string reg;      // the register local's name as written
  std::string name;     // the debug name it should get
  bool native = false;  // a closure of a native prototype
  bool isFunc = false;  // the value is a function
};

// The caller's script name as a Luau identifier, or "" when it cannot be one.
std::string sanitizeScriptName(std::string_view name);

// Script-wide semantic renaming of register locals (first script-wide pass).
Lines RenameSemanticLocalsForScript(Lines lines, std::string_view prefix,
                                    std::string_view scriptName);

// Removal of needless temporaries (second script-wide pass).
Lines eliminateTempVars(Lines lines, std::string_view prefix, bool anyLineInfo);

// Per-function renaming of register locals after the closure debug hints.
Lines renameDebugHints(Lines lines, std::string_view prefix, const std::set<std::string>& reserved,
                       const std::vector<closureDebugHint>& hints, bool anyDebugName);

}  // namespace decompiler

// Naming and clean-up passes: what other folders may use.
//
// Every pass here takes a list of output lines and gives a new one; none of them fails. When a
// pass cannot decide, the lines stay as they were.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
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

// ---- Names from assigned expressions -------------------------------------------------

// A variable name suggested by the right-hand side of an assignment (Roblox idioms and plain
// field paths), or "" when none applies. Pure.
std::string inferNameFromRHS(std::string_view expr);

// Names a local holding a table after the single table key under which the lines [from, to)
// store it; "" when there is none or the keys disagree.
std::string inferTableFieldAlias(const std::vector<std::string>& lines, int from, int to,
                                 std::string_view name, std::string_view prefix);

// ---- Promotion of reassignments and names in use --------------------------------------

// Whether the plain assignment `name = rhs` at line i (indentation `depth`) may become a new
// local declaration: the earlier variable is declared in the same block, no function written in
// between sees it, and the enclosing function has room for one more local. With allowSelfRef
// false the statement must not read the name.
bool canPromoteDeadRegAssign(const Lines& lines, int i, int depth, std::string_view name,
                             std::string_view rhs, bool allowSelfRef);

// The Luau keywords and every name the lines use (not fields, table keys or generated names).
std::set<std::string> collectReserved(const Lines& lines, std::string_view prefix);

// ---- Script name and module table ----------------------------------------------------

// The caller's script name as a Luau identifier, or "" when it cannot be one.
std::string sanitizeScriptName(std::string_view name);

// The line and register of the value the script's final top-level `return` gives back, or
// (-1, "") when there is none.
std::pair<int, std::string> findModuleReturn(const Lines& lines, std::string_view prefix);

// The register of a constructor call "rN.new(...)" or "rN:new(...)" spanning the whole text, or
// "" when the text is not one.
std::string matchConstructorCall(std::string_view expr, std::string_view prefix);

// ---- Register-local renaming ---------------------------------------------------------

// Writes the functions of classes ("Cls.__index = Cls") in method syntax: "function Cls.m(p, ...)"
// becomes "function Cls:m(...)" with `self` for p. Edits the list in place and returns it.
Lines convertClassMethods(Lines lines, std::string_view prefix,
                          const std::set<std::string>& reserved);

// Gives register locals readable names: per function from the debug hints, or over the whole
// script (scriptName set, perFunction false) from their assigned expressions and the script name.
Lines renameLocals(Lines lines, std::string_view prefix, std::string_view scriptName,
                   const std::set<std::string>& reserved, bool perFunction,
                   const std::vector<closureDebugHint>& hints, bool anyDebugName);

// Script-wide semantic renaming of register locals (first script-wide pass).
Lines RenameSemanticLocalsForScript(Lines lines, std::string_view prefix,
                                    std::string_view scriptName);

// Removal of needless temporaries (second script-wide pass).
Lines eliminateTempVars(Lines lines, std::string_view prefix, bool anyLineInfo);

// Per-function renaming of register locals after the closure debug hints.
Lines renameDebugHints(Lines lines, std::string_view prefix, const std::set<std::string>& reserved,
                       const std::vector<closureDebugHint>& hints, bool anyDebugName);

}  // namespace decompiler

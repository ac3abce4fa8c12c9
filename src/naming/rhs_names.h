// Names read off the expression assigned to a register local.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace decompiler {

// A variable name suggested by the right-hand side of an assignment (Roblox
// idioms and plain field paths), or "" when none applies. Pure.
std::string inferNameFromRHS(std::string_view expr);

// Names a local holding a table after the single table key under which the
// lines [from, to) store it; "" when there is none or the keys disagree.
std::string inferTableFieldAlias(const std::vector<std::string>& lines, int from, int to,
                                 std::string_view name, std::string_view prefix);

// Lower-camel form of a type-like name: "UIGradient" gives "uiGradient",
// "Part" gives "part", "GUI" gives "gui", "name" stays as it is.
std::string rhsLowerCamel(std::string_view name);

}  // namespace decompiler

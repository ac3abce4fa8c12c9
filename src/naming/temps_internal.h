// Recognition rules shared by the temporary-elimination passes.
#pragma once

#include <optional>
#include <string_view>

namespace decompiler::temps {

// The declaration text of a local line (trimmed text after "local "), nothing for any other line
// and for `local function`.
std::optional<std::string_view> localDeclText(std::string_view trimmed);

// A text cut at its first " = " (which must not stand at position 0): trimmed target and value.
struct Assign {
  std::string_view target;
  std::string_view value;
};
std::optional<Assign> splitFirstAssign(std::string_view text);

}  // namespace decompiler::temps

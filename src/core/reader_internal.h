// The container reader's internal steps, exposed for the unit tests.
#pragma once

#include <string_view>
#include <vector>

#include "core/bytecode.h"

namespace decompiler {

// One parse attempt of a whole container (no prefix retry).
Result<Bytecode> parseBytecodeRaw(std::string_view data);
// One prototype at the reader's position. A `record` is a length-prefixed prototype of container
// versions 12-14 whose trailing sections are optional.
Result<Proto> readProtoFromReader(Reader& r, const std::vector<std::string_view>& strings,
                                  const std::optional<std::map<int, std::string>>& userdata,
                                  int version, bool record);
Result<Proto> readProtoWithTypes(std::string_view record,
                                 const std::vector<std::string_view>& strings,
                                 const std::optional<std::map<int, std::string>>& userdata);
// Line information for codeSize words; false on a damaged section.
bool readLineInfo(Reader& r, size_t codeSize, std::vector<int>& out);
// Local-variable ranges and upvalue names; never fails, damaged parts are absent.
void readDebugInfo(Reader& r, const std::vector<std::string_view>& strings,
                   std::vector<LocVar>& locals, std::vector<std::string>& upvalueNames);

}  // namespace decompiler

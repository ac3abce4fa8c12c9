// The line list: emitted source as an ordered list of text lines without terminators.
#pragma once

#include <string>
#include <vector>

namespace decompiler {

using Lines = std::vector<std::string>;

}  // namespace decompiler

// The library's version, taken from the project version when the library is built.
#pragma once

namespace decompiler {

// The version text without a leading "v" ("MAJOR.MINOR.PATCH"), NUL-terminated.
extern const char kVersion[];

}  // namespace decompiler

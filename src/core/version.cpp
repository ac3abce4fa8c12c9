#include "core/version.h"

// The build defines KESTRUNE_VERSION from the project version.
#ifndef KESTRUNE_VERSION
#error "KESTRUNE_VERSION must be defined by the build"
#endif

namespace decompiler {

const char kVersion[] = KESTRUNE_VERSION;

}  // namespace decompiler

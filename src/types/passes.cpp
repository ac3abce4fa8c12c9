// The type passes over the script text.
#include "types/types.h"

namespace decompiler {

// Local annotation and typed renaming arrive with the type subsystem; until then the passes keep
// their input.
Lines AnnotateSmartLocals(Lines lines, const ExternalTypeDetector*) { return lines; }

Lines RenameTypedRegisters(Lines lines, std::string_view, const ExternalTypeDetector*) {
  return lines;
}

}  // namespace decompiler

// The type passes over the script text and parameter-type resolution.
#include "types/types.h"

namespace decompiler {

// Local annotation, typed renaming and parameter-type resolution arrive with the type subsystem;
// until then the passes keep their input and parameters keep their declared types.
Lines AnnotateSmartLocals(Lines lines, const ExternalTypeDetector*) { return lines; }

Lines RenameTypedRegisters(Lines lines, std::string_view, const ExternalTypeDetector*) {
  return lines;
}

std::optional<std::vector<std::string>> resolveParamTypes(const facts&, const ExternalTypeDetector*,
                                                          const Proto& proto) {
  return proto.ParamTypes;
}

}  // namespace decompiler

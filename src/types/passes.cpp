// The type passes over the script text and parameter-type resolution.
#include "types/types.h"

namespace decompiler {

// Parameter types arrive with the type subsystem; until then parameters keep their declared
// types.
std::optional<std::vector<std::string>> resolveParamTypes(const facts&, const ExternalTypeDetector*,
                                                          const Proto& proto) {
  return proto.ParamTypes;
}

}  // namespace decompiler

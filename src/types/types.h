// Type inference and type-annotation systems: what other folders may use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/facts.h"
#include "core/bytecode.h"
#include "core/error.h"
#include "core/linelist.h"
#include "core/typemodel.h"

namespace decompiler {

// The built-in "roblox" system.
std::shared_ptr<const ExternalTypeDetector> NewRobloxTypeDetector();

// Stores a detector under its normalised name (replacing one stored before). An empty name,
// "none" or a null detector is ignored. Detectors stay alive for the whole process, so a pointer
// obtained from the registry never dangles.
void RegisterExternalTypeDetector(std::string_view name,
                                  std::shared_ptr<const ExternalTypeDetector> detector);
// The detector registered under the normalised name, or nullptr.
const ExternalTypeDetector* LookupExternalTypeDetector(std::string_view name);
// "none" and every registered name, sorted.
std::vector<std::string> ValidSmartTypeSystems();

// The canonical option value: "roblox" for an empty option, "none", or a registered name.
// Anything else fails with "invalid smart types system %q (choose from %s)".
Result<std::string> NormalizeSmartTypes(std::string_view value);
// The detector a request uses: nullptr for "none".
Result<const ExternalTypeDetector*> ResolveExternalTypeDetector(std::string_view value);

// ---- Script-wide passes and parameter types ---------------------------------------

// Annotates locals with their types (third script-wide pass).
Lines AnnotateSmartLocals(Lines lines, const ExternalTypeDetector* detector);
// Names register locals after their types (fourth script-wide pass).
Lines RenameTypedRegisters(Lines lines, std::string_view prefix,
                           const ExternalTypeDetector* detector);
// The annotation texts of a prototype's parameters, or nullopt.
std::optional<std::vector<std::string>> resolveParamTypes(const facts& f,
                                                          const ExternalTypeDetector* detector,
                                                          const Proto& proto);

}  // namespace decompiler

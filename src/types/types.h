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

#include "pipeline/bytecode.h"
#include "pipeline/emitter.h"  // Lines
#include "pipeline/error.h"

namespace decompiler {

struct facts;  // analysis/facts.h

// ---- Type model ---------------------------------------------------------------

enum class TypeKind : uint8_t {
  Unset = 0,
  Nil = 1,
  Boolean = 2,
  Number = 3,
  String = 4,
  Table = 5,
  Function = 6,
  Thread = 7,
  Vector = 8,
  Named = 9,
  Any = 10,
};

struct InferredType {
  TypeKind Kind = TypeKind::Unset;
  bool Optional = false;  // the value may also be nil
  std::string Name;       // the type's name when Kind is Named

  // The Luau annotation text; "" when the type should not be written.
  std::string Annotation() const;
  // The type of a value that may come from either side.
  InferredType Join(const InferredType& other) const;
};

// ---- Parameter evidence ---------------------------------------------------------

// What a function does with one of its parameters.
struct ParamEvidence {
  int ParamIndex = 0;
  bool IsUserdata = false;
  bool Optional = false;
  std::set<std::string> FieldsRead;
  std::set<std::string> FieldsWritten;
  std::set<std::string> MethodsCalled;
  std::set<std::string> TypeofGuards;
  std::set<std::string> IsAGuards;
};

// ---- Type systems -----------------------------------------------------------------

// A named type system. Every operation may be absent; callers test before calling. A registered
// detector is never changed and is shared by all requests and threads.
struct ExternalTypeDetector {
  std::string Name;
  std::function<std::string(const ParamEvidence&)> DetectParamType;
  // (type, known)
  std::function<std::pair<InferredType, bool>(std::string_view name)> InferGlobalType;
  std::function<std::pair<InferredType, bool>(std::string_view callee,
                                              const std::vector<std::string>& stringArgs)>
      InferCallReturn;
  std::function<std::pair<InferredType, bool>(const InferredType& receiver, std::string_view method,
                                              const std::vector<std::string>& stringArgs)>
      InferMethodReturn;
  std::function<std::pair<InferredType, bool>(const InferredType& object, std::string_view field)>
      InferFieldType;
  std::function<bool(std::string_view sub, std::string_view super)> IsSubtype;
};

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

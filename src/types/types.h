// Type inference and type-annotation systems: what other folders may use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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

// ---- Roblox and standard-library knowledge -------------------------------------------

// A known Roblox class name: a class of the embedded API dump, or one of the common classes when
// the dump does not have it (or cannot be read). Exact and case-sensitive.
bool IsRobloxClassName(std::string_view name);
// A method every Instance has (IsA, FindFirstChild, GetChildren, ...).
bool IsRobloxInstanceMethod(std::string_view name);
// The parameter names a handler of the Roblox event (callback == false) or callback named
// `member` receives, by position ("" where classes declaring the member disagree); empty when the
// member is unknown or its handler takes no parameters. With a receiverClass that has the member
// (itself or through an ancestor), the names of that declaration.
std::vector<std::string> RobloxHandlerParamNames(std::string_view member, bool callback,
                                                 std::string_view receiverClass = {});
// The parameter names of the Roblox method named `method`, merged over the classes declaring it
// as RobloxHandlerParamNames does; empty without the dump.
std::vector<std::string> RobloxMethodParamNames(std::string_view method);

// What a call site shows of its first argument.
enum class CallArgKind : uint8_t {
  Absent,         // the call has no arguments
  StringLiteral,  // a string constant; Text holds its bytes
  Other,          // anything else, or not known
};
struct CallArg {
  CallArgKind Kind = CallArgKind::Other;
  std::string_view Text;
};

// The type of the first result of a standard-library function by dotted path ("math.floor"),
// or false. A result that depends on the arguments is answered only when first says enough:
// os.date gives a string when its format is absent or a literal that does not ask for a table
// ("*t", "!*t").
std::pair<InferredType, bool> CoreStdlibReturnType(std::string_view path, CallArg first = {});

// ---- Script-wide passes and parameter types ---------------------------------------

// Annotates locals with their types (third script-wide pass).
Lines AnnotateSmartLocals(Lines lines, const ExternalTypeDetector* detector);
// Names register locals after their types (fourth script-wide pass).
Lines RenameTypedRegisters(Lines lines, std::string_view prefix,
                           const ExternalTypeDetector* detector);
// The type of the single value every return of a prototype gives, by forward propagation over its
// instructions; any when it cannot tell (or the prototype does not always return one value).
InferredType inferProtoReturnType(const facts& f, const ProtoSummary& summary, const Proto& proto,
                                  const ExternalTypeDetector* detector);
// The annotation texts of a prototype's parameters, or nullopt.
std::optional<std::vector<std::string>> resolveParamTypes(const facts& f,
                                                          const ExternalTypeDetector* detector,
                                                          const Proto& proto);

}  // namespace decompiler

// The built-in "roblox" type system: types of globals, call results, method results and field
// reads, the subclass relation, and the record that bundles them with parameter detection.
#include "types/internal.h"

namespace decompiler {

namespace {

using Answer = std::pair<InferredType, bool>;

// The true in the pair marks the answer as found.
Answer named(std::string_view name, bool optional = false) {
  return {InferredType{TypeKind::Named, optional, std::string(name)}, true};
}
Answer kind(TypeKind k) { return {InferredType{k, false, {}}, true}; }
// "No answer" differs from a found answer of any: it lets the caller go on to its next source.
Answer none() { return {InferredType{}, false}; }

// A class of the dump, or one of the common classes.
bool knownClass(const RobloxAPI* dump, std::string_view name) {
  return isRobloxClassNameWithDump(dump, name);
}

// The first string argument when it names a known class.
std::optional<std::string_view> firstClassArg(const RobloxAPI* dump,
                                              const std::vector<std::string>& args) {
  // An empty string stands for an argument that is not a known literal, as
  // ReturnTypeInference::stringArgs passes it. The returned view points into args, so it must be
  // used or copied while args is alive.
  if (args.empty() || args.front().empty() || !knownClass(dump, args.front())) return std::nullopt;
  return std::string_view(args.front());
}

bool isNamed(const InferredType& t, std::string_view name) {
  return t.Kind == TypeKind::Named && t.Name == name;
}

// Methods whose result does not depend on the receiver's class.
Answer fixedMethodFallback(std::string_view method) {
  // Each row gives one method's full result type; the name is filled in for Named kinds and left
  // empty otherwise. The two player lookups are optional because they can find nobody.
  struct Row {
    std::string_view method;
    TypeKind kind;
    std::string_view name;
    bool optional;
  };
  static constexpr Row kRows[] = {
      {"GetMass", TypeKind::Number, {}, false},
      {"GetScale", TypeKind::Number, {}, false},
      {"GetNetworkPing", TypeKind::Number, {}, false},
      {"GetRankInGroup", TypeKind::Number, {}, false},
      {"GetPivot", TypeKind::Named, "CFrame", false},
      {"GetRenderCFrame", TypeKind::Named, "CFrame", false},
      {"GetPrimaryPartCFrame", TypeKind::Named, "CFrame", false},
      {"IsInGroup", TypeKind::Boolean, {}, false},
      {"IsFriendsWith", TypeKind::Boolean, {}, false},
      {"CanCollideWith", TypeKind::Boolean, {}, false},
      {"HasAppearanceLoaded", TypeKind::Boolean, {}, false},
      {"GetPlayers", TypeKind::Table, {}, false},
      {"GetRoleInGroup", TypeKind::String, {}, false},
      {"GetExtentsSize", TypeKind::Named, "Vector3", false},
      {"GetPlayerByUserId", TypeKind::Named, "Player", true},
      {"GetPlayerFromCharacter", TypeKind::Named, "Player", true},
  };
  for (const Row& r : kRows)
    if (r.method == method) return {InferredType{r.kind, r.optional, std::string(r.name)}, true};
  return none();
}

}  // namespace

std::pair<InferredType, bool> InferRobloxGlobalType(std::string_view name) {
  if (name == "game") return named("DataModel");
  if (name == "workspace") return named("Workspace");
  return none();
}

std::pair<InferredType, bool> inferRobloxCallReturnWithDump(const RobloxAPI* dump,
                                                            std::string_view callee,
                                                            const std::vector<std::string>& args) {
  // Instance.new with the literal "Part" gives Part if that class is known. Without a usable
  // literal, the general call table decides.
  if (callee == "Instance.new")
    if (auto cls = firstClassArg(dump, args)) return named(*cls);
  return robloxCallReturnType(callee);
}

std::pair<InferredType, bool> InferRobloxCallReturn(std::string_view callee,
                                                    const std::vector<std::string>& args) {
  return inferRobloxCallReturnWithDump(DefaultRobloxAPIDump(), callee, args);
}

// Asks its sources in a fixed order: rules written out here, the API dump for the receiver's
// class, the fixed table by method name, and last the general method table. The first answer found
// wins, so a rule placed earlier overrides what the dump declares.
std::pair<InferredType, bool> inferRobloxMethodReturnWithDump(
    const RobloxAPI* dump, const InferredType& receiver, std::string_view method,
    const std::vector<std::string>& args) {
  // Fixed rules.
  if (method == "Connect" || method == "Once" || method == "ConnectParallel")
    return named("RBXScriptConnection");
  if (method == "Clone") {
    // A clone has its receiver's class, so cloning a Part gives Part. The result is not optional
    // even if the receiver's type was. A receiver that is no known class gives plain Instance.
    if (receiver.Kind == TypeKind::Named &&
        (receiver.Name == "Instance" || knownClass(dump, receiver.Name)))
      return named(receiver.Name);
    return named("Instance");
  }
  if (method == "ToHex") return kind(TypeKind::String);
  if (method == "GetService") {
    // The service name doubles as a class name: the literal "Players" gives Players if that class
    // is known.
    if (auto cls = firstClassArg(dump, args)) return named(*cls);
    return named("Instance");
  }
  if (method == "NextUnitVector") return named("Vector3");
  // These names count only on a CFrame; with another receiver the method goes on to the lookups
  // below.
  if ((method == "Inverse" || method == "ToWorldSpace" || method == "ToObjectSpace" ||
       method == "Orthonormalize") &&
      isNamed(receiver, "CFrame"))
    return named("CFrame");
  // The class asked for becomes the result, marked optional because the search may find nothing:
  // "Humanoid" gives an optional Humanoid. Without a known class literal, control falls through to
  // the later sources.
  if (method == "FindFirstChildOfClass" || method == "FindFirstChildWhichIsA" ||
      method == "FindFirstAncestorOfClass" || method == "FindFirstAncestorWhichIsA")
    if (auto cls = firstClassArg(dump, args)) return named(*cls, true);

  // What the API declares along the receiver's superclass chain.
  if (dump && receiver.Kind == TypeKind::Named && !receiver.Name.empty()) {
    auto declared = dump->LookupMethodReturn(receiver.Name, method);
    if (declared.second) return declared;
  }

  auto fallback = fixedMethodFallback(method);
  if (fallback.second) return fallback;
  return robloxMethodReturnType(method);
}

std::pair<InferredType, bool> InferRobloxMethodReturn(const InferredType& receiver,
                                                      std::string_view method,
                                                      const std::vector<std::string>& args) {
  return inferRobloxMethodReturnWithDump(DefaultRobloxAPIDump(), receiver, method, args);
}

// The relation is strict: a class is not a subtype of itself, and an empty name is related to
// nothing.
bool isRobloxSubtypeWithDump(const RobloxAPI* dump, std::string_view sub, std::string_view super) {
  if (sub.empty() || super.empty() || sub == super) return false;
  // A "no" from the dump is not final. The checks below still relate known classes to Instance,
  // and part and GUI classes to their common bases.
  if (dump && dump->IsSubtype(sub, super)) return true;
  if (super == "Instance" && isRobloxClassNameWithDump(dump, sub)) return true;
  if (super == "BasePart" && isBasePartClass(sub)) return true;
  if (super == "GuiObject" && isGuiObjectClass(sub)) return true;
  return false;
}

bool IsRobloxSubtype(std::string_view sub, std::string_view super) {
  return isRobloxSubtypeWithDump(DefaultRobloxAPIDump(), sub, super);
}

// Looks for the field from the most specific source to the most general: the dump, the class's own
// row, then the rows of BasePart and Instance if the class belongs there. A more general row is
// read only after the narrower ones gave no answer.
std::pair<InferredType, bool> inferRobloxFieldTypeWithDump(const RobloxAPI* dump,
                                                           const InferredType& object,
                                                           std::string_view field) {
  // The optional flag is not examined here; ReturnTypeInference filters out objects that may be
  // nil before it asks.
  if (object.Kind != TypeKind::Named || object.Name.empty()) return none();
  const std::string& cls = object.Name;
  if (dump) {
    auto declared = dump->LookupFieldType(cls, field);
    if (declared.second) return declared;
  }
  auto row = robloxFieldType(cls, field);
  if (row.second) return row;
  // The tables are keyed by exact class name, so inherited fields need a second lookup under the
  // base class.
  if (isBasePartClass(cls)) {
    row = robloxFieldType("BasePart", field);
    if (row.second) return row;
  }
  if (cls == "Instance" || isRobloxClassNameWithDump(dump, cls)) {
    row = robloxFieldType("Instance", field);
    if (row.second) return row;
  }
  return none();
}

std::pair<InferredType, bool> InferRobloxFieldType(const InferredType& object,
                                                   std::string_view field) {
  return inferRobloxFieldTypeWithDump(DefaultRobloxAPIDump(), object, field);
}

// Builds a new record on each call, filled with plain functions that use the default dump and keep
// no state in the record. ReturnTypeInference tests the global, call, method and field hooks
// before using them, so a type system may leave any of those four unset.
std::shared_ptr<const ExternalTypeDetector> NewRobloxTypeDetector() {
  auto d = std::make_shared<ExternalTypeDetector>();
  d->Name = "roblox";
  d->DetectParamType = DetectRobloxParamType;
  d->InferGlobalType = InferRobloxGlobalType;
  d->InferCallReturn = InferRobloxCallReturn;
  d->InferMethodReturn = InferRobloxMethodReturn;
  d->InferFieldType = InferRobloxFieldType;
  d->IsSubtype = IsRobloxSubtype;
  return d;
}

}  // namespace decompiler
